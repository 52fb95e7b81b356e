#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/GlobalSlot.h"
#include "platform/Platform.h"

class TCaldraDraw;

// The command line as the player reads it: "--game DIR" taken off first, then the positional
// arguments: 1 the test-play switch or "BattleTest", 2 "HideTitle", 3 "Window", 4 the battle
// test's monster group. A missing argument is empty.
struct TGameCommandLine {
  std::filesystem::path FGameFolder;  // empty: the executable's folder
  std::vector<std::string> FArguments;
  // "--help" or "-h" was given: the usage is printed and nothing played.
  bool FHelp = false;
  // What is wrong with the command line (an option the player does not know, "--game" without
  // a folder); empty when nothing is.
  std::string FMistake;
  // The seed of the game's random numbers, which the headless runner may fix; without one they
  // are seeded from the clock.
  std::optional<uint64_t> FSeed;

  static TGameCommandLine Parse(int argc, const char* const* argv);
  // Argument n counting from 1, empty when missing.
  std::string Argument(size_t n) const;
};

// The command line with a line on each word, as --help prints it.
extern const char kCommandLineUsage[];

// The test-play switch.
inline constexpr char kTestPlaySwitch[] = "KPDRMOTA";

// The program block's first steps: the game folder, the runtime package and the sound library;
// false after the message box of the one missing, or when --game names no folder.
bool ProgramStartChecks(platform::Backend& backend, const TGameCommandLine& commandLine);

// The program's entry: checks the runtime package and loads the sound library, with a message
// box and exit code 1 when either is missing, then creates the main form on the backend and
// runs the game until it ends. Answers 0 for an orderly end, 1 after an error box.
// frames > 0 ends the program after that many frames of the loop.
int ProgramMainBlock(platform::Backend& backend, const TGameCommandLine& commandLine,
                     int32_t frames = 0);

// The main form: owns the device and every long-lived object, and runs the frame loop through
// the current scene.
class TFormQelGameMain {
 public:
  // FormCreate: the game folder, the device, the run flags from the command line, the
  // display, the caption.
  TFormQelGameMain(platform::Backend& backend, const TGameCommandLine& commandLine);
  // FormDestroy.
  ~TFormQelGameMain();
  TFormQelGameMain(const TFormQelGameMain&) = delete;
  TFormQelGameMain& operator=(const TFormQelGameMain&) = delete;

  // Creates the objects in their order; the first Run does it when not done yet.
  void FormShow();
  // Runs the device's idle host until the program ends; frames > 0 closes the form after that
  // many frames. Answers false when the game ended with an error box.
  bool Run(int32_t frames = 0);

  void FormCloseQuery(bool& CanClose);
  // The frame loop, entered afresh after every whole-game reset.
  void CaldraDrawMain();
  void ResetGame();
  void StartBattleTest();

  TCaldraDraw& Draw() { return FDraw; }
  // Frames of the loop run so far.
  int64_t FFrames = 0;

 private:
  void UpdateScene(uint8_t Scene);
  void DrawScene(uint8_t Scene);
  bool ShouldDraw(uint8_t Scene) const;
  void CountFrame();

  // Puts the run flags back to a plain start when the form goes, also when it could not be
  // made.
  struct TRunFlagsReset {
    ~TRunFlagsReset();
  };

  platform::Backend& FBackend;
  TGameCommandLine FCommandLine;
  TRunFlagsReset FRunFlagsReset;
  // The device first, then every object FormShow makes; freed in reverse order of creation.
  OwnedList FOwned;
  TCaldraDraw& FDraw;
  bool FShown = false;
  int64_t FFrameLimit = 0;
  bool FFailed = false;
};
