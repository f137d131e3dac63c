import QtQuick
import "../components"

// The profile: the chosen picture, the name, the guest picture picker and the social login.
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
        x: 40; y: 150; width: 1000; height: 120
        text: "Your profile"
        fontSize: 84
    }
    Panel {
        x: 80; y: 300; width: 920; height: 1260
    }
    GameImage {
        objectName: "SelectedPicture"
        x: 390; y: 340; width: 300; height: 300
        picture: "guests/0"
    }
    GameLabel {
        objectName: "SocialMarker"
        x: 140; y: 650; width: 800; height: 50
        text: "Linked to your social login"
        color: Theme.leaf
        font.pixelSize: 30
        font.bold: true
        visible: false
    }
    GameField {
        objectName: "NameField"
        x: 190; y: 710; width: 700; height: 110
        numeric: false
        placeholder: "Your name"
        fontSize: 48
    }
    Item {
        objectName: "Pictures"
        property bool interactable: true
        x: 130; y: 860; width: 820; height: 360
        enabled: interactable
        opacity: interactable ? 1 : 0.45
        Grid {
            objectName: "List"
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 5
            spacing: 24
        }
    }
    GameButton {
        objectName: "LoginButton"
        x: 190; y: 1250; width: 700; height: 120
        text: "SOCIAL LOGIN"
        tint: Theme.sky
        fontSize: 42
    }
    GameButton {
        objectName: "LogoutButton"
        x: 190; y: 1250; width: 700; height: 120
        text: "LOG OUT"
        tint: Theme.berry
        fontSize: 42
        visible: false
    }
    GameButton {
        objectName: "DoneButton"
        x: 290; y: 1400; width: 500; height: 130
        text: "DONE"
        tint: Theme.accent
        fontSize: 50
    }
    // Lifetime statistics of this device's player (the game writes them after every match).
    GameLabel {
        objectName: "StatsLabel"
        x: 80; y: 1590; width: 920; height: 220
        color: "white"
        font.pixelSize: 34
        Accessible.name: "Statistics"
    }
}
