/*
 * Edits and searches a deck's id list in the match state by card id; a null card changes nothing
 * and is never found.
 */
#include "rules/CardListView.h"

#include "rules/Card.h"

namespace Quarn::Vexil::Tollaro {

void DeckView::push_back(const Card* card) {
    if (card) mEdit->push_back(card->mCardID);
}

void DeckView::Erase(const Card* card) {
    if (card) std::erase(*mEdit, card->mCardID);
}

bool DeckView::Contains(const Card* card) const {
    return card && std::find(mIds->begin(), mIds->end(), card->mCardID) != mIds->end();
}

} // namespace Quarn::Vexil::Tollaro
