/*
 * Runs the real game form on a headless backend and keeps what a test wants to look at afterwards.
 * Each play builds a new backend and form, feeds in the scripted input and copies the requested
 * pictures as they are presented. The form and the game's globals stay alive until the next play,
 * which is why saving can follow a play directly.
 */
#include "tests/scenes/SamplePlayer.h"

#include <algorithm>
#include <cstdio>

#include "builder/SampleGameWriter.h"
#include "data/DataBaseObj.h"
#include "state/QGD_SaveData.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/ScopedGlobal.h"

namespace scenetest {

SamplePlayer::SamplePlayer() {
  TQelDataBase database;
  builder::lantern::writeSampleGame(game, database);
  folder_ = game.gameDir().string();
}

// The form goes first, while the backend it refers to and the sound library still exist.
SamplePlayer::~SamplePlayer() {
  form_.reset();
}

bool SamplePlayer::play(std::vector<const char*> arguments, const std::string& input,
                        int64_t frames) {
  // The old form refers to the old backend, so it has to go before the backend is replaced.
  form_.reset();
  // The requests stay and their pictures go, so each play takes its shots afresh.
  for (Shot& shot : shots_) shot.board.reset();
  backend_ = std::make_unique<fixtures::RunnerBackend>(fixtures::parseInputScript(input), frames);
  backend_->setCaptureLimit(1);
  backend_->onFrame = [this] {
    if (onFrame) onFrame(backend_->frame());
  };
  backend_->onPresent = [this](const platform::HeadlessBackend::Presented& picture) {
    for (Shot& shot : shots_) {
      // A frame may pass without a picture, so the first one at or after the wanted frame is kept.
      if (shot.board || backend_->frame() < shot.frame) continue;
      shot.board = std::make_unique<TCaldraBoard>();
      shot.board->SetSize(platform::kBoardWidth, platform::kBoardHeight);
      std::copy(picture.board.begin(), picture.board.end(), shot.board->Bits());
    }
  };
  // The parser gets bare pointers, and folder_ is a member so that its text outlasts the call.
  arguments.insert(arguments.begin(), {"quillmark", "--game", folder_.c_str()});
  const TGameCommandLine line =
      TGameCommandLine::Parse(static_cast<int>(arguments.size()), arguments.data());
  form_ = std::make_unique<TFormQelGameMain>(*backend_, line);
  return form_->Run();
}

void SamplePlayer::shotAt(int64_t frame) {
  shots_.push_back({frame, nullptr});
}

int64_t SamplePlayer::frame() const {
  return backend_->frame();
}

void SamplePlayer::saveInSlots(const std::vector<std::pair<int32_t, double>>& slots) {
  play(kTestPlay, builder::lantern::kStartScript, builder::lantern::kPlayFrom);
  for (const auto& [slot, time] : slots) {
    const double saveTime = time;
    // The clock is replaced for one save and put back at the end of each round.
    const fixtures::ScopedGlobal<std::function<double()>> clock(SaveClock,
                                                                [saveTime] { return saveTime; });
    GameSaveData->SaveGame(slot);
  }
}

std::filesystem::path SamplePlayer::saveFile(int32_t slot) const {
  char name[16];
  // Slots have at least two digits: 7 gives Save07.qsd.
  std::snprintf(name, sizeof name, "Save%.2d.qsd", slot);
  return game.gameDir() / name;
}

int SamplePlayer::timesPlayed(const std::string& file) const {
  const auto& calls = sound.calls();
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
    // Music is started by another call and is not counted.
    return call.starts_with("SonrelPlaySoundEx(") && call.find(file) != std::string::npos;
  }));
}

std::string SamplePlayer::compareWithGolden(size_t index, const std::string& name) const {
  // A missing picture is reported as text, like a mismatch; an index never requested throws.
  if (!shots_.at(index).board) return "no picture at frame " + std::to_string(shots_[index].frame);
  return fixtures::compareWithGolden(shot(index), name, "tests/scenes/golden/" + name + ".png");
}

}  // namespace scenetest
