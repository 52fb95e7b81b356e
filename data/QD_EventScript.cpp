/*
 * Reads and writes event scripts as packed integers and strings. A line is its code, indent, text,
 * parameter count and parameters, and readLine and SaveToStream must keep to that same order. A
 * list is its lines one after another with no count in front, so only the end of the stream ends
 * it.
 */
#include "data/QD_EventScript.h"

#include "data/StreamUtils.h"

namespace {

void readLine(TStream& stream, TQelEventScriptLine& line) {
  line.FCode = ReadPackedInt(stream);
  line.FIndent = ReadPackedInt(stream);
  ReadPackedString(stream, line.FText);
  // Every parameter takes at least one byte.
  line.FParams.resize(ReadPackedCount(stream));
  for (auto& param : line.FParams) param = ReadPackedInt(stream);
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
  Clear();
  while (stream.Remaining() > 0) {
    auto line = std::make_unique<TQelEventScriptLine>();
    readLine(stream, *line);
    // A line joins the list only after it was read in full, so an error partway keeps the lines
    // before it and drops the partial one.
    Add(std::move(line));
  }
}

void TQelEventScriptList::LoadFromBytes(const uint8_t* bytes, size_t size) {
  TMemoryStream stream(std::vector<uint8_t>(bytes, bytes + size));
  LoadFromStream(stream);
}

void TQelEventScriptList::SaveToStream(TStream& stream) const {
  for (const auto& line : FLines) line->SaveToStream(stream);
}

void TQelEventScriptList::Assign(const TQelEventScriptList& other) {
  if (&other == this) return;
  TMemoryStream buffer;
  other.SaveToStream(buffer);
  // Writing leaves the position at the end, where the load would see nothing remaining and produce
  // an empty list.
  buffer.SetPosition(0);
  LoadFromStream(buffer);
}
