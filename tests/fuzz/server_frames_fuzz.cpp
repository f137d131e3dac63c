// The relay's reading of a client's byte stream: the HTTP upgrade, then WebSocket frames
// (fragments, control frames, oversized and unmasked ones), delivered in pieces of a size the
// input chooses. The first byte is that size (0: all at once; larger when it would make more than
// 64 pieces); the rest is the stream, after a valid upgrade request unless it brings its own.
// The server's clock moves on kStepMs after each piece, and a message left unfinished for longer
// than the frame timeout must have closed the connection by then.
#include "ServerFuzz.h"

#include <algorithm>

namespace {

constexpr int kStepMs = 700;

// What of the client's stream is unfinished, read from the client's own frames: a frame not yet
// whole, or a fragmented data message not yet ended.
class Unfinished {
public:
    // Takes the next bytes; whether a data message ended among them.
    bool Add(std::string_view bytes) {
        mPending.append(bytes);
        bool ended = false;
        for (;;) {
            server::ws::FrameHeader h;
            const auto* p = reinterpret_cast<const std::uint8_t*>(mPending.data());
            const auto status = server::ws::ReadHeader(p, mPending.size(), h);
            if (status != server::ws::HeaderStatus::Ok) break; // a bad one closes the connection
            if (mPending.size() - h.mHeaderSize < h.mLength) break;
            if (h.mOpcode < server::ws::Close) {
                mOpen = !h.mFin;
                ended = ended || h.mFin;
            }
            mPending.erase(0, h.mHeaderSize + static_cast<std::size_t>(h.mLength));
        }
        return ended;
    }
    bool Any() const { return mOpen || !mPending.empty(); }

private:
    std::string mPending;
    bool mOpen = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    // At most 64 pieces: past that an input costs more than it explores.
    const std::size_t piece = data[0] == 0 ? size : std::max<std::size_t>(data[0], stream.size() / 64 + 1);
    return fuzz::RunInput([&] {
        fuzz::Relay relay(1);
        const bool framesOnly = stream.substr(0, 4) != "GET ";
        if (framesOnly) {
            relay.Send(0, fuzz::kUpgrade);
            FUZZ_CHECK(relay.At(0).mHttpDone, "a valid upgrade is answered");
        }
        Unfinished unfinished;
        std::int64_t since = 0; // when the unfinished message began, by the server's clock (ns)
        for (std::size_t at = 0; at < stream.size() && !relay.At(0).mClosed && relay.ServerConnections() > 0; at += piece) {
            const std::string_view bytes = stream.substr(at, piece);
            relay.Send(0, bytes);
            if (!framesOnly) continue;
            const bool ended = unfinished.Add(bytes);
            if (!unfinished.Any()) since = 0;
            else if (ended || !since) since = server::NowNs(); // the server read it a moment before
            const std::int64_t swept = relay.Advance(kStepMs);
            FUZZ_CHECK(relay.At(0).mClosed || relay.ServerConnections() == 0 || !since || swept - since <= std::int64_t{relay.Cfg().mFrameTimeoutMs} * 1'000'000,
                       "an unfinished message is cut at the frame timeout");
        }
    });
}
