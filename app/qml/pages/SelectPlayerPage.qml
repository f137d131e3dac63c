import QtQuick
import "../components"

Page {
    id: page
    background: "backgrounds/page"
    readonly property var seatColors: ["#e63946", "#2a9df4", "#2ec27e", "#f4b400", "#9b5de5", "#ff7f50"]

    RoundButton {
        objectName: "BackButton"
        accessibleName: "Back"
        x: 40; y: 40
        icon: "ui/back"
        tint: Theme.nightSoft
    }
    Heading {
        x: 40; y: 300; width: 1000; height: 130
        text: "How many players?"
        fontSize: 80
    }
    Row {
        x: 540 - width / 2; y: 500
        spacing: 24
        Repeater {
            model: 6
            GameImage {
                width: 120; height: 150
                picture: "pieces/shape"
                tint: page.seatColors[index]
                opacity: index < slider.value ? 1 : 0.22
                Behavior on opacity { NumberAnimation { duration: 150 } }
                GameImage { anchors.fill: parent; picture: "pieces/shade" }
            }
        }
    }
    GameLabel {
        objectName: "CountLabel"
        x: 340; y: 700; width: 400; height: 260
        text: "2"
        color: "white"
        font.pixelSize: 230
        font.bold: true
    }
    GameSlider {
        id: slider
        objectName: "Slider"
        accessibleName: "Number of seats"
        x: 140; y: 1000; width: 800; height: 110
        from: 2; to: 6; value: 2
        wholeNumbers: true
    }
    GameLabel {
        x: 140; y: 1110; width: 110; height: 60
        text: "2"; color: "white"; font.pixelSize: 36
    }
    GameLabel {
        x: 830; y: 1110; width: 110; height: 60
        text: "6"; color: "white"; font.pixelSize: 36
    }
    // A word from the game when it had to start afresh (a saved match that could not be read).
    GameLabel {
        objectName: "MessageLabel"
        x: 100; y: 1200; width: 880; height: 100
        color: Theme.gold
        font.pixelSize: 34
        visible: false
    }
    // Levels, names and house rules (the match set-up page).
    GameButton {
        objectName: "SetupButton"
        x: 240; y: 1510; width: 600; height: 110
        text: "SET-UP"
        tint: Theme.nightSoft
        fontSize: 44
    }
    GameButton {
        objectName: "PlayButton"
        x: 240; y: 1320; width: 600; height: 160
        text: "PLAY"
        tint: Theme.accent
        fontSize: 60
    }
}
