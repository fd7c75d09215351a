#pragma once
// The resource archive "resource.dat": header line, compressed catalogue,
// and a data area of zlib streams.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace zmx {

inline constexpr const char* kArchiveFileName = "resource.dat";
inline constexpr std::string_view kArchiveHeader = "Tovrin's resource file";
inline constexpr size_t kArchiveBlock = 65536;
// An entry that inflates to more than this counts as damaged: the largest
// picture of the game is well under 1 MiB, and a damaged stream must not
// be able to make the reader allocate gigabytes.
inline constexpr size_t kMaxEntryBytes = size_t{32} << 20;

extern std::vector<std::string> CatalogLines;
extern std::vector<std::string> CatalogOwners;  // pack that holds each line's entry; "" = none
extern int32_t CatalogCount;
extern int64_t ArchiveDataStart;

enum class CatalogResult { Ok, NotFound, Corrupted };

// Checks resource.dat and reads its catalogue into CatalogLines. On failure
// the catalogue is left as it was. On success the file stays open, and every
// later read of the game folder's archive comes from that open file until
// CloseArchive (or the next catalogue read): the catalogue and the data
// always belong together, whatever happens to the file on disk meanwhile.
CatalogResult ReadCatalog();
// Closes the archive held open by ReadCatalog.
void CloseArchive();

// The CRC-32 and size of the archive held open by ReadCatalog (machines
// compare them before playing together); false when none is open or it
// cannot be read whole.
bool ArchiveDigest(uint32_t& crc, uint32_t& bytes);

// Field n (from 1) of a comma-separated line; no quoting, no trimming;
// empty when the line has fewer fields.
std::string GetField(std::string_view line, int n);

// Splits text into lines the way the catalogue and the pack lists are
// split: CR ends a line, LF is ignored, the last line may end without CR,
// empty lines are dropped; a last line whose final byte is LF is lost.
std::vector<std::string> SplitCrLines(std::string_view text);

// The inflated bytes of an entry (offset relative to ArchiveDataStart,
// size of the compressed stream). nullopt when the file is missing, the
// range lies outside it, the stream does not inflate or it inflates to
// more than kMaxEntryBytes.
std::optional<std::vector<uint8_t>> FetchEntry(int64_t offset, int64_t size);

// A pack list: compressed size taken as 16 bits, one inflate of at most
// 65,536 bytes of output.
std::optional<std::string> FetchPackList(int64_t offset, int64_t size);

// Inflates a zlib stream, giving up after maxOutput bytes of output
// (the rest is ignored). nullopt when the stream is damaged.
std::optional<std::vector<uint8_t>> Inflate(const uint8_t* data, size_t size, size_t maxOutput);

// Converts an inflated picture entry (a 16- or 24-bit bitmap in the
// archive's colour form) into an ordinary 24-bit bitmap file, processing
// the pixel run in blocks of 65,536 bytes. nullopt for a bitmap it cannot
// read.
std::optional<std::vector<uint8_t>> ConvertArchivePicture(const std::vector<uint8_t>& inflated);

// Decodes an ordinary uncompressed 24-bit bitmap file (bottom row first,
// rows padded to 4 bytes) into a surface.
std::optional<Surface> DecodeBitmap24(const std::vector<uint8_t>& file);

// The picture load of the graphics layer: "absoluteOffset/size,file.bmp".
// nullopt when the picture cannot be loaded: a damaged stream, a range
// outside the file, a locator that is not of that form, or a missing
// archive (none held open and none on disk), which is also reported in a
// message box. Entries over
// kMaxEntryBytes are refused as for FetchEntry.
std::optional<Surface> LoadPictureFromArchive(const std::string& locator);

// The scaled 8-bit value of a 5-bit channel: Round(v * 8.23).
uint8_t ScaleChannel(int v5);

}  // namespace zmx
