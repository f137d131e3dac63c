// The WebSocket pieces: the handshake key and the frame header reader.
#include "WebSocket.h"

#include <gtest/gtest.h>

using namespace server::ws;

// Tests the WebSocket helpers on byte strings in memory, with no server or socket. They cover the
// handshake key and its Base64 step, the reading of frame headers, and the removal of the payload
// mask.
TEST(WebSocket, AcceptKeyOfTheRfcExample) {
    EXPECT_EQ(AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_EQ(Base64("ab"), "YWI=");
    EXPECT_EQ(Base64("abc"), "YWJj");
}

TEST(WebSocket, HeadersAreReadOrRefused) {
    struct Case { std::string bytes; HeaderStatus status; std::uint64_t length; };
    // Explicit sizes keep the embedded zero bytes, and splitting the literals stops a hex escape
    // from swallowing the letters of the mask "abcd". In the second byte the top bit means masked
    // and the rest is the length: 0x85 gives 5, 0xFE (126) reads two more bytes, 01 00 = 256, and
    // 0xFF (127) reads eight. Ok needs only the header, not the payload.
    const Case cases[] = {
        {std::string("\x81\x85" "abcd", 6), HeaderStatus::Ok, 5},
        {std::string("\x81\xFE\x01\x00" "abcd", 8), HeaderStatus::Ok, 256},
        {std::string("\x81\xFF\0\0\0\0\0\x01\0\0" "abcd", 14), HeaderStatus::Ok, 65536},
        {std::string("\x81", 1), HeaderStatus::NeedMore, 0},
        {std::string("\x81\xFE\x01", 3), HeaderStatus::NeedMore, 0},
        {std::string("\xC1\x80" "abcd", 6), HeaderStatus::Bad, 0},  // reserved bit
        {std::string("\x83\x80" "abcd", 6), HeaderStatus::Bad, 0},  // opcode 3
        {std::string("\x09\x80" "abcd", 6), HeaderStatus::Bad, 0},  // fragmented ping
        {std::string("\x89\xFE\x00\x80" "abcd", 8), HeaderStatus::Bad, 0}, // ping over 125 bytes
        {std::string("\x81\xFF\x80\0\0\0\0\0\0\0" "abcd", 14), HeaderStatus::Bad, 0}, // top bit of a 64-bit length
    };
    for (const Case& c : cases) {
        FrameHeader h;
        EXPECT_EQ(ReadHeader(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), h), c.status);
        if (c.status == HeaderStatus::Ok) {
            EXPECT_EQ(h.mLength, c.length);
        }
    }
}

TEST(WebSocket, UnmaskAtAnyOffset) {
    const std::uint8_t mask[4] = {1, 2, 3, 4};
    // The text has 39 bytes, a multiple of neither 4 nor 8, so bytes are left over after whole
    // words.
    std::string text = "a message long enough for the word loop";
    std::string masked = text;
    for (std::size_t i = 0; i < masked.size(); ++i) masked[i] = static_cast<char>(masked[i] ^ mask[i & 3]);
    std::string whole = masked;
    Unmask(reinterpret_cast<std::uint8_t*>(whole.data()), whole.size(), mask);
    EXPECT_EQ(whole, text);
    std::string tail = masked.substr(3);
    // Offset 3 says where in the payload this piece begins: its first byte uses mask[3], the next
    // mask[0].
    Unmask(reinterpret_cast<std::uint8_t*>(tail.data()), tail.size(), mask, 3);
    EXPECT_EQ(tail, text.substr(3));
}
