#include "rules/Piece.h"

namespace Quarn::Vexil::Tollaro {

Piece::Piece(GameManager* game, platform::ui::Object root)
    : pieceColor(root.FindChild("Part1")),
      pieceTrans(root),
      pieceObject(root),
      piecePart1(root.FindChild("Part1")),
      piecePart2(root.FindChild("Part2")),
      mGame(game) {}

void Piece::SetSkin(std::string_view shape, std::string_view shade) const {
    piecePart1.SetPicture(shape);
    piecePart2.SetPicture(shade);
}

} // namespace Quarn::Vexil::Tollaro
