/*
 * Turns a code page 932 character into a glyph code and copies the glyph's set bits into a 16-bit
 * picture. renderCharacter sends double-byte characters through shiftJisToJis to the face the
 * caller chose, and printable single bytes unchanged to the half-width face. drawGlyph then lets
 * FreeType render one bit per pixel and clips the result to the target. The library and its three
 * faces are loaded together at the first character that needs drawing and kept until the program
 * ends.
 */
#include "platform/FontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "platform/CodePage.h"

namespace platform {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/X11/misc/";
// Half-width letters and katakana (JIS X 0201), and the full-width sets (JIS X 0208).
constexpr const char* kHalfWidthFile = "shnm6x12r.pcf.gz";
constexpr const char* kGothicFile = "shnmk12.pcf.gz";
constexpr const char* kMinchoFile = "shnmk12min.pcf.gz";

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;

class Fonts {
 public:
  Fonts() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw EFontError("FreeType could not start");
    library_.reset(library);
    // Faces after the library: members are destroyed in reverse order.
    halfWidth_ = open(kHalfWidthFile);
    gothic_ = open(kGothicFile);
    mincho_ = open(kMinchoFile);
  }

  FT_Face halfWidth() const { return halfWidth_.get(); }
  FT_Face fullWidth(FontFace face) const {
    return face == FontFace::Mincho ? mincho_.get() : gothic_.get();
  }

 private:
  FaceHandle open(const char* file) const {
    const std::string path = std::string(kFontFolder) + file;
    FT_Face face = nullptr;
    if (FT_New_Face(library_.get(), path.c_str(), 0, &face) != 0)
      throw EFontError("Font not found: " + path);
    // The handle owns the face before the checks below, so a throw from them still frees it.
    FaceHandle handle(face);
    // The fonts carry one table of their own codes and one 12-pixel strike.
    if (face->num_charmaps < 1 || face->num_fixed_sizes < 1 ||
        FT_Set_Charmap(face, face->charmaps[0]) != 0 || FT_Select_Size(face, 0) != 0)
      throw EFontError("Font not usable: " + path);
    return handle;
  }

  LibraryHandle library_;
  FaceHandle halfWidth_, gothic_, mincho_;
};

const Fonts& fonts() {
  // A constructor that throws leaves the static unset, so the next call tries to load the fonts
  // again.
  static const Fonts instance;
  return instance;
}

bool isTrailByte(uint8_t byte) {
  return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

void drawGlyph(FT_Face face, FT_ULong code, const GlyphTarget& target, uint16_t ink) {
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0) return;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
    return;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
  const int left = face->glyph->bitmap_left;
  // The ascender is in 1/64 pixel, hence the shift; bitmap_top counts upward from the baseline, so
  // the difference is the glyph's first row below the cell's top.
  const int top = static_cast<int>(face->size->metrics.ascender >> 6) - face->glyph->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= target.height) continue;
    const uint8_t* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = left + static_cast<int>(column);
      if (x < 0 || x >= target.width) continue;
      if (bits[column / 8] & (0x80 >> (column % 8))) target.pixels[y * target.pitch + x] = ink;
    }
  }
}

}  // namespace

// Two rows of 94 columns share one lead byte. For 0x88 0x9F the row is first 0x17, then 0x2F after
// doubling and adding one; the trail becomes 0x9E, which selects the second row and column 0x21,
// giving 0x3021.
uint16_t shiftJisToJis(uint8_t lead, uint8_t trail) {
  int row;
  if (lead >= 0x81 && lead <= 0x9F) {
    row = lead - 0x71;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // 0xE0 gives 0x2F, the value after 0x2E for 0x9F, so the two lead ranges join without a gap.
    row = lead - 0xB1;
  } else {
    return 0;  // user-defined and vendor rows
  }
  if (!isTrailByte(trail)) return 0;
  row = row * 2 + 1;
  // Trail bytes skip 0x7F; closing that hole makes 0x7E and 0x80 the neighbouring columns 0x5F and
  // 0x60.
  int column = trail > 0x7F ? trail - 1 : trail;
  if (column >= 0x9E) {
    column -= 0x7D;
    ++row;
  } else {
    column -= 0x1F;
  }
  return static_cast<uint16_t>((row << 8) | column);
}

void renderCharacter(FontFace face, std::string_view character, const GlyphTarget& target,
                     uint16_t ink) {
  if (character.empty()) return;
  const uint8_t lead = static_cast<uint8_t>(character[0]);
  if (isLeadByte(lead)) {
    if (character.size() < 2) return;
    const uint16_t code = shiftJisToJis(lead, static_cast<uint8_t>(character[1]));
    if (code != 0) drawGlyph(fonts().fullWidth(face), code, target, ink);
    return;
  }
  // Control bytes and the codes between the letters and the katakana hold no picture.
  const bool printable = (lead >= 0x20 && lead <= 0x7E) || (lead >= 0xA1 && lead <= 0xDF);
  if (printable) drawGlyph(fonts().halfWidth(), lead, target, ink);
}

}  // namespace platform
