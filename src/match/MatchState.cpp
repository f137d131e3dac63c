/*
 * Keeps a match's ownership records in step and turns the whole match state into JSON, bytes, a
 * 64-bit digest or a flat list of named fields, and JSON back into a state. All of these forms
 * come from one template, Walk, which visits the fields in a fixed order; the visitor handed to it
 * decides what becomes of each field. ToJson, Encode and StateFields each pair Walk with a writing
 * visitor, Digest hashes what Encode produces, and FromJson runs the same Walk with a reader that
 * fills an empty state. A field added to Walk therefore reaches every form at once, and its
 * position there is part of the format.
 */
#include "match/MatchState.h"

#include "match/Decimal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace Quarn::Vexil::Tollaro {

namespace {

// Walks the state in its one canonical order. A visitor sees objects and arrays open and close
// (arrays with their length) and each integer and flag with its key ("" inside arrays). The
// writers walk a const state; the reader (kReads) walks one it fills, sizing each list from the
// text and reading a field that is written only when it holds something where the text has it.
template <class V>
void WriteIds(V& v, const char* key, const std::vector<int>& ids) {
    v.OpenArray(key, static_cast<int>(ids.size()));
    for (int id : ids) v.Int("", id);
    v.CloseArray();
}

// The same walk as for a plain vector, so an IdList and a vector holding the same ids in the same
// order come out identical in every form.
template <class V, class Ids>
void WriteIds(V& v, const char* key, const IdList<Ids>& ids) {
    v.OpenArray(key, ids.Size());
    for (int id : ids) v.Int("", id);
    v.CloseArray();
}

template <class V, class L>
void WalkIds(V& v, const char* key, L& ids) {
    // The branch has to be if constexpr: the writers have no ReadIds and the reader has no
    // OpenArray, so a plain if would not compile for either kind of visitor.
    if constexpr (V::kReads) {
        v.ReadIds(key, ids);
    } else {
        WriteIds(v, key, ids);
    }
}

// Opens an array of records or flags; the reader sizes the list from the text.
template <class V, class L>
void OpenList(V& v, const char* key, L& list) {
    if constexpr (V::kReads) {
        // After a fault OpenListRead returns 0, so the list becomes empty and the caller's loop
        // over it does nothing.
        list.resize(static_cast<std::size_t>(v.OpenListRead(key)));
    } else {
        v.OpenArray(key, static_cast<int>(list.size()));
    }
}

// A field written only when it holds something: the writers say whether it does, the reader
// whether the text has it next.
template <class V>
bool Present(V& v, const char* key, bool holds) {
    if constexpr (V::kReads) {
        return v.Next(key);
    } else {
        (void)key;
        // The reader ignores this argument, because the state it is filling does not yet know
        // whether the field holds anything.
        return holds;
    }
}

template <class V, class D>
void WalkDeck(V& v, const char* key, D& deck) {
    v.OpenObject(key);
    WalkIds(v, "pile", deck.mPile);
    WalkIds(v, "drawn", deck.mDrawn);
    v.CloseObject();
}

// S is a const MatchState for the writers and a mutable one for the reader, so a single body
// serves both directions. ByteEncoder writes no keys, which means that moving, adding or retyping
// a field changes the bytes and so the digests; a new field needs a version test around it if
// encodings of earlier versions are to stay the same.
template <class S, class V>
void Walk(S& s, V& v) {
    v.OpenObject("");
    OpenList(v, "seats", s.mSeats);
    for (auto& seat : s.mSeats) {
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
        // Version tests leave a field out completely, without a placeholder. Two states that
        // differ only in such a field therefore encode alike at an earlier version. The deeds are
        // walked in list order, so the order in which a seat got them counts too.
        if (v.Version() >= 2) WalkIds(v, "deeds", seat.mDeeds);
        v.CloseObject();
    }
    v.CloseArray();
    OpenList(v, "squares", s.mSquares);
    for (auto& square : s.mSquares) {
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
    OpenList(v, "folded", s.mAuction.mFolded);
    // auto&& together with the reader's templated Bool also accepts lists whose elements are proxy
    // objects, as those of std::vector<bool> are; auto& would not bind to such temporaries.
    for (auto&& f : s.mAuction.mFolded) v.Bool("", f);
    v.CloseArray();
    if (v.Version() >= 3) {
        v.Int("starter", s.mAuction.mStarter);
        v.Bool("winnerDeclared", s.mAuction.mWinnerDeclared);
    }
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
    if (v.Version() >= 3) {
        v.Int("waitingSeatA", s.mTrade.mWaitingSeatA);
        WalkIds(v, "waitingA", s.mTrade.mWaitingA);
        v.Int("waitingSeatB", s.mTrade.mWaitingSeatB);
        WalkIds(v, "waitingB", s.mTrade.mWaitingB);
    }
    v.CloseObject();
    if (v.Version() >= 3) WalkIds(v, "standIns", s.mStandIns);
    // The pot depends on its value and not on the version: a pot of 0 leaves no trace in any form,
    // while a pot of 50 adds one last field at every version. When the reader finds no such key,
    // the pot keeps the value a new MatchState gives it.
    if (Present(v, "pot", s.mPot != 0)) v.Int("pot", s.mPot);
    v.CloseObject();
}

// Writes compact JSON with no spaces or line breaks. JsonReader matches this spelling character
// for character, so a change to the layout here needs the same change there.
class JsonWriter {
public:
    static constexpr bool kReads = false;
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
        // One flag is enough for any nesting depth. Opening a container clears it, and closing one
        // sets it, because whatever follows a closed container is its sibling. For [1,2] the
        // bracket clears it, 1 goes out bare and sets it, and 2 then gets its comma.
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

// Packs the walk into bytes without keys or object marks. The length written ahead of each array
// keeps neighbouring lists apart: without it, ids moved from the end of one list to the start of
// the next would give the same bytes.
class ByteEncoder {
public:
    static constexpr bool kReads = false;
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
        // Low byte first, whatever the byte order of the machine, so devices agree on the digest.
        // 258 becomes 02 01 00 00, and -1, converted to unsigned, becomes FF FF FF FF.
        for (int i = 0; i < 4; ++i) mOut += static_cast<char>((w >> (8 * i)) & 0xFFu);
    }
    std::string& mOut;
    int mVersion;
};

// Gives each value a readable path, such as "seats[0].money", for comparing two states. mPath and
// mIndex grow and shrink together, one entry per open container.
class Flattener {
public:
    static constexpr bool kReads = false;
    static int Version() { return kDigestVersion; }
    using Fields = std::vector<std::pair<std::string, std::string>>;
    explicit Flattener(Fields& out) : mOut(out) {}
    void OpenObject(const char* key) { Push(key); }
    void OpenArray(const char* key, int size) {
        Push(key);
        // The length goes ahead of the entries, so when two lists differ in size a comparison
        // meets that before any entry that only one of them has.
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
        // Taking an index also advances it, so Child must be called exactly once per array entry.
        return parent + "[" + std::to_string(mIndex.back()++) + "]";
    }
    void Push(const char* key) {
        // The path is built before anything is pushed, because Child reads the parent's path and
        // counts up the parent's index. The outermost object gets an empty path, which is why its
        // fields have no leading dot.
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

// Reads the canonical JSON form in the walk's own order, so it accepts exactly what JsonWriter
// writes. After the first fault it reads nothing more and keeps the fault.
class JsonReader {
public:
    static constexpr bool kReads = true;
    static int Version() { return kDigestVersion; }
    explicit JsonReader(std::string_view in) : mIn(in) {}

    void OpenObject(const char* key) { Open(key, '{'); }
    void CloseObject() { Close('}'); }
    void CloseArray() { Close(']'); }
    // Opens an array and counts its entries ahead (keys and values hold no brackets or commas).
    int OpenListRead(const char* key) {
        Open(key, '[');
        if (Failed()) return 0;
        // Looks ahead without moving mPos, so the entries are still there to be read. Only commas
        // at depth 0 separate entries: in [{"a":1,"b":2},{"a":3,"b":4}] the commas inside the
        // braces are passed over, the one between them counts, and the result is 2. An empty array
        // meets its bracket at once, with any still false, and gives 0.
        int depth = 0, count = 0;
        bool any = false;
        for (std::size_t i = mPos; i < mIn.size(); ++i) {
            const char c = mIn[i];
            if (c == '[' || c == '{') ++depth;
            if (c == ']' || c == '}') {
                if (depth == 0) return any ? count + 1 : 0;
                --depth;
            }
            if (c == ',' && depth == 0) ++count;
            any = true;
        }
        Fail("an array that does not close");
        return 0;
    }
    void Int(const char* key, int& value) {
        if (!Key(key)) return;
        const std::size_t start = mPos;
        bool negative = false;
        if (mPos < mIn.size() && mIn[mPos] == '-') {
            negative = true;
            ++mPos;
        }
        std::int64_t magnitude = 0;
        const std::size_t digits = mPos;
        // Stops taking digits once the magnitude has passed 2^31, so a long run of digits cannot
        // overflow the 64-bit value. Digits left over are caught by the check further down.
        while (mPos < mIn.size() && mIn[mPos] >= '0' && mIn[mPos] <= '9' && magnitude <= (std::int64_t{1} << 31)) {
            magnitude = magnitude * 10 + (mIn[mPos] - '0');
            ++mPos;
        }
        const std::size_t count = mPos - digits;
        // Written as AppendDecimal writes: no leading zeros, no "-0".
        const bool canonical = count > 0 && (mIn[digits] != '0' || count == 1) && !(negative && magnitude == 0);
        const std::int64_t v = negative ? -magnitude : magnitude;
        // The magnitude may reach 2147483648 because -2147483648 is a valid int; without the minus
        // sign the same digits are refused here. Going back to start makes the error point at the
        // beginning of the number.
        if (!canonical || v < INT32_MIN || v > INT32_MAX || (mPos < mIn.size() && mIn[mPos] >= '0' && mIn[mPos] <= '9')) {
            mPos = start;
            return Fail(std::string("no whole number for ") + Where(key));
        }
        value = static_cast<int>(v);
    }
    template <class B>
    void Bool(const char* key, B&& value) {
        if (!Key(key)) return;
        if (mIn.substr(mPos, 4) == "true") {
            value = true;
            mPos += 4;
        } else if (mIn.substr(mPos, 5) == "false") {
            value = false;
            mPos += 5;
        } else {
            Fail(std::string("no true or false for ") + Where(key));
        }
    }
    void ReadIds(const char* key, std::vector<int>& ids) {
        ids.resize(static_cast<std::size_t>(OpenListRead(key)));
        for (int& id : ids) Int("", id);
        CloseArray();
    }
    template <class Ids>
    void ReadIds(const char* key, IdList<Ids>& ids) {
        // Read into a plain vector first, since an IdList cannot be sized ahead and takes ids only
        // through Add, which refuses one that is out of range or repeated.
        std::vector<int> read;
        ReadIds(key, read);
        ids = {};
        for (int id : read) {
            if (!Failed() && !ids.Add(id)) return Fail(std::string("id ") + std::to_string(id) + " out of range or listed twice in " + key);
        }
    }
    // Whether the key comes next in the object being read.
    bool Next(const char* key) const {
        if (Failed()) return false;
        // The comma belongs to the expected text unless the object has had no entry yet. Nothing
        // is consumed, so Key still reads the comma and the key afterwards. mPos only moves past
        // characters that were matched, so it never exceeds the text's length and substr cannot
        // throw.
        std::string expected = mFirst.empty() || mFirst.back() ? "\"" : ",\"";
        expected += key;
        expected += "\":";
        return mIn.substr(mPos, expected.size()) == expected;
    }
    bool Failed() const { return !mError.empty(); }
    // After the walk: the whole text read, and nothing after it.
    std::string Finish() {
        if (!Failed() && mPos != mIn.size()) Fail("text after the state");
        return mError;
    }

private:
    // Does nothing after a fault. Walk has no early exit, so the rest of it still runs after an
    // error, and the reading methods must each turn into no-ops.
    bool Expect(char c, const std::string& what) {
        if (Failed()) return false;
        if (mPos < mIn.size() && mIn[mPos] == c) {
            ++mPos;
            return true;
        }
        Fail("expected " + what);
        return false;
    }
    // The comma before every entry but a container's first, then the key inside an object.
    bool Key(const char* key) {
        if (Failed()) return false;
        if (!mFirst.empty()) {
            if (!mFirst.back() && !Expect(',', std::string("a comma before ") + Where(key))) return false;
            mFirst.back() = false;
        }
        if (!*key) return true;
        const std::string quoted = std::string("\"") + key + "\":";
        if (mIn.substr(mPos, quoted.size()) != quoted) {
            Fail(std::string("expected the key \"") + key + "\"");
            return false;
        }
        mPos += quoted.size();
        return true;
    }
    void Open(const char* key, char bracket) {
        if (!Key(key) || !Expect(bracket, std::string("'") + bracket + "' for " + Where(key))) return;
        // Pushed only once the bracket was read, and popped in Close only after its bracket was
        // read. After a fault neither happens, so the stack cannot be popped when empty.
        mFirst.push_back(true);
    }
    void Close(char bracket) {
        if (!Expect(bracket, std::string("'") + bracket + "'")) return;
        mFirst.pop_back();
    }
    static std::string Where(const char* key) { return *key ? std::string("\"") + key + "\"" : std::string("an entry"); }
    void Fail(std::string why) {
        // Later faults are only consequences of the first, so the first message and its position
        // are kept.
        if (Failed()) return;
        mError = why + " at character " + std::to_string(mPos);
    }

    std::string_view mIn;
    std::size_t mPos = 0;
    std::vector<bool> mFirst; // per open container: nothing read in it yet
    std::string mError;
};

// The standard offset basis and prime of 64-bit FNV-1a. Changing either changes every digest.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

} // namespace

// Moves a square between owners, keeping the square's mOwner and the seats' mDeeds in agreement.
// An owner that is no seat index is recorded on the square but gets no deed entry, which is how a
// square goes back to having no owning seat. A square out of range is ignored.
void MatchState::SetOwner(int square, int owner) {
    if (square < 0 || square >= static_cast<int>(mSquares.size())) return;
    const auto seat = [this](int who) {
        return who >= 0 && who < static_cast<int>(mSeats.size()) ? &mSeats[static_cast<std::size_t>(who)] : nullptr;
    };
    int& record = mSquares[static_cast<std::size_t>(square)].mOwner;
    // Setting the same owner again must change nothing: going on would move the deed to the end of
    // the seat's list, and with it change the digest.
    if (record == owner) return;
    // The old owner has to be looked up before record is overwritten, since record is a reference
    // into the square itself. Moving square 5 from seat 0 to seat 2 erases 5 from seat 0's list
    // and appends it to seat 2's.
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

// A state is returned only if the entire text was read without a fault; a partly filled one is
// dropped and the failure carries the first error.
Parsed<MatchState> MatchState::FromJson(std::string_view json) {
    MatchState s;
    JsonReader r(json);
    Walk(s, r);
    if (std::string why = r.Finish(); !why.empty()) return Parsed<MatchState>::Failure("not a match state: " + why);
    // The seat count is not in the text as a field of its own, so it is taken from the number of
    // seats read.
    s.mSeatCount = static_cast<int>(s.mSeats.size());
    return Parsed<MatchState>::Success(std::move(s));
}

// Appends to bytes without clearing them. The version comes first, so encodings of one state at
// two versions already differ in their first byte.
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
        // The cast to an unsigned byte matters where char is signed: a byte of 0xFF would
        // otherwise widen to all ones and disturb the upper bits, giving other digests than on
        // platforms with unsigned char. FNV-1a mixes the byte in before multiplying, and the
        // multiplication wraps modulo 2^64 by design.
        h ^= static_cast<std::uint8_t>(c);
        h *= kFnvPrime;
    }
    return h;
}

// Fills the digits from the right and keeps leading zeros, so the text is always 16 characters
// long: 255 gives "00000000000000ff".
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

// Names the first field, in walk order, on which two states disagree, for example "seats[0].money:
// 1500 != 1400", and returns an empty string when all fields match. Both are flattened at
// kDigestVersion.
std::string FirstDifference(const MatchState& a, const MatchState& b) {
    const auto fa = StateFields(a);
    const auto fb = StateFields(b);
    for (std::size_t i = 0; i < fa.size() && i < fb.size(); ++i) {
        if (fa[i] != fb[i]) {
            if (fa[i].first != fb[i].first) return fa[i].first + " against " + fb[i].first;
            return fa[i].first + ": " + fa[i].second + " != " + fb[i].second;
        }
    }
    // Reached when all the shared fields match but one state has more of them, as when only one
    // has a pot, which comes last in the walk.
    if (fa.size() != fb.size()) return "the states have different shapes";
    return {};
}

} // namespace Quarn::Vexil::Tollaro
