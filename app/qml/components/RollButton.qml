import QtQuick

// The dice are the roll button: the whole area takes the tap, and a pill below says so while
// rolling is possible.
Item {
    id: root
    property bool interactable: true
    property color tint: Theme.accent
    signal clicked()
    Accessible.role: Accessible.Button
    Accessible.name: "Roll the dice"
    Accessible.onPressAction: if (root.interactable && root.visible) root.clicked()
    width: 420
    height: 300

    Rectangle {
        id: pill
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - height
        width: 260; height: 70
        radius: 35
        color: root.tint
        border.color: Qt.darker(root.tint, 1.3)
        border.width: 3
        visible: root.interactable
        GameLabel {
            objectName: "Label"
            anchors.fill: parent
            text: "TAP TO ROLL"
            color: "white"
            font.pixelSize: 30
            font.bold: true
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.interactable && root.visible
        onClicked: root.clicked()
    }
}
