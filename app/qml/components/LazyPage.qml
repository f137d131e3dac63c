import QtQuick

// A page that is made the first time the game needs it instead of at start-up (the toolkit holds
// what the game sets on it until then). `lazyPage` is the page's name, its path segment; only a
// page that starts hidden can wait like this. The holder covers the canvas, so the page is laid
// out against the canvas exactly as if it were made in its place at start-up; the holder has no
// name, and element paths look through it.
Item {
    id: holder
    property string lazyPage
    // The page's file, relative to the scene's folder (as Main.qml names it).
    property string source
    property var pageProperties: ({})
    property bool active: false
    property Item item: null
    x: 0; y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    onActiveChanged: {
        if (!active || item) return;
        const component = Qt.createComponent("../" + source);
        if (component.status !== Component.Ready) {
            console.warn("page " + lazyPage + " could not be made: " + component.errorString());
            return;
        }
        item = component.createObject(holder, pageProperties);
    }
}
