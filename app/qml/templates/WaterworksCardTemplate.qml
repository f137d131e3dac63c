import QtQuick
import "../components"

DeedCard { kind: "utility"; picture: "tiles/water" }
