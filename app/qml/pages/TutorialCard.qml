import QtQuick
import "../components"

// A first-match tutorial card: what the moment means and which button does it. It sits over the
// top of the board page without blocking it; GOT IT puts it away and SKIP ends the tutorial.
Item {
    id: root
    width: 1080
    height: 1920
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    visible: false
    Item {
        x: 60; y: 30; width: 960; height: 420
        Rectangle {
            anchors.fill: parent
            radius: 36
            color: Qt.rgba(0.07, 0.16, 0.24, 0.95)
            border.color: Theme.gold
            border.width: 4
            // Taps on the card stay on it; the rest of the page still takes them.
            MouseArea { anchors.fill: parent }
        }
        GameLabel {
            objectName: "TitleLabel"
            x: 40; y: 20; width: 880; height: 80
            color: Theme.gold
            font.pixelSize: 50; font.bold: true
            Accessible.role: Accessible.Heading
        }
        GameLabel {
            objectName: "TextLabel"
            x: 40; y: 100; width: 880; height: 180
            color: "white"
            font.pixelSize: 36
        }
        GameButton {
            objectName: "SkipButton"
            x: 40; y: 300; width: 380; height: 96
            text: "SKIP TUTORIAL"; tint: Theme.nightSoft; fontSize: 34
        }
        GameButton {
            objectName: "GotItButton"
            x: 540; y: 300; width: 380; height: 96
            text: "GOT IT"; tint: Theme.leaf; fontSize: 40
        }
    }
}
