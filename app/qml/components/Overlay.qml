import QtQuick

// A page over another: dims what is below and swallows its taps, over the whole canvas; its
// 1080 x 1920 design sits in the middle.
Item {
    id: root
    width: 1080
    height: 1920
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    visible: false
    property real dim: 0.55
    Accessible.role: Accessible.Dialog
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
    Rectangle {
        x: -root.x; y: -root.y
        width: root.parent ? root.parent.width : root.width
        height: root.parent ? root.parent.height : root.height
        color: "#07121c"
        opacity: root.dim
    }
    MouseArea {
        x: -root.x; y: -root.y
        width: root.parent ? root.parent.width : root.width
        height: root.parent ? root.parent.height : root.height
    }
}
