import QtQuick
import "../components"

// The creator's room is open: its code, to share with friends before going in to wait.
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
        x: 40; y: 340; width: 1000; height: 130
        text: "Room created"
        fontSize: 88
    }
    Panel {
        x: 140; y: 520; width: 800; height: 260
    }
    GameLabel {
        objectName: "RoomCodeLabel"
        x: 170; y: 560; width: 740; height: 180
        text: "Room Code: "
        color: Theme.ink
        font.pixelSize: 80
        font.bold: true
        wrapMode: Text.NoWrap
    }
    GameLabel {
        x: 120; y: 830; width: 840; height: 150
        text: "Send this code to your friends. They choose Join Room and type it in."
        color: Qt.rgba(1, 1, 1, 0.8)
        font.pixelSize: 38
    }
    GameButton {
        objectName: "ShareButton"
        x: 200; y: 1040; width: 680; height: 140
        text: "SHARE CODE"
        tint: Theme.sky
        fontSize: 50
    }
    GameButton {
        objectName: "ContinueButton"
        x: 200; y: 1220; width: 680; height: 140
        text: "CONTINUE"
        tint: Theme.accent
        fontSize: 50
    }
}
