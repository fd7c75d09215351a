// A whole resource.dat: header, catalogue, pack lists and every entry the
// catalogue points at, read the way the pack loader reads them.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_state.h"
#include "assets/archive.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const auto path = std::filesystem::temp_directory_path() / ("zmx_fuzz_archive_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

// A decimal field, or -1.
int64_t Number(const std::string& line, int n) {
  const std::string f = zmx::GetField(line, n);
  if (f.empty() || f.size() > 12) return -1;
  int64_t v = 0;
  for (char c : f) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zmx::GameFolder = Folder();
  std::ofstream(zmx::GamePath(zmx::kArchiveFileName), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  zmx::CatalogLines.clear();
  if (zmx::ReadCatalog() != zmx::CatalogResult::Ok) return 0;
  for (const std::string& line : zmx::CatalogLines) {
    // Packs and plain entries keep offset and size in fields 3 and 4,
    // pictures in the last two fields.
    const int64_t offset = Number(line, 3), length = Number(line, 4);
    if (offset >= 0 && length >= 0) {
      if (auto text = zmx::FetchPackList(offset, length)) zmx::SplitCrLines(*text);
      if (auto entry = zmx::FetchEntry(offset, length))
        if (auto bmp = zmx::ConvertArchivePicture(*entry)) zmx::DecodeBitmap24(*bmp);
    }
    const int64_t pictureOffset = Number(line, 8), pictureSize = Number(line, 9);
    if (pictureOffset >= 0 && pictureSize >= 0)
      zmx::LoadPictureFromArchive(std::to_string(zmx::ArchiveDataStart + pictureOffset) + "/" +
                                  std::to_string(pictureSize) + ",x.bmp");
  }
  return 0;
}
