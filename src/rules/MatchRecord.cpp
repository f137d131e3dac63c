/*
 * Keeps a running tally for each seat and turns it into text and back. Reset gives each seat its
 * first money point, Sample adds later ones, and OnBooking and OnTrade raise the counters in
 * between. Sample relies on the seats' series being equally long, so one stride and one skip count
 * serve them all. Text and Read form a pair: a change to the order of fields in one must be made
 * in the other.
 */
#include "rules/MatchRecord.h"

#include <charconv>

namespace Quarn::Vexil::Tollaro {

void MatchRecord::Reset(const std::vector<int>& money) {
    mSeats.assign(money.size(), Seat{});
    mStride = 1;
    mSkipped = 0;
    for (std::size_t i = 0; i < money.size(); ++i) mSeats[i].mMoney.push_back(money[i]);
}

void MatchRecord::Sample(const std::vector<int>& money) {
    if (mSeats.empty()) return;
    // With a stride of 1 every call records a point. With a stride of 4, three calls only count up
    // and the fourth records and starts the count again.
    if (++mSkipped < mStride) return;
    mSkipped = 0;
    for (std::size_t i = 0; i < mSeats.size() && i < money.size(); ++i) mSeats[i].mMoney.push_back(money[i]);
    // The first seat's length stands for all seats, so they are thinned together.
    if (mSeats.front().mMoney.size() < kMaxPoints) return;
    // Full: every other point goes, and from now on a point stands for twice the turns.
    for (Seat& s : mSeats) {
        std::vector<int> kept;
        // Even positions stay: of 120 points, 0, 2 and so on to 118 remain, which makes 60. The
        // opening money is therefore never lost, while the point just added at 119 goes.
        for (std::size_t k = 0; k < s.mMoney.size(); k += 2) kept.push_back(s.mMoney[k]);
        s.mMoney = std::move(kept);
    }
    mStride *= 2;
}

void MatchRecord::OnBooking(int seat, int delta, Booked why) {
    Seat* s = At(seat);
    if (!s) return;
    if (why == Booked::Purchase && delta < 0) ++s->mDeedsBought;
    // Both totals grow as positive amounts: a delta of -50 adds 50 to the rent paid, +50 adds 50
    // to the rent received.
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

std::string MatchRecord::Text() const {
    std::string out = std::to_string(mStride) + "," + std::to_string(mSkipped);
    for (const Seat& s : mSeats) {
        out += ";" + std::to_string(s.mDeedsBought) + "," + std::to_string(s.mRentPaid) + "," + std::to_string(s.mRentReceived) + "," +
               std::to_string(s.mTrades);
        for (int m : s.mMoney) out += "," + std::to_string(m);
    }
    return out;
}

std::optional<MatchRecord> MatchRecord::Read(std::string_view text, int seats) {
    // Whole numbers split at ",", all of them readable.
    const auto numbers = [](std::string_view part) -> std::optional<std::vector<int>> {
        std::vector<int> out;
        while (!part.empty()) {
            const std::size_t comma = part.find(',');
            const std::string_view n = part.substr(0, comma);
            int v = 0;
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
            // The number must fill its whole field, so "12x", an empty field as in "1,,2" and a
            // value too large for int each refuse the entire text.
            if (ec != std::errc() || end != n.data() + n.size() || n.empty()) return std::nullopt;
            out.push_back(v);
            if (comma == std::string_view::npos) break;
            part.remove_prefix(comma + 1);
        }
        return out;
    };
    std::vector<std::vector<int>> parts;
    while (!text.empty()) {
        const std::size_t semi = text.find(';');
        const auto n = numbers(text.substr(0, semi));
        if (!n) return std::nullopt;
        parts.push_back(*n);
        if (semi == std::string_view::npos) break;
        text.remove_prefix(semi + 1);
    }
    // The head counts as a part: four seats need five parts. An empty text gives none and is
    // refused here.
    if (parts.size() != static_cast<std::size_t>(seats) + 1 || parts[0].size() != 2) return std::nullopt;
    MatchRecord r;
    r.mStride = parts[0][0];
    r.mSkipped = parts[0][1];
    // Sample clears the skip count once it reaches the stride, so a larger one cannot be genuine.
    // The upper bound leaves room for further doubling without overflow.
    if (r.mStride < 1 || r.mStride > (1 << 20) || r.mSkipped < 0 || r.mSkipped >= r.mStride) return std::nullopt;
    std::size_t points = 0;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::vector<int>& p = parts[i];
        // Four counters come before the money, so five numbers are the least: a seat has at least
        // its opening point.
        if (p.size() < 5 || p.size() - 4 > kMaxPoints) return std::nullopt;
        if (i > 1 && p.size() - 4 != points) return std::nullopt; // every seat has a point each sample
        points = p.size() - 4;
        if (p[0] < 0 || p[1] < 0 || p[2] < 0 || p[3] < 0) return std::nullopt;
        // Seat declares its money first, whereas the text puts it last, hence the changed order.
        r.mSeats.push_back({std::vector<int>(p.begin() + 4, p.end()), p[0], p[1], p[2], p[3]});
    }
    return r;
}

std::string MatchRecord::Line(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(mSeats.size())) return {};
    const Seat& s = mSeats[static_cast<std::size_t>(seat)];
    return std::to_string(s.mDeedsBought) + (s.mDeedsBought == 1 ? " deed" : " deeds") + ", rent paid $" + std::to_string(s.mRentPaid) +
           ", received $" + std::to_string(s.mRentReceived) + ", " + std::to_string(s.mTrades) + (s.mTrades == 1 ? " trade" : " trades");
}

} // namespace Quarn::Vexil::Tollaro
