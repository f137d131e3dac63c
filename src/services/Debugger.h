#pragma once
// Diagnostic lines sorted into eight colour-named channels; a line is written only when its
// channel is switched on. The colour names the channel, it does not tint the text.
#include "platform/ui/Toolkit.h"

#include <functional>
#include <string>
#include <string_view>

class Debugger {
public:
    using Color = platform::ui::Color;

    static constexpr Color Room{0.3f, 0.5f, 1.0f, 1.0f};
    static constexpr Color Queue{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Color GameEvent{0.5f, 1.0f, 0.5f, 1.0f};
    static constexpr Color AuctionEvent{0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr Color Features{0.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color UI{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static constexpr Color SpecialCard{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr Color AI{1.0f, 0.0f, 1.0f, 1.0f};

    // Process-wide switches, fixed when the program starts.
    static bool mEnableRoom;
    static bool mEnableQueue;
    static bool mEnableGameEvent;
    static bool mEnableAuctionEvent;
    static bool mEnableFeatures;
    static bool mEnableUI;
    static bool mEnableSpecialCard;
    static bool mEnableAI;

    // Where written lines go (the program's log). Without a sink lines are dropped.
    using Sink = std::function<void(std::string_view)>;
    explicit Debugger(Sink sink = {});

    // Logs each channel's own name on that channel, so the log shows which channels are on.
    void SetUp();

    static bool CanDisplayLog(Color color);
    void Log(std::string_view message, Color color) const;
    // Plain lines that belong to no channel.
    void LogPlain(std::string_view message) const;

    void SetSink(Sink sink) { mSink = std::move(sink); }

private:
    Sink mSink;
};
