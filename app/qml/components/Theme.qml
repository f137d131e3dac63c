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

    // The reading settings, as the game sets them (Main.qml's Reading element): 0 standard,
    // 1 large, 2 largest; and whether colour groups and owners carry a letter or a symbol too.
    property int textSize: 0
    property bool marks: false
    // Texts of the board beyond the squares (the tip line, the log) grow by this much.
    readonly property real textScale: [1, 1.2, 1.4][textSize]
    // The pieces' symbols, one per piece, for those who do not tell the colours apart.
    readonly property var pieceSymbols: ["\u2605", "\u25CF", "\u25B2", "\u25A0", "\u2665", "\u25C6"]

    // A square's name as the text size shows it: at the largest size without the kind of street
    // that ends it (the deed names it whole), and with more places to break at the larger sizes.
    readonly property var streetKinds: ["ROAD", "LANE", "STREET", "WAY", "MEWS", "PARADE", "SQUARE", "COURT", "WALK",
                                        "CLOSE", "TERRACE", "PARK", "HEIGHTS", "RISE", "AVENUE"]
    function squareName(name, size) {
        if (size <= 0) return breakableName(name)
        let words = name.split(" ")
        if (size >= 2 && words.length > 1 && streetKinds.indexOf(words[words.length - 1].toUpperCase()) >= 0) words.pop()
        return breakable(words.join(" "), size >= 2 ? 5 : 6)
    }

    // A square's name with one soft hyphen in each word of eight letters or more, so a long word
    // may break over two lines (WILLOW-MERE) instead of shrinking the whole name. The break goes
    // where syllables usually part, between two consonants or before a consonant between vowels,
    // nearest the middle and with three letters on each side; never inside CH, CK, NG, PH, SH,
    // TH or WH.
    function breakableName(name) {
        return breakable(name, 8)
    }
    // The same with a possible break at every such place of each word of `shortest` letters or
    // more (the larger text sizes fit four or five letters across a square).
    function breakable(name, shortest) {
        const many = shortest < 8
        // At the larger sizes a closing Y sounds as a vowel (PEO-NY).
        const vowel = (c) => "AEIOUaeiou".indexOf(c) >= 0 || (many && c !== undefined && "Yy".indexOf(c) >= 0)
        const letter = (c) => /[A-Za-z]/.test(c)
        const pairs = ["CH", "CK", "NG", "PH", "SH", "TH", "WH"].concat(
            many ? ["BL", "BR", "CL", "CR", "DR", "FL", "FR", "GL", "GR", "PL", "PR", "SC", "SK", "SL", "SP", "ST", "TR"] : [])
        return name.split(" ").map(function (word) {
            if (word.length < shortest || !/^[A-Za-z]+$/.test(word)) return word
            let best = -1
            const all = []
            const edge = many ? 2 : 3
            for (let i = edge; i <= word.length - edge; ++i) {
                const a = word[i - 1], b = word[i], c = word[i + 1]
                // After a pair of letters that sound as one, before a vowel (FISH-ER).
                if (many && vowel(b) && i >= 3 && ["CH", "CK", "SH", "TH", "PH"].indexOf((word[i - 2] + a).toUpperCase()) >= 0) {
                    all.push(i)
                    continue
                }
                if (vowel(b) || !letter(b)) continue
                const split = vowel(a) ? vowel(c) : pairs.indexOf((a + b).toUpperCase()) < 0
                if (split) all.push(i)
                if (split && (best < 0 || Math.abs(2 * i - word.length) < Math.abs(2 * best - word.length))) best = i
            }
            if (many) {
                let out = "", from = 0
                for (const i of all) { out += word.slice(from, i) + "\u00AD"; from = i }
                return out + word.slice(from)
            }
            return best < 0 ? word : word.slice(0, best) + "\u00AD" + word.slice(best)
        }).join(" ")
    }
}
