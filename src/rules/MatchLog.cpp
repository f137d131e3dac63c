/*
 * Words the match's events and shows them in the log window. An event type, a name, a text and an
 * amount go into one composing function, which serves plain types by a direct switch and drawn
 * cards by their offset in the type list. The logging method composes every line twice, once with
 * the raw name for a listener and once with the name made literal for the label. New entries go on
 * top, and the window is trimmed from the bottom.
 */
#include "rules/GameManager.h"
#include "rules/MatchLog.h"
#include "match/CallText.h"
#include "rules/AuctionHouse.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/ComputerPolicy.h"
#include "rules/OnlineRoom.h"
#include "rules/Dice.h"
#include "rules/MovementManager.h"
#include "rules/Property.h"
#include "rules/Piece.h"
#include "rules/SeatTabs.h"
#include "rules/Tile.h"
#include "rules/TimeController.h"
#include "rules/TollaroConstants.h"
#include "rules/TradeController.h"
#include "services/LocalPlayerProfile.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "platform/ui/Markup.h"
#include "rules/GuestPictures.h"

#include <algorithm>

namespace Quarn::Vexil::Tollaro {

namespace {

// The log window keeps the newest lines; older ones leave the scene, so a long match does not
// pile up entries that nobody scrolls back to.
constexpr int kLogEntriesKept = 100;

} // namespace

// The meaning of T and cost depends on the type: T may be a square, another player's name or a
// ready phrase, and cost is not always money. The text is used as given, so a caller showing it in
// a label must make names literal first.
std::string MatchLog::LogLine(Game::LogType logType, const std::string& N, const std::string& T, int cost) {
    using L = Game::LogType;
    const std::string& C = TollaroConstants::Currency;
    const std::string A = std::to_string(cost);
    // The skin changes only the place names in card lines; the event and amount are the same.
    const bool tollaro = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro;
    // Used by the card lines, which begin in bold. The other lines start from the plain name.
    const std::string B = "<b>" + N;
    switch (logType) {
    case L::Roll: return N + " rolled a " + A + ".";
    case L::RolledDouble: return N + " rolled a " + A + " (DOUBLE).";
    case L::BoughtCity:
    case L::BoughtUtility:
    case L::BoughtStation: return N + " bought " + T + " for " + C + A + ".";
    case L::BuiltHouse: return N + " has built a house on " + T + ".";
    case L::BuiltHotel: return N + " has built a hotel on " + T + ".";
    // T follows the name with nothing between them, so the caller's text must bring its own
    // leading space and verb.
    case L::SoldHouse: return N + T + " for " + C + A + ".";
    case L::SoldHotel: return N + " sold a Hotel at " + T + " for " + C + A + ".";
    case L::SoldUtility: return "";
    case L::Fortune: return N + " drew a FORTUNE card.";
    case L::Treasury: return N + " drew a TREASURY card.";
    case L::Jail: return N + " got put into jail.";
    case L::GoToJail: return N + " got sent to the JAIL.";
    case L::Salary: return N + " was paid SALARY of " + C + A + ".";
    case L::Restroom: return N + " checked into a rest room.";
    case L::PayRent: return N + " paid " + T + " " + C + A + " in rent.";
    case L::WageLevy: return N + " paid " + C + A + " in WAGE LEVY.";
    case L::WealthLevy: return N + " paid " + C + A + " in WEALTH LEVY.";
    case L::Overspeeding: return N + " got sent to JAIL for OVERSPEEDING.";
    case L::Mortgage: return N + " mortgaged " + T + " for " + C + A + ".";
    case L::Redeem: return N + " redeemed " + T + " for " + C + A + ".";
    // The amount is part of the wording here, so cost is ignored. Changing the fine means changing
    // this text as well.
    case L::Pay10: return N + " chose to pay the " + C + "10 FINE.";
    case L::DrewFortune: return N + " drew a FORTUNE card instead.";
    case L::AuctionWon: return N + " won the auction on " + T + " for " + C + A + ".";
    // JailRules logs this type with a cost of 0, so the 100 has to be written out.
    case L::JailFine100: return N + " paid a fine of " + C + "100 to get out of JAIL.";
    // T is the deck in brackets: "(FORTUNE)" gives "Ann used a JAIL PASS (FORTUNE)."
    case L::JailCardUse: return N + " used a JAIL PASS " + T + ".";
    case L::JailFine50: return N + " had to pay " + C + "50 for leaving JAIL.";
    case L::RedeemAll: return N + " redeemed all Sites they received from the previous trade for " + C + A + ".";
    case L::KeepMortgaged: return N + " decided to keep the Sites mortgaged and paid " + C + A + " to the Bank.";
    case L::TradedCard: return N + " is the new owner of " + T + ".";
    case L::TradeAccepted: return N + " accepted " + T + "'s trade offer.";
    case L::TradeDeclined: {
        // The amount carries the reason.
        const std::string why = cost > 0 && cost < kTradeDeclineReasonCount
                                    ? TradeRules::DeclineReasonText(static_cast<TradeDeclineReason>(cost), T)
                                    : std::string();
        // A cost of 0, or one at or past kTradeDeclineReasonCount, has no reason text and the line
        // ends in a plain full stop. A known reason is added after a colon.
        return N + " declined " + T + "'s trade offer" + (why.empty() ? "." : ": " + why + ".");
    }
    // Card types fall through to the offset lookup below instead of having a case each.
    default: break;
    }
    const int v = static_cast<int>(logType);
    // The offset is the card's number in its deck, so the sixteen types from Fortune0 must stay
    // consecutive and in the order of the cases. The type five after Fortune0 gives 5, the visit
    // to a friend. Treasury0 follows the same rule.
    const int fortune = v - static_cast<int>(L::Fortune0);
    const int treasury = v - static_cast<int>(L::Treasury0);
    if (fortune >= 0 && fortune < 16) {
        switch (fortune) {
        case 0: return B + " rode a tailwind to GO.";
        case 1: return B + (tollaro ? " took the train to MILLBROOK STATION." : " took the train to HOWRAH STATION.");
        // The 50 is fixed in the wording; the cost passed in is not shown.
        case 2: return B + " collected " + C + "50 from the bank's rounding.";
        case 3: return B + " paid " + C + A + " for the potholes outside their buildings.";
        case 4: return B + " paid " + C + A + " to mend leaking roofs.";
        case 5: return B + (tollaro ? " visited a friend at CRIMSON SQUARE." : " visited a friend in JAIPUR.");
        // The line contains a line break, so a listener cannot count on one row of text per event.
        case 6: return B + " won the calendar photo contest, \nwith a prize of " + C + A + ".";
        case 7: return B + " went back three squares.";
        case 8: return B + " was taken to JAIL for painting the statue.";
        case 9: return B + " paid a parking ticket of " + C + A + ".";
        case 10: return B + " got a JAIL PASS.";
        case 11: return B + " paid course fees of " + C + A + ".";
        case 12: return B + (tollaro ? " walked over to COBALT RISE." : " walked over to MUMBAI.");
        case 13: return B + " collected " + C + A + " from a lease paid off early.";
        case 14: return B + " was fined " + C + A + " for cycling without lights.";
        // Only 15 can arrive here, because the range test has ruled out everything else.
        default: return B + (tollaro ? " went to market at PEONY MEWS." : " went to market in LUDHIANA.");
        }
    }
    if (treasury >= 0 && treasury < 16) {
        switch (treasury) {
        case 0: return B + " collected " + C + A + " thanks to a glitch at the bank.";
        case 1: return B + " collected " + C + A + " from each player for their birthday.";
        // States the choice only; what the player picks has its own types, Pay10 and DrewFortune.
        case 2: return B + " must pay a " + C + A + " FINE or draw a FORTUNE card.";
        case 3: return B + " won " + C + A + " at the harvest show.";
        case 4: return B + " hurried on to GO.";
        case 5: return B + " paid " + C + A + " for home cover.";
        case 6: return B + " paid the clinic " + C + A + ".";
        case 7: return B + " paid the dentist " + C + A + ".";
        case 8: return B + " inherited " + C + A + " from a pen friend.";
        case 9: return B + " collected " + C + A + " for their honey.";
        case 10: return B + " collected interest of " + C + A + ".";
        case 11: return B + " got a JAIL PASS.";
        case 12: return B + " got a levy refund of " + C + A + ".";
        case 13: return B + " was sent to JAIL by the judge.";
        case 14: return B + (tollaro ? " went back to BRAMBLE ROAD for their keys." : " went back to GUWAHATI for their keys.");
        // Again this can only be 15.
        default: return B + " collected " + C + A + " from their pension plan.";
        }
    }
    // A type with no wording gives an empty text. LogEvent does not filter these, so a new type
    // needs its line here.
    return "";
}

void MatchLog::LogEvent(Game::LogType logType, int player, const std::string& text, int cost) {
    // The bound is the full seat count, not the number of players in this match. Outside it no
    // player is looked up and the name stays empty.
    const std::string name = player >= 0 && player < Game::kSeats ? mGame.GetPlayer(player).mName : std::string();
    // Keeps the name and text exactly as they are, because the listener gets this version and not
    // the one made for the label.
    const std::string line = LogLine(logType, name, text, cost);
    platform::ui::Object entry = mGame.mLogParent.Instantiate("LogEntryTemplate", "Entry");
    // Newest first: the oldest entry is then the last child, which is the one the trimming below
    // removes. Left at the end, the new entry itself would be removed once the window is full.
    entry.SetAsFirstSibling();
    // Some lines set the name in bold: the label reads markup, and a name is what a person typed.
    const std::string shown = LogLine(logType, platform::ui::LiteralInMarkup(name), platform::ui::LiteralInMarkup(text), cost);
    // With the name made literal, a player called "<i>Al" is shown with those characters and
    // cannot restyle the line.
    entry.Child<platform::ui::Label>("Label").SetText(shown);
    while (mGame.mLogParent.ChildCount() > kLogEntriesKept) mGame.mLogParent.ChildAt(mGame.mLogParent.ChildCount() - 1).Destroy();
    // The listener may be unset, hence the test. It runs last, when the entry is in place and the
    // window trimmed.
    if (mGame.mOnLogLine) mGame.mOnLogLine(line);
}

} // namespace Quarn::Vexil::Tollaro
