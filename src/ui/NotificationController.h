#pragma once
// One notification panel on the board: it pops up with the seats, amounts and card of one event,
// closes by itself after two seconds and then reports its end.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"
#include "rules/Delegates.h"
#include "services/SceneContext.h"

#include <array>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class Board;
class Card;
class Player;

class NotificationController : public platform::Behaviour {
public:
    // The parts a panel has besides the panel itself and the first seat.
    struct Layout {
        bool mFirstSeat = true;
        bool mSecondSeat = false;
        bool mCost = false;
        bool mCard = false;
        bool mTitle = false;
        int mArrows = 0;
        bool mTradeParams = false;
    };

    NotificationController(SceneContext& ctx, const std::string& path, Layout layout);

    void ShowBoughtSite(Board& board, const Player* buyer, Card* card, int price, const std::string& title,
                        NotificationComplete done);
    void ShowPaidRent(Board& board, const Player* tenant, const Player* owner, int rent, NotificationComplete done);
    void ShowTaxPaid(Board& board, const Player* seat, int tax, NotificationComplete done);
    void ShowPaidFine(Board& board, const Player* seat, NotificationComplete done);
    void ShowUsedCard(Board& board, const Player* seat, NotificationComplete done);
    // Panels that only name the seat; their texts are the panel's own.
    void ShowPaidOffDebt(Board& board, const Player* seat, NotificationComplete done) { ShowSeat(board, seat, std::move(done)); }
    void ShowOverspeeding(Board& board, const Player* seat, NotificationComplete done) { ShowSeat(board, seat, std::move(done)); }
    void ShowGoToJail(Board& board, const Player* seat, NotificationComplete done) { ShowSeat(board, seat, std::move(done)); }
    void ShowJustVisiting(Board& board, const Player* seat, NotificationComplete done) { ShowSeat(board, seat, std::move(done)); }
    void ShowBankruptcy(Board& board, const Player* seat, NotificationComplete done) { ShowSeat(board, seat, std::move(done)); }
    // Extra parameters: deeds the initiator receives, deeds the decider receives, money the decider
    // receives, money the initiator receives.
    void ShowTraded(Board& board, const Player* initiator, const Player* decider, const std::vector<int>& params,
                    NotificationComplete done);
    // A panel that names no seat, with the words given.
    void ShowMessage(Board& board, const std::string& text, NotificationComplete done);
    // The deck card panels, shown outside the queue, with the seat that drew the card.
    void ShowFortune(Board& board, Card& card, const Player* drawer, NotificationComplete done) {
        ShowDeckCard(board, card, drawer, std::move(done));
    }
    void ShowTreasury(Board& board, Card& card, const Player* drawer, NotificationComplete done) {
        ShowDeckCard(board, card, drawer, std::move(done));
    }

    // Hides the panel at once (the board reset); a pending end is not reported.
    void Hide();

    platform::ui::Object mPanel;
    platform::ui::Label mPlayer1Name, mPlayer2Name;
    platform::ui::Image mPlayer1Tab, mPlayer2Tab;
    platform::ui::Image mPlayer1Piece1, mPlayer1Piece2, mPlayer2Piece1, mPlayer2Piece2;
    platform::ui::Label mCostLabel;
    platform::ui::Transform mCardHolder;
    platform::ui::Label mTitleLabel;
    std::vector<platform::ui::Transform> mArrows;
    std::array<platform::ui::Label, 4> mTradeParams; // initiator money, decider money, initiator deeds, decider deeds
    std::array<platform::ui::Label, 2> mTradeSuffix; // "CARD"/"CARDS" beside the two deed counts

private:
    void ShowSeat(Board& board, const Player* seat, NotificationComplete done);
    void ShowDeckCard(Board& board, Card& card, const Player* drawer, NotificationComplete done);
    // Sound, board, panel; then the closing routine.
    void Open(Board& board, NotificationComplete done);
    void SetSeat(const Player* seat, const platform::ui::Label& name, const platform::ui::Image& piece1) const;
    platform::Routine CloseNotificationAutomatically();
    platform::Routine AnimateArrows();

    SceneContext& mCtx;
    Board* mBoard = nullptr;
    NotificationComplete mPending;

    static constexpr platform::ui::Vec3 kZero{0, 0, 0};
    static constexpr platform::ui::Vec3 kOne{1, 1, 1};
    static constexpr platform::ui::Vec3 kTwo{2, 2, 2};
    static constexpr platform::ui::Vec3 kPop{1.2f, 1.2f, 1.2f};
    static constexpr platform::ui::Vec3 kArrowPop{1.3f, 1.3f, 1.3f};
    static constexpr platform::ui::Vec3 kSmallCard{1.3f, 1.3f, 1.3f};
    static constexpr platform::ui::Vec3 kLargeCard{1.8f, 1.8f, 1};
};

} // namespace Quarn::Vexil::Tollaro
