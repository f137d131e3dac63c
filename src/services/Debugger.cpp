/*
 * Filters diagnostic lines by channel and hands the accepted ones to the sink. A colour is looked
 * up in a fixed table that leads to that channel's static switch, so the switches are shared by
 * all Debugger objects while each has its own sink.
 */
#include "services/Debugger.h"

#include <array>

bool Debugger::mEnableRoom = true;
bool Debugger::mEnableQueue = true;
bool Debugger::mEnableGameEvent = true;
bool Debugger::mEnableAuctionEvent = true;
bool Debugger::mEnableFeatures = true;
bool Debugger::mEnableUI = false;
bool Debugger::mEnableSpecialCard = true;
bool Debugger::mEnableAI = true;

namespace {

struct Channel {
    const char* mName;
    Debugger::Color mColor;
    // A pointer rather than a copied value, so changing a switch later takes effect at once.
    bool* mFlag;
};

const std::array<Channel, 8>& Channels() {
    static const std::array<Channel, 8> channels = {{
        {"Room", Debugger::Room, &Debugger::mEnableRoom},
        {"Queue", Debugger::Queue, &Debugger::mEnableQueue},
        {"GameEvent", Debugger::GameEvent, &Debugger::mEnableGameEvent},
        {"AuctionEvent", Debugger::AuctionEvent, &Debugger::mEnableAuctionEvent},
        {"Features", Debugger::Features, &Debugger::mEnableFeatures},
        {"UI", Debugger::UI, &Debugger::mEnableUI},
        {"SpecialCard", Debugger::SpecialCard, &Debugger::mEnableSpecialCard},
        {"AI", Debugger::AI, &Debugger::mEnableAI},
    }};
    return channels;
}

} // namespace

Debugger::Debugger(Sink sink) : mSink(std::move(sink)) {}

void Debugger::SetUp() {
    // With the initial switches this writes seven names and leaves out "UI".
    for (const Channel& c : Channels()) Log(c.mName, c.mColor);
}

bool Debugger::CanDisplayLog(Color color) {
    // The first channel whose colour matches decides; an unknown colour is never shown.
    for (const Channel& c : Channels()) {
        if (c.mColor == color) return *c.mFlag;
    }
    return false;
}

void Debugger::Log(std::string_view message, Color color) const {
    if (CanDisplayLog(color) && mSink) mSink(message);
}

void Debugger::LogPlain(std::string_view message) const {
    // Skips the channel switches; the test remains because calling an empty std::function throws.
    if (mSink) mSink(message);
}
