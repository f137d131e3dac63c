#pragma once
// Devices on the in-process hub, ticked together in virtual time.
#include "sim/OnlineDevice.h"

#include "platform/sim/SimRoomHub.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class RoomFixture : public ::testing::Test {
protected:
    RoomFixture() { mHub.SetServicesDevices(false); }

    // The index is the vector size before the push, so Dev(i), Rooms(i) and mIndex agree, and
    // numbering restarts at 0 after mDevices is cleared.
    sim::OnlineDevice& AddDevice(std::uint32_t seed = 1,
                                 const std::function<void(PlatformServices&)>& configure = {}) {
        const int index = static_cast<int>(mDevices.size());
        mDevices.push_back(std::make_unique<sim::OnlineDevice>(mHub.AddDevice(), index, seed, std::string(), configure));
        return *mDevices.back();
    }
    sim::OnlineDevice& Dev(int i) { return *mDevices[static_cast<std::size_t>(i)]; }
    int Count() const { return static_cast<int>(mDevices.size()); }

    // One frame of every device (and of the people at them while mAutoplay holds).
    void Frame() {
        for (auto& d : mDevices) {
            sim::MatchmakerTimer(*d, mTime);
            if (mAutoplay && d->mRestartAt < 0) sim::Autoplay(*d); // nobody at a killed app
        }
        mHub.Tick(kDt);
        for (auto& d : mDevices) d->mPlatform.mLoop.Tick(kDt);
        mTime += kDt;
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += kDt) Frame();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 120) {
        for (double t = 0; t < seconds; t += kDt) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Search(sim::OnlineDevice& d, int seats) {
        d.mSearchStarted = mTime;
        d.Game().FindOnlineMatch(seats);
    }
    // Every device searches a room of `seats`, each once the one before is in a room.
    void Meet(int seats) {
        for (auto& d : mDevices) {
            Search(*d, seats);
            ASSERT_TRUE(RunUntil([&] { return d->Room().IsInRoom(); }, 10)) << "device " << d->mIndex << " found no room";
        }
    }
    bool AllStarted() {
        for (auto& d : mDevices) {
            if (d->Game().TurnsStarted() == 0) return false;
        }
        return true;
    }
    // The devices' played calls agree so far, each begun from the same state.
    void ExpectInStep() {
        for (int i = 1; i < Count(); ++i) {
            const std::size_t n = std::min(Dev(0).mCalls.size(), Dev(i).mCalls.size());
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_EQ(Dev(0).mCalls[k], Dev(i).mCalls[k]) << "call " << k << " of device " << i;
                ASSERT_EQ(Dev(0).mStates[k], Dev(i).mStates[k])
                    << "before call " << k << " (" << Dev(0).mCalls[k] << "): " << FirstDifference(Dev(0).mStates[k], Dev(i).mStates[k]);
            }
        }
    }
    platform::RoomService& Rooms(int i) { return *Dev(i).mApp->GetScene().Context().mRooms; }

    static constexpr double kDt = 1.0 / 60.0;
    // Declared before mDevices, so it is destroyed after the devices that were built on its
    // services.
    platform::sim::SimRoomHub mHub{0.02};
    std::vector<std::unique_ptr<sim::OnlineDevice>> mDevices;
    double mTime = 0;
    bool mAutoplay = false;
};

using Quarn::Vexil::Tollaro::FirstDifference;
