/*
 * Packs the files listed in a text manifest into one archive and reads such archives back. For
 * writing, LoadManifest passes the text to ParseManifest, and BuildArchive encodes, checks and
 * compresses the entries in manifest order. The result is a header line with CR LF, a 16-bit
 * length, the compressed catalogue and then the compressed entries end to end. For reading,
 * ReadArchive unpacks the catalogue only, and Find and Fetch get at single entries later. A
 * catalogue line does not store its kind: ClassifyLine works it out from the name and file name,
 * so ParseManifest refuses entries that would be taken for another kind.
 */
#include "archive.h"

#include "png.h"

#include <charconv>
#include <map>
#include <set>
#include <sstream>

namespace zmx::tools {

// These words must match the keys of kKinds in ParseManifest, or a line written by
// FormatManifestLine could not be parsed again.
const char* KindName(EntryKind k) {
  switch (k) {
    case EntryKind::Pack: return "pack";
    case EntryKind::Picture: return "picture";
    case EntryKind::Sound: return "sound";
    case EntryKind::Levels: return "levels";
    case EntryKind::Help: return "help";
    case EntryKind::Music: return "music";
  }
  return "?";
}

namespace {

// The whole string must be a number: "12x", "+5" and " 5" fail, while "-5" passes, so callers
// check the range. Use out only on success, since "12x" still writes 12 to it.
bool ParseInt(std::string_view s, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Splits at runs of spaces and tabs. There is no quoting, so a name or path in the manifest cannot
// contain a blank.
std::vector<std::string> Tokens(std::string_view line) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    // After trailing blanks i is already at the end, and without this test an empty token would be
    // added.
    if (j > i) t.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return t;
}

bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// The markers by which the game tells the kinds of catalogue lines apart.
std::string MarkerProblem(EntryKind kind, std::string_view line) {
  struct Marker {
    std::string_view text;
    EntryKind owner;
  };
  static const Marker kMarkers[] = {
      {".bmp", EntryKind::Picture}, {".wav", EntryKind::Sound}, {"levels.ini", EntryKind::Levels}, {".s3m", EntryKind::Music}};
  // An entry needs its own kind's marker and may carry no other, in its name as well as its file
  // name. A sound named "a.bmp" with file "a.wav" is refused, because ClassifyLine would see
  // ".bmp" first and call it a picture. The search is case-sensitive, so "a.WAV" does not count as
  // a sound. An empty result means no problem.
  for (const Marker& m : kMarkers) {
    bool has = Contains(line, m.text);
    if (m.owner == kind && !has) return "its catalogue line must contain \"" + std::string(m.text) + "\"";
    if (m.owner != kind && has) {
      return "its catalogue line would contain \"" + std::string(m.text) + "\", which marks a " +
             KindName(m.owner) + " entry";
    }
  }
  return {};
}

}  // namespace

// Turns a lone CR, a lone LF or a CR LF pair into one CR LF and makes sure the last line is ended:
// "a\nb" becomes "a\r\nb\r\n". Empty text stays empty.
std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Skips the LF of a CR LF pair, which would otherwise give a second line end.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

// Returns one trimmed name per line and leaves out blank lines and those starting with ';'. CR and
// LF each end a line, so a CR LF pair only adds an empty line, which is dropped.
std::vector<std::string> PackListNames(std::string_view text) {
  std::vector<std::string> names;
  std::string cur;
  auto close = [&] {
    std::string t = Trim(cur);
    if (!t.empty() && t[0] != ';') names.push_back(t);
    cur.clear();
  };
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      close();
    } else {
      cur += c;
    }
  }
  // Picks up a last line that has no line end.
  close();
  return names;
}

// The file name a catalogue line carries: for pictures always the source's
// stem with ".bmp", since the game picks the picture reader by that ending.
static std::string CatalogFileName(const ManifestEntry& e) {
  // The folder part is dropped, so "gfx/wall.png" is listed as "wall.bmp" if it is a picture.
  std::string file = e.path.filename().string();
  if (e.kind == EntryKind::Picture) file = e.path.stem().string() + ".bmp";
  return file;
}

// The reverse of ParseManifest for one entry. A form of 0 is left out, because the parser accepts
// only 16 or 24 there and takes a missing number as 0.
std::string FormatManifestLine(const ManifestEntry& e) {
  std::string s = std::string(KindName(e.kind)) + " " + e.name + " " + e.path.generic_string();
  if (e.kind == EntryKind::Picture) {
    s += " " + std::to_string(e.transparency) + " " + std::to_string(e.tileSize) + " " +
         std::to_string(e.frameWidth) + " " + std::to_string(e.frameHeight);
    if (e.form) s += " " + std::to_string(e.form);
  }
  return s;
}

// Stops at the first bad line and reports its number, counting blank and comment lines too. It
// checks the text alone; the files themselves are first opened in BuildArchive.
Result<Manifest> ParseManifest(std::string_view text, const std::filesystem::path& folder) {
  using R = Result<Manifest>;
  Manifest m;
  m.folder = folder;
  // Holds lower-case names, so "Wall" and "wall" count as the same entry.
  std::set<std::string> seen;
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    auto where = [&](const std::string& msg) { return R::Fail("manifest line " + std::to_string(lineNo) + ": " + msg); };
    std::vector<std::string> t = Tokens(line);
    static const std::map<std::string, EntryKind> kKinds = {
        {"pack", EntryKind::Pack},     {"picture", EntryKind::Picture}, {"sound", EntryKind::Sound},
        {"levels", EntryKind::Levels}, {"help", EntryKind::Help},       {"music", EntryKind::Music}};
    auto kind = kKinds.find(t[0]);
    if (kind == kKinds.end()) {
      return where("unknown kind '" + t[0] + "' (pack, picture, sound, levels, help or music)");
    }
    ManifestEntry e;
    e.kind = kind->second;
    e.line = lineNo;
    // A picture line has the kind, name, file and four numbers, with the form as an optional
    // eighth word. The other kinds have exactly three words.
    size_t want = e.kind == EntryKind::Picture ? 7 : 3;
    if (t.size() < want || t.size() > (e.kind == EntryKind::Picture ? 8u : 3u)) {
      return where(e.kind == EntryKind::Picture ? "expected: picture NAME FILE TRANSPARENCY TILE FRAME-WIDTH FRAME-HEIGHT [16|24]"
                                                : "expected: " + t[0] + " NAME FILE");
    }
    e.name = t[1];
    e.path = t[2];
    // Commas separate the catalogue's fields, so one inside a name would shift every field after
    // it, including the offset and size.
    if (e.name.find(',') != std::string::npos) return where("name '" + e.name + "' contains a comma");
    std::string file = e.path.filename().string();
    if (file.empty() || file.find(',') != std::string::npos) return where("file name '" + file + "' is empty or contains a comma");
    if (e.kind == EntryKind::Picture) {
      if (!EndsWithNoCase(file, ".bmp") && !EndsWithNoCase(file, ".png")) {
        return where("picture file '" + file + "' is neither .bmp nor .png");
      }
      // From here on the name is the one the catalogue will carry, so a .png source passes the
      // marker check below as ".bmp".
      file = CatalogFileName(e);
    }
    // ClassifyLine knows the help entry by this name alone, and music by its name together with
    // ".s3m".
    if (e.kind == EntryKind::Help && e.name != "help") return where("the help entry must be named 'help'");
    if (e.kind == EntryKind::Music && e.name != "music" && e.name.rfind("music_", 0) != 0) {
      return where("a music entry must be named 'music' (the shared module) or 'music_' and a word (a pack's own)");
    }
    if (e.kind == EntryKind::Picture) {
      // In order: transparency, tile size, frame width, frame height and form. The form stays 0
      // when it is not given, which lets BuildArchive choose.
      long long v[5] = {0, 0, 0, 0, 0};
      for (int i = 0; i < (t.size() == 8 ? 5 : 4); ++i) {
        if (!ParseInt(t[size_t(3 + i)], v[i]) || v[i] < 0 || v[i] > 65535) {
          return where("'" + t[size_t(3 + i)] + "' is not a number from 0 to 65535");
        }
      }
      if (v[0] > 3) return where("transparency code " + t[3] + " (0 opaque, 1 magenta, 2 black, 3 cyan)");
      // BuildArchive divides by the tile size, so 0 must not get through.
      if (v[1] < 1) return where("tile size must be at least 1");
      if (t.size() == 8 && v[4] != 16 && v[4] != 24) return where("picture form must be 16 or 24");
      e.transparency = int(v[0]);
      e.tileSize = int(v[1]);
      e.frameWidth = int(v[2]);
      e.frameHeight = int(v[3]);
      e.form = int(v[4]);
    }
    // Check the catalogue line this entry will get against the kind markers.
    std::string probe = e.name + "," + file;
    if (e.kind != EntryKind::Pack && e.kind != EntryKind::Help) {
      if (std::string p = MarkerProblem(e.kind, probe); !p.empty()) return where("entry '" + e.name + "': " + p);
    } else {
      // Packs have no marker of their own: a line without any marker is read as a pack, so one in
      // the name or file name would change its kind.
      for (std::string_view mk : {".bmp", ".wav", "levels.ini", ".s3m"}) {
        if (Contains(probe, mk)) return where("entry '" + e.name + "' must not contain \"" + std::string(mk) + "\"");
      }
    }
    if (!seen.insert(Lower(e.name)).second) return where("a second entry named '" + e.name + "'");
    m.entries.push_back(std::move(e));
  }
  if (m.entries.empty()) return R::Fail("manifest lists no entries");
  return m;
}

// Entry paths are taken relative to the folder of the manifest, not the current directory.
Result<Manifest> LoadManifest(const std::filesystem::path& file) {
  auto bytes = ReadFile(file);
  if (!bytes) return Result<Manifest>::Fail(bytes.error());
  std::string text(bytes->begin(), bytes->end());
  auto m = ParseManifest(text, file.parent_path());
  if (!m) return Result<Manifest>::Fail(file.string() + ": " + m.error());
  return m;
}

// Needs a manifest that has passed ParseManifest, since it relies on a tile size of at least 1 and
// on names without commas. The first failing entry ends the build, and no partial archive is
// returned.
Result<Bytes> BuildArchive(const Manifest& m) {
  using R = Result<Bytes>;
  // Used to check pack lists. The lookup is case-sensitive, so a pack list must spell names as the
  // manifest does.
  std::map<std::string, const ManifestEntry*> byName;
  for (const ManifestEntry& e : m.entries) byName[e.name] = &e;

  std::string catalog;
  Bytes data;
  for (const ManifestEntry& e : m.entries) {
    auto where = [&](const std::string& msg) {
      return R::Fail("manifest line " + std::to_string(e.line) + " (" + e.name + "): " + msg);
    };
    auto file = ReadFile(m.folder / e.path);
    if (!file) return where(file.error());
    Bytes content = std::move(*file);
    std::string fields;
    switch (e.kind) {
      case EntryKind::Picture: {
        auto img = EndsWithNoCase(e.path.string(), ".png") ? DecodePng(content) : DecodeBmp(content);
        if (!img) return where(img.error());
        // Form 24 forces the alpha form and 16 the plain one, even for a picture with alpha. With
        // 0 the picture decides.
        PictureForm form = e.form == 24 || (e.form == 0 && img->hasAlpha) ? PictureForm::Colour16Alpha : PictureForm::Colour16;
        // Without an alpha channel the top byte is set to 255, making each pixel opaque before
        // encoding.
        if (!img->hasAlpha) {
          for (uint32_t& c : img->px) c |= 0xFF000000u;
        }
        auto pic = EncodeArchivePicture(*img, form);
        if (!pic) return where(pic.error());
        if (pic->size() > kMaxPictureBytes) {
          return where("picture of " + std::to_string(pic->size()) + " bytes passes the 3D loader's limit of " +
                       std::to_string(kMaxPictureBytes));
        }
        // A frame size of 0 stands for the whole picture in these checks, but the catalogue line
        // below keeps the 0. A 128 x 64 picture with tile size 32 and frame 0 x 0 passes, as 128
        // and 64 are both multiples of 32.
        int fw = e.frameWidth ? e.frameWidth : img->width;
        int fh = e.frameHeight ? e.frameHeight : img->height;
        if (fw > img->width || fh > img->height) {
          return where("frame " + std::to_string(fw) + "x" + std::to_string(fh) + " is larger than the picture " +
                       std::to_string(img->width) + "x" + std::to_string(img->height));
        }
        if (fw % e.tileSize || fh % e.tileSize) {
          return where("frame " + std::to_string(fw) + "x" + std::to_string(fh) + " is not a multiple of the tile size " +
                       std::to_string(e.tileSize));
        }
        content = std::move(*pic);
        // These five values are fields 3 to 7, which puts a picture's offset and size in fields 8
        // and 9, where ReadArchive looks for them. For other kinds they are fields 3 and 4.
        fields = std::to_string(e.transparency) + ",0," + std::to_string(e.tileSize) + "," +
                 std::to_string(e.frameWidth) + "," + std::to_string(e.frameHeight) + ",";
        break;
      }
      case EntryKind::Pack: {
        std::string text = ToCrLf(std::string(content.begin(), content.end()));
        // Measured after the line ends are converted, since that is the text which gets stored.
        if (text.size() > kMaxPackListText) return where("pack list text passes 65,536 bytes");
        for (const std::string& n : PackListNames(text)) {
          auto it = byName.find(n);
          if (it == byName.end()) return where("pack list names '" + n + "', which the manifest does not list");
          // Packs do not nest, and this also stops a pack from naming itself.
          if (it->second->kind == EntryKind::Pack) return where("pack list names the pack '" + n + "'");
        }
        content.assign(text.begin(), text.end());
        break;
      }
      case EntryKind::Levels:
      case EntryKind::Help: {
        std::string text = ToCrLf(std::string(content.begin(), content.end()));
        content.assign(text.begin(), text.end());
        break;
      }
      case EntryKind::Sound:
      case EntryKind::Music:
        break;
    }
    Bytes packed = Deflate(content);
    if (packed.empty()) return where("compression failed");
    if (e.kind == EntryKind::Pack && packed.size() > kMaxPackListPacked) {
      return where("compressed pack list passes 65,535 bytes");
    }
    // The offset is the length of data before this entry is added, so it counts from the start of
    // the data block, not of the file. If the first entry packs to 100 bytes, its line ends in
    // "0,100" and the next offset is 100. Appending first would make each offset wrong.
    catalog += e.name + "," + CatalogFileName(e) + "," + fields + std::to_string(data.size()) + "," +
               std::to_string(packed.size()) + "\r\n";
    data.insert(data.end(), packed.begin(), packed.end());
  }
  // ReadArchive looks at no more than kMaxCatalogText bytes, so entries past that limit would be
  // lost.
  if (catalog.size() > kMaxCatalogText) {
    return R::Fail("catalogue text of " + std::to_string(catalog.size()) + " bytes passes 65,536 bytes");
  }
  Bytes packedCatalog = Deflate(catalog);
  // The length goes into a 16-bit field, whose largest value is 65,535.
  if (packedCatalog.size() > 65535) return R::Fail("compressed catalogue passes 65,535 bytes");
  Bytes out;
  PutText(out, kHeaderLine);
  PutText(out, "\r\n");
  PutU16(out, uint32_t(packedCatalog.size()));
  out.insert(out.end(), packedCatalog.begin(), packedCatalog.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Fields count from 1, and the last one runs to the end of the line. In "a,a.wav,0,100" field 4 is
// "100" and field 5 is empty, so a missing field looks the same as an empty one.
std::string Field(std::string_view line, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    size_t c = line.find(',', start);
    if (c == std::string_view::npos) return {};
    start = c + 1;
  }
  size_t end = line.find(',', start);
  return std::string(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Only CR ends a line, and LF is dropped wherever it stands, so text with bare LFs would run
// together into one line. Empty lines are left out.
std::vector<std::string> SplitCatalogText(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') continue;
    if (c == '\r') {
      if (!cur.empty()) lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// The order of the tests matters: the name "help" wins over any marker, and music is tried before
// the other markers. A line that fits nothing is a pack, including one with ".s3m" under a name
// that is not a music name. Comment lines are flagged but still given a kind.
EntryKind ClassifyLine(std::string_view line, bool* comment) {
  *comment = !line.empty() && line[0] == ';';
  if (Field(line, 1) == "help") return EntryKind::Help;
  std::string cut(line.substr(0, line.find(';')));
  if (Trim(Field(Trim(cut), 1)) == "music" && Contains(cut, ".s3m")) return EntryKind::Music;
  // A pack's own module ("music_" and a word) is found through its pack
  // list or by name, like a picture.
  if (Trim(Field(line, 1)).rfind("music_", 0) == 0 && Contains(line, ".s3m")) return EntryKind::Music;
  if (Contains(line, ".bmp")) return EntryKind::Picture;
  if (Contains(line, ".wav")) return EntryKind::Sound;
  if (Contains(line, "levels.ini")) return EntryKind::Levels;
  return EntryKind::Pack;
}

// Returns a copy of the entry's bytes, still compressed.
Result<Bytes> Archive::Raw(const CatalogEntry& e) const {
  if (e.offset < 0 || e.size < 0) return Result<Bytes>::Fail("entry '" + e.name + "' has no valid offset and size");
  size_t at = dataStart + size_t(e.offset);
  // The first test keeps the subtraction from wrapping below zero. Comparing the size with what is
  // left also avoids a sum that could overflow.
  if (at > bytes.size() || size_t(e.size) > bytes.size() - at) {
    return Result<Bytes>::Fail("entry '" + e.name + "' lies beyond the end of the file");
  }
  return Bytes(bytes.begin() + long(at), bytes.begin() + long(at + size_t(e.size)));
}

Result<Bytes> Archive::Fetch(const CatalogEntry& e) const {
  auto raw = Raw(e);
  if (!raw) return raw;
  auto out = Inflate(*raw);
  if (!out) return Result<Bytes>::Fail("entry '" + e.name + "': " + out.error());
  return out;
}

// Gives the first exact, case-sensitive match that is not a comment line, or null. The pointer
// leads into catalog, so it lasts only as long as that vector is left unchanged.
const CatalogEntry* Archive::Find(std::string_view name) const {
  for (const CatalogEntry& e : catalog) {
    if (!e.comment && e.name == name) return &e;
  }
  return nullptr;
}

// Takes over the bytes and unpacks only the catalogue. An entry with a bad offset or size does not
// stop the archive from loading; Raw reports it when the entry is asked for.
Result<Archive> ReadArchive(Bytes bytes) {
  using R = Result<Archive>;
  const size_t h = kHeaderLine.size();
  // The 4 bytes after the header line are CR, LF and the 16-bit catalogue length, so the reads
  // below stay within the file.
  if (bytes.size() < h + 4 || std::string_view(reinterpret_cast<const char*>(bytes.data()), h) != kHeaderLine) {
    return R::Fail("not a resource archive (header line missing)");
  }
  if (bytes[h] != '\r' || bytes[h + 1] != '\n') return R::Fail("header line not followed by CR LF");
  size_t len = GetU16(&bytes[h + 2]);
  if (h + 4 + len > bytes.size()) return R::Fail("catalogue runs past the end of the file");
  auto text = Inflate(bytes.data() + h + 4, len, size_t(16) << 20);
  if (!text) return R::Fail("catalogue: " + text.error());
  Archive a;
  // Entry offsets count from here. With a 500-byte compressed catalogue the data starts 504 bytes
  // after the header line.
  a.dataStart = h + 4 + len;
  std::string_view tv(reinterpret_cast<const char*>(text->data()), std::min(text->size(), kMaxCatalogText));
  for (std::string& line : SplitCatalogText(tv)) {
    CatalogEntry e;
    e.kind = ClassifyLine(line, &e.comment);
    e.name = Trim(Field(line, 1));
    e.file = Trim(Field(line, 2));
    int of = e.kind == EntryKind::Picture ? 8 : 3;
    long long v = 0;
    // If the number cannot be read, the entry keeps its default, and v is not used.
    if (ParseInt(Trim(Field(line, of)), v)) e.offset = v;
    if (ParseInt(Trim(Field(line, of + 1)), v)) e.size = v;
    // Moved last, because the fields above are still read from line.
    e.line = std::move(line);
    a.catalog.push_back(std::move(e));
  }
  a.bytes = std::move(bytes);
  return a;
}

// Puts the path in front of ReadArchive's messages, which do not know which file the bytes came
// from.
Result<Archive> LoadArchive(const std::filesystem::path& file) {
  auto bytes = ReadFile(file);
  if (!bytes) return Result<Archive>::Fail(bytes.error());
  auto a = ReadArchive(std::move(*bytes));
  if (!a) return Result<Archive>::Fail(file.string() + ": " + a.error());
  return a;
}

}  // namespace zmx::tools
