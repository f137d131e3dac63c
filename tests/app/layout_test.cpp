// The board page on screens of every shape: the canvas fills the window (no bands), nothing the
// player needs is cut off, overlaps another part or is covered; the squares' texts stay inside
// their squares at a size that can be read; the board zooms and pans; the first match tells that
// squares answer taps. Checked on the real scene by the items' rectangles on screen.
#include "MatchFixture.h"

#include "rules/Board.h"
#include "rules/Tile.h"
#include "scene/Scene.h"
#include "ui/ScreenFlow.h"

#include <QJSValue>
#include <QQuickItem>
#include <QSize>
#include <QPointingDevice>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

namespace {

QRectF OnScreen(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

bool Overlap(const QRectF& a, const QRectF& b) {
    const QRectF r = a.intersected(b);
    return r.width() > 1 && r.height() > 1;
}

bool Inside(const QRectF& inner, const QRectF& outer, double slack = 0.5) {
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack && inner.right() <= outer.right() + slack &&
           inner.bottom() <= outer.bottom() + slack;
}

std::string Str(const QRectF& r) {
    return "(" + std::to_string(static_cast<int>(r.x())) + "," + std::to_string(static_cast<int>(r.y())) + " " +
           std::to_string(static_cast<int>(r.width())) + "x" + std::to_string(static_cast<int>(r.height())) + ")";
}

class LayoutTest : public MatchFixture {
protected:
    AppShell::Options ShellOptions() override {
        AppShell::Options options = MatchFixture::ShellOptions();
        options.windowSize = mSize;
        return options;
    }
    QQuickItem* ItemAt(const std::string& path) { return kit().Item(kit().Find(path)); }
    QRectF Window() const { return QRectF(0, 0, mSize.width(), mSize.height()); }
    QQuickItem* BoardView() { return ItemAt("BoardPage/Board")->parentItem()->parentItem()->parentItem(); }
    double Zoom() { return BoardView()->property("zoom").toDouble(); }
    QPoint Centre(QQuickItem* item) { return OnScreen(item).center().toPoint(); }

    // The painted text of one of a square's labels, on screen; empty when it shows nothing.
    // Sets `pixels` to the size the text is set in.
    QRectF TextOnScreen(QQuickItem* label, double& pixels) {
        QQuickItem* text = label->property("shown").value<QQuickItem*>();
        if (!text) text = label; // a label that is its own text
        pixels = text->property("fontInfo").value<QJSValue>().property("pixelSize").toNumber();
        if (!text->isVisible() || text->property("text").toString().isEmpty()) return {};
        const double l = text->property("leftPadding").toDouble(), r = text->property("rightPadding").toDouble();
        const double t = text->property("topPadding").toDouble(), b = text->property("bottomPadding").toDouble();
        const double w = text->property("contentWidth").toDouble(), h = text->property("contentHeight").toDouble();
        const double areaW = text->width() - l - r, areaH = text->height() - t - b;
        const QRectF painted(l + (areaW - w) / 2, t + (areaH - h) / 2, w, h); // centred both ways
        return text->mapRectToScene(painted);
    }

    QSize mSize{540, 960};
};

class LayoutOnScreen : public LayoutTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(LayoutOnScreen, NothingIsCutOffOverlappingOrCovered) {
    mSize = GetParam();
    StartMatch({1, 2}, 6); // every seat tab shows
    const std::string size = std::to_string(mSize.width()) + "x" + std::to_string(mSize.height());
    SCOPED_TRACE(size);

    // The canvas fills the window: no band on any side.
    const QRectF canvas = OnScreen(kit().Root());
    EXPECT_NEAR(canvas.left(), 0, 1);
    EXPECT_NEAR(canvas.top(), 0, 1);
    EXPECT_NEAR(canvas.width(), mSize.width(), 1);
    EXPECT_NEAR(canvas.height(), mSize.height(), 1);

    // The parts a player looks at or taps: each wholly in the window, none over another.
    std::vector<std::string> parts = {"BoardPage/Board", "BoardPage/Options/Menu", "BoardPage/TipLabel", "BoardPage/ZoomButton",
                                      "BoardPage/Options/Log"};
    for (const char* o : {"Build", "Sell", "Mortgage", "Redeem", "Trade"}) parts.push_back(std::string("BoardPage/Options/") + o);
    for (int seat = 0; seat < 6; ++seat) parts.push_back("BoardPage/SeatTabs/Seat" + std::to_string(seat));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        QQuickItem* a = ItemAt(parts[i]);
        ASSERT_NE(a, nullptr) << parts[i];
        EXPECT_TRUE(a->isVisible()) << parts[i];
        EXPECT_TRUE(Inside(OnScreen(a), Window())) << parts[i] << " is cut off: " << Str(OnScreen(a));
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_FALSE(Overlap(OnScreen(a), OnScreen(ItemAt(parts[j])))) << parts[i] << " overlaps " << parts[j];
        }
    }
    // The whole board and the dice are in view, the board no smaller than on a 16:9 phone of the
    // same width.
    const QRectF board = OnScreen(ItemAt("BoardPage/Board"));
    std::printf("[ figures ] %s: the board %.0f x %.0f px\n", size.c_str(), board.width(), board.height());
    EXPECT_GE(board.width(), std::min(mSize.width(), mSize.height() * 9 / 16) * 1000.0 / 1080 - 1);
    EXPECT_TRUE(Inside(OnScreen(ItemAt("BoardPage/RollGroup/RollButton")), board));
    Snapshot(("app_layout_" + size).c_str());

    // Windows open over the board, wholly in view, and leave every seat's money in view.
    auto expectWindow = [&](const std::string& window) {
        ASSERT_TRUE(Shown(window)) << window;
        const QRectF w = OnScreen(ItemAt(window));
        EXPECT_TRUE(Inside(w, Window())) << window << " is cut off: " << Str(w);
        for (int seat = 0; seat < 6; ++seat) {
            EXPECT_FALSE(Overlap(w, OnScreen(ItemAt("BoardPage/SeatTabs/Seat" + std::to_string(seat) + "/MoneyLabel"))))
                << window << " hides seat " << seat << "'s money";
        }
    };
    ASSERT_TRUE(kit().Click("BoardPage/Options/Trade"));
    Run(0.2);
    expectWindow("BoardPage/Windows/TradeOffer");
    Snapshot(("app_layout_" + size + "_trade").c_str());
    game->GetScene().Flow().OnBack();
    Run(0.2);
    ASSERT_TRUE(kit().Click("BoardPage/Options/Log"));
    Run(0.2);
    expectWindow("BoardPage/Windows/Log");
    game->GetScene().Flow().OnBack();
    Run(0.2);
    // A notice over the board leaves the tabs, the options and the done button clear.
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(4);
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/BuySiteButton"));
    Run(0.5);
    ASSERT_TRUE(Shown("BoardPage/Notifications/BoughtSite"));
    ASSERT_TRUE(Usable("BoardPage/DoneButton"));
    const QRectF notice = OnScreen(ItemAt("BoardPage/Notifications/BoughtSite"));
    EXPECT_TRUE(Inside(notice, Window())) << "the notice is cut off: " << Str(notice);
    for (const std::string& part : parts) {
        if (part == "BoardPage/Board") continue;
        EXPECT_FALSE(Overlap(notice, OnScreen(ItemAt(part)))) << "the notice covers " << part;
    }
    EXPECT_FALSE(Overlap(notice, OnScreen(ItemAt("BoardPage/DoneButton")))) << "the notice covers the done button";
    Snapshot(("app_layout_" + size + "_notice").c_str());
    Run(3);
    ASSERT_TRUE(kit().Click("BoardPage/DoneButton"));
    Run(1);
    // A mode's strip stands in for the options and keeps the board in view.
    ASSERT_TRUE(kit().Click("BoardPage/Options/Build"));
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/Windows/Build"));
    const QRectF strip = OnScreen(ItemAt("BoardPage/Windows/Build"));
    EXPECT_TRUE(Inside(strip, Window())) << "the build strip is cut off: " << Str(strip);
    EXPECT_FALSE(Overlap(strip, board)) << "the build strip covers the board";
    for (const char* o : {"Build", "Sell", "Mortgage", "Redeem", "Trade", "Log"}) {
        EXPECT_TRUE(Inside(OnScreen(ItemAt(std::string("BoardPage/Options/") + o)), strip)) << o << " peeks out from under the strip";
    }
    Snapshot(("app_layout_" + size + "_build").c_str());
    ExpectSceneComplete();
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutOnScreen,
                         ::testing::Values(QSize(720, 1560), QSize(1080, 1920), QSize(1080, 1800), QSize(1536, 2048), QSize(2048, 1536), QSize(1280, 720), QSize(900, 900)),
                         [](const auto& info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

class SquareTexts : public LayoutTest, public ::testing::WithParamInterface<QSize> {};

// Names and prices inside the square they belong to (turned squares too), names at 14 units at
// least and prices at 16, so that the zoomed board reads at arm's length.
TEST_P(SquareTexts, EveryLabelStaysInsideItsSquareAtAReadableSize) {
    mSize = GetParam();
    StartMatch({1, 2});
    auto& board = game->GetScene().GetBoard();
    int checked = 0;
    for (int id = 0; id < board.NumberOfTiles(); ++id) {
        Quarn::Vexil::Tollaro::Tile* tile = board.GetTile(id);
        ASSERT_NE(tile, nullptr);
        QQuickItem* square = kit().Item(tile->mBackground.Id());
        ASSERT_NE(square, nullptr);
        const QRectF bounds = OnScreen(square);
        for (const char* name : {"CityNameLabel", "NameLabel", "PriceLabel"}) {
            QQuickItem* label = kit().Item(tile->mRoot.FindChild(name).Id());
            ASSERT_NE(label, nullptr) << id << " " << name;
            double pixels = 0;
            const QRectF text = TextOnScreen(label, pixels);
            if (text.isEmpty()) continue;
            ++checked;
            const std::string what = std::to_string(id) + " " + name + " \"" + kit().Text(tile->mRoot.FindChild(name).Id()) + "\"";
            EXPECT_TRUE(Inside(text, bounds)) << what << " runs past its square: " << Str(text) << " in " << Str(bounds);
            EXPECT_GE(pixels, std::string(name) == "PriceLabel" ? 16 : 14) << what;
        }
    }
    EXPECT_GE(checked, 50);
    Snapshot(("app_square_texts_" + std::to_string(mSize.width()) + "x" + std::to_string(mSize.height())).c_str());
}

INSTANTIATE_TEST_SUITE_P(Screens, SquareTexts, ::testing::Values(QSize(540, 960), QSize(720, 1560)),
                         [](const auto& info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

// Houses and hotels on every side stand inside their square, side by side, large enough to count.
TEST_F(LayoutTest, BuildingsStandInsideTheirSquareOnEverySide) {
    StartMatch({1, 2});
    auto& board = game->GetScene().GetBoard();
    const double scale = kit().Root()->scale();
    for (int id : {1, 11, 21, 31, 3, 13, 23, 34}) {
        Quarn::Vexil::Tollaro::Tile* tile = board.GetTile(id);
        const bool hotel = id % 10 != 1;
        tile->RestoreOwner(Quarn::Vexil::Tollaro::Game::Owner::Player1);
        tile->RestoreBuildings(4, hotel);
    }
    Run(0.2);
    for (int id : {1, 11, 21, 31, 3, 13, 23, 34}) {
        Quarn::Vexil::Tollaro::Tile* tile = board.GetTile(id);
        const QRectF square = OnScreen(kit().Item(tile->mBackground.Id()));
        std::vector<QRectF> shown;
        for (auto& house : tile->mHouses_) {
            if (house.IsActiveInHierarchy()) shown.push_back(OnScreen(kit().Item(house.Id())));
        }
        if (tile->mHotel.IsActiveInHierarchy()) shown.push_back(OnScreen(kit().Item(tile->mHotel.Id())));
        ASSERT_EQ(shown.size(), id % 10 == 1 ? 4u : 1u) << id;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(Inside(shown[i], square)) << "square " << id << ": a building at " << Str(shown[i]) << " outside " << Str(square);
            EXPECT_GE(std::min(shown[i].width(), shown[i].height()), 18 * scale) << id;
            for (std::size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(Overlap(shown[i], shown[j])) << id;
        }
    }
    Snapshot("app_board_buildings");
}

TEST_F(LayoutTest, ADoubleTapZoomsTheBoardAndASecondOneOrTheButtonReturnsWhileATapStillShowsTheDeed) {
    StartMatch({1, 2});
    auto& board = game->GetScene().GetBoard();
    QQuickItem* square = kit().Item(board.GetTile(13)->mRoot.Id()); // on the left side
    const QRectF before = OnScreen(ItemAt("BoardPage/Board"));
    const QPoint at = Centre(square);

    QTest::mouseDClick(&shell->View(), Qt::LeftButton, {}, at);
    QTest::qWait(400); // past the double-tap time: the taps were a double tap, not two taps
    Run(0.2);
    EXPECT_GT(Zoom(), 2);
    EXPECT_GT(OnScreen(ItemAt("BoardPage/Board")).width(), before.width() * 2);
    EXPECT_TRUE(OnScreen(square).contains(at)) << "the square tapped stays under the finger";
    EXPECT_FALSE(Shown("BoardPage/Preview/CloseButton")) << "a double tap is not a tap";
    // The zoomed board stays in its own place: it covers no seat tab and no option.
    EXPECT_TRUE(Inside(OnScreen(BoardView()), OnScreen(kit().Root())));
    EXPECT_FALSE(Overlap(OnScreen(BoardView()), OnScreen(ItemAt("BoardPage/SeatTabs/Seat0"))));
    EXPECT_FALSE(Overlap(OnScreen(BoardView()), OnScreen(ItemAt("BoardPage/Options/Build"))));
    Snapshot("app_board_zoomed");

    // A tap on a square, zoomed, shows its deed as before.
    QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, Centre(square));
    QTest::qWait(400);
    Run(0.3);
    EXPECT_TRUE(Shown("BoardPage/Preview/CloseButton"));
    Snapshot("app_board_zoomed_preview");
    ASSERT_TRUE(kit().Click("BoardPage/Preview/CloseButton"));
    Run(0.2);

    QTest::mouseDClick(&shell->View(), Qt::LeftButton, {}, Centre(square));
    QTest::qWait(400);
    Run(0.2);
    EXPECT_DOUBLE_EQ(Zoom(), 1);
    EXPECT_EQ(OnScreen(ItemAt("BoardPage/Board")), before);

    // The button zooms in and back out.
    QQuickItem* button = ItemAt("BoardPage/ZoomButton");
    QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, Centre(button));
    Run(0.1);
    EXPECT_GT(Zoom(), 2);
    // Zoomed, a drag pans the board.
    const QRectF zoomed = OnScreen(ItemAt("BoardPage/Board"));
    const QRectF view = OnScreen(BoardView());
    const QPoint from = (view.topLeft() + QPointF(view.width() * 0.2, view.height() * 0.2)).toPoint(); // clear of the roll button
    QTest::mousePress(&shell->View(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(&shell->View(), from + QPoint(step * 12, step * 8));
        QTest::qWait(16);
    }
    QTest::mouseRelease(&shell->View(), Qt::LeftButton, {}, from + QPoint(120, 80));
    QTest::qWait(50);
    EXPECT_NE(OnScreen(ItemAt("BoardPage/Board")).topLeft(), zoomed.topLeft()) << "the drag panned the board";
    QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, Centre(button));
    Run(0.1);
    EXPECT_DOUBLE_EQ(Zoom(), 1);
    EXPECT_EQ(OnScreen(ItemAt("BoardPage/Board")), before);
}

TEST_F(LayoutTest, TwoFingersPinchTheBoardLargerAndBack) {
    StartMatch({1, 2});
    static QPointingDevice* fingers = QTest::createTouchDevice();
    const QPointF centre = OnScreen(BoardView()).center() + QPointF(0, -60); // clear of the roll button
    auto pinch = [&](double from, double to) {
        QTest::touchEvent(&shell->View(), fingers).press(0, (centre - QPointF(from, 0)).toPoint()).press(1, (centre + QPointF(from, 0)).toPoint());
        for (int step = 1; step <= 10; ++step) {
            const double half = from + (to - from) * step / 10;
            QTest::touchEvent(&shell->View(), fingers).move(0, (centre - QPointF(half, 0)).toPoint()).move(1, (centre + QPointF(half, 0)).toPoint());
            QTest::qWait(10);
        }
        QTest::touchEvent(&shell->View(), fingers).release(0, (centre - QPointF(to, 0)).toPoint()).release(1, (centre + QPointF(to, 0)).toPoint());
        QTest::qWait(20);
    };
    pinch(30, 75);
    EXPECT_GT(Zoom(), 1.3);
    pinch(75, 20);
    EXPECT_DOUBLE_EQ(Zoom(), 1);
}

TEST_F(LayoutTest, TheOpeningPopsTheOptionsAndTabsUpFromNothing) {
    StartApp({1, 2});
    ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(0.05);
    for (const char* part : {"BoardPage/Options/Build", "BoardPage/Options/Trade", "BoardPage/SeatTabs/Seat1"}) {
        EXPECT_EQ(kit().LocalScale(kit().Find(part)).y, 0) << part;
    }
    Run(7);
    for (const char* part : {"BoardPage/Options/Menu", "BoardPage/Options/Build", "BoardPage/Options/Chat", "BoardPage/SeatTabs/Seat1"}) {
        const auto s = kit().LocalScale(kit().Find(part));
        EXPECT_EQ(s.x, 1) << part;
        EXPECT_EQ(s.y, 1) << part;
    }
}

TEST_F(LayoutTest, TheFirstMatchTellsOnceThatSquaresCanBeTapped) {
    StartMatch({1, 2});
    EXPECT_TRUE(Shown("BoardPage/SquareTapHint"));
    Snapshot("app_square_tap_hint");
    Run(Quarn::Vexil::Tollaro::Board::kSquareTapHintSeconds + 0.5);
    EXPECT_FALSE(Shown("BoardPage/SquareTapHint"));
    // The next start on this device, the next match: no hint.
    game.reset();
    shell.reset();
    StartMatch({1, 2});
    EXPECT_FALSE(Shown("BoardPage/SquareTapHint"));
}

} // namespace
