import QtQuick

// A seat's name on its colour with its piece, as notification panels show it.
Item {
    width: 300
    height: 64
    GameImage {
        objectName: "NameTab"
        anchors.fill: parent
        flat: true
        radius: 32
        tint: Theme.nightSoft
    }
    GameImage {
        objectName: "PiecePart1"
        x: 14; y: 6; width: 41; height: 52
        picture: "pieces/shape"
    }
    GameImage {
        objectName: "PiecePart2"
        x: 14; y: 6; width: 41; height: 52
        picture: "pieces/shade"
    }
    GameLabel {
        objectName: "NameLabel"
        x: 66; y: 4; width: parent.width - 80; height: 56
        color: "white"
        font.pixelSize: 32
        font.bold: true
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
    }
}
