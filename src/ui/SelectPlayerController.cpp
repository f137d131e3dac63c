#include "ui/SelectPlayerController.h"

#include "platform/Resources.h"
#include "rules/Board.h"
#include "rules/BoardDefinition.h"
#include "rules/GameManager.h"
#include "rules/SavedMatch.h"
#include "services/Debugger.h"
#include "services/AudioManager.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <string>
#include <vector>

using Quarn::Vexil::Tollaro::Game;

SelectPlayerController::SelectPlayerController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game)
    : mCtx(ctx),
      mGame(game),
      mSlider(platform::ui::Object::Find(ctx.mKit, "SelectPlayer/Slider")),
      mCountLabel(platform::ui::Object::Find(ctx.mKit, "SelectPlayer/CountLabel")) {
    // Bound before the value is set: the slider outlives the scene and still holds the handler
    // of the scene before this one.
    mSlider.OnValueChanged([this](float) { UpdateSlider(); });
    mSlider.SetRange(2, Game::kSeats);
    mSlider.SetValue(2);
    // Written, not read back from the slider, so a scene that makes the page only when it is
    // shown need not make it now.
    ShowCount(2);
}

void SelectPlayerController::UpdateSlider() { ShowCount(static_cast<int>(mSlider.Value())); }

void SelectPlayerController::ShowCount(int count) {
    mCount = count;
    if (mCount < 2) mCount = 2;
    if (mCount > Game::kSeats) mCount = Game::kSeats;
    mCountLabel.SetText(std::to_string(mCount));
}

void SelectPlayerController::OnPlay() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer()) {
        if (mGame.mIsPrivateRoom) {
            mGame.OnCreatPrivateRoom(mCount);
        } else {
            mGame.FindOnlineMatch(mCount);
        }
        return;
    }
    bool started = false;
    if (mGame.IsLocalMultiplayer()) {
        started = mGame.LaunchLocalMultiplayerGame(mCount);
    } else if (mGame.IsSingleplayer()) {
        started = mGame.LaunchSingleplayerGame(mCount);
    }
    if (!started && mOnStartFailed) mOnStartFailed(mGame.SetUpError());
}

void SelectPlayerController::OnContinue() {
    const auto& prefs = mCtx.mPrefs;
    const int tiles = mGame.mBoard ? mGame.mBoard->NumberOfTiles() : 40;
    Quarn::Vexil::Tollaro::SavedMatchRead read =
        Quarn::Vexil::Tollaro::ReadSavedMatch(prefs.GetString("SaveString"), prefs.GetString("TileData"),
                                              prefs.GetString("PawnData"), tiles);
    std::string error = read.mError;
    if (read.mMatch) {
        // Rules and levels: a save from before them has neither and plays the defaults.
        const std::string rulesText = prefs.GetString("HouseRules");
        std::string why;
        if (const auto rules = Quarn::Vexil::Tollaro::ReadHouseRules(rulesText, &why)) {
            read.mMatch->mRules = *rules;
        } else {
            error = "\"HouseRules\": " + why;
        }
        if (const auto levels = Quarn::Vexil::Tollaro::ReadLevels(prefs.GetString("ComputerLevels"))) {
            read.mMatch->mLevels = *levels;
        } else if (error.empty()) {
            error = "\"ComputerLevels\" names a level there is not";
        }
        read.mMatch->mRoundsPlayed = std::clamp(prefs.GetInt("RoundsPlayed"), 0, Quarn::Vexil::Tollaro::HouseRules::kMaxRounds);
        read.mMatch->mRecord = prefs.GetString("MatchRecord");
    }
    if (read.mMatch && error.empty()) {
        // The squares the save speaks of must be the squares of the board in use.
        const std::string name = Quarn::Vexil::Tollaro::BoardResourceName(mGame.mBoard ? mGame.mBoard->mNumberOfTilesInEachRow : 9);
        auto text = mCtx.mResources.LoadText(name);
        auto def = text ? Quarn::Vexil::Tollaro::ParseBoardDefinition(*text, name, tiles) : Quarn::Vexil::Tollaro::BoardDefinition{};
        if (def.Ok() && text) error = Quarn::Vexil::Tollaro::CheckSavedMatchAgainstBoard(*read.mMatch, def.mProperties);
    }
    if (!read.mMatch || !error.empty()) {
        mCtx.mDebugger.LogPlain("The saved match could not be continued: " + error);
        mCtx.mPrefs.SetInt("GameSaved", 0);
        mCtx.mPrefs.Save();
        if (mOnContinueFailed) mOnContinueFailed(error);
        return;
    }
    mGame.SetGameMode(Game::GameMode::Singleplayer);
    mGame.mIsContinuingGame = true;
    mGame.mRules = read.mMatch->mRules;
    for (std::size_t i = 0; i < mGame.mComputerLevels.size(); ++i) {
        mGame.mComputerLevels[i] = i < read.mMatch->mLevels.size() ? read.mMatch->mLevels[i] : Quarn::Vexil::Tollaro::ComputerLevel::Normal;
    }
    const int count = read.mMatch->mPlayerCount;
    const std::vector<Quarn::Vexil::Tollaro::SavedSeat> seats = read.mMatch->mSeats;
    mGame.SetPendingSave(std::move(*read.mMatch));
    if (!mGame.LaunchSingleplayerGame(count)) {
        if (mOnStartFailed) mOnStartFailed(mGame.SetUpError());
        return;
    }
    // The save is restored when the opening ends; meanwhile the tabs already show the saved money.
    if (mGame.mUIManager) {
        for (int i = 0; i < count && i < static_cast<int>(seats.size()); ++i) {
            const int money = seats[static_cast<std::size_t>(i)].mMoney;
            mGame.mUIManager->SetMoneyStats(i, money, money, false, true);
        }
    }
}
