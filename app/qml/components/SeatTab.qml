import QtQuick

// One seat's tab: picture with the turn ring, name on the seat's colour, money, and the
// game-over marker. The core shows the tab and sets its colours and texts.
Item {
    id: tab
    width: 336
    height: 150
    visible: false

    GameImage {
        objectName: "Outline"
        x: -7; y: -7; width: parent.width + 14; height: parent.height + 14
        picture: "ui/tab_outline"
        fillMode: Image.Stretch
        tint: Qt.rgba(1, 1, 1, 0)
    }
    GameImage {
        objectName: "Background"
        anchors.fill: parent
        picture: "ui/tab_inactive"
        fillMode: Image.Stretch
    }
    GameImage {
        objectName: "NameTab"
        x: 128; y: 14; width: 196; height: 48
        flat: true
        radius: 24
        tint: Theme.sky
    }
    GameLabel {
        id: nameLabel
        objectName: "NameLabel"
        x: 138; y: 14; width: 140; height: 48
        text: "Guest"
        color: "white"
        style: Text.Outline
        styleColor: Qt.rgba(0.08, 0.12, 0.16, 0.85)
        font.pixelSize: 30
        font.bold: true
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
    }
    GameImage {
        objectName: "PiecePart1"
        x: 284; y: 14; width: 34; height: 44
        picture: "pieces/shape"
    }
    GameImage {
        objectName: "PiecePart2"
        x: 284; y: 14; width: 34; height: 44
        picture: "pieces/shade"
    }
    // With the colour marks: the seat's piece symbol on its piece.
    GameLabel {
        objectName: "PieceSymbol"
        x: 286; y: 30; width: 30; height: 26
        visible: Theme.marks
        color: "white"
        style: Text.Outline
        styleColor: Qt.rgba(0, 0, 0, 0.6)
        font.family: "DejaVu Sans"
        font.pixelSize: 18
        wrapMode: Text.NoWrap
    }
    GameImage {
        objectName: "NameTag"
        x: 128; y: 128; width: 196; height: 10
        picture: "ui/name_tag"
        fillMode: Image.Stretch
    }
    Item {
        objectName: "TurnIndicator"
        x: 6; y: 9; width: 132; height: 132
        visible: false
        GameImage {
            objectName: "Ring"
            anchors.fill: parent
            picture: "ui/ring"
            tint: Theme.gold
        }
    }
    GameImage {
        objectName: "Picture"
        x: 20; y: 23; width: 104; height: 104
        picture: "guests/default"
    }
    // A seat the computer plays: a small tag over the corner of its picture.
    Item {
        objectName: "ComputerMark"
        x: 8; y: 104; width: 76; height: 38
        visible: false
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.night
            border.color: "white"
            border.width: 3
        }
        GameLabel {
            anchors.fill: parent
            anchors.margins: 4
            text: "CPU"
            color: "white"
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.NoWrap
        }
    }
    GameLabel {
        id: moneyLabel
        objectName: "MoneyLabel"
        x: 132; y: 66; width: 196; height: 60
        text: "$0"
        font.pixelSize: 44
        font.bold: true
        color: Theme.ink
        wrapMode: Text.NoWrap
    }
    Item {
        id: gameOver
        objectName: "GameOver"
        anchors.fill: parent
        visible: false
        Rectangle { anchors.fill: parent; radius: 24; color: Qt.rgba(0.07, 0.1, 0.14, 0.9) }
        GameLabel {
            id: reasonLabel
            objectName: "ReasonLabel"
            anchors.fill: parent
            anchors.margins: 16
            text: "Bankrupt"
            color: "#ffb3b3"
            font.pixelSize: 40
            font.bold: true
        }
    }
    MoneyClip {
        objectName: "EarnedClip"
        x: 200; y: 40
        earned: true
    }
    MoneyClip {
        objectName: "SpentClip"
        x: 200; y: 40
        earned: false
    }
    GameButton {
        objectName: "Button"
        anchors.fill: parent
        flat: false
        text: ""
        accessibleName: nameLabel.text + ", " + moneyLabel.text + (gameOver.visible ? ", " + reasonLabel.text : "")
    }
}
