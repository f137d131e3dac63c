import QtQuick
import "../components"

DeedCard { kind: "deck"; heading: "COMMUNITY CHEST"; picture: "tiles/chest"; width: 160; height: 160 }
