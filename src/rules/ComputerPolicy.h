#pragma once
// What the rules ask of the computer seats' policy: each is told when a computer seat has
// something to decide, and answers through the same operations a person's buttons use.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

// How well a computer seat plays, chosen per seat at set-up; Normal is the policy every match had.
enum class ComputerLevel : std::int32_t { Easy = 0, Normal = 1, Hard = 2 };

inline std::string_view LevelName(ComputerLevel level) {
    return level == ComputerLevel::Easy ? "easy" : level == ComputerLevel::Hard ? "hard" : "normal";
}
inline std::optional<ComputerLevel> ParseLevel(std::string_view text) {
    if (text == "easy") return ComputerLevel::Easy;
    if (text == "normal") return ComputerLevel::Normal;
    if (text == "hard") return ComputerLevel::Hard;
    return std::nullopt;
}

class Card;
class Player;
class Tile;

class ComputerPolicy {
public:
    virtual ~ComputerPolicy() = default;

    virtual void OnCurrentTurn(Player& player) = 0;
    // The seat stopped on an unowned square it may buy.
    virtual void OnPerformMove(Tile& tile) = 0;
    virtual void DecideOnPayOrDrawFortune() = 0;
    virtual void OnTurnComplete() = 0;
    // The seat's own offer has its answer.
    virtual void OnTradeStatusComplete() = 0;
    // An offer addressed to a computer seat this device plays: the policy answers it with a call.
    virtual void DecideOnTrade(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID,
                               const std::vector<Card*>& outgoing, int deciderMoney) = 0;
    // Seat `id` received mortgaged deeds in a trade and settles them.
    virtual void OnTradedMortgagedProperty(int id) = 0;
    // Whether the computer seats' bids are made on this device; false where they arrive as calls
    // (a replay plays them from its trace).
    virtual bool BidsHere() const { return true; }
    // A computer seat's bid of its own level in the open auction (0: it gives up); none where the
    // auction's own rule for computer bids applies (the Normal level).
    virtual std::optional<int> LevelBid(int /*seat*/, int /*ask*/, int /*highest*/) { return std::nullopt; }
};

} // namespace Quarn::Vexil::Tollaro
