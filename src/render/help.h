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

// The scroll offset is the y of the text's first line: at most
// kHelpScrollTop, and at least where the last line of the text reaches the
// bottom frame of the screen (kHelpTextBottom), so that scrolling stops at
// the end of the text. A text shorter than the screen does not scroll.
inline constexpr int kHelpScrollTop = 30;
inline constexpr int kHelpTextBottom = 448;
// Height in pixels of the laid-out help string: 12 a line, plus what the
// picture codes move the text down.
int HelpTextHeight(const std::string& helpString);
int LowestHelpScroll(const std::string& helpString);

}  // namespace zmx
