/*
 * Lets the autoplayer work the simulated toolkit through the Hands interface, holding no state of
 * its own besides a reference to that toolkit.
 */
#pragma once
// Hands on the in-memory scene.
#include "autoplay/Hands.h"

namespace platform::sim {
class SimToolkit;
}

class SimHands : public Hands {
public:
    explicit SimHands(platform::sim::SimToolkit& kit) : mKit(kit) {}

    platform::ui::ElementId Find(std::string_view path) override;
    bool IsShown(platform::ui::ElementId e) override;
    bool CanPress(platform::ui::ElementId e) override;
    bool Press(platform::ui::ElementId e) override;
    void Type(platform::ui::ElementId field, const std::string& text) override;
    void Slide(platform::ui::ElementId slider, float value) override;
    std::uint64_t Changes() override;

private:
    // Not owned: the toolkit must outlive these hands.
    platform::sim::SimToolkit& mKit;
};
