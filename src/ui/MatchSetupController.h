#pragma once
// The match set-up page, opened from the seat-count page: each computer seat's level (against
// the computer), the people's names and pieces (pass and play), the house rules and watching on
// after going bankrupt. Every tap goes at once into what the next new match is set up with; nothing is
// touched until a person changes it, so an untouched set-up is the standard match.
#include "platform/ui/Elements.h"
#include "rules/HouseRules.h"
#include "services/SceneContext.h"

#include <array>
#include <string>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

class MatchSetupController {
public:
    MatchSetupController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);

    // Shown over the seat-count page; its parts follow the mode (computer levels or names).
    void Open();
    void Close();
    bool IsOpen() const { return mOpen; }

    // The steps each cycling button goes through.
    static constexpr std::array<int, 5> kMoney{1000, 1500, 2000, 3000, 500};
    struct Length {
        int mRounds, mMinutes;
        const char* mText;
    };
    static constexpr std::array<Length, 5> kLengths{
        {{0, 0, "NO LIMIT"}, {20, 0, "20 ROUNDS"}, {40, 0, "40 ROUNDS"}, {0, 30, "30 MINUTES"}, {0, 60, "60 MINUTES"}}};
    // A name as the seat takes it: spaces trimmed, at most 12 characters, printable ASCII.
    static std::string CleanName(const std::string& typed);

private:
    void Refresh();
    void CycleLevel(int seat);
    void CycleMoney();
    void CycleLength();
    // The seat's next piece; the seat that had it takes this seat's, so no two share one.
    void NextPiece(int seat);

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    platform::ui::Object mPage, mLevels, mNames, mWatch;
    std::array<platform::ui::Button, 5> mLevelButtons;
    std::array<platform::ui::InputField, 6> mNameFields;
    std::array<platform::ui::Button, 6> mPieceButtons;
    platform::ui::Button mMoney, mLength;
    platform::ui::Toggle mAuctions, mEven, mPot, mWatchToggle;
    platform::ui::Label mSummary;
    std::size_t mMoneyStep = 0, mLengthStep = 0;
    bool mOpen = false;
};
