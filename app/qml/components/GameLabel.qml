import QtQuick

// A text element. The core sets plain or rich text; long text shrinks to fit its box.
Text {
    font.family: Theme.font
    font.pixelSize: 28
    color: Theme.ink
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WordWrap
    fontSizeMode: Text.Fit
    minimumPixelSize: 8
    textFormat: Text.PlainText
    elide: Text.ElideNone
}
