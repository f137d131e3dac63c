#pragma once
// What the rules ask of the computer seats' policy: each is told when a computer seat has
// something to decide, and answers through the same operations a person's buttons use.
#include <vector>

namespace Quarn::Vexil::Tollaro {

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
};

} // namespace Quarn::Vexil::Tollaro
