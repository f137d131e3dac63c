import QtQuick
import "../components"

DeedCard { kind: "deck"; heading: "FORTUNE"; picture: "tiles/fortune"; width: 160; height: 160 }
