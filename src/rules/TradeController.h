/*
 * Declares the controller for one trade window, with the composing and the deciding side in a
 * single class. The constructor's path and `decision` flag settle which window an instance serves;
 * Scene builds one of each over the same SceneContext and GameManager. Slider moves, typed
 * amounts, step buttons and deed taps come in through the On... handlers, and the public fields
 * carry the offer between those calls: two seats, two deed lists and the money on either side.
 */
#pragma once
// A trade window: the composer (a seat's offer to one partner: deeds both ways and money in one
// direction) or the decision window (the offer shown to its decider, who accepts or declines).
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {
class Card;
class GameManager;
} // namespace Quarn::Vexil::Tollaro

// OnLoadTradeOffer pairs the initiator's id and money with the decider's cards, then the decider's
// id and money with the initiator's cards. Both lists have the same type, as do the ids and sums,
// so swapped arguments still compile.
class TradeController {
public:
    // `window`: the window's path; the composer and the decision window share one layout.
    TradeController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, const std::string& window, bool decision);

    // Composing.
    void LoadIntialTrade();
    void LoadNextTrade();
    void LoadPreviousTrade();
    void LoadProfiles();
    void LoadTradeProperties(int initiatorID, int deciderID);
    void ResetCardList();
    void LoadPlayerCardList(int ID, const platform::ui::Object& trans);
    void HandleCards();
    void HandlePlayerSlider();
    void OnAddToOutgoingList(Quarn::Vexil::Tollaro::Card* card);
    void OnRemoveFromOutgoingList(Quarn::Vexil::Tollaro::Card* card);
    void OnAddToIncomingList(Quarn::Vexil::Tollaro::Card* card);
    void OnRemoveFromIncomingList(Quarn::Vexil::Tollaro::Card* card);
    void UpdateInitiatorListInfo();
    void UpdateDeciderListInfo();
    void OnSelectSendMoney();
    void OnSelectAskMoney();
    void SelectMoneyMode(bool sending);
    void OnSlider1Change();
    void OnSlider2Change();
    void OnEditSendField();
    void OnEditAskField();
    void OnIncreaseSendAmount();
    void OnDecreaseSendAmount();
    void OnIncreaseRequestAmount();
    void OnDecreaseRequestAmount();
    void OnOffer();
    void OnCancelTrade();
    // A deed tapped in a pane: in or out of the offer.
    void OnSelectCard(Quarn::Vexil::Tollaro::Card& card);

    // Deciding.
    void OnLoadTradeOffer(int initiatorID, const std::vector<Quarn::Vexil::Tollaro::Card*>& deciderCards, int initiatorMoney,
                          int deciderID, const std::vector<Quarn::Vexil::Tollaro::Card*>& initiatorCards, int deciderMoney);
    void LoadTradeMoneyDetails(int money, const std::string& text);
    void OnAcceptTradeOffer();
    void OnDeclineTradeOffer();

    platform::ui::Slider mSendMoneySlider, mAskMoneySlider;
    platform::ui::Label mInitiatorNameLabel, mDeciderNameLabel, mInitiatorTotalMoneyLabel, mDeciderTotalMoneyLabel;
    int mInitiatorSliderValue = 0;
    int mDeciderSliderValue = 0;
    int mInitiatorMoney = 0;
    int mDeciderMoney = 0;
    platform::ui::Object mInitiatorCardContent, mDeciderCardContent;
    int mInitiatorPlayerID = 0;
    // The defaults 0 and 1 are two different seats, so a fresh controller does not begin with a
    // player facing himself.
    int mDeciderPlayerID = 1;
    platform::ui::Object mInitiatorHasNoCards, mDeciderHasNoCards;
    platform::ui::ScrollView mInitiatorCardContentObject, mDeciderCardContentObject;
    // Both lists hold raw pointers and own nothing: a Card must outlive its stay here, and
    // clearing a list frees no deed.
    std::vector<Quarn::Vexil::Tollaro::Card*> mInitiatorCardsTraded; // offered deeds
    std::vector<Quarn::Vexil::Tollaro::Card*> mDeciderCardsTraded;   // requested deeds
    platform::ui::Label mInitiatorCardsTradedLabel, mDeciderCardsTradedLabel;
    platform::ui::Image mInitiatorNameTag, mDeciderNameTag;
    int mInitiatorAmount = 0;
    int mDeciderAmount = 0;
    platform::ui::Button mLeftArrowObject, mRightArrowObject;
    platform::ui::Object mHiddenTransform;
    platform::ui::Label mAddOrRemoveLabel;
    platform::ui::InputField mSendInputField, mAskInputField;
    platform::ui::Label mSendTextLabel, mAskTextLabel;
    platform::ui::Object mSelectSendMoneyObject, mSelectAskMoneyObject;
    platform::ui::Color mAddColor{0.16f, 0.59f, 0.1f, 1};
    platform::ui::Color mRemoveColor{0.92f, 0.04f, 0.04f, 1};
    bool mIsSending = true;
    platform::ui::Label mSendOrAskText, mSendOrAskValue;

private:
    int PaneCount(const platform::ui::Object& pane) const;
    void StepDecider(int step);
    void SwitchMoneyDirection(bool sending);
    void ShowSend();
    void ShowAsk();
    // Static, so it works from the text it is given and cannot read this window's sliders or
    // amounts.
    static int ParseAmount(const std::string& text);

    // Held by reference, so both objects must outlive the controller. Scene sees to that by
    // resetting its trade controllers before mGame and keeping the context as its own member.
    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    bool mDecision = false;
};
