import QtQuick
import "../components"

DeedCard { kind: "tax"; picture: "tiles/wagelevy" }
