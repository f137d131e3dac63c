import QtQuick
import "../components"

Overlay {
    Panel {
        x: 140; y: 470; width: 800; height: 1000
    }
    Heading {
        x: 140; y: 520; width: 800; height: 120
        text: "Paused"
        color: Theme.ink
        fontSize: 80
    }
    RoundButton {
        objectName: "HelpButton"
        x: 830; y: 500; width: 90; height: 90
        icon: "ui/help"
        tint: Theme.sky
    }
    GameImage {
        objectName: "MusicStatus"
        x: 220; y: 690; width: 110; height: 110
        picture: "ui/music_on"
    }
    GameLabel {
        x: 350; y: 700; width: 300; height: 90
        text: "Music"; font.pixelSize: 44; font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "MusicToggle"
        x: 700; y: 707
    }
    GameImage {
        objectName: "SoundStatus"
        x: 220; y: 840; width: 110; height: 110
        picture: "ui/sound_on"
    }
    GameLabel {
        x: 350; y: 850; width: 330; height: 90
        text: "Sound effects"; font.pixelSize: 44; font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton {
        objectName: "SoundToggle"
        x: 700; y: 857
    }
    GameButton {
        objectName: "ResumeButton"
        x: 240; y: 1040; width: 600; height: 140
        text: "RESUME"
        tint: Theme.leaf
        fontSize: 50
    }
    GameButton {
        objectName: "LeaveButton"
        x: 240; y: 1220; width: 600; height: 140
        text: "LEAVE MATCH"
        tint: Theme.berry
        fontSize: 50
    }
}
