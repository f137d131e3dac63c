#pragma once
// The shared vocabulary of a match: the enumerations every controller speaks in.
#include "rules/TollaroConstants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quarn::Vexil::Tollaro {

class Game {
public:
    enum class TileTypes : std::int32_t {
        City = 0,
        Fortune = 1,
        Station = 2,
        WageLevy = 3,
        Treasury = 4,
        ElectricCompany = 5,
        Waterworks = 6,
        WealthLevy = 7,
        Jail = 8,
        Restroom = 9,
        GotoJail = 10,
        Go = 11,
    };

    enum class Owner : std::int32_t { Player1 = 0, Player2, Player3, Player4, Player5, Player6, Banker };

    enum class Group : std::int32_t { Brown = 0, Cyan, Pink, Orange, Red, Yellow, Green, Blue, Utility, None };

    enum class GameMode : std::int32_t { Singleplayer = 0, LocalMultiplayer = 1, OnlineMultiplayer = 2, PrivateMultiplayer = 3 };

    enum class CardState : std::int32_t { InPlay = 0, InMortgage = 1 };

    enum class IngameMode : std::int32_t { None = 0, Build, Sell, Mortgage, Redeem, Auction };

    enum class LogType : std::int32_t {
        Roll = 0,
        RolledDouble,
        BoughtCity,
        BuiltHouse,
        BuiltHotel,
        BoughtUtility,
        SoldHouse,
        SoldHotel,
        SoldUtility,
        BoughtStation,
        Fortune,
        Treasury,
        Jail,
        GoToJail,
        Salary,
        Restroom,
        PayRent,
        WageLevy,
        WealthLevy,
        Overspeeding,
        Fortune0 = 20, // Fortune0..Fortune15 = 20..35
        Treasury0 = 36, // Treasury0..Treasury15 = 36..51
        Mortgage = 52,
        Redeem,
        Pay10,
        DrewFortune,
        AuctionWon,
        JailFine100,
        JailCardUse,
        JailFine50,
        RedeemAll,
        KeepMortgaged,
        TradedCard,
        TradeAccepted,
        TradeDeclined,
    };

    static constexpr int kSeats = 6;
    static constexpr int kBanker = static_cast<int>(Owner::Banker);
    // A seat's money stays within this much either side of zero: far beyond any match, and far
    // enough inside the int range that no sum of two amounts of the game can overflow.
    static constexpr int kMoneyLimit = 1'000'000'000;

    // The type and group words of the board resource, matched exactly.
    static std::optional<TileTypes> ParseTileType(std::string_view word);
    static std::optional<Group> ParseGroup(std::string_view word);
    static std::string_view TileTypeName(TileTypes t);
    static std::string_view GroupName(Group g);
    static std::string_view OwnerName(Owner o); // "Player1".."Player6", "Banker"

    static LogType FortuneLog(int cardId) { return static_cast<LogType>(static_cast<int>(LogType::Fortune0) + cardId); }
    static LogType TreasuryLog(int cardId) {
        return static_cast<LogType>(static_cast<int>(LogType::Treasury0) + cardId);
    }
    static bool IsPropertyType(TileTypes t) {
        return t == TileTypes::City || t == TileTypes::Station || t == TileTypes::ElectricCompany || t == TileTypes::Waterworks;
    }
    static bool IsUtility(TileTypes t) { return t == TileTypes::ElectricCompany || t == TileTypes::Waterworks; }
    // An amount as deeds and notices show it: the currency sign, then the number as written.
    static std::string MoneyText(int amount) { return TollaroConstants::Currency + std::to_string(amount); }
};

} // namespace Quarn::Vexil::Tollaro
