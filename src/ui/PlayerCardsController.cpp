/*
 * Fills the deeds window with what one seat owns. A tap on a seat tab goes through
 * OnPlayerCardList, for the sound, to OpenPlayerCardList, which opens the window and moves the
 * real card objects into that seat's row. The cards are not copies: they leave wherever they were
 * before, and those left in the row are put in the board's hidden holder before it is filled
 * again.
 */
#include "ui/PlayerCardsController.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/TollaroConstants.h"
#include "services/AudioManager.h"

using namespace Quarn::Vexil::Tollaro;
using platform::ui::Object;

PlayerCardsController::PlayerCardsController(SceneContext& ctx, GameManager& game) : mCtx(ctx), mGame(game) {
    auto& kit = ctx.mKit;
    const std::string w = "BoardPage/Windows/Deeds/";
    mNoSquaresOwned = Object::Find(kit, w + "NoDeedsNotice");
    mNameLabel = Object::Find(kit, w + "NameTab/NameLabel");
    mNameTab = Object::Find(kit, w + "NameTab");
    mMoneyLabel = Object::Find(kit, w + "MoneyLabel");
    mPicture = Object::Find(kit, w + "Picture");
    mHouseCountLabel = Object::Find(kit, w + "HouseCountLabel");
    mHotelCountLabel = Object::Find(kit, w + "HotelCountLabel");
    for (int i = 0; i < 6; ++i) {
        const std::string row = w + "Row" + std::to_string(i);
        mRows[static_cast<std::size_t>(i)] = Object::Find(kit, row);
        mScrolls[static_cast<std::size_t>(i)] = Object::Find(kit, row + "/Scroll");
        mHolders[static_cast<std::size_t>(i)] = Object::Find(kit, row + "/Scroll/Content");
        platform::ui::Button tab = Object::Find(kit, "BoardPage/SeatTabs/Seat" + std::to_string(i) + "/Button");
        tab.OnClick([this, i] { OnPlayerCardList(i); });
    }
    platform::ui::Button close = Object::Find(kit, w + "CloseButton");
    // The board is looked up at the time of the click, as it may not be set.
    close.OnClick([this] {
        if (mGame.mBoard) mGame.mBoard->ClosePlayerCardBoard();
    });
}

void PlayerCardsController::OnPlayerCardList(int id) {
    mCtx.mAudio.PlayButtonTap();
    OpenPlayerCardList(id);
}

void PlayerCardsController::OpenPlayerCardList(int id) {
    Board* board = mGame.mBoard;
    // The range test stands before GetPlayer, so the seat is only read with a valid id. While the
    // window is open a tap on another tab changes nothing; it has to be closed first.
    if (!board || id < 0 || id >= mGame.mPlayerCount || board->mDeedsWindow.IsActive() || mGame.GetPlayer(id).mIsBankrupt) return;
    board->DisplayPlayerCardBoard();
    if (mGame.mCardManager) mGame.mCardManager->ClosePreview();
    mGame.ResetMode();
    const Player& p = mGame.GetPlayer(id);
    mNameLabel.SetPlainText(p.mName);
    // The minus sign of a debt goes after the currency sign here.
    mMoneyLabel.SetText(TollaroConstants::Currency + std::to_string(p.mMoney));
    mNameTab.SetColor(p.mColor);
    // Emptying the row first removes deeds the seat has lost since it was last shown.
    const Object store = board->HiddenHolder();
    const Object holder = mHolders[static_cast<std::size_t>(id)];
    while (holder.ChildCount() > 0) holder.ChildAt(0).SetParent(store, false);
    const bool tollaro = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro;
    const platform::ui::Vec3 deedScale = tollaro ? platform::ui::Vec3{2.3f, 2.3f, 1} : platform::ui::Vec3{2, 2, 1};
    const platform::ui::Vec3 jailScale = tollaro ? platform::ui::Vec3{2, 2, 1} : platform::ui::Vec3{1.6f, 1.6f, 1};
    // Empty entries in the list are skipped. Marks left from a trade are taken off, as the same
    // card objects are used there.
    for (Card* c : p.mOwnedCards) {
        if (!c) continue;
        c->HideTradeMarks();
        c->SetParent(holder, deedScale);
    }
    CardManager* cards = mGame.mCardManager;
    // The flag says the seat holds the pass, while the card object belongs to the card manager;
    // both must be there before it is shown. The treasury pass below works the same way.
    if (cards && p.mHasGetOutOfJailFortuneCard && cards->mGetOutOfJailFortuneCard) {
        cards->mGetOutOfJailFortuneCard->SetParent(holder, jailScale);
        cards->mGetOutOfJailFortuneCard->Show();
    }
    if (cards && p.mHasGetOutOfJailTreasuryCard && cards->mGetOutOfJailTreasuryCard) {
        cards->mGetOutOfJailTreasuryCard->SetParent(holder, jailScale);
        cards->mGetOutOfJailTreasuryCard->Show();
    }
    // Four houses are taken off for each hotel, so a house count of 7 with 1 hotel shows 3 houses
    // and 1 hotel.
    mHouseCountLabel.SetText(std::to_string(p.GetHouseCount() - 4 * p.GetHotelCount()));
    mHotelCountLabel.SetText(std::to_string(p.GetHotelCount()));
    mPicture.SetPicture(p.mPicture);
    // A seat with no deeds but a jail pass still gets its row; the notice is only for one with
    // neither.
    const bool none = p.mOwnedCards.empty() && !p.mHasGetOutOfJailFortuneCard && !p.mHasGetOutOfJailTreasuryCard;
    mNoSquaresOwned.SetActive(none);
    for (int i = 0; i < 6; ++i) {
        // Only the chosen seat's row is visible, and none when the notice is up. The rows are
        // scrolled back to their start, so a position from an earlier look does not hide the first
        // cards.
        mRows[static_cast<std::size_t>(i)].SetActive(!none && i == id);
        if (!none) mScrolls[static_cast<std::size_t>(i)].SetHorizontalPosition(0);
    }
}
