// What draws over what on the board page: the window opened last is on top, notices never cover a
// window's controls, and the done and roll buttons are never covered by a notice. Checked on the
// real scene by the items' rectangles and their paint order.
#include "MatchFixture.h"

#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "scene/Scene.h"
#include "ui/BoardNotifications.h"
#include "ui/ScreenFlow.h"

#include <QQuickItem>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Root first, the item last.
std::vector<QQuickItem*> Chain(QQuickItem* item) {
    std::vector<QQuickItem*> chain;
    for (QQuickItem* it = item; it; it = it->parentItem()) chain.push_back(it);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Whether a is painted after b: children after their parent, siblings by z and then in order.
bool DrawsAbove(QQuickItem* a, QQuickItem* b) {
    const auto ca = Chain(a), cb = Chain(b);
    std::size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    if (i == ca.size()) return false; // a holds b
    if (i == cb.size()) return true;  // b holds a
    QQuickItem *sa = ca[i], *sb = cb[i];
    if (sa->z() != sb->z()) return sa->z() > sb->z();
    const auto kids = sa->parentItem()->childItems();
    return kids.indexOf(sa) > kids.indexOf(sb);
}

QRectF SceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

bool Overlap(QQuickItem* a, QQuickItem* b) {
    const QRectF r = SceneRect(a).intersected(SceneRect(b));
    return r.width() > 1 && r.height() > 1;
}

// What a finger can use inside an item: shown and usable buttons, sliders, fields, deeds.
void Controls(QQuickItem* item, std::vector<QQuickItem*>& out) {
    if (!item->isVisible() || item->opacity() <= 0) return;
    const QVariant usable = item->property("interactable");
    if (usable.isValid() && usable.toBool() && item->width() > 0 && item->height() > 0) out.push_back(item);
    for (QQuickItem* c : item->childItems()) Controls(c, out);
}

std::string Describe(QQuickItem* item) {
    std::string path;
    for (QQuickItem* it = item; it && it->objectName() != QLatin1String("SceneRoot"); it = it->parentItem()) {
        if (!it->objectName().isEmpty()) path = it->objectName().toStdString() + (path.empty() ? "" : "/" + path);
    }
    return path;
}

class StackingTest : public MatchFixture {
protected:
    QQuickItem* ItemAt(const std::string& path) { return kit().Item(kit().Find(path)); }
    std::vector<QQuickItem*> ShownChildren(const std::string& path) {
        std::vector<QQuickItem*> out;
        for (QQuickItem* c : ItemAt(path)->childItems()) {
            if (c->isVisible() && !c->objectName().isEmpty()) out.push_back(c);
        }
        return out;
    }
    // Every notice, card panel and clip on screen.
    std::vector<QQuickItem*> Notices() {
        std::vector<QQuickItem*> out;
        for (const char* layer : {"BoardPage/Notifications", "BoardPage/CardPanels", "BoardPage/VFX"}) {
            for (QQuickItem* n : ShownChildren(layer)) out.push_back(n);
        }
        return out;
    }
    // The controls a player may need now: those of every open window, the done and roll buttons,
    // the seat options and the seat tabs.
    std::vector<QQuickItem*> NeededControls() {
        std::vector<QQuickItem*> out;
        for (QQuickItem* w : ShownChildren("BoardPage/Windows")) Controls(w, out);
        for (const char* c : {"BoardPage/DoneButton", "BoardPage/RollGroup/RollButton", "BoardPage/Options", "BoardPage/SeatTabs"}) {
            Controls(ItemAt(c), out);
        }
        return out;
    }
    int mChecks = 0;
    void ExpectNothingCovered(const char* when) {
        SCOPED_TRACE(when);
        for (QQuickItem* notice : Notices()) {
            for (QQuickItem* control : NeededControls()) {
                ++mChecks;
                EXPECT_FALSE(DrawsAbove(notice, control) && Overlap(notice, control))
                    << Describe(notice) << " covers " << Describe(control);
            }
        }
        // The window shown last is drawn over every other window.
        const auto windows = ShownChildren("BoardPage/Windows");
        for (std::size_t i = 0; i + 1 < windows.size(); ++i) EXPECT_TRUE(DrawsAbove(windows.back(), windows[i]));
    }
    // The second seat rolls, buys what it can and ends its turn; the first seat's turn begins.
    void PlayOtherSeatsTurn() {
        ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
        for (int i = 0; i < 40 && !Usable("BoardPage/DoneButton"); ++i) {
            for (const char* buy : {"BuySiteButton", "BuyStationButton", "BuyUtilityButton"}) {
                kit().Click(std::string("BoardPage/Windows/ForSale/") + buy);
            }
            RunChecking(0.25, "the second seat's turn");
        }
        RunChecking(2.5, "the second seat's notices");
        ASSERT_TRUE(kit().Click("BoardPage/DoneButton"));
        RunChecking(1, "the turn passes");
    }
    void LogOpensOver(const std::string& window) {
        ExpectNothingCovered(window.c_str());
        ASSERT_TRUE(kit().Click("BoardPage/Options/Log"));
        Run(0.2);
        EXPECT_TRUE(DrawsAbove(ItemAt("BoardPage/Windows/Log"), ItemAt(window))) << "the log opens over " << window;
        ExpectNothingCovered("the log over a window");
    }
    // Ticks in small steps, checking what covers what after each.
    void RunChecking(double seconds, const char* when) {
        for (double t = 0; t < seconds; t += 0.25) {
            Run(0.25);
            ExpectNothingCovered(when);
        }
    }
};

TEST_F(StackingTest, NoticesNeverCoverWhatAPlayerMustTapAndTheNewestWindowIsOnTop) {
    // Seat 1 rolls 1 + 2 to a site and buys it; seat 2 rolls 2 + 3 to a station; then 2 + 4 and 3 + 4.
    StartMatch({1, 2, 2, 3, 2, 4, 3, 4});
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    RunChecking(4, "the offer");
    ASSERT_TRUE(Shown("BoardPage/Windows/ForSale"));
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/BuySiteButton"));
    RunChecking(0.5, "the purchase notice");
    ASSERT_TRUE(Shown("BoardPage/Notifications/BoughtSite"));
    ASSERT_TRUE(Usable("BoardPage/DoneButton"));
    EXPECT_GT(mChecks, 0);
    Snapshot("app_stacking_done_and_notice");
    // A drawn card's panel keeps clear of the done button too.
    auto& board = game->GetScene().GetBoard();
    game->GetScene().Notifications().mFortune.ShowFortune(board, *game->GetScene().Cards().mFortuneCards.front(), nullptr, {});
    RunChecking(0.5, "a card panel");
    ASSERT_TRUE(Shown("BoardPage/CardPanels/Fortune"));

    // A trade window opened while the notice still shows goes over it.
    ASSERT_TRUE(kit().Click("BoardPage/Options/Trade"));
    Run(0.1);
    ASSERT_TRUE(Shown("BoardPage/Windows/TradeOffer"));
    ASSERT_TRUE(Shown("BoardPage/Notifications/BoughtSite"));
    EXPECT_TRUE(DrawsAbove(ItemAt("BoardPage/Windows/TradeOffer"), ItemAt("BoardPage/Notifications/BoughtSite")));
    ExpectNothingCovered("the trade window over the notice");
    Snapshot("app_stacking_trade_over_notice");
    ASSERT_TRUE(kit().Click("BoardPage/Windows/TradeOffer/CancelButton"));
    RunChecking(3, "the notice ends");
    ASSERT_TRUE(kit().Click("BoardPage/DoneButton"));

    // Seat 1 starts its next turn in jail: the in-jail window, then the log over it.
    auto& gm = game->GetScene().Game();
    gm.GetPlayer(0).PutInJail();
    PlayOtherSeatsTurn();
    ASSERT_TRUE(Shown("BoardPage/Windows/InJail"));
    LogOpensOver("BoardPage/Windows/InJail");
    Snapshot("app_stacking_log_over_jail");
    ASSERT_TRUE(kit().Click("BoardPage/Windows/Log/CloseButton"));
    ASSERT_TRUE(kit().Click("BoardPage/Windows/InJail/PayFineButton"));
    ASSERT_TRUE(PlayTurnBuying());

    // And the turn after in debt: the debt window, then the log over it.
    gm.DeductMoney(0, 1500);
    PlayOtherSeatsTurn();
    ASSERT_TRUE(Shown("BoardPage/Windows/BankruptcyOrRepay"));
    LogOpensOver("BoardPage/Windows/BankruptcyOrRepay");
    Snapshot("app_stacking_log_over_debt");
    ExpectSceneComplete();
}

TEST_F(StackingTest, WindowsLeaveEverySeatsMoneyInView) {
    StartMatch({1, 2}, 4); // two rows of seat tabs
    auto expectMoneyInView = [&](const std::string& window) {
        ASSERT_TRUE(Shown(window));
        for (int seat = 0; seat < 4; ++seat) {
            QQuickItem* money = ItemAt("BoardPage/SeatTabs/Seat" + std::to_string(seat) + "/MoneyLabel");
            EXPECT_FALSE(Overlap(ItemAt(window), money)) << window << " hides seat " << seat << "'s money";
        }
    };
    for (const char* open : {"BoardPage/Options/Log", "BoardPage/SeatTabs/Seat0/Button", "BoardPage/Options/Trade"}) {
        ASSERT_TRUE(kit().Click(open)) << open;
        Run(0.2);
        const auto windows = ShownChildren("BoardPage/Windows");
        ASSERT_FALSE(windows.empty());
        expectMoneyInView(kit().PathOf(kit().Find("BoardPage/Windows/" + windows.back()->objectName().toStdString())));
        game->GetScene().Flow().OnBack();
        Run(0.2);
    }
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(4);
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/AuctionButton"));
    Run(0.5);
    expectMoneyInView("BoardPage/Windows/Auction");
    Snapshot("app_stacking_auction_four_seats");
}

} // namespace
