#pragma once
// The auction window and its rules: bid sessions one seat at a time, folds, the ask, the winner
// and the cancelled auction, the amount controls, the log lines and the board view.
#include "platform/FrameLoop.h"
#include "platform/Random.h"
#include "platform/ui/Elements.h"
#include "match/MatchState.h"
#include "rules/Delegates.h"
#include "services/SceneContext.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {
class GameManager;
class Tile;
} // namespace Quarn::Vexil::Tollaro

// The open auction (its square, ask, bidder and each seat's bid and fold) is the match state's;
// the window, its controls and its timers are this controller's own.
class AuctionHouse : public platform::Behaviour {
public:
    // One seat's standing: its entries of the match state's bids and folds.
    struct AuctionPlayers {
        int& bidMoney;
        std::vector<bool>::reference folded;
    };
    // Every seat's standing, read from and written to the match state's two lists.
    class Standings {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = AuctionPlayers;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = AuctionPlayers;
            iterator(const Standings* of, std::size_t at) : mOf(of), mAt(at) {}
            AuctionPlayers operator*() const { return (*mOf)[mAt]; }
            iterator& operator++() {
                ++mAt;
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++mAt;
                return old;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.mAt == b.mAt; }

        private:
            const Standings* mOf;
            std::size_t mAt;
        };
        Standings(std::vector<int>& bids, std::vector<bool>& folded) : mBids(bids), mFolded(folded) {}
        std::size_t size() const { return mBids.size(); }
        AuctionPlayers operator[](std::size_t i) const { return {mBids[i], mFolded[i]}; }
        iterator begin() const { return {this, 0}; }
        iterator end() const { return {this, size()}; }
        // A fresh auction: every seat without a bid, none folded.
        void Reset(std::size_t seats) {
            mBids.assign(seats, 0);
            mFolded.assign(seats, false);
        }

    private:
        std::vector<int>& mBids;
        std::vector<bool>& mFolded;
    };
    // The auctioned square, kept as the match state's square number.
    class SquareOnSale {
    public:
        SquareOnSale(int& square, Quarn::Vexil::Tollaro::GameManager& game) : mSquare(square), mGame(game) {}
        SquareOnSale(const SquareOnSale&) = delete;
        SquareOnSale& operator=(const SquareOnSale&) = delete;
        operator Quarn::Vexil::Tollaro::Tile*() const;
        Quarn::Vexil::Tollaro::Tile* operator->() const { return *this; }
        SquareOnSale& operator=(Quarn::Vexil::Tollaro::Tile* tile);

    private:
        int& mSquare;
        Quarn::Vexil::Tollaro::GameManager& mGame;
    };

    AuctionHouse(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);
    ~AuctionHouse() override;

    void OnOpenAuction(Quarn::Vexil::Tollaro::Tile& tile, int tileID, int localID, int auctionStartID,
                       Quarn::Vexil::Tollaro::JobQueueComplete OnJobComplete);
    void AddBid(int amount, int ID, Quarn::Vexil::Tollaro::JobQueueComplete OnJobComplete);
    void OnPlayerFolded(int ID, Quarn::Vexil::Tollaro::JobQueueComplete OnJobComplete);
    void OnAuctionWon(int money, int ID, Quarn::Vexil::Tollaro::AuctionComplete OnAuctionComplete,
                      Quarn::Vexil::Tollaro::JobQueueComplete OnJobComplete);

    // The amount controls of the local seat.
    void OnEditAuctionField();
    void OnSliderValueChange();
    void IncreaseAuctionBid();
    void DecreaseAuctionBid();
    // Fade the window out to see the board, and back in.
    void OnShowBoard();
    void OnHideBoard();

    int GetHighestAmount() const;
    int GetHighestID() const;
    bool IsOnlyPlayer() const;
    bool AllPlayersFolded() const;
    int GetNextBidder(int ID) const;
    bool HasFolded(int ID) const;
    // What seat ID pays for winning: its standing bid when it is the one bidder left and has bid,
    // and the winner has not been declared yet; -1 otherwise.
    int WinningBid(int ID) const;
    // The amount the bid field holds; nullopt-like -1 when it holds no whole number.
    int FieldAmount() const;
    // Why the typed amount cannot be bid by the local seat, or empty when it can.
    std::string BidRefusal(int amount) const;
    void ShowRefusal(const std::string& reason) const;

    int& mCurrentBidAmount;
    Standings mAuctionPlayers;
    int& mAuctionStartPlayerID;
    int& mCurrentBidSessionID;
    SquareOnSale mCurrentTile;
    bool onHideWindow = false;
    bool& mIsOpen;
    bool& mWinnerDeclared;
    // Set while the core moves the slider to what was typed: the slider's echo must not rewrite the field.
    bool mFollowingField = false;
    std::unique_ptr<platform::Random> r; // the computer's draws

    platform::ui::Transform mAuctionLogParent, mCardParent;
    platform::ui::Button mBidButton, mFoldButton, mShowBoardButton, mIncreaseButton, mDecreaseButton;
    platform::ui::Label mBidButtonLabel, mFoldButtonLabel;
    platform::ui::InputField mBidInput;
    platform::ui::Label mBidAmountLabel, mBidTimerLabel, mActivePlayerBiddingLabel, mBidReasonLabel;
    platform::ui::Slider mBidAmountSlider;
    platform::ui::CanvasGroup mCanvasGroup;
    platform::ui::Image mActivePlayerBiddingImage;
    platform::ui::Object mShowBoardHelperObject, mPreviousLog;
    platform::ui::Color mOldLogColor{0.85f, 0.85f, 0.85f, 1};
    platform::ui::Color mOldLogTextColor{0.35f, 0.35f, 0.35f, 1};
    platform::ui::Color onPressedColor{0.6f, 0.6f, 0.6f, 1};
    platform::ui::Color onNotPressedColor{1, 1, 1, 1};

    // On a device that has just become the master: an auction that has ended with a winner the old
    // master never announced is announced now.
    void DeclareWinnerIfDue();

private:
    // Opens the next bidder's session; done completes once that session stands, or, when the bidder
    // cannot reach the ask and gives up by itself, once that fold (and a close it brings) has.
    void OnBidSession(Quarn::Vexil::Tollaro::JobQueueComplete done = {});
    void HandleNextBidder();
    // A cancelled auction closes two seconds later; the call that ended it completes only then,
    // so the next relayed call finds it closed on every device.
    void OnAuctionEnded(int ID, Quarn::Vexil::Tollaro::JobQueueComplete OnJobComplete = {});
    void OnAIBidSession();
    void CreateLog(const std::string& text, platform::ui::Color color, bool won = false);
    void SetButton(const platform::ui::Button& b, const platform::ui::Label& label, bool on) const;
    void ShowAmount(int value) const;
    platform::Routine Fade();

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
};
