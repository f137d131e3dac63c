import QtQuick
import "../components"

// The match: seat tabs above, the board, the tip line and the seat's options below; beside the
// board when the canvas is square or wider. The page covers the whole canvas. Everything that
// lies over the board (dice, notices, windows, the deed preview) keeps the 1080 x 1920 design
// of a 16:9 phone in "frames" that follow the board wherever the layout puts it, so they keep
// their places against the board on every shape of screen.
Page {
    id: page
    background: "backgrounds/board"
    accessibleName: "The board"
    x: 0; y: 0
    width: parent ? parent.width : 1080
    height: parent ? parent.height : 1920
    // Each match starts with the whole board in view.
    onVisibleChanged: if (!visible) boardView.zoomTo(1, 0, 0)

    // --- layout: the board frame (design scale and origin), the bands around it ---
    readonly property bool sideBySide: width / height > 0.8
    // A portrait tablet (3:4 or squarer): the seat tabs in one row under the
    // header, the board as wide as the canvas allows, the options and the log in one row under it.
    readonly property bool tablet: !sideBySide && width / height >= 0.7
    // Tall phones: the height beyond 1920 goes in five gaps (above the header, around the seat
    // tabs, under the board, around the options), the largest at the top and the bottom, where
    // notches, rounded corners and gesture bars are.
    readonly property real gap: sideBySide || tablet ? 0 : Math.max(0, height - 1920) / 5
    readonly property real columnWidth: 720
    readonly property real tabScale: tablet ? Math.min(1, (width - 40) / (6 * 348)) : 1
    readonly property real tabsBottom: tablet ? 150 + 150 * tabScale + 10 : 0
    readonly property real rowScale: tablet ? Math.min(1, (width - 40) / (5 * 206 + 600)) : 1
    readonly property real rowX: (width - (5 * 206 + 600) * rowScale) / 2
    // The board (with its tip line, 1100 frame units from its top) as large as the shorter side
    // allows: beside the column, or between the tabs and the options.
    readonly property real boardScale: sideBySide ? Math.min((width - columnWidth - 20) / 1080, (height - 160) / 1100)
                                     : tablet ? Math.min((width - 20) / 1080, (height - tabsBottom - 10 - 170 * rowScale - 20) / 1100)
                                     : Math.min(1, width / 1080)
    readonly property real frameX: sideBySide ? 10 + (width - columnWidth - 20 - 1080 * boardScale) / 2
                                              : (width - 1080 * boardScale) / 2
    readonly property real frameY: sideBySide ? Math.max(150, (height - 1100 * boardScale) / 2) - 496 * boardScale
                                 : tablet ? tabsBottom + 10 - 496 * boardScale
                                 : 2 * gap
    // The windows over the board keep the phone's design around the board's middle, no larger
    // than the height leaves room for the tallest of them (the trade window, 492..1890), and below
    // the seat tabs.
    readonly property real windowScale: sideBySide ? Math.min(boardScale, (height - 20) / 1420)
                                      : tablet ? Math.min(boardScale, (height - 10 - tabsBottom - 10) / 1400)
                                      : boardScale
    readonly property real windowX: frameX + 540 * (boardScale - windowScale)
    readonly property real windowY: !sideBySide && !tablet ? frameY
        : Math.max((sideBySide ? 10 : tabsBottom + 10) - 492 * windowScale,
                   Math.min(height - 10 - 1890 * windowScale, frameY + 1016 * (boardScale - windowScale)))
    readonly property real columnY: sideBySide ? frameY + 500 * boardScale : 0
    readonly property real columnX: sideBySide ? width - columnWidth : (width - 1080) / 2
    readonly property real headerY: sideBySide || tablet ? 0 : gap
    // The mode strips stand in for the seat options (window units): below the board, over the
    // options beside it, narrowed to the column, or over the tablet's row and the tip line.
    readonly property real boardBottom: frameY + 1512 * boardScale
    readonly property real modeBarScale: sideBySide ? (columnWidth - 20) / 1032 / windowScale : tablet ? 1 / windowScale : 1
    readonly property real modeBarX: sideBySide ? (columnX + 10 - windowX) / windowScale : tablet ? (rowX - 10 - windowX) / windowScale : 24
    readonly property real modeBarY: sideBySide ? (optionY(0) - 10 - windowY) / windowScale
                                   : tablet ? (boardBottom + 8 - windowY) / windowScale : 1596 + 1.5 * gap
    readonly property real modeBarHeight: sideBySide ? (bottomRowY + 120 - optionY(0) + 10) / (modeBarScale * windowScale)
                                        : tablet ? height - 10 - boardBottom - 8 : 300 + gap / 2
    readonly property real modeBarWidth: tablet ? (5 * 206 + 600) * rowScale + 20 : 1032
    function tabX(i) {
        if (tablet) return (width - 6 * 348 * tabScale) / 2 + 6 * tabScale + i * 348 * tabScale
        return sideBySide ? columnX + 18 + (i % 2) * 348 : columnX + 24 + (i % 3) * 348
    }
    function tabY(i) {
        if (tablet) return 150
        return sideBySide ? columnY + Math.floor(i / 2) * 168 : 158 + 1.5 * gap + Math.floor(i / 3) * 168
    }
    function optionX(i) {
        if (tablet) return rowX + i * 206 * rowScale
        if (!sideBySide) return columnX + 24 + i * 206
        return i < 3 ? columnX + 56 + i * 206 : columnX + 159 + (i - 3) * 206
    }
    function optionY(i) {
        if (tablet) return height - 20 - 150 * rowScale
        return sideBySide ? columnY + (i < 3 ? 540 : 706) : 1606 + 3.5 * gap
    }
    readonly property real bottomRowY: tablet ? optionY(0) + 20 * rowScale : sideBySide ? columnY + 876 : 1774 + 4 * gap
    readonly property real bottomRowX: tablet ? rowX + 5 * 206 * rowScale + 10 * rowScale : sideBySide ? columnX + 70 : columnX + 250

    // --- the board (1000 x 1000; the core builds the side squares into Side0..Side3). Double tap
    // or pinch zooms it and a drag pans it; a second double tap or the zoom button returns. ---
    Flickable {
        id: boardView
        readonly property real minZoom: 1
        readonly property real maxZoom: 3
        property real zoom: 1
        x: page.frameX + 18 * page.boardScale
        y: page.frameY + 496 * page.boardScale
        width: 1044 * page.boardScale
        height: 1040 * page.boardScale
        clip: true
        interactive: zoom > 1.01
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width * zoom
        contentHeight: height * zoom
        // Zooms to z about the point (px, py) of the view, keeping that point where it is.
        function zoomTo(z, px, py) {
            z = Math.max(minZoom, Math.min(maxZoom, z))
            const cx = (contentX + px) / zoom, cy = (contentY + py) / zoom
            zoom = z
            contentX = Math.max(0, Math.min(contentWidth - width, cx * z - px))
            contentY = Math.max(0, Math.min(contentHeight - height, cy * z - py))
        }
        // A double tap anywhere on the board (squares included) lands here, in view points.
        function zoomAt(px, py) { zoomTo(zoom > 1.01 ? 1 : 2.4, px, py) }
        Item {
            id: zoomLayer
            width: 1044
            height: 1040
            scale: page.boardScale * boardView.zoom
            transformOrigin: Item.TopLeft
            MouseArea {
                anchors.fill: parent
                onDoubleClicked: (mouse) => {
                    const p = mapToItem(boardView, mouse.x, mouse.y)
                    boardView.zoomAt(p.x, p.y)
                }
            }
            Rectangle {
                x: 4; y: 16; width: 1036; height: 1036
                radius: 30
                color: Qt.rgba(0, 0, 0, 0.28)
            }
            Rectangle {
                x: 12; y: 4; width: 1020; height: 1020
                radius: 24
                color: Theme.line
            }
            Item {
                objectName: "Board"
                x: 22; y: 14; width: 1000; height: 1000
                // Found by the squares' buttons, which pass their double taps on.
                function zoomAt(px, py) { boardView.zoomAt(px, py) }
                readonly property Item zoomView: boardView

                Item { objectName: "Background"; x: 0; y: 0; width: 1000; height: 1000 }
                Item { objectName: "Rect"; x: 0; y: 0; width: 1000; height: 1000 }

                GameImage {
                    x: 130; y: 130; width: 740; height: 740
                    picture: "backgrounds/felt"
                    fillMode: Image.Stretch
                }
                GameImage {
                    x: 290; y: 150; width: 420; height: 275
                    picture: "ui/board_logo"
                }

                Item { objectName: "Side0"; x: 500; y: 500; width: 0; height: 0 }
                Item { objectName: "Side1"; x: 500; y: 500; width: 0; height: 0 }
                Item { objectName: "Side2"; x: 500; y: 500; width: 0; height: 0 }
                Item { objectName: "Side3"; x: 500; y: 500; width: 0; height: 0 }

                CornerTile { objectName: "Corner0"; x: 870; y: 870 }
                CornerTile { objectName: "Corner1"; x: 0; y: 870; visitingArea: true }
                CornerTile { objectName: "Corner2"; x: 0; y: 0 }
                CornerTile { objectName: "Corner3"; x: 870; y: 0 }

                GameImage {
                    objectName: "FortunePile"
                    x: 130; y: 690; width: 210; height: 150
                    rotation: -14
                    picture: "cards/fortune"
                }
                GameImage {
                    objectName: "TreasuryPile"
                    x: 660; y: 690; width: 210; height: 150
                    rotation: 14
                    picture: "cards/treasury"
                }
                Rectangle {
                    objectName: "Overlay"
                    x: 0; y: 0; width: 1000; height: 1000
                    color: Qt.rgba(0.03, 0.07, 0.11, 0.45)
                    visible: false
                }
                Item { objectName: "PieceLayer"; x: 0; y: 0; width: 1000; height: 1000 }
            }
        }
        PinchHandler {
            target: null
            property real startZoom: 1
            onActiveChanged: if (active) startZoom = boardView.zoom
            onActiveScaleChanged: if (active) boardView.zoomTo(startZoom * activeScale, centroid.position.x, centroid.position.y)
        }
    }
    // The zoom's own button, at the end of the tip line: in, or back to the whole board.
    RoundButton {
        objectName: "ZoomButton"
        x: page.frameX + 966 * page.boardScale
        y: page.frameY + 1524 * page.boardScale
        width: 72 * page.boardScale; height: 72 * page.boardScale
        icon: boardView.zoom > 1.01 ? "ui/minus" : "ui/plus"
        accessibleName: boardView.zoom > 1.01 ? "Whole board" : "Zoom in"
        iconSize: 40 * page.boardScale
        tint: Theme.nightSoft
        text: ""
        onClicked: boardView.zoomAt(boardView.width / 2, boardView.height / 2)
    }

    // --- dice in the middle of the board; the whole group is the roll button ---
    Item {
        x: page.frameX; y: page.frameY; width: 1080; height: 1920
        scale: page.boardScale; transformOrigin: Item.TopLeft
        Item {
            objectName: "Dice"
            x: 330; y: 880; width: 420; height: 260
            GameImage {
                objectName: "Effect"
                x: 10; y: 0; width: 400; height: 260
                picture: "ui/dice_glow"
                visible: false
            }
            GameImage { objectName: "Face1"; x: 80; y: 60; width: 120; height: 120; picture: "dice/1" }
            GameImage { objectName: "Face2"; x: 220; y: 60; width: 120; height: 120; picture: "dice/1" }
            DieClip { objectName: "Die1"; x: 80; y: 60; width: 120; height: 120; visible: false }
            DieClip { objectName: "Die2"; x: 220; y: 60; width: 120; height: 120; visible: false }
        }
    }
    // --- seat tabs ---
    Item {
        objectName: "SeatTabs"
        // The game pops each tab up by its own scale, so the tablet's smaller tabs come from here.
        x: 0; y: 0; width: page.width / page.tabScale; height: page.height / page.tabScale
        scale: page.tabScale; transformOrigin: Item.TopLeft
        SeatTab { objectName: "Seat0"; x: page.tabX(0) / page.tabScale; y: page.tabY(0) / page.tabScale }
        SeatTab { objectName: "Seat1"; x: page.tabX(1) / page.tabScale; y: page.tabY(1) / page.tabScale }
        SeatTab { objectName: "Seat2"; x: page.tabX(2) / page.tabScale; y: page.tabY(2) / page.tabScale }
        SeatTab { objectName: "Seat3"; x: page.tabX(3) / page.tabScale; y: page.tabY(3) / page.tabScale }
        SeatTab { objectName: "Seat4"; x: page.tabX(4) / page.tabScale; y: page.tabY(4) / page.tabScale }
        SeatTab { objectName: "Seat5"; x: page.tabX(5) / page.tabScale; y: page.tabY(5) / page.tabScale }
    }

    GameImage {
        objectName: "LocalSeatIndicator"
        x: page.width - 120; y: page.headerY + 36; width: 64; height: 82
        picture: "pieces/shape"
    }
    GameImage {
        x: page.width - 120; y: page.headerY + 36; width: 64; height: 82
        picture: "pieces/shade"
    }
    GameLabel {
        x: (page.width - 740) / 2; y: page.headerY + 40; width: 740; height: 80
        text: "TOLLARO"
        color: Qt.rgba(1, 1, 1, 0.85)
        font.pixelSize: 56
        font.bold: true
        font.letterSpacing: 8
    }

    // Pops up beside the title (the game animates its scale) each time the match is saved.
    GameImage {
        objectName: "SavedBadge"
        x: page.width - 280; y: page.headerY + 22; width: 124; height: 124
        picture: "ui/badge_saved"
        visible: false
    }
    GameLabel {
        objectName: "TipLabel"
        x: page.frameX + 40 * page.boardScale; y: page.frameY + 1528 * page.boardScale
        width: 916 * page.boardScale; height: 64 * page.boardScale
        color: "white"
        font.pixelSize: 38 * page.boardScale * Theme.textScale
        font.bold: true
        wrapMode: Text.NoWrap
    }

    // --- the seat's options ---
    Item {
        objectName: "Options"
        x: 0; y: 0; width: page.width; height: page.height
        RoundButton {
            objectName: "Menu"
            x: 30; y: page.headerY + 26; width: 110; height: 110
            icon: "ui/menu"
            tint: Theme.nightSoft
            accessibleName: "Pause"
        }
        component OptionButton: GameButton {
            width: 196; height: 150
            fontSize: 26
            iconSize: 70
            label.anchors.topMargin: 92
            label.anchors.bottomMargin: 14
        }
        // The tablet's one row of options and log, smaller to fit the width; the game pops each
        // option up by its own scale.
        Item {
            x: 0; y: 0; width: page.width / page.rowScale; height: page.height / page.rowScale
            scale: page.rowScale; transformOrigin: Item.TopLeft
            OptionButton { objectName: "Build"; x: page.optionX(0) / page.rowScale; y: page.optionY(0) / page.rowScale; text: "BUILD"; icon: "ui/build"; tint: Theme.leaf }
            OptionButton { objectName: "Sell"; x: page.optionX(1) / page.rowScale; y: page.optionY(1) / page.rowScale; text: "SELL"; icon: "ui/sell"; tint: Theme.berry }
            OptionButton { objectName: "Mortgage"; x: page.optionX(2) / page.rowScale; y: page.optionY(2) / page.rowScale; text: "MORTGAGE"; icon: "ui/mortgage"; tint: "#8a5a9e" }
            OptionButton { objectName: "Redeem"; x: page.optionX(3) / page.rowScale; y: page.optionY(3) / page.rowScale; text: "REDEEM"; icon: "ui/redeem"; tint: Theme.sky }
            OptionButton { objectName: "Trade"; x: page.optionX(4) / page.rowScale; y: page.optionY(4) / page.rowScale; text: "TRADE"; icon: "ui/trade"; tint: Theme.accent }
            // Log and chat; without a room the game hides the chat and centres the log in here.
            Item {
                x: page.bottomRowX / page.rowScale; y: page.bottomRowY / page.rowScale; width: 580; height: 110
                GameButton {
                    objectName: "Log"
                    x: 0; y: 0; width: 280; height: 110
                    text: "LOG"
                    icon: "ui/log"
                    iconSize: 60
                    fontSize: 34
                    tint: Theme.nightSoft
                    iconOffset: -78
                    label.anchors.leftMargin: 100
                    label.horizontalAlignment: Text.AlignLeft
                }
                GameButton {
                    objectName: "Chat"
                    x: 300; y: 0; width: 280; height: 110
                    text: "CHAT"
                    icon: "ui/chat"
                    iconSize: 60
                    fontSize: 34
                    tint: Theme.nightSoft
                    iconOffset: -78
                    label.anchors.leftMargin: 100
                    label.horizontalAlignment: Text.AlignLeft
                    Rectangle {
                        objectName: "NewMessage"
                        x: 236; y: -10; width: 44; height: 44
                        radius: 22
                        color: Theme.berry
                        border.color: "white"
                        border.width: 4
                        visible: false
                    }
                }
            }
        }
    }
    // --- notices: over the board, under everything a player may need to tap ---
    Item {
        objectName: "CardPanels"
        x: page.frameX; y: page.frameY; width: 1080; height: 1920
        scale: page.boardScale; transformOrigin: Item.TopLeft
        // The drawn card, large, under the seat that drew it.
        NotificationPanel { objectName: "Fortune"; heading: "Fortune"; withCard: true; y: 560; height: 640; cardY: 390 }
        NotificationPanel { objectName: "Treasury"; heading: "Treasury"; withCard: true; y: 560; height: 640; cardY: 390 }
    }


    Item {
        objectName: "Notifications"
        x: page.frameX; y: page.frameY; width: 1080; height: 1920
        scale: page.boardScale; transformOrigin: Item.TopLeft
        NotificationPanel { objectName: "BoughtSite"; heading: "Sold!"; withCard: true }
        NotificationPanel { objectName: "PaidRent"; heading: "Rent paid"; twoSeats: true; picture: "ui/coin"; costSize: 72; costColor: Theme.accentDeep }
        NotificationPanel { objectName: "PaidOffDebt"; heading: "Debt repaid"; picture: "ui/coin"; message: "is out of debt and can roll again." }
        NotificationPanel { objectName: "Overspeeding"; heading: "Speeding!"; picture: "tiles/gotojail"; message: "rolled three doubles in a row and goes to jail." }
        NotificationPanel { objectName: "GoToJail"; heading: "Off to jail"; picture: "tiles/gotojail"; message: "goes straight to jail, without passing GO." }
        NotificationPanel { objectName: "JustVisiting"; heading: "Just visiting"; picture: "tiles/jail"; message: "drops in on the jail, just visiting." }
        NotificationPanel { objectName: "PaidTax"; heading: "Tax"; picture: "tiles/wagelevy" }
        NotificationPanel { objectName: "Paid100Fine"; heading: "Fine paid"; picture: "tiles/jail" }
        NotificationPanel { objectName: "UseCard"; heading: "Out of jail"; picture: "tiles/fortune" }
        NotificationPanel { objectName: "Bankruptcy"; heading: "Bankrupt"; picture: "ui/cloud"; pictureTint: "#7f97ad"; message: "is bankrupt and out of the match. Their squares go back to the bank." }
        NotificationPanel { objectName: "Disconnected"; heading: "Disconnected"; picture: "ui/cloud"; pictureTint: "#7f97ad"; message: "lost the connection and leaves the match." }
        NotificationPanel { objectName: "TimedOut"; heading: "Out of time"; message: "ran out of time; the turn passes on." }
        NotificationPanel { objectName: "KickedOut"; heading: "Removed"; picture: "ui/cloud"; pictureTint: "#7f97ad"; message: "ran out of time three times and leaves the match." }
        NotificationPanel { objectName: "LeftGame"; heading: "Left the match"; picture: "ui/cloud"; pictureTint: "#7f97ad"; message: "has left the match." }
        NotificationPanel { objectName: "SaveFailed"; heading: "Not saved"; withSeat: false; picture: "ui/cloud"; pictureTint: "#7f97ad" }
        NotificationPanel {
            objectName: "Traded"
            heading: "Traded"
            twoSeats: true
            picture: "ui/trade"
            pictureTint: Theme.accent
            y: 640; height: 520
            GameLabel { objectName: "InitiatorMoney"; x: 40; y: 220; width: 340; height: 60; font.pixelSize: 36; font.bold: true; color: Theme.leaf }
            GameLabel { objectName: "DeciderMoney"; x: 420; y: 220; width: 340; height: 60; font.pixelSize: 36; font.bold: true; color: Theme.leaf }
            Item {
                objectName: "InitiatorCards"
                x: 40; y: 300; width: 340; height: 80
                Row {
                    objectName: "Row"
                    anchors.centerIn: parent
                    spacing: 10
                    GameLabel { objectName: "Count"; width: 60; height: 60; font.pixelSize: 40; font.bold: true }
                    GameLabel { objectName: "Suffix"; width: 140; height: 60; font.pixelSize: 32; text: "CARDS" }
                }
            }
            Item {
                objectName: "DeciderCards"
                x: 420; y: 300; width: 340; height: 80
                Row {
                    objectName: "Row"
                    anchors.centerIn: parent
                    spacing: 10
                    GameLabel { objectName: "Count"; width: 60; height: 60; font.pixelSize: 40; font.bold: true }
                    GameLabel { objectName: "Suffix"; width: 140; height: 60; font.pixelSize: 32; text: "CARDS" }
                }
            }
        }
    }

    // --- the controls of the turn, never covered by a notice ---
    Item {
        x: page.frameX; y: page.frameY; width: 1080; height: 1920
        scale: page.boardScale; transformOrigin: Item.TopLeft
        TurnBanner { objectName: "TurnBanner" }
    }

    Item {
        x: page.frameX; y: page.frameY; width: 1080; height: 1920
        scale: page.boardScale; transformOrigin: Item.TopLeft
        Item {
            objectName: "RollGroup"
            x: 330; y: 880; width: 420; height: 300
            RollButton {
                objectName: "RollButton"
                x: 0; y: 0; width: 420; height: 300
                interactable: false
            }
        }
        GameButton {
            objectName: "DoneButton"
            x: 390; y: 1190; width: 300; height: 110
            text: "DONE"
            tint: Theme.leaf
            fontSize: 44
            visible: false
        }
    }

    // Told once, on the first match: squares answer taps. It lets taps through to the board.
    Item {
        x: page.frameX; y: page.frameY; width: 1080; height: 1920
        scale: page.boardScale; transformOrigin: Item.TopLeft
        Item {
            objectName: "SquareTapHint"
            x: 170; y: 1306; width: 740; height: 70
            visible: false
            Rectangle {
                anchors.fill: parent
                radius: 35
                color: Qt.rgba(0.07, 0.16, 0.24, 0.9)
                border.color: Theme.gold
                border.width: 3
            }
            GameLabel {
                x: 24; y: 6; width: 692; height: 58
                text: "Tap a square to see its deed. Double-tap to zoom."
                color: "white"
                font.pixelSize: 30
                font.bold: true
                wrapMode: Text.NoWrap
            }
        }
    }

    // Dims everything but the windows while a square is for sale.
    Rectangle {
        objectName: "ForSaleOverlay"
        x: 0; y: 0; width: page.width; height: page.height
        color: Qt.rgba(0.03, 0.07, 0.11, 0.35)
        visible: false
    }

    // --- windows over the board; the big ones start below the seat tabs, so every seat's
    // money stays in view ---
    Item {
        objectName: "Windows"
        x: page.windowX; y: page.windowY; width: 1080; height: 1920
        scale: page.windowScale; transformOrigin: Item.TopLeft
        Item {
            objectName: "Log"
            x: 90; y: 492; width: 900; height: 1100
            visible: false
            MouseArea { anchors.fill: parent }
            Panel { anchors.fill: parent }
            Heading {
                x: 0; y: 30; width: 900; height: 100
                text: "Match log"
                color: Theme.ink
                fontSize: 60
            }
            Flickable {
                objectName: "Scroll"
                x: 50; y: 150; width: 800; height: 780
                clip: true
                contentWidth: width
                contentHeight: logColumn.height
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: logColumn
                    objectName: "Content"
                    width: 800
                    spacing: 4
                }
            }
            GameButton {
                objectName: "CloseButton"
                x: 250; y: 960; width: 400; height: 110
                text: "CLOSE"
                tint: Theme.nightSoft
                fontSize: 40
            }
        }
        // The deed stands on the left (the game puts it in CardHolder, enlarged); the price and the
        // two choices beside and below it.
        BoardWindow {
            objectName: "ForSale"
            title: "For sale"
            y: 580; height: 760
            messageX: 400; messageY: 150; messageWidth: 360; messageHeight: 190
            message: "Buy this square, or let the bank auction it to everyone."
            Rectangle { x: 60; y: 132; width: 300; height: 396; radius: 24; color: Qt.rgba(0.12, 0.2, 0.28, 0.07) }
            GameLabel {
                x: 400; y: 350; width: 360; height: 40
                text: "PRICE"
                font.pixelSize: 28; font.bold: true; font.letterSpacing: 3
                color: Theme.inkSoft
            }
            GameLabel {
                objectName: "PriceLabel"
                x: 400; y: 392; width: 360; height: 100
                font.pixelSize: 80
                font.bold: true
                color: Theme.accentDeep
            }
            Item { objectName: "CardHolder"; x: 210; y: 330; width: 0; height: 0 }
            GameButton { objectName: "BuySiteButton"; x: 60; y: 580; width: 330; height: 120; text: "BUY"; tint: Theme.leaf; fontSize: 44; visible: false }
            GameButton { objectName: "BuyStationButton"; x: 60; y: 580; width: 330; height: 120; text: "BUY"; tint: Theme.leaf; fontSize: 44; visible: false }
            GameButton { objectName: "BuyUtilityButton"; x: 60; y: 580; width: 330; height: 120; text: "BUY"; tint: Theme.leaf; fontSize: 44; visible: false }
            GameButton { objectName: "AuctionButton"; x: 410; y: 580; width: 330; height: 120; text: "AUCTION"; tint: Theme.accent; fontSize: 44 }
        }
        // The drawn card, enlarged in CardHolder, between the question and the two answers.
        BoardWindow {
            objectName: "PayOrFortune"
            title: "Pay or draw a card"
            y: 580; height: 760
            messageY: 112; messageHeight: 70
            message: "Pay the fine, or draw a Fortune card instead."
            Item { objectName: "CardHolder"; x: 400; y: 360; width: 0; height: 0 }
            GameButton { objectName: "PayFineButton"; x: 60; y: 580; width: 330; height: 120; text: "PAY"; tint: Theme.berry; fontSize: 44 }
            GameButton { objectName: "DrawFortuneButton"; x: 410; y: 580; width: 330; height: 120; text: "FORTUNE"; tint: Theme.accent; fontSize: 44 }
        }
        BoardWindow {
            objectName: "InJail"
            title: "In jail"
            message: "Pay to leave, use a card, or try for a double."
            height: 640
            GameImage { objectName: "Piece"; x: 680; y: 30; width: 70; height: 90; picture: "pieces/shape" }
            GameImage { x: 680; y: 30; width: 70; height: 90; picture: "pieces/shade" }
            GameImage { x: 660; y: 24; width: 110; height: 102; picture: "ui/bars"; fillMode: Image.Stretch } // behind bars
            GameButton { objectName: "PayFineButton"; x: 60; y: 320; width: 330; height: 120; text: "PAY"; tint: Theme.berry; fontSize: 44 }
            GameButton { objectName: "UseCardButton"; x: 410; y: 320; width: 330; height: 120; text: "USE CARD"; tint: Theme.sky; fontSize: 40 }
            GameButton { objectName: "RollForDoubleButton"; x: 160; y: 470; width: 480; height: 120; text: "ROLL FOR A DOUBLE"; tint: Theme.accent; fontSize: 38 }
        }
        // Who received mortgaged squares in a trade, and what settling them costs.
        BoardWindow {
            objectName: "TradedMortgages"
            title: "Mortgaged squares"
            y: 640; height: 680
            messageY: 200; messageHeight: 110
            message: "The trade brought mortgaged squares. Redeem them all now, or keep them mortgaged for a fee."
            GameImage {
                objectName: "NameTab"
                x: 230; y: 120; width: 340; height: 68
                flat: true
                radius: 34
                tint: Theme.nightSoft
                GameLabel {
                    objectName: "NameLabel"
                    x: 76; y: 4; width: 250; height: 60
                    color: "white"
                    font.pixelSize: 32
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.NoWrap
                }
            }
            GameImage { objectName: "Piece"; x: 246; y: 126; width: 44; height: 56; picture: "pieces/shape" }
            GameImage { x: 246; y: 126; width: 44; height: 56; picture: "pieces/shade" }
            GameLabel {
                x: 50; y: 318; width: 700; height: 36
                text: "CASH"
                font.pixelSize: 24; font.bold: true; font.letterSpacing: 3
                color: Theme.inkSoft
            }
            GameLabel {
                objectName: "CostLabel"
                x: 50; y: 350; width: 700; height: 90
                font.pixelSize: 56
                font.bold: true
                color: Theme.accentDeep
            }
            // The game writes each choice's price into its label.
            GameButton { objectName: "RedeemAllButton"; x: 40; y: 470; width: 350; height: 160; text: "REDEEM ALL"; tint: Theme.leaf; fontSize: 32 }
            GameButton { objectName: "KeepMortgagedButton"; x: 410; y: 470; width: 350; height: 160; text: "KEEP"; tint: Theme.nightSoft; fontSize: 32 }
        }
        // A seat whose turn starts in debt: how deep, and the two ways out.
        BoardWindow {
            objectName: "BankruptcyOrRepay"
            title: "In debt"
            y: 640; height: 680
            messageY: 330; messageHeight: 130
            message: "Raise the money by selling and mortgaging, or declare bankruptcy and leave the match."
            Rectangle {
                x: 330; y: 116; width: 140; height: 140
                radius: 70
                color: Qt.rgba(0.82, 0.29, 0.36, 0.14)
                border.color: Theme.berry
                border.width: 4
            }
            GameImage { objectName: "Piece"; x: 365; y: 138; width: 70; height: 90; picture: "pieces/shape" }
            GameImage { x: 365; y: 138; width: 70; height: 90; picture: "pieces/shade" }
            GameLabel {
                objectName: "DebtLabel"
                x: 50; y: 262; width: 700; height: 70
                font.pixelSize: 48
                font.bold: true
                color: Theme.berry
            }
            GameButton { objectName: "RepayDebtButton"; x: 60; y: 510; width: 330; height: 120; text: "REPAY"; tint: Theme.leaf; fontSize: 44 }
            GameButton { objectName: "DeclareBankruptcyButton"; x: 410; y: 510; width: 330; height: 120; text: "BANKRUPT"; tint: Theme.berry; fontSize: 40 }
        }
        BoardWindow {
            objectName: "InsufficientFunds"
            title: "Not enough money"
            y: 680; height: 560
            messageY: 220; messageHeight: 130
            message: "That costs more than you have. Sell or mortgage something first."
            GameImage { x: 355; y: 120; width: 90; height: 90; picture: "ui/coin" }
            GameButton { objectName: "CloseButton"; x: 235; y: 390; width: 330; height: 120; text: "OK"; tint: Theme.nightSoft; fontSize: 44 }
        }
        BoardWindow {
            objectName: "InvalidTrade"
            title: "Trade not possible"
            y: 680; height: 560
            messageY: 220; messageHeight: 130
            message: "Pick at least one thing from each side, and only squares without buildings."
            GameImage { x: 355; y: 120; width: 90; height: 90; picture: "ui/trade"; tint: Theme.sky }
            GameButton { objectName: "CloseButton"; x: 235; y: 390; width: 330; height: 120; text: "OK"; tint: Theme.nightSoft; fontSize: 44 }
        }
        // A seat's holdings: who, how much, how many buildings, and its deeds and jail cards
        // (the game moves them, enlarged, into the seat's row; only that row shows).
        Item {
            objectName: "Deeds"
            x: 40; y: 492; width: 1000; height: 1100
            visible: false
            MouseArea { anchors.fill: parent }
            Panel { anchors.fill: parent }
            Rectangle { x: 36; y: 26; width: 132; height: 132; radius: 66; color: Theme.nightSoft }
            GameImage { objectName: "Picture"; x: 44; y: 34; width: 116; height: 116; picture: "guests/default" }
            GameImage {
                objectName: "NameTab"
                x: 190; y: 34; width: 470; height: 76
                flat: true
                radius: 38
                tint: Theme.nightSoft
                GameLabel {
                    objectName: "NameLabel"
                    x: 28; y: 4; width: 414; height: 68
                    color: "white"
                    style: Text.Outline
                    styleColor: Qt.rgba(0, 0, 0, 0.35)
                    font.pixelSize: 36
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.NoWrap
                }
            }
            GameLabel {
                objectName: "MoneyLabel"
                x: 680; y: 34; width: 280; height: 76
                font.pixelSize: 52
                font.bold: true
                color: Theme.ink
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.NoWrap
            }
            GameImage { x: 196; y: 116; width: 44; height: 44; picture: "ui/house" }
            GameLabel {
                objectName: "HouseCountLabel"
                x: 246; y: 114; width: 80; height: 48
                font.pixelSize: 36; font.bold: true
                horizontalAlignment: Text.AlignLeft
                text: "0"
            }
            GameImage { x: 336; y: 114; width: 62; height: 48; picture: "ui/hotel" }
            GameLabel {
                objectName: "HotelCountLabel"
                x: 406; y: 114; width: 80; height: 48
                font.pixelSize: 36; font.bold: true
                horizontalAlignment: Text.AlignLeft
                text: "0"
            }
            Rectangle { x: 30; y: 190; width: 940; height: 772; radius: 28; color: Qt.rgba(0.12, 0.2, 0.28, 0.06) }
            GameLabel {
                objectName: "NoDeedsNotice"
                x: 60; y: 420; width: 880; height: 200
                text: "No squares yet.\nBuy one when you land on it, or trade for it."
                font.pixelSize: 36
                color: Theme.inkSoft
                visible: false
            }
            // One row per seat; deeds arrive at 2.3 times their size and jail cards at twice
            // theirs, scaled about their centres, so the row spaces them for that.
            Repeater {
                model: 6
                Item {
                    objectName: "Row" + index
                    x: 30; y: 196; width: 940; height: 764
                    visible: false
                    Flickable {
                        objectName: "Scroll"
                        x: 0; y: 0; width: 940; height: 764
                        clip: true
                        contentWidth: width
                        contentHeight: Math.max(height, deedGrid.height)
                        flickableDirection: Flickable.VerticalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        Grid {
                            id: deedGrid
                            objectName: "Content"
                            columns: 3
                            leftPadding: 104; topPadding: 106
                            columnSpacing: 176; rowSpacing: 222
                        }
                    }
                }
            }
            GameButton { objectName: "CloseButton"; x: 300; y: 972; width: 400; height: 106; text: "CLOSE"; tint: Theme.nightSoft; fontSize: 40 }
        }
        TradeWindow { objectName: "TradeOffer"; title: "Trade" }
        TradeWindow { objectName: "TradeDecision"; title: "Trade offer"; decision: true }
        // The auction of a square: the deed, who is bidding, the bids so far and the amount
        // controls. The game fades the window (groupAlpha) to show the board; the show-board
        // button stays put so the window can be brought back.
        Item {
            id: auction
            objectName: "Auction"
            property real groupAlpha: 1
            x: 40; y: 492; width: 1000; height: 1100
            visible: false
            MouseArea { anchors.fill: parent; enabled: auction.groupAlpha > 0.5 }
            Item {
                anchors.fill: parent
                opacity: auction.groupAlpha
                Panel { anchors.fill: parent }
                GameImage { x: 40; y: 34; width: 80; height: 80; picture: "ui/gavel"; tint: Theme.accentDeep }
                Heading {
                    x: 0; y: 28; width: parent.width; height: 90
                    text: "Auction"
                    color: Theme.ink
                    fontSize: 60
                }
                Rectangle { x: 40; y: 140; width: 380; height: 500; radius: 28; color: Qt.rgba(0.12, 0.2, 0.28, 0.07) }
                Item { objectName: "CardSlot"; x: 230; y: 390; width: 0; height: 0 }
                GameImage {
                    objectName: "Bidder"
                    x: 450; y: 140; width: 510; height: 84
                    flat: true
                    radius: 42
                    tint: Theme.nightSoft
                    opacity: bidderLabel.text === "" ? 0 : 1 // nobody is bidding once the auction is decided
                    GameLabel {
                        id: bidderLabel
                        objectName: "Label"
                        x: 24; y: 4; width: 462; height: 76
                        color: "white"
                        style: Text.Outline
                        styleColor: Qt.rgba(0, 0, 0, 0.35)
                        font.pixelSize: 34
                        font.bold: true
                        wrapMode: Text.NoWrap
                    }
                }
                GameLabel {
                    objectName: "BidTimerLabel"
                    x: 450; y: 232; width: 510; height: 44
                    font.pixelSize: 28
                    color: Theme.berry
                    visible: false
                }
                GameLabel {
                    x: 450; y: 278; width: 510; height: 40
                    text: "BIDS"
                    font.pixelSize: 24; font.bold: true; font.letterSpacing: 3
                    color: Theme.inkSoft
                }
                Flickable {
                    objectName: "Log"
                    x: 465; y: 320; width: 480; height: 320
                    clip: true
                    contentWidth: width
                    contentHeight: auctionLog.height
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: auctionLog
                        objectName: "Content"
                        width: 480
                        spacing: 2
                    }
                }
                Rectangle { x: 40; y: 670; width: 920; height: 3; radius: 1.5; color: Qt.rgba(0, 0, 0, 0.1) }
                GameLabel {
                    x: 60; y: 690; width: 200; height: 110
                    text: "YOUR BID"
                    font.pixelSize: 28; font.bold: true; font.letterSpacing: 2
                    color: Theme.inkSoft
                    horizontalAlignment: Text.AlignLeft
                }
                GameLabel {
                    objectName: "BidAmountLabel"
                    x: 260; y: 686; width: 380; height: 118
                    font.pixelSize: 84
                    font.bold: true
                    color: Theme.accentDeep
                    wrapMode: Text.NoWrap
                }
                GameField { objectName: "BidInput"; accessibleName: "Your bid"; x: 670; y: 696; width: 270; height: 100; fontSize: 44 }
                RoundButton {
                    objectName: "DecreaseButton"
                    accessibleName: "Lower bid"
                    x: 60; y: 822; width: 110; height: 110
                    icon: "ui/minus"; iconSize: 56
                    tint: Theme.sky
                    text: ""
                }
                GameSlider {
                    objectName: "BidSlider"
                    accessibleName: "Bid amount"
                    x: 190; y: 827; width: 620; height: 100
                    from: 1; to: 1; value: 1
                    wholeNumbers: true
                }
                RoundButton {
                    objectName: "IncreaseButton"
                    accessibleName: "Higher bid"
                    x: 830; y: 822; width: 110; height: 110
                    icon: "ui/plus"; iconSize: 56
                    tint: Theme.sky
                    text: ""
                }
                // Why BID did not book the typed amount.
                GameLabel {
                    objectName: "BidReasonLabel"
                    x: 60; y: 924; width: 880; height: 36
                    font.pixelSize: 28; font.bold: true
                    color: Theme.berry
                    visible: false
                }
                GameButton { objectName: "BidButton"; x: 60; y: 960; width: 430; height: 120; text: "BID"; tint: Theme.leaf; fontSize: 48 }
                GameButton { objectName: "FoldButton"; x: 510; y: 960; width: 430; height: 120; text: "FOLD"; tint: Theme.berry; fontSize: 48 }
            }
            GameButton {
                objectName: "ShowBoardButton"
                accessibleName: auction.groupAlpha > 0.5 ? "See the board" : "Back to the auction"
                x: 880; y: 26; width: 96; height: 96
                picture: "ui/show_board"
                tint: "white"
                text: ""
                visible: false
            }
            GameLabel {
                objectName: "ShowBoardHelper"
                x: 640; y: 40; width: 230; height: 70
                text: "See the board"
                font.pixelSize: 26
                color: Theme.inkSoft
                horizontalAlignment: Text.AlignRight
                opacity: auction.groupAlpha
            }
        }
        // The modes: the board stays visible; the strip replaces the seat options.
        ModeBar {
            objectName: "Build"; title: "BUILD"; icon: "ui/build"; tint: Theme.leaf
            x: page.modeBarX; y: page.modeBarY; height: page.modeBarHeight; width: page.modeBarWidth
            scale: page.modeBarScale; transformOrigin: Item.TopLeft
        }
        ModeBar {
            objectName: "Sell"; title: "SELL"; icon: "ui/sell"; tint: Theme.berry
            x: page.modeBarX; y: page.modeBarY; height: page.modeBarHeight; width: page.modeBarWidth
            scale: page.modeBarScale; transformOrigin: Item.TopLeft
        }
        ModeBar {
            objectName: "Mortgage"; title: "MORTGAGE"; icon: "ui/mortgage"; tint: "#8a5a9e"
            x: page.modeBarX; y: page.modeBarY; height: page.modeBarHeight; width: page.modeBarWidth
            scale: page.modeBarScale; transformOrigin: Item.TopLeft
        }
        ModeBar {
            objectName: "Redeem"; title: "REDEEM"; icon: "ui/redeem"; tint: Theme.sky
            x: page.modeBarX; y: page.modeBarY; height: page.modeBarHeight; width: page.modeBarWidth
            scale: page.modeBarScale; transformOrigin: Item.TopLeft
        }
        BoardWindow {
            objectName: "Chat"
            title: "Chat"
            y: 492; height: 1100
            message: ""
            // The messages, oldest first; the game scrolls to the newest.
            Flickable {
                objectName: "Scroll"
                x: 20; y: 130; width: 760; height: 640
                clip: true
                contentWidth: width
                contentHeight: chatColumn.height
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: chatColumn
                    objectName: "Content"
                    width: 760
                    spacing: 8
                }
            }
            GameField { objectName: "Input"; accessibleName: "Chat message"; x: 20; y: 790; width: 560; height: 96; numeric: false; fontSize: 32 }
            GameButton { objectName: "SendButton"; x: 600; y: 790; width: 180; height: 96; text: "SEND"; fontSize: 34 }
            // Why a message was not sent (too long, too many at once).
            GameLabel { objectName: "Notice"; x: 20; y: 894; width: 760; height: 56; color: Theme.berry; font.pixelSize: 28; visible: false }
            GameButton { objectName: "CloseButton"; x: 250; y: 960; width: 400; height: 110; text: "CLOSE"; tint: Theme.nightSoft; fontSize: 40 }
        }
    }
    // Over the windows: a trade's banner shows even when a settlement window opens with it, and
    // over the pass screen, which comes up as the answer hands the device back to the initiator.
    Item {
        objectName: "VFX"
        z: 1
        x: page.frameX; y: page.frameY; width: 1080; height: 1920
        scale: page.boardScale; transformOrigin: Item.TopLeft
        BannerClip { objectName: "Salary"; text: "SALARY!"; tint: Theme.leaf; picture: "ui/coin" }
        BannerClip { objectName: "TradeAccepted"; text: "TRADE ACCEPTED"; tint: Theme.sky; picture: "ui/trade" }
        BannerClip { objectName: "TradeDeclined"; text: "TRADE DECLINED"; tint: Theme.berry; picture: "ui/trade"; length: 2.6 }
        FlashClip { objectName: "PoliceLights1"; tint: "#ff3b3b" }
        FlashClip { objectName: "PoliceLights2"; tint: "#3b7bff"; rotation: 180 }
    }


    // Holders of cards not being shown; never drawn.
    Item {
        objectName: "Cards"
        visible: false
        Item { objectName: "Hidden" }
        Item { objectName: "Bank" }
        Item { objectName: "Store" }
    }

    // The deed of a tapped square, large: the game puts it in Holder and shows the close button;
    // the deed's own backdrop dims the board, and taps wait while the close button shows.
    Item {
        objectName: "Preview"
        x: 0; y: 0; width: page.width; height: page.height
        MouseArea { anchors.fill: parent; enabled: previewClose.visible }
        Item {
            x: page.frameX; y: page.frameY; width: 1080; height: 1920
            scale: page.boardScale; transformOrigin: Item.TopLeft
            Item { objectName: "Holder"; x: 540; y: 900; width: 0; height: 0 }
            // Under the deed: who owns the square, what stands on it and its mortgage.
            Item {
                objectName: "Info"
                x: 190; y: 1118; width: 700; height: 240
                visible: false
                Accessible.role: Accessible.StaticText
                Accessible.name: ownerLine.text + ". " + buildingsLine.text + ". " + mortgageLine.text
                Rectangle {
                    anchors.fill: parent
                    radius: 30
                    color: Qt.rgba(0.07, 0.16, 0.24, 0.92)
                    border.color: Theme.gold
                    border.width: 3
                }
                GameLabel {
                    id: ownerLine
                    objectName: "OwnerLabel"
                    x: 24; y: 14; width: 652; height: 70
                    color: "white"
                    style: Text.Outline
                    styleColor: Qt.rgba(0, 0, 0, 0.5)
                    font.pixelSize: 38 * Theme.textScale
                    font.bold: true
                    wrapMode: Text.NoWrap
                }
                GameLabel {
                    id: buildingsLine
                    objectName: "BuildingsLabel"
                    x: 24; y: 86; width: 652; height: 64
                    color: "white"
                    font.pixelSize: 34 * Theme.textScale
                    wrapMode: Text.NoWrap
                }
                GameLabel {
                    id: mortgageLine
                    objectName: "MortgageLabel"
                    x: 24; y: 152; width: 652; height: 70
                    color: Theme.gold
                    font.pixelSize: 34 * Theme.textScale
                    wrapMode: Text.NoWrap
                }
            }
            GameButton {
                id: previewClose
                objectName: "CloseButton"
                x: 340; y: 1380; width: 400; height: 110
                text: "CLOSE"
                tint: Theme.nightSoft
                fontSize: 40
                visible: false
            }
        }
    }

    Item {
        objectName: "Cheats"
        x: page.frameX + 140 * page.boardScale; y: page.frameY + 600 * page.boardScale; width: 800; height: 700
        scale: page.boardScale; transformOrigin: Item.TopLeft
        visible: false
        Panel { anchors.fill: parent }
        GameLabel { x: 40; y: 20; width: 720; height: 60; text: "Test controls"; font.bold: true }
        GameLabel { objectName: "RollLabel"; x: 40; y: 90; width: 200; height: 60 }
        GameSlider { objectName: "RollSlider"; accessibleName: "Fixed roll"; x: 240; y: 90; width: 520; height: 60; from: 2; to: 12; value: 2; wholeNumbers: true }
        GameLabel { objectName: "IdLabel"; x: 40; y: 170; width: 200; height: 60 }
        GameSlider { objectName: "IdSlider"; accessibleName: "Card number"; x: 240; y: 170; width: 520; height: 60; from: 0; to: 15; value: 0; wholeNumbers: true }
        GameLabel { x: 40; y: 260; width: 300; height: 70; text: "Fixed rolls"; horizontalAlignment: Text.AlignLeft }
        ToggleButton { objectName: "CheatToggle"; accessibleName: "Fixed rolls"; x: 600; y: 257; checked: false }
        GameLabel { x: 40; y: 350; width: 300; height: 70; text: "Doubles"; horizontalAlignment: Text.AlignLeft }
        ToggleButton { objectName: "DoublesToggle"; accessibleName: "Doubles"; x: 600; y: 347; checked: false }
        GameButton { objectName: "FortuneButton"; x: 40; y: 480; width: 340; height: 110; text: "FORTUNE"; tint: Theme.accent; fontSize: 36 }
        GameButton { objectName: "TreasuryButton"; x: 420; y: 480; width: 340; height: 110; text: "TREASURY"; tint: Theme.sky; fontSize: 36 }
    }

    Item {
        objectName: "Opening"
        x: 0; y: 0; width: page.width; height: page.height
        visible: false
        MouseArea { anchors.fill: parent }
        Item {
            x: page.frameX; y: page.frameY; width: 1080; height: 1920
            scale: page.boardScale; transformOrigin: Item.TopLeft
            Rectangle {
                x: 240; y: 900; width: 600; height: 220
                radius: 40
                color: Qt.rgba(0.07, 0.16, 0.24, 0.88)
                border.color: Theme.gold
                border.width: 4
            }
            GameLabel {
                objectName: "LoadingLabel"
                x: 260; y: 910; width: 560; height: 200
                color: "white"
                font.pixelSize: 46
                font.bold: true
            }
        }
    }

    ConfirmDialog { objectName: "BankruptcyConfirm"; title: "Declare bankruptcy?"; message: "Your squares go back to the bank and you leave the match. This cannot be undone."; confirmText: "BANKRUPT" }
    PassScreen { objectName: "PassScreen" }
}
