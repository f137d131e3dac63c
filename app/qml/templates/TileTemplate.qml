import QtQuick
import "../components"

// A side square, laid out for the bottom row (the board's centre is up). The core sizes the
// parts, turns the square for its side and positions it, so nothing here is anchored to the
// square's size: positions are fixed offsets for the nominal 82 x 130 square.
Item {
    id: tile
    width: 82
    height: 130

    GameImage {
        objectName: "Border"
        x: 0; y: 0; width: 82; height: 130
        flat: true
        tint: Theme.line
    }
    GameImage {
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
        objectName: "ColorBand"
        x: 1.4; y: 2.2; width: 79.2; height: 27
        flat: true
        tint: Theme.paper
    }
    GameImage {
        objectName: "ColorBandBorder"
        x: 1.4; y: 2.2; width: 79.2; height: 27
        picture: "tiles/band_border"
        fillMode: Image.Stretch
    }
    GameImage {
        objectName: "Picture"
        x: 21.2; y: 52; width: 39.6; height: 39.6
    }
    GameLabel {
        objectName: "CityNameLabel"
        x: -7.85; y: 28; width: 97.7; height: 39.7
        font.pixelSize: 12
        font.bold: true
        lineHeight: 0.9
    }
    GameLabel {
        objectName: "NameLabel"
        x: -0.85; y: 26; width: 83.7; height: 30
        font.pixelSize: 12
        font.bold: true
    }
    GameLabel {
        objectName: "PriceLabel"
        x: -0.85; y: 90; width: 83.7; height: 39.7
        font.pixelSize: 14
        font.bold: true
        color: Theme.inkSoft
    }
    GameImage {
        objectName: "OwnerMarker"
        x: 1.4; y: 118; width: 79.2; height: 10
        flat: true
        visible: false
        tint: Theme.accent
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
    // Buildings stay in view on a dimmed square.
    Row {
        objectName: "Houses"
        x: 5; y: 6
        spacing: 2
        Repeater {
            model: 4
            GameImage {
                objectName: "House" + index
                width: 16.5; height: 16
                picture: "ui/house"
                visible: false
            }
        }
    }
    GameImage {
        objectName: "Hotel"
        x: 27; y: 4; width: 28; height: 20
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
    }
}
