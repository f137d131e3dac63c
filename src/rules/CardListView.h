#pragma once
// The match state keeps cards as ids (a deed by its square, a deck card by its place in the
// deck); the controllers see them as cards. These views read the state's id lists through a
// table of the match's cards, so the state stays the one record of who holds what and in which
// order a deck lies.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class Card;

class CardIdIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Card*;
    using difference_type = std::ptrdiff_t;
    using pointer = Card* const*;
    using reference = Card*;

    CardIdIterator() = default;
    CardIdIterator(const int* at, const std::vector<Card*>* table) : mAt(at), mTable(table) {}

    Card* operator*() const {
        const int id = *mAt;
        return mTable && id >= 0 && id < static_cast<int>(mTable->size()) ? (*mTable)[static_cast<std::size_t>(id)] : nullptr;
    }
    Card* operator[](difference_type n) const { return *(*this + n); }
    CardIdIterator& operator++() { ++mAt; return *this; }
    CardIdIterator operator++(int) { CardIdIterator old = *this; ++mAt; return old; }
    CardIdIterator& operator--() { --mAt; return *this; }
    CardIdIterator operator--(int) { CardIdIterator old = *this; --mAt; return old; }
    CardIdIterator& operator+=(difference_type n) { mAt += n; return *this; }
    CardIdIterator& operator-=(difference_type n) { mAt -= n; return *this; }
    friend CardIdIterator operator+(CardIdIterator it, difference_type n) { return it += n; }
    friend CardIdIterator operator+(difference_type n, CardIdIterator it) { return it += n; }
    friend CardIdIterator operator-(CardIdIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const CardIdIterator& a, const CardIdIterator& b) { return a.mAt - b.mAt; }
    friend bool operator==(const CardIdIterator& a, const CardIdIterator& b) { return a.mAt == b.mAt; }
    friend auto operator<=>(const CardIdIterator& a, const CardIdIterator& b) { return a.mAt <=> b.mAt; }
    // Where the iterator stands in the id list it walks.
    const int* Position() const { return mAt; }

private:
    const int* mAt = nullptr;
    const std::vector<Card*>* mTable = nullptr;
};

// A list of card ids held elsewhere, read as cards.
class CardListView {
public:
    using value_type = Card*;
    using size_type = std::size_t;
    using iterator = CardIdIterator;
    using const_iterator = CardIdIterator;

    CardListView(const std::vector<int>& ids, const std::vector<Card*>* table = nullptr) : mIds(&ids), mTable(table) {}
    CardListView(const CardListView&) = delete;
    CardListView& operator=(const CardListView&) = delete;

    // The cards the ids name: one entry per id, nullptr for an id the table lacks.
    void SetTable(const std::vector<Card*>* table) { mTable = table; }

    CardIdIterator begin() const { return {mIds->data(), mTable}; }
    CardIdIterator end() const { return {mIds->data() + mIds->size(), mTable}; }
    std::size_t size() const { return mIds->size(); }
    bool empty() const { return mIds->empty(); }
    Card* front() const { return *begin(); }
    Card* back() const { return *(end() - 1); }
    Card* operator[](std::size_t i) const { return begin()[static_cast<std::ptrdiff_t>(i)]; }
    const std::vector<int>& Ids() const { return *mIds; }
    // A copy as a plain list, for a caller that changes holdings while it walks them.
    std::vector<Card*> ToVector() const { return {begin(), end()}; }
    operator std::vector<Card*>() const { return ToVector(); }
    friend bool operator==(const CardListView& a, const std::vector<Card*>& b) { return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin()); }

protected:
    const std::vector<int>* mIds;
    const std::vector<Card*>* mTable;
};

// A deck's pile or its drawn cards: the ids in the match state, changed through here.
class DeckView : public CardListView {
public:
    DeckView(std::vector<int>& ids, const std::vector<Card*>* table = nullptr) : CardListView(ids, table), mEdit(&ids) {}

    std::vector<int>& Ids() { return *mEdit; }
    const std::vector<int>& Ids() const { return *mIds; }
    void clear() { mEdit->clear(); }
    void push_back(const Card* card);
    // Takes the card out wherever it lies; nothing when it is not here.
    void Erase(const Card* card);
    void EraseFront() {
        if (!mEdit->empty()) mEdit->erase(mEdit->begin());
    }
    bool Contains(const Card* card) const;

private:
    std::vector<int>* mEdit;
};

} // namespace Quarn::Vexil::Tollaro
