/*
 * Runs a trade window in one of two roles, fixed at construction: composing an offer or deciding
 * on one. When composing, the tradable deeds of both seats are moved into two panes, taps collect
 * them in two lists, and sliders, fields and buttons all settle on one whole amount per side,
 * which OnOffer checks and hands to the game. When deciding, OnLoadTradeOffer must come first: it
 * stores the deeds and amounts that accepting or declining later passes back. Deeds are moved
 * rather than copied, so the panes are emptied into a hidden parent before they are filled again.
 */
#include "rules/TradeController.h"

#include "platform/Prefs.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/TollaroConstants.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;
using platform::ui::Object;

namespace {

std::string Money(int amount) { return Game::MoneyText(amount); }

} // namespace

// `decision` picks the role for good. Members that belong to the other role are left as empty
// handles, so methods that use the money controls are meant for the composer alone.
TradeController::TradeController(SceneContext& ctx, GameManager& game, const std::string& window, bool decision)
    : mCtx(ctx), mGame(game), mDecision(decision) {
    auto& kit = ctx.mKit;
    auto find = [&kit, &window](const char* path) { return Object::Find(kit, window + "/" + path); };
    // The composer has the money controls and the partner arrows; the decision window has the
    // money line instead. Each looks up only what it shows.
    auto composer = [&find, decision](const char* path) { return decision ? Object{} : find(path); };
    auto decider = [&find, decision](const char* path) { return decision ? find(path) : Object{}; };
    mSendMoneySlider = composer("SendSlider");
    mAskMoneySlider = composer("AskSlider");
    mInitiatorNameLabel = find("Initiator/NameLabel");
    mDeciderNameLabel = find("Decider/NameLabel");
    mInitiatorTotalMoneyLabel = find("Initiator/MoneyLabel");
    mDeciderTotalMoneyLabel = find("Decider/MoneyLabel");
    mInitiatorCardContent = find("Initiator/Cards/Content");
    mDeciderCardContent = find("Decider/Cards/Content");
    mInitiatorHasNoCards = find("Initiator/NoCards");
    mDeciderHasNoCards = find("Decider/NoCards");
    mInitiatorCardContentObject = find("Initiator/Cards");
    mDeciderCardContentObject = find("Decider/Cards");
    mInitiatorCardsTradedLabel = find("Initiator/CountLabel");
    mDeciderCardsTradedLabel = find("Decider/CountLabel");
    mInitiatorNameTag = find("Initiator/NameTag");
    mDeciderNameTag = find("Decider/NameTag");
    mLeftArrowObject = composer("LeftArrow");
    mRightArrowObject = composer("RightArrow");
    mHiddenTransform = find("Hidden");
    // Deeds parked under this parent by ResetCardList disappear with it, so it has to stay
    // inactive.
    mHiddenTransform.SetActive(false);
    mAddOrRemoveLabel = composer("SummaryLabel");
    mSendInputField = composer("SendField");
    mSendTextLabel = composer("SendField/Label");
    mAskInputField = composer("AskField");
    mAskTextLabel = composer("AskField/Label");
    mSelectSendMoneyObject = composer("SendMoney");
    mSelectAskMoneyObject = composer("AskMoney");
    mSendOrAskText = decider("MoneyLine/TextLabel");
    mSendOrAskValue = decider("MoneyLine/ValueLabel");

    auto bind = [&find](const char* path, std::function<void()> fn) {
        platform::ui::Button b = find(path);
        // The handler keeps its own copy of the button and checks it at the moment of the click,
        // so a click that arrives while the button is hidden or disabled does nothing.
        b.OnClick([b, fn = std::move(fn)] {
            if (b.IsActiveInHierarchy() && b.IsInteractable()) fn();
        });
    };
    if (decision) {
        bind("AcceptButton", [this] { OnAcceptTradeOffer(); });
        bind("DeclineButton", [this] { OnDeclineTradeOffer(); });
        // The decision window ends here: its sliders and fields are empty handles and get no
        // handlers.
        return;
    }
    bind("LeftArrow", [this] { LoadPreviousTrade(); });
    bind("RightArrow", [this] { LoadNextTrade(); });
    bind("SendMoneyButton", [this] { OnSelectSendMoney(); });
    bind("AskMoneyButton", [this] { OnSelectAskMoney(); });
    bind("SendPlusButton", [this] { OnIncreaseSendAmount(); });
    bind("SendMinusButton", [this] { OnDecreaseSendAmount(); });
    bind("AskPlusButton", [this] { OnIncreaseRequestAmount(); });
    bind("AskMinusButton", [this] { OnDecreaseRequestAmount(); });
    bind("OfferButton", [this] { OnOffer(); });
    bind("CancelButton", [this] { OnCancelTrade(); });
    // Code that sets a slider and needs the amount to follow calls OnSlider1Change or
    // OnSlider2Change itself, so the amounts don't depend on the slider reporting a change made by
    // the program.
    mSendMoneySlider.OnValueChanged([this](float) { OnSlider1Change(); });
    mAskMoneySlider.OnValueChanged([this](float) { OnSlider2Change(); });
    mSendInputField.OnTextChanged([this](const std::string&) { OnEditSendField(); });
    mAskInputField.OnTextChanged([this](const std::string&) { OnEditAskField(); });
}

// Text that gives no number and negative numbers both count as 0, so "-5" gives 0. The upper limit
// is left to the callers, who know the seat's cash.
int TradeController::ParseAmount(const std::string& text) {
    const std::optional<int> value = platform::ParseWholeInt(text);
    return value && *value >= 0 ? *value : 0;
}

int TradeController::PaneCount(const Object& pane) const { return pane.ChildCount(); }

// ---- composing --------------------------------------------------------------------------------

void TradeController::LoadIntialTrade() {
    mInitiatorPlayerID = mGame.GetLocalID();
    // The seat after the local one, wrapping at the end: with 4 seats, local seat 3 starts with
    // seat 0. It may be bankrupt, which the last line of this method deals with.
    mDeciderPlayerID = (mInitiatorPlayerID + 1) % mGame.mPlayerCount;
    mInitiatorCardsTraded.clear();
    mDeciderCardsTraded.clear();
    mSendMoneySlider.SetValue(0);
    mAskMoneySlider.SetValue(0);
    int inPlay = 0;
    for (int i = 0; i < mGame.mPlayerCount; ++i) inPlay += mGame.GetPlayer(i).mIsBankrupt ? 0 : 1;
    // With two seats in play there is only one possible partner, so the arrows have nowhere to go.
    mLeftArrowObject.SetActive(inPlay != 2);
    mRightArrowObject.SetActive(inPlay != 2);
    LoadProfiles();
    LoadTradeProperties(mInitiatorPlayerID, mDeciderPlayerID);
    mInitiatorTotalMoneyLabel.SetText(Money(mGame.GetPlayer(mInitiatorPlayerID).mMoney));
    // Puts the direction back to sending, whatever the previous trade left. It follows
    // LoadTradeProperties so that the amounts and labels are cleared against the new seats.
    OnSelectSendMoney();
    // Comes last because stepping starts from the current partner and loads the panes again for
    // the one it finds.
    if (mGame.GetPlayer(mDeciderPlayerID).mIsBankrupt) LoadNextTrade();
}

void TradeController::LoadNextTrade() { StepDecider(1); }
void TradeController::LoadPreviousTrade() { StepDecider(-1); }

// `step` is +1 or -1: the next or previous seat, skipping the initiator and bankrupt seats.
void TradeController::StepDecider(int step) {
    mCtx.mAudio.PlayButtonTap();
    const int n = mGame.mPlayerCount;
    // Stepping back adds n - 1 instead of subtracting 1, which keeps the remainder from going
    // negative: with 4 seats, going back from seat 0 gives (0 + 3) % 4 = 3.
    const int offset = step > 0 ? 1 : n - 1;
    // What was asked of the old partner is not the new one's to give: the deeds and the money
    // asked go. The seat's own deeds stay picked for the new partner.
    for (Card* c : mDeciderCardsTraded) c->HideTradeMarks();
    mDeciderCardsTraded.clear();
    mDeciderSliderValue = 0;
    // At most one lap: a match always has another seat in play while a trade can be composed.
    for (int tries = 0; tries < n; ++tries) {
        mDeciderPlayerID = (mDeciderPlayerID + offset) % n;
        // Landing on the initiator costs a second step in the same direction: with 4 seats and
        // initiator 0, going forward from seat 3 reaches 0 and then 1.
        if (mDeciderPlayerID == mInitiatorPlayerID) mDeciderPlayerID = (mDeciderPlayerID + offset) % n;
        LoadProfiles();
        LoadTradeProperties(mInitiatorPlayerID, mDeciderPlayerID);
        // Bankrupt seats are loaded too before being passed over; the next round replaces their
        // deeds and money.
        if (!mGame.GetPlayer(mDeciderPlayerID).mIsBankrupt) break;
    }
    // Loading the panes hid the marks on the initiator's deeds while the list kept them.
    // OnSelectCard goes by the mark, so without this a tap on a picked deed would add it again
    // instead of removing it.
    for (const Card* c : mInitiatorCardsTraded) c->outGoingTrade.SetActive(true);
}

void TradeController::LoadProfiles() {
    mInitiatorNameTag.SetColor(mGame.GetPlayer(mInitiatorPlayerID).mColor);
    mDeciderNameTag.SetColor(mGame.GetPlayer(mDeciderPlayerID).mColor);
}

// The order matters: the balances are taken before the sliders get their ranges, and the panes are
// emptied and filled before HandleCards and the count labels read their child counts. The lists of
// picked deeds are not touched here; callers clear what no longer applies.
void TradeController::LoadTradeProperties(int initiatorID, int deciderID) {
    mCtx.mDebugger.LogPlain("Load Trade Properties: initiatorID - " + std::to_string(initiatorID) + "; deciderID: " +
                            std::to_string(deciderID));
    const Player& initiator = mGame.GetPlayer(initiatorID);
    const Player& decider = mGame.GetPlayer(deciderID);
    mInitiatorMoney = initiator.mMoney;
    mDeciderMoney = decider.mMoney;
    mInitiatorNameLabel.SetPlainText(initiator.mName + " OFFERS");
    mDeciderNameLabel.SetPlainText(decider.mName);
    ResetCardList();
    LoadPlayerCardList(initiatorID, mInitiatorCardContent);
    LoadPlayerCardList(deciderID, mDeciderCardContent);
    HandleCards();
    HandlePlayerSlider();
    UpdateInitiatorListInfo();
    UpdateDeciderListInfo();
    // Each seat pair starts with no money in the offer.
    mSendMoneySlider.SetValue(0);
    mAskMoneySlider.SetValue(0);
    // Called directly so that both amounts and their labels return to 0 along with the sliders.
    // The money direction stays as it was.
    OnSlider1Change();
    OnSlider2Change();
}

// Takes the first child until none is left, because each move shortens the pane; counting an index
// upwards would skip every second deed.
void TradeController::ResetCardList() {
    for (const Object* pane : {&mInitiatorCardContent, &mDeciderCardContent}) {
        while (pane->ChildCount() > 0) pane->ChildAt(0).SetParent(mHiddenTransform, false);
    }
}

// Marks are hidden on all of the seat's deeds, but only tradable ones enter the pane, so the
// pane's child count is the number of deeds that can be picked.
void TradeController::LoadPlayerCardList(int ID, const Object& trans) {
    for (Card* c : mGame.GetPlayer(ID).mOwnedCards) {
        if (!c) continue;
        c->HideTradeMarks();
        if (c->IsTradable()) c->SetParent(trans, {2, 2, 2});
    }
}

void TradeController::HandleCards() {
    const bool noInitiator = PaneCount(mInitiatorCardContent) == 0;
    const bool noDecider = PaneCount(mDeciderCardContent) == 0;
    mInitiatorHasNoCards.SetActive(noInitiator);
    mDeciderHasNoCards.SetActive(noDecider);
    // An empty pane does not scroll.
    mCtx.mKit.SetInteractable(mInitiatorCardContentObject.Id(), !noInitiator);
    mCtx.mKit.SetInteractable(mDeciderCardContentObject.Id(), !noDecider);
}

// A seat in debt has nothing to give: a balance of -150 yields a range of 0 to 0 and a disabled
// field.
void TradeController::HandlePlayerSlider() {
    const int send = std::max(0, mInitiatorMoney);
    const int ask = std::max(0, mDeciderMoney);
    mSendMoneySlider.SetRange(0, static_cast<float>(send));
    mAskMoneySlider.SetRange(0, static_cast<float>(ask));
    mSendInputField.SetInteractable(send != 0);
    mAskInputField.SetInteractable(ask != 0);
}

// Picked deeds over those in the pane, as in "YOUR CARDS 2/5". It has to run after every change to
// either number.
void TradeController::UpdateInitiatorListInfo() {
    mInitiatorCardsTradedLabel.SetText("YOUR CARDS " + std::to_string(mInitiatorCardsTraded.size()) + "/" +
                                       std::to_string(PaneCount(mInitiatorCardContent)));
}

void TradeController::UpdateDeciderListInfo() {
    mDeciderCardsTradedLabel.SetText("OPPN. CARDS " + std::to_string(mDeciderCardsTraded.size()) + "/" +
                                     std::to_string(PaneCount(mDeciderCardContent)));
}

// The search keeps a deed from being listed twice. List, mark and label change together, here and
// in the three methods below, because OnSelectCard reads the mark while OnOffer reads the list.
void TradeController::OnAddToOutgoingList(Card* card) {
    if (std::find(mInitiatorCardsTraded.begin(), mInitiatorCardsTraded.end(), card) == mInitiatorCardsTraded.end()) {
        mInitiatorCardsTraded.push_back(card);
    }
    card->outGoingTrade.SetActive(true);
    UpdateInitiatorListInfo();
}

void TradeController::OnRemoveFromOutgoingList(Card* card) {
    std::erase(mInitiatorCardsTraded, card);
    card->outGoingTrade.SetActive(false);
    UpdateInitiatorListInfo();
}

void TradeController::OnAddToIncomingList(Card* card) {
    if (std::find(mDeciderCardsTraded.begin(), mDeciderCardsTraded.end(), card) == mDeciderCardsTraded.end()) {
        mDeciderCardsTraded.push_back(card);
    }
    card->inComingTrade.SetActive(true);
    UpdateDeciderListInfo();
}

void TradeController::OnRemoveFromIncomingList(Card* card) {
    std::erase(mDeciderCardsTraded, card);
    card->inComingTrade.SetActive(false);
    UpdateDeciderListInfo();
}

// The pane a deed sits in tells whose it is, and its mark tells whether the tap picks it or puts
// it back. A deed in neither pane is ignored, and so is any tap in the decision window or while
// the trade window is closed.
void TradeController::OnSelectCard(Card& card) {
    if (mDecision || !mGame.mBoard || !mGame.mBoard->mTradeOfferWindow.IsActive()) return;
    const Object parent = card.tileObject.Parent();
    if (parent == mInitiatorCardContent) {
        if (card.outGoingTrade.IsActive()) {
            OnRemoveFromOutgoingList(&card);
        } else {
            OnAddToOutgoingList(&card);
        }
    } else if (parent == mDeciderCardContent) {
        if (card.inComingTrade.IsActive()) {
            OnRemoveFromIncomingList(&card);
        } else {
            OnAddToIncomingList(&card);
        }
    }
}

void TradeController::SelectMoneyMode(bool sending) {
    mSelectSendMoneyObject.SetActive(sending);
    mSelectAskMoneyObject.SetActive(!sending);
}

void TradeController::OnSelectSendMoney() { SwitchMoneyDirection(true); }
void TradeController::OnSelectAskMoney() { SwitchMoneyDirection(false); }

// Money goes one way per offer: switching the direction clears both amounts.
void TradeController::SwitchMoneyDirection(bool sending) {
    mCtx.mAudio.PlayButtonTap();
    // Set before ShowSend and ShowAsk, since only the one matching the direction writes the shared
    // summary label.
    mIsSending = sending;
    mInitiatorSliderValue = mDeciderSliderValue = 0;
    mSendMoneySlider.SetValue(0);
    mAskMoneySlider.SetValue(0);
    ShowSend();
    ShowAsk();
    SelectMoneyMode(sending);
}

// Brings the field, its label and the summary in line with mInitiatorSliderValue. An amount of 0
// leaves the field empty, so typing can start without deleting a zero.
void TradeController::ShowSend() {
    const int v = mInitiatorSliderValue;
    // Written only when the text differs, so a field being typed in is not overwritten with what
    // it already says.
    if (mSendInputField.Text() != (v == 0 ? "" : std::to_string(v))) mSendInputField.SetText(v == 0 ? "" : std::to_string(v));
    mSendTextLabel.SetText(v == 0 ? "" : Money(v));
    if (mIsSending) {
        mAddOrRemoveLabel.SetText("-" + Money(v));
        mAddOrRemoveLabel.SetColor(mRemoveColor);
    }
}

// The counterpart for the money asked: it writes the summary with a plus, and only while asking.
void TradeController::ShowAsk() {
    const int v = mDeciderSliderValue;
    if (mAskInputField.Text() != (v == 0 ? "" : std::to_string(v))) mAskInputField.SetText(v == 0 ? "" : std::to_string(v));
    mAskTextLabel.SetText(v == 0 ? "" : Money(v));
    if (!mIsSending) {
        mAddOrRemoveLabel.SetText("+" + Money(v));
        mAddOrRemoveLabel.SetColor(mAddColor);
    }
}

void TradeController::OnSlider1Change() {
    // The slider's fraction is cut off, so 149.9 becomes 149. The inner max matters for a seat in
    // debt: std::clamp is undefined when its upper bound lies below the lower one.
    mInitiatorSliderValue = std::clamp(static_cast<int>(mSendMoneySlider.Value()), 0, std::max(0, mInitiatorMoney));
    ShowSend();
}

void TradeController::OnSlider2Change() {
    mDeciderSliderValue = std::clamp(static_cast<int>(mAskMoneySlider.Value()), 0, std::max(0, mDeciderMoney));
    ShowAsk();
}

void TradeController::OnEditSendField() {
    if (!mIsSending) OnSelectSendMoney();
    const int cash = std::max(0, mInitiatorMoney);
    int v = ParseAmount(mSendInputField.Text());
    // More than the seat has is cut to its cash and shown that way: with 300 in hand, typing 500
    // turns the field to 300.
    if (v > cash) {
        v = cash;
        mSendInputField.SetText(std::to_string(cash));
    }
    mInitiatorSliderValue = v;
    ShowSend();
    // The slider follows last, once the amount is stored and shown. A float holds whole numbers
    // exactly up to 16,777,216, so amounts up to there pass through the slider unchanged.
    mSendMoneySlider.SetValue(static_cast<float>(v));
}

// Works like OnEditSendField, but the limit is the partner's cash, as it is the partner who would
// pay.
void TradeController::OnEditAskField() {
    if (mIsSending) OnSelectAskMoney();
    const int cash = std::max(0, mDeciderMoney);
    int v = ParseAmount(mAskInputField.Text());
    if (v > cash) {
        v = cash;
        mAskInputField.SetText(std::to_string(cash));
    }
    mDeciderSliderValue = v;
    ShowAsk();
    mAskMoneySlider.SetValue(static_cast<float>(v));
}

// The plus and minus buttons move the slider by 1 and let OnSlider1Change read it back, so they
// share its limits and labels. At the seat's full cash, plus has no further effect.
void TradeController::OnIncreaseSendAmount() {
    mSendMoneySlider.SetValue(static_cast<float>(std::min(mInitiatorSliderValue + 1, std::max(0, mInitiatorMoney))));
    OnSlider1Change();
}

void TradeController::OnDecreaseSendAmount() {
    mSendMoneySlider.SetValue(static_cast<float>(std::max(mInitiatorSliderValue - 1, 0)));
    OnSlider1Change();
}

void TradeController::OnIncreaseRequestAmount() {
    mAskMoneySlider.SetValue(static_cast<float>(std::min(mDeciderSliderValue + 1, std::max(0, mDeciderMoney))));
    OnSlider2Change();
}

// Stops at 0; asking for less than nothing would turn the payment round.
void TradeController::OnDecreaseRequestAmount() {
    mAskMoneySlider.SetValue(static_cast<float>(std::max(mDeciderSliderValue - 1, 0)));
    OnSlider2Change();
}

void TradeController::OnOffer() {
    mCtx.mAudio.PlayButtonTap();
    // Only one direction carries money: the other amount is whatever the mode left at 0.
    const int sent = mIsSending ? mInitiatorSliderValue : 0;
    const int asked = mIsSending ? 0 : mDeciderSliderValue;
    // Each side has to put in a deed or money. One deed for 200 asked passes; one deed with
    // nothing in return leaves deciderGives false and ends in InvalidTrade.
    const bool initiatorGives = !mInitiatorCardsTraded.empty() || sent != 0;
    const bool deciderGives = !mDeciderCardsTraded.empty() || asked != 0;
    const bool anyDeed = !mInitiatorCardsTraded.empty() || !mDeciderCardsTraded.empty();
    if (initiatorGives && deciderGives && anyDeed) {
        // The deeds are crossed but the money is not: the initiator's id goes with the partner's
        // deeds and the money the initiator pays. OnLoadTradeOffer takes its arguments in the same
        // order, so a swap here would turn the offer round.
        mGame.OfferTrade(mInitiatorPlayerID, mDeciderCardsTraded, sent, mDeciderPlayerID, mInitiatorCardsTraded, asked);
    } else {
        mGame.InvalidTrade();
    }
}

void TradeController::OnCancelTrade() { mGame.OnCancelTrade(); }

// ---- deciding ---------------------------------------------------------------------------------

void TradeController::OnLoadTradeOffer(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                                       int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney) {
    // Everything on this window is told from the decider's side, so "YOUR CARDS" counts the
    // decider's deeds and the initiator's count as the opponent's.
    mInitiatorPlayerID = initiatorID;
    mDeciderPlayerID = deciderID;
    const Player& initiator = mGame.GetPlayer(initiatorID);
    const Player& decider = mGame.GetPlayer(deciderID);
    mInitiatorNameLabel.SetPlainText(initiator.mName);
    mDeciderNameLabel.SetPlainText(decider.mName);
    mInitiatorNameTag.SetColor(initiator.mColor);
    mDeciderNameTag.SetColor(decider.mColor);
    mInitiatorMoney = initiator.mMoney;
    mDeciderMoney = decider.mMoney;
    mInitiatorTotalMoneyLabel.SetText(Money(mInitiatorMoney));
    mDeciderTotalMoneyLabel.SetText(Money(mDeciderMoney));
    // Clears the deeds of an earlier offer out of the panes first; otherwise they would be shown
    // and counted with the new ones.
    ResetCardList();
    mDeciderCardsTraded = deciderCards;
    mInitiatorCardsTraded = initiatorCards;
    // The pointers are used without a check, so neither list may hold a null entry. Only the
    // offered deeds are placed, so both numbers in each count label agree, as in 2/2.
    for (Card* c : initiatorCards) c->SetParent(mInitiatorCardContent, {2, 2, 2});
    for (Card* c : deciderCards) c->SetParent(mDeciderCardContent, {2, 2, 2});
    mInitiatorHasNoCards.SetActive(initiatorCards.empty());
    mDeciderHasNoCards.SetActive(deciderCards.empty());
    mInitiatorAmount = initiatorMoney;
    mDeciderAmount = deciderMoney;
    mDeciderCardsTradedLabel.SetText("YOUR CARDS " + std::to_string(deciderCards.size()) + "/" +
                                     std::to_string(PaneCount(mDeciderCardContent)));
    mInitiatorCardsTradedLabel.SetText("OPPN. CARDS " + std::to_string(initiatorCards.size()) + "/" +
                                       std::to_string(PaneCount(mInitiatorCardContent)));
    // An offer carries money one way at most, so one line is enough: the initiator's payment is
    // what the decider receives, otherwise the decider sends. An offer without money shows as
    // sending 0.
    if (initiatorMoney != 0) {
        LoadTradeMoneyDetails(initiatorMoney, "RECEIVE");
    } else {
        LoadTradeMoneyDetails(deciderMoney, "SEND");
    }
}

void TradeController::LoadTradeMoneyDetails(int money, const std::string& text) {
    mSendOrAskText.SetText(text);
    mSendOrAskValue.SetText(Money(money));
}

void TradeController::OnAcceptTradeOffer() {
    mCtx.mAudio.PlayButtonTap();
    // Passes back exactly what OnLoadTradeOffer stored, not balances or panes read afresh. Here
    // each side's id comes after its deeds and money, unlike in OfferTrade, so the two calls can't
    // share an argument order.
    mGame.AcceptTrade(mDeciderCardsTraded, mInitiatorAmount, mInitiatorPlayerID, mInitiatorCardsTraded, mDeciderAmount,
                      mDeciderPlayerID);
}

void TradeController::OnDeclineTradeOffer() {
    mCtx.mAudio.PlayButtonTap();
    // No amounts are passed: declining needs only the deeds and the two seats.
    mGame.DeclineTrade(mDeciderCardsTraded, mInitiatorCardsTraded, mInitiatorPlayerID, mDeciderPlayerID);
}
