import QtQuick

// Money coming in (green, rising) or going out (red, falling) over a seat tab.
GameClip {
    id: root
    property bool earned: true
    length: 0.9
    width: 120
    height: 60
    visible: false

    GameImage {
        id: coin
        width: 44; height: 44
        anchors.verticalCenter: parent.verticalCenter
        x: 0
        picture: "ui/coin"
    }
    GameLabel {
        id: sign
        anchors.left: coin.right
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 70; height: 50
        text: root.earned ? "+" : "\u2212"
        font.pixelSize: 44
        font.bold: true
        color: root.earned ? Theme.leaf : Theme.berry
        horizontalAlignment: Text.AlignLeft
    }
    animation: ParallelAnimation {
        NumberAnimation { target: root; property: "opacity"; from: 1; to: 0; duration: root.length * 1000; easing.type: Easing.InQuad }
        NumberAnimation { targets: [coin, sign]; property: "anchors.verticalCenterOffset"; from: 0; to: root.earned ? -40 : 40; duration: root.length * 1000; easing.type: Easing.OutCubic }
    }
}
