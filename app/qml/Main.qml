import QtQuick
import "components"
import "pages"

// The window: the reference canvas scaled into it, above the advert banner's band while a banner
// shows (so the banner never covers the game). The canvas takes the shape of what is left of the
// window, so nothing is letterboxed: 1080 wide and taller on tall phones, 1920 high and wider on
// tablets and square or landscape windows. Pages keep their 1080 x 1920 design in the middle of
// it; the board page lays itself out over all of it.
Rectangle {
    id: stage
    color: "#0b1a28"
    width: 540
    height: 960
    readonly property real playHeight: stage.height - (banner.visible ? banner.height : 0)

    Item {
        id: scene
        objectName: "SceneRoot"
        readonly property real aspect: stage.playHeight > 0 ? stage.width / stage.playHeight : 0.5625
        width: aspect <= 1080 / 1920 ? 1080 : Math.round(1920 * aspect)
        height: aspect <= 1080 / 1920 ? Math.round(1080 / Math.max(aspect, 0.3)) : 1920
        x: (stage.width - width) / 2
        y: (stage.playHeight - height) / 2
        scale: Math.min(stage.width / width, stage.playHeight / height)
        clip: true

        // How large the board's texts are (value: standard, large, largest) and whether colours are
        // marked too (checked): the game sets both from the settings, every page reads Theme.
        Item {
            objectName: "Reading"
            visible: false
            property real from: 0
            property real to: 2
            property real value: 0
            property bool checked: false
            onValueChanged: Theme.textSize = Math.round(value)
            onCheckedChanged: Theme.marks = checked
        }

        // The title, and the profile page the game fills at start-up, are made then; the other pages the
        // first time the game needs them.
        TitlePage { objectName: "Title"; visible: true }
        LazyPage { lazyPage: "ProfileCreate"; source: "pages/ProfileCreatePage.qml" }
        ProfilePage { objectName: "Profile" }
        LazyPage { lazyPage: "NewOrContinue"; source: "pages/NewOrContinuePage.qml" }
        LazyPage { lazyPage: "SelectPlayer"; source: "pages/SelectPlayerPage.qml" }
        LazyPage { lazyPage: "MatchSetup"; source: "pages/MatchSetupPage.qml" }
        LazyPage { lazyPage: "MatchMaker"; source: "pages/MatchMakerPage.qml" }
        LazyPage { lazyPage: "CreateOrJoinPrivateRoom"; source: "pages/CreateOrJoinPage.qml" }
        LazyPage { lazyPage: "CreatingRoom"; source: "pages/RoomProgressPage.qml"; pageProperties: ({ heading: "Creating room", message: "Opening a room for you and your friends." }) }
        LazyPage { lazyPage: "RoomCreationFailed"; source: "pages/RoomCreationFailedPage.qml" }
        LazyPage { lazyPage: "PrivateRoomCreated"; source: "pages/RoomCreatedPage.qml" }
        LazyPage { lazyPage: "WaitingForOthers"; source: "pages/WaitingPage.qml" }
        LazyPage { lazyPage: "JoinPrivateRoom"; source: "pages/JoinRoomPage.qml" }
        LazyPage { lazyPage: "JoiningRoom"; source: "pages/RoomProgressPage.qml"; pageProperties: ({ heading: "Joining room", message: "Looking for your friend's room." }) }
        LazyPage { lazyPage: "InvalidRoomCode"; source: "pages/InvalidRoomPage.qml" }
        LazyPage { lazyPage: "Settings"; source: "pages/SettingsPage.qml" }
        LazyPage { lazyPage: "BoardPage"; source: "pages/BoardPage.qml" }
        LazyPage { lazyPage: "Pause"; source: "pages/PausePage.qml" }
        LazyPage { lazyPage: "Tutorial"; source: "pages/TutorialCard.qml" }
        LazyPage { lazyPage: "LeaveConfirm"; source: "components/ConfirmDialog.qml"; pageProperties: ({ title: "Leave the match?", message: "The match ends for you here.", confirmText: "LEAVE" }) }
        LazyPage { lazyPage: "WonPage"; source: "pages/EndPage.qml"; pageProperties: ({ won: true }) }
        LazyPage { lazyPage: "LostPage"; source: "pages/EndPage.qml"; pageProperties: ({ won: false }) }
        LazyPage { lazyPage: "MatchSummary"; source: "pages/MatchSummaryPage.qml" }
        LazyPage { lazyPage: "Help"; source: "pages/HelpPage.qml" }
        LazyPage { lazyPage: "QuitDialog"; source: "pages/QuitDialog.qml" }
        LazyPage { lazyPage: "UpdateNotice"; source: "pages/UpdateNotice.qml" }
        LazyPage { lazyPage: "NoInternetNotice"; source: "pages/NoInternetNotice.qml" }
        LazyPage { lazyPage: "LostConnectionNotice"; source: "pages/LostConnectionNotice.qml" }
        LazyPage { lazyPage: "DesyncNotice"; source: "pages/DesyncNotice.qml" }
        LazyPage { lazyPage: "ReconnectingNotice"; source: "pages/ReconnectingNotice.qml" }
        LazyPage { lazyPage: "SocialNotice"; source: "pages/SocialNotice.qml" }
        LazyPage { lazyPage: "RedirectDialog"; source: "pages/RedirectDialog.qml" }
        LoadingSpinner { objectName: "RedirectLoading"; x: scene.width - 120; y: 30 }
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
