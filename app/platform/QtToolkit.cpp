/*
 * Gives the core numeric element ids for live QML items: lookups, child walks and templates
 * register items in mNodes, indexed by id, and mIds maps back from item to id. Accessors resolve
 * an id through Get or Item, which yield null for a destroyed item and first make a lazy page
 * whose element is still a placeholder. Many setters are instead queued by Defer and replayed when
 * MakePage binds the placeholders. Item signals pass through a SignalRelay to Dispatch and
 * RunInput, which sets the input hooks around the outermost handler; mCoreDepth tells nested calls
 * apart. Positions are centre to centre with y up.
 */
#include "QtToolkit.h"

#include <QColor>
#include <QDebug>
#include <QMatrix4x4>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickTransform>
#include <QQuickWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>

namespace platform::qt {

using ui::ElementId;
using ui::kNoElement;
using ui::Vec2;
using ui::Vec3;

// Per-axis scale and rotation about the item's centre, scale applied first. The item's own
// `scale` property is uniform and its `rotation` turns the other way, so the core's values live
// here instead.
class CoreTransform : public QQuickTransform {
public:
    // The item is the QObject parent, so the transform is deleted with it; appendToItem adds it to
    // the item's transform list, which is what makes Qt call applyTo.
    explicit CoreTransform(QQuickItem* item) : QQuickTransform(item), mItem(item) { appendToItem(item); }

    // An unchanged value returns early, so writing the same rotation and scale again every frame
    // does not mark the item for repainting. The comparison is exact on purpose of equality, with
    // no tolerance for small steps.
    void Set(float rotation, float sx, float sy) {
        if (rotation == mRotation && sx == mSx && sy == mSy) return;
        mRotation = rotation;
        mSx = sx;
        mSy = sy;
        update();
    }
    // Each matrix call multiplies on the right, so a point meets them in reverse: centre to
    // origin, scale, rotate, back again. For a 100 by 40 item with mSx 2, the point (100, 20)
    // becomes (50, 0), then (100, 0), then (150, 20), while the centre stays at (50, 20).
    void applyTo(QMatrix4x4* m) const override {
        if (!mItem) return;
        const float cx = static_cast<float>(mItem->width() / 2), cy = static_cast<float>(mItem->height() / 2);
        m->translate(cx, cy);
        if (mRotation != 0) m->rotate(-mRotation, 0, 0, 1); // y points down on screen
        m->scale(mSx, mSy);
        m->translate(-cx, -cy);
    }

    float mRotation = 0, mSx = 1, mSy = 1;

private:
    QPointer<QQuickItem> mItem;
};

// Bridges one QML signal of one element to the toolkit.
class SignalRelay : public QObject {
    Q_OBJECT
public:
    // The relay holds the id and not the Node, so a signal that arrives after Forget has dropped
    // the node finds nothing in Dispatch and ends there. The toolkit is its parent and deletes any
    // relay still left.
    SignalRelay(QtToolkit* kit, ElementId id, int signal) : QObject(kit), mKit(kit), mId(id), mSignal(signal) {}
public Q_SLOTS:
    void Fire() { mKit->Dispatch(mId, static_cast<QtToolkit::Signal>(mSignal)); }

private:
    QtToolkit* mKit;
    ElementId mId;
    int mSignal;
};

// Nodes are held by unique_ptr in mNodes, so a Node reference stays good while mNodes grows. A
// node with mLazyPage of 0 or more is a placeholder with no item yet; once its page is made,
// mLazyPage is -1 and mItem is either the item found or null.
struct QtToolkit::Node {
    ElementId mId = kNoElement;
    QPointer<QQuickItem> mItem;
    std::string mText;
    QString mShownText; // what the core's last write put on screen, rich text made Qt's
    bool mHasText = false;
    // Empty until the core calls SetActive; IsActive then has to work the state out from the item.
    std::optional<bool> mActive;
    QPointer<CoreTransform> mTransform;
    // The item is drawn flat, so these two are only remembered for reading back; neither is passed
    // on to the item.
    float mZ = 0, mScaleZ = 1;
    std::string mTemplate;
    std::function<void()> mOnClick;
    std::function<void(float)> mOnValue;
    std::function<void(bool)> mOnToggle;
    std::function<void(const std::string&)> mOnText;
    // Indexed by Signal. Connect fills a slot the first time a handler of that kind is set, and
    // later handlers reuse the relay.
    std::array<QPointer<SignalRelay>, 4> mRelays;
    int mLazyPage = -1;       // a placeholder in this lazy page, until the page is made
    std::string mPendingPath; // the placeholder's path
};

namespace {

// Sees declared properties only. Setters ask this first because setProperty on an undeclared name
// would quietly add a dynamic property to the item instead of doing nothing.
bool HasProperty(const QObject* o, const char* name) { return o->metaObject()->indexOfProperty(name) >= 0; }

bool HasMethod(const QObject* o, const char* signature) { return o->metaObject()->indexOfMethod(signature) >= 0; }

// Compares names up the whole superclass chain, so a ListView or a QML type built on Flickable
// counts too, although its own class name differs.
bool IsFlickable(const QObject* o) {
    for (const QMetaObject* mo = o->metaObject(); mo; mo = mo->superClass()) {
        if (qstrcmp(mo->className(), "QQuickFlickable") == 0) return true;
    }
    return false;
}

// A property the item lacks reads as an invalid variant, which does not convert, so the caller
// gets its fallback.
float ToFloat(const QVariant& v, float fallback) {
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? static_cast<float>(d) : fallback;
}

QColor ToQColor(ui::Color c) {
    auto clamp = [](float f) { return std::clamp(static_cast<double>(f), 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(clamp(c.r)), static_cast<float>(clamp(c.g)), static_cast<float>(clamp(c.b)),
                            static_cast<float>(clamp(c.a)));
}

// The parts are views into the given path, so its characters must outlive them. Empty segments are
// dropped: "a//b/" gives "a" and "b", and an empty path gives no parts, which makes Lookup return
// its starting item.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Lists a parent before its children. ForceLayout relies on this order when it walks the list
// backwards.
void CollectSubtree(QQuickItem* item, std::vector<QQuickItem*>& out) {
    out.push_back(item);
    for (QQuickItem* c : item->childItems()) CollectSubtree(c, out);
}

} // namespace

// Only direct children of the root can be lazy pages, marked by a non-empty lazyPage property that
// holds the page's name. Placeholders refer to a page by its index in mLazyPages, so entries must
// not be moved or removed later.
QtToolkit::QtToolkit(QQmlEngine& engine, QQuickItem* root, QString templateDir)
    : mEngine(engine), mRoot(root), mTemplateDir(std::move(templateDir)) {
    mNodes.emplace_back(); // id 0 is "no element"
    if (!mRoot) return;
    for (QQuickItem* c : mRoot->childItems()) {
        const QString name = HasProperty(c, "lazyPage") ? c->property("lazyPage").toString() : QString();
        if (!name.isEmpty()) mLazyPages.push_back({name.toStdString(), c, false, {}, {}});
    }
}

QtToolkit::~QtToolkit() {
    // Items may outlive the toolkit (the engine owns them); stop listening to them first.
    for (auto it = mIds.begin(); it != mIds.end(); ++it) {
        if (it.key()) QObject::disconnect(it.key(), nullptr, this, nullptr);
    }
}

// Resolving a placeholder makes its whole page, so even a const getter can create items and replay
// queued calls. Code that must leave the page waiting, such as Defer and FindChild, looks at
// mNodes directly.
QtToolkit::Node* QtToolkit::Get(ElementId e) const {
    if (e == kNoElement || e >= mNodes.size() || !mNodes[e]) return nullptr;
    if (mNodes[e]->mLazyPage >= 0) const_cast<QtToolkit*>(this)->MakePage(static_cast<std::size_t>(mNodes[e]->mLazyPage));
    // Tested again because making the page can change the node: the path may have no item, a
    // replayed call may have removed it, or mStopMaking may have left the placeholder as it was.
    if (!mNodes[e] || !mNodes[e]->mItem || mNodes[e]->mLazyPage >= 0) return nullptr;
    return mNodes[e].get();
}

// Made pages are skipped, so once a page exists its paths go to the ordinary lookup in the item
// tree.
int QtToolkit::WaitingPage(std::string_view name) const {
    for (std::size_t i = 0; i < mLazyPages.size(); ++i) {
        if (!mLazyPages[i].mMade && mLazyPages[i].mName == name) return static_cast<int>(i);
    }
    return -1;
}

// The path is rebuilt from its parts first, so "shop//buy/" and "shop/buy" share one id. Nothing
// checks here that the path exists; that shows when MakePage resolves it.
ElementId QtToolkit::Placeholder(int page, std::string path) {
    std::string canonical;
    for (std::string_view part : Split(path)) canonical += (canonical.empty() ? "" : "/") + std::string(part);
    path = std::move(canonical);
    auto found = mPlaceholderIds.find(path);
    if (found != mPlaceholderIds.end()) return found->second;
    auto n = std::make_unique<Node>();
    n->mId = static_cast<ElementId>(mNodes.size());
    n->mLazyPage = page;
    n->mPendingPath = path;
    ElementId id = n->mId;
    mNodes.push_back(std::move(n));
    mLazyPages[static_cast<std::size_t>(page)].mPlaceholders.push_back(id);
    mPlaceholderIds.emplace(std::move(path), id);
    return id;
}

// True means the call has been dealt with and the setter must return; false means carry on now.
// The queued lambda calls the same setter again: at replay the id is no longer a placeholder, so
// Defer returns false and the write goes through.
bool QtToolkit::Defer(ElementId e, std::function<void()> call) {
    if (e == kNoElement || e >= mNodes.size() || !mNodes[e] || mNodes[e]->mLazyPage < 0) return false;
    // The call is dropped but still reported as taken; otherwise the setter would go on to Get for
    // a page that will not be made.
    if (mStopMaking) return true;
    const auto index = static_cast<std::size_t>(mNodes[e]->mLazyPage);
    std::vector<std::function<void()>>& calls = mLazyPages[index].mCalls;
    calls.push_back(std::move(call));
    // A page the game keeps setting up without ever showing it (every scene sets up every page)
    // is made rather than holding ever more of what was set on it.
    if (calls.size() > kMostDeferredCalls) MakePage(index);
    // Also right when the page was made just above, since that replay included the call pushed
    // here.
    return true;
}

// Works in a fixed order: create the page's items, bind every placeholder to its item, then replay
// the queued calls. Binding comes first because a replayed call can fire a handler that reaches
// other elements of the same page.
void QtToolkit::MakePage(std::size_t index) {
    LazyPage& page = mLazyPages[index];
    if (page.mMade || mStopMaking) return;
    // Set before anything is created, so a nested Get or Find during loading or replay returns
    // from here instead of making the page twice.
    page.mMade = true;
    if (page.mLoader) {
        page.mLoader->setProperty("active", true);
        // The item is read straight after active is set, so it has to be created synchronously, as
        // a Loader does unless told otherwise. Its object name becomes the page's name, because
        // the first segment of each placeholder path is matched against that.
        if (auto* item = qobject_cast<QQuickItem*>(page.mLoader->property("item").value<QObject*>())) {
            item->setObjectName(Q(page.mName));
        }
    }
    const std::vector<ElementId> placeholders = std::move(page.mPlaceholders);
    for (ElementId id : placeholders) {
        Node& n = *mNodes[id];
        const std::string path = std::move(n.mPendingPath);
        // Has to be cleared before the replay: while it is set, Get returns null and Defer would
        // queue the calls again.
        n.mLazyPage = -1;
        mPlaceholderIds.erase(path);
        QQuickItem* cur = mRoot;
        for (std::string_view part : Split(path)) {
            cur = cur ? FindNamed(cur, Q(part)) : nullptr;
            if (!cur) break;
        }
        // The id stays valid as a number but its node keeps a null item, so getters give their
        // defaults and setters do nothing. The set lets each missing path be warned about once.
        if (!cur) {
            if (mMissing.insert(path).second) qWarning().noquote() << "scene lacks" << QString::fromStdString(path);
            continue;
        }
        mFound.insert(path);
        n.mItem = cur;
        // Two spellings of one path share the item; the first keeps the lookup from item to id.
        if (!mIds.contains(cur)) Bind(cur, id);
    }
    // In the order the core made them, as if the page had been there all along.
    const std::vector<std::function<void()>> calls = std::move(page.mCalls);
    for (const auto& call : calls) call();
}

void QtToolkit::MakeAllPages() const {
    for (std::size_t i = 0; i < mLazyPages.size(); ++i) const_cast<QtToolkit*>(this)->MakePage(i);
}

// A placeholder's path enters the missing or found set only when its page is made, so all pages
// are made before answering. Asking is therefore costly and changes the scene, as FoundPaths does
// too.
const std::set<std::string>& QtToolkit::MissingPaths() const {
    MakeAllPages();
    return mMissing;
}

const std::set<std::string>& QtToolkit::FoundPaths() const {
    MakeAllPages();
    return mFound;
}

std::vector<std::string> QtToolkit::MadePages() const {
    std::vector<std::string> made;
    for (const LazyPage& page : mLazyPages) {
        if (page.mMade) made.push_back(page.mName);
    }
    return made;
}

QQuickItem* QtToolkit::Item(ElementId e) const {
    Node* n = Get(e);
    return n ? n->mItem.data() : nullptr;
}

// Gives the same id for the same item as long as it is registered, so callers may register freely.
// A null item gives kNoElement.
ElementId QtToolkit::Register(QQuickItem* item) {
    if (!item) return kNoElement;
    auto found = mIds.constFind(item);
    if (found != mIds.constEnd()) return found.value();
    auto n = std::make_unique<Node>();
    n->mId = static_cast<ElementId>(mNodes.size());
    n->mItem = item;
    ElementId id = n->mId;
    mNodes.push_back(std::move(n));
    Bind(item, id);
    return id;
}

// The destroyed signal comes from the QObject destructor, when the QQuickItem part is already
// gone, so Forget may use the pointer as a lookup key but must not call into it.
void QtToolkit::Bind(QQuickItem* item, ElementId id) {
    mIds.insert(item, id);
    connect(item, &QObject::destroyed, this, [this](QObject* o) { Forget(o); });
}

// Clears both directions of the mapping. The slot in mNodes stays empty and new nodes are
// appended, so a stale id held by the core resolves to nothing and not to another element. A
// second call for the same item, as when Destroy is followed by the real deletion, returns at the
// first test.
void QtToolkit::Forget(const QObject* item) {
    auto found = mIds.find(item);
    if (found == mIds.end()) return;
    ElementId id = found.value();
    mIds.erase(found);
    if (id < mNodes.size() && mNodes[id]) {
        for (auto& relay : mNodes[id]->mRelays) {
            // Deleted later because the relay may be the one whose Fire is still on the stack,
            // when a handler destroys its own element.
            if (relay) relay->deleteLater();
        }
        mNodes[id].reset();
    }
}

// Breadth first, so the nearest match wins. Named items that do not match are not searched: "ok"
// is found inside an unnamed row, but inside an item named "panel" it needs the path "panel/ok".
QQuickItem* QtToolkit::FindNamed(QQuickItem* from, const QString& name) {
    // Unnamed items are layout wrappers (a flickable's content item, a row): look through them.
    std::deque<QQuickItem*> queue;
    for (QQuickItem* c : from->childItems()) queue.push_back(c);
    while (!queue.empty()) {
        QQuickItem* c = queue.front();
        queue.pop_front();
        const QString& own = c->objectName();
        if (own == name) return c;
        if (own.isEmpty()) {
            for (QQuickItem* g : c->childItems()) queue.push_back(g);
        }
    }
    return nullptr;
}

// A flickable scrolls what lies in its content item, so children are added to and counted in that
// item. Other items, and null, come back unchanged.
QQuickItem* QtToolkit::Container(QQuickItem* item) {
    if (item && IsFlickable(item)) {
        if (auto* content = item->property("contentItem").value<QQuickItem*>()) return content;
    }
    return item;
}

// The counterpart of FindNamed: unnamed wrappers are skipped on the way up, but the root is
// returned even if it has no name.
QQuickItem* QtToolkit::LogicalParent(QQuickItem* item) const {
    if (!item || item == mRoot) return nullptr;
    QQuickItem* p = item->parentItem();
    while (p && p != mRoot && p->objectName().isEmpty()) p = p->parentItem();
    return p;
}

// Joins the names up to the root and leaves out unnamed wrappers, so the result is in the form
// Find takes: a "buy" in an unnamed row in "shop" gives "shop/buy". The root itself gives an empty
// path.
std::string QtToolkit::PathOf(ElementId e) const {
    QStringList parts;
    for (QQuickItem* it = Item(e); it && it != mRoot; it = it->parentItem()) {
        if (!it->objectName().isEmpty()) parts.prepend(it->objectName());
    }
    return parts.join('/').toStdString();
}

// The path is walked from the given item, while recordAs is the path from the root, under which
// the result is entered in the found or missing set.
ElementId QtToolkit::Lookup(QQuickItem* from, std::string_view path, const std::string& recordAs) {
    QQuickItem* cur = from;
    for (std::string_view part : Split(path)) {
        cur = cur ? FindNamed(cur, Q(part)) : nullptr;
        if (!cur) break;
    }
    if (!cur) {
        if (mMissing.insert(recordAs).second) qWarning().noquote() << "scene lacks" << QString::fromStdString(recordAs);
        return kNoElement;
    }
    mFound.insert(recordAs);
    return Register(cur);
}

// For a page still waiting this returns a placeholder at once, so an id other than kNoElement does
// not prove that the item exists.
ElementId QtToolkit::Find(std::string_view path) {
    if (!mRoot) return kNoElement;
    const auto parts = Split(path);
    if (!parts.empty()) {
        if (int page = WaitingPage(parts.front()); page >= 0) return Placeholder(page, std::string(path));
    }
    return Lookup(mRoot, path, std::string(path));
}

// Below a placeholder the pending path is simply extended, which keeps the page unmade. Below a
// real element the search starts at its item.
ElementId QtToolkit::FindChild(ElementId parent, std::string_view path) {
    if (parent != kNoElement && parent < mNodes.size() && mNodes[parent] && mNodes[parent]->mLazyPage >= 0) {
        return Placeholder(mNodes[parent]->mLazyPage, mNodes[parent]->mPendingPath + "/" + std::string(path));
    }
    QQuickItem* p = Item(parent);
    if (!p) return kNoElement;
    std::string base = PathOf(parent);
    return Lookup(p, path, base.empty() ? std::string(path) : base + "/" + std::string(path));
}

// A component that failed is stored as null, so the warning comes once and later requests return
// null without loading again. The map keeps ownership of the component; callers get a plain
// pointer.
QQmlComponent* QtToolkit::Template(const QString& name) {
    auto found = mTemplates.find(name);
    if (found != mTemplates.end()) return found->second.get();
    auto component = std::make_unique<QQmlComponent>(&mEngine, QUrl(mTemplateDir + "/" + name + ".qml"),
                                                     QQmlComponent::PreferSynchronous);
    if (component->isError()) {
        qWarning().noquote() << "template" << name << "failed:" << component->errorString();
        component.reset();
    }
    return (mTemplates[name] = std::move(component)).get();
}

ElementId QtToolkit::Instantiate(std::string_view templateName, ElementId parent, std::string_view name) {
    QQuickItem* p = Container(Item(parent));
    if (!p) return kNoElement;
    QQmlComponent* component = Template(Q(templateName));
    if (!component) {
        mMissing.insert("template " + std::string(templateName));
        return kNoElement;
    }
    // Creation is split in two so that the parent and the name are set before completeCreate runs
    // the completion handlers, which can then already see them.
    QObject* object = component->beginCreate(mEngine.rootContext());
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        mMissing.insert("template " + std::string(templateName));
        return kNoElement;
    }
    // Keeps the QML engine's garbage collector from deleting the item; its lifetime then follows
    // the QObject parent set below.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // Two different parents: the item parent decides where it is drawn and laid out, the QObject
    // parent decides when it is deleted.
    item->setParentItem(p);
    item->setParent(p);
    item->setObjectName(Q(name));
    component->completeCreate();
    mFound.insert("template " + std::string(templateName));
    ElementId id = Register(item);
    mNodes[id]->mTemplate = std::string(templateName);
    return id;
}

// Every id in the subtree goes dead at once, although the items live on until control is back in
// the event loop. The root cannot be destroyed.
void QtToolkit::Destroy(ElementId e) {
    QQuickItem* item = Item(e);
    if (!item || item == mRoot) return;
    std::vector<QQuickItem*> subtree;
    CollectSubtree(item, subtree);
    for (QQuickItem* it : subtree) Forget(it);
    // Out of the tree now (so no lookup finds it); deleted once the current handler has returned.
    item->setVisible(false);
    item->setParentItem(nullptr);
    item->deleteLater();
}

std::string QtToolkit::NameOf(ElementId e) const {
    QQuickItem* item = Item(e);
    return item ? item->objectName().toStdString() : std::string();
}

void QtToolkit::SetName(ElementId e, std::string_view name) {
    if (QQuickItem* item = Item(e)) item->setObjectName(Q(name));
}

ElementId QtToolkit::Parent(ElementId e) const {
    // Each path segment is a named child of the one before (lookups look through unnamed items
    // only), so a placeholder's parent is its path less the last segment.
    if (e != kNoElement && e < mNodes.size() && mNodes[e] && mNodes[e]->mLazyPage >= 0) {
        auto parts = Split(mNodes[e]->mPendingPath);
        // "shop/list/row" gives a placeholder for "shop/list". A path of one segment is the page
        // itself and falls through, which makes the page and looks for the parent in the real
        // tree.
        if (parts.size() > 1) {
            parts.pop_back();
            std::string path;
            for (std::string_view part : parts) path += (path.empty() ? "" : "/") + std::string(part);
            return const_cast<QtToolkit*>(this)->Placeholder(mNodes[e]->mLazyPage, path);
        }
    }
    QQuickItem* p = LogicalParent(Item(e));
    return p ? const_cast<QtToolkit*>(this)->Register(p) : kNoElement;
}

void QtToolkit::SetParent(ElementId e, ElementId parent, bool keepWorldPosition) {
    QQuickItem* item = Item(e);
    QQuickItem* p = Container(Item(parent));
    if (!item || !p || item == mRoot) return;
    for (QQuickItem* a = p; a; a = a->parentItem()) {
        if (a == item) return; // would make a cycle
    }
    // Both are read while the old parent still applies. Only position is carried over: rotation
    // and scale keep their local values, so the element can look different under a turned or
    // scaled parent. Without keepWorldPosition the offset between centres is kept, so x 30 stays
    // 30 from the new parent's centre.
    Vec3 world = WorldPosition(e);
    Vec3 local = LocalPosition(e);
    item->setParentItem(p);
    item->setParent(p);
    if (keepWorldPosition) {
        SetWorldPosition(e, world);
    } else {
        SetLocalPosition(e, local);
    }
}

// Counts all direct child items, unnamed wrappers included, unlike lookups by name, which see
// through them. Child uses the same list, so indices from 0 to this count less one are valid
// there.
int QtToolkit::ChildCount(ElementId e) const {
    QQuickItem* c = Container(Item(e));
    return c ? static_cast<int>(c->childItems().size()) : 0;
}

ElementId QtToolkit::Child(ElementId e, int index) const {
    QQuickItem* c = Container(Item(e));
    if (!c) return kNoElement;
    const auto kids = c->childItems();
    if (index < 0 || index >= kids.size()) return kNoElement;
    return const_cast<QtToolkit*>(this)->Register(kids[index]);
}

int QtToolkit::SiblingIndex(ElementId e) const {
    QQuickItem* item = Item(e);
    if (!item || !item->parentItem()) return 0;
    return static_cast<int>(item->parentItem()->childItems().indexOf(item));
}

void QtToolkit::SetSiblingIndex(ElementId e, int index) {
    QQuickItem* item = Item(e);
    QQuickItem* p = item ? item->parentItem() : nullptr;
    if (!p) return;
    // The index counts places among the other siblings, so the item is taken out first. With A, B,
    // C, moving A to 1 leaves B, C and stacks A before C, giving B, A, C; index 2 or more puts it
    // after C, and a negative one puts it first.
    auto kids = p->childItems();
    kids.removeOne(item);
    if (kids.isEmpty()) return;
    index = std::clamp(index, 0, static_cast<int>(kids.size()));
    if (index >= kids.size()) {
        item->stackAfter(kids.last());
    } else {
        item->stackBefore(kids[index]);
    }
    // Positioners lay children out in this order, but only notice a new one when told.
    if (HasMethod(p, "forceLayout()")) QMetaObject::invokeMethod(p, "forceLayout");
}

void QtToolkit::SetActive(ElementId e, bool active) {
    // Hiding can wait for the page; showing makes it.
    if (!active && Defer(e, [this, e] { SetActive(e, false); })) return;
    Node* n = Get(e);
    if (!n) return;
    // The core's wish is kept apart from the item, because isVisible answers false whenever a
    // parent is hidden.
    n->mActive = active;
    n->mItem->setVisible(active);
}

bool QtToolkit::IsActive(ElementId e) const {
    Node* n = Get(e);
    if (!n) return false;
    if (n->mActive) return *n->mActive;
    // Qt reports only the effective flag; it is the item's own while its parent is shown.
    QQuickItem* p = n->mItem->parentItem();
    // Under a hidden parent the item's own flag cannot be told from outside, so an element the
    // core has not set counts as active.
    return (!p || p->isVisible()) ? n->mItem->isVisible() : true;
}

bool QtToolkit::IsActiveInHierarchy(ElementId e) const {
    QQuickItem* item = Item(e);
    return item && item->isVisible();
}

// Measured from the parent's centre to the item's centre, y up. In a 200 by 100 parent, a 40 by 20
// item at (10, 10) has its centre at (30, 20), so the result is (-70, 30). SetLocalPosition
// reverses this, and both depend on the current sizes.
Vec3 QtToolkit::LocalPosition(ElementId e) const {
    Node* n = Get(e);
    if (!n) return {};
    QQuickItem* item = n->mItem;
    QQuickItem* p = item->parentItem();
    double cx = item->x() + item->width() / 2, cy = item->y() + item->height() / 2;
    double pw = p ? p->width() : 0, ph = p ? p->height() : 0;
    return {static_cast<float>(cx - pw / 2), static_cast<float>(ph / 2 - cy), n->mZ};
}

void QtToolkit::SetLocalPosition(ElementId e, Vec3 pos) {
    Node* n = Get(e);
    if (!n) return;
    QQuickItem* item = n->mItem;
    QQuickItem* p = item->parentItem();
    double pw = p ? p->width() : 0, ph = p ? p->height() : 0;
    n->mZ = pos.z;
    item->setPosition(QPointF(pw / 2 + pos.x - item->width() / 2, ph / 2 - pos.y - item->height() / 2));
}

// mapToItem applies the rotation and scale of every ancestor below the root, so the result is
// where the centre really shows, counted from the root's centre. The z is the element's own and is
// not summed up the tree.
Vec3 QtToolkit::WorldPosition(ElementId e) const {
    Node* n = Get(e);
    if (!n || !mRoot) return {};
    QQuickItem* item = n->mItem;
    QPointF pt = item->mapToItem(mRoot, QPointF(item->width() / 2, item->height() / 2));
    return {static_cast<float>(pt.x() - mRoot->width() / 2), static_cast<float>(mRoot->height() / 2 - pt.y()), n->mZ};
}

void QtToolkit::SetWorldPosition(ElementId e, Vec3 w) {
    Node* n = Get(e);
    if (!n || !mRoot) return;
    QQuickItem* item = n->mItem;
    QQuickItem* p = item->parentItem();
    n->mZ = w.z;
    QPointF target(w.x + mRoot->width() / 2, mRoot->height() / 2 - w.y);
    // Takes the target back through the ancestors' transforms into the parent's coordinates.
    // Rotation and scale about the centre leave the centre in place, so subtracting half the size
    // then gives the item's position.
    QPointF local = p ? p->mapFromItem(mRoot, target) : target;
    item->setPosition(local - QPointF(item->width() / 2, item->height() / 2));
}

// On the first write the item's own rotation and uniform scale move into the transform, then are
// reset to 0 and 1, or they would apply twice. The rotation changes sign because the core counts
// the other way. Until then the getters read the item's own properties, so the look does not
// change at the handover.
CoreTransform* QtToolkit::TransformOf(Node& n) {
    if (!n.mTransform) {
        QQuickItem* item = n.mItem;
        auto* t = new CoreTransform(item);
        t->Set(static_cast<float>(-item->rotation()), static_cast<float>(item->scale()), static_cast<float>(item->scale()));
        item->setRotation(0);
        item->setScale(1);
        n.mTransform = t;
    }
    return n.mTransform;
}

Vec3 QtToolkit::LocalScale(ElementId e) const {
    Node* n = Get(e);
    if (!n) return {1, 1, 1};
    if (n->mTransform) return {n->mTransform->mSx, n->mTransform->mSy, n->mScaleZ};
    auto s = static_cast<float>(n->mItem->scale());
    return {s, s, n->mScaleZ};
}

void QtToolkit::SetLocalScale(ElementId e, Vec3 s) {
    Node* n = Get(e);
    if (!n) return;
    CoreTransform* t = TransformOf(*n);
    n->mScaleZ = s.z;
    t->Set(t->mRotation, s.x, s.y);
}

float QtToolkit::Rotation(ElementId e) const {
    Node* n = Get(e);
    if (!n) return 0;
    return n->mTransform ? n->mTransform->mRotation : static_cast<float>(-n->mItem->rotation());
}

void QtToolkit::SetRotation(ElementId e, float degrees) {
    Node* n = Get(e);
    if (!n) return;
    CoreTransform* t = TransformOf(*n);
    t->Set(degrees, t->mSx, t->mSy);
}

// Adds the rotation of every item up to but not including the root, unnamed wrappers too. It looks
// in mIds and does not call Register, so reading a rotation creates no nodes.
float QtToolkit::RotationUpFrom(QQuickItem* item) const {
    float r = 0;
    for (QQuickItem* it = item; it && it != mRoot; it = it->parentItem()) {
        auto found = mIds.constFind(it);
        Node* n = found != mIds.constEnd() ? Get(found.value()) : nullptr;
        r += (n && n->mTransform) ? n->mTransform->mRotation : static_cast<float>(-it->rotation());
    }
    return r;
}

float QtToolkit::WorldRotation(ElementId e) const { return RotationUpFrom(Item(e)); }

void QtToolkit::SetWorldRotation(ElementId e, float degrees) {
    QQuickItem* item = Item(e);
    if (!item) return;
    // The ancestors' share is taken off: with parents turned by 30 in all, a world rotation of 90
    // is stored as 60.
    SetRotation(e, degrees - RotationUpFrom(item->parentItem()));
}

Vec2 QtToolkit::Size(ElementId e) const {
    QQuickItem* item = Item(e);
    return item ? Vec2{static_cast<float>(item->width()), static_cast<float>(item->height())} : Vec2{};
}

void QtToolkit::SetSize(ElementId e, Vec2 size) {
    QQuickItem* item = Item(e);
    if (!item) return;
    // Half of each difference goes to either side. Widening an item at x 100 from 50 to 70 gives
    // dw 20: it moves to x 90, so its centre stays at 125, and a child moves 10 to the right
    // inside it. A flickable's children are left alone, as moving its content item would scroll
    // it.
    const double dw = size.x - item->width(), dh = size.y - item->height();
    if (dw == 0 && dh == 0) return;
    // Sizes change about the centre and children keep their offsets from it. Children move
    // first: those anchored to this item are then put right again by the resize itself.
    if (!IsFlickable(item)) {
        for (QQuickItem* c : item->childItems()) c->setPosition(c->position() + QPointF(dw / 2, dh / 2));
    }
    item->setPosition(item->position() - QPointF(dw / 2, dh / 2));
    item->setSize(QSizeF(size.x, size.y));
}

ui::Color QtToolkit::GetColor(ElementId e) const {
    QQuickItem* item = Item(e);
    if (!item) return {};
    // A tint wins over a color when the item has both, and SetColor chooses in the same order, so
    // a read returns what was written. An item with neither reads as white.
    const char* prop = HasProperty(item, "tint") ? "tint" : HasProperty(item, "color") ? "color" : nullptr;
    if (!prop) return ui::Color::White();
    QColor c = item->property(prop).value<QColor>();
    return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()),
            static_cast<float>(c.alphaF())};
}

void QtToolkit::SetColor(ElementId e, ui::Color c) {
    if (Defer(e, [this, e, c] { SetColor(e, c); })) return;
    QQuickItem* item = Item(e);
    if (!item) return;
    if (HasProperty(item, "tint")) {
        item->setProperty("tint", ToQColor(c));
    } else if (HasProperty(item, "color")) {
        item->setProperty("color", ToQColor(c));
    }
}

std::string QtToolkit::Picture(ElementId e) const {
    QQuickItem* item = Item(e);
    return item && HasProperty(item, "picture") ? item->property("picture").toString().toStdString() : std::string();
}

void QtToolkit::SetPicture(ElementId e, std::string_view picture) {
    // The queued lambda keeps its own string, since the caller's view may be gone by the time the
    // page is made.
    if (Defer(e, [this, e, picture = std::string(picture)] { SetPicture(e, picture); })) return;
    QQuickItem* item = Item(e);
    if (item && HasProperty(item, "picture")) item->setProperty("picture", Q(picture));
}

// An element that is missing reads as 0, while one without a fill property counts as full.
float QtToolkit::Fill(ElementId e) const {
    QQuickItem* item = Item(e);
    if (!item) return 0;
    return HasProperty(item, "fill") ? ToFloat(item->property("fill"), 1) : 1.0f;
}

void QtToolkit::SetFill(ElementId e, float fill) {
    if (Defer(e, [this, e, fill] { SetFill(e, fill); })) return;
    QQuickItem* item = Item(e);
    if (item && HasProperty(item, "fill")) item->setProperty("fill", static_cast<double>(std::clamp(fill, 0.0f, 1.0f)));
}

// Returns the core's own markup and not the converted text: after SetText with
// "<size=20>Hi</size>" the item holds a span, but the answer is still the original string.
std::string QtToolkit::Text(ElementId e) const {
    Node* n = Get(e);
    if (!n) return {};
    // The core's own words while they are still on screen; once a person has typed over them
    // (a field the core does not follow as it changes), what is there now.
    if (n->mHasText && (!n->mItem || n->mItem->property("text").toString() == n->mShownText)) return n->mText;
    return HasProperty(n->mItem, "text") ? n->mItem->property("text").toString().toStdString() : std::string();
}

void QtToolkit::SetText(ElementId e, std::string_view text) {
    if (Defer(e, [this, e, text = std::string(text)] { SetText(e, text); })) return;
    Node* n = Get(e);
    if (!n || !HasProperty(n->mItem, "text")) return;
    n->mText = std::string(text);
    n->mHasText = true;
    QString shown;
    bool rich = ToQtRichText(text, shown);
    n->mShownText = shown;
    // Set before the text, so the new string is not shown for a moment in the wrong format.
    if (HasProperty(n->mItem, "textFormat")) n->mItem->setProperty("textFormat", rich ? 1 /* RichText */ : 0 /* PlainText */);
    // The core's own writes are not typing: no text-changed report (as in the in-memory scene).
    ++mCoreDepth;
    // With the handler taken out, the change signal finds none in Dispatch and returns before it
    // clears mHasText, so Text() still gives the core's string. The node is looked up again
    // afterwards because the write can run QML code that removes the element.
    auto handler = std::move(n->mOnText);
    n->mItem->setProperty("text", shown);
    if (Node* again = Get(e)) again->mOnText = std::move(handler);
    --mCoreDepth;
}

// Skips tag conversion altogether, so "<b>" appears as those three characters. The handler is held
// back during the write as in SetText.
void QtToolkit::SetPlainText(ElementId e, std::string_view text) {
    if (Defer(e, [this, e, text = std::string(text)] { SetPlainText(e, text); })) return;
    Node* n = Get(e);
    if (!n || !HasProperty(n->mItem, "text")) return;
    n->mText = std::string(text);
    n->mHasText = true;
    n->mShownText = Q(text);
    if (HasProperty(n->mItem, "textFormat")) n->mItem->setProperty("textFormat", 0 /* PlainText */);
    ++mCoreDepth;
    auto handler = std::move(n->mOnText);
    n->mItem->setProperty("text", Q(text));
    if (Node* again = Get(e)) again->mOnText = std::move(handler);
    --mCoreDepth;
}

bool QtToolkit::Interactable(ElementId e) const {
    QQuickItem* item = Item(e);
    if (!item) return false;
    return HasProperty(item, "interactable") ? item->property("interactable").toBool() : item->isEnabled();
}

void QtToolkit::SetInteractable(ElementId e, bool on) {
    if (Defer(e, [this, e, on] { SetInteractable(e, on); })) return;
    QQuickItem* item = Item(e);
    if (!item) return;
    if (HasProperty(item, "interactable")) {
        item->setProperty("interactable", on);
    } else {
        item->setEnabled(on);
    }
}

void QtToolkit::SetOnClick(ElementId e, std::function<void()> fn) {
    if (Defer(e, [this, e, fn] { SetOnClick(e, fn); })) return;
    Node* n = Get(e);
    if (!n) return;
    // An empty function makes CanClick false, which switches the button off without removing its
    // relay.
    n->mOnClick = std::move(fn);
    Connect(*n, Signal::Click);
}

float QtToolkit::Value(ElementId e) const {
    QQuickItem* item = Item(e);
    return item && HasProperty(item, "value") ? ToFloat(item->property("value"), 0) : 0.0f;
}

void QtToolkit::SetValue(ElementId e, float v) {
    if (Defer(e, [this, e, v] { SetValue(e, v); })) return;
    QQuickItem* item = Item(e);
    if (!item || !HasProperty(item, "value")) return;
    // An item without from and to falls back to v itself, so nothing is clamped. Taking min and
    // max of the two allows a reversed range: from 10 to 0, a v of 12 becomes 10. The handler is
    // not held back here as in SetText, so a changed value can run it.
    float lo = ToFloat(item->property("from"), v), hi = ToFloat(item->property("to"), v);
    item->setProperty("value", static_cast<double>(std::clamp(v, std::min(lo, hi), std::max(lo, hi))));
}

void QtToolkit::SetRange(ElementId e, float min, float max) {
    if (Defer(e, [this, e, min, max] { SetRange(e, min, max); })) return;
    QQuickItem* item = Item(e);
    if (!item || !HasProperty(item, "from")) return;
    item->setProperty("from", static_cast<double>(min));
    item->setProperty("to", static_cast<double>(max));
    // The value is read after both ends are in place, since the item may have adjusted it itself.
    // A value of 8 with a new range of 0 to 5 is written as 5; one already inside is not written
    // again.
    float v = Value(e);
    float clamped = std::clamp(v, std::min(min, max), std::max(min, max));
    if (clamped != v) item->setProperty("value", static_cast<double>(clamped));
}

void QtToolkit::SetOnValueChanged(ElementId e, std::function<void(float)> fn) {
    if (Defer(e, [this, e, fn] { SetOnValueChanged(e, fn); })) return;
    Node* n = Get(e);
    if (!n) return;
    n->mOnValue = std::move(fn);
    Connect(*n, Signal::Value);
}

bool QtToolkit::IsOn(ElementId e) const {
    QQuickItem* item = Item(e);
    return item && HasProperty(item, "checked") && item->property("checked").toBool();
}

void QtToolkit::SetIsOn(ElementId e, bool on) {
    if (Defer(e, [this, e, on] { SetIsOn(e, on); })) return;
    QQuickItem* item = Item(e);
    if (item && HasProperty(item, "checked")) item->setProperty("checked", on);
}

void QtToolkit::SetOnToggled(ElementId e, std::function<void(bool)> fn) {
    if (Defer(e, [this, e, fn] { SetOnToggled(e, fn); })) return;
    Node* n = Get(e);
    if (!n) return;
    n->mOnToggle = std::move(fn);
    Connect(*n, Signal::Toggle);
}

void QtToolkit::SetOnTextChanged(ElementId e, std::function<void(const std::string&)> fn) {
    if (Defer(e, [this, e, fn] { SetOnTextChanged(e, fn); })) return;
    Node* n = Get(e);
    if (!n) return;
    n->mOnText = std::move(fn);
    Connect(*n, Signal::Text);
}

// The fraction is the distance scrolled over the distance that can be scrolled. With 1000 of
// content in a height of 400, origin 0 and contentY 150, that is 150 / 600 = 0.25, returned as
// 0.75. The origin matters because a ListView can move it away from 0. Content that fits reads as
// top or left.
float QtToolkit::ScrollPosition(ElementId e, bool vertical) const {
    QQuickItem* item = Item(e);
    if (!item || !IsFlickable(item)) return vertical ? 1.0f : 0.0f;
    const char* pos = vertical ? "contentY" : "contentX";
    const char* origin = vertical ? "originY" : "originX";
    double extent = item->property(vertical ? "contentHeight" : "contentWidth").toDouble() - (vertical ? item->height() : item->width());
    if (extent <= 0) return vertical ? 1.0f : 0.0f;
    double f = std::clamp((item->property(pos).toDouble() - item->property(origin).toDouble()) / extent, 0.0, 1.0);
    // Vertical positions count from the bottom: 1 is the top of the content.
    return static_cast<float>(vertical ? 1.0 - f : f);
}

void QtToolkit::SetScrollPosition(ElementId e, bool vertical, float p) {
    QQuickItem* item = Item(e);
    if (!item || !IsFlickable(item)) return;
    double f = std::clamp(static_cast<double>(p), 0.0, 1.0);
    if (vertical) f = 1.0 - f;
    // The reverse of ScrollPosition: 0.75 turns into 0.25 of 600, so contentY becomes the origin
    // plus 150. Content smaller than the view has a negative extent, which is raised to 0 and puts
    // it at the origin.
    double extent = item->property(vertical ? "contentHeight" : "contentWidth").toDouble() - (vertical ? item->height() : item->width());
    double origin = item->property(vertical ? "originY" : "originX").toDouble();
    item->setProperty(vertical ? "contentY" : "contentX", origin + std::max(0.0, extent) * f);
}

// An item with a `groupAlpha` property fades only what it binds to it (a window whose own
// show-board button must stay visible while the rest fades out); any other item fades whole.
float QtToolkit::Alpha(ElementId e) const {
    QQuickItem* item = Item(e);
    if (!item) return 1.0f;
    return static_cast<float>(HasProperty(item, "groupAlpha") ? item->property("groupAlpha").toDouble() : item->opacity());
}

void QtToolkit::SetAlpha(ElementId e, float alpha) {
    if (Defer(e, [this, e, alpha] { SetAlpha(e, alpha); })) return;
    QQuickItem* item = Item(e);
    if (!item) return;
    const double a = std::clamp(static_cast<double>(alpha), 0.0, 1.0);
    if (HasProperty(item, "groupAlpha")) {
        item->setProperty("groupAlpha", a);
    } else {
        item->setOpacity(a);
    }
}

// The result is 0 for a missing element, for an item without play() and for one without a length
// property, so a caller waiting for the clip does not wait at all.
double QtToolkit::PlayClip(ElementId e) {
    QQuickItem* item = Item(e);
    if (!item || !HasMethod(item, "play()")) return 0;
    QMetaObject::invokeMethod(item, "play");
    return std::max(0.0, item->property("length").toDouble());
}

void QtToolkit::StopClip(ElementId e) {
    QQuickItem* item = Item(e);
    if (item && HasMethod(item, "stop()")) QMetaObject::invokeMethod(item, "stop");
}

void QtToolkit::ForceLayout(ElementId e) {
    QQuickItem* item = Item(e);
    if (!item) return;
    std::vector<QQuickItem*> subtree;
    // Parents come first in this list, so the backward walk reaches every child before its parent.
    CollectSubtree(item, subtree);
    // Children first, so a positioner sees its children's final sizes.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        if (HasMethod(*it, "forceLayout()")) QMetaObject::invokeMethod(*it, "forceLayout");
        (*it)->ensurePolished();
    }
}

Vec2 QtToolkit::ScreenSize() const {
    QQuickWindow* w = mRoot ? mRoot->window() : nullptr;
    if (!w || w->width() <= 0 || w->height() <= 0) return {1080, 1920};
    double dpr = w->effectiveDevicePixelRatio();
    // The window's size is in logical units; multiplied by the pixel ratio it is in device pixels,
    // so 540 by 960 at a ratio of 2 gives 1080 by 1920. The fixed size above stands in until there
    // is a window with a size.
    return {static_cast<float>(w->width() * dpr), static_cast<float>(w->height() * dpr)};
}

// The relay is hooked up once per element and signal and stays when handlers are swapped, because
// Dispatch looks up the current handler at the time of the signal.
void QtToolkit::Connect(Node& n, Signal s) {
    auto& relay = n.mRelays[static_cast<std::size_t>(s)];
    if (relay) return;
    QQuickItem* item = n.mItem;
    relay = new SignalRelay(this, n.mId, static_cast<int>(s));
    const QMetaMethod fire = relay->metaObject()->method(relay->metaObject()->indexOfSlot("Fire()"));
    switch (s) {
    case Signal::Click: {
        // Matches a clicked signal without arguments. On an item that has none, no connection is
        // made, yet Click can still run the handler, as it calls Dispatch directly.
        int index = item->metaObject()->indexOfSignal("clicked()");
        if (index >= 0) QObject::connect(item, item->metaObject()->method(index), relay, fire);
        break;
    }
    case Signal::Value:
        // Finds the property's change signal through QML, so its name need not be known here.
        QQmlProperty(item, "value").connectNotifySignal(relay, SLOT(Fire()));
        break;
    case Signal::Toggle:
        QQmlProperty(item, "checked").connectNotifySignal(relay, SLOT(Fire()));
        break;
    case Signal::Text:
        QQmlProperty(item, "text").connectNotifySignal(relay, SLOT(Fire()));
        break;
    }
}

// A handler that sets off another signal runs the second one directly, between the same pair of
// hooks. QtFrameDriver uses the hooks to bring game time up to now before the handler and to
// choose frames, a timer or sleep after it.
void QtToolkit::RunInput(const std::function<void()>& fn) {
    if (mCoreDepth > 0) {
        fn();
        return;
    }
    if (mBeforeInput) mBeforeInput();
    ++mCoreDepth;
    fn();
    --mCoreDepth;
    if (mAfterInput) mAfterInput();
}

void QtToolkit::Dispatch(ElementId e, Signal s) {
    Node* n = Get(e);
    if (!n) return;
    switch (s) {
    case Signal::Click:
        // Tested before RunInput too, so a click that does nothing does not run the input hooks.
        if (!CanClick(e)) return;
        RunInput([this, e] {
            // Re-checked: bringing game time up to date may have hidden or replaced the button.
            if (!CanClick(e)) return;
            auto fn = Get(e)->mOnClick; // the handler may replace or destroy itself
            fn();
        });
        break;
    case Signal::Value: {
        // Copied because the handler may replace itself or destroy the element while it runs,
        // which would free the node and the function in it. For the same reason n is not used
        // after RunInput.
        auto fn = n->mOnValue;
        if (!fn) return;
        // Read before the hooks run, so the handler gets the value that caused the signal even if
        // the catching up changes it.
        float v = Value(e);
        RunInput([&] { fn(v); });
        break;
    }
    case Signal::Toggle: {
        auto fn = n->mOnToggle;
        if (!fn) return;
        bool on = IsOn(e);
        RunInput([&] { fn(on); });
        break;
    }
    case Signal::Text: {
        auto fn = n->mOnText;
        if (!fn) return;
        std::string text = n->mItem->property("text").toString().toStdString();
        // The person's typing replaces what the core last wrote, so Text() reads the field again.
        n->mHasText = false;
        RunInput([&] { fn(text); });
        break;
    }
    }
}

// The item's visible flag includes its parents, so a button on a hidden page is refused. Both real
// clicks and Click pass this test.
bool QtToolkit::CanClick(ElementId e) const {
    Node* n = Get(e);
    return n && n->mOnClick && n->mItem->isVisible() && Interactable(e);
}

bool QtToolkit::Click(ElementId e) {
    if (!CanClick(e)) return false;
    Dispatch(e, Signal::Click);
    return true;
}

// Walks the live tree without making pages or recording missing paths, so a path into a page not
// yet made just returns false.
bool QtToolkit::Click(std::string_view path) {
    QQuickItem* cur = mRoot;
    for (std::string_view part : Split(path)) {
        cur = cur ? FindNamed(cur, Q(part)) : nullptr;
    }
    return cur && Click(Register(cur));
}

// Replaces both hooks; empty functions remove them, as the frame driver does when it is destroyed.
void QtToolkit::SetInputHooks(std::function<void()> before, std::function<void()> after) {
    mBeforeInput = std::move(before);
    mAfterInput = std::move(after);
}

// Returns true once at least one known tag has been converted. Anything else in angle brackets
// stays as text: "a<b & <b>x</b>" becomes "a&lt;b &amp; <b>x</b>", since the first bracket runs up
// to "b & <b", which is no tag.
bool QtToolkit::ToQtRichText(std::string_view text, QString& out) {
    out.clear();
    bool rich = false;
    // Escaping comes first, so the break tags put in for newlines are not escaped themselves; rich
    // text would otherwise fold a newline into a space.
    auto escape = [](QString s) { return s.toHtmlEscaped().replace('\n', "<br/>"); };
    std::size_t i = 0;
    std::string pending; // text since the last tag, escaped once a tag proves the text rich
    while (i < text.size()) {
        if (text[i] == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                QString html;
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "u" || tag == "/u") {
                    html = "<" + Q(tag) + ">";
                } else if (tag == "lt") {
                    html = QStringLiteral("&lt;"); // a '<' of text a person typed (LiteralInMarkup)
                } else if (tag.substr(0, 5) == "size=") {
                    // Quotes around the number are allowed. A size that is not a number or not
                    // above 0 leaves html empty, so the tag is shown as written.
                    bool ok = false;
                    double px = Q(tag.substr(5)).trimmed().remove('"').toDouble(&ok);
                    if (ok && px > 0) html = QStringLiteral("<span style=\"font-size:%1px\">").arg(px);
                } else if (tag == "/size" || tag == "/color") {
                    html = tag == "/size" ? QStringLiteral("</span>") : QStringLiteral("</font>");
                } else if (tag.substr(0, 6) == "color=") {
                    // Takes the names and hex forms QColor knows and writes them out in hex, so
                    // "red" becomes "#ff0000". An unknown color leaves the tag as text.
                    QColor c(Q(tag.substr(6)).trimmed().remove('"'));
                    if (c.isValid()) html = QStringLiteral("<font color=\"%1\">").arg(c.name());
                }
                if (!html.isEmpty()) {
                    out += escape(Q(pending));
                    pending.clear();
                    out += html;
                    rich = true;
                    i = close + 1;
                    continue;
                }
            }
        }
        // Going byte by byte is fine for UTF-8: a '<' or '>' byte does not occur inside a longer
        // character, and pending is converted as a whole.
        pending += text[i];
        ++i;
    }
    if (!rich) {
        // Left unescaped, because the caller shows this result as plain text, where "&lt;" would
        // appear literally.
        out = Q(text);
        return false;
    }
    out += escape(Q(pending));
    return true;
}

} // namespace platform::qt

#include "QtToolkit.moc"
