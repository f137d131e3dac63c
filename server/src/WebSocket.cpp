/*
 * Implements the WebSocket handshake answer and the framing of messages as plain functions over
 * byte buffers, with no state kept between calls. AcceptKey chains Sha1 and Base64 to turn the
 * client's key into the handshake reply. On the way out, MakeCloseFrame builds on MakeFrame, which
 * puts the bytes of AppendHeader before the payload. On the way in, ReadHeader decodes the start
 * of a buffer, and its length, header size and mask tell the caller which bytes to pass to Unmask.
 */
#include "WebSocket.h"

#include <array>
#include <cstring>

namespace server::ws {

namespace {
// 20 raw bytes; only the handshake key needs it.
std::string Sha1(std::string_view data) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string msg(data);
    // Taken from the input before padding, since the digest covers the original length in bits.
    std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    // Padding is a 0x80 byte, zeros up to 56 modulo 64, then the length as 8 big-endian bytes, so
    // the message ends on a 64-byte boundary. A 24-character key plus the 36-character GUID is 60
    // bytes: it grows to 61, then 120, then 128, which makes two chunks.
    msg += static_cast<char>(0x80);
    while (msg.size() % 64 != 56) msg += '\0';
    for (int i = 7; i >= 0; --i) msg += static_cast<char>((bits >> (i * 8)) & 0xFF);
    auto rol = [](std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
    for (std::size_t chunk = 0; chunk < msg.size(); chunk += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            // Read as unsigned bytes, because a plain char of 0x80 or more could be sign-extended
            // and spoil the bits above it.
            const auto* p = reinterpret_cast<const std::uint8_t*>(msg.data() + chunk + i * 4);
            w[i] = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
        }
        for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999u; }
            else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1u; }
            else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDCu; }
            else { f = b ^ c ^ d; k = 0xCA62C1D6u; }
            std::uint32_t t = rol(a, 5) + f + e + k + w[i];
            e = d; d = c; c = rol(b, 30); b = a; a = t;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
    }
    std::string out(20, '\0');
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<char>((h[i] >> (24 - j * 8)) & 0xFF);
    return out;
}
} // namespace

// Every 3 bytes become 4 characters; a rest of one or two bytes is padded with "=". The 20-byte
// digest gives six full groups (24 characters) and a rest of two bytes (three characters and one
// "="), 28 in all. Empty input gives an empty string.
std::string Base64(std::string_view data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        std::uint32_t v = (std::uint8_t(data[i]) << 16) | (std::uint8_t(data[i + 1]) << 8) | std::uint8_t(data[i + 2]);
        out += table[(v >> 18) & 63]; out += table[(v >> 12) & 63]; out += table[(v >> 6) & 63]; out += table[v & 63];
    }
    if (i + 1 == data.size()) {
        std::uint32_t v = std::uint8_t(data[i]) << 16;
        out += table[(v >> 18) & 63]; out += table[(v >> 12) & 63]; out += "==";
    } else if (i + 2 == data.size()) {
        std::uint32_t v = (std::uint8_t(data[i]) << 16) | (std::uint8_t(data[i + 1]) << 8);
        out += table[(v >> 18) & 63]; out += table[(v >> 12) & 63]; out += table[(v >> 6) & 63]; out += '=';
    }
    return out;
}

// The key is hashed as the text the client sent, without decoding its base64 first.
std::string AcceptKey(std::string_view clientKey) {
    std::string s(clientKey);
    s += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    return Base64(Sha1(s));
}

// Lengths below 126 fit the second byte; 126 and 127 there announce a 2-byte or 8-byte big-endian
// length. A text payload of 300 bytes gives 0x81, 0x7E, 0x01, 0x2C.
void AppendHeader(std::string& out, Opcode op, std::size_t length) {
    out += static_cast<char>(0x80 | op);
    if (length < 126) {
        out += static_cast<char>(length);
    } else if (length <= 0xFFFF) {
        out += static_cast<char>(126);
        out += static_cast<char>((length >> 8) & 0xFF);
        out += static_cast<char>(length & 0xFF);
    } else {
        out += static_cast<char>(127);
        for (int i = 7; i >= 0; --i) out += static_cast<char>((static_cast<std::uint64_t>(length) >> (i * 8)) & 0xFF);
    }
}

std::string MakeFrame(Opcode op, std::string_view payload) {
    std::string out;
    // Ten bytes is the longest unmasked header: two fixed bytes and an 8-byte length.
    out.reserve(payload.size() + 10);
    AppendHeader(out, op, payload.size());
    out.append(payload);
    return out;
}

std::string MakeCloseFrame(std::uint16_t code, std::string_view reason) {
    std::string payload;
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    // A control frame may carry at most 125 bytes, and the code takes two of them.
    payload.append(reason.substr(0, 123));
    return MakeFrame(Close, payload);
}

// Nothing is consumed: on NeedMore, call again from the same start once more bytes have arrived.
// Use the fields of h only after Ok, as the other results can leave it partly filled. A masked
// 300-byte frame has mHeaderSize 8: two fixed bytes, two of length and four of mask.
HeaderStatus ReadHeader(const std::uint8_t* data, std::size_t size, FrameHeader& h) {
    if (size < 2) return HeaderStatus::NeedMore;
    std::uint8_t b0 = data[0], b1 = data[1];
    if (b0 & 0x70) return HeaderStatus::Bad; // no extensions were negotiated
    h.mFin = (b0 & 0x80) != 0;
    std::uint8_t op = b0 & 0x0F;
    if (op != Continuation && op != Text && op != Binary && op != Close && op != Ping && op != Pong) return HeaderStatus::Bad;
    h.mOpcode = static_cast<Opcode>(op);
    h.mMasked = (b1 & 0x80) != 0;
    std::uint64_t len = b1 & 0x7F;
    std::size_t pos = 2;
    if (len == 126) {
        if (size < 4) return HeaderStatus::NeedMore;
        len = (std::uint64_t(data[2]) << 8) | data[3];
        pos = 4;
    } else if (len == 127) {
        if (size < 10) return HeaderStatus::NeedMore;
        len = 0;
        for (int i = 0; i < 8; ++i) len = (len << 8) | data[2 + i];
        // The protocol requires the top bit of a 64-bit length to be zero.
        if (len >> 63) return HeaderStatus::Bad;
        pos = 10;
    }
    // Control opcodes start at Close (8), so this one comparison covers Close, Ping and Pong.
    if (op >= Close && (!h.mFin || len > 125)) return HeaderStatus::Bad;
    if (h.mMasked) {
        if (size < pos + 4) return HeaderStatus::NeedMore;
        std::memcpy(h.mMask, data + pos, 4);
        pos += 4;
    }
    h.mLength = len;
    h.mHeaderSize = pos;
    return HeaderStatus::Ok;
}

// XORs in place, so a second pass would mask the data again. The offset is the position of data[0]
// within the payload, which lets a payload be unmasked in pieces: with offset 6 the first byte
// uses mask[2].
void Unmask(std::uint8_t* data, std::size_t size, const std::uint8_t mask[4], std::size_t offset) {
    std::size_t i = 0;
    // Word at a time once aligned to the mask phase; payloads are small but floods are not.
    if (offset % 4 == 0 && size >= 8) {
        std::uint32_t m;
        std::memcpy(&m, mask, 4);
        // Both halves hold the same four mask bytes in memory order, so the result doesn't depend
        // on the machine's byte order.
        std::uint64_t m8 = (std::uint64_t(m) << 32) | m;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, data + i, 8);
            v ^= m8;
            std::memcpy(data + i, &v, 8);
        }
    }
    for (; i < size; ++i) data[i] ^= mask[(offset + i) & 3];
}

} // namespace server::ws
