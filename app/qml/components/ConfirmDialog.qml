import QtQuick

// A question before a step that cannot be undone: the step's own button, and one to keep
// things as they are. The game shows the dialog and acts on its buttons.
Overlay {
    id: dialog
    property alias title: heading.text
    property alias message: message.text
    property alias confirmText: confirm.text
    property alias cancelText: cancel.text
    dim: 0.6

    Panel { x: 140; y: 660; width: 800; height: 600 }
    Heading {
        id: heading
        x: 140; y: 710; width: 800; height: 110
        color: Theme.ink
        fontSize: 62
    }
    GameLabel {
        id: message
        x: 200; y: 840; width: 680; height: 200
        color: Theme.inkSoft
        font.pixelSize: 38
    }
    GameButton {
        id: cancel
        objectName: "CancelButton"
        x: 200; y: 1080; width: 320; height: 130
        text: "CANCEL"
        tint: Theme.leaf
        fontSize: 42
    }
    GameButton {
        id: confirm
        objectName: "ConfirmButton"
        x: 560; y: 1080; width: 320; height: 130
        tint: Theme.berry
        fontSize: 42
    }
}
