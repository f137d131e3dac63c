import QtQuick
import "../components"

// No room answered to the code.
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
        x: 40; y: 440; width: 1000; height: 130
        text: "Room not found"
        fontSize: 88
    }
    Panel {
        x: 140; y: 610; width: 800; height: 220
    }
    GameLabel {
        objectName: "RoomCodeLabel"
        x: 170; y: 640; width: 740; height: 160
        text: "ROOM CODE: "
        color: Theme.berry
        font.pixelSize: 72
        font.bold: true
        wrapMode: Text.NoWrap
    }
    GameLabel {
        x: 120; y: 880; width: 840; height: 160
        text: "No open room has this code. Check it with your friend: the room may be full or already playing."
        color: Qt.rgba(1, 1, 1, 0.8)
        font.pixelSize: 38
    }
    GameButton {
        objectName: "OkButton"
        x: 340; y: 1110; width: 400; height: 140
        text: "OK"
        tint: Theme.sky
        fontSize: 50
    }
}
