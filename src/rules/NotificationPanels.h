#pragma once
// The board's notification panels as the rules use them: the board's queue hands them one
// notification at a time, and a drawn deck card is shown outside the queue. The board page
// implements them.
#include "rules/Board.h"

namespace Quarn::Vexil::Tollaro {

class Card;
class Player;

class NotificationPanels {
public:
    virtual ~NotificationPanels() = default;

    // Shows the panel of one notification and calls done once it has closed; false, with done
    // never called, when the kind has no panel.
    virtual bool Show(Board& board, const Board::NotificationDetails& n, const Player* first, const Player* second,
                      NotificationComplete done) = 0;
    // drawer: the seat that drew the card, named on the panel.
    virtual void ShowDeckCard(Board& board, Card& card, bool fortune, const Player* drawer) = 0;
};

} // namespace Quarn::Vexil::Tollaro
