/*
 * Builds the message of a file error; the first file name given stays, as in "Zlib Error: a.xyz",
 * and later ones are ignored.
 */
#include "platform/FileError.h"

EFileError::EFileError(const std::string& message) : EFileError(message, false) {}

EFileError::EFileError(const std::string& message, bool named)
    : std::runtime_error(message),
      FText(std::make_shared<const std::string>(message)),
      FNamed(named) {}

void EFileError::NameFile(const std::string& fileName) {
  if (FNamed) return;
  FText = std::make_shared<const std::string>(*FText + ": " + fileName);
  FNamed = true;
}
