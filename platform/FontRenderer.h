#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Draws one character of game text (code page 932) from the 12-dot bitmap fonts: every byte is
// 6 pixels wide and every character 12 pixels high, without smoothing.
namespace platform {

// The two faces a game can choose; single-byte characters come from the same half-width set
// in both.
enum class FontFace { Gothic, Mincho };

class EFontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A 16-bit picture the renderer draws into: width x height pixels, rows pitch pixels apart.
struct GlyphTarget {
  uint16_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t pitch = 0;
};

// Sets every ink pixel of the character to ink, with the character cell's top-left corner at
// (0, 0) of the target; other pixels keep their value. The character is one byte, or a lead byte
// and its second byte. What the fonts do not hold (control bytes, unassigned or user-defined
// codes, a lone lead byte) draws nothing. Raises EFontError when a font file cannot be loaded.
void renderCharacter(FontFace face, std::string_view character, const GlyphTarget& target,
                     uint16_t ink);

// The code of the double-byte character in the fonts' table (row and column 0x21..0x7E, row in
// the high byte), or 0 when the pair is no such character.
uint16_t shiftJisToJis(uint8_t lead, uint8_t trail);

}  // namespace platform
