/*
 * Forwards every hand operation to one call on the in-memory toolkit and hands back its answer
 * unchanged, so what counts as shown, pressable or changed is decided there and not here.
 */
#include "autoplay/SimHands.h"

#include "platform/sim/SimToolkit.h"

platform::ui::ElementId SimHands::Find(std::string_view path) { return mKit.Find(path); }
bool SimHands::IsShown(platform::ui::ElementId e) { return mKit.IsActiveInHierarchy(e); }
bool SimHands::CanPress(platform::ui::ElementId e) { return mKit.CanClick(e); }
bool SimHands::Press(platform::ui::ElementId e) { return mKit.Click(e); }
void SimHands::Type(platform::ui::ElementId field, const std::string& text) { mKit.Type(field, text); }
void SimHands::Slide(platform::ui::ElementId slider, float value) { mKit.Drag(slider, value); }
std::uint64_t SimHands::Changes() { return mKit.ControlChanges(); }
