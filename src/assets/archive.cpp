/*
 * Reads the game's resource archive: ReadCatalog checks the header line, unpacks the catalogue
 * into the globals and keeps the file open, and the fetch functions then cut byte ranges out of
 * the data area and inflate them. Offsets given to FetchEntry and FetchPackList count from
 * ArchiveDataStart, so a catalogue must have been read first, while picture locators carry offsets
 * from the start of the file. A picture passes through ReadRange, InflateEntry,
 * ConvertArchivePicture and DecodeBitmap24 in turn.
 */
#include "assets/archive.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/game_state.h"
#include "app/main_form.h"
#include "platform/file_util.h"

namespace zmx {

std::vector<std::string> CatalogLines;
std::vector<std::string> CatalogOwners;
int32_t CatalogCount;
int64_t ArchiveDataStart;

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForReading(const std::string& path) { return FilePtr(std::fopen(path.c_str(), "rb")); }

// The archive whose catalogue was read, held open until the run ends, so
// that every later read comes from the same file as the catalogue even when
// resource.dat is replaced or removed meanwhile (an upgrade of the package
// swaps the file under a running game).
struct HeldArchive {
  std::string path;
  FilePtr file;
};
HeldArchive held;

// The held archive when it is the one of the current game folder; otherwise
// the file at that path, opened into `opened` for this one read.
std::FILE* ArchiveForReading(FilePtr& opened) {
  const std::string path = GamePath(kArchiveFileName);
  if (held.file && held.path == path) return held.file.get();
  opened = OpenForReading(path);
  return opened.get();
}

bool ArchiveHeld() { return held.file && held.path == GamePath(kArchiveFileName); }

int64_t FileSize(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  return size < 0 ? -1 : int64_t(size);
}

// Reads up to `size` bytes at `offset` in blocks of 65,536, stopping at the
// end of the file. nullopt when the offset lies outside the file.
std::optional<std::vector<uint8_t>> ReadRange(int64_t offset, int64_t size) {
  FilePtr opened;
  std::FILE* const f = ArchiveForReading(opened);
  if (!f) return std::nullopt;
  const int64_t fileSize = FileSize(f);
  // An offset equal to the file size passes and gives an empty result. A range that starts inside
  // the file but runs past its end is not refused either: the bytes up to the end are returned,
  // and Inflate has to notice that the stream is cut short.
  if (offset < 0 || size < 0 || fileSize < 0 || offset > fileSize) return std::nullopt;
  if (std::fseek(f, long(offset), SEEK_SET) != 0) return std::nullopt;
  std::vector<uint8_t> out;
  std::vector<uint8_t> block(kArchiveBlock);
  int64_t remaining = size;
  while (remaining > 0) {
    const size_t want = size_t(std::min<int64_t>(remaining, int64_t(kArchiveBlock)));
    const size_t got = std::fread(block.data(), 1, want, f);
    out.insert(out.end(), block.begin(), block.begin() + long(got));
    remaining -= int64_t(want);
    if (got < want) break;
  }
  return out;
}

}  // namespace

// The mask makes any int acceptable, and the factor keeps the result inside a byte: 31 gives
// 255.13, rounded to 255, and 16 gives 131.68, rounded to 132.
uint8_t ScaleChannel(int v5) { return uint8_t(std::lround((v5 & 31) * 8.23)); }

std::string GetField(std::string_view line, int n) {
  if (n < 1) return {};
  int field = 1;
  size_t start = 0;
  // Runs one step past the last character so that the end of the line closes the last field as a
  // comma would. For "a,b,c" and n = 2, the comma at 1 sets start to 2 and the comma at 3 returns
  // "b".
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ',') {
      if (field == n) return std::string(line.substr(start, i - start));
      ++field;
      start = i + 1;
    }
  }
  return {};
}

std::vector<std::string> SplitCrLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') continue;
    if (c == '\r') {
      if (!current.empty()) lines.push_back(std::move(current));
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  // A last line closed by the end of the text counts; one whose last byte
  // is LF was never closed and is lost.
  if (!current.empty() && text.back() != '\n') lines.push_back(std::move(current));
  return lines;
}

// Takes the whole input at once and collects the output block by block until the stream ends, an
// error shows up or maxOutput bytes are reached. Reaching the limit counts as success, so a caller
// that must tell a cut result from a whole one has to ask for one byte more than it accepts, as
// InflateEntry does.
std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size, size_t maxOutput) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = uInt(size);
  std::vector<uint8_t> out;
  std::vector<uint8_t> block(kArchiveBlock);
  int rc = Z_OK;
  while (out.size() < maxOutput) {
    const size_t want = std::min(kArchiveBlock, maxOutput - out.size());
    zs.next_out = block.data();
    zs.avail_out = uInt(want);
    rc = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = want - zs.avail_out;
    out.insert(out.end(), block.begin(), block.begin() + long(produced));
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) break;
    if (produced == 0 && zs.avail_in == 0) {
      rc = Z_DATA_ERROR;  // the input ended inside the stream
      break;
    }
  }
  inflateEnd(&zs);
  // Z_OK can remain here only when the loop ended at the output limit. Any other code but
  // Z_STREAM_END gives nullopt, and the part inflated so far is thrown away.
  if (rc != Z_OK && rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// Works on local variables until every check has passed and sets the globals and the held file
// only at the end, so a failed read leaves the earlier catalogue and its open file in use
// together.
CatalogResult ReadCatalog() {
  const std::string path = GamePath(kArchiveFileName);
  if (!FileExists(path)) return CatalogResult::NotFound;
  FilePtr f = OpenForReading(path);
  if (!f) return CatalogResult::NotFound;

  // The first line, read as text: up to CR or LF.
  std::string first;
  for (int c; (c = std::fgetc(f.get())) != EOF && c != '\r' && c != '\n';) {
    first.push_back(char(c));
    // One character too many already settles the comparison below, so a file without a line end
    // near its start is not read whole into memory.
    if (first.size() > kArchiveHeader.size()) break;
  }
  if (first != kArchiveHeader) return CatalogResult::Corrupted;

  const int64_t h = int64_t(kArchiveHeader.size());
  uint8_t lengthBytes[2];
  if (std::fseek(f.get(), long(h + 2), SEEK_SET) != 0 || std::fread(lengthBytes, 1, 2, f.get()) != 2)
    return CatalogResult::Corrupted;
  const int64_t length = lengthBytes[0] | (lengthBytes[1] << 8);
  std::vector<uint8_t> packed(static_cast<size_t>(length));
  if (std::fread(packed.data(), 1, packed.size(), f.get()) != packed.size())
    return CatalogResult::Corrupted;
  auto text = Inflate(packed.data(), packed.size(), kArchiveBlock);
  if (!text) return CatalogResult::Corrupted;

  CatalogLines = SplitCrLines(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  CatalogCount = int32_t(CatalogLines.size());
  CatalogOwners.assign(CatalogLines.size(), std::string());
  // Header, two line-end bytes, two length bytes, packed catalogue: with the 22-byte header and a
  // length of 300 the data area starts at 326.
  ArchiveDataStart = h + length + 4;
  held.path = path;
  held.file = std::move(f);
  return CatalogResult::Ok;
}

void CloseArchive() {
  held.file.reset();
  held.path.clear();
}

bool ArchiveDigest(uint32_t& crc, uint32_t& bytes) {
  if (!held.file || std::fseek(held.file.get(), 0, SEEK_SET) != 0) return false;
  uLong sum = crc32(0L, Z_NULL, 0);
  uint64_t total = 0;
  std::vector<uint8_t> block(1 << 16);
  for (size_t n; (n = std::fread(block.data(), 1, block.size(), held.file.get())) > 0;) {
    sum = crc32(sum, block.data(), uInt(n));
    total += n;
  }
  if (std::ferror(held.file.get()) || total > UINT32_MAX) return false;
  crc = uint32_t(sum);
  bytes = uint32_t(total);
  return true;
}

namespace {

// Inflates a whole entry, refusing one that grows past kMaxEntryBytes.
std::optional<std::vector<uint8_t>> InflateEntry(const std::vector<uint8_t>& packed) {
  // The extra byte separates an entry of exactly 33,554,432 bytes, which is accepted, from a
  // longer one, which would otherwise be cut at the limit and look complete.
  auto out = Inflate(packed.data(), packed.size(), kMaxEntryBytes + 1);
  if (out && out->size() > kMaxEntryBytes) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> FetchEntry(int64_t offset, int64_t size) {
  auto packed = ReadRange(ArchiveDataStart + offset, size);
  if (!packed) return std::nullopt;
  return InflateEntry(*packed);
}

std::optional<std::string> FetchPackList(int64_t offset, int64_t size) {
  auto packed = ReadRange(ArchiveDataStart + offset, size & 0xFFFF);
  if (!packed) return std::nullopt;
  auto text = Inflate(packed->data(), packed->size(), kArchiveBlock);
  if (!text) return std::nullopt;
  return std::string(text->begin(), text->end());
}

// Copies the 54-byte header, then turns each pixel into three bytes. In both depths the colour
// sits in the first two bytes as three 5-bit channels, lowest bits first; a 24-bit source merely
// has a third byte per pixel, which is skipped.
std::optional<std::vector<uint8_t>> ConvertArchivePicture(const std::vector<uint8_t>& in) {
  constexpr size_t kHeader = 54;
  if (in.size() < kHeader || in[0] != 'B' || in[1] != 'M') return std::nullopt;
  const int bits = in[28];
  if (bits != 16 && bits != 24) return std::nullopt;
  const size_t pixelBytes = bits == 24 ? 3 : 2;

  std::vector<uint8_t> out(in.begin(), in.begin() + kHeader);
  if (bits == 16) {
    uint32_t s = uint32_t(in[2]) | uint32_t(in[3]) << 8 | uint32_t(in[4]) << 16 | uint32_t(in[5]) << 24;
    // 56 equals the header plus the two zero bytes added at the end; the rest grows from two to
    // three bytes per pixel. A stored size of 88 becomes (32 / 2) * 3 + 56 = 104. Values below 56
    // stay as they are, since the unsigned subtraction would wrap around.
    s = s >= 56 ? ((s - 56) / 2) * 3 + 56 : s;
    out[28] = 24;
    for (int i = 0; i < 4; ++i) out[2 + i] = uint8_t(s >> (8 * i));
  }
  out.reserve(kHeader + (in.size() - kHeader) / pixelBytes * 3 + 2);

  // The pixel run is taken in blocks of 65,536 bytes; a pixel cut by a block
  // end is carried to the front of the next block.
  uint8_t carry[3];
  size_t carried = 0;
  for (size_t pos = kHeader; pos < in.size(); pos += kArchiveBlock) {
    const size_t end = std::min(in.size(), pos + kArchiveBlock);
    size_t i = pos;
    // A block is not a whole number of 3-byte pixels: 65,536 = 3 * 21,845 + 1, so the first full
    // block leaves one byte in `carry`, which takes two more from the next block. With 2-byte
    // pixels only an odd last byte is carried.
    if (carried) {
      while (carried < pixelBytes && i < end) carry[carried++] = in[i++];
      if (carried < pixelBytes) break;
      const unsigned v = carry[0] | (carry[1] << 8);
      out.push_back(ScaleChannel(v & 31));
      out.push_back(ScaleChannel((v >> 5) & 31));
      out.push_back(ScaleChannel((v >> 10) & 31));
      carried = 0;
    }
    for (; i + pixelBytes <= end; i += pixelBytes) {
      const unsigned v = in[i] | (in[i + 1] << 8);
      out.push_back(ScaleChannel(v & 31));
      out.push_back(ScaleChannel((v >> 5) & 31));
      out.push_back(ScaleChannel((v >> 10) & 31));
    }
    while (i < end) carry[carried++] = in[i++];
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::optional<Surface> DecodeBitmap24(const std::vector<uint8_t>& file) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24) return std::nullopt;
  auto le32 = [&](size_t o) {
    return int32_t(uint32_t(file[o]) | uint32_t(file[o + 1]) << 8 | uint32_t(file[o + 2]) << 16 |
                   uint32_t(file[o + 3]) << 24);
  };
  const uint32_t dataOffset = uint32_t(le32(10));
  const int32_t width = le32(18);
  int32_t height = le32(22);
  if (height == INT32_MIN) return std::nullopt;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return std::nullopt;
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  // The offset must be compared first, or the unsigned subtraction would wrap around. Dividing by
  // the stride then counts the complete rows, padding included, that the file still holds.
  if (dataOffset > file.size() || (file.size() - dataOffset) / stride < size_t(height)) return std::nullopt;
  Surface s(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = file.data() + dataOffset + stride * size_t(topDown ? y : height - 1 - y);
    uint32_t* dst = s.Row(y);
    for (int x = 0; x < width; ++x) dst[x] = Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  return s;
}

std::optional<Surface> LoadPictureFromArchive(const std::string& locator) {
  if (!ArchiveHeld() && !FileExists(GamePath(kArchiveFileName))) {
    if (MainForm) MainForm->P.messageBox.ShowError("Error", "Not found resource file \"\"!");
    return std::nullopt;
  }
  // "absoluteOffset/size,file.bmp"
  const size_t comma = locator.find(',');
  const std::string numbers = locator.substr(0, comma);
  const size_t slash = numbers.find('/');
  if (slash == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const std::string offText = numbers.substr(0, slash), sizeText = numbers.substr(slash + 1);
  const long long offset = std::strtoll(offText.c_str(), &end, 10);
  // strtoll leaves `end` at the closing zero byte for an empty text just as after a full parse, so
  // emptiness needs a test of its own.
  if (offText.empty() || *end) return std::nullopt;
  const long long size = std::strtoll(sizeText.c_str(), &end, 10);
  if (sizeText.empty() || *end) return std::nullopt;

  // The offset is already absolute, so ArchiveDataStart is not added. Negative numbers get through
  // the parsing and are refused by ReadRange.
  auto packed = ReadRange(offset, size);
  if (!packed) return std::nullopt;
  auto inflated = InflateEntry(*packed);
  if (!inflated) return std::nullopt;
  auto converted = ConvertArchivePicture(*inflated);
  if (!converted) return std::nullopt;
  return DecodeBitmap24(*converted);
}

}  // namespace zmx
