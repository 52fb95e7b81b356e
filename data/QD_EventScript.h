#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"

// One command line of an event script: code, indent, a text and integer parameters.
class TQelEventScriptLine {
 public:
  // A parameter beyond the line reads as 0.
  int32_t GetParam(int32_t index) const;
  // Stores only inside the line's parameters.
  void SetParam(int32_t index, int32_t value);
  void SetParamCount(int32_t count);
  int32_t ParamCount() const { return static_cast<int32_t>(FParams.size()); }

  void SaveToStream(TStream& stream) const;

  int32_t FCode = 0;
  int32_t FIndent = 0;
  std::string FText;
  std::vector<int32_t> FParams;
};

// A script: its lines in order, stored back to back until the block ends.
class TQelEventScriptList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
  // None outside the list.
  TQelEventScriptLine* LineAt(int32_t index) const;
  void Add(std::unique_ptr<TQelEventScriptLine> line);
  void Clear() { FLines.clear(); }
  // Reads lines up to the end of the stream or block; a line cut short raises EReadError.
  void LoadFromStream(TStream& stream);
  void LoadFromBytes(const uint8_t* bytes, size_t size);
  void SaveToStream(TStream& stream) const;
  // An independent copy of other's lines.
  void Assign(const TQelEventScriptList& other);

  std::vector<std::unique_ptr<TQelEventScriptLine>> FLines;
};
