import QtQuick
import "../components"

// A full-window advert of our own (interstitial or video), over everything, the banner too.
// The house-advert provider fills it, shows the close button after a few seconds and reports
// the buttons.
Rectangle {
    id: root
    property string title: ""
    property string text: ""
    property string picture: ""
    property color tint: Theme.sky
    property real progress: 0          // videos: how much has played
    property bool showProgress: false
    property bool closeVisible: false
    property string countdown: ""      // shown where the close button will be
    property bool linkVisible: false
    signal closeClicked()
    signal linkClicked()

    visible: false
    color: Qt.darker(tint, 2.2)
    MouseArea { anchors.fill: parent }

    // The content keeps the game canvas's portrait shape inside any window.
    Item {
        id: card
        width: 1080; height: 1920
        anchors.centerIn: parent
        scale: Math.min(root.width / width, root.height / height)

        GameLabel {
            x: 40; y: 40; width: 200; height: 60
            text: "ADVERT"
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 32
            font.bold: true
            horizontalAlignment: Text.AlignLeft
        }
        GameImage {
            x: 190; y: 280; width: 700; height: 700
            picture: root.picture
        }
        Heading {
            x: 40; y: 1040; width: 1000; height: 140
            text: root.title
            fontSize: 78
        }
        GameLabel {
            x: 110; y: 1200; width: 860; height: 260
            text: root.text
            color: Theme.white
            font.pixelSize: 44
        }
        GameButton {
            x: 290; y: 1520; width: 500; height: 130
            visible: root.linkVisible
            text: "LEARN MORE"
            tint: Theme.accent
            fontSize: 44
            onClicked: root.linkClicked()
        }
        Rectangle {
            visible: root.showProgress
            x: 110; y: 1760; width: 860; height: 18; radius: 9
            color: Qt.rgba(1, 1, 1, 0.2)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, root.progress)); height: parent.height; radius: 9
                color: Theme.gold
            }
        }
        GameLabel {
            visible: !root.closeVisible && root.countdown !== ""
            x: 900; y: 40; width: 140; height: 110
            text: root.countdown
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: 48
            font.bold: true
        }
        RoundButton {
            objectName: "CloseButton"
            x: 920; y: 40; width: 110; height: 110
            visible: root.closeVisible
            icon: "ads/close"
            tint: Qt.rgba(0, 0, 0, 0.45)
            onClicked: root.closeClicked()
        }
    }
}
