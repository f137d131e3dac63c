import QtQuick
import "../components"

Page {
    background: "backgrounds/page"

    RoundButton {
        objectName: "BackButton"
        accessibleName: "Back"
        x: 40; y: 40
        icon: "ui/back"
        tint: Theme.nightSoft
    }
    Heading {
        x: 40; y: 330; width: 1000; height: 140
        text: "VS COMPUTER"
        fontSize: 90
    }
    GameLabel {
        x: 90; y: 500; width: 900; height: 120
        text: "A match against the computer is waiting where you left it."
        color: "white"
        font.pixelSize: 38
    }
    GameButton {
        objectName: "ContinueButton"
        x: 200; y: 820; width: 680; height: 150
        text: "CONTINUE"
        tint: Theme.leaf
        fontSize: 52
    }
    GameButton {
        objectName: "NewGameButton"
        x: 200; y: 1010; width: 680; height: 150
        text: "NEW GAME"
        tint: Theme.accent
        fontSize: 52
    }
    GameImage {
        objectName: "SavedBadge"
        x: 820; y: 40; width: 220; height: 220
        picture: "ui/badge_saved"
        visible: false
    }
}
