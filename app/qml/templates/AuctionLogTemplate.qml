import QtQuick
import "../components"

// One line of the auction's log, newest on top: on the bidder's colour while it is the newest,
// then greyed (the game swaps Text for PlainText). A win shows a crown at each end.
Item {
    width: 480
    height: 64
    GameImage {
        objectName: "Background"
        x: 0; y: 4; width: parent.width; height: 56
        flat: true
        radius: 28
        tint: Theme.nightSoft
    }
    GameLabel {
        objectName: "Text"
        x: 56; y: 4; width: parent.width - 112; height: 56
        color: "white"
        style: Text.Outline
        styleColor: Qt.rgba(0, 0, 0, 0.35)
        font.pixelSize: 30
        font.bold: true
        wrapMode: Text.NoWrap
    }
    GameLabel {
        objectName: "PlainText"
        x: 56; y: 4; width: parent.width - 112; height: 56
        font.pixelSize: 28
        wrapMode: Text.NoWrap
        visible: false
    }
    GameImage { objectName: "WinLeft"; x: 10; y: 12; width: 40; height: 40; picture: "ui/crown"; visible: false }
    GameImage { objectName: "WinRight"; x: parent.width - 50; y: 12; width: 40; height: 40; picture: "ui/crown"; visible: false }
}
