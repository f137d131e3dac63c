#pragma once
// What the presentation above the rules follows of the match: each turn's start, a hand-over of
// the device in pass and play, the match's end, and a newer build found. The scene implements it.
namespace Quarn::Vexil::Tollaro {

class MatchObserver {
public:
    virtual ~MatchObserver() = default;

    virtual void OnTurnStarted() = 0;
    // Pass and play: the device must go to the person of this seat.
    virtual void OnHandOver(int seat) = 0;
    virtual void OnMatchEnded() = 0;
    // The version check found a newer build: the update notice opens over whatever shows.
    virtual void OnNotLatestBuild() = 0;
};

} // namespace Quarn::Vexil::Tollaro
