import QtQuick
import "../components"

// One guest picture of the picker; its ring shows the current choice.
Item {
    id: root
    width: 140
    height: 140
    property bool interactable: true
    signal clicked()
    Accessible.role: Accessible.Button
    Accessible.name: "Picture " + (parseInt(objectName.replace("Entry", "")) + 1)
    Accessible.onPressAction: if (root.interactable) root.clicked()

    GameImage {
        objectName: "Picture"
        anchors.fill: parent
        anchors.margins: 8
    }
    Rectangle {
        objectName: "Border"
        property color tint: "transparent"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: tint
        border.width: 8
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.interactable
        onClicked: root.clicked()
    }
}
