// zmxgen: draws, synthesises and collects every entry of the game's asset
// set into a folder, with the manifest that zmxpack turns into resource.dat.
#include <cstdio>
#include <filesystem>

#include "assets.h"
#include "music_text.h"
#include "png.h"
#include "style.h"

namespace fs = std::filesystem;
using namespace zmx::gen;

namespace {

int Fail(const std::string& msg) {
  std::fprintf(stderr, "zmxgen: %s\n", msg.c_str());
  return 1;
}

bool CopyText(AssetWriter& out, const fs::path& from, const std::string& kind, const std::string& name,
              const std::string& file, std::initializer_list<std::string> packs, std::string* error) {
  auto data = zmx::tools::ReadFile(from);
  if (!data) {
    *error = data.error();
    return false;
  }
  out.File(kind, name, file, *data, packs);
  return true;
}

// The program's icon in the desktop's usual sizes, as a hicolor theme tree:
// OUT/hicolor/NxN/apps/NAME.png.
int WriteIcons(const fs::path& outDir, const std::string& name) {
  const Art art;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const fs::path dir = outDir / "hicolor" / dim / "apps";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Fail("cannot create '" + dir.string() + "': " + ec.message());
    auto written = zmx::tools::WriteFile(dir / (name + ".png"), zmx::tools::EncodePng(DrawIcon(art, size), true));
    if (!written) return Fail(written.error());
  }
  return 0;
}

// Compiles one tune: prints what the note check finds and, with an output
// path, writes the module there. 1 when the tune cannot be compiled.
int CheckTune(const fs::path& file, const fs::path& module) {
  CompiledTune tune;
  std::string error;
  if (!LoadTuneFile(file, &tune, &error)) return Fail(error);
  std::printf("%s: %zu patterns, %zu orders, loop from order %d\n%s", file.filename().string().c_str(),
              tune.song.patterns.size(), tune.song.order.size(), tune.loopOrder, FindingsReport(tune.findings).c_str());
  if (!module.empty()) {
    auto written = zmx::tools::WriteFile(module, WriteS3m(tune.song));
    if (!written) return Fail(written.error());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "icons") return WriteIcons(argv[2], argv[3]);
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "tune") return CheckTune(argv[2], argc == 4 ? argv[3] : "");
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: zmxgen DATA-FOLDER OUT-FOLDER\n       zmxgen icons OUT-FOLDER NAME\n"
                 "       zmxgen tune FILE.tune [OUT.s3m]\n");
    return 1;
  }
  fs::path data = argv[1], outDir = argv[2];
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) return Fail("cannot create '" + outDir.string() + "': " + ec.message());

  std::string error;
  Art art;
  art.font = LoadFont((data / "fonts" / "zumbrix5x9.txt").string(), &error);
  if (!error.empty()) return Fail(error);

  AssetWriter out(outDir);
  // "pack_stage9" is the pack of the world after the last one, loaded for
  // the moment between clearing stage 64 and the ending; it lists nothing.
  for (const char* p : {"pack_static", "pack_menu", "pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4",
                        "pack_stage5", "pack_stage6", "pack_stage7", "pack_stage8", "pack_stage9", "pack_goodby",
                        "pack_help", "pack_password", "pack_keyboard", "pack_congratulations"}) {
    out.DeclarePack(p);
  }
  if (!CopyText(out, data / "levels.ini", "levels", "levels", "levels.ini", {"pack_static"}, &error)) return Fail(error);
  if (!CopyText(out, data / "help.rtf", "help", "help", "help.rtf", {}, &error)) return Fail(error);
  DrawMenuPictures(out, art);
  DrawPlayPictures(out, art);
  DrawWorldPictures(out, art);
  DrawActorPictures(out, art);
  DrawExtraPictures(out, art);
  DrawEnemyPictures(out, art);
  DrawBossPictures(out, art);
  DrawHelpAndEndingPictures(out, art);
  DrawSeatPictures(out, art);
  MakeSounds(out);
  if (!MakeMusic(out, data, &error)) return Fail(error);
  if (!out.Finish(&error)) return Fail(error);
  return 0;
}
