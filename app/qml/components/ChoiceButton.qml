import QtQuick

// One choice of a row of them: the game marks the chosen one (`checked`) and hears the taps.
GameButton {
    property bool checked: false
    tint: checked ? Theme.accent : Theme.nightSoft
    borderColor: checked ? Theme.gold : Qt.darker(tint, 1.35)
    fontSize: 36
}
