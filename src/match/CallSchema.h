/*
 * Compile-time tables that let generic code walk a call record through member pointers, with no
 * hand-written code for a single call. The order of a kFields tuple is the order of the fields in
 * the text, so changing it changes the wire form. Queued and Immediate supply defaults, which a
 * specialization of Of hides by declaring its own kActing or kOptional. Every expands the
 * GameAction variant into arrays indexed like its alternatives, and WrittenFieldCount decides, for
 * the text writer and the typed field list alike, which optional fields are left out.
 */
#pragma once
// Inside the match layer only: what each call record looks like on the wire (its name, whether
// it is queued, its fields in order with their wire names and ranges, the seat it acts for).
// CallText.cpp reads and writes texts from it and GameAction.cpp answers the queries, so the
// relay's calls are described in one place.
#include "match/GameAction.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace Quarn::Vexil::Tollaro::CallSchema {

// The values an int field may hold.
enum class IntRange { Any, Seat, Square, Die, DeclineReason };

// T is the member's own type and selects the overload that handles it, so a field of a new type
// needs a WriteField and a ReadField in CallText.cpp and a FieldValue in CallFields.cpp.
template <class Call, class T>
struct Field {
    std::string_view mName; // its name on the wire, in error messages
    // A pointer to member serves both directions: it reads from a const call when writing and
    // gives the reader a place to store the parsed value.
    T Call::*mMember;
    // Checked when a text is read; the writer puts out whatever int the record holds.
    IntRange mRange = IntRange::Any; // ints only
};

// For amounts, costs and house counts. The reader refuses only what ReadDecimal refuses, so a
// parsed value says nothing about whether it is sensible in the match.
template <class Call>
constexpr Field<Call, int> Int(std::string_view name, int Call::*member) { return {name, member, IntRange::Any}; }
// Accepts 0 to kSeatCount - 1, so a marker such as -1 for "no seat" cannot travel in such a field.
template <class Call>
constexpr Field<Call, int> Seat(std::string_view name, int Call::*member) { return {name, member, IntRange::Seat}; }
// Accepts 0 to kSquareCount - 1. That the square is of the kind the call is about is not checked
// while reading.
template <class Call>
constexpr Field<Call, int> Square(std::string_view name, int Call::*member) { return {name, member, IntRange::Square}; }
// The one range that starts at 1, so a die of 0 is refused.
template <class Call>
constexpr Field<Call, int> Die(std::string_view name, int Call::*member) { return {name, member, IntRange::Die}; }
// A field read and written by its type alone: bool, CardList, DeckOrder, WireText.
template <class Call, class T>
constexpr Field<Call, T> Plain(std::string_view name, T Call::*member) { return {name, member, IntRange::Any}; }

// kActing, where a call has it, is the member holding the seat it acts for.
// kOptional, where a call has it, is how many of its last fields a text may leave out (they read
// as their defaults and are left out when they hold them).
struct Queued {
    static constexpr bool kQueued = true;
    // A null pointer type rather than a null member pointer, so generic code can tell at compile
    // time whether a call names its seat.
    static constexpr std::nullptr_t kActing = nullptr;
    // Must not exceed the number of fields: it is subtracted from that number in unsigned
    // arithmetic and would wrap around.
    static constexpr std::size_t kOptional = 0;
};
// The same defaults as Queued with the flag turned; the flag ends up in Every::kQueued.
struct Immediate {
    static constexpr bool kQueued = false;
    static constexpr std::nullptr_t kActing = nullptr;
    static constexpr std::size_t kOptional = 0;
};

// Declared without a body, so a GameAction alternative that has no specialization stops the build
// instead of going out without a name.
template <class Call>
struct Of;

// Names no seat, so kActing stays null and the roller has to be known from elsewhere.
template <>
struct Of<Calls::OnRollDice> : Queued {
    using C = Calls::OnRollDice;
    static constexpr std::string_view kName = "OnRollDice";
    // The dice come first and the flag last: a 3 and a 4 begin the text "OnRollDice,3,4,".
    static constexpr auto kFields = std::tuple{Die("roll1", &C::mRoll1), Die("roll2", &C::mRoll2),
                                               Plain("overrideDouble", &C::mOverrideDouble)};
};

// Carries the square alone, as the station and utility purchases do; square 5 gives "OnBuySite,5".
// The buyer is not in the text, so kActing stays null.
template <>
struct Of<Calls::OnBuySite> : Queued {
    using C = Calls::OnBuySite;
    static constexpr std::string_view kName = "OnBuySite";
    static constexpr auto kFields = std::tuple{Square("tileID", &C::mTileID)};
};

template <>
struct Of<Calls::OnBuyStation> : Queued {
    using C = Calls::OnBuyStation;
    static constexpr std::string_view kName = "OnBuyStation";
    static constexpr auto kFields = std::tuple{Square("tileID", &C::mTileID)};
};

template <>
struct Of<Calls::OnBuyUtility> : Queued {
    using C = Calls::OnBuyUtility;
    static constexpr std::string_view kName = "OnBuyUtility";
    static constexpr auto kFields = std::tuple{Square("tileID", &C::mTileID)};
};

template <>
struct Of<Calls::OnPayTreasuryFine> : Queued {
    using C = Calls::OnPayTreasuryFine;
    // ParseCallText also maps an earlier name onto this constant, so the name is looked up there
    // as well as in the table.
    static constexpr std::string_view kName = "OnPayTreasuryFine";
    static constexpr auto kFields = std::tuple{Seat("playerID", &C::mPlayerID)};
    static constexpr auto kActing = &C::mPlayerID;
};

template <>
struct Of<Calls::OnDrawFortune> : Queued {
    using C = Calls::OnDrawFortune;
    static constexpr std::string_view kName = "OnDrawFortune";
    static constexpr auto kFields = std::tuple{Seat("playerID", &C::mPlayerID)};
    static constexpr auto kActing = &C::mPlayerID;
};

// The two sides' fields are interleaved, not grouped. Both card lists parse alike and both amounts
// are unranged ints, so an exchanged pair would still read without an error and turn the trade
// around.
template <>
struct Of<Calls::OnLoadTrade> : Queued {
    using C = Calls::OnLoadTrade;
    static constexpr std::string_view kName = "OnLoadTrade";
    static constexpr auto kFields = std::tuple{Seat("initiatorID", &C::mInitiatorID),
                                               Plain("deciderCardSyntax", &C::mDeciderCardSyntax),
                                               Int("initiatorMoney", &C::mInitiatorMoney), Seat("deciderID", &C::mDeciderID),
                                               Plain("initiatorCardSyntax", &C::mInitiatorCardSyntax),
                                               Int("deciderMoney", &C::mDeciderMoney)};
    // An offer acts for the seat that makes it, while the two answers, OnAcceptTrade and
    // OnDeclineTrade, act for the decider.
    static constexpr auto kActing = &C::mInitiatorID;
};

template <>
struct Of<Calls::OnAcceptTrade> : Queued {
    using C = Calls::OnAcceptTrade;
    static constexpr std::string_view kName = "OnAcceptTrade";
    // Each list is followed by an amount and a seat, first the initiator's and then the decider's.
    // This order differs from OnLoadTrade's, so the fields cannot be copied across by position.
    static constexpr auto kFields = std::tuple{Plain("incoming", &C::mIncoming),
                                               Int("initiatorTransferAmount", &C::mInitiatorTransferAmount),
                                               Seat("initiatorID", &C::mInitiatorID), Plain("outgoing", &C::mOutgoing),
                                               Int("deciderTransferAmount", &C::mDeciderTransferAmount),
                                               Seat("deciderID", &C::mDeciderID)};
    static constexpr auto kActing = &C::mDeciderID;
};

template <>
struct Of<Calls::OnDeclineTrade> : Queued {
    using C = Calls::OnDeclineTrade;
    static constexpr std::string_view kName = "OnDeclineTrade";
    // Unlike an acceptance, both lists come first and no amounts travel. The reason must stay
    // last, because kOptional counts from the end. It is spelled out as a Field because no helper
    // above gives the DeclineReason range.
    static constexpr auto kFields = std::tuple{Plain("incoming", &C::mIncoming), Plain("outgoing", &C::mOutgoing),
                                               Seat("initiatorID", &C::mInitiatorID), Seat("deciderID", &C::mDeciderID),
                                               Field<C, int>{"reason", &C::mReason, IntRange::DeclineReason}};
    static constexpr auto kActing = &C::mDeciderID;
    // Texts of earlier builds end before the reason, and one without a reason is written so.
    static constexpr std::size_t kOptional = 1;
};

template <>
struct Of<Calls::OnBuildHousesAndHotel> : Queued {
    using C = Calls::OnBuildHousesAndHotel;
    static constexpr std::string_view kName = "OnBuildHousesAndHotel";
    // Both costs travel as plain ints and are not compared with the square while reading. The seat
    // comes last, after the hotel flag.
    static constexpr auto kFields = std::tuple{Square("tileID", &C::mTileID), Int("houseCost", &C::mHouseCost),
                                               Int("hotelCost", &C::mHotelCost), Int("houses", &C::mHouses),
                                               Plain("buildHotel", &C::mBuildHotel), Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnSellHousesAndHotel> : Queued {
    using C = Calls::OnSellHousesAndHotel;
    static constexpr std::string_view kName = "OnSellHousesAndHotel";
    // Position for position the same layout as OnBuildHousesAndHotel; the call name alone tells a
    // sale from a build.
    static constexpr auto kFields = std::tuple{Square("tileID", &C::mTileID), Int("houseCost", &C::mHouseCost),
                                               Int("hotelCost", &C::mHotelCost), Int("houses", &C::mHouses),
                                               Plain("sellHotel", &C::mSellHotel), Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnMortgageCard> : Queued {
    using C = Calls::OnMortgageCard;
    static constexpr std::string_view kName = "OnMortgageCard";
    static constexpr auto kFields = std::tuple{Square("tileID", &C::mTileID), Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnRedeemCard> : Queued {
    using C = Calls::OnRedeemCard;
    static constexpr std::string_view kName = "OnRedeemCard";
    // The wire name here is "tileIndex" where other calls say "tileID". Fields are found by
    // position, so the difference shows only in error messages.
    static constexpr auto kFields = std::tuple{Square("tileIndex", &C::mTileIndex), Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

// Names the seat, unlike the purchases, and so has a kActing although it also concerns a single
// square.
template <>
struct Of<Calls::OnAuctionSite> : Queued {
    using C = Calls::OnAuctionSite;
    static constexpr std::string_view kName = "OnAuctionSite";
    static constexpr auto kFields = std::tuple{Square("tileID", &C::mTileID), Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnBid> : Queued {
    using C = Calls::OnBid;
    static constexpr std::string_view kName = "OnBid";
    // The amount precedes the seat: a bid of 120 by seat 2 is "OnBid,120,2". The amount has no
    // range, so reading does not compare it with the standing bid or the seat's money.
    static constexpr auto kFields = std::tuple{Int("amount", &C::mAmount), Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnFold> : Queued {
    using C = Calls::OnFold;
    static constexpr std::string_view kName = "OnFold";
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnAuctionWon> : Queued {
    using C = Calls::OnAuctionWon;
    static constexpr std::string_view kName = "OnAuctionWon";
    static constexpr auto kFields = std::tuple{Int("money", &C::mMoney), Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnPayJail100Fine> : Queued {
    using C = Calls::OnPayJail100Fine;
    static constexpr std::string_view kName = "OnPayJail100Fine";
    // The seat is the only field; the fine's amount is not carried.
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnUseJailFreeCard> : Queued {
    using C = Calls::OnUseJailFreeCard;
    static constexpr std::string_view kName = "OnUseJailFreeCard";
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnRedeemAllMortgagedSites> : Queued {
    using C = Calls::OnRedeemAllMortgagedSites;
    static constexpr std::string_view kName = "OnRedeemAllMortgagedSites";
    // The cost and the list of deeds travel side by side, and reading does not check that one fits
    // the other.
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID), Int("cost", &C::mCost), Plain("cardSyntax", &C::mCardSyntax)};
    static constexpr auto kActing = &C::mID;
};

// Carries the same three fields in the same order as OnRedeemAllMortgagedSites, so only the name
// separates the two answers.
template <>
struct Of<Calls::OnKeepSitesMortgaged> : Queued {
    using C = Calls::OnKeepSitesMortgaged;
    static constexpr std::string_view kName = "OnKeepSitesMortgaged";
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID), Int("cost", &C::mCost), Plain("cardSyntax", &C::mCardSyntax)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnDeclareBankruptcy> : Queued {
    using C = Calls::OnDeclareBankruptcy;
    static constexpr std::string_view kName = "OnDeclareBankruptcy";
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID), Plain("causeOfDC", &C::mCauseOfDC)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::OnRepayDebt> : Queued {
    using C = Calls::OnRepayDebt;
    static constexpr std::string_view kName = "OnRepayDebt";
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID)};
    static constexpr auto kActing = &C::mID;
};

// Both fields are read by type and neither is a seat, so kActing stays null.
template <>
struct Of<Calls::OnEndTurn> : Queued {
    using C = Calls::OnEndTurn;
    static constexpr std::string_view kName = "OnEndTurn";
    static constexpr auto kFields = std::tuple{Plain("skipDouble", &C::mSkipDouble), Plain("isAfk", &C::mIsAfk)};
};

template <>
struct Of<Calls::OnTimeOut> : Queued {
    using C = Calls::OnTimeOut;
    static constexpr std::string_view kName = "OnTimeOut";
    // OnEndTurn's two fields followed by the seat, which is what gives this call a kActing.
    static constexpr auto kFields = std::tuple{Plain("skipDouble", &C::mSkipDouble), Plain("isAfk", &C::mIsAfk),
                                               Seat("activeID", &C::mActiveID)};
    static constexpr auto kActing = &C::mActiveID;
};

template <>
struct Of<Calls::OnPanelDraw> : Queued {
    using C = Calls::OnPanelDraw;
    static constexpr std::string_view kName = "OnPanelDraw";
    static constexpr auto kFields = std::tuple{Seat("playerID", &C::mPlayerID), Plain("fortune", &C::mFortune)};
    static constexpr auto kActing = &C::mPlayerID;
};

template <>
struct Of<Calls::OnSendChat> : Immediate {
    using C = Calls::OnSendChat;
    static constexpr std::string_view kName = "OnSendChat";
    // The reader splits at every comma, so one inside the chat text would count as a third field
    // and the call would be refused; the member must hold none when it is written.
    static constexpr auto kFields = std::tuple{Seat("ID", &C::mID), Plain("chatText", &C::mChatText)};
    static constexpr auto kActing = &C::mID;
};

template <>
struct Of<Calls::SendShuffleLists> : Immediate {
    using C = Calls::SendShuffleLists;
    static constexpr std::string_view kName = "SendShuffleLists";
    // Position alone says which deck a list belongs to: treasury first, then fortune.
    static constexpr auto kFields = std::tuple{Plain("treasuryList", &C::mTreasuryList),
                                               Plain("fortuneList", &C::mFortuneList)};
};

template <>
struct Of<Calls::OnOpenTrading> : Immediate {
    using C = Calls::OnOpenTrading;
    static constexpr std::string_view kName = "OnOpenTrading";
    // With no fields the text is the bare name. Even a lone comma after it counts as one empty
    // field and is refused.
    static constexpr std::tuple<> kFields{};
};

template <>
struct Of<Calls::OnCloseTrading> : Immediate {
    using C = Calls::OnCloseTrading;
    static constexpr std::string_view kName = "OnCloseTrading";
    static constexpr std::tuple<> kFields{};
};

template <>
struct Of<Calls::SharePlayerInfo> : Immediate {
    using C = Calls::SharePlayerInfo;
    static constexpr std::string_view kName = "SharePlayerInfo";
    // The seat is mLocalID; mID has no seat range here, unlike the mID of the match calls.
    // Although a seat is carried, kActing stays null.
    static constexpr auto kFields = std::tuple{Plain("name", &C::mName), Plain("loginMode", &C::mLoginMode),
                                               Plain("id", &C::mID), Seat("localID", &C::mLocalID)};
};

template <>
struct Of<Calls::FetchAllPlayers> : Immediate {
    using C = Calls::FetchAllPlayers;
    static constexpr std::string_view kName = "FetchAllPlayers";
    static constexpr std::tuple<> kFields{};
};

template <>
struct Of<Calls::StartMatch> : Immediate {
    using C = Calls::StartMatch;
    static constexpr std::string_view kName = "StartMatch";
    static constexpr std::tuple<> kFields{};
};

template <>
struct Of<Calls::ShareFakePlayerInfo> : Immediate {
    using C = Calls::ShareFakePlayerInfo;
    static constexpr std::string_view kName = "ShareFakePlayerInfo";
    // Laid out like SharePlayerInfo, with the seat last and likewise no kActing.
    static constexpr auto kFields = std::tuple{Plain("name", &C::mName), Plain("mode", &C::mMode), Plain("id", &C::mID),
                                               Seat("index", &C::mIndex)};
};

// Per alternative of GameAction, by its index.
template <class Variant>
struct Every;
// Unpacks the variant's alternatives, so a call added to GameAction appears in these arrays once
// it has a specialization of Of.
template <class... Call>
struct Every<std::variant<Call...>> {
    static constexpr std::size_t kCount = sizeof...(Call);
    // Filled in the variant's order, so the index() of a GameAction picks its own name and flag.
    static constexpr std::array<std::string_view, kCount> kNames{Of<Call>::kName...};
    static constexpr std::array<bool, kCount> kQueued{Of<Call>::kQueued...};
};
using EveryCall = Every<GameAction>;

// How many fields of a call its text carries: all but the optional last ones that hold their
// defaults (so a call that needs none of them reads as it did before they existed).
template <class Call>
std::size_t WrittenFieldCount(const Call& call) {
    using Schema = Of<Call>;
    constexpr std::size_t kCount = std::tuple_size_v<std::remove_cv_t<decltype(Schema::kFields)>>;
    // Starts from the required fields: four of five for OnDeclineTrade, all of them for a call
    // with no optional ones.
    std::size_t written = kCount - Schema::kOptional;
    // The defaults compared against are those of the record itself, so they are stated in one
    // place. The comparison is compiled for every field, so each field type needs an operator==.
    const Call plain{};
    // Runs left to right and moves the count past each optional field that differs from its
    // default. Fields are positional, so a default before a differing one must be written too:
    // with five fields, two optional, and only the last one set, the count goes from 3 to 5.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I >= written && !(call.*(std::get<I>(Schema::kFields).mMember) == plain.*(std::get<I>(Schema::kFields).mMember))
              ? void(written = I + 1)
              : void()),
         ...);
    }(std::make_index_sequence<kCount>{});
    return written;
}

} // namespace Quarn::Vexil::Tollaro::CallSchema
