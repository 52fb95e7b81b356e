/*
 * Implements byte streams over memory and over files. The shared TStream helpers rest on Read,
 * Write and Seek, which each kind of stream supplies. Read and Write may handle fewer bytes than
 * asked and report how many; ReadBuffer and WriteBuffer turn such a shortfall into an exception,
 * and the copying and loading code builds on them.
 */
#include "platform/Stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/GamePath.h"
#include "platform/SafeFile.h"

EFOpenError::EFOpenError(const std::string& fileName)
    : EStreamError("Cannot open file \"" + fileName + "\"", true) {}

// Measured by seeking to the end, after which the old position is restored.
int64_t TStream::Size() {
  const int64_t here = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(here, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError();
}

uint8_t TStream::ReadByte() {
  uint8_t value;
  ReadBuffer(&value, 1);
  return value;
}

void TStream::WriteByte(uint8_t value) {
  WriteBuffer(&value, 1);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // A count of 0 means the whole source from its start, whatever its position; any other count
  // copies from where the source stands.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  uint8_t chunk[64 * 1024];
  for (int64_t left = count; left > 0;) {
    const int64_t n = std::min<int64_t>(left, sizeof chunk);
    source.ReadBuffer(chunk, n);
    WriteBuffer(chunk, n);
    left -= n;
  }
  return count;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t available = static_cast<int64_t>(data_.size()) - position_;
  // The position may lie past the end, making available negative; the inner max turns that into a
  // read of 0 bytes.
  const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(available, 0));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // Writing past the end fills the gap with zeros: with 10 bytes held and position 12, writing 3
  // gives 15 bytes, of which 10 and 11 are zero.
  if (end > static_cast<int64_t>(data_.size())) data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                       : origin == TSeekOrigin::soCurrent ? position_
                                                          : static_cast<int64_t>(data_.size());
  // Stops at 0 but not at the end; the data grows only when something is written.
  position_ = std::max<int64_t>(base + offset, 0);
  return position_;
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(std::max<int64_t>(size, 0));
  // Shrinking pulls the position back to the new end; growing leaves it alone.
  position_ = std::min<int64_t>(position_, static_cast<int64_t>(data_.size()));
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t size = source.Size();
  data_.resize(size);
  // The position is reset first, as the old one means nothing for the new contents.
  position_ = 0;
  source.ReadBuffer(data_.data(), size);
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  NameFileErrors(fileName, [&] {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    LoadFromStream(file);
  });
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  NameFileErrors(fileName, [&] {
    TFileStream file(fileName, TFileStream::fmCreate);
    file.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
  });
}

TFileStream::TFileStream(const std::string& fileName, Mode mode) {
  const std::string native = platform::nativePath(fileName, mode == fmCreate);
  const int fd =
      platform::openRegularFile(native, mode == fmCreate ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY);
  if (fd >= 0) file_ = ::fdopen(fd, mode == fmCreate ? "w+b" : "rb");
  if (!file_) {
    // Until fdopen succeeds the descriptor belongs to this code; afterwards fclose closes it along
    // with the stream. The destructor does not run after this throw.
    if (fd >= 0) ::close(fd);
    throw EFOpenError(fileName);
  }
}

TFileStream::~TFileStream() {
  std::fclose(file_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  // With an element size of 1, fread returns bytes, so a short count shows the end of the file or
  // an error.
  return count > 0 ? static_cast<int64_t>(std::fread(buffer, 1, count, file_)) : 0;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  return count > 0 ? static_cast<int64_t>(std::fwrite(buffer, 1, count, file_)) : 0;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  if (std::fseek(file_, offset, whence) != 0) throw EReadError();
  return std::ftell(file_);
}
