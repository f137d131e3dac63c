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

        TitlePage { objectName: "Title"; visible: true }
        ProfileCreatePage { objectName: "ProfileCreate" }
        ProfilePage { objectName: "Profile" }
        NewOrContinuePage { objectName: "NewOrContinue" }
        SelectPlayerPage { objectName: "SelectPlayer" }
        MatchMakerPage { objectName: "MatchMaker" }
        CreateOrJoinPage { objectName: "CreateOrJoinPrivateRoom" }
        RoomProgressPage { objectName: "CreatingRoom"; heading: "Creating room"; message: "Opening a room for you and your friends." }
        RoomCreationFailedPage { objectName: "RoomCreationFailed" }
        RoomCreatedPage { objectName: "PrivateRoomCreated" }
        WaitingPage { objectName: "WaitingForOthers" }
        JoinRoomPage { objectName: "JoinPrivateRoom" }
        RoomProgressPage { objectName: "JoiningRoom"; heading: "Joining room"; message: "Looking for your friend's room." }
        InvalidRoomPage { objectName: "InvalidRoomCode" }
        SettingsPage { objectName: "Settings" }
        BoardPage { objectName: "BoardPage" }
        PausePage { objectName: "Pause" }
        ConfirmDialog { objectName: "LeaveConfirm"; title: "Leave the match?"; message: "The match ends for you here."; confirmText: "LEAVE" }
        EndPage { objectName: "WonPage"; won: true }
        EndPage { objectName: "LostPage"; won: false }
        HelpPage { objectName: "Help" }
        QuitDialog { objectName: "QuitDialog" }
        UpdateNotice { objectName: "UpdateNotice" }
        NoInternetNotice { objectName: "NoInternetNotice" }
        LostConnectionNotice { objectName: "LostConnectionNotice" }
        DesyncNotice { objectName: "DesyncNotice" }
        SocialNotice { objectName: "SocialNotice" }
        RedirectDialog { objectName: "RedirectDialog" }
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
