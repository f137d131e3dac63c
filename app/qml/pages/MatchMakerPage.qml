import QtQuick
import "../components"

// Random matchmaking: the search time, this player, and the seats still to fill.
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
        x: 40; y: 220; width: 1000; height: 120
        text: "Finding players"
        fontSize: 84
    }
    GameLabel {
        objectName: "TimerLabel"
        x: 340; y: 360; width: 400; height: 130
        text: "00:00"
        color: Theme.gold
        font.pixelSize: 110
        font.bold: true
    }
    Item {
        objectName: "LocalSlot"
        x: 390; y: 560; width: 300; height: 400
        Rectangle {
            x: 0; y: 0; width: 300; height: 300
            radius: 150
            color: Theme.nightSoft
            border.color: Theme.accent
            border.width: 10
        }
        GameImage {
            objectName: "Picture"
            x: 20; y: 20; width: 260; height: 260
            picture: "guests/default"
        }
        GameLabel {
            objectName: "NameLabel"
            x: -100; y: 310; width: 500; height: 70
            text: "Guest"
            color: "white"
            font.pixelSize: 44
            font.bold: true
            wrapMode: Text.NoWrap
        }
    }
    GameLabel {
        x: 340; y: 960; width: 400; height: 90
        text: "VS"
        color: Theme.accent
        font.pixelSize: 72
        font.bold: true
    }
    Item {
        objectName: "RemoteSlots"
        x: 0; y: 1080; width: 1080; height: 260
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            MatchSlot { objectName: "Slot0" }
            MatchSlot { objectName: "Slot1" }
            MatchSlot { objectName: "Slot2" }
            MatchSlot { objectName: "Slot3" }
            MatchSlot { objectName: "Slot4" }
        }
    }
    GameLabel {
        x: 120; y: 1420; width: 840; height: 140
        text: "Looking for players who chose the same number of seats. Seats nobody takes in time are filled for you."
        color: Qt.rgba(1, 1, 1, 0.75)
        font.pixelSize: 34
    }
    // The room service's connection state, for whoever wonders why nothing happens.
    GameLabel {
        objectName: "ConnectionLabel"
        x: 120; y: 1580; width: 840; height: 50
        color: Qt.rgba(1, 1, 1, 0.45)
        font.pixelSize: 26
    }

    // Asked before the search is given up.
    Item {
        objectName: "LeaveDialog"
        width: 1080; height: 1920
        visible: false
        Rectangle { anchors.fill: parent; color: "#07121c"; opacity: 0.55 }
        MouseArea { anchors.fill: parent }
        Panel {
            x: 140; y: 680; width: 800; height: 560
        }
        Heading {
            x: 140; y: 740; width: 800; height: 110
            text: "Stop searching?"
            color: Theme.ink
            fontSize: 64
        }
        GameLabel {
            x: 200; y: 860; width: 680; height: 110
            text: "You leave the queue and go back to the seat count."
            color: Theme.inkSoft
            font.pixelSize: 36
        }
        GameButton {
            objectName: "NoButton"
            x: 200; y: 1030; width: 320; height: 130
            text: "KEEP LOOKING"
            tint: Theme.leaf
            fontSize: 36
        }
        GameButton {
            objectName: "YesButton"
            x: 560; y: 1030; width: 320; height: 130
            text: "LEAVE"
            tint: Theme.berry
            fontSize: 46
        }
    }
}
