#include "data/QD_EventScript.h"

#include <algorithm>

#include "data/StreamUtils.h"

namespace {

// Scripts are the bulk of a database, so they are parsed from their bytes in place instead of
// through a stream one byte at a time: the encoding and the errors of ReadPackedInt and
// ReadPackedString.
class TScriptReader {
 public:
  TScriptReader(const uint8_t* bytes, size_t size) : FNext(bytes), FEnd(bytes + size) {}

  bool AtEnd() const { return FNext == FEnd; }
  int64_t Left() const { return FEnd - FNext; }

  int32_t ReadInt() {
    uint32_t value = 0;
    uint8_t b;
    do {
      if (AtEnd()) throw EReadError();
      b = *FNext++;
      value = (value << 7) + (b & 0x7F);
    } while (b >= 0x80);
    return static_cast<int32_t>(value);
  }

  // A count that is negative or beyond the bytes left is malformed.
  int32_t ReadCount() {
    const int32_t count = ReadInt();
    if (count < 0 || count > Left()) throw EReadError();
    return count;
  }

  void ReadText(std::string& text) {
    const int32_t count = ReadCount();
    text.assign(reinterpret_cast<const char*>(FNext), count);
    FNext += count;
  }

 private:
  const uint8_t* FNext;
  const uint8_t* FEnd;
};

void ReadLine(TScriptReader& reader, TQelEventScriptLine& line) {
  line.FCode = reader.ReadInt();
  line.FIndent = reader.ReadInt();
  reader.ReadText(line.FText);
  // Every parameter takes at least one byte.
  line.FParams.resize(reader.ReadCount());
  for (auto& param : line.FParams) param = reader.ReadInt();
}

}  // namespace

int32_t TQelEventScriptLine::GetParam(int32_t index) const {
  return index >= 0 && index < ParamCount() ? FParams[index] : 0;
}

void TQelEventScriptLine::SetParam(int32_t index, int32_t value) {
  if (index >= 0 && index < ParamCount()) FParams[index] = value;
}

void TQelEventScriptLine::SetParamCount(int32_t count) {
  FParams.resize(count > 0 ? count : 0);
}

void TQelEventScriptLine::SaveToStream(TStream& stream) const {
  WritePackedInt(stream, FCode);
  WritePackedInt(stream, FIndent);
  WritePackedString(stream, FText);
  WritePackedInt(stream, ParamCount());
  for (int32_t param : FParams) WritePackedInt(stream, param);
}

TQelEventScriptLine* TQelEventScriptList::LineAt(int32_t index) const {
  return index >= 0 && index < Count() ? FLines[index].get() : nullptr;
}

void TQelEventScriptList::Add(std::unique_ptr<TQelEventScriptLine> line) {
  FLines.push_back(std::move(line));
}

void TQelEventScriptList::LoadFromStream(TStream& stream) {
  std::vector<uint8_t> bytes(std::max<int64_t>(stream.Remaining(), 0));
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  LoadFromBytes(bytes.data(), bytes.size());
}

void TQelEventScriptList::LoadFromBytes(const uint8_t* bytes, size_t size) {
  Clear();
  for (TScriptReader reader(bytes, size); !reader.AtEnd();) {
    auto line = std::make_unique<TQelEventScriptLine>();
    ReadLine(reader, *line);
    Add(std::move(line));
  }
}

void TQelEventScriptList::SaveToStream(TStream& stream) const {
  for (const auto& line : FLines) line->SaveToStream(stream);
}

void TQelEventScriptList::Assign(const TQelEventScriptList& other) {
  if (&other == this) return;
  TMemoryStream buffer;
  other.SaveToStream(buffer);
  buffer.SetPosition(0);
  LoadFromStream(buffer);
}
