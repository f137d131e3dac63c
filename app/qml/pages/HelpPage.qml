import QtQuick
import "../components"

// The help pages, shown one at a time (the core picks which and pages through them): rolling,
// buying and building, staying afloat, then auctions, mortgages, trades and settlements, and debt,
// told as the first-match tutorial tells them.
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
    HelpWindow {
        objectName: "Window3"
        visible: false
        title: "Auctions"
        art: "ui/coin"
        body: "Tap AUCTION instead of BUY and every seat bids for the square in turn: bid at least the ask, or FOLD to give up. The last bidder standing pays the bid and takes the deed."
    }
    HelpWindow {
        objectName: "Window4"
        visible: false
        title: "Mortgages"
        art: "ui/coin"
        body: "MORTGAGE lights the deeds you may mortgage: tap one and the bank pays you half its price. A mortgaged deed earns no rent until you REDEEM it for a little more. Sell a group's houses first."
    }
    HelpWindow {
        objectName: "Window5"
        visible: false
        title: "Trades"
        art: "ui/house_big"
        body: "TRADE: pick deeds and money on both sides, then OFFER; the other seat ACCEPTS or DECLINES. Mortgaged deeds you receive must be settled: REDEEM them all now, or KEEP them mortgaged for a fee."
    }
    HelpWindow {
        objectName: "Window6"
        visible: false
        title: "Debt"
        art: "ui/cloud"
        body: "Owe more than you have and the debt window opens: sell buildings and mortgage deeds until REPAY lights up. If nothing is left to raise, BANKRUPT ends your match."
    }
    GameLabel {
        objectName: "PageLabel"
        x: 90; y: 1352; width: 900; height: 56
        font.pixelSize: 34
        font.bold: true
        color: Theme.inkSoft
    }
    // Back and forth through the pages; the game greys the way that leads off either end.
    GameButton {
        objectName: "PreviousButton"
        x: 130; y: 1420; width: 260; height: 130
        text: "BACK"
        tint: Theme.sky
        fontSize: 42
    }
    GameButton {
        objectName: "CloseButton"
        x: 410; y: 1420; width: 260; height: 130
        text: "CLOSE"
        tint: Theme.nightSoft
        fontSize: 42
    }
    GameButton {
        objectName: "NextButton"
        x: 690; y: 1420; width: 260; height: 130
        text: "NEXT"
        tint: Theme.accent
        fontSize: 42
    }
}
