#pragma once
// A person's hands on a scene: what the autoplayer may do to the controls, on whichever toolkit
// shows them. Only what is shown and usable can be pressed.
#include "platform/ui/Toolkit.h"

#include <cstdint>
#include <string>
#include <string_view>

class Hands {
public:
    virtual ~Hands() = default;

    // kNoElement when the scene has no such element.
    virtual platform::ui::ElementId Find(std::string_view path) = 0;
    // It and all its ancestors shown.
    virtual bool IsShown(platform::ui::ElementId e) = 0;

    virtual bool CanPress(platform::ui::ElementId e) = 0;
    // Presses the control if it can be pressed; false, with nothing done, when it cannot.
    virtual bool Press(platform::ui::ElementId e) = 0;
    virtual void Type(platform::ui::ElementId field, const std::string& text) = 0;
    virtual void Slide(platform::ui::ElementId slider, float value) = 0;
    // Moves on whenever a control may have become usable or unusable, shown or hidden (and
    // stays put otherwise), so a person who found nothing to press can wait for it to move. A
    // toolkit that cannot tell gives a new count every time it is asked.
    virtual std::uint64_t Changes() = 0;
};
