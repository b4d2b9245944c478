// PNG files put together chunk by chunk, for data that claims more than it
// holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace png_chunks {

inline uint32_t Crc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk whose length field is `length` (normally the body's size).
inline std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& body, uint32_t length) {
    std::vector<uint8_t> out;
    Put32(out, length);
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Put32(out, Crc(typed.data(), typed.size()));
    return out;
}

inline std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& body) {
    return Chunk(type, body, static_cast<uint32_t>(body.size()));
}

inline std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colourType = 6) {
    std::vector<uint8_t> body;
    Put32(body, width);
    Put32(body, height);
    body.insert(body.end(), {depth, colourType, 0, 0, 0});
    return Chunk("IHDR", body);
}

inline std::vector<uint8_t> Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }

// A zlib stream of `bytes` zero bytes in stored blocks: what a few rows of
// black pixels with no filter compress to at worst.
inline std::vector<uint8_t> ZeroStream(size_t bytes) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t left = bytes;
    do {
        const size_t block = left < 65535 ? left : 65535;
        left -= block;
        out.push_back(left == 0 ? 1 : 0);
        out.push_back(static_cast<uint8_t>(block));
        out.push_back(static_cast<uint8_t>(block >> 8));
        out.push_back(static_cast<uint8_t>(~block));
        out.push_back(static_cast<uint8_t>(~block >> 8));
        out.insert(out.end(), block, 0);
    } while (left > 0);
    uint32_t a = 1, b = 0;  // Adler-32 of the zeros
    for (size_t i = 0; i < bytes; ++i) b = (b + a) % 65521;
    Put32(out, (b << 16) | a);
    return out;
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace png_chunks
