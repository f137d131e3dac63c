// Title deeds: one per buyable or tax square, their printed faces, derived amounts, the preview.
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/Property.h"
#include "rules/TollaroConstants.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

// Checks the title deeds built for a match: which squares have one, what is printed on it, and how
// previews, mortgages, trades and card lists change it. A deed is found by its square's index, and
// the tests compare its state with the objects on its face, which have to move together.
class Deeds : public MatchFixture {
protected:
    std::string Text(Card& card, const char* child) { return mKit.Text(card.tileObject.FindChild(child).Id()); }
};

TEST_F(Deeds, EverySquareWithADeedHasOneAlignedWithItsTileIndex) {
    StartPassAndPlay(2);
    // The list has one entry per square, with null where a square has no deed, so that an index
    // into it is a tile index.
    ASSERT_EQ(Cards().mCards.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const Game::TileTypes type = Game().GetProperty(i).mType;
        const bool hasDeed = Game::IsPropertyType(type) || type == Game::TileTypes::WageLevy || type == Game::TileTypes::WealthLevy;
        Card* card = Cards().GetCard(i);
        ASSERT_EQ(card != nullptr, hasDeed);
        if (!card) continue;
        EXPECT_EQ(card->GetCardID(), i);
        // Addresses are compared, so the deed, its square and its property must be the very same
        // objects linked to each other, not equal copies.
        EXPECT_EQ(card->mTile, &TileAt(i));
        EXPECT_EQ(TileAt(i).mCard, card);
        EXPECT_EQ(card->mProperty, &Game().GetProperty(i));
        EXPECT_EQ(card->GetOwner(), Game::Owner::Banker);
        EXPECT_EQ(card->tileObject.Name(), std::to_string(i));
    }
    // Indexes just past either end give null instead of reading outside the list.
    EXPECT_EQ(Cards().GetCard(40), nullptr);
    EXPECT_EQ(Cards().GetCard(-1), nullptr);
}

TEST_F(Deeds, FacesPrintTheirPrices) {
    StartPassAndPlay(2);
    struct Case {
        int mTile;
        const char* mTemplate;
        std::vector<std::pair<const char*, const char*>> mTexts;
        bool mShown;
    } cases[] = {
        {39, "CityCardTemplate",
         {{"Title", "COBALT RISE"}, {"Rent0", "$40"}, {"Rent5", "$1680"}, {"Footer0", "Construction $180 each"},
          {"Footer1", "$180 plus 4 houses"}, {"Footer2", "Mortgage $195"}},
         true},
        {5, "StationCardTemplate", {{"Title", "ASHCOMBE STATION"}, {"Rent0", "$20"}, {"Rent3", "$170"}, {"Footer0", "Mortgage - $90"}}, true},
        {13, "ElectricCardTemplate", {{"Footer0", "Mortgage - $70"}}, true},
        {28, "WaterworksCardTemplate", {{"Footer0", "Mortgage - $70"}}, true},
        {4, "WageLevyCardTemplate", {{"Footer0", "PAY $200"}}, false},
        {38, "WealthLevyCardTemplate", {{"Footer0", "PAY $100"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTile);
        Card& card = Deed(c.mTile);
        EXPECT_EQ(mKit.TemplateOf(card.tileObject.Id()), c.mTemplate);
        for (const auto& [child, text] : c.mTexts) EXPECT_EQ(Text(card, child), text) << child;
        // Tax deeds are made hidden, while those of buyable squares start visible.
        EXPECT_EQ(card.tileObject.IsActive(), c.mShown);
        EXPECT_FALSE(card.mPreviewBackdrop.IsActive());
    }
    EXPECT_EQ(Deed(39).mCardType, Game::TileTypes::City);
    EXPECT_EQ(Deed(28).mCardType, Game::TileTypes::Waterworks);
    // The two tax deeds use different templates but report the same kind, so the kind alone cannot
    // tell them apart; the tile index can.
    EXPECT_EQ(Deed(38).mCardType, Game::TileTypes::WageLevy) << "both tax cards are of one kind";
    EXPECT_EQ(mKit.GetColor(Deed(39).tileColor.Id()), GetBoard().mGroupColors[static_cast<int>(Game::Group::Blue)]);
}

TEST_F(Deeds, LightGroupColoursGetTheDarkTitle) {
    StartPassAndPlay(2);
    const platform::ui::Color dark{0.61f, 0.31f, 0, 1};
    // Squares 26, 27 and 29 share the dark title. Their neighbours on the board, 24 and 31, keep
    // white, which pins the choice to the group.
    for (int tile : {26, 27, 29}) EXPECT_EQ(Deed(tile).tileName.GetColor(), dark) << tile;
    for (int tile : {24, 31, 1}) EXPECT_EQ(Deed(tile).tileName.GetColor(), platform::ui::Color::White()) << tile;
}

TEST_F(Deeds, DravikDeedsSayMortgageValue) {
    // The skin is shared by all tests in the process. The destructor puts the usual one back even
    // if an ASSERT leaves the test early. It has to be in place before the match starts, as the
    // faces are printed then.
    struct Skin {
        Skin() { TollaroConstants::UseSkin(TollaroConstants::Skins::Dravik); }
        ~Skin() { TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro); }
    } dravik;
    StartPassAndPlay(2);
    EXPECT_EQ(Text(Deed(5), "Footer0"), "Mortgage Value - `90");
    EXPECT_EQ(Text(Deed(13), "Footer0"), "Mortgage Value - `70");
    EXPECT_EQ(Text(Deed(1), "Footer2"), "Mortgage `27");
}

// Every step drops its fraction. A price of 55 gives a mortgage of 27, and redeeming adds a tenth
// to that 27, not to the exact half: 29.7 becomes 29. A building price of 45 gives 22 back.
// Rounding once at the end would give 30 for redeeming.
TEST(DeedAmounts, DerivedFromThePrintedPrices) {
    struct Case {
        int mBuyout, mConstruction;
        int mMortgage, mRedeem, mDemolition;
    } cases[] = {{350, 200, 175, 192, 100}, {60, 50, 30, 33, 25}, {0, 0, 0, 0, 0}, {55, 45, 27, 29, 22}};
    for (const auto& c : cases) {
        Property p;
        p.mBuyout = c.mBuyout;
        p.mConstruction = c.mConstruction;
        p.DeriveValues();
        EXPECT_EQ(p.mMortgageValue, c.mMortgage) << c.mBuyout;
        EXPECT_EQ(p.mRedeemValue, c.mRedeem) << c.mBuyout;
        EXPECT_EQ(p.mDemolition, c.mDemolition) << c.mBuyout;
    }
}

// A preview moves the deed itself into the preview holder instead of copying it, so closing has to
// return it to the hidden holder.
TEST_F(Deeds, PreviewShowsTheDeedLargeAndClosesBackOutOfSight) {
    StartPassAndPlay(2);
    Cards().PreviewCard(24, platform::ui::Color::White(), Game::Owner::Banker, true);
    Card& deed = Deed(24);
    EXPECT_EQ(deed.tileObject.Parent(), GetBoard().PreviewHolder());
    EXPECT_EQ(mKit.LocalScale(deed.tileObject.Id()), (platform::ui::Vec3{2.4f, 2.4f, 1}));
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/Preview/CloseButton")));
    EXPECT_TRUE(deed.mPreviewBackdrop.IsActive());
    EXPECT_FALSE(deed.outGoingTrade.IsActive());
    EXPECT_EQ(Text(deed, "Title"), "CRIMSON SQUARE");
    ASSERT_TRUE(mKit.Click("BoardPage/Preview/CloseButton"));
    EXPECT_EQ(deed.tileObject.Parent(), GetBoard().HiddenHolder());
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Preview/CloseButton")));
    // Opened again so that the next preview finds a deed in the holder which it has to put away.
    Cards().PreviewCard(24, platform::ui::Color::White(), Game::Owner::Banker, true);

    // The tax squares keep their templates' titles.
    mKit.SetText(Deed(4).tileName.Id(), "TEMPLATE TITLE");
    // The last argument asks for the close button. False must also switch off the button that the
    // preview before it had turned on.
    Cards().PreviewCard(4, platform::ui::Color::White(), Game::Owner::Banker, false);
    EXPECT_EQ(Text(Deed(4), "Title"), "TEMPLATE TITLE");
    EXPECT_TRUE(Deed(4).tileObject.IsActive()) << "a tax card, made hidden, shows in the preview";
    EXPECT_EQ(deed.tileObject.Parent(), GetBoard().HiddenHolder()) << "one deed at a time";
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Preview/CloseButton")));

    // A square without a deed still clears the previous one away, and no close button appears for
    // the empty holder although it was asked for.
    Cards().PreviewCard(2, platform::ui::Color::White(), Game::Owner::Banker, true); // Treasury: no deed
    EXPECT_EQ(mKit.ChildCount(GetBoard().PreviewHolder().Id()), 0);
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Preview/CloseButton")));
}

TEST_F(Deeds, MortgageStateShowsOnTheFaceAndBooksTheMoney) {
    StartPassAndPlay(2);
    Own(0, 39);
    Card& deed = Deed(39);
    EXPECT_FALSE(deed.tileMortgageIndicator.IsActive());
    Cards().MortgageCard(deed, 0);
    EXPECT_TRUE(deed.IsCardInMortgage());
    EXPECT_TRUE(deed.tileMortgageIndicator.IsActive());
    // The seat starts with 1000, and the fixture's way of giving it a deed costs nothing, so the
    // mortgage of 195 makes 1195.
    EXPECT_EQ(Seat(0).mMoney, 1195);
    EXPECT_EQ(mLogLines.back(), "Player1 mortgaged COBALT RISE for $195.");
    Cards().RedeemCard(deed, 0);
    EXPECT_TRUE(deed.IsCardInPlay());
    EXPECT_FALSE(deed.tileMortgageIndicator.IsActive());
    // A tenth on top of 195 is 214.5, cut to 214. The round trip therefore leaves 981, 19 less
    // than at the start.
    EXPECT_EQ(Seat(0).mMoney, 1195 - 214);
    EXPECT_EQ(mLogLines.back(), "Player1 redeemed COBALT RISE for $214.");
    EXPECT_EQ(Cards().GetMortgageCost(39), 195);
    EXPECT_EQ(Cards().GetConstructionCost(39), 180);
}

TEST_F(Deeds, TradeMarksFollowTheLists) {
    StartPassAndPlay(2);
    // An empty list is harmless before any deed is marked, too.
    Cards().SetCardsPlayable({});
    Cards().SetCardsTrade({&Deed(1), &Deed(3)});
    EXPECT_TRUE(Deed(1).IsCardInTrade());
    EXPECT_TRUE(Deed(3).IsCardInTrade());
    // Empty does not mean that no deed is in trade. To take the marks off, the deeds have to be
    // named, as in the last call.
    Cards().SetCardsPlayable({});
    EXPECT_TRUE(Deed(1).IsCardInTrade()) << "an empty list changes nothing";
    Cards().SetCardsPlayable({&Deed(1), &Deed(3)});
    EXPECT_FALSE(Deed(1).IsCardInTrade());
}

// Text and deeds convert both ways, with single spaces between the indexes. Reading is lenient: a
// piece that names no deed is dropped and the rest is still read. A piece must be a number as a
// whole, so 3y does not count as 3 nor 2.5 as 2. One too large for an int is dropped as well,
// while repeated indexes are kept.
TEST_F(Deeds, CardListTextsNameDeedsByTileIndexAndSkipWhatNamesNone) {
    StartPassAndPlay(2);
    EXPECT_EQ(GameManager::RetrieveSyntax({&Deed(1), &Deed(3), &Deed(39)}), "1 3 39");
    EXPECT_EQ(GameManager::RetrieveSyntax({}), "");
    struct Case {
        const char* mText;
        std::vector<int> mDeeds;
    } cases[] = {
        {"", {}},
        {"1 3 39", {1, 3, 39}},
        {"1  3", {1, 3}},         // an empty piece between two spaces
        {" 5 ", {5}},             // leading and trailing spaces
        {"x 1 3y 2.5", {1}},      // not numbers
        {"40 -1 99999999999 1", {1}}, // out of range
        {"0 2 10 30 4", {4}},     // squares without a deed; the tax square has one
        {"39 39", {39, 39}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mText);
        std::vector<Card*> expected;
        for (int id : c.mDeeds) expected.push_back(&Deed(id));
        // Compares pointers in order, so the result must hold the match's own deeds in the order
        // of the text.
        EXPECT_EQ(Game().RetrieveCardList(c.mText), expected);
    }
    // The mark is switched on by hand because reading a list has a side effect on the deeds it
    // names; here the returned list itself does not matter.
    Deed(3).outGoingTrade.SetActive(true);
    Game().RetrieveCardList("3");
    EXPECT_FALSE(Deed(3).outGoingTrade.IsActive()) << "read deeds have their trade marks hidden";
}

} // namespace
