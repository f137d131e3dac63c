import QtQuick
import "../components"

// The creator waits in the room until every seat is taken.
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
        text: "Waiting for friends"
        fontSize: 84
    }
    Panel {
        x: 140; y: 520; width: 800; height: 360
    }
    GameLabel {
        objectName: "RoomCodeLabel"
        x: 170; y: 550; width: 740; height: 160
        text: "Room Code: "
        color: Theme.ink
        font.pixelSize: 76
        font.bold: true
        wrapMode: Text.NoWrap
    }
    GameLabel {
        objectName: "PlayersJoinedLabel"
        x: 170; y: 730; width: 740; height: 110
        text: "Players joined: "
        color: Theme.inkSoft
        font.pixelSize: 50
        wrapMode: Text.NoWrap
    }
    LoadingSpinner {
        x: 470; y: 940; width: 140; height: 140
        visible: true
    }
    GameLabel {
        x: 120; y: 1110; width: 840; height: 110
        text: "The match starts as soon as the room is full."
        color: Qt.rgba(1, 1, 1, 0.8)
        font.pixelSize: 38
    }
    GameButton {
        objectName: "ShareButton"
        x: 200; y: 1280; width: 680; height: 140
        text: "SHARE CODE"
        tint: Theme.sky
        fontSize: 50
    }
}
