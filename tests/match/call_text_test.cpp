// Call texts: every call read and written back unchanged, the relay's worked examples, values
// written as the wire expects, and every kind of malformed text refused with a message that
// names the call, the field and the fault.
#include "match/CallText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

// A refused text fails the test through EXPECT_TRUE with the parser's message, and the caller then
// gets a default GameAction, the variant's first alternative, so nothing dereferences an absent
// mValue. The test goes on after that, so a mismatch reported later for the same text may only
// follow from this first failure.
GameAction Parse(const std::string& text) {
    Parsed<GameAction> parsed = ParseCallText(text);
    EXPECT_TRUE(parsed.Ok()) << text << ": " << parsed.mError;
    return parsed.Ok() ? *parsed.mValue : GameAction{};
}

// Add runs inside EXPECT_TRUE, so a repeated or out-of-range id in a test's own data is reported
// and does not quietly give a shorter list. The ids keep the order given, which equality looks at:
// Cards({39, 1}) is written "39 1" and differs from Cards({1, 39}).
CardList Cards(std::initializer_list<int> ids) {
    CardList list;
    for (int id : ids) EXPECT_TRUE(list.Add(id)) << id;
    return list;
}

// At least one text of every call, with the field values that are easiest to get wrong:
// negative and extreme ints, empty and full lists, strings with spaces and non-ASCII text.
const std::vector<std::string> kEveryCall = {
    "OnRollDice,4,4,True",
    "OnRollDice,1,6,False",
    "OnBuySite,39",
    "OnBuyStation,5",
    "OnBuyUtility,12",
    "OnPayTreasuryFine,0",
    "OnDrawFortune,5",
    "OnPanelDraw,2,True",
    "OnPanelDraw,0,False",
    "OnLoadTrade,0,,150,1,6 8,0",
    "OnLoadTrade,5,1 3 39,0,4,,-20",
    "OnAcceptTrade,3,0,2,,25,1",
    "OnAcceptTrade,,0,0,,0,5",
    "OnDeclineTrade,1 3,6 8 9,0,2",
    "OnDeclineTrade,,6,4,1,3",
    "OnBuildHousesAndHotel,39,200,200,1,False,3",
    "OnBuildHousesAndHotel,1,0,50,0,True,0",
    "OnSellHousesAndHotel,37,100,0,1,False,2",
    "OnSellHousesAndHotel,6,0,25,0,True,4",
    "OnMortgageCard,5,3",
    "OnRedeemCard,0,5",
    "OnAuctionSite,24,1",
    "OnBid,-2147483648,0",
    "OnBid,2147483647,5",
    "OnFold,2",
    "OnAuctionWon,310,4",
    "OnPayJail100Fine,1",
    "OnUseJailFreeCard,3",
    "OnRedeemAllMortgagedSites,2,60,1 3",
    "OnKeepSitesMortgaged,0,0,",
    "OnDeclareBankruptcy,1,True",
    "OnDeclareBankruptcy,4,False",
    "OnRepayDebt,0",
    "OnEndTurn,False,False",
    "OnEndTurn,True,True",
    "OnTimeOut,True,True,3",
    "OnSendChat,2,good luck  everyone ",
    "OnSendChat,0,",
    "OnSendChat,1,na\xC3\xAFve \xE2\x80\x9A caf\xC3\xA9",
    "SendShuffleLists,15 0 7 3 12 1 2 4 5 6 8 9 10 11 13 14,3 1",
    "SendShuffleLists,,",
    "OnOpenTrading",
    "OnCloseTrading",
    "SharePlayerInfo,Ada Guest,Guest,7,0",
    "SharePlayerInfo,,Social,102938475610,5",
    "FetchAllPlayers",
    "StartMatch",
    "ShareFakePlayerInfo,Mira,Guest,12,3",
};

} // namespace

TEST(CallText, EveryCallReadsAndWritesBackUnchanged) {
    // Holds variant indexes, not texts, so the two OnRollDice rows count once.
    std::set<std::size_t> covered;
    for (const std::string& text : kEveryCall) {
        SCOPED_TRACE(text);
        const GameAction action = Parse(text);
        EXPECT_EQ(ToCallText(action), text);
        // A text without a comma, such as "StartMatch", makes find return npos, and substr(0,
        // npos) is then the whole text. Calls with no fields need no case of their own.
        EXPECT_EQ(text.substr(0, text.find(',')), CallName(action));
        covered.insert(action.index());
    }
    // A call added to GameAction raises the variant's size, and this fails until kEveryCall has a
    // row for it. The default-value and one-character-edit tests loop over the same table, so
    // without this check they would skip the new call without a sign.
    EXPECT_EQ(covered.size(), std::variant_size_v<GameAction>) << "a call of GameAction has no text in the table";
}

TEST(CallText, WorkedExamplesOfTheRelay) {
    EXPECT_EQ(Parse("OnRollDice,4,4,True"), GameAction(Calls::OnRollDice{4, 4, true}));
    EXPECT_EQ(Parse("OnMortgageCard,5,3"), GameAction(Calls::OnMortgageCard{5, 3}));
    EXPECT_EQ(Parse("OnDeclareBankruptcy,1,True"), GameAction(Calls::OnDeclareBankruptcy{1, true}));

    // The fields in order are initiator 0, no deeds asked of the decider (nothing between two
    // commas is an empty list), money 150, decider 1, the initiator's squares 6 and 8, and the
    // decider's money 0.
    const GameAction offer = Parse("OnLoadTrade,0,,150,1,6 8,0");
    const auto* trade = std::get_if<Calls::OnLoadTrade>(&offer);
    // Stops the test here, because get_if gives null when the action is another call and the lines
    // below dereference it.
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->mInitiatorID, 0);
    EXPECT_TRUE(trade->mDeciderCardSyntax.Empty());
    EXPECT_EQ(trade->mInitiatorMoney, 150);
    EXPECT_EQ(trade->mDeciderID, 1);
    EXPECT_EQ(trade->mInitiatorCardSyntax.ToVector(), (std::vector<int>{6, 8}));
    EXPECT_EQ(trade->mDeciderMoney, 0);

    const GameAction accept = Parse("OnAcceptTrade,1 3 39,0,2,,25,1");
    // Compares the whole record at once. Card lists compare in order, so the expected list must
    // name 1, 3 and 39 as the text does.
    EXPECT_EQ(std::get<Calls::OnAcceptTrade>(accept), (Calls::OnAcceptTrade{Cards({1, 3, 39}), 0, 2, CardList{}, 25, 1}));

    // The decline's reason came later: a text without it (an earlier build's, or a person's no)
    // reads as none given and is written so, one with it keeps it.
    EXPECT_EQ(std::get<Calls::OnDeclineTrade>(Parse("OnDeclineTrade,6,,0,1")).mReason, 0);
    // An explicit reason of 0 is accepted but dropped on writing, so this text does not come back
    // unchanged. That is why the decline rows in kEveryCall either leave the reason out or give
    // one that is not 0.
    EXPECT_EQ(ToCallText(Parse("OnDeclineTrade,6,,0,1,0")), "OnDeclineTrade,6,,0,1");
    // Ties the enumerator to its number on the wire: renumbering KeepsGroup away from 2 fails
    // here, even if reader and writer still agree with each other.
    EXPECT_EQ(std::get<Calls::OnDeclineTrade>(Parse("OnDeclineTrade,6,,0,1,2")).mReason,
              static_cast<int>(TradeDeclineReason::KeepsGroup));

    // The trailing comma matters: it makes the second field present but empty, which reads as an
    // empty fortune list. Three cards are accepted for the first list, so a deck order need not
    // name the whole deck, and 2 0 1 must keep its order.
    const GameAction deck = Parse("SendShuffleLists,2 0 1,");
    EXPECT_EQ(std::get<Calls::SendShuffleLists>(deck).mTreasuryList.ToVector(), (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(std::get<Calls::SendShuffleLists>(deck).mFortuneList.Empty());
}

// The wire's rule: only "True" is true. Such a text is played (as false), and written back in
// the one spelling the codec writes.
TEST(CallText, ABooleanIsTrueOnlyWhenExactlyTrue) {
    // These texts are accepted but do not come back unchanged, so they cannot stand in kEveryCall.
    // An empty flag reads as False, whereas an empty number field is refused, and "True " with a
    // space after it is False as well.
    struct Case {
        std::string mText, mWrittenBack;
    } cases[] = {
        {"OnRollDice,4,4,true", "OnRollDice,4,4,False"},
        {"OnEndTurn,TRUE,1", "OnEndTurn,False,False"},
        {"OnDeclareBankruptcy,1,", "OnDeclareBankruptcy,1,False"},
        {"OnTimeOut,True ,True,0", "OnTimeOut,False,True,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        EXPECT_EQ(ToCallText(Parse(c.mText)), c.mWrittenBack);
    }
    // Looks at the field itself, so that the false is known to come from the reader and not from
    // the way the writer spells it.
    EXPECT_FALSE(std::get<Calls::OnRollDice>(Parse("OnRollDice,4,4,true")).mOverrideDouble);
}

// Starts from records with named positions instead of texts. If reader and writer swapped the same
// two fields, a text would still come back unchanged, but the fixed text paired with each record
// here would not match.
TEST(CallText, ValuesAreWrittenAsTheWireExpects) {
    // WireText replaces a comma with U+201A, the bytes E2 80 9A, since a real comma would begin a
    // new field. "hi, you, there" thus stays one field and OnSendChat keeps its two; the spaces
    // are left alone.
    struct Case {
        GameAction mAction;
        std::string mText;
    } cases[] = {
        {Calls::OnBuildHousesAndHotel{16, 100, 100, 1, false, 2}, "OnBuildHousesAndHotel,16,100,100,1,False,2"},
        {Calls::OnLoadTrade{3, Cards({39, 1}), 0, 0, CardList{}, 75}, "OnLoadTrade,3,39 1,0,0,,75"},
        {Calls::OnTimeOut{true, true, 5}, "OnTimeOut,True,True,5"},
        {Calls::OnSendChat{1, WireText("hi, you, there")}, "OnSendChat,1,hi\xE2\x80\x9A you\xE2\x80\x9A there"},
        {Calls::ShareFakePlayerInfo{WireText("Lee, Jo"), WireText("Guest"), WireText("4"), 2},
         "ShareFakePlayerInfo,Lee\xE2\x80\x9A Jo,Guest,4,2"},
        {Calls::OnOpenTrading{}, "OnOpenTrading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        EXPECT_EQ(ToCallText(c.mAction), c.mText);
        // The reverse direction holds for the chat and name rows because the record already
        // contains the replaced character. Reading does not turn it back into a comma.
        EXPECT_EQ(Parse(c.mText), c.mAction);
    }
    // Every default value is a valid one, so a default record always makes a readable text.
    for (std::size_t i = 0; i < kEveryCall.size(); ++i) {
        // The text only serves to choose the call; its field values are thrown away on the next
        // line.
        GameAction action = Parse(kEveryCall[i]);
        // Assigning through the reference resets the fields while the variant keeps its
        // alternative. decay_t strips the reference so that the call's own type can be
        // constructed.
        std::visit([](auto& call) { call = std::decay_t<decltype(call)>{}; }, action);
        // The default record has to pass the reader's range checks too. A default OnRollDice, for
        // example, cannot hold dice of 0, because the reader refuses 0 as a die face.
        EXPECT_EQ(Parse(ToCallText(action)), action) << ToCallText(action);
    }
}

TEST(CallText, MalformedTextsAreRefusedWithTheirFault) {
    // mError needs only to occur somewhere in the message, which lets the row with the very long
    // number leave out the call and field. Quoted input is made printable and short: the carriage
    // return shows as "?", and the long number is cut off with dots. A trailing comma counts as
    // one more, empty field, so "OnOpenTrading," has 1 field where "OnOpenTrading" has none.
    struct Case {
        std::string mText, mError;
    } cases[] = {
        {"", "the call text is empty"},
        {",4,4,True", "the call text has no name"},
        {"OnFly,1", "no call is named \"OnFly\""},
        {"onRollDice,4,4,True", "no call is named \"onRollDice\""},
        {"OnRollDice ,4,4,True", "no call is named \"OnRollDice \""},
        {"OnRollDice,4,4", "OnRollDice takes 3 fields after its name, the text has 2 fields"},
        {"OnRollDice,4,4,True,", "OnRollDice takes 3 fields after its name, the text has 4 fields"},
        {"OnFold", "OnFold takes 1 field after its name, the text has no fields"},
        {"OnOpenTrading,", "OnOpenTrading takes no fields after its name, the text has 1 field"},
        {"OnFold,x", "OnFold field 1 (ID): \"x\" is not a whole number"},
        {"OnFold,", "OnFold field 1 (ID): \"\" is not a whole number"},
        {"OnFold, 1", "OnFold field 1 (ID): \" 1\" is not a whole number"},
        {"OnFold,1\r", "OnFold field 1 (ID): \"1?\" is not a whole number"},
        {"OnBid,1e3,0", "OnBid field 1 (amount): \"1e3\" is not a whole number"},
        {"OnBid,-,0", "OnBid field 1 (amount): \"-\" is not a whole number"},
        {"OnBid,+5,0", "OnBid field 1 (amount): \"+5\" is not written plainly"},
        {"OnBid,05,0", "OnBid field 1 (amount): \"05\" is not written plainly"},
        {"OnBid,-0,0", "OnBid field 1 (amount): \"-0\" is not written plainly"},
        {"OnBid,2147483648,0", "OnBid field 1 (amount): \"2147483648\" is beyond the 32-bit range"},
        {"OnBid,-2147483649,0", "OnBid field 1 (amount): \"-2147483649\" is beyond the 32-bit range"},
        {"OnBid,99999999999999999999999999999999999999999,0", "\"99999999999999999999999999999999...\" is beyond the 32-bit range"},
        {"OnBid,5,6", "OnBid field 2 (ID): 6 is not a seat (0..5)"},
        {"OnFold,-1", "OnFold field 1 (ID): -1 is not a seat (0..5)"},
        {"OnTimeOut,True,True,6", "OnTimeOut field 3 (activeID): 6 is not a seat (0..5)"},
        {"OnSendChat,9,hello", "OnSendChat field 1 (ID): 9 is not a seat (0..5)"},
        {"SharePlayerInfo,Ada,Guest,7,6", "SharePlayerInfo field 4 (localID): 6 is not a seat (0..5)"},
        {"OnBuySite,40", "OnBuySite field 1 (tileID): 40 is not a square (0..39)"},
        {"OnRedeemCard,-1,0", "OnRedeemCard field 1 (tileIndex): -1 is not a square (0..39)"},
        {"OnRollDice,0,4,True", "OnRollDice field 1 (roll1): 0 is not a die face (1..6)"},
        {"OnRollDice,4,7,True", "OnRollDice field 2 (roll2): 7 is not a die face (1..6)"},
        {"OnLoadTrade,0,40,150,1,,0", "OnLoadTrade field 2 (deciderCardSyntax): \"40\" is not a square (0..39)"},
        {"OnLoadTrade,0,,150,1,6 6,0", "OnLoadTrade field 5 (initiatorCardSyntax): square 6 is listed twice"},
        {"OnLoadTrade,0,,150,1,6  8,0", "OnLoadTrade field 5 (initiatorCardSyntax): \"6  8\" has an empty entry"},
        {"OnDeclineTrade,,6,0", "OnDeclineTrade takes 4 to 5 fields after its name, the text has 3 fields"},
        {"OnDeclineTrade,,6,0,1,2,", "OnDeclineTrade takes 4 to 5 fields after its name, the text has 6 fields"},
        {"OnDeclineTrade,,6,0,1,4", "OnDeclineTrade field 5 (reason): 4 is not a decline reason (0..3)"},
        {"OnDeclineTrade,,6,0,1,", "OnDeclineTrade field 5 (reason): \"\" is not a whole number"},
        {"OnDeclineTrade, 6,,0,1", "OnDeclineTrade field 1 (incoming): \" 6\" has an empty entry"},
        {"OnDeclineTrade,6 ,,0,1", "OnDeclineTrade field 1 (incoming): \"6 \" has an empty entry"},
        {"OnAcceptTrade,6 x,0,0,,0,1", "OnAcceptTrade field 1 (incoming): \"x\" is not a whole number"},
        {"OnAcceptTrade,06,0,0,,0,1", "OnAcceptTrade field 1 (incoming): \"06\" is not written plainly"},
        {"OnKeepSitesMortgaged,0,5,-3", "OnKeepSitesMortgaged field 3 (cardSyntax): \"-3\" is not a square (0..39)"},
        {"OnKeepSitesMortgaged,0,5,99999999999", "OnKeepSitesMortgaged field 3 (cardSyntax): \"99999999999\" is not a square (0..39)"},
        {"SendShuffleLists,16,", "SendShuffleLists field 1 (treasuryList): \"16\" is not a deck card (0..15)"},
        {"SendShuffleLists,,3 3", "SendShuffleLists field 2 (fortuneList): deck card 3 is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        const Parsed<GameAction> parsed = ParseCallText(c.mText);
        // Not fatal, so a text that is wrongly accepted also prints whatever the next check finds
        // in the message.
        EXPECT_FALSE(parsed.Ok());
        EXPECT_NE(parsed.mError.find(c.mError), std::string::npos) << parsed.mError;
    }
}

// Any one-character edit of a valid text is either refused with a message, or read into an
// action whose own text reads back to the same action: nothing in between, nothing that crashes.
TEST(CallText, EveryOneCharacterEditIsReadOrRefused) {
    // The comma changes the field count, the space splits lists, the signs and digits disturb
    // numbers, and x is never part of a number. The byte 80 hex cannot stand alone in UTF-8, so it
    // tests broken text as well.
    const std::string edits = ", -0+9x\x80";
    int refused = 0;
    for (const std::string& text : kEveryCall) {
        std::vector<std::string> variants;
        // Runs one past the last character so that insertion at the end is tried; the two guards
        // keep deletion and replacement inside the text. A text of n characters gives 17n + 8
        // variants with the 8 edit characters: "OnBuySite,39" has 12 characters and gives 212.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size()) variants.push_back(text.substr(0, i) + text.substr(i + 1));
            for (char c : edits) {
                variants.push_back(text.substr(0, i) + c + text.substr(i));
                if (i < text.size()) variants.push_back(text.substr(0, i) + c + text.substr(i + 1));
            }
        }
        for (const std::string& variant : variants) {
            const Parsed<GameAction> parsed = ParseCallText(variant);
            if (!parsed.Ok()) {
                EXPECT_FALSE(parsed.mError.empty()) << variant;
                ++refused;
                continue;
            }
            // Actions are compared, not texts, because an accepted variant may be spelled
            // differently when written. "OnEndTurn,xalse,False" reads as two false flags and is
            // written back with "False" for the first.
            const Parsed<GameAction> again = ParseCallText(ToCallText(*parsed.mValue));
            // Fatal, since the next line dereferences again.mValue.
            ASSERT_TRUE(again.Ok()) << variant << " -> " << ToCallText(*parsed.mValue) << ": " << again.mError;
            EXPECT_EQ(*again.mValue, *parsed.mValue) << variant;
        }
    }
    // Without this, a reader that accepted everything would never enter the refusal branch, and
    // the check on its message would prove nothing.
    EXPECT_GT(refused, 0);
}

TEST(CallText, HugeTextsAreHandledWhole) {
    // 1 << 20 is 1048576, and each comma begins one more empty field. The message must give that
    // exact count, so the reader may not stop counting once there are too many.
    const std::string commas(1 << 20, ',');
    EXPECT_NE(ParseCallText("OnFold" + commas).mError.find("the text has 1048576 fields"), std::string::npos);

    // One long field that is valid must arrive whole, with no length limit cutting it.
    const std::string chat(1 << 20, 'a');
    const GameAction action = Parse("OnSendChat,3," + chat);
    EXPECT_EQ(std::get<Calls::OnSendChat>(action).mChatText.Str(), chat);

    // The list becomes "0 1 1 1 ...", so the third entry is already the repeat. The text is about
    // 200000 characters long, and the size check below makes sure the message names the square
    // without quoting the list.
    std::string longList = "0";
    for (int i = 0; i < 100000; ++i) longList += " 1";
    const Parsed<GameAction> repeated = ParseCallText("OnDeclineTrade," + longList + ",,0,1");
    EXPECT_NE(repeated.mError.find("square 1 is listed twice"), std::string::npos) << repeated.mError;
    EXPECT_LT(repeated.mError.size(), 200u);
}

TEST(CardList, HoldsEachSquareOnceInListOrder) {
    CardList list;
    EXPECT_TRUE(list.Add(39));
    EXPECT_TRUE(list.Add(1));
    // A refused Add returns false and leaves the list as it was. Of the six calls here three
    // succeed, which gives "39 1 3" and a size of 3.
    EXPECT_FALSE(list.Add(39));
    // 40 and -1 lie just outside the two ends of the valid range 0..39.
    EXPECT_FALSE(list.Add(40));
    EXPECT_FALSE(list.Add(-1));
    EXPECT_TRUE(list.Add(3));
    EXPECT_EQ(list.ToText(), "39 1 3");
    EXPECT_EQ(list.Size(), 3);
    EXPECT_TRUE(list.Contains(1));
    EXPECT_FALSE(list.Contains(2));
    EXPECT_NE(list, Cards({1, 3, 39})); // the order is part of the list
    EXPECT_EQ(CardList::Parse("39 1 3").mValue, list);
    EXPECT_EQ(CardList{}.ToText(), "");

    // The fullest list possible, every square once, must fit and survive being written and read.
    CardList all;
    for (int tile = 0; tile < kSquareCount; ++tile) EXPECT_TRUE(all.Add(tile));
    EXPECT_EQ(CardList::Parse(all.ToText()).mValue, all);
}
