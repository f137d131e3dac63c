import QtQuick
import "../components"

// The first start: nothing else happens until a profile is made.
Page {
    background: "backgrounds/title"

    GameImage {
        x: 390; y: 330; width: 300; height: 300
        picture: "guests/default"
    }
    Heading {
        x: 40; y: 700; width: 1000; height: 150
        text: "Welcome!"
        fontSize: 110
    }
    GameLabel {
        x: 120; y: 880; width: 840; height: 200
        text: "Pick a picture and a name. Other players see them at the table."
        color: Theme.gold
        font.pixelSize: 40
        wrapMode: Text.WordWrap
    }
    GameButton {
        objectName: "SetupButton"
        x: 200; y: 1200; width: 680; height: 140
        text: "CREATE PROFILE"
        tint: Theme.accent
        fontSize: 50
    }
}
