import QtQuick

// A corner square (130 x 130) with the parts of a side square; the jail corner also has the
// just-visiting strip.
Item {
    id: tile
    width: 130
    height: 130
    property bool visitingArea: false

    GameImage { objectName: "Border"; x: 0; y: 0; width: 130; height: 130; flat: true; tint: Theme.line }
    GameImage { objectName: "Background"; x: 2.2; y: 2.2; width: 125.6; height: 125.6; flat: true; tint: "#fff4dc" }
    Item { objectName: "Rect"; x: 0; y: 0; width: 130; height: 130 }
    GameImage { objectName: "ColorBand"; x: 2.2; y: 2.2; width: 125.6; height: 0; flat: true; visible: false; GameLabel { objectName: "Mark"; visible: false } }
    GameImage { objectName: "ColorBandBorder"; x: 2.2; y: 2.2; width: 125.6; height: 0; visible: false }
    GameImage { objectName: "Picture"; x: 17; y: 10; width: 96; height: 96 }
    GameLabel { id: cornerCity; objectName: "CityNameLabel"; x: 5; y: 100; width: 120; height: 28; font.pixelSize: 14; font.bold: true }
    GameLabel { id: cornerName; objectName: "NameLabel"; x: 5; y: 100; width: 120; height: 28; font.pixelSize: 14; font.bold: true }
    GameLabel { objectName: "PriceLabel"; x: 5; y: 100; width: 120; height: 28; font.pixelSize: 14; visible: false }
    GameImage { objectName: "OwnerMarker"; x: 2; y: 120; width: 126; height: 8; flat: true; visible: false; GameLabel { objectName: "Symbol"; visible: false } }
    Row {
        objectName: "Houses"
        x: 30; y: 6; spacing: 2; visible: false
        Repeater { model: 4; GameImage { objectName: "House" + index; width: 16; height: 16; picture: "ui/house"; visible: false } }
    }
    GameImage { objectName: "Hotel"; x: 50; y: 4; width: 28; height: 20; picture: "ui/hotel"; visible: false }
    SparkleClip { objectName: "HouseEffect"; x: 45; y: 45 }
    SparkleClip { objectName: "HotelEffect"; x: 45; y: 45 }
    SparkleClip { objectName: "BuildEffect"; x: 45; y: 45 }
    SparkleClip { objectName: "DestroyEffect"; x: 45; y: 45 }
    GameImage { objectName: "Mortgaged"; x: 30; y: 30; width: 70; height: 70; picture: "tiles/mortgaged"; visible: false }
    PieceGrid {
        objectName: "Contents"
        x: tile.visitingArea ? 46 : 10
        y: tile.visitingArea ? 4 : 30
        width: tile.visitingArea ? 80 : 110
        height: tile.visitingArea ? 80 : 80
    }
    PieceGrid {
        objectName: "ContentsOther"
        visible: tile.visitingArea
        x: 4; y: 86; width: 122; height: 40
        columns: 6
        cellWidth: 20
    }
    GameImage { objectName: "Dim"; x: 0; y: 0; width: 130; height: 130; flat: true; tint: Qt.rgba(0.05, 0.08, 0.12, 0.6); visible: false }
    Item {
        objectName: "BuildBadge"; x: 30; y: 44; width: 70; height: 42; visible: false
        GameImage { objectName: "Picture"; anchors.fill: parent; picture: "ui/build_badge"; fillMode: Image.Stretch }
        GameLabel { objectName: "Label"; anchors.fill: parent; color: "white"; font.pixelSize: 16 }
    }
    Item {
        objectName: "SellBadge"; x: 30; y: 44; width: 70; height: 42; visible: false
        GameImage { objectName: "Picture"; anchors.fill: parent; picture: "ui/sell_badge"; fillMode: Image.Stretch }
        GameLabel { objectName: "Label"; anchors.fill: parent; color: "white"; font.pixelSize: 16 }
    }
    // A corner has no deed to mortgage or redeem: the badges are never shown.
    Item { objectName: "MortgageBadge"; visible: false; GameLabel { objectName: "Label" } }
    Item { objectName: "RedeemBadge"; visible: false; GameLabel { objectName: "Label" } }
    SparkleClip { objectName: "PurchaseEffect0"; x: 45; y: 45 }
    SparkleClip { objectName: "PurchaseEffect1"; x: 20; y: 20 }
    SparkleClip { objectName: "PurchaseEffect2"; x: 70; y: 70 }
    GameButton { objectName: "Button"; x: 0; y: 0; width: 130; height: 130; flat: false; text: ""; passesDoubleTaps: true
                 accessibleName: [cornerCity.text, cornerName.text].filter(t => t !== "").join(", ") || tile.objectName.replace("Corner", "Corner ") }
}
