/*
 * Writes the running match to the preference store and puts a pending save back into the game.
 * SaveIfSettled is the guarded way into OnSave, which gathers tiles, seats and turn and stores
 * them as separate texts. OnContinue restores in the order tiles, seats, record, turn, because the
 * later steps read what the earlier ones set. The saved mRolled flag then picks the way on:
 * ResumeAfterRoll for a person whose roll is over, otherwise the game's OnCurrentTurn.
 */
#include "rules/GameManager.h"
#include "rules/MatchSaver.h"
#include "match/CallText.h"
#include "rules/AuctionHouse.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/ComputerPolicy.h"
#include "rules/OnlineRoom.h"
#include "rules/Dice.h"
#include "rules/MovementManager.h"
#include "rules/Property.h"
#include "rules/Piece.h"
#include "rules/SeatTabs.h"
#include "rules/Tile.h"
#include "rules/TimeController.h"
#include "rules/TollaroConstants.h"
#include "rules/TradeController.h"
#include "services/LocalPlayerProfile.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "rules/GuestPictures.h"

#include <algorithm>

namespace Quarn::Vexil::Tollaro {

void MatchSaver::OnSave() {
    std::vector<SavedTile> tiles;
    for (int i = 0; i < mGame.NumberOfTiles(); ++i) {
        const Tile* t = mGame.mBoard->GetTile(i);
        SavedTile s;
        // A square without a card keeps the default owner and mortgage of SavedTile, and is still
        // added, since OnContinue matches tiles to the board by position alone.
        if (t && t->mCard) {
            s.mOwned = static_cast<int>(t->mCard->GetOwner());
            s.mMortgage = t->mCard->IsCardInMortgage() ? 1 : 0;
        }
        if (t) {
            s.mHouses = t->mHouses;
            s.mHotel = t->mHasHotel;
        }
        tiles.push_back(s);
    }
    std::vector<SavedSeat> seats;
    for (int i = 0; i < mGame.mPlayerCount; ++i) {
        const Player& p = mGame.GetPlayer(i);
        seats.push_back({p.mPiece ? p.mPiece->GetTileID() : 0, i, p.mIsInJail, p.mMoney, p.mWasInJailTurns,
                         p.mHasGetOutOfJailFortuneCard, p.mHasGetOutOfJailTreasuryCard, p.mIsBankrupt, p.mIsInDebt});
    }
    SavedTurn turn;
    turn.mActive = mGame.mActiveID;
    // Set only for a person's turn. A computer seat is saved as not rolled, so a continue starts
    // its turn over.
    turn.mRolled = mGame.mIsLocalPlayerMove && mGame.GetActivePlayer().IsPlayer();
    turn.mDoubles = std::clamp(mGame.mDoublesCount, 0, 2);
    turn.mDie1 = mGame.mRollOnDice1;
    turn.mDie2 = mGame.mRollOnDice2;
    turn.mSkipDouble = mGame.mJailSkipDouble;
    auto& prefs = mCtx.mPrefs;
    // This flag is set even when the store keeps no match saves; only the texts below depend on
    // that.
    prefs.SetInt("GameSaved", 1);
    if (prefs.KeepsMatchSaves()) {
        prefs.SetString("SaveString", SaveStringText(mGame.mPlayerCount, turn));
        prefs.SetString("TileData", TileDataText(tiles));
        prefs.SetString("PawnData", PawnDataText(seats));
        prefs.SetString("HouseRules", HouseRulesText(mGame.mRules));
        prefs.SetInt("RoundsPlayed", mGame.RoundsPlayed());
        prefs.SetString("MatchRecord", mGame.mRecord.Text());
        // Only the levels of the seats in play are written; the list must hold at least
        // mPlayerCount entries.
        prefs.SetString("ComputerLevels", LevelsText({mGame.mComputerLevels.begin(), mGame.mComputerLevels.begin() + mGame.mPlayerCount}));
    }
    if (prefs.Save()) {
        // A save that succeeds arms the notice again, so a later failure is told anew. Three
        // refusals in a row give three log lines but one notification.
        mGame.mSaveFailureTold = false;
        if (mGame.mUIManager) mGame.mUIManager->ShowSavedBadge();
        return;
    }
    // The store refused the write (a full or read-only disk): no badge, and one notice until a
    // save goes through again, so the person knows a continue would resume an older turn.
    mCtx.mDebugger.LogPlain("The match could not be saved");
    if (mGame.mSaveFailureTold) return;
    mGame.mSaveFailureTold = true;
    mGame.mBoard->AddNotification(Board::NotificationType::SaveFailed, -1, -1, nullptr, 0, "The match could not be saved.");
}

void MatchSaver::SaveIfSettled() {
    GameManager& g = mGame;
    // While a continue is pending the game does not yet hold the saved state, and saving now would
    // overwrite the good save with it.
    if (!g.IsSingleplayer() || !g.IsInGame() || g.mIsContinuingGame) return;
    if ((g.mMovement && g.mMovement->IsMoving()) || g.mIsDrawingCard || g.mMatch.mAuction.mOpen || g.mMatch.mTrade.mOpen) return;
    // A seat number of 0 or more means that seat still has traded mortgages to settle; a negative
    // one means nobody does.
    if (g.mTradedMortgageSeat >= 0 || g.SettlementsWait()) return;
    const Player& active = g.GetActivePlayer();
    // With mIsLocalPlayerMove off, the save goes through for any seat. With it on, the active seat
    // must be a person whose Done button shows or whose turn end is held by a debt; a computer
    // seat is turned away.
    if (g.mIsLocalPlayerMove && !(active.IsPlayer() && (g.mOptions.mTurnComplete.IsActive() || g.mTurnEndHeldByDebt))) return;
    OnSave();
}

// Stands in for OnCurrentTurn, which would begin the turn again and allow a second roll. For that
// reason the turn indicator and the observer are brought up to date here.
void MatchSaver::ResumeAfterRoll() {
    // The person's roll was over: the turn comes back with Done (or the debt's choice) up.
    GameManager& g = mGame;
    if (g.mUIManager) {
        g.mUIManager->ReflectTurnIndicatorChanges(g.mActiveID, g.mPlayerCount);
        g.mUIManager->ToggleDice(false);
    }
    if (g.mObserver) g.mObserver->OnTurnStarted();
    g.mBoard->HandlePlayerOptions();
    // OnSave derives mRolled from this flag, so another save at this point again records the roll
    // as over. The flag and the stage are both set before OnTurnComplete runs.
    g.mIsLocalPlayerMove = true;
    g.mTurnStage = GameManager::TurnStage::Resolved;
    g.OnTurnComplete();
}

void MatchSaver::OnContinue() {
    // Cleared first, since SaveIfSettled refuses to save as long as it is set.
    mGame.mIsContinuingGame = false;
    if (!mGame.mPendingSave) {
        mGame.OnCurrentTurn();
        return;
    }
    // The save is moved out and the pending one emptied before anything is restored, so a second
    // call cannot apply it again and simply starts the current turn.
    const SavedMatch save = std::move(*mGame.mPendingSave);
    mGame.mPendingSave.reset();
    mGame.SetRoundsPlayed(save.mRoundsPlayed);
    // The shorter of board and save sets the end; squares beyond it are left as they are.
    for (int i = 0; i < mGame.NumberOfTiles() && i < static_cast<int>(save.mTiles.size()); ++i) {
        Tile* tile = mGame.mBoard->GetTile(i);
        const SavedTile& s = save.mTiles[static_cast<std::size_t>(i)];
        if (!tile) continue;
        tile->RestoreOwner(static_cast<Game::Owner>(s.mOwned));
        // The owner number doubles as the seat index. The banker is not a seat and must be kept
        // away from GetPlayer.
        if (s.mOwned != Game::kBanker) mGame.GetPlayer(s.mOwned).BoughtTile(*tile);
        if (s.mMortgage == 1) tile->PutOnMortgage();
        tile->RestoreBuildings(s.mHouses, s.mHotel);
    }
    // The jail square's number follows from the board's size: with 9 tiles in each row it would be
    // 10.
    const int jail = mGame.mBoard->mNumberOfTilesInEachRow + 1;
    for (int i = 0; i < mGame.mPlayerCount && i < static_cast<int>(save.mSeats.size()); ++i) {
        Player& p = mGame.GetPlayer(i);
        const SavedSeat& s = save.mSeats[static_cast<std::size_t>(i)];
        p.mIsInJail = s.mInJail;
        if (p.mPiece) {
            p.mPiece->SetTileID(s.mTileID);
            // The last argument is true only for a piece that stands on the jail square while its
            // seat is not jailed.
            mGame.mBoard->PlacePiece(*p.mPiece, s.mTileID, s.mTileID == jail && !s.mInJail);
            p.mPiece->pieceObject.SetActive(!s.mIsBankrupt);
        }
        p.mOwner = static_cast<Game::Owner>(s.mOwner);
        p.mIsInDebt = s.mIsInDebt;
        p.mMoney = s.mMoney;
        p.mWasInJailTurns = s.mWasInJail;
        p.mHasGetOutOfJailFortuneCard = s.mFortuneCard;
        p.mHasGetOutOfJailTreasuryCard = s.mTreasuryCard;
        p.mIsBankrupt = s.mIsBankrupt;
        // The card manager is told of each pass a seat holds, because setting the player's flag
        // alone does not reach it.
        if (mGame.mCardManager && p.mHasGetOutOfJailFortuneCard) mGame.mCardManager->HoldGetOutOfJailFortuneCard();
        if (mGame.mCardManager && p.mHasGetOutOfJailTreasuryCard) mGame.mCardManager->HoldGetOutOfJailTreasuryCard();
        if (mGame.mUIManager) mGame.mUIManager->SetMoneyStats(i, p.mMoney, p.mMoney, false, true);
    }
    // The save does not say in which order the bankrupt seats left: they count as having left in
    // seat order, so the end pages still place every seat.
    mGame.mKOOrder.clear();
    // If seats 1 and 3 are bankrupt, the order becomes 1, 3.
    for (int i = 0; i < mGame.mPlayerCount; ++i) {
        if (!mGame.GetPlayer(i).mIsBankrupt) continue;
        mGame.mKOOrder.push_back(i);
        if (mGame.mUIManager) mGame.mUIManager->OnBankrupt(i, "Bankrupt");
    }
    // The summary carries on from the match's start; a save without its record starts one here.
    if (auto record = MatchRecord::Read(save.mRecord, mGame.mPlayerCount)) {
        mGame.mRecord = std::move(*record);
    } else {
        // The new record opens with the seats' restored money, so this must come after the seat
        // loop.
        mGame.mRecord.Reset(mGame.SeatMoney());
    }
    mGame.mBoard->RefreshBoard(0);
    const SavedTurn& turn = save.mTurn;
    // The active seat has to be in place before GetActivePlayer is asked below and before either
    // way of resuming runs.
    mGame.mActiveID = turn.mActive;
    mGame.mDoublesCount = turn.mDoubles;
    mGame.mRollOnDice1 = turn.mDie1;
    mGame.mRollOnDice2 = turn.mDie2;
    mGame.mJailSkipDouble = turn.mSkipDouble;
    if (turn.mRolled && mGame.GetActivePlayer().IsPlayer()) {
        ResumeAfterRoll();
    } else {
        // The turn starts again from its beginning: the person's jail or debt choice, or the
        // computer seat's decisions.
        mGame.OnCurrentTurn();
    }
}

} // namespace Quarn::Vexil::Tollaro
