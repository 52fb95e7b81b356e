#include <cstdio>

#include "platform/SdlBackend.h"
#include "scenes/GameMain.h"

// The player: the game folder is this program's folder unless "--game DIR" names another.
int main(int argc, char** argv) {
  const TGameCommandLine commandLine = TGameCommandLine::Parse(argc, argv);
  try {
    platform::SdlBackend backend;
    return ProgramMainBlock(backend, commandLine);
  } catch (const platform::ENoDisplay& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (const platform::EDirectDrawError& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return 1;
}
