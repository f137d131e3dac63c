// Reading the board resource: square definitions, tile labels, group counts and bad resources.
#include "MatchFixture.h"

#include "rules/BoardDefinition.h"
#include "rules/TollaroConstants.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

// A 40-square board in the resource's form; `edit` may change any element.
std::string TestBoard(const std::function<void(int, std::string&)>& edit = {}) {
    // Builds the resource text square by square: fixed elements for the special squares, streets
    // for the rest. Prices follow the position, so a test can work them out: street 1 costs 100 +
    // 5 * 1 = 105.
    std::string text = "{\"Tiles\":[";
    for (int k = 0; k < 40; ++k) {
        std::string e;
        if (k == 0) e = R"({"Index":0,"Type":"Go","Group":"None"})";
        else if (k == 10) e = R"({"Index":10,"Type":"Jail","Group":"None"})";
        else if (k == 20) e = R"({"Index":20,"Type":"Restroom","Group":"None"})";
        else if (k == 30) e = R"({"Index":30,"Type":"GotoJail","Group":"None"})";
        else if (k == 4) e = R"({"Index":4,"Type":"WageLevy","Cost":200,"Group":"None"})";
        else if (k == 38) e = R"({"Index":38,"Type":"WealthLevy","Cost":100,"Group":"None"})";
        else if (k == 15) e = R"({"Index":15,"Type":"Station","Name":"NORTH STATION","Buyout":200,"Rent":"25,50,100,200","Group":"None"})";
        else if (k == 12) e = R"({"Index":12,"Type":"ElectricCompany","Name":"POWER","Buyout":150,"Group":"Utility"})";
        else if (k == 7) e = R"({"Index":7,"Type":"Fortune","Group":"None"})";
        else if (k == 2) e = R"({"Index":2,"Type":"Treasury","Group":"None"})";
        else {
            // One group for each side of the board, far larger than a real colour group, which
            // makes the group counts easy to tell apart.
            const char* group = k < 10 ? "Brown" : k < 20 ? "Red" : k < 30 ? "Green" : "Blue";
            e = "{\"Index\":" + std::to_string(k) + ",\"Type\":\"City\",\"Name\":\"STREET " + std::to_string(k) +
                "\",\"Buyout\":" + std::to_string(100 + 5 * k) + ",\"Rent\":\"1,2,3,4,5,6\",\"Construction\":150,\"Group\":\"" +
                group + "\"}";
        }
        // Runs after the element is built and before it is joined to the list, so an edit may
        // replace it with anything, even a bare 7. Without an edit the std::function is empty and
        // must not be called.
        if (edit) edit(k, e);
        // JSON allows no comma after the last element, here number 39.
        text += e + (k < 39 ? "," : "");
    }
    return text + "]}";
}

TEST(BoardDefinition, ShipsTwoReadableBoardsOfFortySquares) {
    platform::FileResources files(platform::FileResources::DefaultDirectory());
    for (const char* name : {"Tollaro_OriginalBoard", "Dravik_OriginalBoard"}) {
        auto text = files.LoadText(name);
        // Must be an ASSERT, because the text is dereferenced in the next step.
        ASSERT_TRUE(text) << name;
        BoardDefinition def = ParseBoardDefinition(*text, name, 40);
        EXPECT_TRUE(def.Ok()) << def.mError;
        ASSERT_EQ(def.mProperties.size(), 40u);
        EXPECT_EQ(def.mProperties[0].mType, Game::TileTypes::Go);
        EXPECT_EQ(def.mProperties[30].mType, Game::TileTypes::GotoJail);
    }
}

// Element 1 has a wrong Index and amounts that do not divide evenly; element 3 has the smallest
// amounts and an unknown group word. Both must still be read.
TEST(BoardDefinition, DerivedValuesAndPlacementByPosition) {
    std::string text = TestBoard([](int k, std::string& e) {
        if (k == 1) e = R"({"Index":99,"Type":"City","Name":"A","Buyout":350,"Rent":"1,2,3,4,5,6","Construction":150,"Group":"Brown"})";
        if (k == 3) e = R"({"Index":3,"Type":"City","Name":"B","Buyout":1,"Rent":"1,2,3,4,5,6","Construction":1,"Group":"Nope"})";
    });
    BoardDefinition def = ParseBoardDefinition(text, "Test", 40);
    ASSERT_TRUE(def.Ok()) << def.mError;
    const Property& a = def.mProperties[1];
    EXPECT_EQ(a.mID, 99) << "tile 1 is element 1 whatever its Index says";
    // Half of the price of 350. Redeeming costs a tenth more, 192.5, and the fraction is dropped
    // to give 192; demolition returns half of the 150 for building.
    EXPECT_EQ(a.mMortgageValue, 175);
    EXPECT_EQ(a.mRedeemValue, 192);
    EXPECT_EQ(a.mDemolition, 75);
    const Property& b = def.mProperties[3];
    // Half of 1 is rounded down to 0, and the redeem value built on it is 0 as well.
    EXPECT_EQ(b.mMortgageValue, 0);
    EXPECT_EQ(b.mRedeemValue, 0);
    EXPECT_EQ(b.mDemolition, 0);
    EXPECT_EQ(b.mGroup, Game::Group::Brown) << "an unknown group word reads as the first group";
    EXPECT_FALSE(def.mProperties[0].mRentValues) << "no rent text, no rent table";
    // The station's text "25,50,100,200" gives one value for each piece.
    EXPECT_EQ(def.mProperties[15].mRentValues->size(), 4u);
}

// Each case spoils one thing in an otherwise good board and expects a message that lets its editor
// find the place. The expected text is only a part of the message, so the wording around it may
// change.
TEST(BoardDefinition, BadResourcesNameTheResourceAndTheElement) {
    struct Case {
        const char* mWhat;
        std::string mText;
        std::string mExpected;
    } cases[] = {
        {"not JSON", "{\"Tiles\":[", "board resource \"Test\" is not readable"},
        {"no tile list", "{\"Squares\":[]}", "has no \"Tiles\" list"},
        {"too few squares", "{\"Tiles\":[{\"Type\":\"Go\"}]}", "has 1 squares, the board has 40"},
        {"unknown type word", TestBoard([](int k, std::string& e) { if (k == 5) e = R"({"Type":"Castle"})"; }),
         "element 5: type \"Castle\" is no square kind"},
        {"rent piece not a number", TestBoard([](int k, std::string& e) {
             // This element has no "Construction" either. The rent must be reported all the same,
             // so rents are read before the building cost is checked.
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":10,"Rent":"1,2,x3,4,5,6","Group":"Brown"})";
         }),
         "element 6: rent piece \"x3\" is not a number"},
        {"rent with a space", TestBoard([](int k, std::string& e) {
             // Pieces are split at the commas and not trimmed, and the message quotes the piece
             // with its space so that the cause can be seen.
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":10,"Rent":"1, 2,3,4,5,6","Group":"Brown"})";
         }),
         "element 6: rent piece \" 2\" is not a number"},
        {"short rent table", TestBoard([](int k, std::string& e) {
             // The number of rents depends on the kind of square: a station needs four, the sites
             // in these boards have six.
             if (k == 15) e = R"({"Type":"Station","Name":"S","Buyout":10,"Rent":"1,2"})";
         }),
         "element 15: a Station needs 4 rent values"},
        {"price not a number", TestBoard([](int k, std::string& e) {
             if (k == 9) e = R"({"Type":"City","Name":"X","Buyout":"ten","Rent":"1,2,3,4,5,6","Group":"Brown"})";
         }),
         "element 9: \"Buyout\" is not a number"},
        {"element not an object", TestBoard([](int k, std::string& e) { if (k == 3) e = "7"; }), "element 3 is not an object"},
        // Amounts that would stall or corrupt a match, and squares the rules cannot place.
        {"a negative price", TestBoard([](int k, std::string& e) {
             // An amount below zero is a readable number, so it passes the number check and is
             // stopped by the range check.
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":-60,"Rent":"1,2,3,4,5,6","Construction":50,"Group":"Brown"})";
         }),
         "element 6: \"Buyout\" -60 outside 0..100000"},
        {"a deed for nothing", TestBoard([](int k, std::string& e) { if (k == 12) e = R"({"Type":"ElectricCompany","Name":"P"})"; }),
         "element 12: a square for sale needs a \"Buyout\" above 0"},
        {"a negative building cost", TestBoard([](int k, std::string& e) {
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":60,"Rent":"1,2,3,4,5,6","Construction":-50,"Group":"Brown"})";
         }),
         "element 6: \"Construction\" -50 outside"},
        {"a site without a building cost", TestBoard([](int k, std::string& e) {
             // Leaving the cost out is reported in other words than a negative one: the range
             // allows 0, but a site must have more than 0.
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":60,"Rent":"1,2,3,4,5,6","Group":"Brown"})";
         }),
         "element 6: a site needs a \"Construction\" above 0"},
        {"a negative rent", TestBoard([](int k, std::string& e) {
             if (k == 15) e = R"({"Type":"Station","Name":"S","Buyout":200,"Rent":"25,-50,100,200"})";
         }),
         "element 15: rent -50 outside"},
        {"a huge rent", TestBoard([](int k, std::string& e) {
             // This value still fits a 32-bit int, so it is the upper limit of 100000 that refuses
             // it and not the reading of the number.
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":60,"Rent":"1,2,3,4,5,2000000000","Construction":50,"Group":"Brown"})";
         }),
         "element 6: rent 2000000000 outside"},
        {"a site in no group", TestBoard([](int k, std::string& e) {
             // "None" is a known word and is refused for a site, unlike an unknown word such as
             // "Nope", which reads as Brown and is accepted.
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":60,"Rent":"1,2,3,4,5,6","Construction":50,"Group":"None"})";
         }),
         "element 6: a site in group \"None\""},
        {"a site among the utilities", TestBoard([](int k, std::string& e) {
             if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":60,"Rent":"1,2,3,4,5,6","Construction":50,"Group":"Utility"})";
         }),
         "element 6: a site in group \"Utility\""},
        {"a jail off its corner", TestBoard([](int k, std::string& e) {
             // Two edits, so that the board still has one jail, only one square too far. The
             // corners of 40 squares are 0, 10, 20 and 30, and the message names the corner that
             // lacks its jail.
             if (k == 10) e = R"({"Type":"Fortune"})";
             if (k == 11) e = R"({"Type":"Jail"})";
         }),
         "element 10: this corner must be \"Jail\", not \"Fortune\""},
    };
    // Kept out of the table because it asks for a board of 0 squares, while the table's cases all
    // ask for 40.
    EXPECT_NE(ParseBoardDefinition("{\"Tiles\":[]}", "Test", 0).mError.find("no four equal sides"), std::string::npos);
    for (const auto& c : cases) {
        BoardDefinition def = ParseBoardDefinition(c.mText, "Test", 40);
        EXPECT_FALSE(def.Ok()) << c.mWhat;
        EXPECT_NE(def.mError.find(c.mExpected), std::string::npos) << c.mWhat << ": " << def.mError;
        // "Test" is the name passed to the parser; every message has to carry it, since several
        // resources are read in the same way.
        EXPECT_NE(def.mError.find("\"Test\""), std::string::npos) << c.mWhat;
    }
}

class BoardScene : public MatchFixture {};

TEST_F(BoardScene, TilesShowTheirLabelsAndGroupsAreCounted) {
    // Must come before the match starts, as that is when the board is read.
    mResources.Set("Tollaro_OriginalBoard", TestBoard());
    StartPassAndPlay(2);
    Board& board = GetBoard();
    // Every site of the test board costs 150 to build on, and the sell badge shows half of that.
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/Board/Side0/1/BuildBadge/Label")), "$150");
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/Board/Side0/1/SellBadge/Label")), "$75");
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/Board/Side0/1/PriceLabel")), "$105");
    EXPECT_EQ(board.GetCityName(1), "STREET 1");
    EXPECT_EQ(board.GetCityName(4), "WAGE LEVY");
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/Board/Side0/4/PriceLabel")), "PAY $200");
    // A station shows its kind here and not its own name, which is "NORTH STATION" in the
    // resource.
    EXPECT_EQ(board.GetCityName(15), "STATION");
    EXPECT_EQ(board.GetTileName(7), "FORTUNE");
    EXPECT_EQ(board.GetTileName(2), "TREASURY");
    EXPECT_EQ(mKit.Picture(mKit.Find("BoardPage/Board/Side1/12/Picture")), "tiles/electric");
    // Sites 1,3,5,6,8,9 are Brown; 11,13,14,16..19 Red; green and blue alike; the rest none.
    EXPECT_EQ(board.GetGroupCounts(static_cast<int>(Game::Group::Brown)), 6);
    EXPECT_EQ(board.GetGroupCounts(static_cast<int>(Game::Group::Red)), 7);
    // No square of the test board is Cyan, so an unused group has to count 0.
    EXPECT_EQ(board.GetGroupCounts(static_cast<int>(Game::Group::Cyan)), 0);
    // A utility can be bought just like a street; a card square cannot.
    EXPECT_TRUE(board.IsAPropertyTile(12));
    EXPECT_FALSE(board.IsAPropertyTile(7));
    EXPECT_TRUE(board.IsBankOwned(1));
}

TEST_F(BoardScene, ABoardWithAnAmountOutOfRangeStartsNoMatch) {
    mResources.Set("Tollaro_OriginalBoard", TestBoard([](int k, std::string& e) {
        if (k == 6) e = R"({"Type":"City","Name":"X","Buyout":60,"Rent":"1,2,3,4,5,6","Construction":-50,"Group":"Brown"})";
    }));
    // The parser's message must reach the player whole, with the allowed range in it.
    ExpectNoMatchStarts("\"Construction\" -50 outside 0..100000");
}

TEST_F(BoardScene, SideSquaresAreSizedFromTheCorners) {
    StartApp();
    // The corner is changed after the app is built but before Play is clicked, because the squares
    // are laid out when the match starts.
    mKit.SetLocalPosition(mKit.Find("BoardPage/Board/Corner0"), {500, -500, 0});
    mKit.SetSize(mKit.Find("BoardPage/Board/Corner0/Rect"), {130, 130});
    ASSERT_TRUE(mKit.Click("Title/PassAndPlayButton"));
    ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
    auto size = mKit.Size(mKit.Find("BoardPage/Board/Side0/5"));
    // The corner's centre is at 500 and half its width is 65, so its inner edge is at 435. From
    // -435 to 435 there are 870 units, shared by the nine squares of a side, about 96.67 each.
    EXPECT_NEAR(size.x, 870.0f / 9.0f, 0.01f);
    EXPECT_FLOAT_EQ(size.y, 130.0f);
    // Squares run right to left along the bottom.
    EXPECT_GT(mKit.LocalPosition(mKit.Find("BoardPage/Board/Side0/1")).x, mKit.LocalPosition(mKit.Find("BoardPage/Board/Side0/2")).x);
    // Tile 25 lies on the side opposite the start, so it is turned by half a circle.
    EXPECT_FLOAT_EQ(mKit.Rotation(mKit.Find("BoardPage/Board/Side2/25")), 180.0f);
}

TEST_F(BoardScene, AMissingOrBrokenBoardStartsNoMatchAndSaysWhy) {
    struct Case {
        const char* mWhat;
        // No value means that the resource is taken away altogether, which must be told apart from
        // one with bad text.
        std::optional<std::string> mText;
        const char* mExpected;
    } cases[] = {
        {"missing", std::nullopt, "board resource \"Tollaro_OriginalBoard\" is missing or unreadable"},
        {"bad rent", TestBoard([](int k, std::string& e) {
             if (k == 1) e = R"({"Type":"City","Name":"X","Buyout":10,"Rent":"1,2,3,4,5,six","Group":"Brown"})";
         }),
         "element 1: rent piece \"six\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The app of the case before goes first, so that no board it has read is still in use.
        mApp.reset();
        if (c.mText) mResources.Set("Tollaro_OriginalBoard", *c.mText);
        else mResources.Remove("Tollaro_OriginalBoard");
        ExpectNoMatchStarts(c.mExpected);
    }
}

TEST(Constants, CurrencyFollowsTheSkinOnceSetUp) {
    // A mark no skin uses, so that any change made by the switch alone shows.
    TollaroConstants::Currency = "#";
    TollaroConstants::Skin = TollaroConstants::Skins::Dravik;
    EXPECT_EQ(TollaroConstants::Currency, "#") << "before set-up, whatever the skin";
    // Naming a skin does not touch the currency; this call applies it. After that, UseSkin changes
    // the skin and the mark together.
    TollaroConstants::SetUp();
    EXPECT_EQ(TollaroConstants::Currency, "`");
    // These values are static and outlive the test, so it ends on the skin whose "$" the labels in
    // the other tests expect.
    TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
    EXPECT_EQ(TollaroConstants::Currency, "$");
}

} // namespace
