import QtQuick

// The advert band at the bottom of the window, outside the game's canvas. The app's house-advert
// provider fills it; a tap on it is reported as `tapped`.
Rectangle {
    id: root
    property string title: ""
    property string text: ""
    property string picture: ""
    property color tint: Theme.sky
    signal tapped()

    color: Qt.darker(tint, 1.6)
    visible: false
    clip: true

    Rectangle {
        anchors { fill: parent; margins: root.height * 0.06 }
        radius: height * 0.18
        color: root.tint
        border.color: Qt.darker(root.tint, 1.3)
        border.width: 2
    }
    GameImage {
        id: art
        x: root.height * 0.12; y: root.height * 0.1
        width: root.height * 0.8; height: root.height * 0.8
        picture: root.picture
    }
    GameLabel {
        objectName: "Title"
        x: art.x + art.width + root.height * 0.15
        y: root.height * 0.1
        width: root.width - x - root.height * 0.5
        height: root.height * 0.38
        text: root.title
        color: Theme.white
        font.bold: true
        font.pixelSize: Math.max(8, root.height * 0.3)
        horizontalAlignment: Text.AlignLeft
    }
    GameLabel {
        objectName: "Text"
        x: art.x + art.width + root.height * 0.15
        y: root.height * 0.48
        width: root.width - x - root.height * 0.5
        height: root.height * 0.42
        text: root.text
        color: Qt.rgba(1, 1, 1, 0.9)
        font.pixelSize: Math.max(7, root.height * 0.2)
        horizontalAlignment: Text.AlignLeft
    }
    GameLabel {
        anchors { right: parent.right; top: parent.top; margins: root.height * 0.1 }
        width: root.height * 0.4; height: root.height * 0.2
        text: "AD"
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: Math.max(6, root.height * 0.14)
        font.bold: true
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
