import QtQuick
import "../components"

// A seat's piece: the shape in the seat's colour under a shading overlay.
Item {
    width: 30
    height: 38
    GameImage { objectName: "Part1"; anchors.fill: parent; picture: "pieces/shape" }
    GameImage { objectName: "Part2"; anchors.fill: parent; picture: "pieces/shade" }
}
