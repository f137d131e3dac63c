import QtQuick

// A page that is made the first time the game needs it instead of at start-up (the toolkit holds
// what the game sets on it until then). `lazyPage` is the page's name, its path segment; only a
// page that starts hidden can wait like this.
Loader {
    property string lazyPage
    property var pageProperties: ({})
    active: false
    onLoaded: {
        for (const key in pageProperties) item[key] = pageProperties[key];
    }
}
