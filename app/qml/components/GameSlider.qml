import QtQuick

// A horizontal slider with value, from, to; whole numbers snap.
Item {
    id: root
    property real from: 0
    property real to: 1
    property real value: 0
    property bool wholeNumbers: false
    property bool interactable: true
    property color tint: Theme.accent
    property string accessibleName: ""
    Accessible.role: Accessible.Slider
    Accessible.name: accessibleName
    Accessible.description: String(value)
    Accessible.focusable: true
    width: 700
    height: 100

    readonly property real span: to - from
    readonly property real position: span === 0 ? 0 : Math.max(0, Math.min(1, (value - from) / span))

    function setFromX(px) {
        var f = Math.max(0, Math.min(1, (px - knob.width / 2) / (width - knob.width)))
        var v = from + f * span
        if (wholeNumbers) v = Math.round(v)
        if (v !== value) value = v
    }

    Rectangle {
        id: track
        anchors.verticalCenter: parent.verticalCenter
        x: knob.width / 2
        width: parent.width - knob.width
        height: 22
        radius: 11
        color: "#d9d4c7"
        border.color: Qt.rgba(0, 0, 0, 0.15)
        border.width: 2
        Rectangle {
            width: root.position * parent.width
            height: parent.height
            radius: parent.radius
            color: root.tint
        }
        Repeater {
            model: root.wholeNumbers && root.span > 0 && root.span <= 12 ? root.span + 1 : 0
            Rectangle {
                width: 8; height: 8; radius: 4
                anchors.verticalCenter: parent.verticalCenter
                x: index / root.span * track.width - width / 2
                color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
    Rectangle {
        id: knob
        width: root.height * 0.8
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        x: root.position * (root.width - width)
        color: "white"
        border.color: root.tint
        border.width: 8
        opacity: root.interactable ? 1 : 0.5
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.interactable && root.visible
        onPressed: (mouse) => root.setFromX(mouse.x)
        onPositionChanged: (mouse) => { if (pressed) root.setFromX(mouse.x) }
    }
}
