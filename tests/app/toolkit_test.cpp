/*
 * Drives QtToolkit against a loaded test scene, reaching elements by path or by name under a
 * parent and changing them through their ids. Results are checked from both sides: what the
 * toolkit reads back, and often what the QQuickItem underneath really holds. PageB sits behind a
 * loader and is made only on demand, so in its tests the order of reads, writes and reports
 * decides the outcome. Each fixture test builds its own scene, so ids, made pages and recorded
 * misses do not carry over. The rich text conversion at the end is tested without a scene.
 */
#include "TestScene.h"

#include "platform/ui/Elements.h"

#include <QQuickItem>

#include <cmath>
#include <string>
#include <vector>

using platform::qt::QtToolkit;
using platform::ui::ElementId;
using platform::ui::kNoElement;
using platform::ui::Vec3;

namespace {

// Compares x and y only, so the z values in the expectations below are not checked. The tolerance
// absorbs float rounding from turning and scaling.
void ExpectNear(Vec3 a, Vec3 b, float tol = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

class ToolkitTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, which is what lets kit()
    // dereference the pointer unchecked.
    void SetUp() override { ASSERT_NE(scene.kit, nullptr) << "test scene did not load"; }
    QtToolkit& kit() { return *scene.kit; }
    TestScene scene;
};

TEST_F(ToolkitTest, PathsLookThroughUnnamedWrappersAndRecordMisses) {
    ElementId deep = kit().Find("PageA/Panel/Deep");
    ASSERT_NE(deep, kNoElement);
    EXPECT_EQ(kit().NameOf(deep), "Deep");
    EXPECT_EQ(kit().PathOf(deep), "PageA/Panel/Deep");
    EXPECT_EQ(kit().Find("PageA/Panel/Deep"), deep) << "one element, one id";
    // Deep's item sits inside an unnamed item in the scene, yet the parent reported is the nearest
    // named one, in step with the path.
    EXPECT_EQ(kit().Parent(deep), kit().Find("PageA/Panel")) << "the unnamed wrapper is not a parent";
    // A flickable's content item is such a wrapper too.
    EXPECT_NE(kit().Find("PageA/Scroll/Content"), kNoElement);

    EXPECT_EQ(kit().Find("PageA/Nope/Deeper"), kNoElement);
    EXPECT_EQ(kit().FindChild(kit().Find("PageA/Panel"), "Ghost"), kNoElement);
    EXPECT_EQ(kit().FindChild(kNoElement, "Ghost"), kNoElement);
    // A miss is recorded as the full path asked for, not the first part that failed:
    // "PageA/Nope/Deeper", not "PageA/Nope". A FindChild miss is joined to its parent's path, and
    // one asked of kNoElement leaves no entry. The exact set also proves that the successful
    // lookups recorded nothing.
    EXPECT_EQ(kit().MissingPaths(), (std::set<std::string>{"PageA/Nope/Deeper", "PageA/Panel/Ghost"}));

    // Handles onto what is missing do nothing and read as defaults.
    platform::ui::Button missing = platform::ui::Object::Find(kit(), "PageA/NoButton");
    missing.SetInteractable(false);
    missing.SetPicture("x");
    // The handler fails the test if anything ever runs it.
    missing.OnClick([] { FAIL(); });
    EXPECT_FALSE(missing.IsInteractable());
    EXPECT_EQ(missing.Size().x, 0);
}

TEST_F(ToolkitTest, ALazyPageIsMadeWhenShownWithAllThatWasSetOnItBefore) {
    // Takes the root's last child to be PageB's loader, so a new item added after it in the scene
    // would break this test.
    auto* loader = scene.root->childItems().last();
    ElementId page = kit().Find("PageB");
    ElementId label = kit().Find("PageB/Label");
    ElementId box = kit().Find("PageB/Box");
    // Neither the box nor the button exists as an item yet. The id handed out here by name must be
    // the one a full path gives later.
    ElementId button = kit().FindChild(box, "Button");
    ASSERT_NE(page, kNoElement);
    ASSERT_NE(button, kNoElement);
    EXPECT_EQ(kit().Find("PageB/Box/Button"), button) << "one path, one id";
    EXPECT_EQ(kit().Parent(button), box);
    int clicks = 0;
    kit().SetText(label, "set early");
    kit().SetInteractable(button, false);
    kit().SetOnClick(button, [&] { ++clicks; });
    kit().SetActive(page, false);
    // Setters only hold their values for the page. MissingPaths must not be called before this
    // point, since it would make the page itself.
    EXPECT_TRUE(kit().MadePages().empty()) << "setting things makes nothing";
    EXPECT_EQ(loader->property("item").value<QObject*>(), nullptr);

    // Showing the page makes it and applies what was held: the text, the dimming and the click
    // handler. The hide held earlier must not be applied after this show, or the page would come
    // up invisible.
    kit().SetActive(page, true);
    EXPECT_EQ(kit().MadePages(), std::vector<std::string>{"PageB"});
    ASSERT_NE(kit().Item(label), nullptr);
    EXPECT_EQ(kit().Item(label)->property("text").toString(), QStringLiteral("set early"));
    EXPECT_TRUE(kit().Item(page)->isVisible()) << "the later show wins over the earlier hide";
    EXPECT_FALSE(kit().Click(button)) << "still dimmed";
    kit().SetInteractable(button, true);
    EXPECT_TRUE(kit().Click(button));
    // A count of one also shows that the refused click above did not reach the handler.
    EXPECT_EQ(clicks, 1) << "the handler set before the page was made";
    EXPECT_EQ(kit().Find("PageB/Label"), label);
    EXPECT_EQ(kit().PathOf(button), "PageB/Box/Button");
}

TEST_F(ToolkitTest, APageSetUpAgainAndAgainWithoutBeingShownIsMadeRatherThanHoldingItAll) {
    ElementId label = kit().Find("PageB/Label");
    // Stops as soon as the held writes cause the page to be made. The 5000 is only an upper bound
    // that keeps the loop finite; the test does not pin down after how many writes it happens.
    for (int i = 0; i < 5000 && kit().MadePages().empty(); ++i) kit().SetText(label, "round " + std::to_string(i));
    ASSERT_EQ(kit().MadePages(), std::vector<std::string>{"PageB"});
    // The page exists now, so this write must reach the item without another show.
    kit().SetText(label, "last");
    EXPECT_EQ(kit().Item(label)->property("text").toString(), QStringLiteral("last"));
    EXPECT_FALSE(kit().Item(kit().Find("PageB"))->isVisible()) << "made, not shown";
}

TEST_F(ToolkitTest, ReadingALazyPageMakesItAndItsMissesAreReported) {
    ElementId label = kit().Find("PageB/Label");
    ElementId ghost = kit().Find("PageB/Ghost");
    EXPECT_NE(ghost, kNoElement) << "not known to be missing until the page is made";
    // A read needs the real item, so unlike a setter it makes the page at once.
    EXPECT_EQ(kit().Text(label), "");
    EXPECT_EQ(kit().MadePages(), std::vector<std::string>{"PageB"});
    // The id given out earlier stays usable but has no item behind it, and only now does its path
    // count as missing.
    EXPECT_EQ(kit().Item(ghost), nullptr);
    EXPECT_EQ(kit().MissingPaths(), std::set<std::string>{"PageB/Ghost"});
}

TEST_F(ToolkitTest, TheMissReportMakesEveryWaitingPageAndAClosingGameMakesNone) {
    kit().Find("PageB/Nothing");
    // Nothing else here shows or reads PageB. The report has to make the page first to learn that
    // the path leads nowhere.
    EXPECT_EQ(kit().MissingPaths(), std::set<std::string>{"PageB/Nothing"});

    // A second scene is needed because the report above has already made PageB in the first one.
    TestScene closing;
    ASSERT_NE(closing.kit, nullptr);
    ElementId page = closing.kit->Find("PageB");
    // Has to come before the show. From here on neither showing a page nor asking for the misses
    // makes one, and the unresolved page is not reported as missing either.
    closing.kit->StopMakingPages();
    closing.kit->SetActive(page, true);
    EXPECT_EQ(closing.kit->Item(page), nullptr);
    EXPECT_TRUE(closing.kit->MissingPaths().empty());
    EXPECT_TRUE(closing.kit->MadePages().empty());
}

// One row of the table: how the parent is turned (degrees, counter-clockwise) and scaled, where
// the child is put in it, and where that must land in the world.
struct Placement {
    const char* name;
    float parentRotation;
    Vec3 parentScale;
    Vec3 local;
    Vec3 world; // of the child, with the parent centred at the canvas centre
};

TEST_F(ToolkitTest, CoordinatesFollowTheCanvasConvention) {
    // Panel's centre is the canvas centre, so its world position is the origin.
    ElementId panel = kit().Find("PageA/Panel");
    ElementId deep = kit().Find("PageA/Panel/Deep");
    ExpectNear(kit().WorldPosition(panel), {0, 0, 0});
    // Deep sits at (100,100)-(150,150) inside the 600 x 1000 panel: centre (125,125) -> (-175, 375) y up.
    ExpectNear(kit().LocalPosition(deep), {-175, 375, 0});

    // The last row fixes the order of scale and turn: (100,0) scaled by 2 on x is (200,0), and a
    // quarter turn makes it (0,200). Turning first would give (0,100), as the y scale is 1.
    const Placement cases[] = {
        {"plain", 0, {1, 1, 1}, {100, 50, 0}, {100, 50, 0}},
        {"turned a quarter counter-clockwise", 90, {1, 1, 1}, {100, 0, 0}, {0, 100, 0}},
        {"turned a half", 180, {1, 1, 1}, {100, 50, 0}, {-100, -50, 0}},
        {"scaled per axis", 0, {2, 0.5f, 1}, {100, 100, 0}, {200, 50, 0}},
        {"scaled, then turned", 90, {2, 1, 1}, {100, 0, 0}, {0, 200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rotation and scale are both set for every row, so nothing is left over from the row
        // before.
        kit().SetRotation(panel, c.parentRotation);
        kit().SetLocalScale(panel, c.parentScale);
        kit().SetLocalPosition(deep, c.local);
        ExpectNear(kit().LocalPosition(deep), c.local);
        ExpectNear(kit().WorldPosition(deep), c.world);
        // Deep has no turn of its own during the loop, so its world rotation is just the parent's.
        EXPECT_NEAR(kit().WorldRotation(deep), c.parentRotation, 1e-4);
        // And back: a world position gives the same local one.
        kit().SetLocalPosition(deep, {0, 0, 0});
        // The local position was zeroed just before, so the value read next can only come from
        // working back through the parent's scale and turn. In the last row (0,200) has to come
        // back as (100,0).
        kit().SetWorldPosition(deep, c.world);
        ExpectNear(kit().LocalPosition(deep), c.local);
        // What Qt draws agrees: the item's centre on the canvas (y down, origin top-left).
        QQuickItem* item = kit().Item(deep);
        QPointF onCanvas = item->mapToItem(scene.root, QPointF(item->width() / 2, item->height() / 2));
        // The canvas centre is (540,960) in Qt's coordinates. World (0,100) is therefore drawn at
        // (540,860): x is added, y is subtracted because it points the other way.
        EXPECT_NEAR(onCanvas.x(), 540 + c.world.x, 0.01);
        EXPECT_NEAR(onCanvas.y(), 960 - c.world.y, 0.01);
    }
    kit().SetWorldRotation(deep, 30);
    // The panel still has the quarter turn of the last row, so a world rotation of 30 needs a
    // local one of -60.
    EXPECT_NEAR(kit().Rotation(deep), 30 - 90, 1e-4);
}

TEST_F(ToolkitTest, SizesChangeAboutTheCentreAndChildrenKeepTheirOffsets) {
    ElementId sized = kit().Find("PageA/Panel/Sized");
    ElementId free = kit().Find("PageA/Panel/Sized/Free");
    ElementId filled = kit().Find("PageA/Panel/Sized/Filled");
    // Both positions are taken before the resize, since the test is that they do not move.
    Vec3 centre = kit().LocalPosition(sized);
    Vec3 freeLocal = kit().LocalPosition(free);
    kit().SetSize(sized, {300, 40});
    ExpectNear(kit().LocalPosition(sized), centre);
    // Offsets are measured from the parent's centre. Resizing moves the parent's top-left corner,
    // so a child placed from that corner has to be shifted to stay put.
    ExpectNear(kit().LocalPosition(free), freeLocal);
    EXPECT_EQ(kit().Size(filled).x, 300) << "anchored children still follow their anchors";
    EXPECT_EQ(kit().Size(filled).y, 40);
    ExpectNear(kit().LocalPosition(filled), {0, 0, 0});
}

TEST_F(ToolkitTest, TemplatesAreInstantiatedAndReparentedKeepingTheirWorldPosition) {
    ElementId holder = kit().Find("PageA/Holder");
    ElementId panel = kit().Find("PageA/Panel");
    ElementId box = kit().Instantiate("Box", holder, "B1");
    ASSERT_NE(box, kNoElement);
    EXPECT_EQ(kit().ChildCount(holder), 1);
    EXPECT_EQ(kit().Child(holder, 0), box);
    EXPECT_NE(kit().Find("PageA/Holder/B1/Inner"), kNoElement);
    EXPECT_NE(kit().FindChild(box, "Inner"), kNoElement);

    kit().SetWorldPosition(box, {300, -200, 0});
    kit().SetRotation(panel, 30);
    kit().SetLocalScale(panel, {1.5f, 0.75f, 1});
    // The panel was turned and scaled unevenly just before, so keeping the world position takes a
    // full conversion into its space; copying the local position over would fail here.
    kit().SetParent(box, panel, true);
    EXPECT_EQ(kit().Parent(box), panel);
    ExpectNear(kit().WorldPosition(box), {300, -200, 0});
    // Paths follow the new parent, down to the template's own children.
    EXPECT_NE(kit().Find("PageA/Panel/B1/Inner"), kNoElement);

    // Without keeping the world position the local one stays.
    Vec3 local = kit().LocalPosition(box);
    kit().SetParent(box, holder, false);
    ExpectNear(kit().LocalPosition(box), local);

    // A template that does not exist is reported, not created.
    EXPECT_EQ(kit().Instantiate("NoSuchTemplate", holder, "X"), kNoElement);
    // Missing templates share the set with missing paths, told apart by the "template " prefix.
    EXPECT_TRUE(kit().MissingPaths().count("template NoSuchTemplate"));

    kit().Destroy(box);
    // The id outlives its element and then reads as defaults, like a handle onto something that
    // was never there.
    EXPECT_EQ(kit().Item(box), nullptr);
    EXPECT_FALSE(kit().IsActive(box));
    EXPECT_EQ(kit().ChildCount(holder), 0);
}

TEST_F(ToolkitTest, SiblingOrderIsDrawingAndLayoutOrder) {
    ElementId list = kit().Find("PageA/List");
    ElementId a = kit().Instantiate("Box", list, "a");
    ElementId b = kit().Instantiate("Box", list, "b");
    ElementId c = kit().Instantiate("Box", list, "c");
    EXPECT_EQ(kit().SiblingIndex(c), 2);
    // Moving c to the front pushes the others back by one: a, b, c becomes c, a, b.
    kit().SetSiblingIndex(c, 0);
    EXPECT_EQ(kit().Child(list, 0), c);
    EXPECT_EQ(kit().Child(list, 1), a);
    EXPECT_EQ(kit().SiblingIndex(b), 2);
    kit().SetSiblingIndex(a, 99); // clamped: last
    EXPECT_EQ(kit().Child(list, 2), a);
    // The order is now c, b, a. Laying out at once, without waiting for a frame, lets the
    // positions be read right away: steps of 20 in sibling order, not in order of creation.
    kit().ForceLayout(list);
    EXPECT_EQ(kit().Item(c)->y(), 0);
    EXPECT_EQ(kit().Item(b)->y(), 20);
    EXPECT_EQ(kit().Item(a)->y(), 40);
}

TEST_F(ToolkitTest, ShownFlagsAndControls) {
    ElementId page = kit().Find("PageA");
    ElementId button = kit().Find("PageA/Button");
    int clicks = 0;
    kit().SetOnClick(button, [&] { ++clicks; });
    // The scene's own signal reaches the handler, as a tap does.
    QMetaObject::invokeMethod(kit().Item(button), "clicked");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(kit().Click(button));
    EXPECT_EQ(clicks, 2);

    kit().SetInteractable(button, false);
    EXPECT_FALSE(kit().Click(button));
    QMetaObject::invokeMethod(kit().Item(button), "clicked");
    EXPECT_EQ(clicks, 2) << "an unusable button ignores taps";
    kit().SetInteractable(button, true);

    kit().SetActive(page, false);
    // IsActive tells the element's own flag, which hiding the page leaves alone;
    // IsActiveInHierarchy also counts the parents.
    EXPECT_TRUE(kit().IsActive(button));
    EXPECT_FALSE(kit().IsActiveInHierarchy(button));
    EXPECT_FALSE(kit().Click(button)) << "a hidden button cannot be tapped";
    kit().SetActive(page, true);
    EXPECT_TRUE(kit().IsActiveInHierarchy(button));

    ElementId slider = kit().Find("PageA/Slider");
    std::vector<float> seen;
    // Registered before the range is set, because that call already changes the value and is
    // expected to be seen.
    kit().SetOnValueChanged(slider, [&](float v) { seen.push_back(v); });
    kit().SetRange(slider, 2, 6);
    kit().SetValue(slider, 9);
    EXPECT_EQ(kit().Value(slider), 6);
    kit().Item(slider)->setProperty("value", 3.0); // the scene moving it
    // Three changes in order: the new range brings the value up to 2, the 9 is clamped to 6, and
    // the scene then moves it to 3. The handler gets the clamped value, not the one asked for.
    EXPECT_EQ(seen, (std::vector<float>{2, 6, 3}));

    ElementId picture = kit().Find("PageA/Picture");
    kit().SetColor(picture, {1, 0, 0, 0.5f});
    platform::ui::Color c = kit().GetColor(picture);
    EXPECT_NEAR(c.r, 1, 0.01);
    EXPECT_NEAR(c.g, 0, 0.01);
    EXPECT_NEAR(c.a, 0.5, 0.01);
    kit().SetFill(picture, 1.7f);
    // Fill is limited to a maximum of 1, so 1.7 reads back as 1.
    EXPECT_EQ(kit().Fill(picture), 1);
    kit().SetPicture(picture, "dice/3");
    EXPECT_EQ(kit().Picture(picture), "dice/3");
}

TEST_F(ToolkitTest, ScrollPositionsCountFromTheBottom) {
    ElementId scroll = kit().Find("PageA/Scroll");
    QQuickItem* item = kit().Item(scroll);
    kit().SetScrollPosition(scroll, true, 1);
    EXPECT_EQ(item->property("contentY").toDouble(), 0) << "1 is the top";
    kit().SetScrollPosition(scroll, true, 0);
    // contentY counts down from the top while the scroll position counts up from the bottom, over
    // a travel of 600. On that scale 0.25 lies 450 down.
    EXPECT_EQ(item->property("contentY").toDouble(), 600);
    kit().SetScrollPosition(scroll, true, 0.25f);
    EXPECT_NEAR(kit().ScrollPosition(scroll, true), 0.25, 1e-5);
}

TEST_F(ToolkitTest, LabelsShowRichTextAndReadBackWhatWasSet) {
    ElementId label = kit().Find("PageA/Panel/Label");
    QQuickItem* item = kit().Item(label);
    kit().SetText(label, "<b>Rent</b> <size=25>$40</size>");
    // Text gives back the markup that was set, not the Qt version of it that the item holds.
    EXPECT_EQ(kit().Text(label), "<b>Rent</b> <size=25>$40</size>");
    // In Qt's text formats 1 is rich text and 0 is plain text.
    EXPECT_EQ(item->property("textFormat").toInt(), 1);
    EXPECT_EQ(item->property("text").toString(), QStringLiteral("<b>Rent</b> <span style=\"font-size:25px\">$40</span>"));
    kit().SetText(label, "5 < 6");
    EXPECT_EQ(item->property("textFormat").toInt(), 0);
    EXPECT_EQ(item->property("text").toString(), QStringLiteral("5 < 6"));
    // What a person typed: shown as it is, after rich text too.
    kit().SetText(label, "<b>Rent</b>");
    // SetText would turn this same string bold. Writing it straight after rich text checks that
    // the format is switched back as well.
    kit().SetPlainText(label, "<b>Eve</b>");
    EXPECT_EQ(item->property("textFormat").toInt(), 0);
    EXPECT_EQ(item->property("text").toString(), QStringLiteral("<b>Eve</b>"));
    EXPECT_EQ(kit().Text(label), "<b>Eve</b>");
}

TEST_F(ToolkitTest, TypingIntoAFieldTheCoreWroteReadsBackTheTyping) {
    ElementId field = kit().Find("PageA/Field");
    ASSERT_NE(field, kNoElement);
    std::vector<std::string> typed;
    kit().SetOnTextChanged(field, [&typed](const std::string& t) { typed.push_back(t); });
    kit().SetText(field, "1");
    EXPECT_TRUE(typed.empty()) << "the core's own write is not typing";
    EXPECT_EQ(kit().Text(field), "1");
    // Setting the property on the item goes round the toolkit, as typing does, so this change must
    // reach the handler.
    scene.Item("PageA/Field")->setProperty("text", QStringLiteral("25"));
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0], "25");
    EXPECT_EQ(kit().Text(field), "25") << "what the person typed, not the core's last write";
    // The latest change wins in both directions: typing replaces the core's text, and a later
    // write by the core replaces the typing.
    kit().SetText(field, "3");
    EXPECT_EQ(kit().Text(field), "3");
}

TEST_F(ToolkitTest, AGroupWithItsOwnAlphaFadesWhatItBindsNotItself) {
    ElementId group = kit().Find("PageA/Group");
    ASSERT_NE(group, kNoElement);
    kit().SetAlpha(group, 0.3f);
    EXPECT_NEAR(kit().Alpha(group), 0.3f, 1e-6);
    EXPECT_EQ(scene.Item("PageA/Group")->opacity(), 1.0) << "the group itself stays opaque";
    // The child takes its opacity from the group's alpha. If the group's own item faded too, Qt
    // would multiply the two and the child would show at 0.09.
    EXPECT_NEAR(scene.Item("PageA/Group/Faded")->opacity(), 0.3, 1e-6);
    kit().SetAlpha(kit().Find("PageA/Panel"), 0.5f);
    EXPECT_NEAR(scene.Item("PageA/Panel")->opacity(), 0.5, 1e-6) << "any other item fades whole";
}

TEST(RichText, TagsBecomeQtRichText) {
    // One conversion: the input, the text expected out, and whether the result is to be shown as
    // rich text. The output is filled in when the answer is false too.
    struct Case {
        const char* in;
        const char* out;
        bool rich;
    };
    // Text without a recognised tag passes through untouched, since plain text needs no escaping;
    // a size that is not a number does not count as a tag. One recognised tag makes the whole
    // string rich, so the rest must be escaped: & becomes &amp;, unknown tags show as typed and a
    // newline becomes a line break. In the last row <lt> stands for a literal <, so <lt>b> shows
    // as <b> instead of starting bold.
    const Case cases[] = {
        {"plain", "plain", false},
        {"a < b & c", "a < b & c", false},
        {"<b>bold</b>", "<b>bold</b>", true},
        {"<i>x</i> & <u>y</u>", "<i>x</i> &amp; <u>y</u>", true},
        {"<size=25>big</size>", "<span style=\"font-size:25px\">big</span>", true},
        {"<color=#ff0000>red</color>", "<font color=\"#ff0000\">red</font>", true},
        {"<b>two\nlines</b>", "<b>two<br/>lines</b>", true},
        {"<b>x</b> <unknown>", "<b>x</b> &lt;unknown&gt;", true},
        {"<size=abc>", "<size=abc>", false},
        // A name written with LiteralInMarkup among the game's own tags shows as typed.
        {"<lt>b>Eve<lt>/b> <size=20>is bidding</size>", "&lt;b&gt;Eve&lt;/b&gt; <span style=\"font-size:20px\">is bidding</span>", true},
    };
    for (const auto& c : cases) {
        QString out;
        EXPECT_EQ(QtToolkit::ToQtRichText(c.in, out), c.rich) << c.in;
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
    }
}

TEST_F(ToolkitTest, InputHooksBracketInputButNotTheCoresOwnChanges) {
    int before = 0, after = 0;
    kit().SetInputHooks([&] { ++before; }, [&] { ++after; });
    ElementId button = kit().Find("PageA/Button");
    ElementId slider = kit().Find("PageA/Slider");
    kit().SetOnClick(button, [&] { kit().SetValue(slider, 4); });
    // Gives the slider a handler of its own, so its change has a way to set off the hooks a second
    // time if nesting were not taken into account.
    kit().SetOnValueChanged(slider, [](float) {});
    kit().Click(button);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1) << "the slider moved by the handler is not input";
    // Between EnterCore and LeaveCore changes count as the core's own, so the slider's handler may
    // run but the hooks must not: the count stays at the one click.
    kit().EnterCore();
    kit().SetValue(slider, 5);
    kit().LeaveCore();
    EXPECT_EQ(before, 1);
}

} // namespace
