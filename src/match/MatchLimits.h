#pragma once
// The fixed sizes of a match that relayed values are checked against.

namespace Quarn::Vexil::Tollaro {

inline constexpr int kSeatCount = 6;     // seat indices 0..5
inline constexpr int kSquareCount = 40;  // tile indices 0..39, 0 = Go
inline constexpr int kDeckCardCount = 16; // card ids 0..15 in each deck
inline constexpr int kDieFaces = 6;      // a die shows 1..6

} // namespace Quarn::Vexil::Tollaro
