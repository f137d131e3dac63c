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
        x: 120; y: 560; width: 840; height: 520
    }
    GameImage {
        objectName: "MusicStatus"
        x: 190; y: 630; width: 140; height: 140
        picture: "ui/music_on"
    }
    GameLabel {
        x: 360; y: 650; width: 330; height: 100
        text: "Music"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "MusicToggle"
        x: 720; y: 662
    }
    Rectangle { x: 190; y: 815; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    GameImage {
        objectName: "SoundStatus"
        x: 190; y: 860; width: 140; height: 140
        picture: "ui/sound_on"
    }
    GameLabel {
        x: 360; y: 880; width: 330; height: 100
        text: "Sound effects"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "SoundToggle"
        x: 720; y: 892
    }
    GameButton {
        objectName: "HelpButton"
        x: 240; y: 1160; width: 600; height: 130
        text: "HOW TO PLAY"
        icon: ""
        tint: Theme.sky
        fontSize: 44
    }
    GameLabel {
        objectName: "VersionLabel"
        x: 90; y: 1630; width: 900; height: 60
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 32
    }
    GameLabel {
        x: 90; y: 1700; width: 900; height: 60
        text: "Tollaro \u2022 made with care"
        color: Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: 30
    }
}
