import QtQuick

// The strip that stands in for the seat options while a build, sell, mortgage or redeem mode is
// on: what the mode does, and the button that leaves it. The board stays in view above it.
Item {
    id: bar
    property alias title: title.text
    property string icon: ""
    property color tint: Theme.leaf
    x: 24; y: 1596; width: 1032; height: 300
    visible: false

    MouseArea { anchors.fill: parent } // the seat options underneath wait until the mode ends
    Panel { anchors.fill: parent; radius: 40 }
    Rectangle {
        x: 0; y: 0; width: parent.width; height: 26
        radius: 13
        color: bar.tint
    }
    Rectangle {
        x: 36; y: 58; width: 150; height: 150
        radius: 75
        color: bar.tint
        border.color: Qt.darker(bar.tint, 1.3)
        border.width: 4
        GameImage { anchors.centerIn: parent; width: 96; height: 96; picture: bar.icon }
    }
    GameLabel {
        id: title
        x: 220; y: 50; width: 470; height: 80
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 60
        font.bold: true
        color: Qt.darker(bar.tint, 1.25)
        wrapMode: Text.NoWrap
    }
    // The game says how to use the mode, or why nothing is marked.
    GameLabel {
        objectName: "HintLabel"
        x: 220; y: 130; width: 470; height: 100
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        font.pixelSize: 32
        color: Theme.inkSoft
    }
    GameButton {
        objectName: "CloseButton"
        x: 720; y: 70; width: 270; height: 130
        text: "CLOSE"
        tint: Theme.nightSoft
        fontSize: 44
    }
}
