import QtQuick
import "../components"

// The room could not be opened.
Page {
    background: "backgrounds/page"

    RoundButton {
        objectName: "BackButton"
        accessibleName: "Back"
        x: 40; y: 40
        icon: "ui/back"
        tint: Theme.nightSoft
    }
    Heading {
        x: 40; y: 560; width: 1000; height: 130
        text: "No room this time"
        fontSize: 84
    }
    GameLabel {
        x: 120; y: 730; width: 840; height: 160
        text: "The room could not be created. Check your connection and try again in a moment."
        color: Qt.rgba(1, 1, 1, 0.8)
        font.pixelSize: 38
    }
    GameButton {
        objectName: "OkButton"
        x: 340; y: 960; width: 400; height: 140
        text: "OK"
        tint: Theme.sky
        fontSize: 50
    }
}
