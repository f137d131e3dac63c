import QtQuick

// Whose turn it is, for a moment at each turn start: a pill over the board with the seat's
// piece in its colour. The game shows it, scales it in and out, and hides it; it takes no taps.
Item {
    id: banner
    x: 170; y: 650; width: 740; height: 150
    visible: false

    Rectangle {
        x: 0; y: 8; width: parent.width; height: parent.height
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.28)
    }
    Rectangle {
        width: parent.width; height: parent.height
        radius: height / 2
        color: Theme.night
        border.color: Theme.gold
        border.width: 5
    }
    GameImage {
        objectName: "Chip"
        x: 44; y: 25; width: 78; height: 100
        picture: "pieces/shape"
    }
    GameImage {
        x: 44; y: 25; width: 78; height: 100
        picture: "pieces/shade"
    }
    GameLabel {
        objectName: "Label"
        x: 140; y: 10; width: parent.width - 180; height: parent.height - 20
        color: "white"
        font.pixelSize: 62
        font.bold: true
        wrapMode: Text.NoWrap
    }
}
