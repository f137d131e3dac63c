import QtQuick

// An image element: a named picture (resources/art), multiplied by a tint, cut to a radial fill.
// Without a picture it draws a flat shape in the tint colour when `flat` is set.
Item {
    id: root
    property string picture: ""
    property color tint: "white"
    property real fill: 1
    property bool flat: false
    property real radius: 0
    property color borderColor: "transparent"
    property real borderWidth: 0
    property int fillMode: Image.PreserveAspectFit

    // Pictures load the first time the element is shown (hidden pages cost nothing at start-up)
    // and stay loaded after.
    property bool shownOnce: false
    onVisibleChanged: if (visible) shownOnce = true
    Component.onCompleted: shownOnce = visible

    readonly property string tintHex: Qt.rgba(tint.r, tint.g, tint.b, 1).toString().substring(1)
    readonly property int fillPermille: Math.round(Math.max(0, Math.min(1, fill)) * 100) * 10

    Rectangle {
        anchors.fill: parent
        visible: root.flat && root.picture === ""
        color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 1)
        opacity: root.tint.a
        radius: root.radius
        border.color: root.borderColor
        border.width: root.borderWidth
    }
    Image {
        anchors.fill: parent
        visible: root.picture !== "" && root.fillPermille > 0
        opacity: root.tint.a
        fillMode: root.fillMode
        smooth: true
        sourceSize: Qt.size(Math.max(1, Math.ceil(root.width * artScale)), Math.max(1, Math.ceil(root.height * artScale)))
        // Not before the element has its size, or the picture is drawn twice (once at 1 x 1).
        source: root.picture === "" || !root.shownOnce || root.width <= 0 || root.height <= 0 ? ""
                : "image://art/" + root.tintHex + "/" + root.fillPermille + "/" + root.picture
    }
}
