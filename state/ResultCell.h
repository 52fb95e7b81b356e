#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// The named outcomes that a scene or window writes into a result cell, one byte each.
template <class T>
concept ResultCode = std::is_enum_v<T> && std::is_same_v<std::underlying_type_t<T>, uint8_t>;

template <ResultCode Code>
constexpr uint8_t ResultByte(Code Value) {
  return static_cast<uint8_t>(Value);
}

// The byte into which a window or a scene writes the outcome of a command (a choice, a battle,
// a shop, an inn) for the case lines after it: one branch byte of a running script frame.
// The frame may end while the window or scene still holds the cell (a test play's abort, a
// reset), so the cell is a checked handle: once its frame is gone it reads nothing and writes
// are dropped.
class TResultCell {
 public:
  // A cell that belongs to no frame (a random battle's).
  TResultCell() = default;

  // The byte, or nothing when the frame has ended or has no byte there.
  std::optional<uint8_t> Get() const;
  bool Holds(uint8_t Value) const { return Get() == Value; }
  template <ResultCode Code>
  bool Holds(Code Value) const {
    return Holds(ResultByte(Value));
  }
  // Dropped when the frame has ended or has no byte there.
  void Set(uint8_t Value) const;
  template <ResultCode Code>
  void Set(Code Value) const {
    Set(ResultByte(Value));
  }
  bool IsLive() const;

 private:
  friend class TResultCellAnchor;
  TResultCell(std::weak_ptr<std::vector<uint8_t>*> bytes, int32_t index)
      : FBytes(std::move(bytes)), FIndex(index) {}

  uint8_t* Cell() const;

  std::weak_ptr<std::vector<uint8_t>*> FBytes;
  int32_t FIndex = 0;
};

// Held by the owner of a byte block: hands out cells into it and cuts them all off when it
// is destroyed or cancelled.
class TResultCellAnchor {
 public:
  explicit TResultCellAnchor(std::vector<uint8_t>& bytes)
      : FBytes(std::make_shared<std::vector<uint8_t>*>(&bytes)) {}
  TResultCellAnchor(const TResultCellAnchor&) = delete;
  TResultCellAnchor& operator=(const TResultCellAnchor&) = delete;

  TResultCell CellAt(int32_t index) const { return {FBytes, index}; }
  // Every cell handed out so far goes dead; later ones are live again.
  void Cancel();

 private:
  std::shared_ptr<std::vector<uint8_t>*> FBytes;
};
