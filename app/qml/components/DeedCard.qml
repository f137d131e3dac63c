import QtQuick

// A card as the game shows it in windows and panels: a title deed (city, station, utility, tax)
// or a Fortune / Treasury card. The game sets the texts and colours; the captions are ours.
Item {
    id: card
    // "city", "station", "utility", "tax" or "deck"
    property string kind: "city"
    property string picture: ""
    property string heading: ""
    // Where each kind puts its parts (the city face has no picture, the deck face its text on top).
    readonly property real pictureY: ({ deck: 100, station: 5, utility: 12, tax: 30 })[kind] || 0
    readonly property real pictureSize: ({ deck: 48, station: 26 })[kind] || 36
    readonly property real titleY: ({ deck: 6.5, city: 8, station: 32, utility: 50 })[kind] || 74
    readonly property real footerY: ({ city: 123, station: 121, utility: 126 })[kind] || 128
    // A deed is also a button: in the trade windows a tap picks it.
    property bool interactable: true
    signal clicked()
    Accessible.role: Accessible.Button
    Accessible.name: (titleLabel.text !== "" ? titleLabel.text : card.heading !== "" ? card.heading : "Card")
                     + (mortgagedMarker.visible ? ", mortgaged" : "")
    Accessible.onPressAction: if (card.interactable && card.visible) card.clicked()
    width: 120
    height: 160

    Rectangle {
        objectName: "Backdrop"
        x: -1000; y: -1000; width: 2120; height: 2160
        color: Qt.rgba(0.03, 0.07, 0.11, 0.6)
        visible: false
    }
    Rectangle { x: 2; y: 3; width: card.width; height: card.height; radius: 8; color: Qt.rgba(0, 0, 0, 0.25) }
    GameImage {
        objectName: "Background"
        x: 0; y: 0; width: card.width; height: card.height
        flat: true
        radius: 8
        tint: card.kind === "deck" ? (card.heading === "FORTUNE" ? Theme.accent : Theme.sky) : Theme.line
    }
    Rectangle {
        x: 4; y: 4; width: card.width - 8; height: card.height - 8
        radius: 6
        color: Theme.paper
    }
    GameImage {
        objectName: "ColorBand"
        visible: card.kind === "city"
        x: 7; y: 7; width: card.width - 14; height: 30
        flat: true
        tint: Theme.sky
        // With the colour marks: the group's letter, as on the square, on the card's corner
        // clear of the title.
        Item {
            x: -14; y: -14; width: 18; height: 18
            visible: Theme.marks
            Rectangle { anchors.fill: parent; radius: width / 2; color: "white"; border.color: Theme.line; border.width: 1 }
            GameLabel { objectName: "Mark"; anchors.fill: parent; color: Theme.ink; font.pixelSize: 12; font.bold: true; wrapMode: Text.NoWrap }
        }
    }
    // A deck card's text sits in its top half (the game centres it 47.5 above the card's middle);
    // the deck's name and picture fill the lower half.
    Rectangle {
        visible: card.kind === "deck"
        x: 14; y: 70; width: card.width - 28; height: 1.5
        color: card.heading === "FORTUNE" ? Theme.accent : Theme.sky
        opacity: 0.6
    }
    GameLabel {
        visible: card.kind === "deck"
        x: 7; y: 75; width: card.width - 14; height: 18
        text: card.heading
        font.pixelSize: 11; font.bold: true; font.letterSpacing: 1
        color: card.heading === "FORTUNE" ? Theme.accentDeep : Theme.skyDeep
    }
    GameImage {
        visible: card.picture !== ""
        x: card.width / 2 - card.pictureSize / 2; y: card.pictureY
        width: card.pictureSize; height: width
        picture: card.picture
    }
    GameLabel {
        id: titleLabel
        objectName: "Title"
        x: 9; y: card.titleY
        width: card.width - 18; height: card.kind === "deck" ? 52 : 28
        font.pixelSize: card.kind === "deck" ? 12 : 11
        font.bold: card.kind !== "deck"
        lineHeight: card.kind === "deck" ? 0.95 : 1
        color: Theme.ink
    }
    // Rent lines: our captions on the left, the game's amounts on the right.
    Column {
        visible: card.kind === "city" || card.kind === "station"
        x: 10; y: card.kind === "city" ? 42 : 64
        spacing: 1
        Repeater {
            model: card.kind === "city" ? ["Rent", "1 house", "2 houses", "3 houses", "4 houses", "Hotel"]
                                        : ["1 station", "2 stations", "3 stations", "4 stations"]
            Item {
                width: card.width - 20; height: 12.5
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    font.family: Theme.font; font.pixelSize: 9
                    color: Theme.inkSoft
                }
                Text {
                    objectName: "Rent" + index
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Theme.font; font.pixelSize: 9; font.bold: true
                    color: Theme.ink
                }
            }
        }
    }
    // How a utility's rent is worked out: part of the face, not set by the game.
    Text {
        visible: card.kind === "utility"
        x: 10; y: 82; width: card.width - 20; height: 40
        text: "Rent is 4 × the dice with one utility owned, 10 × with both."
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.font; font.pixelSize: 8
        color: Theme.inkSoft
    }
    GameImage {
        objectName: "Line"
        visible: card.kind === "city" || card.kind === "station"
        x: 10; y: card.kind === "city" ? 120 : 117; width: card.width - 20; height: 1.5
        flat: true
        tint: Theme.line
    }
    Column {
        x: 8; y: card.footerY
        Repeater {
            model: card.kind === "city" ? 3 : 1
            Text {
                objectName: "Footer" + index
                width: card.width - 16
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.font; font.pixelSize: 8
                color: Theme.inkSoft
            }
        }
    }
    GameImage {
        id: mortgagedMarker
        objectName: "MortgagedMarker"
        x: card.width / 2 - 40; y: card.height / 2 - 40; width: 80; height: 80
        picture: "tiles/mortgaged"
        visible: false
    }
    // Picked in a trade: a frame round the card and, under it, which way it goes (the trade
    // panes leave room below each card for it).
    Rectangle {
        visible: outgoing.visible || incoming.visible
        x: -3; y: -3; width: card.width + 6; height: card.height + 6
        radius: 10
        color: "transparent"
        border.width: 3
        border.color: outgoing.visible ? Theme.berry : Theme.leaf
    }
    component TradeMark: Rectangle {
        property alias text: markText.text
        property alias icon: markIcon.picture
        x: 4; y: card.height + 5; width: card.width - 8; height: 16
        radius: 8
        visible: false
        Row {
            anchors.centerIn: parent
            spacing: 3
            GameImage { id: markIcon; width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: markText
                anchors.verticalCenter: parent.verticalCenter
                font.family: Theme.font; font.pixelSize: 9; font.bold: true
                color: "white"
            }
        }
    }
    TradeMark { id: outgoing; objectName: "OutgoingTrade"; color: Theme.berry; text: "YOU GIVE"; icon: "ui/trade_out" }
    TradeMark { id: incoming; objectName: "IncomingTrade"; color: Theme.leaf; text: "YOU GET"; icon: "ui/trade_in" }
    MouseArea {
        anchors.fill: parent
        enabled: card.interactable && card.visible
        onClicked: card.clicked()
    }
}
