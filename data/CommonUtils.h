#pragma once

#include <cstdint>
#include <string>

// Small routines that every subsystem shares.

// The path with a final backslash unless it already ends in one that is a character of its own;
// a backslash byte ending a double-byte character does not count. An empty path gives "\".
std::string AddTrailingDelimiter(const std::string& path);

// The system's temporary folder, with a trailing backslash.
std::string GetTempFolder();

// The user's folder of that number with a trailing backslash: 0 the desktop, 5 the documents.
// Raises platform::EFolderError for another number or when the folder cannot be named.
constexpr int kDesktopFolderId = 0;
constexpr int kPersonalFolderId = 5;
std::string GetSpecialFolder(int folderId);
std::string GetDesktopFolder();
// The documents folder, or the desktop when the documents folder cannot be named.
std::string GetPersonalFolder();

// A single-byte ASCII letter.
bool IsLatinLetter(uint8_t byte);

// Raises the internal consistency failure "Assertion failure" with the unit and line.
[[noreturn]] void AssertionFailure(const char* unit, int line);
