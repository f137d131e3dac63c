// The relay's handling of messages from three connected clients on two room threads: each input
// line is one text message, sent by the client its first character names ('0'..'2'; any other
// character: client 0), so rooms are created, joined across threads, changed, relayed to and left.
#include "ServerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    return fuzz::RunInput([&] {
        fuzz::Relay relay(3);
        for (std::size_t i = 0; i < relay.Size(); ++i) {
            relay.Send(i, fuzz::kUpgrade);
            FUZZ_CHECK(relay.At(i).mHttpDone, "a valid upgrade is answered");
        }
        while (!rest.empty()) {
            const std::size_t eol = rest.find('\n');
            std::string_view line = rest.substr(0, eol);
            rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
            std::size_t client = 0;
            if (!line.empty() && line[0] >= '0' && line[0] <= '2') {
                client = static_cast<std::size_t>(line[0] - '0');
                line.remove_prefix(1);
            }
            if (!relay.At(client).mClosed) relay.Send(client, fuzz::ClientFrame(server::ws::Text, line));
        }
    });
}
