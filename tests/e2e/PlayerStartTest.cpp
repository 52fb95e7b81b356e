// The player started by hand as a new user starts it: from where it was built, with no game
// beside it, on a machine with or without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fixtures/Shell.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltFolder = fs::path(QM_BINARY_DIR) / "bin";

using fixtures::quoted;
using fixtures::textOf;

TEST(PlayerStart, WithoutADisplayItSaysHowToRunUnderXvfb) {
  fixtures::TempDir dir;
  const fs::path log = dir.path() / "log.txt";
  // An empty runtime folder, so that no Wayland compositor is found by its default name either.
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME=" + quoted(dir.path()) +
      " XDG_RUNTIME_DIR=" + quoted(dir.path()) + " timeout 60 " +
      quoted(kBuiltFolder / "quillmark") + " > " + quoted(log) + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << textOf(log);
  EXPECT_NE(textOf(log).find("xvfb-run"), std::string::npos) << textOf(log);
}

struct Asking {
  const char* arguments;
  int status;
  const char* said;  // on standard error, before the usage; empty for help on standard output
};

// Help and a command line it cannot read are answered before any display is looked for.
TEST(PlayerStart, ItPrintsItsUsageForHelpAndForAnOptionItDoesNotKnow) {
  const std::string usage = "Usage: quillmark [--game DIR] [SWITCH [HideTitle [Window [GROUP]]]]\n";
  for (const Asking& asking : {Asking{"--help", 0, ""}, Asking{"-h", 0, ""},
                               Asking{"KPDRMOTA --fast Window", 2, "unknown option --fast"},
                               Asking{"--game", 2, "--game needs the game folder after it"}}) {
    fixtures::TempDir dir;
    const fs::path out = dir.path() / "out.txt";
    const fs::path err = dir.path() / "err.txt";
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME=" + quoted(dir.path()) +
        " timeout 60 " + quoted(kBuiltFolder / "quillmark") + " " + asking.arguments + " > " +
        quoted(out) + " 2> " + quoted(err);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << asking.arguments;
    EXPECT_EQ(WEXITSTATUS(status), asking.status) << asking.arguments << ": " << textOf(err);
    const std::string told = *asking.said ? textOf(err) : textOf(out);
    const std::string prefix = *asking.said ? "quillmark: " + std::string(asking.said) + "\n" : "";
    EXPECT_TRUE(told.starts_with(prefix + usage)) << asking.arguments << ": " << told;
    EXPECT_NE(told.find("  -h, --help  print this and end\n"), std::string::npos) << told;
    EXPECT_EQ(textOf(*asking.said ? out : err), "") << asking.arguments;
  }
}

// Starts the player on a display of its own, waits until it has said where it looked, gives
// its message box a second to open, then sends SIGNAL to the player and waits for it, and for
// the processes it started, to end. Job control, so that the player in the background takes
// Ctrl+C as it would in front.
constexpr char kSignalScript[] = R"(set -m
"$PLAYER" > "$LOG" 2>&1 &
pid=$!
until grep -q 'No game' "$LOG" || ! kill -0 $pid 2>/dev/null; do sleep 0.1; done
sleep 1
started=$(ps -o pid= --ppid $pid)
kill -$SIGNAL $pid
alive() { ps -o stat= -p $1 2>/dev/null | grep -qv Z; }
for process in $pid $started; do
  for i in $(seq 100); do alive $process || break; sleep 0.1; done
  if alive $process; then echo "$process lived on" >> "$LOG"; kill -KILL $process; exit 3; fi
done
wait $pid
echo "status $?" >> "$LOG"
)";

struct Ending {
  const char* signal;
  int status;  // the shell's: 128 + the signal's number
  int display;
};

// With nothing beside it the player says where it looked, then shows the runtime package's box,
// which waits for its button; the signal must end it there all the same, box and all.
TEST(PlayerStart, WithNoGameBesideItItSaysWhereItLookedAndASignalEndsItsMessageBox) {
  for (const Ending& ending : {Ending{"TERM", 143, 200}, Ending{"INT", 130, 230}}) {
    fixtures::TempDir dir;
    const fs::path log = dir.path() / "log.txt";
    const fs::path script = dir.path() / "run.sh";
    std::ofstream(script) << kSignalScript;
    // X libraries keep memory to the end, which is no fault of ours.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 HOME=" + quoted(dir.path()) +
        " XDG_CONFIG_HOME=" + quoted(dir.path() / "config") +
        " PLAYER=" + quoted(kBuiltFolder / "quillmark") + " LOG=" + quoted(log) +
        " SIGNAL=" + ending.signal + " timeout 120 xvfb-run -a -n " +
        std::to_string(ending.display) + " bash " + quoted(script) + " > " +
        quoted(dir.path() / "xvfb.txt") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ending.signal << ": " << textOf(log);
    const std::string said = textOf(log);
    EXPECT_NE(said.find("status " + std::to_string(ending.status)), std::string::npos)
        << ending.signal << ": " << said;
    EXPECT_NE(said.find("No game in " + kBuiltFolder.string()), std::string::npos) << said;
    EXPECT_NE(said.find("--game DIR"), std::string::npos) << said;
  }
}

}  // namespace
