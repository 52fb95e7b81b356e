#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/FileError.h"

// Byte streams: the memory and file streams every reader and writer of the game works on.

class EStreamError : public EFileError {
 public:
  using EFileError::EFileError;
};

// A read that cannot be satisfied in full: truncated or malformed input.
class EReadError : public EStreamError {
 public:
  EReadError() : EStreamError("Stream read error") {}

 protected:
  // A read error with a text of its own.
  explicit EReadError(const std::string& message) : EStreamError(message) {}
};

class EWriteError : public EStreamError {
 public:
  EWriteError() : EStreamError("Stream write error") {}
};

class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const std::string& fileName);
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads or writes up to count bytes and answers how many moved.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  virtual int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual int64_t Remaining() { return Size() - Position(); }

  // All or nothing: a short read raises EReadError, a short write EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // The packed-integer readers go through here one byte at a time.
  virtual uint8_t ReadByte();
  void WriteByte(uint8_t value);

  // Copies count bytes from source's position on; count 0 copies the whole source from its start.
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  int64_t Position() override { return position_; }
  int64_t Remaining() override { return Size() - position_; }
  uint8_t ReadByte() override {
    if (position_ >= static_cast<int64_t>(data_.size())) throw EReadError();
    return data_[position_++];
  }

  void Clear();
  void SetSize(int64_t size);
  void LoadFromStream(TStream& source);
  // The file's whole content, or all of the stream's; an error names the file.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  const uint8_t* Memory() const { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// A file named as the game names it (code page 932, backslashes); see platform/GamePath.h.
// Only a regular file opens: a folder, a pipe or a device in its place raises EFOpenError at
// once, without waiting for a writer.
class TFileStream : public TStream {
 public:
  enum Mode { fmOpenRead, fmCreate };
  TFileStream(const std::string& fileName, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  std::FILE* file_ = nullptr;
};
