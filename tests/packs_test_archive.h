#pragma once
// A writer of resource archives with typed entries for the pack tests: header line, CR LF,
// 16-bit catalogue length, zlib catalogue, zlib entries; and builders of the
// archive's 16- and 24-bit bitmaps.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace zmx::test {

using Bytes = std::vector<uint8_t>;

inline Bytes DeflateBytes(const Bytes& in) {
  uLongf size = compressBound(uLong(in.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, in.data(), uLong(in.size()), 9) != Z_OK) std::abort();
  out.resize(size);
  return out;
}

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// The 16-bit colour value of the archive from 5-bit channels.
constexpr uint16_t Color15(int r, int g, int b) { return uint16_t((r << 10) | (g << 5) | b); }

// A bitmap as stored in the archive: `colors` row by row from the top,
// `extra` (24-bit only) the third byte of each pixel.
inline Bytes ArchiveBitmap(int w, int h, const std::vector<uint16_t>& colors, int bits = 16,
                           const Bytes& extra = {}) {
  const uint32_t pixelBytes = bits == 24 ? 3 : 2;
  const uint32_t data = uint32_t(w * h) * pixelBytes;
  Bytes b = {'B', 'M'};
  Put32(b, 56 + data);  // headers, pixels and the 2 bytes at the end
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, uint32_t(bits));
  Put32(b, 0);
  Put32(b, data);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y * w + x);
      Put16(b, colors[i]);
      if (bits == 24) b.push_back(extra.empty() ? 255 : extra[i]);
    }
  }
  b.push_back(0);
  b.push_back(0);
  return b;
}

// A picture of one colour.
inline Bytes PlainBitmap(int w, int h, uint16_t color = Color15(31, 31, 31)) {
  return ArchiveBitmap(w, h, std::vector<uint16_t>(size_t(w * h), color));
}

class ArchiveWriter {
 public:
  std::string header = "Tovrin's resource file";

  // Appends a compressed entry to the data area; returns "offset,size".
  std::string AddStream(const Bytes& compressed) {
    const std::string where = std::to_string(data_.size()) + "," + std::to_string(compressed.size());
    data_.insert(data_.end(), compressed.begin(), compressed.end());
    return where;
  }
  std::string AddEntry(const Bytes& content) { return AddStream(DeflateBytes(content)); }

  void Line(const std::string& line) { lines_.push_back(line); }

  void Pack(const std::string& name, const std::string& listText) {
    Line(name + "," + name + ".txt," + AddEntry(Bytes(listText.begin(), listText.end())));
  }
  void Picture(const std::string& name, const Bytes& bmp, const std::string& code = "1",
               const std::string& frameW = "0", const std::string& frameH = "0") {
    Line(name + "," + name + ".bmp," + code + ",0,32," + frameW + "," + frameH + "," + AddEntry(bmp));
  }
  void Sound(const std::string& name, const Bytes& wav) { Line(name + "," + name + ".wav," + AddEntry(wav)); }
  void Level(const std::string& name, const std::string& text) {
    Line(name + ",levels.ini," + AddEntry(Bytes(text.begin(), text.end())));
  }

  std::string CatalogText() const {
    std::string t;
    for (const std::string& l : lines_) t += l + "\r\n";
    return t;
  }

  // Writes folder/resource.dat with the catalogue text given, or the lines.
  void Write(const std::filesystem::path& folder, const std::string* catalog = nullptr) const {
    const std::string packed = Deflate(catalog ? *catalog : CatalogText());
    Bytes file(header.begin(), header.end());
    file.push_back('\r');
    file.push_back('\n');
    Put16(file, uint32_t(packed.size()));
    file.insert(file.end(), packed.begin(), packed.end());
    file.insert(file.end(), data_.begin(), data_.end());
    std::ofstream(folder / "resource.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }

 private:
  std::vector<std::string> lines_;
  Bytes data_;
};

}  // namespace zmx::test
