// The built-in face draws every character the network screen shows: any
// character a typed or pasted address may hold, and the punctuation of its
// messages. A character without a glyph would leave a silent gap.
#include <gtest/gtest.h>

#include <string>

#include "net/address.h"
#include "platform/surface.h"
#include "platform/text.h"

namespace zmx {
namespace {

int LitPixels(char c) {
  Surface s(8, 8);
  TextOut(s, 0, 0, std::string(1, c), 1, 8);
  int lit = 0;
  for (uint32_t p : s.Pixels()) lit += p != 0 ? 1 : 0;
  return lit;
}

TEST(TextGlyphs, EveryCharacterOfAnAddressOrAMessageIsDrawn) {
  for (int c = 33; c < 127; ++c) {
    if (net::AddressCharacters(std::string(1, char(c)), 1).empty()) continue;
    EXPECT_GT(LitPixels(char(c)), 0) << "address character '" << char(c) << "'";
  }
  for (char c : std::string("'(),+_!?./-:<>")) EXPECT_GT(LitPixels(c), 0) << "message character '" << c << "'";
  // Blanks and characters outside the face leave a gap of one cell.
  EXPECT_EQ(LitPixels(' '), 0);
  EXPECT_EQ(LitPixels('~'), 0);
  EXPECT_EQ(TextWidth("a~b", 8), 18);
}

}  // namespace
}  // namespace zmx
