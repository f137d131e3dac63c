/*
 * Ties a seat's token elements to the match state: the square is a reference into the seat's
 * entry, so moving the token with SetTileID changes the match itself.
 */
#include "rules/Piece.h"

#include "rules/GameManager.h"

namespace Quarn::Vexil::Tollaro {

Piece::Piece(GameManager* game, platform::ui::Object root, int seat)
    : pieceColor(root.FindChild("Part1")),
      pieceTrans(root),
      pieceObject(root),
      piecePart1(root.FindChild("Part1")),
      piecePart2(root.FindChild("Part2")),
      mGame(game),
      mTileID(game->mMatch.mSeats.at(static_cast<std::size_t>(seat)).mSquare) {}

void Piece::SetSkin(std::string_view shape, std::string_view shade) const {
    piecePart1.SetPicture(shape);
    piecePart2.SetPicture(shade);
}

} // namespace Quarn::Vexil::Tollaro
