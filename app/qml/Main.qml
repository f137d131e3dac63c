import QtQuick
import "components"
import "pages"

// The window: the portrait reference canvas (1080 x 1920) scaled into it, letterboxed.
Rectangle {
    id: stage
    color: "#0b1a28"
    width: 540
    height: 960

    Item {
        id: scene
        objectName: "SceneRoot"
        width: 1080
        height: 1920
        anchors.centerIn: parent
        scale: Math.min(stage.width / width, stage.height / height)
        clip: true

        TitlePage { objectName: "Title"; visible: true }
        NewOrContinuePage { objectName: "NewOrContinue" }
        SelectPlayerPage { objectName: "SelectPlayer" }
        SettingsPage { objectName: "Settings" }
        BoardPage { objectName: "BoardPage" }
        PausePage { objectName: "Pause" }
        EndPage { objectName: "WonPage"; won: true }
        EndPage { objectName: "LostPage"; won: false }
        HelpPage { objectName: "Help" }
        QuitDialog { objectName: "QuitDialog" }
    }
}
