import QtQuick

// A small line chart of each seat's money over a match. The game sets `text` to the series,
// seats by ";" and points by "," ("1000,1200,900;1000,800"); each line is drawn in its seat's
// colour, and every line is dashed differently too, so seats are told apart without colour.
Item {
    id: root
    property string text: ""
    property var colors: ["#e63946", "#2a9df4", "#2ec27e", "#f4b400", "#9b5de5", "#ff7f50"]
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
            let lo = 0, hi = 1, points = 2;
            for (const s of series) {
                for (const v of s) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
                points = Math.max(points, s.length);
            }
            ctx.strokeStyle = "#9aa5ad"; ctx.lineWidth = 2;
            const zero = height - (0 - lo) / (hi - lo) * height;
            ctx.beginPath(); ctx.moveTo(0, zero); ctx.lineTo(width, zero); ctx.stroke();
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
