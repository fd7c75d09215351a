// zmxpack: makes and inspects resource archives.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive.h"
#include "game_names.h"
#include "wav.h"

namespace fs = std::filesystem;
using namespace zmx::tools;

namespace {

// Goes to standard output with exit code 0 when help is asked for, and to standard error with exit
// code 1 when there are no arguments or they fit no command.
const char* kUsage =
    "usage: zmxpack COMMAND ...\n"
    "  create OUT.dat MANIFEST   build an archive from a manifest and the files it names\n"
    "  build FOLDER OUT.dat      the same, with FOLDER/manifest.txt\n"
    "  list ARCHIVE              one line per catalogue entry: kind, sizes, packs\n"
    "  extract ARCHIVE FOLDER    every entry as a plain file, plus manifest.txt\n"
    "  verify ARCHIVE [--strict] check every entry; report names the game needs\n"
    "                            and no pack provides (--strict: fail on them)\n"
    "  check                     same as verify\n"
    "The manifest format is described in tools/README.md.\n";

// Returns 1 so that a command can write "return Fail(...)" and main passes the value on as the
// exit code.
int Fail(const std::string& msg) {
  std::fprintf(stderr, "zmxpack: %s\n", msg.c_str());
  return 1;
}

// Both create and build end here. The whole archive is built in memory first, so a bad manifest or
// input file is reported before anything is written.
int Create(const fs::path& out, const fs::path& manifestFile) {
  auto m = LoadManifest(manifestFile);
  if (!m) return Fail(m.error());
  auto bytes = BuildArchive(*m);
  if (!bytes) return Fail(manifestFile.string() + ": " + bytes.error());
  // Write beside the target and rename, so a failed run leaves no half file.
  fs::path tmp = out;
  // += appends to the whole name instead of replacing the extension: out.dat becomes out.dat.part
  // in the same folder, so the rename does not have to cross file systems.
  tmp += ".part";
  if (auto st = WriteFile(tmp, *bytes); !st) return Fail(st.error());
  std::error_code ec;
  fs::rename(tmp, out, ec);
  if (ec) return Fail("cannot write '" + out.string() + "': " + ec.message());
  return 0;
}

// Which packs list each name.
std::map<std::string, std::vector<std::string>> PackMembership(const Archive& a, std::vector<std::string>* problems) {
  std::map<std::string, std::vector<std::string>> owners;
  for (const CatalogEntry& e : a.catalog) {
    if (e.comment || e.kind != EntryKind::Pack) continue;
    // An oversized list is skipped before it is unpacked, so the names it holds do not count as
    // provided by this pack.
    if (e.size > long(kMaxPackListPacked)) {
      if (problems) problems->push_back("pack '" + e.name + "': compressed size above 65,535");
      continue;
    }
    auto raw = a.Raw(e);
    // A read error is carried over into the same Result as an unpacking error, so the single test
    // below handles both. kMaxPackListText is the limit given for the unpacked list.
    auto text = raw ? Inflate(*raw, kMaxPackListText) : Result<Bytes>::Fail(raw.error());
    if (!text) {
      if (problems) problems->push_back("pack '" + e.name + "': " + text.error());
      continue;
    }
    // A name listed by several packs collects them in catalogue order. Names keep the spelling
    // used in the list, which is why Verify lowers the case on both sides when it compares.
    for (const std::string& n : PackListNames(std::string(text->begin(), text->end()))) owners[n].push_back(e.name);
  }
  return owners;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// Damaged entries are shown in their row and do not stop the listing or change the exit code; only
// an archive that cannot be loaded returns 1.
int List(const fs::path& file) {
  auto a = LoadArchive(file);
  if (!a) return Fail(a.error());
  auto owners = PackMembership(*a, nullptr);
  std::printf("%-8s %-26s %-28s %9s %9s  %s\n", "kind", "name", "file", "packed", "size", "details / packs");
  for (const CatalogEntry& e : a->catalog) {
    if (e.comment) {
      std::printf("%-8s %s\n", "comment", e.line.c_str());
      continue;
    }
    auto data = a->Fetch(e);
    std::string details;
    if (!data) {
      details = "DAMAGED: " + data.error();
    } else if (e.kind == EntryKind::Picture) {
      auto pic = DecodeArchivePicture(*data);
      if (!pic) {
        details = "DAMAGED: " + pic.error();
      } else {
        const Image& im = pic->image;
        // Fields 6 and 7 of the catalogue line hold the frame width and height. atoi gives 0 for
        // an empty field, and 0 means that the frame spans the whole picture.
        int fw = std::atoi(Field(e.line, 6).c_str()), fh = std::atoi(Field(e.line, 7).c_str());
        int fwE = fw ? fw : im.width, fhE = fh ? fh : im.height;
        // The last number is the count of whole frames: a 128x64 picture with 32x32 frames gives 4
        // * 2 = 8. The test for positive sizes prevents a division by a negative frame size from
        // giving nonsense.
        details = std::to_string(im.width) + "x" + std::to_string(im.height) + " " +
                  std::to_string(int(pic->form)) + "-bit transp " + Field(e.line, 3) + " tile " + Field(e.line, 5) +
                  " frames " + std::to_string(fwE) + "x" + std::to_string(fhE) + " (" +
                  std::to_string(fwE > 0 && fhE > 0 ? (im.width / fwE) * (im.height / fhE) : 0) + ")";
      }
    } else if (e.kind == EntryKind::Sound) {
      auto w = InspectWav(*data);
      // Multiplying by 1000 before dividing keeps the fraction of a second: 5512 frames at 11025
      // Hz give 499 ms, not 0.
      details = w ? std::to_string(w->rate) + " Hz " + std::to_string(w->bits) + "-bit " +
                        std::to_string(w->channels) + " ch " + std::to_string(w->frames * 1000 / size_t(w->rate)) + " ms"
                  : "DAMAGED: " + w.error();
    }
    auto it = owners.find(e.name);
    std::string packs = it == owners.end() ? "" : "[" + Join(it->second) + "]";
    // A damaged entry shows 0 as its unpacked size. The separating space is printed only when both
    // details and packs have text.
    std::printf("%-8s %-26s %-28s %9lld %9zu  %s%s%s\n", KindName(e.kind), e.name.c_str(), e.file.c_str(), e.size,
                data ? data->size() : size_t(0), details.c_str(), details.empty() || packs.empty() ? "" : " ",
                packs.c_str());
  }
  return 0;
}

// Turns a catalogue name into a single path component by replacing separators, blanks, colons and
// control characters: "a/b c.bmp" becomes "a_b_c.bmp". Different names can end up equal, so
// Extract still has to look for clashes.
std::string SafeFileName(std::string s) {
  for (char& c : s) {
    // Without the cast, bytes above 127 would be negative where char is signed and would be
    // replaced too.
    if (c == '/' || c == '\\' || c == ' ' || c == '\t' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
  }
  // An empty name, "." and ".." do not name a file of their own, so they get a leading underscore.
  if (s.empty() || s == "." || s == "..") s = "_" + s;
  return s;
}

// Stops at the first entry that fails. Files written up to then stay, but manifest.txt is written
// last, so its presence marks a run that got through every entry.
int Extract(const fs::path& file, const fs::path& dir) {
  auto a = LoadArchive(file);
  if (!a) return Fail(a.error());
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail("cannot create '" + dir.string() + "': " + ec.message());
  std::string manifest = "# Extracted from " + file.filename().string() + "\n";
  std::set<std::string> used;
  for (const CatalogEntry& e : a->catalog) {
    if (e.comment) continue;
    auto data = a->Fetch(e);
    if (!data) return Fail(data.error());
    ManifestEntry m;
    m.kind = e.kind;
    m.name = e.name;
    std::string fname = SafeFileName(e.file.empty() ? e.name : e.file);
    // Names are compared in lower case because some file systems treat "A.bmp" and "a.bmp" as one
    // file. A clash, or a clash with the manifest itself, puts the entry name in front: a second
    // a.bmp from entry wall becomes wall__a.bmp.
    if (used.count(Lower(fname)) || Lower(fname) == "manifest.txt") fname = SafeFileName(e.name) + "__" + fname;
    // The prefixed name may be taken as well; failing here keeps one entry from overwriting
    // another.
    if (!used.insert(Lower(fname)).second) return Fail("two entries would be written to '" + fname + "'");
    m.path = fname;
    Bytes out = std::move(*data);
    if (e.kind == EntryKind::Picture) {
      auto pic = DecodeArchivePicture(out);
      if (!pic) return Fail("entry '" + e.name + "': " + pic.error());
      out = pic->form == PictureForm::Colour16 ? EncodeBmp24(pic->image) : EncodeBmp32(pic->image);
      // These values are copied as the catalogue has them. A frame size of 0 stays 0 here and is
      // not replaced by the picture size as it is in List.
      m.transparency = std::atoi(Field(e.line, 3).c_str());
      m.tileSize = std::atoi(Field(e.line, 5).c_str());
      m.frameWidth = std::atoi(Field(e.line, 6).c_str());
      m.frameHeight = std::atoi(Field(e.line, 7).c_str());
      m.form = int(pic->form);
    }
    if (auto st = WriteFile(dir / fname, out); !st) return Fail(st.error());
    manifest += FormatManifestLine(m) + "\n";
  }
  if (auto st = WriteText(dir / "manifest.txt", manifest); !st) return Fail(st.error());
  return 0;
}

// Gathers all findings before printing. Damage and inconsistencies always make the exit code 1,
// while names that the game needs and no pack provides do so only with strict.
int Verify(const fs::path& file, bool strict) {
  auto a = LoadArchive(file);
  if (!a) return Fail(a.error());
  std::vector<std::string> errors;
  std::set<std::string> names;
  for (const CatalogEntry& e : a->catalog) {
    if (e.comment) continue;
    std::string who = std::string(KindName(e.kind)) + " '" + e.name + "'";
    if (e.offset < 0 || e.size < 0) {
      errors.push_back(who + ": offset or size is not a number");
      continue;
    }
    // The comparison is exact, and a repeated entry still goes through the checks below.
    if (!names.insert(e.name).second) errors.push_back(who + ": a second catalogue line with this name");
    auto data = a->Fetch(e);
    if (!data) {
      errors.push_back(who + ": " + data.error());
      continue;
    }
    switch (e.kind) {
      case EntryKind::Picture: {
        if (!e.file.ends_with(".bmp")) errors.push_back(who + ": file name does not end in .bmp");
        auto pic = DecodeArchivePicture(*data);
        if (!pic) {
          errors.push_back(who + ": " + pic.error());
          break;
        }
        if (data->size() > kMaxPictureBytes) errors.push_back(who + ": larger than the 3D loader's buffer");
        long long t = -1, fw = -1, fh = -1, tr = -1;
        t = std::atoll(Field(e.line, 5).c_str());
        fw = std::atoll(Field(e.line, 6).c_str());
        fh = std::atoll(Field(e.line, 7).c_str());
        tr = std::atoll(Field(e.line, 3).c_str());
        if (tr < 0 || tr > 3) errors.push_back(who + ": transparency code " + Field(e.line, 3));
        // Only 0 is replaced by the picture size. A negative value stays as it is and is caught by
        // the next test.
        long long w = fw ? fw : pic->image.width, h = fh ? fh : pic->image.height;
        // The order matters: t <= 0 is tested before the remainders, so there is no division by
        // zero. With tile size 16 a 48x32 frame passes, while 40x32 fails because 40 % 16 is 8.
        if (fw < 0 || fh < 0 || w > pic->image.width || h > pic->image.height) {
          errors.push_back(who + ": frame size does not fit the picture");
        } else if (t <= 0 || w % t || h % t) {
          errors.push_back(who + ": frame size is not a multiple of the tile size " + Field(e.line, 5));
        }
        break;
      }
      case EntryKind::Sound:
        if (auto w = InspectWav(*data); !w) errors.push_back(who + ": " + w.error());
        break;
      case EntryKind::Music:
        // An S3M header is 0x60 bytes long and has "SCRM" at 0x2C. The size test comes first so
        // that memcmp stays inside the data.
        if (data->size() < 0x60 || std::memcmp(data->data() + 0x2C, "SCRM", 4) != 0) {
          errors.push_back(who + ": not an S3M module");
        }
        break;
      case EntryKind::Levels:
      case EntryKind::Help:
        if (data->empty()) errors.push_back(who + ": empty");
        break;
      case EntryKind::Pack:
        if (e.size > long(kMaxPackListPacked)) errors.push_back(who + ": compressed size above 65,535");
        for (const std::string& n : PackListNames(std::string(data->begin(), data->end()))) {
          if (!a->Find(n)) errors.push_back(who + ": lists '" + n + "', which no catalogue line carries");
        }
        break;
    }
  }
  auto owners = PackMembership(*a, nullptr);
  // Being in the archive is not enough: the name must have a catalogue line and be listed by the
  // wanted pack or by pack_static, which counts for every pack.
  auto listed = [&](const std::string& name, const std::string& pack) {
    std::string lname = Lower(name);
    for (const auto& [n, packs] : owners) {
      if (Lower(n) != lname || !a->Find(n)) continue;
      for (const std::string& p : packs) {
        if (p == "pack_static" || p == pack) return true;
      }
    }
    return false;
  };
  std::map<std::string, std::vector<std::string>> missing;  // screen -> names
  size_t missingCount = 0, actorMissing = 0;
  std::vector<NeededName> needed = NeededNames();
  for (const CatalogEntry& e : a->catalog) {
    if (e.comment || e.kind != EntryKind::Levels) continue;
    // Level entries that cannot be read are passed over quietly, since the loop above has already
    // put them in errors.
    if (auto text = a->Fetch(e)) {
      for (NeededName& n : NeededNamesOfLevels(std::string(text->begin(), text->end()))) needed.push_back(std::move(n));
    }
  }
  std::set<std::pair<std::string, std::string>> reported;
  for (const NeededName& n : needed) {
    // insert runs only for names that are not provided, so a name wanted from the same pack by
    // several screens is counted once, under the first of them. Wanted from another pack, it
    // counts again.
    if (listed(n.name, n.pack) || !reported.insert({Lower(n.name), n.pack}).second) continue;
    missing[n.where + (n.actor ? ", playfield pictures" : "")].push_back(n.name);
    ++missingCount;
    if (n.actor) ++actorMissing;
  }
  for (const std::string& e : errors) std::fprintf(stderr, "zmxpack: %s: %s\n", file.string().c_str(), e.c_str());
  for (const auto& [where, list] : missing) {
    // Long lists of playfield pictures are cut short unless --strict asks for all.
    std::vector<std::string> shown = list;
    std::string more;
    if (!strict && shown.size() > 12) {
      // The count is taken before the list is cut: 15 names show 12 and "... and 3 more".
      more = " ... and " + std::to_string(shown.size() - 12) + " more";
      shown.resize(12);
    }
    std::fprintf(stderr, "zmxpack: %s: missing for %s: %s%s\n", strict ? "error" : "warning", where.c_str(),
                 Join(shown).c_str(), more.c_str());
  }
  std::printf("%s: %zu catalogue lines, %zu errors, %zu names the game asks for are missing (%zu of them playfield pictures)\n",
              file.string().c_str(), a->catalog.size(), errors.size(), missingCount, actorMissing);
  // && binds tighter than ?:, so 0 needs an empty error list and, with strict, no missing names
  // either.
  return errors.empty() && (!strict || missingCount == 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 1 : 0;
  }
  const std::string& cmd = args[0];
  if (cmd == "create" && args.size() == 3) return Create(args[1], args[2]);
  // build takes the folder first and the output second, so the arguments change places here.
  if (cmd == "build" && args.size() == 3) return Create(args[2], fs::path(args[1]) / "manifest.txt");
  if (cmd == "list" && args.size() == 2) return List(args[1]);
  if (cmd == "extract" && args.size() == 3) return Extract(args[1], args[2]);
  // A third argument other than --strict matches nothing and falls through to the usage message,
  // so three arguments below can only mean strict.
  if ((cmd == "verify" || cmd == "check") && (args.size() == 2 || (args.size() == 3 && args[2] == "--strict"))) {
    return Verify(args[1], args.size() == 3);
  }
  std::fprintf(stderr, "zmxpack: bad command line\n%s", kUsage);
  return 1;
}
