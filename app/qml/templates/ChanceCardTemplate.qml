import QtQuick
import "../components"

DeedCard { kind: "deck"; heading: "CHANCE"; picture: "tiles/chance"; width: 160; height: 160 }
