#include "rules/BoardDefinition.h"

#include "platform/Json.h"
#include "platform/Prefs.h"
#include "rules/TollaroConstants.h"

#include <limits>

namespace Quarn::Vexil::Tollaro {
namespace {

using platform::json::Value;

std::string Where(std::string_view resource, std::size_t element) {
    return "board resource \"" + std::string(resource) + "\", element " + std::to_string(element);
}

// Numbers must be numbers; a missing key reads as 0.
bool ReadInt(const Value& e, const char* key, int& out, std::string& error, const std::string& where) {
    const Value* v = e.Find(key);
    if (!v || v->IsNull()) {
        out = 0;
        return true;
    }
    if (!v->IsNumber()) {
        error = where + ": \"" + key + "\" is not a number";
        return false;
    }
    std::int64_t n = v->AsInt();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        error = where + ": \"" + key + "\" is out of range";
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

bool ReadString(const Value& e, const char* key, std::string& out, std::string& error, const std::string& where) {
    const Value* v = e.Find(key);
    if (!v || v->IsNull()) {
        out.clear();
        return true;
    }
    if (!v->IsString()) {
        error = where + ": \"" + key + "\" is not a text";
        return false;
    }
    out = v->AsString();
    return true;
}

// "3,15,40" -> {3, 15, 40}; every piece must be a decimal integer.
bool ParseRent(std::string_view text, std::vector<int>& out, std::string& error, const std::string& where) {
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const std::optional<int> value = platform::ParseWholeInt(piece);
        if (!value) {
            error = where + ": rent piece \"" + std::string(piece) + "\" is not a number";
            return false;
        }
        out.push_back(*value);
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

// Prices, rents and building costs the board may print. Far above any real board, and low
// enough that rent, doubled for a whole group, and every sum the match makes of them stay safe.
constexpr int kMaxAmount = 100'000;

// Every amount of a square within 0..kMaxAmount; a square that is sold (and a site that is
// built on) has a price above 0. A negative price would have the computer offer a negative sum,
// a negative building cost would pay for building, a huge rent would overflow money.
std::string CheckAmounts(const Property& p) {
    auto out = [](int v) { return v < 0 || v > kMaxAmount; };
    const std::string range = " outside 0.." + std::to_string(kMaxAmount);
    if (out(p.mBuyout)) return "\"Buyout\" " + std::to_string(p.mBuyout) + range;
    if (out(p.mConstruction)) return "\"Construction\" " + std::to_string(p.mConstruction) + range;
    if (out(p.mCost)) return "\"Cost\" " + std::to_string(p.mCost) + range;
    if (p.mRentValues) {
        for (int v : *p.mRentValues) {
            if (out(v)) return "rent " + std::to_string(v) + range;
        }
    }
    if (Game::IsPropertyType(p.mType) && p.mBuyout == 0) return "a square for sale needs a \"Buyout\" above 0";
    if (p.mType == Game::TileTypes::City && p.mConstruction == 0) return "a site needs a \"Construction\" above 0";
    return {};
}

} // namespace

std::string BoardResourceName(int tilesInEachRow) {
    if (tilesInEachRow == 8) return "8Board";
    if (tilesInEachRow != 9) return {};
    return TollaroConstants::Skin == TollaroConstants::Skins::Dravik ? "Dravik_OriginalBoard" : "Tollaro_OriginalBoard";
}

BoardDefinition ParseBoardDefinition(std::string_view text, std::string_view resourceName, int expectedTiles) {
    BoardDefinition def;
    const std::string name(resourceName);
    if (expectedTiles < 4 || expectedTiles % 4 != 0) {
        def.mError = "a board of " + std::to_string(expectedTiles) + " squares has no four equal sides";
        return def;
    }
    auto parsed = platform::json::Parse(text);
    if (!parsed.Ok()) {
        def.mError = "board resource \"" + name + "\" is not readable: " + parsed.mError.mMessage;
        return def;
    }
    const Value* tiles = parsed.mValue->Find("Tiles");
    if (!tiles || !tiles->IsArray()) {
        def.mError = "board resource \"" + name + "\" has no \"Tiles\" list";
        return def;
    }
    const auto& items = tiles->Items();
    if (static_cast<int>(items.size()) != expectedTiles) {
        def.mError = "board resource \"" + name + "\" has " + std::to_string(items.size()) + " squares, the board has " +
                     std::to_string(expectedTiles);
        return def;
    }

    for (std::size_t k = 0; k < items.size(); ++k) {
        const Value& e = items[k];
        const std::string where = Where(name, k);
        if (!e.IsObject()) {
            def.mError = where + " is not an object";
            return def;
        }
        Property p;
        std::string type, group, rent;
        if (!ReadInt(e, "Index", p.mID, def.mError, where) || !ReadString(e, "Type", type, def.mError, where) ||
            !ReadString(e, "Name", p.mName, def.mError, where) || !ReadInt(e, "Buyout", p.mBuyout, def.mError, where) ||
            !ReadString(e, "Rent", rent, def.mError, where) ||
            !ReadInt(e, "Construction", p.mConstruction, def.mError, where) ||
            !ReadString(e, "Group", group, def.mError, where) || !ReadInt(e, "Cost", p.mCost, def.mError, where)) {
            return def;
        }
        // A square of no known kind would later be read as a site without a rent table.
        auto t = Game::ParseTileType(type);
        if (!t) {
            def.mError = where + ": type \"" + type + "\" is no square kind";
            return def;
        }
        p.mType = *t;
        p.mGroup = Game::ParseGroup(group).value_or(Game::Group::Brown);
        // Sites are counted into the colour groups the rules build on; "None" and "Utility" are no
        // colour group, and a site in one could never be completed.
        if (p.mType == Game::TileTypes::City && (p.mGroup == Game::Group::None || p.mGroup == Game::Group::Utility)) {
            def.mError = where + ": a site in group \"" + group + "\", which is no colour group";
            return def;
        }
        if (!rent.empty()) {
            std::vector<int> values;
            if (!ParseRent(rent, values, def.mError, where)) return def;
            p.mRentValues = std::move(values);
        }
        // Rent lookups index these tables by houses and by stations owned.
        std::size_t need = p.mType == Game::TileTypes::City ? 6 : p.mType == Game::TileTypes::Station ? 4 : 0;
        if (need && (!p.mRentValues || p.mRentValues->size() != need)) {
            def.mError = where + ": a " + std::string(Game::TileTypeName(p.mType)) + " needs " + std::to_string(need) +
                         " rent values";
            return def;
        }
        if (std::string bad = CheckAmounts(p); !bad.empty()) {
            def.mError = where + ": " + bad;
            return def;
        }
        p.DeriveValues();
        def.mProperties.push_back(std::move(p));
    }
    // The corners are laid out, and jail and movement find them, at fixed places.
    const int side = expectedTiles / 4;
    const Game::TileTypes corners[] = {Game::TileTypes::Go, Game::TileTypes::Jail, Game::TileTypes::Restroom,
                                       Game::TileTypes::GotoJail};
    for (int c = 0; c < 4; ++c) {
        const std::size_t k = static_cast<std::size_t>(c * side);
        if (def.mProperties[k].mType != corners[c]) {
            def.mError = Where(name, k) + ": this corner must be \"" + std::string(Game::TileTypeName(corners[c])) + "\", not \"" +
                         std::string(Game::TileTypeName(def.mProperties[k].mType)) + "\"";
            def.mProperties.clear();
            return def;
        }
    }
    return def;
}

} // namespace Quarn::Vexil::Tollaro
