#pragma once
// Byte buffers, little-endian helpers, whole-file reading and writing, zlib.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace zmx::tools {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
inline void PutText(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
inline uint32_t GetU16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t GetU32(const uint8_t* p) { return GetU16(p) | (GetU16(p + 2) << 16); }
inline int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }
inline void SetU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

Result<Bytes> ReadFile(const std::filesystem::path& path);
Status WriteFile(const std::filesystem::path& path, const Bytes& data);
Status WriteText(const std::filesystem::path& path, std::string_view text);

// zlib stream (RFC 1950) at a fixed compression level: the same input always
// gives the same bytes.
Bytes Deflate(const uint8_t* data, size_t size);
inline Bytes Deflate(const Bytes& b) { return Deflate(b.data(), b.size()); }
inline Bytes Deflate(std::string_view s) {
  return Deflate(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Inflates a whole zlib stream; fails on damaged data, on a stream that ends
// early, and when the output would pass maxOutput bytes.
Result<Bytes> Inflate(const uint8_t* data, size_t size, size_t maxOutput = size_t(64) << 20);
inline Result<Bytes> Inflate(const Bytes& b, size_t maxOutput = size_t(64) << 20) {
  return Inflate(b.data(), b.size(), maxOutput);
}

std::string Trim(std::string_view s);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
std::string Lower(std::string_view s);

}  // namespace zmx::tools
