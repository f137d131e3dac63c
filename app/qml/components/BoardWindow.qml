import QtQuick

// A window over the board: a card with a title and a message; its buttons are its children.
Item {
    id: root
    property alias title: heading.text
    property alias message: message.text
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
        x: 50; y: 130; width: root.width - 100; height: 160
        color: Theme.inkSoft
        font.pixelSize: 36
    }
}
