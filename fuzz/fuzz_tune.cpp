// The tune reader: a tune text (data/music/*.tune) through the compiler
// with its note check; a tune it accepts is written as an S3M module and
// read back by the game's module loader.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/module.h"
#include "music_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;  // tunes are a few kilobytes
  const std::string text(reinterpret_cast<const char*>(data), size);
  zmx::gen::CompiledTune tune;
  std::string error;
  if (!zmx::gen::CompileTune(text, "fuzz", &tune, &error)) return 0;
  const zmx::tools::Bytes module = zmx::gen::WriteS3m(tune.song);
  zmx::LoadModuleFromBytes(std::vector<uint8_t>(module.begin(), module.end()));
  return 0;
}
