#include "data/FileHeaders.h"

#include <string>

#include "data/StreamUtils.h"

void CheckFileHeader(TStream& stream, std::string_view header) {
  // A header of another length is refused by its count alone, before anything large is read.
  const int32_t length = ReadPackedInt(stream);
  if (length != static_cast<int32_t>(header.size())) throw EHeaderError();
  std::string text(header.size(), '\0');
  if (stream.Read(text.data(), length) != length || text != header) throw EHeaderError();
}

void WriteFileHeader(TStream& stream, std::string_view header) {
  WritePackedString(stream, std::string(header));
}
