#pragma once
// The developer panel's choices: a chosen roll, a doubles switch and the switch that allows its
// card draws. They outlive a match scene, so the application holds them for its run.
struct DeveloperSwitches {
    bool mCheatEnabled = false;
    bool mDoublesEnabled = false;
    int mRoll = 2;
};
