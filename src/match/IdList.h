#pragma once
// An ordered list of distinct small ids as relayed calls carry them: the deeds of a trade by tile
// index (a card list), or a deck's cards top first (a deck order). Its text is the ids in list
// order, decimal, separated by single spaces, empty for none. Stored inline: copying one never
// allocates.
#include "match/MatchLimits.h"
#include "match/Parsed.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

// What the ids of a list name, and how many there are.
struct SquareIds {
    static constexpr int kCount = kSquareCount;
    static constexpr std::string_view kNoun = "square";
};
struct DeckCardIds {
    static constexpr int kCount = kDeckCardCount;
    static constexpr std::string_view kNoun = "deck card";
};

template <class Ids>
class IdList {
    static_assert(Ids::kCount > 0 && Ids::kCount <= 64, "membership is kept in one 64-bit mask");

public:
    static constexpr int kCapacity = Ids::kCount;

    IdList() = default;

    // False, and the list unchanged, when the id is out of range or listed already.
    bool Add(int id);
    bool Contains(int id) const { return id >= 0 && id < kCapacity && ((mMask >> id) & 1u) != 0; }

    int Size() const { return mSize; }
    bool Empty() const { return mSize == 0; }
    int operator[](int i) const { return mIds[static_cast<std::size_t>(i)]; }
    const std::uint8_t* begin() const { return mIds.data(); }
    const std::uint8_t* end() const { return mIds.data() + mSize; }
    std::vector<int> ToVector() const { return std::vector<int>(begin(), end()); }

    std::string ToText() const;
    void AppendText(std::string& out) const;

    // Reads exactly what ToText writes and nothing else: an entry that is no plain number, out of
    // range or listed twice, and an empty entry (a doubled, leading or trailing space), is an error.
    static Parsed<IdList> Parse(std::string_view text);

    friend bool operator==(const IdList& a, const IdList& b) {
        if (a.mSize != b.mSize) return false;
        for (int i = 0; i < a.mSize; ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }

private:
    std::array<std::uint8_t, Ids::kCount> mIds{};
    std::uint8_t mSize = 0;
    std::uint64_t mMask = 0;
};

using CardList = IdList<SquareIds>;
using DeckOrder = IdList<DeckCardIds>;

extern template class IdList<SquareIds>;
extern template class IdList<DeckCardIds>;

} // namespace Quarn::Vexil::Tollaro
