import QtQuick
import "../components"

Overlay {
    Panel {
        x: 140; y: 680; width: 800; height: 560
    }
    Heading {
        x: 140; y: 740; width: 800; height: 110
        text: "Leave Tollaro?"
        color: Theme.ink
        fontSize: 66
    }
    GameLabel {
        x: 200; y: 860; width: 680; height: 100
        text: "Your settings are kept for next time."
        color: Theme.inkSoft
        font.pixelSize: 36
    }
    GameButton {
        objectName: "NoButton"
        x: 200; y: 1020; width: 320; height: 130
        text: "STAY"
        tint: Theme.leaf
        fontSize: 46
    }
    GameButton {
        objectName: "YesButton"
        x: 560; y: 1020; width: 320; height: 130
        text: "QUIT"
        tint: Theme.berry
        fontSize: 46
    }
}
