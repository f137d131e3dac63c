import QtQuick
import "../components"

// The match summary, from the end page: money over the match as a chart, and for each seat the
// deeds it bought, the rent it paid and received and the trades it made.
Overlay {
    id: page
    dim: 0.75
    Panel {
        x: 60; y: 120; width: 960; height: 1700
    }
    Heading {
        x: 60; y: 150; width: 960; height: 110
        text: "Match summary"
        color: Theme.ink
        fontSize: 70
    }
    MoneyChart {
        objectName: "Chart"
        x: 110; y: 290; width: 860; height: 520
    }
    Column {
        x: 110; y: 850
        spacing: 14
        Repeater {
            model: 6
            Item {
                objectName: "Row" + index
                width: 860; height: 120
                GameImage {
                    objectName: "Dot"
                    x: 0; y: 30; width: 60; height: 60; radius: 30
                    flat: true
                    tint: ["#e63946", "#2a9df4", "#2ec27e", "#f4b400", "#9b5de5", "#ff7f50"][index]
                    GameLabel { anchors.fill: parent; text: String(index + 1); color: "white"; font.pixelSize: 32; font.bold: true }
                }
                GameLabel {
                    objectName: "NameLabel"
                    x: 80; y: 0; width: 780; height: 56
                    font.pixelSize: 38; font.bold: true
                    horizontalAlignment: Text.AlignLeft
                }
                GameLabel {
                    objectName: "LineLabel"
                    x: 80; y: 56; width: 780; height: 56
                    font.pixelSize: 32
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
    GameButton {
        objectName: "CloseButton"
        x: 240; y: 1640; width: 600; height: 140
        text: "CLOSE"
        tint: Theme.accent
        fontSize: 50
    }
}
