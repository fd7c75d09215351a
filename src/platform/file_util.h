#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zmx {

// Writes `text` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so that `path` holds either the old or the new
// content whatever happens meanwhile. False on any failure (the temporary
// file is then removed).
bool WriteFileAtomically(const std::string& path, const std::string& text);

bool FileExists(const std::string& path);

}  // namespace zmx
