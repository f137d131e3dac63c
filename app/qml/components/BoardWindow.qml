import QtQuick

// A window over the board: a card with a title and a message; its buttons are its children.
Item {
    id: root
    property alias title: heading.text
    property alias message: message.text
    property real messageX: 50
    property real messageY: 130
    property real messageWidth: width - 100
    property real messageHeight: 160
    readonly property bool accessiblePage: true
    Accessible.role: Accessible.Dialog
    Accessible.name: heading.text
    Accessible.description: message.text
    x: 140; y: 760
    width: 800
    height: 560
    visible: false
    MouseArea { anchors.fill: parent }
    Panel { anchors.fill: parent }
    Heading {
        id: heading
        x: 0; y: 30; width: root.width; height: 90
        color: Theme.ink
        fontSize: 56
    }
    GameLabel {
        id: message
        objectName: "MessageLabel"
        x: root.messageX; y: root.messageY; width: root.messageWidth; height: root.messageHeight
        color: Theme.inkSoft
        font.pixelSize: 36
    }
}
