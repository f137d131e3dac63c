#include "match/MatchState.h"

#include "match/Decimal.h"

#include <algorithm>
#include <utility>

namespace Quarn::Vexil::Tollaro {

namespace {

// Walks the state in its one canonical order. A visitor sees objects and arrays open and close
// (arrays with their length) and each integer and flag with its key ("" inside arrays).
template <class V>
void WalkIds(V& v, const char* key, const std::vector<int>& ids) {
    v.OpenArray(key, static_cast<int>(ids.size()));
    for (int id : ids) v.Int("", id);
    v.CloseArray();
}

template <class V>
void WalkIds(V& v, const char* key, const CardList& ids) {
    v.OpenArray(key, ids.Size());
    for (int id : ids) v.Int("", id);
    v.CloseArray();
}

template <class V>
void WalkDeck(V& v, const char* key, const DeckState& deck) {
    v.OpenObject(key);
    WalkIds(v, "pile", deck.mPile);
    WalkIds(v, "drawn", deck.mDrawn);
    v.CloseObject();
}

template <class V>
void Walk(const MatchState& s, V& v) {
    v.OpenObject("");
    v.OpenArray("seats", static_cast<int>(s.mSeats.size()));
    for (const SeatState& seat : s.mSeats) {
        v.OpenObject("");
        v.Int("money", seat.mMoney);
        v.Int("square", seat.mSquare);
        v.Bool("inJail", seat.mInJail);
        v.Int("jailTurns", seat.mJailTurns);
        v.Bool("fortuneJailCard", seat.mFortuneJailCard);
        v.Bool("treasuryJailCard", seat.mTreasuryJailCard);
        v.Bool("bankrupt", seat.mBankrupt);
        v.Bool("inDebt", seat.mInDebt);
        v.Int("lostTurns", seat.mLostTurns);
        v.Bool("inAuction", seat.mInAuction);
        v.Bool("inTrade", seat.mInTrade);
        if (v.Version() >= 2) WalkIds(v, "deeds", seat.mDeeds);
        v.CloseObject();
    }
    v.CloseArray();
    v.OpenArray("squares", static_cast<int>(s.mSquares.size()));
    for (const SquareState& square : s.mSquares) {
        v.OpenObject("");
        v.Int("owner", square.mOwner);
        v.Int("houses", square.mHouses);
        v.Bool("hotel", square.mHotel);
        v.Bool("mortgaged", square.mMortgaged);
        v.Bool("inTrade", square.mInTrade);
        v.CloseObject();
    }
    v.CloseArray();
    WalkDeck(v, "fortune", s.mFortune);
    WalkDeck(v, "treasury", s.mTreasury);
    v.OpenObject("turn");
    v.Int("active", s.mTurn.mActive);
    v.Int("die1", s.mTurn.mDie1);
    v.Int("die2", s.mTurn.mDie2);
    v.Int("doublesCount", s.mTurn.mDoublesCount);
    v.Bool("skipDouble", s.mTurn.mSkipDouble);
    v.Bool("timedOut", s.mTurn.mTimedOut);
    v.Bool("drawing", s.mTurn.mDrawing);
    if (v.Version() >= 2) {
        v.Int("square", s.mTurn.mSquare);
        v.Int("stage", s.mTurn.mStage);
    }
    v.CloseObject();
    WalkIds(v, "knockOuts", s.mKnockOuts);
    v.OpenObject("auction");
    v.Bool("open", s.mAuction.mOpen);
    v.Int("square", s.mAuction.mSquare);
    v.Int("ask", s.mAuction.mAsk);
    v.Int("bidder", s.mAuction.mBidder);
    WalkIds(v, "bids", s.mAuction.mBids);
    v.OpenArray("folded", static_cast<int>(s.mAuction.mFolded.size()));
    for (bool f : s.mAuction.mFolded) v.Bool("", f);
    v.CloseArray();
    v.CloseObject();
    v.OpenObject("trade");
    v.Bool("open", s.mTrade.mOpen);
    v.Int("initiator", s.mTrade.mInitiator);
    v.Int("decider", s.mTrade.mDecider);
    WalkIds(v, "requested", s.mTrade.mRequested);
    WalkIds(v, "offered", s.mTrade.mOffered);
    v.Int("sent", s.mTrade.mSent);
    v.Int("asked", s.mTrade.mAsked);
    v.Int("settlementSeat", s.mTrade.mSettlementSeat);
    WalkIds(v, "settlementDeeds", s.mTrade.mSettlementDeeds);
    v.Int("redeemAllCost", s.mTrade.mRedeemAllCost);
    v.Int("keepMortgagedCost", s.mTrade.mKeepMortgagedCost);
    v.CloseObject();
    if (s.mPot != 0) v.Int("pot", s.mPot);
    v.CloseObject();
}

class JsonWriter {
public:
    static int Version() { return kDigestVersion; }
    explicit JsonWriter(std::string& out) : mOut(out) {}
    void OpenObject(const char* key) { Open(key, '{'); }
    void OpenArray(const char* key, int) { Open(key, '['); }
    void CloseObject() { Close('}'); }
    void CloseArray() { Close(']'); }
    void Int(const char* key, int value) {
        Key(key);
        AppendDecimal(mOut, value);
    }
    void Bool(const char* key, bool value) {
        Key(key);
        mOut += value ? "true" : "false";
    }

private:
    void Key(const char* key) {
        if (mNeedComma) mOut += ',';
        mNeedComma = true;
        if (*key) {
            mOut += '"';
            mOut += key;
            mOut += "\":";
        }
    }
    void Open(const char* key, char bracket) {
        Key(key);
        mOut += bracket;
        mNeedComma = false;
    }
    void Close(char bracket) {
        mOut += bracket;
        mNeedComma = true;
    }
    std::string& mOut;
    bool mNeedComma = false;
};

class ByteEncoder {
public:
    ByteEncoder(std::string& out, int version) : mOut(out), mVersion(version) {}
    int Version() const { return mVersion; }
    void OpenObject(const char*) {}
    void CloseObject() {}
    void OpenArray(const char*, int size) { Word(static_cast<std::uint32_t>(size)); }
    void CloseArray() {}
    void Int(const char*, int value) { Word(static_cast<std::uint32_t>(value)); }
    void Bool(const char*, bool value) { mOut += static_cast<char>(value ? 1 : 0); }

private:
    void Word(std::uint32_t w) {
        for (int i = 0; i < 4; ++i) mOut += static_cast<char>((w >> (8 * i)) & 0xFFu);
    }
    std::string& mOut;
    int mVersion;
};

class Flattener {
public:
    static int Version() { return kDigestVersion; }
    using Fields = std::vector<std::pair<std::string, std::string>>;
    explicit Flattener(Fields& out) : mOut(out) {}
    void OpenObject(const char* key) { Push(key); }
    void OpenArray(const char* key, int size) {
        Push(key);
        mOut.emplace_back(mPath.back() + ".length", std::to_string(size));
        mIndex.back() = 0;
    }
    void CloseObject() { Pop(); }
    void CloseArray() { Pop(); }
    void Int(const char* key, int value) { mOut.emplace_back(Child(key), std::to_string(value)); }
    void Bool(const char* key, bool value) { mOut.emplace_back(Child(key), value ? "true" : "false"); }

private:
    // A key inside an object, or the next index inside an array.
    std::string Child(const char* key) {
        const std::string& parent = mPath.empty() ? std::string() : mPath.back();
        if (*key) return parent.empty() ? std::string(key) : parent + "." + key;
        return parent + "[" + std::to_string(mIndex.back()++) + "]";
    }
    void Push(const char* key) {
        std::string path = mPath.empty() ? std::string() : Child(key);
        mPath.push_back(std::move(path));
        mIndex.push_back(0);
    }
    void Pop() {
        mPath.pop_back();
        mIndex.pop_back();
    }
    Fields& mOut;
    std::vector<std::string> mPath;
    std::vector<int> mIndex;
};

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

} // namespace

void MatchState::SetOwner(int square, int owner) {
    if (square < 0 || square >= static_cast<int>(mSquares.size())) return;
    const auto seat = [this](int who) {
        return who >= 0 && who < static_cast<int>(mSeats.size()) ? &mSeats[static_cast<std::size_t>(who)] : nullptr;
    };
    int& record = mSquares[static_cast<std::size_t>(square)].mOwner;
    if (record == owner) return;
    if (SeatState* from = seat(record)) std::erase(from->mDeeds, square);
    record = owner;
    if (SeatState* to = seat(owner)) to->mDeeds.push_back(square);
}

std::string MatchState::ToJson() const {
    std::string out;
    JsonWriter w(out);
    Walk(*this, w);
    return out;
}

void MatchState::Encode(std::string& bytes, int version) const {
    bytes += static_cast<char>(version);
    ByteEncoder e(bytes, version);
    Walk(*this, e);
}

std::uint64_t MatchState::Digest(int version) const {
    std::string bytes;
    Encode(bytes, version);
    std::uint64_t h = kFnvOffset;
    for (char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= kFnvPrime;
    }
    return h;
}

std::string DigestText(std::uint64_t digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, digest >>= 4) out[static_cast<std::size_t>(i)] = kHex[digest & 0xFu];
    return out;
}

std::vector<std::pair<std::string, std::string>> StateFields(const MatchState& state) {
    std::vector<std::pair<std::string, std::string>> fields;
    Flattener f(fields);
    Walk(state, f);
    return fields;
}

std::string FirstDifference(const MatchState& a, const MatchState& b) {
    const auto fa = StateFields(a);
    const auto fb = StateFields(b);
    for (std::size_t i = 0; i < fa.size() && i < fb.size(); ++i) {
        if (fa[i] != fb[i]) {
            if (fa[i].first != fb[i].first) return fa[i].first + " against " + fb[i].first;
            return fa[i].first + ": " + fa[i].second + " != " + fb[i].second;
        }
    }
    if (fa.size() != fb.size()) return "the states have different shapes";
    return {};
}

} // namespace Quarn::Vexil::Tollaro
