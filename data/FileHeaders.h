#pragma once

#include <string_view>

#include "platform/Stream.h"

// The texts that open the game's data files as a packed string, compared byte for byte, length
// included. They are shared with the editor that writes the files.

// "QLM_RT.qdb", the game database.
inline constexpr std::string_view kDataBaseHeader = "QelDataBase";
// "QLM_RT.qmt", the map tree, and every map file.
inline constexpr std::string_view kMapUnitHeader = "QelMapUnit";

// The read error of a file that does not start with its header.
class EHeaderError : public EReadError {
 public:
  // ストリームからの読み込みエラー, in code page 932.
  static constexpr char kText[] =
      "\x83\x58\x83\x67\x83\x8A\x81\x5B\x83\x80\x82\xA9\x82\xE7\x82\xCC\x93\xC7\x82\xDD\x8D\x9E"
      "\x82\xDD\x83\x47\x83\x89\x81\x5B";

  EHeaderError() : EReadError(kText) {}
};

// Reads the packed header string and raises EHeaderError unless it is exactly header.
void CheckFileHeader(TStream& stream, std::string_view header);
void WriteFileHeader(TStream& stream, std::string_view header);
