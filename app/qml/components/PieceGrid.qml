import QtQuick

// Where pieces stand on a square: shown children are laid out in rows of `columns` cells,
// overlapping a little, centred in the box. The box itself keeps the size it was given.
Item {
    id: root
    property int columns: 3
    property real cellWidth: 26
    property real cellHeight: 30

    function forceLayout() {
        var shown = []
        for (var i = 0; i < children.length; ++i) {
            if (children[i].visible) shown.push(children[i])
        }
        var cols = Math.max(1, Math.min(columns, shown.length))
        var rows = Math.ceil(shown.length / cols)
        var x0 = (width - cols * cellWidth) / 2
        var y0 = (height - rows * cellHeight) / 2
        for (var k = 0; k < shown.length; ++k) {
            var c = shown[k]
            var col = k % cols, row = Math.floor(k / cols)
            c.x = x0 + col * cellWidth + (cellWidth - c.width) / 2
            c.y = y0 + row * cellHeight + (cellHeight - c.height) / 2
        }
    }
    // After the current changes, as a layout pass would: whoever placed a child by hand this
    // frame is overruled.
    onChildrenChanged: Qt.callLater(forceLayout)
}
