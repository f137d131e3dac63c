/*
 * Runs the match's display: the seat tabs with their money, the dice button, the saved badge and
 * the end pages. StartGame() shrinks tiles and tabs to nothing and starts their entrance; the end
 * of the board's spawn animation is reported to the game through OnInitAnimationComplete(). Money
 * changes run as one count per seat, held in mMoneyTweens, while a click on the roll button goes
 * back to the game as OnRollDice(). OnGameEnded() opens the won or lost page and has
 * FillStandings() order the seats from the game's mKOOrder.
 */
#include "ui/UIManager.h"

#include "platform/ui/Tween.h"
#include "rules/Board.h"
#include "rules/Dice.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "rules/TollaroConstants.h"
#include "platform/RemoteSettings.h"
#include "services/AdHelper.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quarn::Vexil::Tollaro {

using platform::ui::Color;
using platform::ui::Object;

namespace {
constexpr Color kActiveText{1, 1, 1, 1};
constexpr Color kDebtText{1.0f, 0.35f, 0.35f, 1};
constexpr Color kInactiveText{0.20f, 0.22f, 0.27f, 1};
} // namespace

UIManager::UIManager(SceneContext& ctx, GameManager& game, Board& board)
    : Behaviour(ctx.mLoop), mCtx(ctx), mGame(game), mBoard(board) {
    for (int i = 0; i < 6; ++i) {
        mTabs[static_cast<std::size_t>(i)] = PlayerProfileHandler(ctx.mKit, i);
        mTabs[static_cast<std::size_t>(i)].ClearGameOver();
        // All six tabs start hidden; SetPlayerName() shows the tab of each seat that is in use.
        Object(mTabs[static_cast<std::size_t>(i)].mTab.Parent()).SetActive(false);
    }
    mBoardPage = Object::Find(ctx.mKit, "BoardPage");
    mWonPage = Object::Find(ctx.mKit, "WonPage");
    mLostPage = Object::Find(ctx.mKit, "LostPage");
    mPausePage = Object::Find(ctx.mKit, "Pause");
    mRollButton = Object::Find(ctx.mKit, "BoardPage/RollGroup/RollButton");
    mSavedBadge = Object::Find(ctx.mKit, "BoardPage/SavedBadge");
    mSavedBadge.SetActive(false);
    mDiceEffect = Object::Find(ctx.mKit, "BoardPage/Dice/Effect");
    mTradeButton = Object::Find(ctx.mKit, "BoardPage/Options/Trade");
    mTradeLabel = Object::Find(ctx.mKit, "BoardPage/Options/Trade/Label");
    mRollButton.OnClick([this] {
        // A roll needs both: the button enabled by ToggleDice() and a match that is running.
        if (mRollButton.IsInteractable() && mGame.IsInGame()) mGame.OnRollDice();
    });
    mRollButton.SetInteractable(false);
}

std::string UIManager::FormatMoney(int value) {
    if (value >= 0) return Game::MoneyText(value);
    // The sign goes before the currency, so -250 reads as minus, currency, 250. The value is
    // widened before it is negated because the lowest int has no positive counterpart in an int.
    return "-" + TollaroConstants::Currency + std::to_string(-static_cast<long long>(value));
}

void UIManager::StartGame() {
    mGame.OnGameStarted();
    mBoardPage.SetActive(true);
    mWonPage.SetActive(false);
    mLostPage.SetActive(false);
    // Shrunk before AnimateSpawn() starts, so the squares are not seen at full size ahead of their
    // entrance.
    for (int i = 0; i < mGame.mBoard->NumberOfTiles(); ++i) {
        if (auto* t = mGame.mBoard->GetTile(i)) platform::ui::Transform(t->mRoot).SetLocalScale({0, 0, 0});
    }
    StartRoutine("AnimateTabs", AnimateTabs(mGame.mPlayerCount));
    mBoard.AnimateSpawn(mBoard.NumberOfTiles(), [this] { mGame.OnInitAnimationComplete(); });
}

// All tabs are shrunk before the first wait, so none stands at full size while it waits its turn.
// Each then takes 0.2 seconds, stretching to one and a half times its height and settling back:
// four seats need 0.8 seconds.
platform::Routine UIManager::AnimateTabs(int count) {
    for (int i = 0; i < count; ++i) platform::ui::Transform(mTabs[static_cast<std::size_t>(i)].mTab.Parent()).SetLocalScale({0, 0, 0});
    for (int i = 0; i < count; ++i) {
        platform::ui::Transform tab = mTabs[static_cast<std::size_t>(i)].mTab.Parent();
        platform::ui::TweenScale(Loop(), this, tab, {1, 1.5f, 1}, 0.1);
        co_await platform::WaitSeconds{0.1};
        platform::ui::TweenScale(Loop(), this, tab, {1, 1, 1}, 0.1);
        co_await platform::WaitSeconds{0.1};
    }
}

// Button, dice and effect are switched together so they agree on whether a roll is due; the tip
// comes only when switching on.
void UIManager::ToggleDice(bool flag) {
    if (flag) mBoard.ShowTip(Board::Tips::RollDice);
    mRollButton.SetInteractable(flag);
    if (mGame.mDice) mGame.mDice->ToggleDices(flag);
    mDiceEffect.SetActive(flag);
}

void UIManager::ShowSalaryVFX() {
    mBoard.AddNotification(Board::NotificationType::Salary, -1, -1, nullptr, 0, {}, mBoard.VFX().mSalary);
}

void UIManager::ShowTradeAcceptedVFX() {
    mBoard.AddNotification(Board::NotificationType::TradeAccepted, -1, -1, nullptr, 0, {}, mBoard.VFX().mTradeAccepted);
}

void UIManager::ShowTradeDeclinedVFX() {
    mBoard.AddNotification(Board::NotificationType::TradeDeclined, -1, -1, nullptr, 0, {}, mBoard.VFX().mTradeDeclined);
}

void UIManager::SetPlayerName(int id, const std::string& name, const std::string& picture) {
    PlayerProfileHandler& tab = Tab(id);
    tab.mNameLabel.SetPlainText(name.empty() ? "Guest" : name);
    Object(tab.mTab.Parent()).SetActive(true);
    tab.mNameTab.SetColor(mGame.mPlayerColor[static_cast<std::size_t>(id)]);
    tab.mPiecePart1.SetColor(mGame.mPlayerColor[static_cast<std::size_t>(id)]);
    platform::ui::Label(Object(tab.mTab.Parent()).FindChild("PieceSymbol")).SetText(mGame.PieceSymbol(id));
    tab.mPicture.SetPicture(picture);
    tab.mComputerMark.SetActive(IsShownAsComputer(id));
}

bool UIManager::IsShownAsComputer(int id) const {
    // Computer seats that stand in for online players are shown as the players they stand for.
    return mGame.IsSingleplayer() && !mGame.IsFakeMultiplayer && mGame.GetPlayer(id).IsAI();
}

// overrideFlag leaves the label's colour as it is; overrideAnimateFlag writes the new amount at
// once instead of counting up or down to it.
void UIManager::SetMoneyStats(int id, int oldmoney, int newmoney, bool overrideFlag, bool overrideAnimateFlag) {
    PlayerProfileHandler& tab = Tab(id);
    if (!overrideFlag) {
        const bool active = id == mGame.GetActiveID();
        // Debt goes before turn: at -50 the active seat's money is in the debt colour too, while 0
        // is not yet debt.
        Color c = newmoney < 0 ? kDebtText : active ? kActiveText : kInactiveText;
        tab.mMoneyLabel.SetColor(c);
    }
    auto& tween = mMoneyTweens[static_cast<std::size_t>(id)];
    // A count still running on this label would go on writing its own amounts over the new ones.
    // Zero in the slot means that no count is running.
    if (tween) Loop().StopTween(tween);
    tween = 0;
    if (overrideAnimateFlag) {
        tab.mMoneyLabel.SetText(FormatMoney(newmoney));
        return;
    }
    platform::ui::Label label = tab.mMoneyLabel;
    tween = platform::ui::TweenValue(
        Loop(), this, static_cast<float>(oldmoney), static_cast<float>(newmoney), 0.5,
        // Most counts move a little or not at all (a tab refreshed at a turn change counts from
        // its money to the same money): the text is written only when the whole amount moves.
        [label, shown = std::optional<int>()](float v) mutable {
            // Counting from 1500 to 1300, the values 1400.7 and 1400.2 both become 1400, so the
            // second writes nothing.
            const int money = static_cast<int>(v);
            if (shown == money) return;
            shown = money;
            label.SetText(FormatMoney(money));
        },
        [this, id, label, newmoney] {
            // Written from the int, since a float holds whole numbers exactly only up to 16777216.
            // Clearing the slot keeps the next call from stopping a count that has already ended.
            label.SetText(FormatMoney(newmoney));
            mMoneyTweens[static_cast<std::size_t>(id)] = 0;
        });
}

// The tab highlight follows index, but SetMoneyStats() picks the text colour by the game's active
// seat, so the game must have moved on to index before this is called or the two disagree.
void UIManager::ReflectTurnIndicatorChanges(int index, int count) {
    for (int i = 0; i < count; ++i) {
        if (i == index) {
            Tab(i).OnActivePlayer();
        } else {
            Tab(i).OnInactivePlayer();
        }
        const int money = mGame.GetPlayer(i).mMoney;
        // Old and new amount are the same: this refreshes the colour and replaces a count still
        // running with the seat's current money.
        SetMoneyStats(i, money, money, false, false);
        Tab(i).mComputerMark.SetActive(IsShownAsComputer(i));
    }
}

void UIManager::SetTurnFill(int id, float fill) {
    if (id >= 0 && id < 6) Tab(id).SetFill(fill);
}

void UIManager::OnEarningMoney(int id) { Tab(id).OnEarningMoney(Loop(), this); }
void UIManager::OnSpendingMoney(int id) { Tab(id).OnSpendingMoney(Loop(), this); }
void UIManager::OnBankrupt(int id, const std::string& cause) { Tab(id).OnBankrupt(cause); }

void UIManager::SetTradeButtonUsable(bool usable) {
    mTradeButton.SetInteractable(usable);
    mTradeLabel.SetAlpha(usable ? 1.0f : 0.5f);
}

std::string UIManager::GetStandings(int placing) {
    switch (placing) {
    case 1: return "1st";
    case 2: return "2nd";
    case 3: return "3rd";
    case 4: return "4th";
    case 5: return "5th";
    case 6: return "6th";
    default: return "";
    }
}

// On a win only the seats in mKOOrder are listed, so the winner must already be its last entry.
// With {2, 0, 3, 1}, seat 1 is 1st and seat 2 is 4th.
void UIManager::FillStandings(Object page, bool isAWin) {
    // Rows read 1st at the top down to the first seat knocked out. A lost page comes while the
    // others still play: they head the list without a place, above the places already decided.
    std::vector<int> order;
    std::vector<std::string> places;
    if (!isAWin) {
        for (int i = 0; i < mGame.mPlayerCount; ++i) {
            if (std::find(mGame.mKOOrder.begin(), mGame.mKOOrder.end(), i) != mGame.mKOOrder.end()) continue;
            order.push_back(i);
            places.emplace_back("—");
        }
    }
    const int knockedOut = static_cast<int>(mGame.mKOOrder.size());
    // Walked from the latest knock-out to the first. On a lost page with four seats and {2, 0}
    // knocked out, seats 1 and 3 lead with a dash, then seat 0 is 4 - 1 = 3rd and seat 2 is 4th.
    for (int k = knockedOut - 1; k >= 0; --k) {
        order.push_back(mGame.mKOOrder[static_cast<std::size_t>(k)]);
        // The first seat out takes the last place.
        places.push_back(GetStandings(isAWin ? knockedOut - k : mGame.mPlayerCount - k));
    }
    for (int row = 0; row < 6; ++row) {
        Object r = page.FindChild("Standings/Row" + std::to_string(row));
        const bool used = row < static_cast<int>(order.size());
        // Unused rows are switched off as well, so a smaller match shows no leftover rows.
        r.SetActive(used);
        if (!used) continue;
        const Player& p = mGame.GetPlayer(order[static_cast<std::size_t>(row)]);
        r.Child<platform::ui::Label>("NameLabel").SetPlainText(GameManager::NormalizeLength(p.mName, 7));
        r.Child<platform::ui::Label>("PlaceLabel").SetText(places[static_cast<std::size_t>(row)]);
        r.Child<platform::ui::Image>("Picture").SetPicture(p.mPicture);
        r.Child<platform::ui::Image>("Picture").SetColor(Color::White());
    }
}

void UIManager::OnGameEnded(bool isAWin, bool causeOfDC) {
    mPausePage.SetActive(false);
    // The match is over: no badge says it was saved.
    StopRoutine("AnimateSavedBadge");
    mSavedBadge.SetActive(false);
    if (mOnEndPageShown) mOnEndPageShown();
    if (isAWin) {
        mCtx.mAudio.PlayWonGame();
        mWonPage.SetActive(true);
        FillStandings(mWonPage, true);
    } else {
        mCtx.mDebugger.Log("LostGameScreen", Debugger::UI);
        mCtx.mAudio.PlayLostGame();
        mLostPage.SetActive(true);
        FillStandings(mLostPage, false);
        // Set both ways, so the description does not depend on how the page was left before.
        mLostPage.FindChild("DescriptionLabel").SetActive(causeOfDC);
    }
}

void UIManager::ShowSavedBadge() {
    // A second save while the badge is still up starts the animation over instead of running two
    // on the same badge.
    StopRoutine("AnimateSavedBadge");
    mSavedBadge.SetActive(true);
    StartRoutine("AnimateSavedBadge", AnimateSavedBadge());
}

platform::Routine UIManager::AnimateSavedBadge() {
    // Each step takes 0.3 seconds to scale and 0.3 to rest, 2.4 seconds in all. The last one ends
    // at zero, from where the next full showing grows again.
    const platform::ui::Vec3 steps[] = {{1, 1, 1}, {1.2f, 1.2f, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& scale : steps) {
        platform::ui::TweenScale(Loop(), this, mSavedBadge, scale, 0.3);
        co_await platform::WaitSeconds{0.3};
        co_await platform::WaitSeconds{0.3};
    }
    mSavedBadge.SetActive(false);
}

std::string UIManager::BuiltInVersion() { return TollaroConstants::Skin == TollaroConstants::Skins::Dravik ? "1.3" : "1.0"; }

// Each skin has its own version number and its own key, so a release of one does not make the
// other look outdated.
std::string UIManager::RemoteVersionKey() {
    return TollaroConstants::Skin == TollaroConstants::Skins::Dravik ? "GameVersion" : "GameVersion_ReSkin1";
}

// Versions are compared as text for equality, not by size, so the remote value must be spelled
// exactly like BuiltInVersion(): "1.0" and "1" count as different.
bool UIManager::IsLatestVersion() const {
    const std::string local = BuiltInVersion();
    const std::string remote = mCtx.mRemoteSettings.GetString(RemoteVersionKey(), "None");
    mCtx.mDebugger.LogPlain("Local: " + local + "; Remote: " + remote);
    if (remote == local) {
        mCtx.mDebugger.LogPlain("Latest build");
        return true;
    }
    // Any other named version counts as newer, an older number too.
    if (remote != "None") {
        mCtx.mDebugger.LogPlain("Not latest");
        return false;
    }
    // Reached when the remote value is "None", also the default passed above: with no version
    // named, the build counts as the latest and no update is asked for.
    return true;
}

} // namespace Quarn::Vexil::Tollaro
