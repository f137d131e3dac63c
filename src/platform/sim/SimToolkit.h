#pragma once
// The in-memory scene: every element the game touches exists as a node that tests and the
// simulator read back through the same handles. Elements are created on first lookup, so the
// sim scene needs no description; every path looked up is recorded (TouchedPaths) so the app can
// check that its own scene has them all. Paths under instantiated templates are recorded as
// "TemplateName/child/path".
#include "platform/ui/Toolkit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::sim {

class SimToolkit : public ui::Toolkit {
public:
    SimToolkit();

    ui::ElementId Find(std::string_view path) override;
    ui::ElementId FindChild(ui::ElementId parent, std::string_view path) override;
    ui::ElementId Instantiate(std::string_view templateName, ui::ElementId parent, std::string_view name) override;
    void Destroy(ui::ElementId e) override;
    std::string NameOf(ui::ElementId e) const override;
    void SetName(ui::ElementId e, std::string_view name) override;

    ui::ElementId Parent(ui::ElementId e) const override;
    void SetParent(ui::ElementId e, ui::ElementId parent, bool keepWorldPosition) override;
    int ChildCount(ui::ElementId e) const override;
    ui::ElementId Child(ui::ElementId e, int index) const override;
    int SiblingIndex(ui::ElementId e) const override;
    void SetSiblingIndex(ui::ElementId e, int index) override;

    void SetActive(ui::ElementId e, bool active) override;
    bool IsActive(ui::ElementId e) const override;
    bool IsActiveInHierarchy(ui::ElementId e) const override;

    ui::Vec3 LocalPosition(ui::ElementId e) const override;
    void SetLocalPosition(ui::ElementId e, ui::Vec3 p) override;
    ui::Vec3 WorldPosition(ui::ElementId e) const override;
    void SetWorldPosition(ui::ElementId e, ui::Vec3 p) override;
    ui::Vec3 LocalScale(ui::ElementId e) const override;
    void SetLocalScale(ui::ElementId e, ui::Vec3 s) override;
    float Rotation(ui::ElementId e) const override;
    void SetRotation(ui::ElementId e, float degrees) override;
    float WorldRotation(ui::ElementId e) const override;
    void SetWorldRotation(ui::ElementId e, float degrees) override;
    ui::Vec2 Size(ui::ElementId e) const override;
    void SetSize(ui::ElementId e, ui::Vec2 size) override;

    ui::Color GetColor(ui::ElementId e) const override;
    void SetColor(ui::ElementId e, ui::Color c) override;
    std::string Picture(ui::ElementId e) const override;
    void SetPicture(ui::ElementId e, std::string_view picture) override;
    float Fill(ui::ElementId e) const override;
    void SetFill(ui::ElementId e, float fill) override;
    std::string Text(ui::ElementId e) const override;
    void SetText(ui::ElementId e, std::string_view text) override;
    void SetPlainText(ui::ElementId e, std::string_view text) override;

    bool Interactable(ui::ElementId e) const override;
    void SetInteractable(ui::ElementId e, bool interactable) override;
    void SetOnClick(ui::ElementId e, std::function<void()> fn) override;
    float Value(ui::ElementId e) const override;
    void SetValue(ui::ElementId e, float v) override;
    void SetRange(ui::ElementId e, float min, float max) override;
    void SetOnValueChanged(ui::ElementId e, std::function<void(float)> fn) override;
    bool IsOn(ui::ElementId e) const override;
    void SetIsOn(ui::ElementId e, bool on) override;
    void SetOnToggled(ui::ElementId e, std::function<void(bool)> fn) override;
    void SetOnTextChanged(ui::ElementId e, std::function<void(const std::string&)> fn) override;
    float ScrollPosition(ui::ElementId e, bool vertical) const override;
    void SetScrollPosition(ui::ElementId e, bool vertical, float pos) override;
    float Alpha(ui::ElementId e) const override;
    void SetAlpha(ui::ElementId e, float alpha) override;

    double PlayClip(ui::ElementId e) override;
    void StopClip(ui::ElementId e) override;

    void ForceLayout(ui::ElementId e) override;
    ui::Vec2 ScreenSize() const override { return mScreen; }

    // --- For tests and the simulator (a person's hands on the scene) ---
    void SetScreenSize(ui::Vec2 s) { mScreen = s; }
    // Taps a button as a person would: only when it is shown (in hierarchy) and usable.
    bool Click(std::string_view path);
    bool Click(ui::ElementId e);
    bool CanClick(ui::ElementId e) const;
    // Moves a slider / types into a field / flips a toggle as a person would.
    void Drag(ui::ElementId e, float value);
    void Type(ui::ElementId e, const std::string& text);
    void Flip(ui::ElementId e, bool on);
    void SetClipLength(ui::ElementId e, double seconds);
    int ClipPlays(ui::ElementId e) const;
    std::string PathOf(ui::ElementId e) const;
    std::string TemplateOf(ui::ElementId e) const;
    const std::set<std::string>& TouchedPaths() const { return mTouched; }
    // A run that never reads TouchedPaths can spare the recording.
    void SetRecordsPaths(bool on) { mRecordsPaths = on; }
    std::size_t NodeCount() const;
    // Told of every text the core sets, and whether a toolkit that reads markup would read it
    // (SetText) or show it as it is (SetPlainText).
    void SetOnTextSet(std::function<void(ui::ElementId, const std::string& text, bool markup)> fn) { mOnTextSet = std::move(fn); }
    // Moves on whenever an element is shown or hidden, made usable or not, given a click
    // handler, moved to another parent, created from a template or destroyed: a person who found
    // nothing to press need not look again until it does.
    std::uint64_t ControlChanges() const { return mControlChanges; }

private:
    struct Node {
        ui::ElementId mId = 0;
        std::string mName;
        ui::ElementId mParent = 0;
        std::vector<ui::ElementId> mChildren;
        std::string mTemplate;     // set on an instantiated root
        ui::ElementId mTemplateRoot = 0;
        bool mActive = true;
        bool mAlive = true;
        ui::Vec3 mPos{}, mScale{1, 1, 1};
        float mRot = 0;
        ui::Vec2 mSize{100, 100};
        ui::Color mColor{1, 1, 1, 1};
        std::string mPicture, mText;
        float mFill = 1, mValue = 0, mMin = 0, mMax = 1, mAlpha = 1;
        float mScrollV = 1, mScrollH = 0;
        bool mInteractable = true, mOn = false;
        double mClipLength = 1.0;
        int mClipPlays = 0;
        std::function<void()> mOnClick;
        std::function<void(float)> mOnValue;
        std::function<void(bool)> mOnToggle;
        std::function<void(const std::string&)> mOnText;
        // World transform as last worked out; a valid node's parent is valid too, so a change
        // clears its subtree down to the first node already cleared.
        mutable bool mWorldValid = false;
        mutable ui::Vec3 mWorldPos{}, mWorldScale{1, 1, 1};
        mutable float mWorldRot = 0;
        std::uint64_t mRecordedAt = 0; // mPathsVersion when its path was last recorded
    };

    Node* Get(ui::ElementId e);
    const Node* Get(ui::ElementId e) const;
    ui::Vec3 WorldScale(const Node& n) const; // n's scale times its ancestors'
    const Node& World(const Node& n) const;   // n with its world transform worked out
    void MovedFrom(Node& n);                  // n's transform or parent changed
    ui::ElementId Walk(ui::ElementId from, std::string_view path);
    ui::ElementId NewNode(ui::ElementId parent, std::string_view name);
    void Record(ui::ElementId e);
    void Unlink(ui::ElementId e);

    // By id, in chunks: a match scene makes thousands of nodes, one allocation per chunk; a node
    // never moves. Id 0 is never handed out, 1 is the root.
    static constexpr std::size_t kNodesPerChunk = 256;
    std::vector<std::unique_ptr<Node[]>> mNodes;
    std::size_t mNodeCount = 0; // ids handed out so far
    std::set<std::string> mTouched;
    bool mRecordsPaths = true;
    std::uint64_t mControlChanges = 0;
    std::function<void(ui::ElementId, const std::string&, bool)> mOnTextSet;
    std::uint64_t mPathsVersion = 1; // moves on whenever a name or parent changes any path
    ui::Vec2 mScreen{1080, 1920};
};

} // namespace platform::sim
