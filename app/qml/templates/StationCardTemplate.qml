import QtQuick
import "../components"

DeedCard { kind: "station"; picture: "tiles/station" }
