import QtQuick
import "../components"

// A side square, laid out for the bottom row (the board's centre is up). The core sizes the
// parts, turns the square for its side and positions it, so nothing here is anchored to the
// square's size: positions are fixed offsets for the nominal 82 x 130 square.
Item {
    id: tile
    width: 82
    height: 130
    // At the larger text sizes the square's picture makes way for its name.
    readonly property int size: Theme.textSize
    readonly property bool pictured: picture.visible && size === 0

    // A label of the square: the game sets its text, colour and box; the text shows in the band
    // [zoneLeft, zoneRight] x [zoneTop, zoneBottom] of the square.
    component TileText: Item {
        id: box
        property string text: ""
        property color color: Theme.ink
        property int textFormat: Text.PlainText
        property real zoneLeft: 0
        property real zoneRight: 82
        property real zoneTop: 0
        property real zoneBottom: 130
        property real largest: 18
        // The smallest size at each text size: at the largest, 23 units make a capital 11 pixels
        // high on a 720 pixel wide phone.
        property var smallest: [9, 17, 23]
        property var largestAt: [largest, 21, 24]
        readonly property alias shown: shown
        Text {
            id: shown
            x: box.zoneLeft - box.x; y: box.zoneTop - box.y
            width: box.zoneRight - box.zoneLeft; height: box.zoneBottom - box.zoneTop
            leftPadding: tile.size === 2 ? 0 : 1; rightPadding: leftPadding
            text: box.textFormat === Text.PlainText ? Theme.squareName(box.text, tile.size) : box.text
            textFormat: box.textFormat
            color: box.color
            font.family: Theme.boardFont
            font.bold: true
            font.pixelSize: box.largestAt[tile.size]
            fontSizeMode: Text.Fit
            minimumPixelSize: box.smallest[tile.size]
            // A piece of a word too long for the line breaks where it must at the larger sizes.
            wrapMode: tile.size === 0 ? Text.WordWrap : Text.Wrap
            lineHeight: tile.size === 2 ? 0.8 : 0.92
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    GameImage {
        objectName: "Border"
        x: 0; y: 0; width: 82; height: 130
        flat: true
        tint: Theme.line
    }
    GameImage {
        id: background
        objectName: "Background"
        x: 1.4; y: 2.2; width: 79.2; height: 125.6
        flat: true
        tint: Theme.paper
    }
    Item {
        objectName: "Rect"
        x: 0; y: 0; width: 82; height: 130
    }
    GameImage {
        id: colorBand
        objectName: "ColorBand"
        x: 1.4; y: 2.2; width: 79.2; height: 27
        flat: true
        tint: Theme.paper
        // With the colour marks: the group's letter (the game sets it) in a white disc at the
        // band's end, so groups are told apart without their colours.
        Item {
            x: 1; y: 1; width: 25; height: 25
            visible: Theme.marks
            Rectangle { anchors.fill: parent; radius: width / 2; color: "white"; border.color: Theme.line; border.width: 1.5 }
            GameLabel {
                objectName: "Mark"
                anchors.fill: parent
                color: Theme.ink
                font.pixelSize: 20
                font.bold: true
                wrapMode: Text.NoWrap
            }
        }
    }
    GameImage {
        objectName: "ColorBandBorder"
        x: 1.4; y: 2.2; width: 79.2; height: 27
        visible: colorBand.visible // squares without a colour have no band to edge
        picture: "tiles/band_border"
        fillMode: Image.Stretch
    }
    GameImage {
        id: picture
        objectName: "Picture"
        x: 21.2; y: 52; width: 39.6; height: 39.6
        opacity: tile.size === 0 ? 1 : 0
    }
    // The texts of the square. The game sizes the label boxes; what shows is the text inside the
    // square's own bands (name, then price), wrapped at word boundaries and at most one break
    // inside a long word, as large as fits.
    TileText {
        id: cityName
        objectName: "CityNameLabel"
        x: -7.85; y: 38.65; width: 97.7; height: 39.7
        zoneLeft: background.x; zoneRight: background.x + background.width
        zoneTop: colorBand.visible ? (tile.size === 2 ? 30 : 31) : 4
        zoneBottom: tile.pictured ? 50 : tile.size === 2 ? 95 : 86
        largest: 19
    }
    TileText {
        id: nameText
        objectName: "NameLabel"
        x: -0.85; y: 12; width: 83.7; height: 30
        zoneLeft: background.x; zoneRight: background.x + background.width
        zoneTop: 4; zoneBottom: tile.pictured || !picture.visible ? 50 : tile.size === 2 ? 95 : 86
        largest: 19
    }
    TileText {
        id: priceText
        objectName: "PriceLabel"
        x: -0.85; y: 80.15; width: 83.7; height: 39.7
        zoneLeft: background.x; zoneRight: background.x + background.width
        zoneTop: tile.pictured ? 92 : tile.size === 2 ? 95 : 87; zoneBottom: 114
        largest: 22
        smallest: [9, 16, 16]
        largestAt: [22, 20, 18]
        color: Theme.inkSoft
    }
    GameImage {
        id: ownerMarker
        objectName: "OwnerMarker"
        x: 1.4; y: 114.8; width: 79.2; height: 13
        flat: true
        visible: false
        tint: Theme.accent
        // With the colour marks: the owner's piece symbol (the game sets it) on the owner's colour.
        Item {
            x: parent.width - 29; y: -15; width: 28; height: 28
            visible: Theme.marks
            Rectangle { anchors.fill: parent; radius: width / 2; color: Qt.rgba(ownerMarker.tint.r, ownerMarker.tint.g, ownerMarker.tint.b, 1); border.color: "white"; border.width: 2 }
            GameLabel {
                objectName: "Symbol"
                anchors.fill: parent
                color: "white"
                style: Text.Outline
                styleColor: Qt.rgba(0, 0, 0, 0.5)
                font.family: "DejaVu Sans"
                font.pixelSize: 20
                wrapMode: Text.NoWrap
            }
        }
    }
    SparkleClip { objectName: "HouseEffect"; x: 21; y: 0 }
    SparkleClip { objectName: "HotelEffect"; x: 21; y: 0; tint: "#ffd166" }
    SparkleClip { objectName: "BuildEffect"; x: 21; y: 45; picture: "ui/build" }
    SparkleClip { objectName: "DestroyEffect"; x: 21; y: 45; picture: "ui/sell" }
    GameImage {
        objectName: "Mortgaged"
        x: 6; y: 30; width: 70; height: 70
        picture: "tiles/mortgaged"
        visible: false
    }
    PieceGrid {
        objectName: "Contents"
        x: 2; y: 46; width: 78; height: 70
    }
    GameImage {
        objectName: "Dim"
        x: 0.3; y: 0; width: 81.4; height: 130
        flat: true
        tint: Qt.rgba(0.05, 0.08, 0.12, 0.66)
        visible: false
    }
    // Buildings stay in view on a dimmed square. The game turns and places this row for the
    // square's side and each house upright; the houses themselves run along the colour band.
    Item {
        id: houses
        objectName: "Houses"
        x: 1.5; y: 6.2; width: 79; height: 19
        function layoutHouses() {
            const shown = []
            for (let i = 0; i < houseRepeater.count; ++i) {
                const h = houseRepeater.itemAt(i)
                if (h && h.visible) shown.push(h)
            }
            // Side by side along the middle of the band, wherever the game put this row.
            for (let k = 0; k < shown.length; ++k) {
                const d = (k - (shown.length - 1) / 2) * 20
                const at = houses.mapFromItem(tile, background.x + background.width / 2 + d, colorBand.y + colorBand.height / 2)
                shown[k].x = at.x - shown[k].width / 2
                shown[k].y = at.y - shown[k].height / 2
            }
        }
        Repeater {
            id: houseRepeater
            model: 4
            GameImage {
                objectName: "House" + index
                width: 19; height: 19
                picture: "ui/house"
                visible: false
                // Also called while the scene is torn down, when the row may be gone already.
                onVisibleChanged: if (houses) Qt.callLater(houses.layoutHouses)
            }
        }
    }
    GameImage {
        objectName: "Hotel"
        x: 28; y: 6.2; width: 26; height: 19
        picture: "ui/hotel"
        visible: false
    }
    // Build, sell, mortgage and redeem badges: what a tap adds or removes, and the amount it
    // books (the game sets both); a pill in the mode's colour so it reads on any square.
    component Badge: Item {
        id: badge
        property color tint: Theme.leaf
        property alias picture: pic.picture
        x: 3; y: 48; width: 76; height: 40
        visible: false
        Rectangle { x: 0; y: 3; width: parent.width; height: parent.height; radius: 20; color: Qt.rgba(0, 0, 0, 0.3) }
        Rectangle {
            width: parent.width; height: parent.height
            radius: 20
            color: badge.tint
            border.color: "white"
            border.width: 2.5
        }
        GameImage { id: pic; objectName: "Picture"; x: 5; y: 6; width: 28; height: 28 }
        GameLabel {
            objectName: "Label"
            x: 31; y: 3; width: 42; height: 34
            color: "white"
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.NoWrap
        }
    }
    Badge { objectName: "BuildBadge"; tint: Theme.leaf; picture: "ui/house" }
    Badge { objectName: "SellBadge"; tint: Theme.berry; picture: "ui/house" }
    Badge { objectName: "MortgageBadge"; tint: "#8a5a9e"; picture: "ui/mortgage" }
    Badge { objectName: "RedeemBadge"; tint: Theme.sky; picture: "ui/redeem" }
    SparkleClip { objectName: "PurchaseEffect0"; x: 21; y: 45; picture: "ui/coin" }
    SparkleClip { objectName: "PurchaseEffect1"; x: 6; y: 20; picture: "ui/sparkle" }
    SparkleClip { objectName: "PurchaseEffect2"; x: 36; y: 80; picture: "ui/sparkle" }
    GameButton {
        objectName: "Button"
        x: 0; y: 0; width: 82; height: 130
        flat: false
        text: ""
        passesDoubleTaps: true
        accessibleName: [cityName.visible ? cityName.text : "", nameText.visible ? nameText.text : "",
                         priceText.visible ? priceText.text : ""].filter(t => t !== "").join(", ") || "Square"
    }
}
