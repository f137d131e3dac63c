import QtQuick
import "../components"

// Over the board while this device's connection is lost in an online match and it tries to go
// back to its seat; the match cannot be played meanwhile. It covers only its own strip, so the
// way back to the title stays open.
Item {
    x: 90; y: 200; width: 900; height: 230
    visible: false
    Panel {
        anchors.fill: parent
        tint: Theme.paper
    }
    GameLabel {
        x: 40; y: 20; width: 820; height: 190
        text: "Reconnecting…"
        color: Theme.ink
        font.pixelSize: 48
    }
}
