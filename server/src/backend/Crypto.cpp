/*
 * Makes random identifiers and hashes as printable text. Both random functions fill a buffer
 * through Fill() and then encode it, while Sha256Hex() encodes an OpenSSL digest. A failure comes
 * back as an empty string, not an exception, so callers must check for it.
 */
#include "Crypto.h"

#include <openssl/evp.h>

#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace server::backend {

namespace {

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// until all n are there. On false the buffer may be partly filled.
bool Fill(unsigned char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::getrandom(out + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::string RandomToken(std::size_t bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> raw(bytes);
    if (!Fill(raw.data(), raw.size())) return {};
    std::string out;
    // Four characters for three bytes, rounded up: 16 bytes give (64 + 2) / 3 = 22.
    out.reserve((bytes * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes; i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes from the top: 4D 61 6E becomes
        // "TWFu".
        unsigned v = (raw[i] << 16) | (raw[i + 1] << 8) | raw[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += alphabet[(v >> k) & 63];
    }
    // One byte left over gives two characters and two bytes give three; the unused low bits are
    // zero.
    if (bytes - i == 1) {
        unsigned v = raw[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (bytes - i == 2) {
        unsigned v = (raw[i] << 16) | (raw[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

std::string RandomHex(std::size_t bytes) {
    static const char hex[] = "0123456789abcdef";
    std::vector<unsigned char> raw(bytes);
    if (!Fill(raw.data(), raw.size())) return {};
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string Sha256Hex(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    std::string out;
    out.reserve(length * 2);
    // The buffer fits the largest digest, but only length bytes are set, 32 for SHA-256.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

} // namespace server::backend
