import QtQuick
import "../components"

Page {
    background: "backgrounds/title"
    accessibleName: "Tollaro"
    Accessible.description: "Buy streets. Build homes. Outlast everyone."

    GameImage {
        objectName: "ProfilePicture"
        x: 40; y: 44; width: 120; height: 120
        picture: "guests/default"
    }
    GameButton {
        objectName: "EditProfileButton"
        x: 40; y: 170; width: 120; height: 56
        text: "EDIT"
        tint: Theme.nightSoft
        fontSize: 26
    }
    GameLabel {
        objectName: "ProfileLabel"
        x: 180; y: 64; width: 520; height: 80
        text: "Guest"
        color: "white"
        font.pixelSize: 40
        font.bold: true
        horizontalAlignment: Text.AlignLeft
    }

    GameImage {
        x: 330; y: 210; width: 420; height: 420
        picture: "ui/logo"
    }
    Heading {
        x: 40; y: 630; width: 1000; height: 170
        text: "TOLLARO"
        fontSize: 150
    }
    GameLabel {
        x: 90; y: 800; width: 900; height: 60
        text: "Buy streets. Build homes. Outlast everyone."
        color: Theme.gold
        font.pixelSize: 36
    }

    GameButton {
        objectName: "SinglePlayerButton"
        x: 200; y: 900; width: 680; height: 125
        text: "VS COMPUTER"
        tint: Theme.accent
        fontSize: 50
    }
    GameButton {
        objectName: "PassAndPlayButton"
        x: 200; y: 1045; width: 680; height: 125
        text: "PASS AND PLAY"
        tint: Theme.sky
        fontSize: 50
    }
    GameButton {
        objectName: "OnlineButton"
        x: 200; y: 1190; width: 680; height: 125
        text: "ONLINE"
        tint: Theme.leaf
        fontSize: 50
    }
    GameButton {
        objectName: "FriendsButton"
        x: 200; y: 1335; width: 680; height: 125
        text: "PLAY WITH FRIENDS"
        tint: Theme.berry
        fontSize: 46
    }

    RoundButton {
        objectName: "SettingsButton"
        x: 250; y: 1510
        icon: "ui/gear"
        accessibleName: "Settings"
        tint: Theme.nightSoft
    }
    RoundButton {
        objectName: "HelpButton"
        x: 475; y: 1510
        icon: "ui/help"
        accessibleName: "How to play"
        tint: Theme.nightSoft
    }
    RoundButton {
        objectName: "QuitButton"
        x: 700; y: 1510
        icon: "ui/power"
        accessibleName: "Quit"
        tint: Theme.berry
    }

    // Shown while an online match left by closing the app can still be returned to.
    GameButton {
        objectName: "ReturnButton"
        x: 140; y: 1812; width: 800; height: 96
        visible: false
        text: "Return to your online match"
        tint: Theme.leaf
        fontSize: 40
    }

    GameLabel {
        objectName: "MessageLabel"
        x: 60; y: 1690; width: 960; height: 120
        color: "#ffd7a8"
        font.pixelSize: 32
    }
}
