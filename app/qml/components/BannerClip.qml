import QtQuick

// A full-width banner that swoops in over the board and out again (salary, trades).
GameClip {
    id: clip
    property alias text: label.text
    property color tint: Theme.leaf
    property string picture: ""
    length: 1.6
    x: 0; y: 860; width: 1080; height: 300
    visible: false

    Item {
        id: band
        width: parent.width; height: parent.height
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 60; anchors.bottomMargin: 60
            color: clip.tint
            border.color: "white"; border.width: 6
        }
        GameImage {
            visible: clip.picture !== ""
            x: 90; y: 70; width: 160; height: 160
            picture: clip.picture
        }
        GameLabel {
            id: label
            objectName: "Label"
            x: clip.picture !== "" ? 270 : 40; y: 60; width: clip.picture !== "" ? 770 : 1000
            height: reason.text !== "" ? 110 : 180
            color: "white"
            font.pixelSize: 76
            font.bold: true
            style: Text.Outline
            styleColor: Qt.rgba(0, 0, 0, 0.3)
        }
        // A second line under the headline when the game has one (why a trade was declined).
        GameLabel {
            id: reason
            objectName: "Reason"
            visible: text !== ""
            x: label.x; y: 172; width: label.width; height: 58
            color: "white"
            font.pixelSize: 44
            font.bold: true
        }
    }
    animation: SequentialAnimation {
        NumberAnimation { target: band; property: "x"; from: -1080; to: 0; duration: clip.length * 250; easing.type: Easing.OutBack }
        PauseAnimation { duration: clip.length * 500 }
        NumberAnimation { target: band; property: "x"; from: 0; to: 1080; duration: clip.length * 250; easing.type: Easing.InBack }
    }
}
