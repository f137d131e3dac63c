import QtQuick
import "../components"

DeedCard { kind: "deck"; heading: "TREASURY"; picture: "tiles/treasury"; width: 160; height: 160 }
