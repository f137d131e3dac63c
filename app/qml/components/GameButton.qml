import QtQuick

// A button element: also an image (picture, tint), with a "Label" child. Greyed and deaf while
// not interactable. `clicked` goes to the core. A screen reader reads its text, or for a button
// without one (an icon, a square, a seat tab) `accessibleName`.
Item {
    id: root
    property string accessibleName: ""
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName !== "" ? accessibleName : label.text
    Accessible.focusable: true
    Accessible.onPressAction: if (root.interactable && root.visible) root.clicked()
    property alias text: label.text
    property alias label: label
    property string picture: ""
    property string icon: ""
    property real iconSize: Math.min(width, height) * 0.56
    property real iconOffset: 0
    property color tint: Theme.sky
    property real fill: 1
    property bool interactable: true
    property bool flat: true
    property real radius: Math.min(width, height) * 0.22
    property color textColor: Theme.white
    property real fontSize: 34
    property color borderColor: Qt.darker(tint, 1.35)
    // A square of the board: a tap waits out the double-tap time, and a double tap goes to the
    // nearest enclosing item with zoomAt(x, y) (the board) instead of being two taps.
    property bool passesDoubleTaps: false
    signal clicked()

    width: 300
    height: 96

    Item {
        id: face
        anchors.fill: parent
        opacity: root.interactable ? 1 : 0.45
        scale: area.pressed ? 0.95 : 1
        Behavior on scale { NumberAnimation { duration: 60 } }

        // Drop shadow, then the face.
        Rectangle {
            visible: root.flat && root.picture === ""
            anchors.fill: parent
            anchors.topMargin: 6
            radius: root.radius
            color: Qt.rgba(0, 0, 0, 0.22)
        }
        Rectangle {
            visible: root.flat && root.picture === ""
            anchors.fill: parent
            anchors.bottomMargin: 6
            radius: root.radius
            color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 1)
            opacity: root.tint.a
            border.color: root.borderColor
            border.width: 3
            Rectangle {
                visible: root.radius < root.height * 0.45 // a sheen for pills, not for round buttons
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }
                height: parent.height * 0.38
                radius: root.radius * 0.8
                color: Qt.rgba(1, 1, 1, 0.16)
            }
        }
        GameImage {
            anchors.fill: parent
            visible: root.picture !== ""
            picture: root.picture
            tint: root.tint
            fill: root.fill
        }
        GameImage {
            visible: root.icon !== ""
            width: root.iconSize
            height: root.iconSize
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: root.iconOffset
            anchors.verticalCenterOffset: root.flat && root.picture === "" ? -3 : 0
            picture: root.icon
        }
        GameLabel {
            id: label
            objectName: "Label"
            anchors.fill: parent
            anchors.margins: 10
            anchors.bottomMargin: root.flat && root.picture === "" ? 16 : 10
            color: root.textColor
            font.pixelSize: root.fontSize
            font.bold: true
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.interactable && root.visible
        onClicked: root.passesDoubleTaps ? tapWait.restart() : root.clicked()
        // The system reports every second quick tap as a double click, and no click with it:
        // on a plain button it is one more tap.
        onDoubleClicked: (mouse) => {
            if (!root.passesDoubleTaps) {
                root.clicked()
                return
            }
            tapWait.stop()
            for (let p = root.parent; p; p = p.parent) {
                if (typeof p.zoomAt === "function") {
                    const view = p.zoomView || p
                    const at = area.mapToItem(view, mouse.x, mouse.y)
                    p.zoomAt(at.x, at.y)
                    return
                }
            }
        }
    }
    Timer {
        id: tapWait
        interval: 300 // the usual double-tap time on phones
        onTriggered: if (root.interactable && root.visible) root.clicked()
    }
}
