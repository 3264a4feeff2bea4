// libFuzzer target: any bytes against the code readers: as the text of a code; as the deflated
// stream inside a level code of good format and checksum; as the binary form inside one; and
// as any code, a challenge's among them. Each is refused in one line or read as a level the loader accepted, whose
// text loads again; nothing crashes, leaks, reads beyond its input or runs away with memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "levels/challenge_code.h"
#include "levels/level_code.h"

namespace {

void Check(const lt::LevelCodeRead& read) {
    if (!read.load.level) {
        if (!read.load.error || read.load.error->Line().find('\n') != std::string::npos) __builtin_trap();
        if (!read.text.empty()) __builtin_trap();
        return;
    }
    if (!lt::ParseLevel(read.text, "again").level) __builtin_trap();
}

std::string Wrapped(const lt::Bytes& packed) {
    lt::Bytes bytes{lt::kLevelCodeFormat};
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    const uint32_t crc = lt::Crc32(bytes);
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return lt::Base64UrlEncode(bytes);
}

// The bytes as a whole code, format byte and all, with a good checksum.
std::string Checksummed(lt::Bytes bytes) {
    const uint32_t crc = lt::Crc32(bytes);
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return lt::Base64UrlEncode(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;  // longer than any code the reader reads
    const lt::Bytes bytes(data, data + size);
    Check(lt::ReadLevelCode(std::string(bytes.begin(), bytes.end())));
    Check(lt::ReadLevelCode(Wrapped(bytes)));
    Check(lt::ReadLevelCode(Wrapped(lt::Deflate(bytes))));
    // And as a code of either kind, a challenge's inside included.
    for (const std::string& code : {std::string(bytes.begin(), bytes.end()), Checksummed(bytes)}) {
        const lt::CodeOpened opened = lt::OpenCode(code, {});
        if (opened.level.has_value() == !opened.error.empty()) __builtin_trap();
        if (opened.error.find('\n') != std::string::npos) __builtin_trap();
    }
    const lt::Inflated back = lt::Inflate(lt::Deflate(bytes), size);
    if (!back.data || *back.data != bytes) __builtin_trap();
    return 0;
}
