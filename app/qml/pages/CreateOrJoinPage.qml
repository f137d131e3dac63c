import QtQuick
import "../components"

// Play with friends: open a room of your own, or join a friend's by its code.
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
        text: "Play with friends"
        fontSize: 88
    }
    GameLabel {
        x: 120; y: 540; width: 840; height: 150
        text: "Create a room and share its code, or join a friend's room with the code they sent you."
        color: Qt.rgba(1, 1, 1, 0.8)
        font.pixelSize: 38
    }
    GameButton {
        objectName: "CreateButton"
        x: 200; y: 820; width: 680; height: 150
        text: "CREATE ROOM"
        tint: Theme.accent
        fontSize: 54
    }
    GameButton {
        objectName: "JoinButton"
        x: 200; y: 1020; width: 680; height: 150
        text: "JOIN ROOM"
        tint: Theme.sky
        fontSize: 54
    }
}
