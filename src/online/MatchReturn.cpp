/*
 * Turns the record into JSON text and back, and keeps that text in the credential store under a
 * single name. ToText and FromText must agree on the keys and on the shape of the lists. Load
 * passes the stored text through FromText, which checks the fields before it narrows or stores
 * them, so callers get either a complete record or nothing.
 */
#include "online/MatchReturn.h"

#include "platform/Json.h"
#include "rules/Game.h"

#include <cmath>

using platform::json::Value;

namespace {
Value Int(std::int64_t n) { return Value::MakeNumber(n, static_cast<double>(n)); }

// Accepts exactly 32 lower-case hex digits; upper-case ones are refused.
bool IsToken(const std::string& t) {
    return t.size() == 32 && t.find_first_not_of("0123456789abcdef") == std::string::npos;
}
} // namespace

std::string MatchReturn::ToText() const {
    Value v = Value::MakeObject();
    v.Set("room", Value::MakeString(mTicket.mRoom));
    v.Set("actor", Int(mTicket.mActor));
    v.Set("token", Value::MakeString(mTicket.mToken));
    v.Set("seq", Int(static_cast<std::int64_t>(mTicket.mLastSeq)));
    v.Set("version", Value::MakeString(mVersion));
    v.Set("players", Int(mPlayers));
    v.Set("seat", Int(mSeat));
    // Written as pairs because JSON object keys can only be text: member 1 in seat 0 and member 3
    // in seat 2 give [[1,0],[3,2]].
    Value seats = Value::MakeArray();
    for (const auto& [actor, seat] : mSeatOfActor) {
        Value pair = Value::MakeArray();
        pair.Push(Int(actor));
        pair.Push(Int(seat));
        seats.Push(std::move(pair));
    }
    v.Set("seats", std::move(seats));
    Value standIns = Value::MakeArray();
    for (int s : mStandIns) standIns.Push(Int(s));
    v.Set("standIns", std::move(standIns));
    Value names = Value::MakeArray();
    for (const std::string& n : mNames) names.Push(Value::MakeString(n));
    v.Set("names", std::move(names));
    v.Set("savedAt", Value::MakeNumber(static_cast<std::int64_t>(mSavedAt), mSavedAt));
    return platform::json::Write(v);
}

std::optional<MatchReturn> MatchReturn::FromText(const std::string& text) {
    const platform::json::ParseResult parsed = platform::json::Parse(text);
    if (!parsed.Ok() || !parsed.mValue->IsObject()) return std::nullopt;
    const Value& v = *parsed.mValue;
    // Returns a pointer into the parsed document, so a missing key (null) differs from an empty
    // text. The pointer is good for as long as parsed lives.
    const auto str = [&](const char* key) -> const std::string* {
        const Value* f = v.Find(key);
        return f && f->IsString() ? &f->AsString() : nullptr;
    };
    const auto num = [&](const char* key) -> std::optional<std::int64_t> {
        const Value* f = v.Find(key);
        if (!f || !f->IsNumber()) return std::nullopt;
        return f->AsInt();
    };
    MatchReturn r;
    const std::string* room = str("room");
    const std::string* token = str("token");
    const std::string* version = str("version");
    const auto actor = num("actor"), seq = num("seq"), players = num("players"), seat = num("seat");
    const Value* savedAt = v.Find("savedAt");
    // The order of the tests matters: each value is tested for presence before it is dereferenced,
    // and players before seat, whose limit it is. With 4 players, seats 0 to 3 pass. An empty
    // version is accepted, an empty room is not.
    if (!room || room->empty() || room->size() > 64 || !token || !IsToken(*token) || !version || !actor || *actor < 1 || !seq ||
        *seq < 0 || !players || *players < 2 || *players > Quarn::Vexil::Tollaro::Game::kSeats || !seat || *seat < 0 ||
        *seat >= *players || !savedAt || !savedAt->IsNumber() || !std::isfinite(savedAt->AsDouble()))
        return std::nullopt;
    r.mTicket = {*room, static_cast<int>(*actor), *token, static_cast<std::uint64_t>(*seq)};
    r.mVersion = *version;
    r.mPlayers = static_cast<int>(*players);
    r.mSeat = static_cast<int>(*seat);
    r.mSavedAt = savedAt->AsDouble();
    const Value* seats = v.Find("seats");
    const Value* standIns = v.Find("standIns");
    const Value* names = v.Find("names");
    if (!seats || !seats->IsArray() || !standIns || !standIns->IsArray() || !names || !names->IsArray()) return std::nullopt;
    // Reads r.mPlayers, so it can be used only after that field has been filled in above.
    const auto seatOk = [&](const Value& s) { return s.IsNumber() && s.AsInt() >= 0 && s.AsInt() < r.mPlayers; };
    for (const Value& p : seats->Items()) {
        if (!p.IsArray() || p.Items().size() != 2 || !p.Items()[0].IsNumber() || p.Items()[0].AsInt() < 1 || !seatOk(p.Items()[1]))
            return std::nullopt;
        // A member listed twice keeps the seat of its last pair.
        r.mSeatOfActor[static_cast<int>(p.Items()[0].AsInt())] = static_cast<int>(p.Items()[1].AsInt());
    }
    for (const Value& s : standIns->Items()) {
        if (!seatOk(s)) return std::nullopt;
        r.mStandIns.push_back(static_cast<int>(s.AsInt()));
    }
    for (const Value& n : names->Items()) {
        // The size is tested before the push, so there can be fewer names than seats but not more.
        if (!n.IsString() || r.mNames.size() >= static_cast<std::size_t>(r.mPlayers)) return std::nullopt;
        r.mNames.push_back(n.AsString());
    }
    return r;
}

// A missing text and a damaged one look the same to the caller. Neither is erased here; that takes
// Forget.
std::optional<MatchReturn> MatchReturn::Load(const platform::CredentialStore& store) {
    const auto text = store.Read(kCredentialName);
    return text ? FromText(*text) : std::nullopt;
}

bool MatchReturn::Save(platform::CredentialStore& store) const { return store.Write(kCredentialName, ToText()); }

void MatchReturn::Forget(platform::CredentialStore& store) { store.Erase(kCredentialName); }
