import QtQuick

// A full page of the reference canvas; hidden until the core shows it. The 1080 x 1920 design
// sits in the middle of the canvas, whatever its shape; the background and the tap catcher
// cover all of it, so taps do not fall through to pages below.
Item {
    id: root
    width: 1080
    height: 1920
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    visible: false
    property string background: ""
    Accessible.role: Accessible.Pane
    // A screen reader names the page after its heading (or `accessibleName`).
    property string accessibleName: ""
    readonly property bool accessiblePage: true
    Accessible.name: {
        if (accessibleName !== "") return accessibleName
        for (let i = 0; i < children.length; ++i) {
            if (children[i].isHeading && children[i].text !== "") return children[i].text
        }
        return objectName
    }
    MouseArea {
        x: -root.x; y: -root.y
        width: root.parent ? root.parent.width : root.width
        height: root.parent ? root.parent.height : root.height
    }
    GameImage {
        x: -root.x; y: -root.y
        width: root.parent ? root.parent.width : root.width
        height: root.parent ? root.parent.height : root.height
        visible: root.background !== ""
        picture: root.background
        fillMode: Image.PreserveAspectCrop
    }
}
