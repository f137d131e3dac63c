// Reading and access in the real scene: every control of every page has a name and a role a
// screen reader can read; the text sizes make the squares' names large enough on a phone and keep
// them inside their squares; the colour marks put letters on the groups and symbols on the pieces
// and the owners; a tapped square's deed says who owns it, what stands on it and its mortgage.
// Screenshots of each land in the test's artifacts.
#include "MatchFixture.h"

#include "rules/Board.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "scene/Scene.h"
#include "services/PlaySettings.h"
#include "ui/ScreenFlow.h"

#include <QJSValue>
#include <QQuickItem>
#include <QSize>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

QRectF OnScreen(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

std::string PathOf(QQuickItem* item) {
    std::string path;
    for (QQuickItem* i = item; i; i = i->parentItem()) {
        const std::string name = i->objectName().isEmpty() ? std::string(i->metaObject()->className()) : i->objectName().toStdString();
        path = name + (path.empty() ? "" : "/") + path;
    }
    return path;
}

void Collect(QQuickItem* item, std::vector<QQuickItem*>& out) {
    out.push_back(item);
    for (QQuickItem* c : item->childItems()) Collect(c, out);
}

// What a person taps or types into: a button or switch (its own clicked signal), a text field, a
// slider.
bool IsControl(QQuickItem* item) {
    const QMetaObject* m = item->metaObject();
    if (m->indexOfSignal("clicked()") >= 0) return true;
    if (std::string(m->className()).rfind("QQuickTextInput", 0) == 0) return true;
    return m->indexOfProperty("wholeNumbers") >= 0;
}

// The Accessible attached object QML made for the item, if any.
QObject* AccessibleOf(QQuickItem* item) {
    for (QObject* c : item->children()) {
        if (std::string(c->metaObject()->className()).find("AccessibleAttached") != std::string::npos) return c;
    }
    return nullptr;
}

class ReadingApp : public MatchFixture {
protected:
    AppShell::Options ShellOptions() override {
        AppShell::Options options = MatchFixture::ShellOptions();
        options.windowSize = mSize;
        return options;
    }
    // Sets the reading settings as the settings page stores them, before the app starts.
    void Prefer(PlaySettings::TextSize size, bool marks) {
        mTextSize = size;
        mMarks = marks;
    }
    void StartReadingMatch(int seats) {
        StartApp({1, 2});
        ASSERT_TRUE(kit().Click("Title/SettingsButton"));
        Run(0.2);
        const char* sizes[] = {"Standard", "Large", "Largest"};
        ASSERT_TRUE(kit().Click(std::string("Settings/TextSize/") + sizes[static_cast<int>(mTextSize)]));
        if (mMarks) {
            ASSERT_TRUE(kit().Click("Settings/ColourMarksToggle"));
        }
        Run(0.1);
        game->GetScene().Flow().OnBack();
        Run(0.2);
        ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
        Run(0.2);
        kit().SetValue(kit().Find("SelectPlayer/Slider"), static_cast<float>(seats));
        ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
        Run(7);
    }
    std::string Size() const { return std::to_string(mSize.width()) + "x" + std::to_string(mSize.height()); }

    QSize mSize{720, 1560};
    PlaySettings::TextSize mTextSize = PlaySettings::TextSize::Standard;
    bool mMarks = false;
};

TEST_F(ReadingApp, EveryControlOfEveryPageHasANameAndARole) {
    StartReadingMatch(6);
    // Every page made, the board's squares and deeds in it.
    for (QQuickItem* c : kit().Root()->childItems()) {
        const QString page = c->property("lazyPage").toString();
        if (!page.isEmpty()) {
            ASSERT_NE(kit().Item(kit().Find(page.toStdString())), nullptr) << page.toStdString();
        }
    }
    Run(0.1);
    std::vector<QQuickItem*> items;
    Collect(kit().Root(), items);
    int controls = 0;
    std::vector<std::string> unnamed;
    int pages = 0;
    for (QQuickItem* item : items) {
        // Pages, notices and windows: a screen reader says which one it is in.
        if (item->metaObject()->indexOfProperty("accessiblePage") >= 0) {
            ++pages;
            QObject* a = AccessibleOf(item);
            if (!a || a->property("role").toInt() == 0 || a->property("name").toString().trimmed().isEmpty()) {
                unnamed.push_back(PathOf(item) + " (a page without a name)");
            }
        }
        if (!IsControl(item)) continue;
        ++controls;
        QObject* a = AccessibleOf(item);
        const int role = a ? a->property("role").toInt() : 0;
        const std::string name = a ? a->property("name").toString().trimmed().toStdString() : std::string();
        if (role == 0 || name.empty()) unnamed.push_back(PathOf(item) + (role == 0 ? " (no role)" : " (no name)"));
    }
    EXPECT_GT(controls, 200); // the squares, the tabs, the options and every page's buttons
    EXPECT_GT(pages, 30);
    std::string list;
    for (const std::string& u : unnamed) list += "\n  " + u;
    EXPECT_TRUE(unnamed.empty()) << unnamed.size() << " controls a screen reader cannot name:" << list;

    // The readings that matter most say what they show: the title's buttons, a seat tab, a square.
    auto nameOf = [&](const std::string& path) {
        QObject* a = AccessibleOf(kit().Item(kit().Find(path)));
        return a ? a->property("name").toString().toStdString() : std::string();
    };
    EXPECT_EQ(nameOf("Title"), "Tollaro");
    EXPECT_EQ(nameOf("Title/PassAndPlayButton"), "PASS AND PLAY");
    EXPECT_EQ(nameOf("Title/SettingsButton"), "Settings");
    EXPECT_NE(nameOf("BoardPage/SeatTabs/Seat1/Button").find("Player2"), std::string::npos) << nameOf("BoardPage/SeatTabs/Seat1/Button");
    EXPECT_NE(nameOf("BoardPage/SeatTabs/Seat1/Button").find("$1000"), std::string::npos) << nameOf("BoardPage/SeatTabs/Seat1/Button");
    auto& board = game->GetScene().GetBoard();
    QObject* squareName = AccessibleOf(kit().Item(board.GetTile(1)->mButton.Id()));
    const std::string square = squareName ? squareName->property("name").toString().toStdString() : std::string();
    EXPECT_NE(square.find("BRAMBLE ROAD"), std::string::npos) << square;
    EXPECT_EQ(nameOf("BoardPage/Options/Menu"), "Pause");
}

class TextSizes : public ReadingApp, public ::testing::WithParamInterface<std::tuple<QSize, PlaySettings::TextSize>> {};

// At every size each name and price stays inside its square; at the largest a name's capitals
// stand at least 11 pixels high on a 720 x 1560 phone (23 units of the canvas at two thirds).
TEST_P(TextSizes, NamesGrowAndStayInsideTheirSquares) {
    mSize = std::get<0>(GetParam());
    Prefer(std::get<1>(GetParam()), false);
    StartReadingMatch(2);
    auto& board = game->GetScene().GetBoard();
    double smallestCap = 1e9;
    std::string smallest;
    int names = 0;
    for (int id = 0; id < board.NumberOfTiles(); ++id) {
        Tile* tile = board.GetTile(id);
        if (id % 10 == 0) continue; // corners show pictures
        const QRectF bounds = OnScreen(kit().Item(tile->mBackground.Id()));
        for (const char* label : {"CityNameLabel", "NameLabel", "PriceLabel"}) {
            QQuickItem* box = kit().Item(tile->mRoot.FindChild(label).Id());
            QQuickItem* text = box ? box->property("shown").value<QQuickItem*>() : nullptr;
            ASSERT_NE(text, nullptr) << id << label;
            if (!box->isVisible() || text->property("text").toString().isEmpty()) continue;
            const double pixels = text->property("fontInfo").value<QJSValue>().property("pixelSize").toNumber();
            const double l = text->property("leftPadding").toDouble(), r = text->property("rightPadding").toDouble();
            const double w = text->property("contentWidth").toDouble(), h = text->property("contentHeight").toDouble();
            const double areaW = text->width() - l - r;
            const QRectF painted = text->mapRectToScene(QRectF(l + (areaW - w) / 2, (text->height() - h) / 2, w, h));
            const std::string what = std::to_string(id) + " " + label + " \"" + text->property("text").toString().toStdString() + "\"";
            EXPECT_TRUE(painted.left() >= bounds.left() - 0.5 && painted.right() <= bounds.right() + 0.5 &&
                        painted.top() >= bounds.top() - 0.5 && painted.bottom() <= bounds.bottom() + 0.5)
                << what << " runs past its square";
            if (std::string(label) == "PriceLabel") continue;
            ++names;
            // DejaVu's capitals are 0.73 of the size; the scene's scale and the board's make pixels.
            const QPointF unit = text->mapToScene(QPointF(100, 0)) - text->mapToScene(QPointF(0, 0));
            const double cap = pixels * 0.73 * std::hypot(unit.x(), unit.y()) / 100;
            if (cap < smallestCap) smallest = what + " at " + std::to_string(pixels);
            smallestCap = std::min(smallestCap, cap);
        }
    }
    EXPECT_GE(names, 28);
    const double least[] = {4, 7, 11};
    if (mSize == QSize(720, 1560)) {
        EXPECT_GE(smallestCap, least[static_cast<int>(std::get<1>(GetParam()))]);
    }
    std::printf("[ figures ] %s text size %d: smallest capital of a square's name %.1f px (%s)\n", Size().c_str(),
                static_cast<int>(std::get<1>(GetParam())), smallestCap, smallest.c_str());
    const char* names_[] = {"standard", "large", "largest"};
    Snapshot(("reading_text_" + std::string(names_[static_cast<int>(std::get<1>(GetParam()))]) + "_" + Size()).c_str());
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, TextSizes,
                         ::testing::Combine(::testing::Values(QSize(720, 1560), QSize(1536, 2048)),
                                            ::testing::Values(PlaySettings::TextSize::Standard, PlaySettings::TextSize::Large,
                                                              PlaySettings::TextSize::Largest)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param).width()) + "x" + std::to_string(std::get<0>(info.param).height()) +
                                    "_" + std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

// Colour marks: the groups' letters on squares and deeds, the owner's symbol on a bought square,
// the pieces' symbols on the board and the tabs; none of it without the setting.
TEST_F(ReadingApp, ColourMarksLetterTheGroupsAndMarkOwnersAndPiecesWithTheirSymbols) {
    for (bool marks : {false, true}) {
        SCOPED_TRACE(marks);
        Prefer(PlaySettings::TextSize::Standard, marks);
        StartReadingMatch(3);
        auto& board = game->GetScene().GetBoard();
        Tile* brown = board.GetTile(1);
        brown->RestoreOwner(Game::Owner::Player2);
        Run(0.2);
        const auto shownText = [&](platform::ui::ElementId e) {
            QQuickItem* item = kit().Item(e);
            return item && item->isVisible() ? item->property("text").toString().toStdString() : std::string();
        };
        EXPECT_EQ(shownText(brown->mGroupMark.Id()), marks ? "A" : "");
        EXPECT_EQ(shownText(board.GetTile(39)->mGroupMark.Id()), marks ? "H" : "");
        EXPECT_EQ(shownText(brown->mOwnerSymbol.Id()), marks ? game->GetScene().Game().PieceSymbol(1) : "");
        EXPECT_EQ(shownText(kit().Find("BoardPage/SeatTabs/Seat2/PieceSymbol")), marks ? GameManager::kPieceSymbols[2] : "");
        Snapshot(marks ? "reading_colour_marks_720x1560" : "reading_no_marks_720x1560");
        // The deed of a tapped square: its owner, buildings and mortgage.
        brown->RestoreBuildings(2, false);
        ASSERT_TRUE(kit().Click(brown->mButton.Id()));
        QTest::qWait(400);
        Run(0.3);
        ASSERT_TRUE(Shown("BoardPage/Preview/Info"));
        EXPECT_EQ(TextOf("BoardPage/Preview/Info/OwnerLabel"), "Owned by Player2");
        EXPECT_EQ(TextOf("BoardPage/Preview/Info/BuildingsLabel"), "2 houses");
        EXPECT_EQ(TextOf("BoardPage/Preview/Info/MortgageLabel"), "Not mortgaged");
        if (marks) Snapshot("reading_deed_preview_720x1560");
        ExpectSceneComplete();
        game.reset();
        shell.reset();
    }
}

// Pieces chosen at a pass-and-play set-up, with the colour marks and the largest text on a tablet.
TEST_F(ReadingApp, PiecesChosenAtTheSetUpShowOnTheBoardAndTheTabs) {
    mSize = QSize(1536, 2048);
    StartApp({1, 2});
    ASSERT_TRUE(kit().Click("Title/SettingsButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("Settings/TextSize/Largest"));
    ASSERT_TRUE(kit().Click("Settings/ColourMarksToggle"));
    Run(0.1);
    EXPECT_TRUE(kit().IsOn(kit().Find("Settings/ColourMarksToggle")));
    EXPECT_TRUE(kit().IsOn(kit().Find("Settings/TextSize/Largest")));
    EXPECT_FALSE(kit().IsOn(kit().Find("Settings/TextSize/Standard")));
    QTest::qWait(250); // the switch's knob slides over
    Snapshot("reading_settings_1536x2048");
    game->GetScene().Flow().OnBack();
    Run(0.2);
    ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
    Run(0.2);
    kit().SetValue(kit().Find("SelectPlayer/Slider"), 4.0f);
    ASSERT_TRUE(kit().Click("SelectPlayer/SetupButton"));
    Run(0.3);
    ASSERT_TRUE(kit().Click("MatchSetup/Names/Piece1"));
    ASSERT_TRUE(kit().Click("MatchSetup/Names/Piece1"));
    ASSERT_TRUE(kit().Click("MatchSetup/Names/Piece4"));
    Run(0.2);
    Snapshot("reading_setup_pieces_1536x2048");
    ASSERT_TRUE(kit().Click("MatchSetup/DoneButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    auto& g = game->GetScene().Game();
    EXPECT_EQ(g.mSeatPiece[0], 2);
    EXPECT_EQ(g.mSeatPiece[2], 1);
    EXPECT_TRUE(SameColour(kit().GetColor(kit().Find("BoardPage/SeatTabs/Seat0/PiecePart1")), GameManager::kPieceColors[2]));
    game->GetScene().GetBoard().GetTile(3)->RestoreOwner(Game::Owner::Player1);
    Run(0.2);
    Snapshot("reading_pieces_largest_marks_1536x2048");
    ExpectSceneComplete();
}

} // namespace
