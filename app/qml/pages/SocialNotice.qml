import QtQuick
import "../components"

// Over the profile page: this build offers no social login.
Overlay {
    Panel {
        x: 140; y: 680; width: 800; height: 560
    }
    Heading {
        x: 140; y: 730; width: 800; height: 110
        text: "Social login"
        color: Theme.ink
        fontSize: 64
    }
    GameLabel {
        x: 200; y: 850; width: 680; height: 160
        text: "Social login is not available in this version. Pick a picture and a name to play as a guest."
        color: Theme.inkSoft
        font.pixelSize: 36
        wrapMode: Text.WordWrap
    }
    GameButton {
        objectName: "CloseButton"
        x: 380; y: 1050; width: 320; height: 130
        text: "OK"
        tint: Theme.sky
        fontSize: 46
    }
}
