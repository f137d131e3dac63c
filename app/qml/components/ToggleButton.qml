import QtQuick

// A switch: a pill with a knob. Tapping flips `checked` and reports `clicked`.
Item {
    id: root
    property bool checked: true
    property bool interactable: true
    property color tint: Theme.leaf
    property string accessibleName: ""
    signal clicked()
    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.focusable: true
    Accessible.onPressAction: if (root.interactable && root.visible) { root.checked = !root.checked; root.clicked() }
    Accessible.onToggleAction: if (root.interactable && root.visible) { root.checked = !root.checked; root.clicked() }
    width: 150
    height: 76

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? root.tint : "#9aa5ad"
        opacity: root.interactable ? 1 : 0.45
        border.color: Qt.rgba(0, 0, 0, 0.2)
        border.width: 3
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            width: parent.height - 12
            height: width
            radius: width / 2
            y: 6
            x: root.checked ? parent.width - width - 6 : 6
            color: "white"
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.interactable && root.visible
        onClicked: { root.checked = !root.checked; root.clicked() }
    }
}
