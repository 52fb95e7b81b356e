#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/CaldraBoard.h"
#include "scenes/GameMain.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/HeadlessRunner.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace scenetest {

// The player on the sample game, headless, frame by frame as the runner drives it: every frame
// wait is a frame, scripted presses are the runner's input lines, and a test can look at the
// game at the start of any frame while the form still owns it.
class SamplePlayer {
 public:
  SamplePlayer();
  ~SamplePlayer();

  // Plays that many frames with the player's arguments and the input lines; true when the game
  // ended without an error. The form stays until the next play, for the test to look at.
  bool play(std::vector<const char*> arguments, const std::string& input, int64_t frames);
  // The first picture presented at or after that frame in the last play.
  void shotAt(int64_t frame);
  const TCaldraBoard& shot(size_t index) const { return *shots_.at(index).board; }
  // Runs before each frame of the next plays.
  std::function<void(int64_t frame)> onFrame;

  int64_t frame() const;
  // The sample game played to a new game, then saved into each slot with the save times given.
  void saveInSlots(const std::vector<std::pair<int32_t, double>>& slots);
  std::filesystem::path saveFile(int32_t slot) const;
  // How often the sound of that file name was played.
  int timesPlayed(const std::string& file) const;
  std::string compareWithGolden(size_t shot, const std::string& name) const;

  fixtures::GameBuilder game;
  fixtures::RecordingSonrel sound;

 private:
  struct Shot {
    int64_t frame;
    std::unique_ptr<TCaldraBoard> board;
  };
  std::vector<Shot> shots_;
  std::unique_ptr<fixtures::RunnerBackend> backend_;
  std::unique_ptr<TFormQelGameMain> form_;
  std::string folder_;
};

// The arguments of a test play without the title picture, in a window.
inline const std::vector<const char*> kTestPlay{"KPDRMOTA", "HideTitle", "Window"};

}  // namespace scenetest
