/*
 * Reads regular files whole and replaces files through a temporary sibling. Reading goes through
 * openRegularFile, which checks the type on the open descriptor, and then readAll. replaceFile
 * writes, flushes and closes a TemporaryFile before the rename, so the target's name never points
 * at unflushed bytes, and it syncs the folder last. An exception on the way unwinds through the
 * TemporaryFile, which removes itself.
 */
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/GamePath.h"
#include "platform/Stream.h"

namespace platform {

namespace {

// Closes the descriptor and removes the file unless the rename kept it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
    // mkstemp writes the name it chose over the six X's, so path_ holds the real name from here
    // on.
    fd_ = ::mkstemp(path_.data());
    created_ = fd_ >= 0;
  }
  ~TemporaryFile() {
    close();
    // created_ is kept apart from fd_ because close() resets fd_ to -1 while the file still has to
    // be removed.
    if (created_ && !kept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    // Forgotten even when close fails, so the destructor cannot close a number that has since been
    // given to another file.
    fd_ = -1;
    return closed;
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  bool kept_ = false;
};

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// What the file held when it was opened: its size then bounds the read.
std::optional<std::string> readAll(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // The file shrank after fstat; the resize below drops the unread tail.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// So that the rename itself survives a power cut.
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int openRegularFile(const std::filesystem::path& native, int flags) {
  // O_NONBLOCK keeps the open of a pipe without a writer from hanging; the flag is cleared again
  // once the file proves regular. The mode counts only when flags holds O_CREAT.
  const int fd = ::open(native.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> readRegularFile(const std::filesystem::path& native) {
  const int fd = openRegularFile(native, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes = readAll(fd);
  ::close(fd);
  return bytes;
}

void replaceFile(const std::string& gamePath, const void* data, size_t size) {
  const std::filesystem::path target = nativePath(gamePath, true);
  TemporaryFile temporary(target.string() + ".XXXXXX");
  if (!temporary.opened()) throw EFOpenError(gamePath);
  if (!writeAll(temporary.fd(), static_cast<const char*>(data), size) ||
      ::fsync(temporary.fd()) != 0 || !temporary.close())
    throw EWriteError();
  // mkstemp makes the file private; a save is an ordinary file of the user's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temporary.path().c_str(), 0666 & ~mask);
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) throw EWriteError();
  // Only after the rename: any earlier throw must still remove the temporary file.
  temporary.keep();
  syncFolder(target.parent_path());
}

}  // namespace platform
