import QtQuick

// A small line chart of each seat's money over a match. The game sets `text` to the series,
// seats by ";" and points by "," ("1000,1200,900;1000,800"), and the seats' colours in Colors
// ("#e63946,#2a9df4"); each line is drawn in its seat's colour, and every line is dashed
// differently too, so seats are told apart without colour. The scale follows the money's range,
// so the lines use the chart's height; the zero line shows when the range reaches it.
Item {
    id: root
    property string text: ""
    readonly property var colors: colorList.text.length ? colorList.text.split(",")
                                                        : ["#e63946", "#2a9df4", "#2ec27e", "#f4b400", "#9b5de5", "#ff7f50"]
    GameLabel { id: colorList; objectName: "Colors"; visible: false; onTextChanged: canvas.requestPaint() }
    Accessible.role: Accessible.Chart
    Accessible.name: "Money over the match"
    Rectangle { anchors.fill: parent; radius: 24; color: "#f6efe3"; border.color: Qt.rgba(0, 0, 0, 0.15); border.width: 3 }
    Canvas {
        id: canvas
        anchors.fill: parent
        anchors.margins: 24
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const series = root.text.length ? root.text.split(";").map(s => s.length ? s.split(",").map(Number) : []) : [];
            let lo = Infinity, hi = -Infinity, points = 2;
            for (const s of series) {
                for (const v of s) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
                points = Math.max(points, s.length);
            }
            if (lo > hi) { lo = 0; hi = 1; }
            // A quarter of the money at least, so a small change does not look like a fall.
            const least = Math.max(Math.abs(hi), Math.abs(lo), 100) * 0.25
            if (hi - lo < least) { const mid = (hi + lo) / 2; lo = mid - least / 2; hi = mid + least / 2; }
            const pad = (hi - lo) * 0.08;
            lo -= pad; hi += pad;
            if (lo > 0 && lo < (hi - lo) * 0.25) lo = 0; // close to zero: keep the baseline
            ctx.strokeStyle = "#9aa5ad"; ctx.lineWidth = 2;
            // A faint line at each quarter of the range, the zero line stronger where it shows.
            for (let q = 1; q < 4; ++q) {
                ctx.beginPath(); ctx.moveTo(0, height * q / 4); ctx.lineTo(width, height * q / 4); ctx.stroke();
            }
            if (lo <= 0 && hi >= 0) {
                const zero = height - (0 - lo) / (hi - lo) * height;
                ctx.lineWidth = 3;
                ctx.beginPath(); ctx.moveTo(0, zero); ctx.lineTo(width, zero); ctx.stroke();
            }
            // The range's ends, so a chart that does not start at zero says where it stands.
            ctx.fillStyle = "#4a5a66";
            ctx.font = "bold 26px '" + Theme.font + "'";
            ctx.fillText("$" + Math.round(hi), 8, 30);
            ctx.fillText("$" + Math.round(lo), 8, height - 10);
            const dashes = [[], [18, 8], [6, 6], [24, 6, 6, 6], [2, 6], [12, 4, 2, 4]];
            for (let i = 0; i < series.length; ++i) {
                const s = series[i];
                ctx.strokeStyle = root.colors[i % root.colors.length];
                ctx.lineWidth = 6;
                ctx.setLineDash(dashes[i % dashes.length]);
                ctx.beginPath();
                for (let k = 0; k < s.length; ++k) {
                    const x = k / (points - 1) * width;
                    const y = height - (s[k] - lo) / (hi - lo) * height;
                    if (k === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
                }
                ctx.stroke();
            }
        }
    }
    onTextChanged: canvas.requestPaint()
    onWidthChanged: canvas.requestPaint()
}
