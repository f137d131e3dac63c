/*
 * Explains a board window to the person on this device the first time one of its kind opens. The
 * constructor hooks into the board's mOnWindowOpened; the hook turns the window's name into a
 * topic with TopicOf(), and Show() fills the one shared card unless the preferences say that topic
 * was seen or the whole tutorial was skipped. Those flags live in mPrefs, so they outlast this
 * object, which is bound to one board and one game.
 */
#include "ui/Tutorial.h"

#include "rules/Board.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

#include <string>

using platform::ui::Object;
using namespace Quarn::Vexil::Tollaro;

namespace {
constexpr const char* kSkippedKey = "TutorialSkipped";
// The key ends in the topic's number: Purchase is stored as "TutorialSeen0", Debt as
// "TutorialSeen6". Reordering Topic, or inserting one before the end, would make flags already
// stored speak of other topics.
std::string SeenKey(Tutorial::Topic t) { return "TutorialSeen" + std::to_string(static_cast<int>(t)); }
} // namespace

Tutorial::Tutorial(SceneContext& ctx, GameManager& game, Board& board) : mCtx(ctx), mGame(game), mBoard(board) {
    mCard = Object::Find(ctx.mKit, "Tutorial");
    platform::ui::Button(Object::Find(ctx.mKit, "Tutorial/GotItButton")).OnClick([this] {
        mCtx.mAudio.PlayButtonTap();
        Hide();
    });
    platform::ui::Button(Object::Find(ctx.mKit, "Tutorial/SkipButton")).OnClick([this] {
        mCtx.mAudio.PlayButtonTap();
        Skip();
    });
    mBoard.mOnWindowOpened = [this](const Object& window) {
        // Only what this device's person meets: a computer seat's windows are not shown to anyone.
        const Player* person = mGame.GetLocalPlayer();
        if (!person || !person->IsPlayer()) return;
        if (const auto topic = TopicOf(window.Name())) Show(*topic);
    };
}

// The hook captures this, so it must be gone before the object is. The board therefore has to
// outlive the tutorial.
Tutorial::~Tutorial() { mBoard.mOnWindowOpened = nullptr; }

// The names must match those of the window objects exactly; an unknown one simply shows no card.
// Both trade windows share one topic, so whichever opens first uses up the card for the other.
std::optional<Tutorial::Topic> Tutorial::TopicOf(std::string_view w) {
    if (w == "ForSale") return Topic::Purchase;
    if (w == "Auction") return Topic::Auction;
    if (w == "Build") return Topic::Building;
    if (w == "Mortgage") return Topic::Mortgage;
    if (w == "TradeOffer" || w == "TradeDecision") return Topic::Trade;
    if (w == "TradedMortgages") return Topic::Settlement;
    if (w == "BankruptcyOrRepay") return Topic::Debt;
    return std::nullopt;
}

std::string_view Tutorial::Title(Topic t) {
    switch (t) {
    case Topic::Purchase: return "Buying a square";
    case Topic::Auction: return "Auctions";
    case Topic::Building: return "Building";
    case Topic::Mortgage: return "Mortgages";
    case Topic::Trade: return "Trading";
    case Topic::Settlement: return "Mortgaged deeds";
    case Topic::Debt: return "Debt";
    }
    return {};
}

std::string_view Tutorial::Text(Topic t) {
    switch (t) {
    case Topic::Purchase:
        return "Nobody owns this square. BUY it for its price and others pay you rent when they stop here; AUCTION lets "
               "every seat bid for it instead.";
    case Topic::Auction:
        return "Each seat in turn bids at least the ask or gives up with FOLD. The last bidder standing pays the bid and "
               "takes the deed.";
    case Topic::Building:
        return "With a whole colour group you may build: tap a lit square to add a house (four, then a hotel). Houses "
               "raise the rent a lot.";
    case Topic::Mortgage:
        return "Tap a lit deed to mortgage it: the bank pays you half its price, but it earns no rent until you REDEEM "
               "it for a little more.";
    case Topic::Trade:
        return "Pick deeds and money on both sides and press OFFER; the other seat ACCEPTS or DECLINES. A trade can "
               "finish a colour group.";
    case Topic::Settlement:
        return "You received mortgaged deeds: REDEEM them all now, or KEEP them mortgaged for a fee of a tenth of their "
               "mortgage.";
    case Topic::Debt:
        return "You owe more than you have. Sell buildings and mortgage deeds until REPAY lights up; if nothing is "
               "left, BANKRUPT ends your match.";
    }
    return {};
}

bool Tutorial::Seen(Topic t) const { return mCtx.mPrefs.GetInt(SeenKey(t), 0) == 1; }
bool Tutorial::IsSkipped() const { return mCtx.mPrefs.GetInt(kSkippedKey, 0) == 1; }

void Tutorial::Show(Topic t) {
    if (IsSkipped() || Seen(t)) return;
    // Marked as seen when the card opens, not when it is closed, so a card put away without GOT IT
    // does not come back. If storing fails the card still shows now, and the flag is only logged
    // as possibly lost.
    mCtx.mPrefs.SetInt(SeenKey(t), 1);
    if (!mCtx.mPrefs.Save()) mCtx.mDebugger.LogPlain("the tutorial's progress could not be stored; a card may show again");
    platform::ui::Label(mCard.FindChild("TitleLabel")).SetText(Title(t));
    platform::ui::Label(mCard.FindChild("TextLabel")).SetText(Text(t));
    mCard.SetAsLastSibling();
    mCard.SetActive(true);
}

void Tutorial::Hide() { mCard.SetActive(false); }

// The seen flags stay as they are: Show() tests the skip flag before them, so this one value
// silences every topic.
void Tutorial::Skip() {
    mCtx.mPrefs.SetInt(kSkippedKey, 1);
    mCtx.mPrefs.Save();
    Hide();
}
