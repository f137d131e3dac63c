import QtQuick

// A trade between two seats: the initiator's deeds above, the partner's below (the game moves
// the deeds into each pane's Content), the money either way, and the answer buttons. The
// composer (decision: false) has the partner arrows and the money controls; the decision window
// shows what was put together and the answer. Each pane says which way its cards go for the
// person looking at it. The window starts below the seat tabs, so every seat's money stays in view.
Item {
    id: root
    property bool decision: false
    property alias title: heading.text
    readonly property bool accessiblePage: true
    Accessible.role: Accessible.Dialog
    Accessible.name: heading.text
    x: 30; y: 492; width: 1020; height: 1398
    visible: false

    // The card reaches a little past the content on either side, over the seat options below.
    MouseArea { x: -12; y: 0; width: parent.width + 24; height: parent.height }
    Panel { x: -12; y: 0; width: parent.width + 24; height: parent.height }
    GameImage { x: 40; y: 20; width: 72; height: 72; picture: "ui/trade"; tint: Theme.accentDeep }
    Heading {
        id: heading
        x: 0; y: 12; width: root.width; height: 88
        color: Theme.ink
        fontSize: 58
    }

    // One side of the trade: whose, how much money, which deeds are picked, and which way they go.
    component Side: Item {
        id: side
        property bool partner: false
        // The composer's person gives its own picks and gets the partner's; the decider the reverse.
        readonly property bool gives: partner === root.decision
        width: 1020; height: 496
        Rectangle { x: 24; y: 0; width: 972; height: 494; radius: 28; color: Qt.rgba(0.12, 0.2, 0.28, 0.06) }
        GameImage {
            objectName: "NameTag"
            x: side.partner && !root.decision ? 130 : 44; y: 12; width: 560; height: 64
            flat: true
            radius: 32
            tint: Theme.nightSoft
        }
        GameLabel {
            objectName: "NameLabel"
            x: (side.partner && !root.decision ? 130 : 44) + 28; y: 12; width: 504; height: 64
            color: "white"
            style: Text.Outline
            styleColor: Qt.rgba(0, 0, 0, 0.35)
            font.pixelSize: 32
            font.bold: true
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.NoWrap
        }
        GameLabel {
            objectName: "MoneyLabel"
            x: 800; y: 12; width: 170; height: 64
            font.pixelSize: 40
            font.bold: true
            color: Theme.ink
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.NoWrap
        }
        GameLabel {
            objectName: "CountLabel"
            x: 48; y: 82; width: 400; height: 32
            font.pixelSize: 24; font.bold: true; font.letterSpacing: 2
            color: Theme.inkSoft
            horizontalAlignment: Text.AlignLeft
        }
        GameLabel {
            objectName: "WayLabel"
            x: 450; y: 82; width: 520; height: 32
            text: root.decision ? (side.gives ? "YOU GIVE THESE" : "YOU GET THESE")
                                : (side.gives ? "YOU GIVE THE ONES YOU TAP" : "YOU GET THE ONES YOU TAP")
            font.pixelSize: 24; font.bold: true; font.letterSpacing: 2
            color: side.gives ? Theme.berry : Theme.leaf
            horizontalAlignment: Text.AlignRight
        }
        Flickable {
            objectName: "Cards"
            x: 34; y: 116; width: 952; height: 376
            clip: true
            contentWidth: Math.max(width, cardRow.width)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            // Deeds arrive at twice their size, scaled about their centre: the row leaves room
            // around each, above it and below it for the mark that says a deed is picked.
            Row {
                id: cardRow
                objectName: "Content"
                height: 340 // fixed: the game centres each deed in it
                leftPadding: 72
                spacing: 150
            }
        }
        GameLabel {
            objectName: "NoCards"
            x: 34; y: 150; width: 952; height: 300
            text: "No squares to trade"
            font.pixelSize: 34
            color: Theme.inkSoft
            visible: false
        }
    }
    Side { objectName: "Initiator"; x: 0; y: 104 }
    Side { objectName: "Decider"; x: 0; y: 604; partner: true }

    // The partner arrows: choose whom to trade with.
    RoundButton {
        objectName: "LeftArrow"
        accessibleName: "Previous partner"
        x: 40; y: 610; width: 76; height: 76
        icon: "ui/back"; iconSize: 44
        tint: Theme.sky
        text: ""
        opacity: root.decision ? 0 : 1
    }
    RoundButton {
        objectName: "RightArrow"
        accessibleName: "Next partner"
        x: 700; y: 610; width: 76; height: 76
        icon: "ui/back"; iconSize: 44
        tint: Theme.sky
        text: ""
        rotation: 180
        opacity: root.decision ? 0 : 1
    }
    Item { objectName: "Hidden"; visible: false }

    // --- money: send or ask, with a slider, a field and plus / minus ---
    Item {
        visible: !root.decision
        GameButton { objectName: "SendMoneyButton"; x: 44; y: 1114; width: 454; height: 70; text: "SEND MONEY"; tint: Theme.berry; fontSize: 30 }
        GameButton { objectName: "AskMoneyButton"; x: 522; y: 1114; width: 454; height: 70; text: "ASK FOR MONEY"; tint: Theme.leaf; fontSize: 30 }
        Rectangle {
            id: sendMode
            objectName: "SendMoney"
            x: 36; y: 1107; width: 470; height: 84
            radius: 24
            color: "transparent"
            border.color: Theme.gold
            border.width: 6
        }
        Rectangle {
            id: askMode
            objectName: "AskMoney"
            x: 514; y: 1107; width: 470; height: 84
            radius: 24
            color: "transparent"
            border.color: Theme.gold
            border.width: 6
            visible: false
        }
        // The row of the chosen mode; the other waits underneath, hidden.
        RoundButton { objectName: "SendMinusButton"; accessibleName: "Less money to give"; x: 44; y: 1198; width: 80; height: 80; icon: "ui/minus"; iconSize: 48; tint: Theme.sky; text: ""; visible: sendMode.visible }
        GameSlider { objectName: "SendSlider"; accessibleName: "Money to give"; x: 136; y: 1196; width: 420; height: 84; from: 0; to: 0; value: 0; wholeNumbers: true; tint: Theme.berry; visible: sendMode.visible }
        RoundButton { objectName: "SendPlusButton"; accessibleName: "More money to give"; x: 568; y: 1198; width: 80; height: 80; icon: "ui/plus"; iconSize: 48; tint: Theme.sky; text: ""; visible: sendMode.visible }
        GameField {
            objectName: "SendField"
            accessibleName: "Money to give"
            x: 666; y: 1196; width: 160; height: 84; fontSize: 36
            visible: sendMode.visible
            GameLabel { objectName: "Label"; visible: false }
        }
        RoundButton { objectName: "AskMinusButton"; accessibleName: "Less money to ask"; x: 44; y: 1198; width: 80; height: 80; icon: "ui/minus"; iconSize: 48; tint: Theme.sky; text: ""; visible: askMode.visible }
        GameSlider { objectName: "AskSlider"; accessibleName: "Money to ask"; x: 136; y: 1196; width: 420; height: 84; from: 0; to: 0; value: 0; wholeNumbers: true; tint: Theme.leaf; visible: askMode.visible }
        RoundButton { objectName: "AskPlusButton"; accessibleName: "More money to ask"; x: 568; y: 1198; width: 80; height: 80; icon: "ui/plus"; iconSize: 48; tint: Theme.sky; text: ""; visible: askMode.visible }
        GameField {
            objectName: "AskField"
            accessibleName: "Money to ask"
            x: 666; y: 1196; width: 160; height: 84; fontSize: 36
            visible: askMode.visible
            GameLabel { objectName: "Label"; visible: false }
        }
        GameLabel {
            objectName: "SummaryLabel"
            x: 836; y: 1196; width: 150; height: 84
            font.pixelSize: 34
            font.bold: true
            wrapMode: Text.NoWrap
        }
        GameButton { objectName: "CancelButton"; x: 60; y: 1290; width: 430; height: 96; text: "CANCEL"; tint: Theme.nightSoft; fontSize: 42 }
        GameButton { objectName: "OfferButton"; x: 530; y: 1290; width: 430; height: 96; text: "OFFER"; tint: Theme.accent; fontSize: 42 }
    }

    // --- the answer: what money moves, and accept or decline ---
    Item {
        visible: root.decision
        Item {
            objectName: "MoneyLine"
            x: 44; y: 1112; width: 932; height: 166
            Rectangle { anchors.fill: parent; radius: 28; color: Qt.rgba(0.91, 0.77, 0.42, 0.22) }
            GameImage { x: 30; y: 33; width: 100; height: 100; picture: "ui/coin" }
            GameLabel {
                objectName: "TextLabel"
                x: 150; y: 8; width: 400; height: 150
                font.pixelSize: 40; font.bold: true; font.letterSpacing: 2
                color: Theme.inkSoft
                horizontalAlignment: Text.AlignLeft
            }
            GameLabel {
                objectName: "ValueLabel"
                x: 520; y: 8; width: 380; height: 150
                font.pixelSize: 72
                font.bold: true
                color: Theme.accentDeep
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.NoWrap
            }
        }
        GameButton { objectName: "DeclineButton"; x: 60; y: 1290; width: 430; height: 96; text: "DECLINE"; tint: Theme.berry; fontSize: 42 }
        GameButton { objectName: "AcceptButton"; x: 530; y: 1290; width: 430; height: 96; text: "ACCEPT"; tint: Theme.leaf; fontSize: 42 }
    }
}
