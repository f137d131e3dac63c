import QtQuick
import "../components"

// A seat of the matchmaking page: a strip of faces spins behind the frame until a player is found
// ("ScrollBar" drives the strip, "Slot" is the strip, "Picture" the found player's face).
Item {
    id: root
    width: 180
    height: 250
    readonly property real face: 160

    Rectangle {
        id: frame
        x: (root.width - root.face) / 2 - 6; y: 0
        width: root.face + 12; height: root.face + 12
        radius: width / 2
        color: Theme.nightSoft
        border.color: Qt.rgba(1, 1, 1, 0.35)
        border.width: 4
    }
    Item {
        id: scroll
        objectName: "ScrollBar"
        property real from: 0
        property real to: 1
        property real value: 0
        visible: false
    }
    Item {
        objectName: "Slot"
        x: (root.width - root.face) / 2; y: 6
        width: root.face; height: root.face
        clip: true
        Column {
            y: -scroll.value * root.face * 5
            Repeater {
                model: [3, 11, 7, 14, 1, 3]
                GameImage {
                    width: root.face; height: root.face
                    picture: "guests/" + modelData
                    opacity: 0.55
                }
            }
        }
        GameLabel {
            anchors.fill: parent
            text: "?"
            color: "white"
            font.pixelSize: 90
            font.bold: true
        }
    }
    GameImage {
        objectName: "Picture"
        x: (root.width - root.face) / 2; y: 6
        width: root.face; height: root.face
        picture: "guests/default"
        visible: false
    }
    Rectangle {
        objectName: "Border"
        x: frame.x; y: frame.y
        width: frame.width; height: frame.height
        radius: width / 2
        color: "transparent"
        border.color: Theme.gold
        border.width: 8
        visible: false
    }
    GameLabel {
        objectName: "NameLabel"
        x: 0; y: root.face + 24; width: root.width; height: 60
        text: "?"
        color: "white"
        font.pixelSize: 32
        font.bold: true
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
    }
}
