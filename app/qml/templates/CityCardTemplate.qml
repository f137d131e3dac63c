import QtQuick
import "../components"

DeedCard { kind: "city"; picture: "" }
