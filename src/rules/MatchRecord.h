#pragma once
// What happened in a match, for its summary on the end page: each seat's money over the match
// (one point a turn, thinned to at most kMaxPoints by dropping every other point when full), the
// deeds it bought, the rent it paid and received, and the trades it made. Kept on the side: it
// decides nothing, so it is not part of the match state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class MatchRecord {
public:
    static constexpr std::size_t kMaxPoints = 120;
    enum class Booked { Purchase, Rent, Other };

    struct Seat {
        std::vector<int> mMoney;
        int mDeedsBought = 0;
        int mRentPaid = 0;
        int mRentReceived = 0;
        int mTrades = 0;
        friend bool operator==(const Seat&, const Seat&) = default;
    };

    void Reset(const std::vector<int>& money);
    // A turn starts: every seat's money as it stands.
    void Sample(const std::vector<int>& money);
    void OnBooking(int seat, int delta, Booked why);
    void OnTrade(int initiator, int decider);

    const std::vector<Seat>& Seats() const { return mSeats; }
    // The money series for the end page's chart: seats by ";", points by ",".
    std::string ChartText() const;
    // One line of the summary for a seat: deeds, rent, trades.
    std::string Line(int seat) const;

    // As a saved match keeps it, so a continued match's summary carries on from its start:
    // "stride,skipped;deeds,paid,received,trades,money...;..." a seat after ";".
    std::string Text() const;
    // Nothing for a damaged text or one of another seat count; the record then starts afresh.
    static std::optional<MatchRecord> Read(std::string_view text, int seats);

private:
    Seat* At(int seat) { return seat >= 0 && seat < static_cast<int>(mSeats.size()) ? &mSeats[static_cast<std::size_t>(seat)] : nullptr; }
    std::vector<Seat> mSeats;
    int mStride = 1; // turns a point stands for
    int mSkipped = 0;
};

} // namespace Quarn::Vexil::Tollaro
