import QtQuick

// Pass-and-play's hand-over: the whole board page covered until the person the device goes to
// taps anywhere. The game names that person and shows and hides the screen.
Item {
    id: screen
    // Its 1080 x 1920 design in the middle; the cover and the tap reach the whole canvas.
    width: 1080; height: 1920
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    visible: false

    Rectangle {
        x: -screen.x; y: -screen.y
        width: screen.parent ? screen.parent.width : screen.width
        height: screen.parent ? screen.parent.height : screen.height
        color: Theme.night; opacity: 0.96
    }
    Panel { x: 120; y: 620; width: 840; height: 560; tint: Theme.nightSoft }
    GameImage {
        objectName: "Chip"
        x: 470; y: 670; width: 140; height: 180
        picture: "pieces/shape"
    }
    GameImage {
        x: 470; y: 670; width: 140; height: 180
        picture: "pieces/shade"
    }
    GameLabel {
        objectName: "NameLabel"
        x: 160; y: 870; width: 760; height: 130
        color: "white"
        font.pixelSize: 78
        font.bold: true
        wrapMode: Text.NoWrap
    }
    GameLabel {
        x: 160; y: 1010; width: 760; height: 120
        text: "Tap anywhere when you have the device."
        color: Theme.gold
        font.pixelSize: 40
    }
    GameButton {
        objectName: "ContinueButton"
        accessibleName: "Continue"
        x: -screen.x; y: -screen.y
        width: screen.parent ? screen.parent.width : screen.width
        height: screen.parent ? screen.parent.height : screen.height
        flat: false
        text: ""
    }
}
