import QtQuick

// A notice over the board: who, what, and (for some) how much, a card, or an arrow between two
// seats. The game fills it in and closes it after a while.
Item {
    id: panel
    property alias heading: heading.text
    // The panel's own words under the seat, where the game sets none.
    property alias message: cost.text
    property string picture: ""
    property color pictureTint: "white"
    property real costSize: 36
    property color costColor: Theme.inkSoft
    property bool twoSeats: false
    property bool withCard: false
    property bool withSeat: true
    property real cardY: height - 170
    // Over the board, clear of the seat tabs above and of the done button below it.
    x: 140; y: withCard ? 500 : 700
    width: 800
    height: withCard ? 680 : 430
    visible: false

    Panel { anchors.fill: parent }
    Heading {
        id: heading
        x: 0; y: 22; width: panel.width; height: 80
        color: Theme.ink
        fontSize: 50
    }
    GameLabel {
        objectName: "TitleLabel"
        x: 40; y: 96; width: panel.width - 80; height: 44
        color: Theme.accentDeep
        font.pixelSize: 32
        font.bold: true
    }
    SeatChip {
        objectName: "Player1"
        visible: panel.withSeat
        x: panel.twoSeats ? 40 : 250; y: 140
    }
    SeatChip {
        objectName: "Player2"
        visible: panel.twoSeats
        x: 460; y: 140
    }
    Row {
        objectName: "Arrows"
        visible: panel.twoSeats
        x: 345; y: 150
        spacing: 2
        Repeater {
            model: 3
            GameImage { objectName: "Arrow" + index; width: 34; height: 44; picture: "ui/arrow" }
        }
    }
    GameImage {
        visible: panel.picture !== ""
        x: 36; y: 18; width: 84; height: 84
        picture: panel.picture
        tint: panel.pictureTint
    }
    GameImage {
        visible: panel.picture !== ""
        x: panel.width - 120; y: 18; width: 84; height: 84
        picture: panel.picture
        tint: panel.pictureTint
    }
    GameLabel {
        id: cost
        objectName: "CostLabel"
        x: 40; y: 215; width: panel.width - 80; height: panel.withCard ? 160 : 180
        color: panel.costColor
        font.pixelSize: panel.costSize
        font.bold: panel.costSize > 40
        textFormat: Text.PlainText
    }
    Item {
        objectName: "CardHolder"
        visible: panel.withCard
        x: panel.width / 2; y: panel.cardY; width: 0; height: 0
    }
}
