import QtQuick
import "../components"

// One chat message: a bubble sized to its text (lines already broken at 35 characters by the
// game), at least 150 wide, with the sender's seat name under it. The game mirrors the whole row
// for the local player's own messages (and its labels back), so those sit on the right; the
// others' bubbles it tints. The text is always plain: nobody's markup is read.
Item {
    width: 760
    height: background.height + 44
    GameImage {
        id: background
        objectName: "Background"
        x: 0; y: 0
        width: Math.min(parent.width, Math.max(text.implicitWidth, 150) + 20)
        height: text.implicitHeight + 40
        flat: true
        radius: 26
        tint: Theme.sky
    }
    Text {
        id: text
        objectName: "Text"
        x: 10; y: 20
        width: background.width - 20
        font.family: Theme.font
        font.pixelSize: 30
        color: "white"
        wrapMode: Text.NoWrap
        textFormat: Text.PlainText
    }
    Text {
        id: name
        objectName: "Name"
        x: 10; y: background.height + 4
        width: background.width - 20
        font.family: Theme.font
        font.pixelSize: 24
        color: Theme.inkSoft
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
}
