import QtQuick
import "../components"

// Over whatever page shows: the room is gone; OK goes back to the title.
Overlay {
    Panel {
        x: 140; y: 680; width: 800; height: 560
    }
    Heading {
        x: 140; y: 730; width: 800; height: 110
        text: "Connection lost"
        color: Theme.ink
        fontSize: 64
    }
    GameLabel {
        x: 200; y: 850; width: 680; height: 160
        text: "The connection to the game room was lost. You go back to the title to start again."
        color: Theme.inkSoft
        font.pixelSize: 38
    }
    GameButton {
        objectName: "OkButton"
        x: 380; y: 1050; width: 320; height: 130
        text: "OK"
        tint: Theme.sky
        fontSize: 46
    }
}
