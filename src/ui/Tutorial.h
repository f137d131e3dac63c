#pragma once
// The first-match tutorial: the first time this device's person meets a purchase offer, an
// auction, the build or mortgage mode, a trade, a settlement of mortgaged deeds or a debt, a card
// says what it means and which button does it. Each card shows once per device; SKIP ends the
// tutorial for good. The card does not block the board: GOT IT, or the next turn, puts it away.
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <array>
#include <optional>
#include <string_view>

namespace Quarn::Vexil::Tollaro {
class Board;
class GameManager;
}

class Tutorial {
public:
    enum class Topic { Purchase, Auction, Building, Mortgage, Trade, Settlement, Debt };
    static constexpr int kTopics = 7;

    Tutorial(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, Quarn::Vexil::Tollaro::Board& board);
    ~Tutorial();
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    // The topic a board window stands for, if any.
    static std::optional<Topic> TopicOf(std::string_view windowName);
    static std::string_view Title(Topic topic);
    static std::string_view Text(Topic topic);
    void Show(Topic topic);
    void Hide();
    void Skip();
    bool Seen(Topic topic) const;
    bool IsSkipped() const;

private:
    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    Quarn::Vexil::Tollaro::Board& mBoard;
    platform::ui::Object mCard;
};
