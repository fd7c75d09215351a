#pragma once
// Writing and reading resource.dat, and the manifest that describes one.
#include <filesystem>
#include <string>
#include <vector>

#include "bytes.h"
#include "picture.h"

namespace zmx::tools {

inline constexpr std::string_view kHeaderLine = "Tovrin's resource file";
inline constexpr size_t kMaxCatalogText = 65536;
inline constexpr size_t kMaxPackListPacked = 65535;
inline constexpr size_t kMaxPackListText = 65536;
inline constexpr size_t kMaxPictureBytes = 983140;  // the 3D loader's picture buffer

enum class EntryKind { Pack, Picture, Sound, Levels, Help, Music };
const char* KindName(EntryKind k);

struct ManifestEntry {
  EntryKind kind = EntryKind::Pack;
  std::string name;
  std::filesystem::path path;  // as written in the manifest, relative to its folder
  // pictures only
  int transparency = 0;  // 0 opaque, 1 magenta, 2 black, 3 cyan
  int tileSize = 32;
  int frameWidth = 0;  // 0: the whole width
  int frameHeight = 0;
  int form = 0;  // 16 or 24; 0 = 24 when the bitmap carries alpha, else 16
  int line = 0;  // manifest line number, for messages
};

struct Manifest {
  std::filesystem::path folder;
  std::vector<ManifestEntry> entries;
};

Result<Manifest> ParseManifest(std::string_view text, const std::filesystem::path& folder);
Result<Manifest> LoadManifest(const std::filesystem::path& file);
std::string FormatManifestLine(const ManifestEntry& e);

// Text entries are stored with CR LF line ends and a closed last line.
std::string ToCrLf(std::string_view text);

// Entry names of a pack list: lines split at CR or LF, trimmed, blank lines
// and ";" lines skipped.
std::vector<std::string> PackListNames(std::string_view text);

// Builds the whole archive in memory; every entry is read from disk and
// checked. Same manifest and files -> same bytes.
Result<Bytes> BuildArchive(const Manifest& m);

// ---- reading ----

// Field n (from 1) of a comma-separated line; no quoting, no trimming.
std::string Field(std::string_view line, int n);

struct CatalogEntry {
  std::string line;
  EntryKind kind = EntryKind::Pack;
  bool comment = false;
  std::string name;  // field 1, trimmed
  std::string file;  // field 2, trimmed
  long long offset = -1;
  long long size = -1;
};

struct Archive {
  Bytes bytes;
  size_t dataStart = 0;
  std::vector<CatalogEntry> catalog;

  // The raw stream of an entry; fails when the range lies outside the file.
  Result<Bytes> Raw(const CatalogEntry& e) const;
  Result<Bytes> Fetch(const CatalogEntry& e) const;
  const CatalogEntry* Find(std::string_view name) const;  // trimmed field 1, exact
};

// Splits the catalogue text as the game does: CR ends a line, LF ignored, the
// last line may end at the end, empty lines dropped.
std::vector<std::string> SplitCatalogText(std::string_view text);
EntryKind ClassifyLine(std::string_view line, bool* comment);

Result<Archive> ReadArchive(Bytes bytes);
Result<Archive> LoadArchive(const std::filesystem::path& file);

}  // namespace zmx::tools
