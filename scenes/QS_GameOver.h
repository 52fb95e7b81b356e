#pragma once

#include <memory>

#include "media/CaldraSheet.h"
#include "scenes/QS_Scene.h"

// The game's game-over picture until a key is pressed, then the whole game starts over.
class TQelGameOverScene : public TQelScene {
 public:
  TQelGameOverScene();
  void Reset() override;
  void Draw() override;
  void Update();
  void SetUp();
  [[noreturn]] void Leave();

  bool FSetUp = false;
  std::unique_ptr<TCaldraSheet> FPicture;
};

extern TQelGameOverScene* GameOverScene;
