/*
 * Gives game code small value handles for scene elements: each holds a Toolkit pointer and an
 * element number and forwards typed calls to the toolkit. Object carries the pair, the lookups and
 * the hierarchy calls; the derived types add operations but no fields, so converting from one to
 * another copies the same two values. Calls are guarded by Valid(), which is where the harmless
 * behaviour of a missing element comes from. Setters are const because they change the scene and
 * not the handle; Destroy is the exception, as it also clears the handle. Clip::Play needs the
 * frame loop besides the toolkit, since the end of a clip is reported in game time.
 */
#pragma once
// Typed handles onto toolkit elements. A default handle (or one whose element the scene lacks)
// is invalid, and every operation on it does nothing and reads as a default value, so a
// missing element never crashes the game; the element check finds it instead.
#include "platform/FrameLoop.h"
#include "platform/ui/Toolkit.h"

#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace platform::ui {

// A handle does not own its element: copies refer to the same one, and letting a handle go out of
// scope leaves the scene as it is.
class Object {
public:
    Object() = default;
    Object(Toolkit* kit, ElementId id) : mKit(kit), mId(id) {}
    // A path that finds nothing still yields a handle with the toolkit set; its id is kNoElement,
    // and that makes it invalid.
    static Object Find(Toolkit& kit, std::string_view path) { return {&kit, kit.Find(path)}; }

    // Tests only the stored pair and does not ask the toolkit whether the element still exists.
    bool Valid() const { return mKit && mId != kNoElement; }
    explicit operator bool() const { return Valid(); }
    ElementId Id() const { return mId; }
    Toolkit* Kit() const { return mKit; }
    // Both halves count, so a default handle differs from a failed Find, which keeps its toolkit,
    // although neither is valid.
    friend bool operator==(const Object& a, const Object& b) { return a.mId == b.mId && a.mKit == b.mKit; }

    // An invalid parent gives an invalid child, so lookups can be chained and tested once at the
    // end.
    Object FindChild(std::string_view path) const { return Valid() ? Object{mKit, mKit->FindChild(mId, path)} : Object{}; }
    // T must be constructible from Object. Nothing checks that the element really is of that kind;
    // the caller vouches for it.
    template <class T>
    T Child(std::string_view path) const { return T(FindChild(path)); }
    std::string Name() const { return Valid() ? mKit->NameOf(mId) : std::string(); }
    void SetName(std::string_view n) const { if (Valid()) mKit->SetName(mId, n); }

    void SetActive(bool on) const { if (Valid()) mKit->SetActive(mId, on); }
    bool IsActive() const { return Valid() && mKit->IsActive(mId); }
    bool IsActiveInHierarchy() const { return Valid() && mKit->IsActiveInHierarchy(mId); }

    Object Parent() const { return Valid() ? Object{mKit, mKit->Parent(mId)} : Object{}; }
    // Both handles must be valid, so passing a default Object does not detach the element. Only
    // the parent's id is handed over, to this handle's toolkit, so both must come from the same
    // one.
    void SetParent(const Object& p, bool keepWorld = false) const { if (Valid() && p.Valid()) mKit->SetParent(mId, p.mId, keepWorld); }
    int ChildCount() const { return Valid() ? mKit->ChildCount(mId) : 0; }
    Object ChildAt(int i) const { return Valid() ? Object{mKit, mKit->Child(mId, i)} : Object{}; }
    // Reads -1 when invalid, because 0 is a real position.
    int SiblingIndex() const { return Valid() ? mKit->SiblingIndex(mId) : -1; }
    void SetSiblingIndex(int i) const { if (Valid()) mKit->SetSiblingIndex(mId, i); }
    // Index 0 is drawn first, which puts the element beneath its siblings where they overlap.
    void SetAsFirstSibling() const { SetSiblingIndex(0); }
    // Drawn after (above) its siblings.
    void SetAsLastSibling() const { SetSiblingIndex(std::numeric_limits<int>::max()); }
    // Clears the id of this handle only. Other copies keep the old id and still count as valid, so
    // they must be reset separately.
    void Destroy() { if (Valid()) mKit->Destroy(mId); mId = kNoElement; }

    // Instantiates a template as the last child of this element.
    Object Instantiate(std::string_view templateName, std::string_view name) const {
        // The toolkit takes the parent between the two names, an order that differs from this
        // method's own parameters.
        return Valid() ? Object{mKit, mKit->Instantiate(templateName, mId, name)} : Object{};
    }

protected:
    // Not owned; the toolkit has to outlive the handles that point to it.
    Toolkit* mKit = nullptr;
    ElementId mId = kNoElement;
};

class Transform : public Object {
public:
    Transform() = default;
    // The implicit conversion lets the Object from Find or FindChild be assigned straight to a
    // typed handle.
    Transform(const Object& o) : Object(o) {} // NOLINT: handles convert freely
    Vec3 LocalPosition() const { return Valid() ? mKit->LocalPosition(mId) : Vec3{}; }
    void SetLocalPosition(Vec3 p) const { if (Valid()) mKit->SetLocalPosition(mId, p); }
    Vec3 Position() const { return Valid() ? mKit->WorldPosition(mId) : Vec3{}; }
    void SetPosition(Vec3 p) const { if (Valid()) mKit->SetWorldPosition(mId, p); }
    // An invalid handle reads as scale 1, the neutral value, where a plain Vec3 would give 0.
    Vec3 LocalScale() const { return Valid() ? mKit->LocalScale(mId) : Vec3{1, 1, 1}; }
    void SetLocalScale(Vec3 s) const { if (Valid()) mKit->SetLocalScale(mId, s); }
    float Rotation() const { return Valid() ? mKit->Rotation(mId) : 0.0f; }
    void SetRotation(float d) const { if (Valid()) mKit->SetRotation(mId, d); }
    float WorldRotation() const { return Valid() ? mKit->WorldRotation(mId) : 0.0f; }
    void SetWorldRotation(float d) const { if (Valid()) mKit->SetWorldRotation(mId, d); }
    Vec2 Size() const { return Valid() ? mKit->Size(mId) : Vec2{}; }
    void SetSize(Vec2 s) const { if (Valid()) mKit->SetSize(mId, s); }
    void ForceLayout() const { if (Valid()) mKit->ForceLayout(mId); }
};

class Image : public Transform {
public:
    Image() = default;
    Image(const Object& o) : Transform(o) {} // NOLINT
    Color GetColor() const { return Valid() ? mKit->GetColor(mId) : Color{}; }
    void SetColor(Color c) const { if (Valid()) mKit->SetColor(mId, c); }
    // Reads the colour, replaces its alpha and writes it back, so red, green and blue survive.
    void SetAlpha(float a) const { Color c = GetColor(); c.a = a; SetColor(c); }
    std::string Picture() const { return Valid() ? mKit->Picture(mId) : std::string(); }
    void SetPicture(std::string_view p) const { if (Valid()) mKit->SetPicture(mId, p); }
    float Fill() const { return Valid() ? mKit->Fill(mId) : 0.0f; }
    void SetFill(float f) const { if (Valid()) mKit->SetFill(mId, f); }
};

class Label : public Transform {
public:
    Label() = default;
    Label(const Object& o) : Transform(o) {} // NOLINT
    std::string Text() const { return Valid() ? mKit->Text(mId) : std::string(); }
    void SetText(std::string_view t) const { if (Valid()) mKit->SetText(mId, t); }
    void SetPlainText(std::string_view t) const { if (Valid()) mKit->SetPlainText(mId, t); }
    Color GetColor() const { return Valid() ? mKit->GetColor(mId) : Color{}; }
    void SetColor(Color c) const { if (Valid()) mKit->SetColor(mId, c); }
    void SetAlpha(float a) const { Color c = GetColor(); c.a = a; SetColor(c); }
};

class Button : public Image {
public:
    Button() = default;
    Button(const Object& o) : Image(o) {} // NOLINT
    bool IsInteractable() const { return Valid() && mKit->Interactable(mId); }
    void SetInteractable(bool on) const { if (Valid()) mKit->SetInteractable(mId, on); }
    // Adds no test of its own for a shown or interactable button; a caller that wants one puts it
    // in the handler.
    void OnClick(std::function<void()> fn) const { if (Valid()) mKit->SetOnClick(mId, std::move(fn)); }
};

class InputField : public Transform {
public:
    InputField() = default;
    InputField(const Object& o) : Transform(o) {} // NOLINT
    std::string Text() const { return Valid() ? mKit->Text(mId) : std::string(); }
    // A field holds what a person types, never markup.
    void SetText(std::string_view t) const { if (Valid()) mKit->SetPlainText(mId, t); }
    void SetInteractable(bool on) const { if (Valid()) mKit->SetInteractable(mId, on); }
    void OnTextChanged(std::function<void(const std::string&)> fn) const { if (Valid()) mKit->SetOnTextChanged(mId, std::move(fn)); }
};

class Slider : public Transform {
public:
    Slider() = default;
    Slider(const Object& o) : Transform(o) {} // NOLINT
    float Value() const { return Valid() ? mKit->Value(mId) : 0.0f; }
    void SetValue(float v) const { if (Valid()) mKit->SetValue(mId, v); }
    // Bounds are passed on as given; keeping lo at or below hi is up to the caller.
    void SetRange(float lo, float hi) const { if (Valid()) mKit->SetRange(mId, lo, hi); }
    void SetInteractable(bool on) const { if (Valid()) mKit->SetInteractable(mId, on); }
    void OnValueChanged(std::function<void(float)> fn) const { if (Valid()) mKit->SetOnValueChanged(mId, std::move(fn)); }
};

class Toggle : public Transform {
public:
    Toggle() = default;
    Toggle(const Object& o) : Transform(o) {} // NOLINT
    bool IsOn() const { return Valid() && mKit->IsOn(mId); }
    void SetIsOn(bool on) const { if (Valid()) mKit->SetIsOn(mId, on); }
    void OnToggled(std::function<void(bool)> fn) const { if (Valid()) mKit->SetOnToggled(mId, std::move(fn)); }
};

class ScrollView : public Transform {
public:
    ScrollView() = default;
    ScrollView(const Object& o) : Transform(o) {} // NOLINT
    // The toolkit has one scroll call for both axes; true picks the vertical, false the
    // horizontal.
    float VerticalPosition() const { return Valid() ? mKit->ScrollPosition(mId, true) : 0.0f; }
    void SetVerticalPosition(float p) const { if (Valid()) mKit->SetScrollPosition(mId, true, p); }
    float HorizontalPosition() const { return Valid() ? mKit->ScrollPosition(mId, false) : 0.0f; }
    void SetHorizontalPosition(float p) const { if (Valid()) mKit->SetScrollPosition(mId, false, p); }
};

class CanvasGroup : public Transform {
public:
    CanvasGroup() = default;
    CanvasGroup(const Object& o) : Transform(o) {} // NOLINT
    // An invalid group reads as 1, fully opaque, and not as 0, which would mean hidden.
    float Alpha() const { return Valid() ? mKit->Alpha(mId) : 1.0f; }
    void SetAlpha(float a) const { if (Valid()) mKit->SetAlpha(mId, a); }
};

// A vector-animation clip: show it, play it from the start, hear when it stops (in game time).
class Clip : public Transform {
public:
    Clip() = default;
    Clip(const Object& o) : Transform(o) {} // NOLINT
    // Plays from the start; onStopped runs once when the clip has played to its end. Playing again
    // before that restarts it, and only the latest play reports its stop.
    void Play(FrameLoop& loop, OwnerId owner, std::function<void()> onStopped = {}) const;
    void Stop() const { if (Valid()) mKit->StopClip(mId); }
};

} // namespace platform::ui
