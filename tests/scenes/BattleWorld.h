#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "scenes/battle/QS_Battle.h"
#include "tests/scenes/FieldWorld.h"

namespace scenetest {

class BattleWorld;

// The battle scene whose every drawn frame lets the world press its next key.
class ScriptedBattle : public TQelBattleScene {
 public:
  explicit ScriptedBattle(BattleWorld& world) : world_(world) {}
  void Draw() override;

 private:
  BattleWorld& world_;
};

// One monster of the database as a test writes it.
struct MonsterSpec {
  std::string name;
  int32_t hp = 20;
  int32_t agility = 10;
  int32_t exp = 0;
  int32_t gold = 0;
};

// A battle fought headless on the field world's map: the builder's window skin and a monster
// picture, readable battle terms, system sounds and music the recording library tells apart,
// and the scene number at the battle. Keys are pressed one at a time, each as soon as the
// battle has asked for a choice (a command, a target, a list entry or a message page) for two
// frames running, so a test gives the keys without counting frames.
class BattleWorld {
 public:
  BattleWorld();
  ~BattleWorld();

  // Database monster id, made or changed; every one uses the builder's picture.
  void addMonster(int32_t id, const MonsterSpec& spec);
  // Group id with these monsters side by side; ids below 0 place that monster hidden.
  void setGroup(int32_t id, const std::vector<int32_t>& monsters);
  // Hero id of the database with its name and agility at every level, made when missing.
  void setHero(int32_t id, const std::string& name, int32_t agility);
  // The running state read afresh from the database, the party made of these heroes, and the
  // battle against that group set up as the battle command sets it up (no result cell).
  void prepare(const std::vector<int32_t>& party, int32_t group);

  void press(std::vector<platform::Key> keys);
  size_t keysLeft() const { return keys_.size(); }
  // Runs the frame loop's passes while the scene is the battle; raises std::runtime_error
  // after that many drawn frames.
  void fight(int maxFrames = 3000);
  // Runs passes until the battle asks for a choice with no key left to press.
  void fightUntilAsked(int maxFrames = 3000);
  // Runs one of the scene's blocking operations (an action, an effect) with the battle's frames
  // counted from now; raises std::runtime_error after that many drawn frames.
  void act(const std::function<void()>& operation, int maxFrames = 3000);
  // The battle asks the player for something now.
  bool asking() const;
  // The sounds and the music played so far, by file name without folder and extension.
  std::vector<std::string> played(const std::string& call) const;

  TQelBattleScene& scene() { return *scene_; }

  FieldWorld field;

 private:
  friend class ScriptedBattle;
  void onDraw();
  void runPass();

  std::unique_ptr<ScriptedBattle> scene_;
  std::deque<platform::Key> keys_;
  int steady_ = 0;
  bool stopWhenAsked_ = false;
  uint32_t lastPress_ = 0;
  int64_t draws_ = 0;
  int64_t drawLimit_ = 0;
};

}  // namespace scenetest
