import QtQuick
import "../components"

// A seat's piece: the shape in the seat's colour under a shading overlay, and with the colour
// marks its symbol on it.
Item {
    width: 30
    height: 38
    GameImage { objectName: "Part1"; anchors.fill: parent; picture: "pieces/shape" }
    GameImage { objectName: "Part2"; anchors.fill: parent; picture: "pieces/shade" }
    GameLabel {
        objectName: "Symbol"
        x: 3; y: 14; width: 24; height: 22
        visible: Theme.marks
        color: "white"
        style: Text.Outline
        styleColor: Qt.rgba(0, 0, 0, 0.6)
        font.family: "DejaVu Sans"
        font.pixelSize: 15
        wrapMode: Text.NoWrap
    }
}
