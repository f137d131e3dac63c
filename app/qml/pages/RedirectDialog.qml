import QtQuick
import "../components"

// The makers' redirect: a message and the way to the other app. The core hides the later button
// when the message may not be dismissed; the row keeps what is left centred.
Overlay {
    dim: 0.75
    Panel {
        x: 110; y: 560; width: 860; height: 800
    }
    GameImage {
        x: 440; y: 500; width: 200; height: 200
        picture: "ui/logo"
    }
    Heading {
        x: 110; y: 710; width: 860; height: 110
        text: "A message for you"
        color: Theme.ink
        fontSize: 60
    }
    GameLabel {
        objectName: "MessageLabel"
        x: 170; y: 830; width: 740; height: 330
        color: Theme.inkSoft
        font.pixelSize: 40
    }
    Row {
        x: 110; y: 1190; width: 860; height: 130
        spacing: 40
        leftPadding: (width - implicitWidth) / 2
        GameButton {
            objectName: "LaterButton"
            width: 320; height: 130
            text: "LATER"
            tint: Theme.nightSoft
            fontSize: 46
        }
        GameButton {
            objectName: "DownloadButton"
            width: 320; height: 130
            text: "DOWNLOAD"
            tint: Theme.leaf
            fontSize: 46
        }
    }
}
