#pragma once
// The WebSocket pieces the relay needs: the handshake key, server frame headers and an incremental
// reader of client frames. Our own framing (rather than a stream class) lets one encoded frame be
// shared by every member of a room and many frames go out in one gather write.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server::ws {

enum Opcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

std::string AcceptKey(std::string_view clientKey); // base64(sha1(key + GUID))
std::string Base64(std::string_view data);

// Appends a server (unmasked, final) frame header for a payload of `length` bytes.
void AppendHeader(std::string& out, Opcode op, std::size_t length);
std::string MakeFrame(Opcode op, std::string_view payload);
std::string MakeCloseFrame(std::uint16_t code, std::string_view reason);

struct FrameHeader {
    bool mFin = false;
    Opcode mOpcode = Text;
    bool mMasked = false;
    std::uint8_t mMask[4] = {0, 0, 0, 0};
    std::uint64_t mLength = 0;
    std::size_t mHeaderSize = 0;
};

enum class HeaderStatus { NeedMore, Ok, Bad };

// Reads a frame header from the start of data; Bad for reserved bits, unknown opcodes and
// malformed control frames.
HeaderStatus ReadHeader(const std::uint8_t* data, std::size_t size, FrameHeader& header);
void Unmask(std::uint8_t* data, std::size_t size, const std::uint8_t mask[4], std::size_t offset = 0);

} // namespace server::ws
