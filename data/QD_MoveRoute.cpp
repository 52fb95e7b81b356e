/*
 * Converts move routes between stored bytes and a list of parsed commands. Loading reads the
 * chunks and then parses the bytes into commands; saving rebuilds the bytes from the commands and
 * then writes the chunks. Between the two the command list is what counts, so a change made to the
 * bytes alone is lost on saving unless they are parsed again.
 */
#include "data/QD_MoveRoute.h"

#include <algorithm>

#include "data/StreamUtils.h"

void TQelMoveRouteItem::LoadFromStream(TStream& stream) {
  Clear();
  FCode = ReadPackedInt(stream);
  // A code without a case has no arguments, so the next value in the stream is taken as another
  // code. A new code with arguments needs a case both here and in SaveToStream, or its arguments
  // would be parsed as commands.
  switch (FCode) {
    case mcSwitchOn:
    case mcSwitchOff:
      FParam = ReadPackedInt(stream);
      break;
    case mcChangeGraphic:
      ReadPackedString(stream, FGraphicName);
      FGraphicIndex = ReadPackedInt(stream);
      break;
    case mcPlaySound:
      ReadPackedString(stream, FSoundName);
      FSoundVolume = ReadPackedInt(stream);
      FSoundTempo = ReadPackedInt(stream);
      FSoundBalance = ReadPackedInt(stream);
      break;
  }
}

// Writes the arguments in the order LoadFromStream reads them: switch-on with parameter 5 becomes
// the packed values 32 and 5.
void TQelMoveRouteItem::SaveToStream(TStream& stream) const {
  WritePackedInt(stream, FCode);
  switch (FCode) {
    case mcSwitchOn:
    case mcSwitchOff:
      WritePackedInt(stream, FParam);
      break;
    case mcChangeGraphic:
      WritePackedString(stream, FGraphicName);
      WritePackedInt(stream, FGraphicIndex);
      break;
    case mcPlaySound:
      WritePackedString(stream, FSoundName);
      WritePackedInt(stream, FSoundVolume);
      WritePackedInt(stream, FSoundTempo);
      WritePackedInt(stream, FSoundBalance);
      break;
  }
}

void TQelMoveRoute::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  switch (id) {
    case 11:
      varData.SetInteger(&FDataSize, 0);
      break;
    case 12:
      // The length comes from chunk 11, so on reading that chunk must come before this one. A
      // negative size counts as 0.
      varData.SetBlock(&FData, std::max(FDataSize, 0));
      break;
    case 21:
      varData.SetBoolean(&FRepeat, 1);
      break;
    case 22:
      varData.SetBoolean(&FSkippable, 0);
      break;
  }
}

void TQelMoveRoute::Clear() {
  FDataSize = 0;
  FData.clear();
  FRepeat = 1;
  FSkippable = 0;
  FCommands.clear();
}

void TQelMoveRoute::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  ParseCommands();
}

void TQelMoveRoute::SaveToStream(TStream& stream) {
  // Must come before the chunks are written, as it refreshes both the byte block and its size.
  BuildCommandData();
  TCatalogBaseItem::SaveToStream(stream);
}

TQelMoveRouteItem* TQelMoveRoute::CommandAt(int32_t index) const {
  // The route keeps ownership; the pointer is valid only while the command stays in the list.
  return index >= 0 && index < CommandCount() ? FCommands[index].get() : nullptr;
}

void TQelMoveRoute::AddCommand(std::unique_ptr<TQelMoveRouteItem> item) {
  FCommands.push_back(std::move(item));
}

void TQelMoveRoute::ParseCommands() {
  FCommands.clear();
  // Takes the smaller of the two lengths: a size of 10 with 6 bytes stored gives 6, and a size of
  // -3 gives 0.
  const auto size = std::clamp<int64_t>(FDataSize, 0, static_cast<int64_t>(FData.size()));
  TMemoryStream bytes(std::vector<uint8_t>(FData.begin(), FData.begin() + size));
  // Each pass reads at least a code, so the loop ends. If the last command is cut short the error
  // leaves the earlier commands in the list.
  while (bytes.Remaining() > 0) {
    auto item = std::make_unique<TQelMoveRouteItem>();
    item->LoadFromStream(bytes);
    AddCommand(std::move(item));
  }
}

void TQelMoveRoute::BuildCommandData() {
  TMemoryStream bytes;
  for (const auto& command : FCommands) command->SaveToStream(bytes);
  FData = bytes.Bytes();
  FDataSize = static_cast<int32_t>(FData.size());
}

void TQelMoveRoute::SetCommandData(const uint8_t* bytes, int32_t count) {
  // A count of zero or less empties the route. The bytes must not point into FData itself, which
  // is being overwritten.
  FData.assign(bytes, bytes + std::max(count, 0));
  FDataSize = static_cast<int32_t>(FData.size());
  ParseCommands();
}

bool TQelMoveRoute::SameCommands(const TQelMoveRoute& other) const {
  // Passing both end iterators makes routes of different length unequal. Two switch-on commands
  // with parameters 5 and 9 count as the same.
  return std::equal(FCommands.begin(), FCommands.end(), other.FCommands.begin(),
                    other.FCommands.end(),
                    [](const auto& a, const auto& b) { return a->FCode == b->FCode; });
}
