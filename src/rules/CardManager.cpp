#include "rules/CardManager.h"

#include "rules/GameManager.h"

namespace Quarn::Vexil::Tollaro {

CardManager::CardManager(SceneContext& /*ctx*/, GameManager& game) : mGame(game) {}

void CardManager::InitCards() {}

void CardManager::HideTileOptions() {}

void CardManager::OnLanded(Game::TileTypes /*deck*/, int /*seat*/) {}

} // namespace Quarn::Vexil::Tollaro
