import QtQuick
import "../components"

// The match's set-up beyond the seat count: each computer seat's level (against the computer),
// the names of the people (pass and play), the house rules, and whether a person who goes
// bankrupt watches the match to its end. The game fills every text and hears every tap.
Overlay {
    id: page
    Panel {
        x: 60; y: 80; width: 960; height: 1760
    }
    Heading {
        x: 60; y: 110; width: 960; height: 110
        text: "Match set-up"
        color: Theme.ink
        fontSize: 70
    }
    // Against the computer: one level button a computer seat, tapped round Easy, Normal, Hard.
    Item {
        objectName: "Levels"
        x: 110; y: 240; width: 860; height: 420
        GameLabel {
            x: 0; y: 0; width: 860; height: 60
            text: "Computer levels"; font.pixelSize: 40; font.bold: true
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: 5
            Item {
                x: (index % 2) * 440; y: 70 + Math.floor(index / 2) * 115
                width: 420; height: 100
                GameLabel {
                    x: 0; y: 0; width: 170; height: 100
                    text: "Seat " + (index + 2); font.pixelSize: 34
                    horizontalAlignment: Text.AlignLeft
                }
                GameButton {
                    objectName: "Level" + (index + 1)
                    x: 170; y: 5; width: 240; height: 90
                    text: "NORMAL"
                    fontSize: 32
                    Accessible.name: "Seat " + (index + 2) + " level"
                }
            }
        }
    }
    // Pass and play: each person's name (empty keeps "Player N") and piece (tapped round the six;
    // the seat that had the piece takes the other's).
    Item {
        objectName: "Names"
        x: 110; y: 240; width: 860; height: 420
        visible: false
        GameLabel {
            x: 0; y: 0; width: 860; height: 60
            text: "Names"; font.pixelSize: 40; font.bold: true
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: 6
            GameField {
                objectName: "Name" + (index + 1)
                x: (index % 2) * 440; y: 70 + Math.floor(index / 2) * 115
                width: 310; height: 96
                numeric: false
                fontSize: 34
                placeholder: "Player " + (index + 1)
                Accessible.name: "Name of seat " + (index + 1)
            }
        }
        Repeater {
            model: 6
            GameButton {
                objectName: "Piece" + (index + 1)
                x: (index % 2) * 440 + 322; y: 70 + Math.floor(index / 2) * 115
                width: 98; height: 96
                fontSize: 44
                label.font.family: "DejaVu Sans"
                label.style: Text.Outline
                label.styleColor: Qt.rgba(0, 0, 0, 0.5)
                accessibleName: "Piece of seat " + (index + 1) + ": " + text
            }
        }
    }
    GameLabel {
        x: 110; y: 680; width: 860; height: 60
        text: "House rules"; font.pixelSize: 40; font.bold: true
        horizontalAlignment: Text.AlignLeft
    }
    GameLabel {
        x: 110; y: 760; width: 420; height: 90
        text: "Starting money"; font.pixelSize: 36
        horizontalAlignment: Text.AlignLeft
    }
    GameButton {
        objectName: "MoneyButton"
        x: 600; y: 760; width: 370; height: 90
        text: "$1000"; fontSize: 34
        Accessible.name: "Starting money"
    }
    GameLabel {
        x: 110; y: 870; width: 420; height: 90
        text: "Match length"; font.pixelSize: 36
        horizontalAlignment: Text.AlignLeft
    }
    GameButton {
        objectName: "LengthButton"
        x: 600; y: 870; width: 370; height: 90
        text: "NO LIMIT"; fontSize: 34
        Accessible.name: "Match length"
    }
    GameLabel {
        x: 110; y: 990; width: 480; height: 80
        text: "Auctions"; font.pixelSize: 36
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton { objectName: "AuctionsToggle"; x: 820; y: 992; Accessible.name: "Auctions" }
    GameLabel {
        x: 110; y: 1090; width: 600; height: 80
        text: "Build evenly in a group"; font.pixelSize: 36
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton { objectName: "EvenToggle"; x: 820; y: 1092; Accessible.name: "Build evenly" }
    GameLabel {
        x: 110; y: 1190; width: 700; height: 80
        text: "Levies and fines to the rest corner"; font.pixelSize: 36
        horizontalAlignment: Text.AlignLeft
    }
    ToggleButton { objectName: "PotToggle"; x: 820; y: 1192; checked: false; Accessible.name: "Rest corner pot" }
    // Against the computer: after going bankrupt, watch the computers play on to the end.
    Item {
        objectName: "Watch"
        x: 110; y: 1290; width: 860; height: 80
        GameLabel {
            x: 0; y: 0; width: 700; height: 80
            text: "Watch to the end when out"; font.pixelSize: 36
            horizontalAlignment: Text.AlignLeft
        }
        ToggleButton { objectName: "WatchToggle"; x: 710; y: 2; checked: false; Accessible.name: "Watch to the end" }
    }
    GameLabel {
        objectName: "SummaryLabel"
        x: 110; y: 1400; width: 860; height: 150
        font.pixelSize: 30
        color: Theme.nightSoft
    }
    GameButton {
        objectName: "DoneButton"
        x: 240; y: 1600; width: 600; height: 140
        text: "DONE"
        tint: Theme.leaf
        fontSize: 50
    }
}
