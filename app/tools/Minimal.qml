import QtQuick

Rectangle {
    color: "#13293d"
    Text { anchors.centerIn: parent; text: "Hello"; color: "white"; font.pixelSize: 48 }
}
