import QtQuick

// A full page of the reference canvas; hidden until the core shows it. Taps do not fall
// through to pages below.
Item {
    id: root
    width: 1080
    height: 1920
    visible: false
    property string background: ""
    MouseArea { anchors.fill: parent }
    GameImage {
        anchors.fill: parent
        visible: root.background !== ""
        picture: root.background
        fillMode: Image.PreserveAspectCrop
    }
}
