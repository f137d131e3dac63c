#pragma once
// The UI toolkit interface: the game's presentation is written as operations on scene elements
// named by path from the scene root ("BoardPage/Board/Tiles/12/PriceLabel"). platform/sim keeps
// the scene in memory; the app maps the same calls onto its items.
//
// Coordinates are units of the reference canvas, origin at the parent's centre, y up, rotation in
// degrees counter-clockwise, scale about the centre.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {

using ElementId = std::uint32_t;
inline constexpr ElementId kNoElement = 0;

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};
struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float f) const { return {x * f, y * f, z * f}; }
};
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
};

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // Lookup. Find takes a path from the scene root, FindChild a path below an element. Both give
    // kNoElement when the scene has no such element.
    virtual ElementId Find(std::string_view path) = 0;
    virtual ElementId FindChild(ElementId parent, std::string_view path) = 0;
    // Creates an element from the named template as the last child of parent.
    virtual ElementId Instantiate(std::string_view templateName, ElementId parent, std::string_view name) = 0;
    virtual void Destroy(ElementId e) = 0;
    virtual std::string NameOf(ElementId e) const = 0;
    virtual void SetName(ElementId e, std::string_view name) = 0;

    // Hierarchy.
    virtual ElementId Parent(ElementId e) const = 0;
    virtual void SetParent(ElementId e, ElementId parent, bool keepWorldPosition) = 0;
    virtual int ChildCount(ElementId e) const = 0;
    virtual ElementId Child(ElementId e, int index) const = 0;
    virtual int SiblingIndex(ElementId e) const = 0;
    virtual void SetSiblingIndex(ElementId e, int index) = 0; // 0 = first (drawn first)

    // Shown and hidden.
    virtual void SetActive(ElementId e, bool active) = 0;
    virtual bool IsActive(ElementId e) const = 0;            // its own flag
    virtual bool IsActiveInHierarchy(ElementId e) const = 0; // it and all its ancestors

    // Transform.
    virtual Vec3 LocalPosition(ElementId e) const = 0;
    virtual void SetLocalPosition(ElementId e, Vec3 p) = 0;
    virtual Vec3 WorldPosition(ElementId e) const = 0;
    virtual void SetWorldPosition(ElementId e, Vec3 p) = 0;
    virtual Vec3 LocalScale(ElementId e) const = 0;
    virtual void SetLocalScale(ElementId e, Vec3 s) = 0;
    virtual float Rotation(ElementId e) const = 0;
    virtual void SetRotation(ElementId e, float degrees) = 0;
    virtual float WorldRotation(ElementId e) const = 0;
    virtual void SetWorldRotation(ElementId e, float degrees) = 0;
    virtual Vec2 Size(ElementId e) const = 0;
    virtual void SetSize(ElementId e, Vec2 size) = 0;

    // Images and labels.
    virtual Color GetColor(ElementId e) const = 0;
    virtual void SetColor(ElementId e, Color c) = 0;
    virtual std::string Picture(ElementId e) const = 0;
    virtual void SetPicture(ElementId e, std::string_view picture) = 0;
    virtual float Fill(ElementId e) const = 0; // radial fill 0..1
    virtual void SetFill(ElementId e, float fill) = 0;
    virtual std::string Text(ElementId e) const = 0; // labels and input fields
    virtual void SetText(ElementId e, std::string_view text) = 0;
    // Text shown exactly as given, never read as markup (what another player typed). A toolkit
    // that reads no markup shows it as SetText does.
    virtual void SetPlainText(ElementId e, std::string_view text) { SetText(e, text); }

    // Controls.
    virtual bool Interactable(ElementId e) const = 0;
    virtual void SetInteractable(ElementId e, bool interactable) = 0;
    virtual void SetOnClick(ElementId e, std::function<void()> fn) = 0;
    virtual float Value(ElementId e) const = 0; // sliders
    virtual void SetValue(ElementId e, float v) = 0;
    virtual void SetRange(ElementId e, float min, float max) = 0;
    virtual void SetOnValueChanged(ElementId e, std::function<void(float)> fn) = 0;
    virtual bool IsOn(ElementId e) const = 0; // toggles
    virtual void SetIsOn(ElementId e, bool on) = 0;
    virtual void SetOnToggled(ElementId e, std::function<void(bool)> fn) = 0;
    virtual void SetOnTextChanged(ElementId e, std::function<void(const std::string&)> fn) = 0;
    virtual float ScrollPosition(ElementId e, bool vertical) const = 0; // 0..1
    virtual void SetScrollPosition(ElementId e, bool vertical, float pos) = 0;
    virtual float Alpha(ElementId e) const = 0; // transparency groups
    virtual void SetAlpha(ElementId e, float alpha) = 0;

    // Clips: Play starts the clip from the start and returns its length in seconds; the caller
    // (platform::ui::Clip) reports the stop through the frame loop, so it happens in game time.
    virtual double PlayClip(ElementId e) = 0;
    virtual void StopClip(ElementId e) = 0;

    // Layout and screen.
    virtual void ForceLayout(ElementId e) = 0;
    virtual Vec2 ScreenSize() const = 0;
    virtual float Aspect() const { Vec2 s = ScreenSize(); return s.y > 0 ? s.x / s.y : 1.0f; }
};

} // namespace platform::ui
