import QtQuick
import "../components"

Overlay {
    Panel {
        x: 140; y: 420; width: 800; height: 1250
    }
    Heading {
        x: 140; y: 460; width: 800; height: 120
        text: "Paused"
        color: Theme.ink
        fontSize: 80
    }
    RoundButton {
        objectName: "HelpButton"
        accessibleName: "How to play"
        x: 830; y: 450; width: 90; height: 90
        icon: "ui/help"
        tint: Theme.sky
    }
    GameImage {
        objectName: "MusicStatus"
        x: 220; y: 610; width: 110; height: 110
        picture: "ui/music_on"
    }
    GameLabel {
        x: 350; y: 620; width: 300; height: 90
        text: "Music"; font.pixelSize: 44; font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "MusicToggle"
        accessibleName: "Music"
        x: 700; y: 627
    }
    GameImage {
        objectName: "SoundStatus"
        x: 220; y: 750; width: 110; height: 110
        picture: "ui/sound_on"
    }
    GameLabel {
        x: 350; y: 760; width: 330; height: 90
        text: "Sound effects"; font.pixelSize: 44; font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "SoundToggle"
        accessibleName: "Sound effects"
        x: 700; y: 767
    }
    // Single player: how quickly the computer seats play, from their next turn on.
    Item {
        objectName: "Speed"
        x: 200; y: 900; width: 680; height: 200
        GameLabel {
            x: 0; y: 0; width: 680; height: 70
            text: "Computer turns"; font.pixelSize: 40; font.bold: true
            horizontalAlignment: Text.AlignLeft
        }
        ChoiceButton { objectName: "Normal"; x: 0; y: 80; width: 213; height: 100; text: "NORMAL"; checked: true; fontSize: 32 }
        ChoiceButton { objectName: "Fast"; x: 233; y: 80; width: 213; height: 100; text: "FAST"; fontSize: 32 }
        ChoiceButton { objectName: "Instant"; x: 466; y: 80; width: 213; height: 100; text: "INSTANT"; fontSize: 32 }
    }
    GameButton {
        objectName: "ResumeButton"
        x: 240; y: 1140; width: 600; height: 140
        text: "RESUME"
        tint: Theme.leaf
        fontSize: 50
    }
    GameButton {
        objectName: "LeaveButton"
        x: 240; y: 1320; width: 600; height: 140
        text: "LEAVE MATCH"
        tint: Theme.berry
        fontSize: 50
    }
    // The match's house rules, one a line ("Standard rules" when none is changed).
    GameLabel {
        objectName: "RulesLabel"
        x: 200; y: 1480; width: 680; height: 170
        font.pixelSize: 32
        Accessible.name: "House rules"
    }
}
