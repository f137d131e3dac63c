#pragma once
// The UI toolkit onto the QML scene. Elements are QQuickItems found by objectName path from the
// scene root; the core's coordinates (reference-canvas units, origin at the parent's centre, y up,
// degrees counter-clockwise, scale about the centre) are converted here.
//
// Every path the core asks for that the scene lacks is recorded (MissingPaths), so the app can
// list them all after the core has built its scene.
//
// A page the scene makes lazily (a Loader child of the root with a `lazyPage` name) is made the
// first time the core needs more of it than a setting: until then, elements found in it are
// placeholders, and what the core sets on them (shown or hidden, text, pictures, handlers) is
// kept and applied, in order, when the page is made. Anything that reads the scene, or shows an
// element, makes the page first.
#include "platform/ui/Toolkit.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace platform::qt {

class CoreTransform;
class SignalRelay;

class QtToolkit : public QObject, public ui::Toolkit {
    Q_OBJECT
public:
    // root: the item whose children are the pages; templates are loaded from templateDir
    // ("qrc:/qml/templates" holds TileTemplate.qml and its siblings).
    QtToolkit(QQmlEngine& engine, QQuickItem* root, QString templateDir);
    ~QtToolkit() override;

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
    ui::Vec2 ScreenSize() const override;

    // --- For the app, its checks and tests ---
    QQuickItem* Item(ui::ElementId e) const;
    QQuickItem* Root() const { return mRoot; }
    // Paths the core asked for that the scene lacks, and templates that failed to load.
    // Both make every page still waiting first, so they cover every path asked for.
    const std::set<std::string>& MissingPaths() const;
    const std::set<std::string>& FoundPaths() const;
    // Lazily made pages that have been made so far (for checks and tests).
    std::vector<std::string> MadePages() const;
    // The game is closing: pages not made by now stay so, and what is asked of them is dropped.
    void StopMakingPages() { mStopMaking = true; }
    std::string PathOf(ui::ElementId e) const;

    // A person's hands: acts only on an element that is shown and usable, as a tap would.
    bool CanClick(ui::ElementId e) const;
    bool Click(ui::ElementId e);
    bool Click(std::string_view path);

    // Input reaches the core through these hooks: before (so a sleeping frame driver can bring
    // game time up to now) and after (so it can re-arm). Calls made while the core itself runs
    // (inside a tick, or from a handler) skip them.
    void SetInputHooks(std::function<void()> before, std::function<void()> after);
    // Hands input that does not come through an element (the back key) to the core the same way.
    void RunAsInput(const std::function<void()>& fn) { RunInput(fn); }
    // The frame driver brackets each tick with these, so that signals raised by the core's own
    // changes (a slider it moves) are not taken for input.
    void EnterCore() { ++mCoreDepth; }
    void LeaveCore() { --mCoreDepth; }

    // Converts the core's rich-text tags (<b>, <i>, <size=N>, <color=#hex>) and line breaks to
    // Qt rich text; plain text comes back unchanged and reports false.
    static bool ToQtRichText(std::string_view text, QString& out);

private:
    friend class SignalRelay;
    enum class Signal { Click, Value, Toggle, Text };
    struct Node;

    Node* Get(ui::ElementId e) const;
    ui::ElementId Register(QQuickItem* item);
    void Bind(QQuickItem* item, ui::ElementId id);
    // The lazy page named `name` that is not made yet, or -1.
    int WaitingPage(std::string_view name) const;
    ui::ElementId Placeholder(int page, std::string path);
    // Keeps `call` for when e's page is made; false when e is no placeholder (call it now).
    bool Defer(ui::ElementId e, std::function<void()> call);
    void MakePage(std::size_t page);
    void MakeAllPages() const;
    ui::ElementId Lookup(QQuickItem* from, std::string_view path, const std::string& recordAs);
    static QQuickItem* FindNamed(QQuickItem* from, const QString& name);
    static QQuickItem* Container(QQuickItem* item);
    QQuickItem* LogicalParent(QQuickItem* item) const;
    // Sum of the rotations of `item` and its ancestors below the root, in core degrees.
    float RotationUpFrom(QQuickItem* item) const;
    CoreTransform* TransformOf(Node& n);
    void Connect(Node& n, Signal s);
    void Dispatch(ui::ElementId e, Signal s);
    void RunInput(const std::function<void()>& fn);
    QQmlComponent* Template(const QString& name);
    void Forget(const QObject* item);

    QQmlEngine& mEngine;
    QPointer<QQuickItem> mRoot;
    QString mTemplateDir;
    std::vector<std::unique_ptr<Node>> mNodes; // index = id; 0 is "no element"
    // Keyed by the QObject: `destroyed` reports an item whose QQuickItem part is already gone.
    QHash<const QObject*, ui::ElementId> mIds;
    std::map<QString, std::unique_ptr<QQmlComponent>> mTemplates;
    std::set<std::string> mMissing;
    std::set<std::string> mFound;
    struct LazyPage {
        std::string mName;
        QPointer<QQuickItem> mLoader;
        bool mMade = false;
        std::vector<ui::ElementId> mPlaceholders;
        std::vector<std::function<void()>> mCalls;
    };
    std::vector<LazyPage> mLazyPages;
    // What a waiting page holds at most before it is made.
    static constexpr std::size_t kMostDeferredCalls = 1024;
    bool mStopMaking = false;
    std::map<std::string, ui::ElementId, std::less<>> mPlaceholderIds; // by path
    std::function<void()> mBeforeInput, mAfterInput;
    int mCoreDepth = 0;
};

} // namespace platform::qt
