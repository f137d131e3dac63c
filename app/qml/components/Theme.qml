pragma Singleton
import QtQuick

// The game's palette and type, in one place so every page agrees.
QtObject {
    readonly property string font: "DejaVu Sans"
    readonly property color ink: "#1f2a33"
    readonly property color inkSoft: "#4a5a66"
    readonly property color paper: "#fbf7ee"
    readonly property color night: "#13293d"
    readonly property color nightSoft: "#1d3b57"
    readonly property color felt: "#cfe6d3"
    readonly property color feltDeep: "#9fcbb0"
    readonly property color line: "#2d3a3a"
    readonly property color accent: "#f28c28"
    readonly property color accentDeep: "#c9681a"
    readonly property color sky: "#2e86ab"
    readonly property color skyDeep: "#1f6482"
    readonly property color gold: "#e9c46a"
    readonly property color leaf: "#3a9d5d"
    readonly property color berry: "#d1495b"
    readonly property color white: "#ffffff"
}
