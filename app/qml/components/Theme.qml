pragma Singleton
import QtQuick

// The game's palette and type, in one place so every page agrees.
QtObject {
    readonly property string font: "DejaVu Sans"
    // The squares' names: a narrow face gets more letters across a square.
    readonly property string boardFont: "DejaVu Sans Condensed"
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

    // A square's name with one soft hyphen in each word of eight letters or more, so a long word
    // may break over two lines (WILLOW-MERE) instead of shrinking the whole name. The break goes
    // where syllables usually part, between two consonants or before a consonant between vowels,
    // nearest the middle and with three letters on each side; never inside CH, CK, NG, PH, SH,
    // TH or WH.
    function breakableName(name) {
        const vowel = (c) => "AEIOUaeiou".indexOf(c) >= 0
        const letter = (c) => /[A-Za-z]/.test(c)
        const pairs = ["CH", "CK", "NG", "PH", "SH", "TH", "WH"]
        return name.split(" ").map(function (word) {
            if (word.length < 8 || !/^[A-Za-z]+$/.test(word)) return word
            let best = -1
            for (let i = 3; i <= word.length - 3; ++i) {
                const a = word[i - 1], b = word[i], c = word[i + 1]
                if (vowel(b) || !letter(b)) continue
                const split = vowel(a) ? vowel(c) : pairs.indexOf((a + b).toUpperCase()) < 0
                if (split && (best < 0 || Math.abs(2 * i - word.length) < Math.abs(2 * best - word.length))) best = i
            }
            return best < 0 ? word : word.slice(0, best) + "\u00AD" + word.slice(best)
        }).join(" ")
    }
}
