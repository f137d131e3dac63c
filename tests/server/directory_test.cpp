// The directory on its own: which room a random join or a join-or-create gets, and how much it
// looks at to find it.
#include "Directory.h"

#include <gtest/gtest.h>

namespace {

using server::Directory;
using server::DirectoryEntry;
using server::JoinOrCreate;
using server::Props;
using server::Reservation;
using server::ReserveError;

std::uint64_t gNextId = 1;

std::uint64_t Add(Directory& d, int max, Props lobby, int count = 1, const std::string& version = "v") {
    DirectoryEntry e;
    e.mRoomId = gNextId++;
    e.mVersion = version;
    e.mName = "room-" + std::to_string(e.mRoomId);
    e.mMaxMembers = max;
    e.mCount = count;
    e.mLobbyProps = std::move(lobby);
    EXPECT_TRUE(d.Create(e));
    return e.mRoomId;
}

std::uint64_t Random(Directory& d, int max, const Props& expected, const std::string& version = "v") {
    Reservation r;
    return d.ReserveRandom(version, max, expected, r) == ReserveError::None ? r.mRoomId : 0;
}

TEST(Directory, RandomJoinsMatchVersionSeatsAndEveryExpectedProperty) {
    enum Room { None = -1, Four, Two, Bare };
    struct Case { int max; Props expected; Room room; };
    const Case cases[] = {
        {4, {{"playercount", 4}}, Four},
        {0, {{"playercount", 4}}, Four},
        {3, {{"playercount", 4}}, None},
        {4, {{"playercount", std::string("4")}}, None}, // a string never equals the int
        {2, {{"playercount", 2}}, Two},                 // a subset of the room's lobby properties
        {2, {{"skin", std::string("Dravik")}, {"playercount", 2}}, Two},
        {2, {{"skin", std::string("Tollaro")}}, None},
        {3, {}, Bare},
        {3, {{"playercount", 3}}, None},                 // no lobby properties: never matched by a filter
        {5, {}, None},
    };
    for (const Case& c : cases) {
        Directory d; // each case on a fresh one: a match takes a seat
        const std::uint64_t rooms[] = {Add(d, 4, {{"playercount", 4}}), Add(d, 2, {{"playercount", 2}, {"skin", std::string("Dravik")}}),
                                       Add(d, 3, {})};
        Add(d, 4, {{"playercount", 4}}, 1, "another version");
        EXPECT_EQ(Random(d, c.max, c.expected), c.room == None ? 0 : rooms[c.room]) << "max " << c.max;
    }
}

TEST(Directory, FullClosedHiddenAndRemovedRoomsAreNotMatched) {
    Directory d;
    const Props kind = {{"playercount", 2}};
    auto room = Add(d, 2, kind);
    EXPECT_EQ(Random(d, 2, kind), room);
    EXPECT_EQ(Random(d, 2, kind), 0u) << "full once its second seat is reserved";
    d.Release(room);
    d.SetFlags(room, false, true);
    EXPECT_EQ(Random(d, 2, kind), 0u);
    d.SetFlags(room, true, false);
    EXPECT_EQ(Random(d, 2, kind), 0u);
    d.SetFlags(room, true, true);
    d.Remove(room);
    EXPECT_EQ(Random(d, 2, kind), 0u);
    EXPECT_EQ(d.RoomCount(), 0u);
}

TEST(Directory, TheFullestRoomOfAKindIsFilledFirst) {
    Directory d;
    const Props kind = {{"playercount", 4}};
    auto emptier = Add(d, 4, kind, 1);
    auto fuller = Add(d, 4, kind, 3);
    EXPECT_EQ(Random(d, 4, kind), fuller);
    EXPECT_EQ(Random(d, 4, kind), emptier);
    EXPECT_EQ(Random(d, 4, kind), emptier);
}

TEST(Directory, JoinOrCreateMakesOneRoomPerKindAndFillsIt) {
    struct Case { int seats; Props lobby; };
    const Case cases[] = {{2, {{"playercount", 2}}}, {4, {{"playercount", 4}}}, {6, {}}, {3, {{"a", 1}, {"b", std::string("x")}}}};
    for (const Case& c : cases) {
        Directory d;
        std::vector<std::uint64_t> rooms;
        for (int joiner = 0; joiner < c.seats * 5; ++joiner) {
            DirectoryEntry e;
            e.mRoomId = gNextId++;
            e.mVersion = "v";
            e.mMaxMembers = c.seats;
            e.mLobbyProps = c.lobby;
            Reservation r;
            JoinOrCreate result = d.ReserveOrCreate(e, true, r);
            EXPECT_EQ(result == JoinOrCreate::Created, joiner % c.seats == 0) << "joiner " << joiner;
            if (result == JoinOrCreate::Created) {
                EXPECT_FALSE(e.mName.empty());
                rooms.push_back(r.mRoomId);
            }
            EXPECT_EQ(r.mRoomId, rooms.back());
        }
        EXPECT_EQ(rooms.size(), 5u);
        // A random join of the same kind finds nothing: every room is full.
        EXPECT_EQ(Random(d, c.seats, c.lobby), 0u);
        // Without leave to create, a joiner is told there is no room.
        DirectoryEntry e;
        e.mRoomId = gNextId++;
        e.mVersion = "v";
        e.mMaxMembers = c.seats;
        e.mLobbyProps = c.lobby;
        Reservation r;
        EXPECT_EQ(d.ReserveOrCreate(e, false, r), JoinOrCreate::NoRoom);
    }
}

TEST(Directory, WorkPerJoinDoesNotGrowWithTheRooms) {
    Directory d;
    // Thousands of open rooms that a storm of random joins does not match, one kind and many.
    for (int i = 0; i < 3000; ++i) Add(d, 4, {{"playercount", 4}});
    for (int i = 0; i < 3000; ++i) Add(d, 4, {{"playercount", 4}, {"salt", i}});
    for (int i = 0; i < 1500; ++i) Add(d, 5, {{"a", 1}, {"c", i}});
    for (int i = 0; i < 1500; ++i) Add(d, 5, {{"b", 1}, {"c", i}});
    struct Case { int max; Props expected; bool joins; std::uint64_t mostExamined; };
    const Case cases[] = {
        {3, {{"playercount", 4}}, false, 0},
        {4, {{"playercount", 3}}, false, 0},
        {0, {{"playercount", 5}}, false, 0},
        {4, {{"playercount", 4}}, true, 1},
        {4, {{"playercount", 4}, {"salt", 2999}}, true, 1},
        {0, {{"salt", 7}}, true, 1},
        {4, {{"playercount", 4}, {"nothing", 1}}, false, 0},
        {5, {{"a", 1}, {"b", 1}}, false, Directory::kScanLimit}, // no kind has both, thousands have one
    };
    for (const Case& c : cases) {
        std::uint64_t before = d.KindsExamined();
        EXPECT_EQ(Random(d, c.max, c.expected) != 0, c.joins);
        EXPECT_LE(d.KindsExamined() - before, c.mostExamined);
    }
}

} // namespace
