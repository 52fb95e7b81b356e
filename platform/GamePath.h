#pragma once

#include <filesystem>
#include <string>

// Game paths. The game names files as code page 932 byte strings with backslash separators and
// builds them by concatenation (GameFolder + "Title\" + name + ".png"), as on a case-insensitive
// file system. Here a native folder reaches the game as its game path: the native absolute path
// in code page 932 with every "/" turned into "\" and a final "\" ("/home/ann/My Game" becomes
// "\home\ann\My Game\"); a character code page 932 cannot hold becomes "?".
//
// Resolving a game path to the file it names:
// - "\" and "/" both separate components, except a "\" byte that is the second half of a
//   double-byte character;
// - a leading separator starts at the root, otherwise the path is relative to the current folder;
// - empty and "." components are skipped, ".." goes up;
// - each component is the entry of its folder with exactly that name in UTF-8 or, failing that,
//   the entry whose game-text form is the same without regard to ASCII case (the first in name
//   order when several are); a component found nowhere is taken as it is converted, so the
//   rest of the path names what does not exist yet.
namespace platform {

// The on-disk path a game path names. forWriting is for callers that create the file: the
// resolution is the same, so an existing file of another case is overwritten, as the game
// expects.
std::string nativePath(const std::string& gamePath, bool forWriting = false);

// The game path of a native path, and of a native folder (with its final backslash).
std::string toGamePath(const std::filesystem::path& native);
std::string toGameFolder(const std::filesystem::path& native);

// The path with a final backslash, unless its last byte already is one that is a character of
// its own (not the second half of a double-byte character). An empty path gives "\".
std::string addTrailingBackslash(const std::string& gamePath);

// True for a name that, joined to a folder, names something inside that folder: it does not
// start at the root, no component of it is "..", and it holds no NUL byte (which would end the
// name early on its way to the system).
bool staysInFolder(const std::string& name);

// True for an existing file (not a folder).
bool fileExists(const std::string& gamePath);
// Creates the folder with every missing parent; false when that fails.
bool createFolders(const std::string& gamePath);
// False when there was no file to delete or it could not be deleted.
bool deleteFile(const std::string& gamePath);

}  // namespace platform
