#pragma once
// Hands on the Qt scene, for the app's scripted runs and its tests. Qt reports no changes of its
// own, so the autoplayer looks again every time it is asked.
#include "autoplay/Hands.h"
#include "platform/QtToolkit.h"

class QtHands : public Hands {
public:
    explicit QtHands(platform::qt::QtToolkit& kit) : mKit(kit) {}

    platform::ui::ElementId Find(std::string_view path) override { return mKit.Find(path); }
    bool IsShown(platform::ui::ElementId e) override { return mKit.IsActiveInHierarchy(e); }
    bool CanPress(platform::ui::ElementId e) override { return mKit.CanClick(e); }
    bool Press(platform::ui::ElementId e) override { return mKit.Click(e); }
    // As typed: the field's own text changes, and the change reaches the game as input.
    void Type(platform::ui::ElementId field, const std::string& text) override;
    void Slide(platform::ui::ElementId slider, float value) override { mKit.SetValue(slider, value); }
    std::uint64_t Changes() override { return ++mAsked; }

private:
    platform::qt::QtToolkit& mKit;
    std::uint64_t mAsked = 0;
};
