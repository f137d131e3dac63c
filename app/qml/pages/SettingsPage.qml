import QtQuick
import "../components"

Page {
    background: "backgrounds/page"

    RoundButton {
        objectName: "BackButton"
        x: 40; y: 40
        icon: "ui/back"
        tint: Theme.nightSoft
    }
    Heading {
        x: 40; y: 300; width: 1000; height: 130
        text: "Settings"
        fontSize: 90
    }
    Panel {
        x: 120; y: 480; width: 840; height: 900
    }
    GameImage {
        objectName: "MusicStatus"
        x: 190; y: 530; width: 140; height: 140
        picture: "ui/music_on"
    }
    GameLabel {
        x: 360; y: 550; width: 330; height: 100
        text: "Music"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "MusicToggle"
        x: 720; y: 562
    }
    Rectangle { x: 190; y: 700; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    GameImage {
        objectName: "SoundStatus"
        x: 190; y: 730; width: 140; height: 140
        picture: "ui/sound_on"
    }
    GameLabel {
        x: 360; y: 750; width: 330; height: 100
        text: "Sound effects"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "SoundToggle"
        x: 720; y: 762
    }
    Rectangle { x: 190; y: 900; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    // Pass and play: a screen naming who takes the device next at every hand-over.
    GameLabel {
        x: 190; y: 925; width: 500; height: 80
        text: "Pass screen"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    GameLabel {
        x: 190; y: 1000; width: 500; height: 60
        text: "Pass and play: who takes the device next"
        color: Theme.inkSoft
        font.pixelSize: 28
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "PassScreenToggle"
        x: 720; y: 952
    }
    Rectangle { x: 190; y: 1090; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    // How quickly computer seats play against you.
    GameLabel {
        x: 190; y: 1110; width: 700; height: 80
        text: "Computer turns"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    Item {
        objectName: "Speed"
        x: 190; y: 1210; width: 700; height: 120
        ChoiceButton { objectName: "Normal"; x: 0; y: 0; width: 220; height: 110; text: "NORMAL"; checked: true }
        ChoiceButton { objectName: "Fast"; x: 240; y: 0; width: 220; height: 110; text: "FAST" }
        ChoiceButton { objectName: "Instant"; x: 480; y: 0; width: 220; height: 110; text: "INSTANT" }
    }
    GameButton {
        objectName: "HelpButton"
        x: 240; y: 1450; width: 600; height: 120
        text: "HOW TO PLAY"
        icon: ""
        tint: Theme.sky
        fontSize: 44
    }
    GameLabel {
        objectName: "VersionLabel"
        x: 90; y: 1690; width: 900; height: 60
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 32
    }
    GameLabel {
        x: 90; y: 1750; width: 900; height: 60
        text: "Tollaro \u2022 made with care"
        color: Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: 30
    }
}
