#pragma once

#include <memory>

#include "media/CaldraSheet.h"
#include "scenes/QS_Scene.h"
#include "scenes/windows/QS_Window.h"

// Where every run and every whole-game reset begins: the logos once a run, then the title
// picture and music with the commands New Game, Continue and Shutdown.
class TQelTitleScene : public TQelScene {
 public:
  static constexpr int kNewGame = 0;
  static constexpr int kContinue = 1;
  static constexpr int kShutdown = 2;

  TQelTitleScene();
  void Reset() override;
  void Draw() override;
  void Update();
  void SetUp();
  void ShowLogo();
  void Leave();

  bool FSetUp = false;
  // Shown for the first time since the whole-game reset.
  bool FFresh = true;
  bool FAnySave = false;
  std::unique_ptr<TCaldraSheet> FPicture;
  std::unique_ptr<TQelWindow> FCommandWindow;

 private:
  void PlayLogos();
  void FindAnySave();
  void OpenCommandWindow();
  void Choose(int Command);
};

extern TQelTitleScene* TitleScene;
