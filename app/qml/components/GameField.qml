import QtQuick

// A text field element: `text` is what the person typed (digits only unless `numeric` is off),
// `interactable` switches it.
Item {
    id: root
    property alias text: input.text
    property bool interactable: true
    property real fontSize: 40
    property bool numeric: true
    property string placeholder: ""
    property string accessibleName: ""
    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName !== "" ? accessibleName : placeholder
    Accessible.description: input.text
    width: 260
    height: 96

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "white"
        border.color: input.activeFocus ? Theme.accent : Qt.rgba(0, 0, 0, 0.2)
        border.width: 4
        opacity: root.interactable ? 1 : 0.5
    }
    TextInput {
        id: input
        Accessible.role: Accessible.EditableText
        Accessible.name: root.Accessible.name
        anchors.fill: parent
        anchors.margins: 12
        enabled: root.interactable
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        font.family: Theme.font
        font.pixelSize: root.fontSize
        font.bold: true
        color: Theme.ink
        inputMethodHints: root.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
        validator: root.numeric ? digits : null
        maximumLength: root.numeric ? 32767 : 24
        clip: true
        // A blinking cursor redraws the window twice a second: it blinks while the person is at
        // the field and rests a few seconds after the last key, so a screen waiting on a focused
        // field (a bid, a trade) costs nothing.
        cursorVisible: activeFocus && awake.running
        onTextEdited: awake.restart()
        onActiveFocusChanged: if (activeFocus) awake.restart()
    }
    Timer { id: awake; interval: 4000 }
    // A field that is hidden (its window closed, the page left) gives up the keyboard focus.
    onVisibleChanged: if (!visible) input.focus = false
    IntValidator { id: digits; bottom: 0; top: 99999999 }
    Text {
        anchors.centerIn: parent
        visible: input.text === "" && !input.activeFocus
        text: root.placeholder
        font.family: Theme.font
        font.pixelSize: root.fontSize
        color: Qt.rgba(0, 0, 0, 0.3)
    }
}
