import QtQuick
import "../components"

// Over whatever page shows: a newer build is out.
Overlay {
    Panel {
        x: 140; y: 600; width: 800; height: 700
    }
    GameImage {
        x: 440; y: 560; width: 200; height: 200
        picture: "ui/logo"
    }
    Heading {
        x: 140; y: 770; width: 800; height: 110
        text: "Update available"
        color: Theme.ink
        fontSize: 64
    }
    GameLabel {
        objectName: "MessageLabel"
        x: 200; y: 890; width: 680; height: 180
        text: "A new version of Tollaro is out. Update to keep playing online with everyone else."
        color: Theme.inkSoft
        font.pixelSize: 38
    }
    GameButton {
        objectName: "CloseButton"
        x: 200; y: 1110; width: 320; height: 130
        text: "LATER"
        tint: Theme.nightSoft
        fontSize: 46
    }
    GameButton {
        objectName: "UpdateButton"
        x: 560; y: 1110; width: 320; height: 130
        text: "UPDATE"
        tint: Theme.leaf
        fontSize: 46
    }
}
