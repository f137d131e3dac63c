#include "rules/MatchRecord.h"

namespace Quarn::Vexil::Tollaro {

void MatchRecord::Reset(const std::vector<int>& money) {
    mSeats.assign(money.size(), Seat{});
    mStride = 1;
    mSkipped = 0;
    for (std::size_t i = 0; i < money.size(); ++i) mSeats[i].mMoney.push_back(money[i]);
}

void MatchRecord::Sample(const std::vector<int>& money) {
    if (mSeats.empty()) return;
    if (++mSkipped < mStride) return;
    mSkipped = 0;
    for (std::size_t i = 0; i < mSeats.size() && i < money.size(); ++i) mSeats[i].mMoney.push_back(money[i]);
    if (mSeats.front().mMoney.size() < kMaxPoints) return;
    // Full: every other point goes, and from now on a point stands for twice the turns.
    for (Seat& s : mSeats) {
        std::vector<int> kept;
        for (std::size_t k = 0; k < s.mMoney.size(); k += 2) kept.push_back(s.mMoney[k]);
        s.mMoney = std::move(kept);
    }
    mStride *= 2;
}

void MatchRecord::OnBooking(int seat, int delta, Booked why) {
    Seat* s = At(seat);
    if (!s) return;
    if (why == Booked::Purchase && delta < 0) ++s->mDeedsBought;
    if (why == Booked::Rent) (delta < 0 ? s->mRentPaid : s->mRentReceived) += delta < 0 ? -delta : delta;
}

void MatchRecord::OnTrade(int initiator, int decider) {
    if (Seat* a = At(initiator)) ++a->mTrades;
    if (Seat* b = At(decider)) ++b->mTrades;
}

std::string MatchRecord::ChartText() const {
    std::string out;
    for (std::size_t i = 0; i < mSeats.size(); ++i) {
        if (i) out += ';';
        for (std::size_t k = 0; k < mSeats[i].mMoney.size(); ++k) {
            if (k) out += ',';
            out += std::to_string(mSeats[i].mMoney[k]);
        }
    }
    return out;
}

std::string MatchRecord::Line(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(mSeats.size())) return {};
    const Seat& s = mSeats[static_cast<std::size_t>(seat)];
    return std::to_string(s.mDeedsBought) + (s.mDeedsBought == 1 ? " deed" : " deeds") + ", rent paid $" + std::to_string(s.mRentPaid) +
           ", received $" + std::to_string(s.mRentReceived) + ", " + std::to_string(s.mTrades) + (s.mTrades == 1 ? " trade" : " trades");
}

} // namespace Quarn::Vexil::Tollaro
