// Call fields as the room service carries them: typed values in the call's order, written back
// into the very call text the action has, and a field of another type caught on the way back.
#include "match/CallFields.h"
#include "match/CallText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

TEST(CallFields, TypedFieldsWriteBackTheCallText) {
    const std::vector<std::string> texts = {
        "OnRollDice,4,4,True", "OnLoadTrade,0,,150,1,6 8,0", "OnAcceptTrade,6 8,-20,0,,2147483647,1",
        "SendShuffleLists,3 1 0 2,15 0", "OnSendChat,2,hi there", "OnEndTurn,False,True", "StartMatch",
    };
    for (const std::string& text : texts) {
        const Parsed<GameAction> action = ParseCallText(text);
        ASSERT_TRUE(action.Ok()) << text << ": " << action.mError;
        const std::vector<CallField> fields = CallFieldsOf(*action.mValue);
        EXPECT_EQ(CallTextOf(CallName(*action.mValue), fields), text);
    }
    const std::vector<CallField> trade = CallFieldsOf(*ParseCallText("OnLoadTrade,0,,150,1,6 8,0").mValue);
    ASSERT_EQ(trade.size(), 6u);
    EXPECT_EQ(std::get<std::string>(trade[4]), "6 8"); // card lists travel as their text
    const std::vector<CallField> decks = CallFieldsOf(*ParseCallText("SendShuffleLists,3 1,0").mValue);
    EXPECT_EQ(std::get<std::vector<int>>(decks[0]), (std::vector<int>{3, 1})); // deck orders as int arrays
}

TEST(CallFields, AFieldOfAnotherTypeDoesNotReadBackIntoWhatArrived) {
    // A string holding a comma and a flag's text reads as a good call, but not as these fields.
    const std::vector<CallField> arrived = {std::string("True,True")};
    const std::string text = CallTextOf("OnEndTurn", arrived);
    const Parsed<GameAction> action = ParseCallText(text);
    ASSERT_TRUE(action.Ok());
    EXPECT_NE(CallFieldsOf(*action.mValue), arrived);
}
