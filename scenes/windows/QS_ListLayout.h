#pragma once

#include <cstdint>
#include <string>

#include "scenes/windows/QS_HelpWindow.h"

// What the item, skill and equipment lists share.

// The scene now running is the menu, which lays the lists out over the whole screen.
bool InMenu();
// Opens the help line across the top of the screen, showing the text it keeps.
void OpenHelpLine(TQelHelpWindow& Help);
// One number in a printf format of one conversion ("%3d", ": %2d").
std::string FormatNumber(const char* Format, int32_t Value);
// An entry of a list: the name and, 120 pixels to its right, its count or cost, both greyed
// when it cannot be used now.
void DrawListEntry(TQelWindow& Window, int X, int Y, const std::string& Name,
                   const std::string& Figure, bool Usable);
