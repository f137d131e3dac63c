import QtQuick

// A round icon button.
GameButton {
    width: 130
    height: 130
    radius: width / 2
    fontSize: 30
}
