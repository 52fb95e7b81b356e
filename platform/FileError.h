#pragma once

#include <memory>
#include <stdexcept>
#include <string>

// An error about one file: opening it, reading it or what it holds. The reader that meets the
// fault raises it with the system's own text; whoever named the file adds the name on the way
// out, so that the message always says which file failed.
class EFileError : public std::runtime_error {
 public:
  explicit EFileError(const std::string& message);

  const char* what() const noexcept override { return FText->c_str(); }
  // Adds ": " and the file's name to the message, unless a file is named in it already.
  void NameFile(const std::string& fileName);

 protected:
  // For a message that names its file from the start.
  EFileError(const std::string& message, bool named);

 private:
  std::shared_ptr<const std::string> FText;  // shared, so that copying never throws
  bool FNamed = false;
};

// Runs action and names fileName in any file error that leaves it.
template <class Action>
void NameFileErrors(const std::string& fileName, Action&& action) {
  try {
    action();
  } catch (EFileError& error) {
    error.NameFile(fileName);
    throw;
  }
}
