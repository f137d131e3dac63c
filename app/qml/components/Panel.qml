import QtQuick

// A window's body: a rounded paper card with a soft shadow.
Item {
    id: root
    property color tint: Theme.paper
    property real radius: 36
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.leftMargin: 4
        anchors.rightMargin: -4
        anchors.bottomMargin: -10
        radius: root.radius
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 1)
        opacity: root.tint.a
        border.color: Qt.rgba(0, 0, 0, 0.18)
        border.width: 3
    }
}
