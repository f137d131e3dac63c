import QtQuick
import "../components"

// One line of the match log; as tall as its text.
Item {
    width: 800
    height: label.implicitHeight + 18
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 6
        radius: 14
        color: Qt.rgba(0.12, 0.2, 0.28, 0.06)
    }
    Text {
        id: label
        objectName: "Label"
        x: 18; y: 6; width: parent.width - 36
        font.family: Theme.font
        font.pixelSize: 30 * Theme.textScale
        color: Theme.ink
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
}
