import QtQuick
import "../components"

// Three help windows shown one at a time (the core picks which).
Overlay {
    id: help
    Panel {
        x: 90; y: 330; width: 900; height: 1260
    }
    component HelpWindow: Item {
        property alias title: heading.text
        property alias body: body.text
        property string art: ""
        x: 90; y: 330; width: 900; height: 1050
        Heading {
            id: heading
            x: 0; y: 50; width: 900; height: 110
            color: Theme.ink
            fontSize: 64
        }
        GameImage {
            x: 300; y: 190; width: 300; height: 300
            picture: parent.art
        }
        GameLabel {
            id: body
            x: 70; y: 520; width: 760; height: 500
            font.pixelSize: 38
            color: Theme.inkSoft
            fontSizeMode: Text.Fit
            verticalAlignment: Text.AlignTop
        }
    }
    HelpWindow {
        objectName: "Window0"
        title: "Roll and move"
        art: "dice/5"
        body: "On your turn tap the dice. Your piece hops forward by the total. Doubles roll again, but three doubles in a row send you to jail. Passing GO pays your salary."
    }
    HelpWindow {
        objectName: "Window1"
        visible: false
        title: "Buy and build"
        art: "ui/house_big"
        body: "Land on a free street to buy it. Own a whole colour group to build houses, then a hotel. Guests who land on your streets pay rent."
    }
    HelpWindow {
        objectName: "Window2"
        visible: false
        title: "Stay afloat"
        art: "ui/coin"
        body: "Short of money? Sell buildings or mortgage streets. Trade with other players to finish a group. The last player with money wins."
    }
    GameButton {
        objectName: "CloseButton"
        x: 160; y: 1420; width: 360; height: 130
        text: "CLOSE"
        tint: Theme.nightSoft
        fontSize: 44
    }
    GameButton {
        objectName: "NextButton"
        x: 560; y: 1420; width: 360; height: 130
        text: "NEXT"
        tint: Theme.accent
        fontSize: 44
    }
}
