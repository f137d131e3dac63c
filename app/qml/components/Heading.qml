import QtQuick

// A page title: large bold text with a soft shadow.
Item {
    id: root
    property alias text: main.text
    property real fontSize: 76
    property color color: "white"
    // Found by the page or window it titles, which a screen reader names after it.
    readonly property bool isHeading: true
    Accessible.role: Accessible.Heading
    Accessible.name: text
    width: 1000
    height: 120
    GameLabel {
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.leftMargin: 4
        text: main.text
        font.pixelSize: root.fontSize
        font.bold: true
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    GameLabel {
        id: main
        anchors.fill: parent
        font.pixelSize: root.fontSize
        font.bold: true
        color: root.color
    }
}
