import QtQuick
import "components"
import "pages"

// The window: the portrait reference canvas (1080 x 1920) scaled into it, letterboxed, above the
// advert banner's band while a banner shows (so the banner never covers the game).
Rectangle {
    id: stage
    color: "#0b1a28"
    width: 540
    height: 960
    readonly property real playHeight: stage.height - (banner.visible ? banner.height : 0)

    Item {
        id: scene
        objectName: "SceneRoot"
        width: 1080
        height: 1920
        x: (stage.width - width) / 2
        y: (stage.playHeight - height) / 2
        scale: Math.min(stage.width / width, stage.playHeight / height)
        clip: true

        // The title, and the profile page the game fills at start-up, are made then; the other pages the
        // first time the game needs them.
        TitlePage { objectName: "Title"; visible: true }
        LazyPage { lazyPage: "ProfileCreate"; source: "pages/ProfileCreatePage.qml" }
        ProfilePage { objectName: "Profile" }
        LazyPage { lazyPage: "NewOrContinue"; source: "pages/NewOrContinuePage.qml" }
        LazyPage { lazyPage: "SelectPlayer"; source: "pages/SelectPlayerPage.qml" }
        LazyPage { lazyPage: "Settings"; source: "pages/SettingsPage.qml" }
        LazyPage { lazyPage: "BoardPage"; source: "pages/BoardPage.qml" }
        LazyPage { lazyPage: "Pause"; source: "pages/PausePage.qml" }
        LazyPage { lazyPage: "WonPage"; source: "pages/EndPage.qml"; pageProperties: ({ won: true }) }
        LazyPage { lazyPage: "LostPage"; source: "pages/EndPage.qml"; pageProperties: ({ won: false }) }
        LazyPage { lazyPage: "Help"; source: "pages/HelpPage.qml" }
        LazyPage { lazyPage: "QuitDialog"; source: "pages/QuitDialog.qml" }
        LazyPage { lazyPage: "UpdateNotice"; source: "pages/UpdateNotice.qml" }
        LazyPage { lazyPage: "NoInternetNotice"; source: "pages/NoInternetNotice.qml" }
        LazyPage { lazyPage: "SocialNotice"; source: "pages/SocialNotice.qml" }
        LazyPage { lazyPage: "RedirectDialog"; source: "pages/RedirectDialog.qml" }
        LoadingSpinner { objectName: "RedirectLoading"; x: 960; y: 30 }
    }

    AdBanner {
        id: banner
        objectName: "AdBanner"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.min(parent.width * 50 / 320, parent.height * 0.12)
    }
    AdPage {
        objectName: "AdPage"
        anchors.fill: parent
    }
}
