// Bytes as a short text a player can share: deflate and inflate (RFC 1951, raw, our own, so
// the window, the page and the tools make and read the same codes), CRC-32 and base64url.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lt {

using Bytes = std::vector<uint8_t>;

// A raw deflate stream of the bytes: one block of dynamic Huffman codes, or of the fixed ones
// where that is shorter. Any inflater reads it.
Bytes Deflate(const Bytes& data);

// Reads a raw deflate stream (any the format allows). Refuses a broken stream, bytes after its
// last block, and output beyond `maxOutput` bytes, with a reason.
struct Inflated {
    std::optional<Bytes> data;
    std::string error;
};
Inflated Inflate(const Bytes& stream, size_t maxOutput);

// The CRC-32 of zlib and PNG.
uint32_t Crc32(const uint8_t* data, size_t size);
inline uint32_t Crc32(const Bytes& data) { return Crc32(data.data(), data.size()); }

// Base64url without padding. Decoding refuses any other character, a length no encoding
// makes, and unused bits that are not zero: every text decodes to at most one byte string,
// so a changed character never reads as the same bytes.
std::string Base64UrlEncode(const Bytes& data);
std::optional<Bytes> Base64UrlDecode(const std::string& text);

}  // namespace lt
