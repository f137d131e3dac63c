/*
 * Edits the set-up that the GameManager holds for the next match. The constructor finds the page's
 * objects and attaches handlers; a tap changes one stored value and then calls Refresh, which
 * redraws labels, colours, toggles and the summary. The controller itself remembers only whether
 * the page is open and how far the money and length buttons have stepped.
 */
#include "ui/MatchSetupController.h"

#include "rules/GameManager.h"
#include "services/AudioManager.h"

#include <cctype>

using platform::ui::Object;
using namespace Quarn::Vexil::Tollaro;

// The handlers capture this, so the controller has to live as long as the page's objects can call
// them.
MatchSetupController::MatchSetupController(SceneContext& ctx, GameManager& game) : mCtx(ctx), mGame(game) {
    auto& kit = ctx.mKit;
    mPage = Object::Find(kit, "MatchSetup");
    mLevels = Object::Find(kit, "MatchSetup/Levels");
    mNames = Object::Find(kit, "MatchSetup/Names");
    mWatch = Object::Find(kit, "MatchSetup/Watch");
    for (std::size_t i = 0; i < mLevelButtons.size(); ++i) {
        // Level1 belongs to seat 1, not seat 0: the first seat has no level button, hence the
        // shift by one here and in Refresh.
        mLevelButtons[i] = Object::Find(kit, "MatchSetup/Levels/Level" + std::to_string(i + 1));
        mLevelButtons[i].OnClick([this, i] { CycleLevel(static_cast<int>(i) + 1); });
    }
    for (std::size_t i = 0; i < mNameFields.size(); ++i) {
        mNameFields[i] = Object::Find(kit, "MatchSetup/Names/Name" + std::to_string(i + 1));
        // Only the stored name is cleaned; the field keeps what was typed, so the text does not
        // change under the person's fingers.
        mNameFields[i].OnTextChanged([this, i](const std::string& typed) { mGame.mSetUpNames[i] = CleanName(typed); });
    }
    for (std::size_t i = 0; i < mPieceButtons.size(); ++i) {
        mPieceButtons[i] = Object::Find(kit, "MatchSetup/Names/Piece" + std::to_string(i + 1));
        mPieceButtons[i].OnClick([this, i] { NextPiece(static_cast<int>(i)); });
    }
    mMoney = Object::Find(kit, "MatchSetup/MoneyButton");
    mMoney.OnClick([this] { CycleMoney(); });
    mLength = Object::Find(kit, "MatchSetup/LengthButton");
    mLength.OnClick([this] { CycleLength(); });
    // The click flips the stored rule and Refresh then writes it into the toggle, so the rule
    // decides what is shown. The inner handler copies flag, a member pointer, because it runs long
    // after this helper is gone.
    const auto toggle = [&](platform::ui::Toggle& t, const char* path, bool HouseRules::*flag) {
        t = Object::Find(kit, path);
        platform::ui::Button(t).OnClick([this, flag] {
            mCtx.mAudio.PlayButtonTap();
            mGame.mSetUpRules.*flag = !(mGame.mSetUpRules.*flag);
            Refresh();
        });
    };
    toggle(mAuctions, "MatchSetup/AuctionsToggle", &HouseRules::mAuctions);
    toggle(mEven, "MatchSetup/EvenToggle", &HouseRules::mEvenBuilding);
    toggle(mPot, "MatchSetup/PotToggle", &HouseRules::mRestPot);
    mWatchToggle = Object::Find(kit, "MatchSetup/Watch/WatchToggle");
    platform::ui::Button(mWatchToggle).OnClick([this] {
        mCtx.mAudio.PlayButtonTap();
        mGame.mWatchToEnd = !mGame.mWatchToEnd;
        Refresh();
    });
    mSummary = Object::Find(kit, "MatchSetup/SummaryLabel");
    platform::ui::Button(Object::Find(kit, "MatchSetup/DoneButton")).OnClick([this] {
        mCtx.mAudio.PlayButtonTap();
        Close();
    });
    platform::ui::Button(Object::Find(kit, "SelectPlayer/SetupButton")).OnClick([this] {
        mCtx.mAudio.PlayButtonTap();
        Open();
    });
}

// Filters first, then trims, then cuts: "  Anna Maria Bell " becomes "Anna Maria Bell", 15
// characters, and is stored as "Anna Maria B".
std::string MatchSetupController::CleanName(const std::string& typed) {
    std::string out;
    for (char c : typed) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up, which carry accented letters in UTF-8, are dropped: "José" becomes
        // "Jos".
        if (u >= 0x20 && u < 0x7f) out += c;
    }
    const auto first = out.find_first_not_of(' ');
    // Nothing but spaces, or nothing at all, gives an empty name. Without this return, substr
    // would throw on npos.
    if (first == std::string::npos) return {};
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);
    return out.size() > 12 ? out.substr(0, 12) : out;
}

void MatchSetupController::Open() {
    mOpen = true;
    mPage.SetActive(true);
    // The game mode may have changed since the page was last open, so the visible parts are worked
    // out again.
    Refresh();
}

void MatchSetupController::Close() {
    mOpen = false;
    mPage.SetActive(false);
}

void MatchSetupController::CycleLevel(int seat) {
    mCtx.mAudio.PlayButtonTap();
    auto& level = mGame.mSetUpLevels[static_cast<std::size_t>(seat)];
    level = level == ComputerLevel::Easy ? ComputerLevel::Normal : level == ComputerLevel::Normal ? ComputerLevel::Hard : ComputerLevel::Easy;
    Refresh();
}

void MatchSetupController::NextPiece(int seat) {
    mCtx.mAudio.PlayButtonTap();
    auto& pieces = mGame.mSetUpPieces;
    // Every seat holds a piece once one is chosen: its own until then.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // A negative entry means no choice yet. The defaults are filled in before the swap because
        // the search below finds holders by number and would miss a seat still at its unset value.
        if (pieces[i] < 0) pieces[i] = static_cast<int>(i);
    }
    auto& mine = pieces[static_cast<std::size_t>(seat)];
    const int next = (mine + 1) % Game::kSeats;
    // With pieces 0 1 2 3 4 5, a tap for seat 2 makes next 3: seat 3 receives 2, then seat 2 takes
    // 3. The swap must come before the assignment, while mine still holds the old piece.
    for (int& other : pieces) {
        if (other == next) other = mine;
    }
    mine = next;
    Refresh();
}

void MatchSetupController::CycleMoney() {
    mCtx.mAudio.PlayButtonTap();
    // The step moves before it is read, so the first tap gives 1500 and the fifth comes back to
    // 1000.
    mMoneyStep = (mMoneyStep + 1) % kMoney.size();
    mGame.mSetUpRules.mStartingMoney = kMoney[mMoneyStep];
    Refresh();
}

void MatchSetupController::CycleLength() {
    mCtx.mAudio.PlayButtonTap();
    mLengthStep = (mLengthStep + 1) % kLengths.size();
    // Both limits are written each time so that the earlier one is cleared: after 40 rounds, the
    // next tap sets rounds to 0 and minutes to 30.
    mGame.mSetUpRules.mRounds = kLengths[mLengthStep].mRounds;
    mGame.mSetUpRules.mMinutes = kLengths[mLengthStep].mMinutes;
    Refresh();
}

void MatchSetupController::Refresh() {
    const bool single = mGame.IsSingleplayer();
    mLevels.SetActive(single);
    mNames.SetActive(mGame.IsLocalMultiplayer());
    mWatch.SetActive(single);
    for (std::size_t i = 0; i < mLevelButtons.size(); ++i) {
        std::string name(LevelName(mGame.mSetUpLevels[i + 1]));
        // std::toupper is undefined for negative values other than EOF, so the character goes
        // through unsigned char.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        platform::ui::Label(mLevelButtons[i].FindChild("Label")).SetText(name);
    }
    for (std::size_t i = 0; i < mPieceButtons.size(); ++i) {
        const int chosen = mGame.mSetUpPieces[i];
        // An unset seat is drawn with the piece of its own number, but nothing is stored, so
        // opening the page leaves the set-up unchanged.
        const auto piece = static_cast<std::size_t>(chosen >= 0 ? chosen : static_cast<int>(i));
        mPieceButtons[i].SetColor(GameManager::kPieceColors[piece]);
        platform::ui::Label(mPieceButtons[i].FindChild("Label")).SetText(GameManager::kPieceSymbols[piece]);
    }
    const HouseRules& r = mGame.mSetUpRules;
    platform::ui::Label(mMoney.FindChild("Label")).SetText("$" + std::to_string(r.mStartingMoney));
    // This text follows mLengthStep, while the money label follows the rules; the step and the two
    // limits therefore have to change together, as in CycleLength.
    platform::ui::Label(mLength.FindChild("Label")).SetText(kLengths[mLengthStep].mText);
    mAuctions.SetIsOn(r.mAuctions);
    mEven.SetIsOn(r.mEvenBuilding);
    mPot.SetIsOn(r.mRestPot);
    mWatchToggle.SetIsOn(mGame.mWatchToEnd);
    std::string summary;
    for (const std::string& line : HouseRulesLines(r)) summary += (summary.empty() ? "" : "\n") + line;
    mSummary.SetText(summary);
}
