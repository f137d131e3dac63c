import QtQuick
import "../components"

// A room being opened or joined: a heading, a line of text and the spinner until the room answers.
Page {
    id: page
    background: "backgrounds/page"
    property string heading: ""
    property string message: ""

    RoundButton {
        objectName: "BackButton"
        accessibleName: "Back"
        x: 40; y: 40
        icon: "ui/back"
        tint: Theme.nightSoft
    }
    Heading {
        x: 40; y: 560; width: 1000; height: 130
        text: page.heading
        fontSize: 84
    }
    LoadingSpinner {
        x: 450; y: 760; width: 180; height: 180
        visible: true
    }
    GameLabel {
        x: 120; y: 1010; width: 840; height: 140
        text: page.message
        color: Qt.rgba(1, 1, 1, 0.8)
        font.pixelSize: 38
    }
}
