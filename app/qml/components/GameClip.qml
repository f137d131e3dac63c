import QtQuick

// A short scripted animation: play() runs it from the start, stop() ends it; `length` is its
// duration in seconds (the core reports the stop itself, in game time). Subclasses put their
// animation in `animation`.
Item {
    id: root
    property real length: 1.0
    property Animation animation: null
    signal started()

    function play() {
        if (animation) { animation.stop(); animation.start() }
        started()
    }
    function stop() {
        if (animation) animation.stop()
    }
}
