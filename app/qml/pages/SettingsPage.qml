import QtQuick
import "../components"

Page {
    background: "backgrounds/page"

    RoundButton {
        objectName: "BackButton"
        x: 40; y: 40
        icon: "ui/back"
        tint: Theme.nightSoft
        accessibleName: "Back"
    }
    Heading {
        x: 40; y: 150; width: 1000; height: 130
        text: "Settings"
        fontSize: 90
    }
    Panel {
        x: 120; y: 300; width: 840; height: 1290
    }
    GameImage {
        objectName: "MusicStatus"
        x: 190; y: 340; width: 140; height: 140
        picture: "ui/music_on"
    }
    GameLabel {
        x: 360; y: 360; width: 330; height: 100
        text: "Music"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "MusicToggle"
        x: 720; y: 372
        accessibleName: "Music"
    }
    Rectangle { x: 190; y: 505; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    GameImage {
        objectName: "SoundStatus"
        x: 190; y: 530; width: 140; height: 140
        picture: "ui/sound_on"
    }
    GameLabel {
        x: 360; y: 550; width: 330; height: 100
        text: "Sound effects"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "SoundToggle"
        x: 720; y: 562
        accessibleName: "Sound effects"
    }
    Rectangle { x: 190; y: 695; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    // Pass and play: a screen naming who takes the device next at every hand-over.
    GameLabel {
        x: 190; y: 710; width: 500; height: 80
        text: "Pass screen"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    GameLabel {
        x: 190; y: 785; width: 500; height: 60
        text: "Pass and play: who takes the device next"
        color: Theme.inkSoft
        font.pixelSize: 28
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "PassScreenToggle"
        x: 720; y: 737
        accessibleName: "Pass screen"
    }
    Rectangle { x: 190; y: 860; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    // How quickly computer seats play against you.
    GameLabel {
        x: 190; y: 875; width: 700; height: 80
        text: "Computer turns"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    Item {
        objectName: "Speed"
        x: 190; y: 965; width: 700; height: 120
        ChoiceButton { objectName: "Normal"; x: 0; y: 0; width: 220; height: 110; text: "NORMAL"; checked: true; accessibleName: "Computer turns normal" }
        ChoiceButton { objectName: "Fast"; x: 240; y: 0; width: 220; height: 110; text: "FAST"; accessibleName: "Computer turns fast" }
        ChoiceButton { objectName: "Instant"; x: 480; y: 0; width: 220; height: 110; text: "INSTANT"; accessibleName: "Computer turns instant" }
    }
    Rectangle { x: 190; y: 1100; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    // How large the board's names and the match's texts are.
    GameLabel {
        x: 190; y: 1115; width: 700; height: 80
        text: "Text size"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    Item {
        objectName: "TextSize"
        x: 190; y: 1205; width: 700; height: 120
        ChoiceButton { objectName: "Standard"; x: 0; y: 0; width: 220; height: 110; text: "STANDARD"; fontSize: 30; checked: true; accessibleName: "Text size standard" }
        ChoiceButton { objectName: "Large"; x: 240; y: 0; width: 220; height: 110; text: "LARGE"; accessibleName: "Text size large" }
        ChoiceButton { objectName: "Largest"; x: 480; y: 0; width: 220; height: 110; text: "LARGEST"; fontSize: 32; accessibleName: "Text size largest" }
    }
    Rectangle { x: 190; y: 1340; width: 700; height: 3; color: Qt.rgba(0, 0, 0, 0.08) }
    // Colour groups with a letter, owners and pieces with a symbol, as well as their colours.
    GameLabel {
        x: 190; y: 1355; width: 500; height: 80
        text: "Colour marks"
        font.pixelSize: 50
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    GameLabel {
        x: 190; y: 1430; width: 500; height: 100
        text: "Letters on colour groups, symbols on pieces and owners"
        color: Theme.inkSoft
        font.pixelSize: 28
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "ColourMarksToggle"
        x: 720; y: 1382
        checked: false
        accessibleName: "Colour marks"
    }
    GameButton {
        objectName: "HelpButton"
        x: 240; y: 1620; width: 600; height: 120
        text: "HOW TO PLAY"
        icon: ""
        tint: Theme.sky
        fontSize: 44
    }
    GameLabel {
        objectName: "VersionLabel"
        x: 90; y: 1770; width: 900; height: 60
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 32
    }
    GameLabel {
        x: 90; y: 1830; width: 900; height: 60
        text: "Tollaro \u2022 made with care"
        color: Qt.rgba(1, 1, 1, 0.5)
        font.pixelSize: 30
    }
}
