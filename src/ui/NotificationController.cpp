/*
 * Fills, shows and times one notification panel. The Show methods write the seats, texts and card
 * their event needs and then call Open, which plays the sound, stops the routines of an earlier
 * showing, raises the panel and starts the closing routine. That routine pops the panel up, hides
 * it when its time is over, clears the board's playing flag and calls the completion kept in
 * mPending. A Show method belongs only on a panel whose Layout includes the parts it writes to.
 */
#include "ui/NotificationController.h"
#include "platform/ui/Markup.h"

#include "platform/ui/Tween.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/Tile.h"
#include "rules/TollaroConstants.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

namespace Quarn::Vexil::Tollaro {

using platform::ui::Object;

// Looks up only the parts the layout asks for, by their paths below the panel; the others stay
// default-constructed handles. The panel ends up hidden, so nothing is seen until a Show method
// opens it.
NotificationController::NotificationController(SceneContext& ctx, const std::string& path, Layout layout)
    : Behaviour(ctx.mLoop), mCtx(ctx) {
    auto& kit = ctx.mKit;
    auto find = [&kit, &path](const std::string& child) { return Object::Find(kit, path + "/" + child); };
    mPanel = Object::Find(kit, path);
    if (layout.mFirstSeat) {
        mPlayer1Name = find("Player1/NameLabel");
        mPlayer1Tab = find("Player1/NameTab");
        mPlayer1Piece1 = find("Player1/PiecePart1");
        mPlayer1Piece2 = find("Player1/PiecePart2");
    }
    if (layout.mSecondSeat) {
        mPlayer2Name = find("Player2/NameLabel");
        mPlayer2Tab = find("Player2/NameTab");
        mPlayer2Piece1 = find("Player2/PiecePart1");
        mPlayer2Piece2 = find("Player2/PiecePart2");
    }
    if (layout.mCost) mCostLabel = find("CostLabel");
    if (layout.mCard) mCardHolder = find("CardHolder");
    if (layout.mTitle) mTitleLabel = find("TitleLabel");
    for (int i = 0; i < layout.mArrows; ++i) mArrows.emplace_back(find("Arrows/Arrow" + std::to_string(i)));
    if (layout.mTradeParams) {
        // ShowTraded depends on this order: money at 0 and 1, deed counts at 2 and 3, with the
        // initiator first in each pair, so that 2 + side is the count of that side.
        mTradeParams = {find("InitiatorMoney"), find("DeciderMoney"), find("InitiatorCards/Row/Count"),
                        find("DeciderCards/Row/Count")};
        mTradeSuffix = {find("InitiatorCards/Row/Suffix"), find("DeciderCards/Row/Suffix")};
    }
    mPanel.SetActive(false);
}

// Both routines are stopped before the panel goes, so the closing routine cannot run on to its end
// and call a completion that belonged to the board before the reset.
void NotificationController::Hide() {
    StopRoutine("CloseNotificationAutomatically");
    StopRoutine("AnimateArrows");
    mPending = nullptr;
    mPanel.SetActive(false);
}

// Without a seat the name is emptied but the piece keeps the colour of the last showing. The name
// goes in as plain text, so markup signs in it are shown as typed.
void NotificationController::SetSeat(const Player* seat, const platform::ui::Label& name, const platform::ui::Image& piece1) const {
    name.SetPlainText(seat ? seat->mName : std::string());
    // Only the piece takes the seat colour; the name tab keeps the panel's own.
    if (seat) piece1.SetColor(seat->mColor);
}

// The shared last step of the Show methods. The first board given is kept for the panel's life,
// because the closing routine needs it later to clear the playing flag.
void NotificationController::Open(Board& board, NotificationComplete done) {
    mCtx.mAudio.PlayDialogBox();
    if (!mBoard) mBoard = &board;
    // A panel shown again while it is still up starts over; the end it still owed is reported
    // when the new showing ends.
    if (!done && mPending) done = std::move(mPending);
    // A moved-from callable need not test as empty, so it is emptied by hand before the new
    // completion goes in.
    mPending = nullptr;
    StopRoutine("CloseNotificationAutomatically");
    StopRoutine("AnimateArrows");
    mPanel.SetActive(true);
    mPending = std::move(done);
    StartRoutine("CloseNotificationAutomatically", CloseNotificationAutomatically());
}

void NotificationController::ShowBoughtSite(Board& board, const Player* buyer, Card* card, int price, const std::string& title,
                                            NotificationComplete done) {
    SetSeat(buyer, mPlayer1Name, mPlayer1Piece1);
    // The deed's own name, as the log and the deed itself give it: a station's or a utility's
    // square only says what kind it is.
    std::string square = card && card->mProperty ? card->mProperty->mName : std::string();
    // Falls back from the property's name to the square's city label and then to its name label.
    // Without a card the name stays empty and the text has a gap there.
    if (square.empty() && card && card->mTile) {
        square = card->mTile->mCityNameLabel.Text();
        if (square.empty()) square = card->mTile->mNameLabel.Text();
    }
    const std::string name = buyer ? buyer->mName : std::string();
    const std::string tail = " bought\n " + square + " \nfor " + Game::MoneyText(price);
    const bool dravik = TollaroConstants::Skin == TollaroConstants::Skins::Dravik;
    // This skin sets the buyer's name in a smaller size through markup, so the name and the rest
    // must be escaped, or a sign in a player's name could be read as a tag. The other skins need
    // no markup and take the whole text plainly.
    if (dravik) {
        mCostLabel.SetText("<size=25>" + platform::ui::LiteralInMarkup(name) + "</size>" + platform::ui::LiteralInMarkup(tail));
    } else {
        mCostLabel.SetPlainText(name + tail);
    }
    if (card) {
        // The panel shows one deed: the one of an earlier purchase goes back out of sight.
        while (mCardHolder.ChildCount() > 0) mCardHolder.ChildAt(0).SetParent(board.HiddenHolder(), false);
        // The holder is emptied first, so a card still there from an earlier showing of the same
        // deed is taken out and put back at the right scale: 1.3 for the small layout, 1.8 for the
        // large one.
        card->SetParent(mCardHolder, dravik ? kSmallCard : kLargeCard);
        card->Show();
    }
    mTitleLabel.SetText(title);
    Open(board, std::move(done));
}

void NotificationController::ShowPaidRent(Board& board, const Player* tenant, const Player* owner, int rent,
                                          NotificationComplete done) {
    SetSeat(tenant, mPlayer1Name, mPlayer1Piece1);
    SetSeat(owner, mPlayer2Name, mPlayer2Piece1);
    mCostLabel.SetText(Game::MoneyText(rent));
    Open(board, std::move(done));
    // Must come after Open, which stops any running arrow routine and would end this one too.
    StartRoutine("AnimateArrows", AnimateArrows());
}

void NotificationController::ShowTaxPaid(Board& board, const Player* seat, int tax, NotificationComplete done) {
    mCtx.mDebugger.Log("ShowTaxPaid", Debugger::Features);
    SetSeat(seat, mPlayer1Name, mPlayer1Piece1);
    mCostLabel.SetText("paid " + Game::MoneyText(tax) + " to the bank.");
    Open(board, std::move(done));
}

// Only tells of the fine and moves no money. The 100 is part of the text, not a parameter, so it
// has to be kept equal to the sum really charged.
void NotificationController::ShowPaidFine(Board& board, const Player* seat, NotificationComplete done) {
    SetSeat(seat, mPlayer1Name, mPlayer1Piece1);
    mCostLabel.SetText("paid " + TollaroConstants::Currency + "100 to get out of jail.");
    Open(board, std::move(done));
}

void NotificationController::ShowUsedCard(Board& board, const Player* seat, NotificationComplete done) {
    SetSeat(seat, mPlayer1Name, mPlayer1Piece1);
    mCostLabel.SetText("used jail pass.");
    Open(board, std::move(done));
}

void NotificationController::ShowSeat(Board& board, const Player* seat, NotificationComplete done) {
    SetSeat(seat, mPlayer1Name, mPlayer1Piece1);
    Open(board, std::move(done));
}

void NotificationController::ShowMessage(Board& board, const std::string& text, NotificationComplete done) {
    mCostLabel.SetText(text);
    Open(board, std::move(done));
}

void NotificationController::ShowTraded(Board& board, const Player* initiator, const Player* decider,
                                        const std::vector<int>& params, NotificationComplete done) {
    SetSeat(initiator, mPlayer1Name, mPlayer1Piece1);
    SetSeat(decider, mPlayer2Name, mPlayer2Piece1);
    // A list that is too short reads as zeros, so missing entries look like nothing traded.
    auto param = [&params](std::size_t i) { return i < params.size() ? params[i] : 0; };
    auto money = [](int amount) { return amount == 0 ? std::string() : "+ " + Game::MoneyText(amount); };
    // The money entries are crossed: the initiator's label takes entry 3 and the decider's entry
    // 2. For {2, 0, 150, 0} the initiator shows 2 CARDS and no money, while the decider shows the
    // text for 150 with a plus sign and no deed block.
    mTradeParams[0].SetText(money(param(3)));
    mTradeParams[1].SetText(money(param(2)));
    for (std::size_t side = 0; side < 2; ++side) {
        const int deeds = param(side);
        const platform::ui::Label& count = mTradeParams[2 + side];
        count.SetText(std::to_string(deeds));
        mTradeSuffix[side].SetText(deeds == 1 ? "CARD" : "CARDS");
        count.SetActive(deeds != 0);
        // From Count, two parents up is the whole InitiatorCards or DeciderCards block. It is set
        // both ways, because a block hidden for one trade must come back for the next.
        count.Parent().Parent().SetActive(deeds != 0);
    }
    Open(board, std::move(done));
    StartRoutine("AnimateArrows", AnimateArrows());
}

// The drawn card stays in the holder after the panel closes; the next draw sends it back to the
// bank's card list before putting in its own.
void NotificationController::ShowDeckCard(Board& board, Card& card, const Player* drawer, NotificationComplete done) {
    SetSeat(drawer, mPlayer1Name, mPlayer1Piece1);
    while (mCardHolder.ChildCount() > 0) mCardHolder.ChildAt(0).SetParent(board.BankCardList(), false);
    card.SetParent(mCardHolder, kTwo);
    Open(board, std::move(done));
}

// Grows the panel from nothing to 1.2 in five nominal frames, then lets it settle to 1 in two
// more. The settling runs inside the two-second wait, so the panel is up for five frames and two
// seconds in all.
platform::Routine NotificationController::CloseNotificationAutomatically() {
    const double d = platform::FrameLoop::kNominalFrame;
    platform::ui::Transform panel = mPanel;
    panel.SetLocalScale(kZero);
    platform::ui::TweenScale(Loop(), this, panel, kPop, 5 * d);
    co_await platform::WaitSeconds{5 * d};
    platform::ui::TweenScale(Loop(), this, panel, kOne, 2 * d);
    co_await platform::WaitSeconds{2.0};
    mPanel.SetActive(false);
    if (mBoard) mBoard->ClearPlayingFlag();
    // The completion is moved out before it is called, so one that opens this panel again can
    // store a new completion in mPending without it being wiped here. The playing flag is cleared
    // earlier for the same reason: a flag raised by the completion stays raised.
    NotificationComplete done = std::move(mPending);
    mPending = nullptr;
    if (done) done();
}

platform::Routine NotificationController::AnimateArrows() {
    // Each arrow takes two steps of h, one to grow and one to settle, so n arrows take 2n / (n +
    // 2) seconds, which stays below the panel's two. With three arrows h is 0.2 and the row is
    // done after 1.2 seconds. The added 2 also keeps an empty list from dividing by zero.
    const double h = 2.0 / (static_cast<double>(mArrows.size()) + 2.0) * 0.5;
    for (const auto& a : mArrows) a.SetLocalScale(kZero);
    for (const auto& a : mArrows) {
        platform::ui::TweenScale(Loop(), this, a, kArrowPop, h);
        co_await platform::WaitSeconds{h};
        platform::ui::TweenScale(Loop(), this, a, kOne, h);
        co_await platform::WaitSeconds{h};
    }
}

} // namespace Quarn::Vexil::Tollaro
