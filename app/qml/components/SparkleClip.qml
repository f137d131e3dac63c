import QtQuick

// A small burst (building, selling, buying): a picture that pops and fades.
GameClip {
    id: root
    property alias picture: img.picture
    property alias tint: img.tint
    length: 0.6
    width: 40
    height: 40
    visible: false
    GameImage {
        id: img
        anchors.fill: parent
        picture: "ui/sparkle"
    }
    animation: ParallelAnimation {
        NumberAnimation { target: img; property: "scale"; from: 0.3; to: 1.6; duration: root.length * 1000; easing.type: Easing.OutCubic }
        NumberAnimation { target: img; property: "opacity"; from: 1; to: 0; duration: root.length * 1000; easing.type: Easing.InQuad }
    }
}
