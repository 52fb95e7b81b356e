// Turns the text picture of the special glyphs into the bitmap the program carries:
// MakeExFont [resources/exfont.txt [resources/exfont.bmp]]
#include <exception>
#include <iostream>

#include "builder/GraphicsBuilder.h"
#include "builder/ImageWriter.h"

int main(int argc, char** argv) {
  try {
    const std::filesystem::path source = argc > 1 ? argv[1] : builder::glyphPictureSource();
    const std::filesystem::path target =
        argc > 2 ? std::filesystem::path(argv[2]) : source.parent_path() / "exfont.bmp";
    builder::writeFile(target, builder::encodeBmp(builder::readGlyphPicture(source)));
    std::cout << "wrote " << target << "\n";
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
