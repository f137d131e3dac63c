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

        // Pages that the game reads at start-up are made then; the others the first time it needs them.
        TitlePage { objectName: "Title"; visible: true }
        LazyPage { lazyPage: "ProfileCreate"; sourceComponent: ProfileCreatePage {} }
        ProfilePage { objectName: "Profile" }
        LazyPage { lazyPage: "NewOrContinue"; sourceComponent: NewOrContinuePage {} }
        SelectPlayerPage { objectName: "SelectPlayer" }
        LazyPage { lazyPage: "Settings"; sourceComponent: SettingsPage {} }
        LazyPage { lazyPage: "BoardPage"; sourceComponent: BoardPage {} }
        LazyPage { lazyPage: "Pause"; sourceComponent: PausePage {} }
        LazyPage { lazyPage: "WonPage"; sourceComponent: EndPage { won: true } }
        LazyPage { lazyPage: "LostPage"; sourceComponent: EndPage { won: false } }
        LazyPage { lazyPage: "Help"; sourceComponent: HelpPage {} }
        LazyPage { lazyPage: "QuitDialog"; sourceComponent: QuitDialog {} }
        LazyPage { lazyPage: "UpdateNotice"; sourceComponent: UpdateNotice {} }
        LazyPage { lazyPage: "NoInternetNotice"; sourceComponent: NoInternetNotice {} }
        LazyPage { lazyPage: "SocialNotice"; sourceComponent: SocialNotice {} }
        LazyPage { lazyPage: "RedirectDialog"; sourceComponent: RedirectDialog {} }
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
