import QtQuick

// A flashing light (the police lights when a seat is sent to jail).
GameClip {
    id: clip
    property color tint: "#ff3b3b"
    length: 1.2
    width: 1080; height: 1920
    visible: false
    Rectangle {
        id: glow
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(clip.tint.r, clip.tint.g, clip.tint.b, 0.55) }
            GradientStop { position: 0.35; color: "transparent" }
        }
        opacity: 0
    }
    animation: SequentialAnimation {
        loops: 3
        NumberAnimation { target: glow; property: "opacity"; from: 0; to: 1; duration: clip.length * 1000 / 6 }
        NumberAnimation { target: glow; property: "opacity"; from: 1; to: 0; duration: clip.length * 1000 / 6 }
    }
}
