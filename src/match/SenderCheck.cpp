#include "match/SenderCheck.h"

#include <algorithm>

namespace Quarn::Vexil::Tollaro {

bool IsMasterCallForAnySeat(const GameAction& action) {
    if (const auto* bankruptcy = std::get_if<Calls::OnDeclareBankruptcy>(&action)) return bankruptcy->mCauseOfDC;
    return std::holds_alternative<Calls::OnTimeOut>(action) || std::holds_alternative<Calls::OnAuctionWon>(action) ||
           std::holds_alternative<Calls::OnFold>(action);
}

bool MayPlay(const GameAction& action, const CallSender& sender, int activeSeat, std::span<const int> fakeSeats) {
    if (!IsQueued(action)) {
        if (const auto* chat = std::get_if<Calls::OnSendChat>(&action)) return chat->mID == sender.mSeat;
        if (std::holds_alternative<Calls::SendShuffleLists>(action) || std::holds_alternative<Calls::StartMatch>(action) ||
            std::holds_alternative<Calls::ShareFakePlayerInfo>(action)) {
            return sender.mWasMaster;
        }
        return true;
    }
    // Comes after the immediate calls, so even this device's own chat must carry the sender's
    // seat.
    if (sender.mIsOwn) return true;
    const int acting = ActingSeat(action).value_or(activeSeat);
    if (sender.mSeat == acting) return true;
    if (!sender.mWasMaster) return false;
    // With active seat 2 and fake seats {2}, a master in seat 0 may play a queued call that names
    // no seat.
    return IsMasterCallForAnySeat(action) || std::find(fakeSeats.begin(), fakeSeats.end(), acting) != fakeSeats.end();
}

std::string HeadRefusal(const GameAction& action, const CallSender& sender, int activeSeat, std::span<const int> fakeSeats,
                        bool matchOver) {
    if (matchOver) return "the match has ended";
    if (!IsQueued(action)) return "it is not a queued call";
    // A device's own calls are judged like everyone else's: one it sent for a seat that is no
    // longer acting (a second press that left before the first came back) would be played there
    // and refused everywhere else, and the devices would part ways.
    CallSender judged = sender;
    judged.mIsOwn = false;
    if (!MayPlay(action, judged, activeSeat, fakeSeats)) {
        return "seat " + std::to_string(sender.mSeat) + (sender.mWasMaster ? " (the master)" : "") + " may not send it now";
    }
    return {};
}

} // namespace Quarn::Vexil::Tollaro
