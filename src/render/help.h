#pragma once
// The help screen: the help entry reduced to the help string, and its
// drawing with coloured glyphs and animated pictures.
#include <cstdint>
#include <string>
#include <string_view>

namespace zmx {

class Surface;

extern std::string HelpString;

// Reduces the marked-up help text to the help string.
std::string ReduceHelpText(std::string_view entry);
// Reads the "help" entry of the archive and prepares the screen. An archive
// without a help line gives an empty page.
void LoadHelpText();
void DrawHelp(Surface& target);

}  // namespace zmx
