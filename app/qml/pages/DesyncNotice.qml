import QtQuick
import "../components"

// A short word over the board when this device's match no longer agrees with the room's; it
// covers only its own strip, so the match can go on beneath it.
Item {
    x: 90; y: 200; width: 900; height: 230
    visible: false
    Panel {
        anchors.fill: parent
        tint: Theme.paper
    }
    GameLabel {
        x: 40; y: 20; width: 620; height: 190
        text: "This device fell out of step with the room. A report was written; the match goes on."
        color: Theme.ink
        font.pixelSize: 34
    }
    GameButton {
        objectName: "CloseButton"
        x: 690; y: 55; width: 170; height: 120
        text: "OK"
        tint: Theme.sky
        fontSize: 42
    }
}
