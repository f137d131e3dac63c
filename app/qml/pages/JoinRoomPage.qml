import QtQuick
import "../components"

// Joining a friend's room: the four-digit code they shared.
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
        x: 40; y: 380; width: 1000; height: 130
        text: "Join a room"
        fontSize: 88
    }
    GameLabel {
        x: 120; y: 540; width: 840; height: 120
        text: "Type the four-digit room code your friend shared with you."
        color: Qt.rgba(1, 1, 1, 0.8)
        font.pixelSize: 38
    }
    GameField {
        objectName: "CodeField"
        x: 290; y: 720; width: 500; height: 150
        placeholder: "1234"
        fontSize: 84
    }
    GameLabel {
        objectName: "MessageLabel"
        x: 120; y: 890; width: 840; height: 100
        text: ""
        color: Theme.gold
        font.pixelSize: 36
    }
    GameButton {
        objectName: "JoinButton"
        x: 240; y: 1030; width: 600; height: 150
        text: "JOIN"
        tint: Theme.accent
        fontSize: 58
    }
}
