import QtQuick
import "../components"

// Over whatever page shows: online play needs a network.
Overlay {
    Panel {
        x: 140; y: 680; width: 800; height: 560
    }
    Heading {
        x: 140; y: 730; width: 800; height: 110
        text: "No connection"
        color: Theme.ink
        fontSize: 64
    }
    GameLabel {
        x: 200; y: 850; width: 680; height: 160
        text: "Online play needs the internet. Check your connection and try again."
        color: Theme.inkSoft
        font.pixelSize: 38
    }
    GameButton {
        objectName: "CloseButton"
        x: 380; y: 1050; width: 320; height: 130
        text: "OK"
        tint: Theme.sky
        fontSize: 46
    }
}
