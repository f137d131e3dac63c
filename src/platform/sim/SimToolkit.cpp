/*
 * Keeps a scene as a tree of nodes in memory and answers every lookup by creating what is missing,
 * so callers never have to build the scene first. Element ids resolve through Get, and an unknown
 * or destroyed id gives a default value or does nothing. A lookup goes through Walk, which may
 * call NewNode, and then Record notes the path. Setters of position, rotation, scale and parent
 * clear cached world transforms through MovedFrom, and World works them out again on the next
 * read. Handlers run synchronously inside the call that triggers them.
 */
#include "platform/sim/SimToolkit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::sim {

using ui::ElementId;
using ui::kNoElement;
using ui::Vec2;
using ui::Vec3;

namespace {

// Turns v about the z axis, counterclockwise with y up, and leaves z alone: (10, 0, 5) by 90
// degrees gives about (0, 10, 5). Zero degrees returns v itself, so unrotated positions pick up no
// rounding error.
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    double r = degrees * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c), v.z};
}

} // namespace

// The order of these two calls fixes the ids: the root must come second to get id 1, which Find,
// PathOf, Destroy and SetParent use as a literal.
SimToolkit::SimToolkit() {
    NewNode(kNoElement, ""); // id 0 is "no element": never handed out
    NewNode(kNoElement, ""); // the root
}

// With 256 nodes to a chunk, id 300 is slot 44 of chunk 1. Ids are not reused after Destroy, so an
// old handle finds a dead node and reads as null instead of reaching a newer element.
SimToolkit::Node* SimToolkit::Get(ElementId e) {
    if (e == kNoElement || e >= mNodeCount) return nullptr;
    Node& n = mNodes[e / kNodesPerChunk][e % kNodesPerChunk];
    return n.mAlive ? &n : nullptr;
}

const SimToolkit::Node* SimToolkit::Get(ElementId e) const {
    if (e == kNoElement || e >= mNodeCount) return nullptr;
    const Node& n = mNodes[e / kNodesPerChunk][e % kNodesPerChunk];
    return n.mAlive ? &n : nullptr;
}

// The root counts as alive, so a new toolkit reports 1.
std::size_t SimToolkit::NodeCount() const {
    std::size_t alive = 0;
    for (ElementId e = 1; e < mNodeCount; ++e) alive += Get(e) != nullptr;
    return alive;
}

ElementId SimToolkit::NewNode(ElementId parent, std::string_view name) {
    // A chunk is added exactly when the count reaches a multiple of 256, which keeps mNodes.back()
    // the chunk that holds the next id. Growing mNodes moves only the chunk pointers, so Node
    // pointers held by callers stay valid.
    if (mNodeCount % kNodesPerChunk == 0) mNodes.push_back(std::make_unique<Node[]>(kNodesPerChunk));
    Node* n = &mNodes.back()[mNodeCount % kNodesPerChunk];
    n->mId = static_cast<ElementId>(mNodeCount++);
    n->mName = std::string(name);
    n->mParent = parent;
    ElementId id = n->mId;
    if (Node* p = Get(parent)) {
        // Points at the nearest enclosing instance: a direct child of an instance takes that
        // instance's id, and deeper nodes copy the value from their parent. Nodes outside any
        // template keep kNoElement.
        n->mTemplateRoot = p->mTemplate.empty() ? p->mTemplateRoot : p->mId;
        p->mChildren.push_back(id);
    }
    return id;
}

// Climbs from the element to the root and joins the names in reverse. The root's own name is left
// out, so the root gives an empty path, as does a destroyed element.
std::string SimToolkit::PathOf(ElementId e) const {
    std::vector<std::string> parts;
    for (const Node* n = Get(e); n && n->mId != 1; n = Get(n->mParent)) parts.push_back(n->mName);
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    return out;
}

// An instance answers with its own template even when it sits inside another one; other nodes
// answer with the instance they were created under, or an empty string if there was none.
std::string SimToolkit::TemplateOf(ElementId e) const {
    const Node* n = Get(e);
    if (!n) return {};
    if (!n->mTemplate.empty()) return n->mTemplate;
    const Node* root = Get(n->mTemplateRoot);
    return root ? root->mTemplate : std::string();
}

void SimToolkit::Record(ElementId e) {
    if (!mRecordsPaths) return;
    Node* n = Get(e);
    // Looking up the same element again costs no path building until some name or parent changes.
    // New nodes hold 0 while mPathsVersion starts at 1, so their first lookup is recorded.
    if (!n || n->mRecordedAt == mPathsVersion) return;
    n->mRecordedAt = mPathsVersion;
    if (n->mTemplateRoot == kNoElement) {
        mTouched.insert(PathOf(e));
        return;
    }
    // Below a template instance: record the path relative to the template.
    std::vector<std::string> parts;
    const Node* cur = n;
    while (cur && cur->mId != n->mTemplateRoot) {
        parts.push_back(cur->mName);
        cur = Get(cur->mParent);
    }
    // The climb ends with cur null when the element has been moved out from under the instance it
    // was created in; "?" then takes the place of the template name.
    std::string out = cur ? cur->mTemplate : std::string("?");
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += "/" + *it;
    mTouched.insert(out);
}

// Follows the path one part at a time, creating parts that don't exist. Empty parts are skipped,
// so "Menu//Play" and "/Menu/Play/" both lead to Play under Menu. Among siblings with the same
// name the first in child order wins.
ElementId SimToolkit::Walk(ElementId from, std::string_view path) {
    ElementId cur = from;
    std::size_t start = 0;
    while (start <= path.size() && Get(cur)) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!part.empty()) {
            Node* n = Get(cur);
            ElementId next = kNoElement;
            for (ElementId c : n->mChildren) {
                const Node* cn = Get(c);
                if (cn && cn->mName == part) {
                    next = c;
                    break;
                }
            }
            if (next == kNoElement) next = NewNode(cur, part);
            cur = next;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return cur;
}

// Only the element at the end of the path is recorded, not the parents passed or created on the
// way. An empty path gives the root.
ElementId SimToolkit::Find(std::string_view path) {
    ElementId e = Walk(1, path);
    Record(e);
    return e;
}

ElementId SimToolkit::FindChild(ElementId parent, std::string_view path) {
    if (!Get(parent)) return kNoElement;
    ElementId e = Walk(parent, path);
    Record(e);
    return e;
}

// Makes a new node on each call, even if a sibling already has that name. The instance starts
// without children; they appear as FindChild asks for them.
ElementId SimToolkit::Instantiate(std::string_view templateName, ElementId parent, std::string_view name) {
    if (!Get(parent)) return kNoElement;
    if (mRecordsPaths) mTouched.insert(std::string(templateName));
    ElementId e = NewNode(parent, name);
    ++mControlChanges;
    Node* n = Get(e);
    n->mTemplate = std::string(templateName);
    // NewNode may have set this from an outer instance. Clearing it makes Record note the instance
    // itself by its full scene path, while nodes below it are noted relative to its template.
    n->mTemplateRoot = kNoElement;
    return e;
}

void SimToolkit::Unlink(ElementId e) {
    Node* n = Get(e);
    if (!n) return;
    if (Node* p = Get(n->mParent)) std::erase(p->mChildren, e);
    MovedFrom(*n);
    // The whole subtree's paths change with this one link, so one step of the version makes all of
    // them due for recording again.
    ++mPathsVersion;
    n->mParent = kNoElement;
}

void SimToolkit::Destroy(ElementId e) {
    Node* n = Get(e);
    // The root stays for the toolkit's whole life, since absolute lookups start from it.
    if (!n || e == 1) return;
    Unlink(e);
    ++mControlChanges;
    std::vector<ElementId> stack{e};
    while (!stack.empty()) {
        ElementId cur = stack.back();
        stack.pop_back();
        if (Node* c = Get(cur)) {
            stack.insert(stack.end(), c->mChildren.begin(), c->mChildren.end());
            c->mAlive = false;
            // A dead node keeps its slot until the toolkit goes, so its handlers are dropped here
            // to release whatever they captured.
            c->mOnClick = nullptr;
            c->mOnValue = nullptr;
            c->mOnToggle = nullptr;
            c->mOnText = nullptr;
        }
    }
}

std::string SimToolkit::NameOf(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mName : std::string();
}

void SimToolkit::SetName(ElementId e, std::string_view name) {
    if (Node* n = Get(e)) {
        n->mName = std::string(name);
        ++mPathsVersion;
    }
}

ElementId SimToolkit::Parent(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mParent : kNoElement;
}

// Puts the element last among the new parent's children, also when that is the parent it already
// had. With keepWorldPosition only the position is held; local rotation and scale stay as they are
// and combine with the new ancestors.
void SimToolkit::SetParent(ElementId e, ElementId parent, bool keepWorldPosition) {
    Node* n = Get(e);
    Node* p = Get(parent);
    if (!n || !p || e == 1) return;
    // Refuse cycles: the new parent must not be below the element.
    for (const Node* a = p; a; a = Get(a->mParent)) {
        if (a->mId == e) return;
    }
    // Must be read before Unlink, while the old ancestors still count. With plain parents at x =
    // 10 and x = 20, a child at local 5 has world 15 and ends up at local -5.
    Vec3 world = WorldPosition(e);
    Unlink(e);
    ++mControlChanges;
    n->mParent = parent;
    p->mChildren.push_back(e);
    MovedFrom(*n);
    if (keepWorldPosition) SetWorldPosition(e, world);
}

int SimToolkit::ChildCount(ElementId e) const {
    const Node* n = Get(e);
    return n ? static_cast<int>(n->mChildren.size()) : 0;
}

ElementId SimToolkit::Child(ElementId e, int index) const {
    const Node* n = Get(e);
    if (!n || index < 0 || index >= static_cast<int>(n->mChildren.size())) return kNoElement;
    return n->mChildren[static_cast<std::size_t>(index)];
}

int SimToolkit::SiblingIndex(ElementId e) const {
    const Node* n = Get(e);
    const Node* p = n ? Get(n->mParent) : nullptr;
    if (!p) return 0;
    auto it = std::find(p->mChildren.begin(), p->mChildren.end(), e);
    return static_cast<int>(it - p->mChildren.begin());
}

// The index counts positions after the element has been taken out: moving A to 1 in A, B, C gives
// B, A, C. Values out of range go to the nearest end.
void SimToolkit::SetSiblingIndex(ElementId e, int index) {
    Node* n = Get(e);
    Node* p = n ? Get(n->mParent) : nullptr;
    if (!p) return;
    std::erase(p->mChildren, e);
    index = std::clamp(index, 0, static_cast<int>(p->mChildren.size()));
    p->mChildren.insert(p->mChildren.begin() + index, e);
}

void SimToolkit::SetActive(ElementId e, bool active) {
    Node* n = Get(e);
    // Setting the state it already has must not move mControlChanges, or watchers would look again
    // for nothing.
    if (!n || n->mActive == active) return;
    n->mActive = active;
    ++mControlChanges;
}
bool SimToolkit::IsActive(ElementId e) const {
    const Node* n = Get(e);
    return n && n->mActive;
}
bool SimToolkit::IsActiveInHierarchy(ElementId e) const {
    const Node* n = Get(e);
    if (!n) return false;
    for (; n; n = Get(n->mParent)) {
        if (!n->mActive) return false;
    }
    return true;
}

Vec3 SimToolkit::LocalPosition(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mPos : Vec3{};
}
void SimToolkit::SetLocalPosition(ElementId e, Vec3 p) {
    if (Node* n = Get(e)) {
        MovedFrom(*n);
        n->mPos = p;
    }
}

Vec3 SimToolkit::WorldScale(const Node& n) const { return World(n).mWorldScale; }

// Returns n itself with its cached world fields filled in; they are mutable, so const readers can
// do this.
const SimToolkit::Node& SimToolkit::World(const Node& n) const {
    if (n.mWorldValid) return n;
    const Node* p = Get(n.mParent);
    // The parent is brought up to date first, both because its values are used below and because
    // MovedFrom relies on a valid node having only valid ancestors.
    if (p) World(*p);
    // Folded from the node upwards, as a walk over the ancestors adds them up.
    Vec3 s = n.mScale;
    float r = 0;
    for (const Node* a = &n; a; a = Get(a->mParent)) {
        if (a != &n) s = {s.x * a->mScale.x, s.y * a->mScale.y, s.z * a->mScale.z};
        r += a->mRot;
    }
    n.mWorldScale = s;
    n.mWorldRot = r;
    if (!p) {
        n.mWorldPos = n.mPos;
    } else {
        const Vec3 ps = p->mWorldScale;
        // The parent's scale applies before its rotation. With a parent at (100, 0), scale 2,
        // turned 90 degrees, a child at (10, 0) becomes (20, 0), then (0, 20), and lands at (100,
        // 20).
        const Vec3 scaled{n.mPos.x * ps.x, n.mPos.y * ps.y, n.mPos.z * ps.z};
        n.mWorldPos = p->mWorldPos + Rotate(scaled, p->mWorldRot);
    }
    n.mWorldValid = true;
    return n;
}

void SimToolkit::MovedFrom(Node& n) {
    // An invalid node cannot have valid descendants, so the work ends here. Repeated moves without
    // a read in between therefore cost almost nothing, however large the subtree.
    if (!n.mWorldValid) return;
    std::vector<Node*> stack{&n};
    while (!stack.empty()) {
        Node* cur = stack.back();
        stack.pop_back();
        cur->mWorldValid = false;
        for (ElementId c : cur->mChildren) {
            Node* cn = Get(c);
            if (cn && cn->mWorldValid) stack.push_back(cn);
        }
    }
}

Vec3 SimToolkit::WorldPosition(ElementId e) const {
    const Node* n = Get(e);
    return n ? World(*n).mWorldPos : Vec3{};
}

// Undoes World's steps in reverse: subtract the parent's position, turn back, divide by its scale.
// World (100, 20) under a parent at (100, 0), scale 2, turned 90 degrees gives local (10, 0). An
// axis whose parent scale is 0 has no inverse and gets 0.
void SimToolkit::SetWorldPosition(ElementId e, Vec3 w) {
    Node* n = Get(e);
    if (!n) return;
    const Node* p = Get(n->mParent);
    MovedFrom(*n);
    if (!p) {
        n->mPos = w;
        return;
    }
    const Node& pw = World(*p);
    Vec3 ps = pw.mWorldScale;
    Vec3 local = Rotate(w - pw.mWorldPos, -pw.mWorldRot);
    n->mPos = {ps.x != 0 ? local.x / ps.x : 0, ps.y != 0 ? local.y / ps.y : 0, ps.z != 0 ? local.z / ps.z : 0};
}

Vec3 SimToolkit::LocalScale(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mScale : Vec3{1, 1, 1};
}
void SimToolkit::SetLocalScale(ElementId e, Vec3 s) {
    if (Node* n = Get(e)) {
        MovedFrom(*n);
        n->mScale = s;
    }
}
float SimToolkit::Rotation(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mRot : 0.0f;
}
void SimToolkit::SetRotation(ElementId e, float degrees) {
    if (Node* n = Get(e)) {
        MovedFrom(*n);
        n->mRot = degrees;
    }
}
float SimToolkit::WorldRotation(ElementId e) const {
    const Node* n = Get(e);
    return n ? World(*n).mWorldRot : 0.0f;
}
void SimToolkit::SetWorldRotation(ElementId e, float degrees) {
    Node* n = Get(e);
    if (!n) return;
    // World rotation is a plain sum of degrees, so the local part is the difference: 90 wanted
    // under a parent at 30 stores 60. Nothing is wrapped at 360.
    const float parent = Get(n->mParent) ? WorldRotation(n->mParent) : 0.0f;
    MovedFrom(*n);
    n->mRot = degrees - parent;
}
Vec2 SimToolkit::Size(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mSize : Vec2{};
}
void SimToolkit::SetSize(ElementId e, Vec2 size) {
    if (Node* n = Get(e)) n->mSize = size;
}

ui::Color SimToolkit::GetColor(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mColor : ui::Color{};
}
void SimToolkit::SetColor(ElementId e, ui::Color c) {
    if (Node* n = Get(e)) n->mColor = c;
}
std::string SimToolkit::Picture(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mPicture : std::string();
}
void SimToolkit::SetPicture(ElementId e, std::string_view picture) {
    if (Node* n = Get(e)) n->mPicture = std::string(picture);
}
float SimToolkit::Fill(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mFill : 0.0f;
}
void SimToolkit::SetFill(ElementId e, float fill) {
    if (Node* n = Get(e)) n->mFill = std::clamp(fill, 0.0f, 1.0f);
}
std::string SimToolkit::Text(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mText : std::string();
}
void SimToolkit::SetText(ElementId e, std::string_view text) {
    Node* n = Get(e);
    if (!n) return;
    n->mText = std::string(text);
    // Reported on every call, even if the text is the same as before. The element's own text
    // handler is not called from here; that happens in Type.
    if (mOnTextSet) mOnTextSet(e, n->mText, true);
}
void SimToolkit::SetPlainText(ElementId e, std::string_view text) {
    Node* n = Get(e);
    if (!n) return;
    n->mText = std::string(text);
    if (mOnTextSet) mOnTextSet(e, n->mText, false);
}

bool SimToolkit::Interactable(ElementId e) const {
    const Node* n = Get(e);
    return n && n->mInteractable;
}
void SimToolkit::SetInteractable(ElementId e, bool on) {
    Node* n = Get(e);
    if (!n || n->mInteractable == on) return;
    n->mInteractable = on;
    ++mControlChanges;
}
void SimToolkit::SetOnClick(ElementId e, std::function<void()> fn) {
    if (Node* n = Get(e)) {
        n->mOnClick = std::move(fn);
        // Counts every call, since two std::function values can't be compared to see whether the
        // handler really changed.
        ++mControlChanges;
    }
}
float SimToolkit::Value(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mValue : 0.0f;
}
void SimToolkit::SetValue(ElementId e, float v) {
    Node* n = Get(e);
    if (!n) return;
    // std::clamp needs its lower bound first, so a range given backwards is put in order: with 10
    // to 0, a value of 12 becomes 10.
    float clamped = std::clamp(v, std::min(n->mMin, n->mMax), std::max(n->mMin, n->mMax));
    if (clamped == n->mValue) return;
    n->mValue = clamped;
    if (n->mOnValue) {
        // A copy is called because the handler may replace itself or destroy the element, which
        // would clear the stored function while it runs. The value is stored first, so the handler
        // reads the new one.
        auto fn = n->mOnValue;
        fn(clamped);
    }
}
void SimToolkit::SetRange(ElementId e, float min, float max) {
    if (Node* n = Get(e)) {
        n->mMin = min;
        n->mMax = max;
        // Pulls the value into the new range without calling the value handler, unlike SetValue.
        n->mValue = std::clamp(n->mValue, std::min(min, max), std::max(min, max));
    }
}
void SimToolkit::SetOnValueChanged(ElementId e, std::function<void(float)> fn) {
    if (Node* n = Get(e)) n->mOnValue = std::move(fn);
}
bool SimToolkit::IsOn(ElementId e) const {
    const Node* n = Get(e);
    return n && n->mOn;
}
void SimToolkit::SetIsOn(ElementId e, bool on) {
    Node* n = Get(e);
    // The handler hears only real changes, so a handler that sets the same state again does not
    // loop.
    if (!n || n->mOn == on) return;
    n->mOn = on;
    if (n->mOnToggle) {
        auto fn = n->mOnToggle;
        fn(on);
    }
}
void SimToolkit::SetOnToggled(ElementId e, std::function<void(bool)> fn) {
    if (Node* n = Get(e)) n->mOnToggle = std::move(fn);
}
void SimToolkit::SetOnTextChanged(ElementId e, std::function<void(const std::string&)> fn) {
    if (Node* n = Get(e)) n->mOnText = std::move(fn);
}
float SimToolkit::ScrollPosition(ElementId e, bool vertical) const {
    const Node* n = Get(e);
    return n ? (vertical ? n->mScrollV : n->mScrollH) : 0.0f;
}
void SimToolkit::SetScrollPosition(ElementId e, bool vertical, float pos) {
    if (Node* n = Get(e)) (vertical ? n->mScrollV : n->mScrollH) = std::clamp(pos, 0.0f, 1.0f);
}
float SimToolkit::Alpha(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mAlpha : 1.0f;
}
void SimToolkit::SetAlpha(ElementId e, float alpha) {
    if (Node* n = Get(e)) n->mAlpha = alpha;
}

// Counts the play and returns the clip's length in seconds, which is 1 unless SetClipLength
// changed it. No playback state is kept.
double SimToolkit::PlayClip(ElementId e) {
    Node* n = Get(e);
    if (!n) return 0;
    ++n->mClipPlays;
    return n->mClipLength;
}
// PlayClip starts nothing that runs on, so there is nothing to stop.
void SimToolkit::StopClip(ElementId) {}
// World transforms are worked out when read, so no layout pass is needed.
void SimToolkit::ForceLayout(ElementId) {}

// Needs a click handler and the element's own interactable flag, then every node from it up to the
// root active. An ancestor's interactable flag is not consulted.
bool SimToolkit::CanClick(ElementId e) const {
    const Node* n = Get(e);
    if (!n || !n->mInteractable || !n->mOnClick) return false;
    for (; n; n = Get(n->mParent)) {
        if (!n->mActive) return false;
    }
    return true;
}

// Returns true once the handler has run, whatever the handler did.
bool SimToolkit::Click(ElementId e) {
    if (!CanClick(e)) return false;
    auto fn = Get(e)->mOnClick; // the handler may replace itself
    fn();
    return true;
}

// Uses Walk directly, so the path is not recorded as touched. A path that doesn't exist yet is
// created, and the click then returns false because the new node has no handler.
bool SimToolkit::Click(std::string_view path) { return Click(Walk(1, path)); }

// Shares SetValue's clamping, and a drag to the current value calls no handler.
void SimToolkit::Drag(ElementId e, float value) { SetValue(e, value); }

// Calls the text handler even when the text is unchanged, and does not report to mOnTextSet, which
// hears only SetText and SetPlainText.
void SimToolkit::Type(ElementId e, const std::string& text) {
    Node* n = Get(e);
    if (!n) return;
    n->mText = text;
    if (n->mOnText) {
        auto fn = n->mOnText;
        fn(text);
    }
}

void SimToolkit::Flip(ElementId e, bool on) { SetIsOn(e, on); }

void SimToolkit::SetClipLength(ElementId e, double seconds) {
    if (Node* n = Get(e)) n->mClipLength = seconds;
}

int SimToolkit::ClipPlays(ElementId e) const {
    const Node* n = Get(e);
    return n ? n->mClipPlays : 0;
}

} // namespace platform::sim
