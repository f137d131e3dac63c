#pragma once
// An in-process room service for tests and the simulator: several devices, each a real
// NetRoomService whose transport is the hub, so the same client code runs as against
// tollaro-server. The hub keeps the rooms, relays each room's calls in one order, and delivers
// every frame after the receiving device's delay (per-link FIFO) in virtual time, from Tick().
#include "platform/RoomService.h"
#include "platform/net/NetRoomService.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sim {

class SimRoomHub {
public:
    explicit SimRoomHub(double delaySeconds = 0.05);
    ~SimRoomHub();
    SimRoomHub(const SimRoomHub&) = delete;
    SimRoomHub& operator=(const SimRoomHub&) = delete;

    // A new device, owned by the hub; the reference lives as long as the hub.
    net::NetRoomService& AddDevice();

    // One-way delay of every link (device to hub and hub to device), or of one device's links.
    void SetDelay(double seconds);
    void SetDeviceDelay(const RoomService& device, double seconds);

    // Each message's one-way delay drawn from `source` (seconds) instead of the links' fixed ones;
    // every link stays first-in first-out. Unset: the fixed delays.
    void SetDelaySource(std::function<double()> source) { mDelaySource = std::move(source); }
    // Whether Tick() runs the devices' Service() (the default). A program whose devices service
    // themselves once a frame turns it off.
    void SetServicesDevices(bool services) { mServicesDevices = services; }

    // Advances virtual time: handles requests that have arrived, hands arrived frames to the
    // devices and runs their Service(), so listeners fire from here.
    void Tick(double dt);
    void RunFor(double seconds, double dt = 1.0 / 60.0);

    // A request as the device's connection would carry it, whatever the device's client would send
    // (tests play a modified client with it).
    void SendRaw(const RoomService& device, std::string text);

    // The device's connection breaks: it is told at once, the room after the usual delay. A new
    // connection it opens meanwhile is outside the room until it rejoins, as with the server.
    void Drop(const RoomService& device);

    // The seed of the hub's random stream: relayed values and rejoin tokens (reproducible runs).
    void SetSeed(std::uint64_t seed) { mRandom = seed; }
    // The next values drawn for calls, before the stream's own (tests that need a given roll).
    void QueueRand(std::uint64_t value) { mQueuedRand.push_back(value); }
    // As tollaro-server's --rejoin-grace-seconds, --room-log-bytes and --room-log-calls.
    void SetRejoinGrace(double seconds) { mGraceSeconds = seconds; }
    void SetLogBounds(std::size_t bytes, std::size_t calls) {
        mLogBytes = bytes;
        mLogCalls = calls;
    }
    // Calls a started room keeps for rejoins, and their bytes (0 for a room not found).
    std::size_t LogSize(const std::string& version, const std::string& room) const;

    double Time() const { return mTime; }
    std::size_t RoomCount() const { return mRooms.size(); }
    int MaxMembers() const { return mMaxMembers; }

private:
    class HubTransport;
    struct Device;
    struct Room;
    struct Member;
    struct Request {
        int mDevice = 0;
        std::uint64_t mGeneration = 0; // the connection it came on
        std::string mText;
        bool mIsClose = false;
    };

    Device* Find(const RoomService& device);
    void OnOpen(Device& d);
    void CloseLink(Device& d);
    void OnSend(Device& d, std::string text, bool isClose);
    void Deliver(Device& d, std::string frame);
    void DeliverClosed(Device& d, const std::string& why);
    void DeliverToMember(Device& d, const std::string& frame);
    void Handle(Device& d, const std::string& text);
    void Leave(Device& d, const char* cause);
    void Join(Device& d, Room& room);
    void Erase(Room& room, std::size_t index, const std::string& cause);
    void MoveMasterFrom(Room& room, std::size_t index);
    void Suspend(Room& room, Member& m, const char* cause);
    void ExpireSuspensions();
    void Rejoin(Device& d, const nlohmann::json& j);
    void Call(Device& d, Room& room, const nlohmann::json& j);
    void Log(Room& room, std::uint64_t seq, const std::string& frame, int only, int except);
    std::string Hex(std::size_t digits);
    nlohmann::json Joined(const Room& room, const Device& d, const char* event, const std::string& token) const;
    void Broadcast(Room& room, const std::string& frame, const Device* except = nullptr);
    std::string Fail(const char* ev, std::string_view code, const char* msg) const;

    double LinkDelay(const Device& d) const;

    double mTime = 0;
    double mDelay;
    std::function<double()> mDelaySource;
    bool mServicesDevices = true;
    int mMaxMembers = 6;
    std::uint64_t mOrder = 0;
    std::map<std::pair<double, std::uint64_t>, Request> mRequests;
    std::vector<std::unique_ptr<Device>> mDevices;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Room>> mRooms; // by version and name
    std::uint64_t mNextRoomName = 1;
    std::uint64_t mRandom = 1; // SplitMix64 state
    std::deque<std::uint64_t> mQueuedRand;
    double mGraceSeconds = 90;
    std::size_t mLogBytes = 2 * 1024 * 1024;
    std::size_t mLogCalls = 20000;
};

} // namespace platform::sim
