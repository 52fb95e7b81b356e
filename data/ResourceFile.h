#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/Settings.h"

// The game's folder as a game path (see platform/GamePath.h), always ending in a backslash:
// every data file and asset path starts with it.
extern std::string GameFolder;

// The user's settings key that names the runtime package, the shared folder of assets a game
// need not carry itself.
extern const platform::Settings PackageRegistry;

// The file kinds an asset folder holds, in order of preference.
using TExtensionList = std::span<const std::string_view>;
inline constexpr std::array<std::string_view, 3> ImageExtensions{"bmp", "png", "xyz"};
inline constexpr std::array<std::string_view, 2> MusicExtensions{"mid", "wav"};
inline constexpr std::array<std::string_view, 1> SoundExtensions{"wav"};
inline constexpr std::array<std::string_view, 2> MovieExtensions{"avi", "mpg"};

// The file of an asset named as the data files name it (no folder, no extension): the game
// folder's file with the first extension that exists, else the runtime package's. A name found
// nowhere, or one that would lead outside those folders (from the root, through "..", or with a
// NUL byte), is a missing asset: the result is a path in the game folder that names no file
// (where the asset would be, or for a name leading outside the asset folder itself), which the
// caller then fails to open. An empty name gives an empty result.
std::string FindResourceFile(const std::string& fileName, const std::string& folder,
                             TExtensionList extensions);

// The runtime package folder with a trailing backslash, or empty when none is configured.
std::string GetRuntimePackagePath();

// Whether the game declares that it carries every asset itself and needs no runtime package.
bool ReadFullPackageFlag();

// Whether the file starts with "RIFF" (a wave file); false when it cannot be read.
bool IsRiffFile(const std::string& path);
