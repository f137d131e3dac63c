import QtQuick

// A page over another: dims what is below and swallows its taps.
Item {
    width: 1080
    height: 1920
    visible: false
    property real dim: 0.55
    Rectangle { anchors.fill: parent; color: "#07121c"; opacity: parent.dim }
    MouseArea { anchors.fill: parent }
}
