import QtQuick

// A die tumbling while it is shown: it turns and flicks through faces by itself. The core shows
// it for the roll and then shows the still face.
GameImage {
    id: die
    property int face: 1
    picture: "dice/" + face
    Timer {
        interval: 70
        repeat: true
        running: die.visible
        onTriggered: die.face = die.face % 6 + 1
    }
    RotationAnimation on rotation {
        from: 0; to: 360
        duration: 500
        loops: Animation.Infinite
        running: die.visible
    }
}
