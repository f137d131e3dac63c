#pragma once
// The simulator's audits of a running match: every booking of money against the amount the
// rules move for its reason, and every action's completion against running exactly once.
#include "rules/Delegates.h"
#include "rules/GameManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class MoneyAudit {
public:
    using GameManager = Quarn::Vexil::Tollaro::GameManager;

    explicit MoneyAudit(const GameManager& game) : mGame(game) {}

    // Starts the ledger from every seat's money as it stands.
    void Reset();
    // One booking, as the match reports it; the first fault is kept.
    void OnBooking(int seat, int delta, const GameManager::Booking& why);
    // At the boundary between actions: every transfer between seats is whole and every seat's
    // money is what its bookings make it. Returns the first fault, or empty.
    std::string Check();

    // The rent the rules ask for a landing on square `tileID` as the match stands (0 when none
    // is due: no owner, or a mortgaged deed).
    static int RentDue(const GameManager& game, int tileID);

private:
    void Fault(const std::string& what);
    std::string Balance() const; // a transfer between seats left unbalanced, or empty
    int Expected(int seat, const GameManager::Booking& why, int delta, std::string& what) const;
    // The two prices of the settlement under way, by the rules.
    int KeepFee() const;
    int RedeemCost() const;

    const GameManager& mGame;
    std::vector<long long> mLedger;
    std::string mFault;
    // A rent taken from the payer, waiting for the owner's credit.
    struct PendingRent {
        int mTile = -1;
        int mOwner = -1;
        int mAmount = 0;
    };
    std::optional<PendingRent> mRent;
    // Transfers between seats (trades, the card that collects from every seat) must net to zero.
    long long mTransferSum = 0;
    GameManager::MoneyReason mTransferKind = GameManager::MoneyReason::Unstated;
};

// Every accepted trade moves all of its deeds, or none of them and no money either.
class TradeAudit {
public:
    using GameManager = Quarn::Vexil::Tollaro::GameManager;

    explicit TradeAudit(const GameManager& game) : mGame(game) {}

    // Before an action runs: an accepted trade is noted with the state it starts from.
    void OnAction(const std::string& call);
    // At the next boundary between actions: the first fault, or empty.
    std::string Check();

private:
    struct Pending {
        std::string mCall;
        std::vector<int> mTiles;     // the deeds of the trade
        std::vector<int> mReceivers; // who receives each
        std::vector<int> mOwners;    // who held each before
        int mInitiator = -1, mDecider = -1;
        int mInitiatorMoney = 0, mDeciderMoney = 0;
    };
    const GameManager& mGame;
    std::optional<Pending> mPending;
};

// Wraps each executed action's completion and counts how often it runs.
class CompletionAudit {
public:
    using JobQueueComplete = Quarn::Vexil::Tollaro::JobQueueComplete;

    // `now` reads the match's virtual clock.
    explicit CompletionAudit(std::function<double()> now) : mNow(std::move(now)) {}

    JobQueueComplete Wrap(const std::string& call, int action, JobQueueComplete inner);
    // Far longer than any action takes (a roll with a card and a second move takes about 10 s):
    // a completion still waiting after this would hold every device's queue of relayed actions.
    static constexpr double kLongestWait = 60.0;

    // A completion that ran more than once or has waited past kLongestWait, or empty.
    std::string Fault();
    // At the end of a match: also every completion that never ran.
    std::string FaultAtEnd();

private:
    struct Entry {
        std::string mCall;
        int mAction = 0;
        int mRuns = 0;
        double mStarted = 0;
    };
    // Forgets the completions that have run; the rest stay in the order their actions started.
    void ForgetCompleted();

    std::function<double()> mNow;
    std::vector<std::shared_ptr<Entry>> mEntries;
    // Shared with the wrappers, which may outlive a match that stopped at its turn limit.
    std::shared_ptr<std::string> mFault = std::make_shared<std::string>();
};

} // namespace sim
