import QtQuick

// A small turning ring while something loads; it takes no taps.
Item {
    width: 90
    height: 90
    visible: false
    GameImage {
        id: ring
        anchors.fill: parent
        picture: "ui/ring"
        tint: Theme.gold
        fill: 0.75
        RotationAnimator on rotation {
            from: 0; to: 360
            duration: 900
            loops: Animation.Infinite
            running: ring.visible
        }
    }
}
