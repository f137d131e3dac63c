import QtQuick
import "../components"

// The won and lost pages: standings and a short celebration (or commiseration) clip.
Overlay {
    id: page
    property bool won: true
    dim: 0.7

    GameClip {
        id: clip
        objectName: "Clip"
        x: 0; y: 0; width: 1080; height: 900
        length: 1.6
        GameImage {
            id: rays
            visible: page.won
            x: 90; y: 40; width: 900; height: 900
            picture: "ui/sunray"
            opacity: 0.8
        }
        GameImage {
            id: badge
            x: 340; y: 190; width: 400; height: 400
            picture: page.won ? "ui/crown" : "ui/cloud"
        }
        GameImage {
            id: confetti
            visible: page.won
            x: 0; y: -200; width: 1080; height: 900
            picture: "ui/confetti"
        }
        animation: ParallelAnimation {
            RotationAnimation { target: rays; from: 0; to: 45; duration: clip.length * 1000 }
            SequentialAnimation {
                NumberAnimation { target: badge; property: "scale"; from: 0.2; to: 1.15; duration: clip.length * 400; easing.type: Easing.OutBack }
                NumberAnimation { target: badge; property: "scale"; to: 1; duration: clip.length * 200 }
            }
            NumberAnimation { target: confetti; property: "y"; from: -400; to: 40; duration: clip.length * 1000; easing.type: Easing.OutQuad }
        }
    }
    Panel {
        x: 110; y: 640; width: 860
        height: Math.max(480, 260 + standings.height) // as tall as the standings it holds
        tint: Theme.nightSoft
        radius: 44
    }
    Heading {
        x: 40; y: 660; width: 1000; height: 140
        text: page.won ? "You won!" : "Game over"
        color: page.won ? Theme.gold : "white"
        fontSize: 100
    }
    GameLabel {
        objectName: "DescriptionLabel"
        visible: false
        x: 130; y: 790; width: 820; height: 60
        text: "The connection was lost."
        color: "white"
        font.pixelSize: 36
    }
    Column {
        id: standings
        objectName: "Standings"
        x: 160; y: 860
        spacing: 16
        Repeater {
            model: 6
            Item {
                objectName: "Row" + index
                width: 760; height: 110
                Panel { anchors.fill: parent; radius: 55 }
                GameLabel {
                    objectName: "PlaceLabel"
                    x: 20; y: 10; width: 130; height: 90
                    font.pixelSize: 50
                    font.bold: true
                    color: index === 0 ? Theme.accentDeep : Theme.inkSoft
                }
                GameImage {
                    objectName: "Picture"
                    x: 170; y: 10; width: 90; height: 90
                    picture: "guests/default"
                }
                GameLabel {
                    objectName: "NameLabel"
                    x: 290; y: 10; width: 440; height: 90
                    font.pixelSize: 48
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
    // The match's summary: money chart, deeds, rent and trades.
    GameButton {
        objectName: "SummaryButton"
        x: 40; y: 40; width: 320; height: 110
        text: "SUMMARY"
        tint: Theme.nightSoft
        fontSize: 40
    }
    GameButton {
        objectName: "ContinueButton"
        x: 240; y: 1720; width: 600; height: 140
        text: "CONTINUE"
        tint: Theme.accent
        fontSize: 50
    }
}
