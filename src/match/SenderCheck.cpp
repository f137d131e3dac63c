/*
 * Decides whether a relayed call is played, settling immediate calls by their type first, then
 * matching a queued call's acting seat to its sender, with the master's wider rights tried last.
 */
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

} // namespace Quarn::Vexil::Tollaro
