#pragma once
// A seat's token on the board.
#include "platform/ui/Elements.h"
#include "rules/Game.h"

#include <string_view>

namespace Quarn::Vexil::Tollaro {

class GameManager;

class Piece {
public:
    // The seat's square is its entry in the match state.
    Piece(GameManager* game, platform::ui::Object root, int seat);

    Game::Owner PieceOwner = Game::Owner::Player1;
    platform::ui::Image pieceColor;
    platform::ui::Transform pieceTrans;
    platform::ui::Object pieceObject;
    platform::ui::Image piecePart1;
    platform::ui::Image piecePart2;
    GameManager* mGame = nullptr;

    int GetTileID() const { return mTileID; }
    void SetTileID(int id) { mTileID = id; }
    void SetSkin(std::string_view shape, std::string_view shade) const;

private:
    int& mTileID;
};

} // namespace Quarn::Vexil::Tollaro
