// The relay's reading of a client's byte stream: the HTTP upgrade, then WebSocket frames
// (fragments, control frames, oversized and unmasked ones), delivered in pieces of a size the
// input chooses. The first byte is that size (0: all at once; larger when it would make more than
// 64 pieces); the rest is the stream, after a valid upgrade request unless it brings its own.
#include "ServerFuzz.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    // At most 64 pieces: past that an input costs more than it explores.
    const std::size_t piece = data[0] == 0 ? size : std::max<std::size_t>(data[0], stream.size() / 64 + 1);
    return fuzz::RunInput([&] {
        fuzz::Relay relay(1);
        if (stream.substr(0, 4) != "GET ") {
            relay.Send(0, fuzz::kUpgrade);
            FUZZ_CHECK(relay.At(0).mHttpDone, "a valid upgrade is answered");
        }
        for (std::size_t at = 0; at < stream.size() && !relay.At(0).mClosed; at += piece)
            relay.Send(0, stream.substr(at, piece));
    });
}
