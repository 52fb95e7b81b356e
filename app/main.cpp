#include <cstdio>

#include "platform/SdlBackend.h"
#include "scenes/GameMain.h"

// The player: the game folder is this program's folder unless "--game DIR" names another.
// Asked for help, or given a command line it cannot read, it says how to start it before it
// needs a display.
int main(int argc, char** argv) {
  const TGameCommandLine commandLine = TGameCommandLine::Parse(argc, argv);
  if (commandLine.FHelp) {
    std::fputs(kCommandLineUsage, stdout);
    return 0;
  }
  if (!commandLine.FMistake.empty()) {
    std::fprintf(stderr, "quillmark: %s\n%s", commandLine.FMistake.c_str(), kCommandLineUsage);
    return 2;
  }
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
