/*
 * Plays whole battles without a person at the keyboard. The constructor writes pictures, terms and
 * sounds and puts a scripted scene in the global BattleScene; a test then adds monsters, groups
 * and heroes, calls prepare, queues keys with press and runs fight or fightUntilAsked. Those loop
 * over runPass, and each Draw of the scene comes back to onDraw, which counts the frame and feeds
 * the next key once asking reports a choice. Errors and the early stop leave as exceptions thrown
 * from inside Draw.
 */
#include "tests/scenes/BattleWorld.h"

#include <stdexcept>

#include "builder/ImageWriter.h"
#include "builder/MapBuilder.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "scenes/windows/QS_ItemWindow.h"
#include "scenes/windows/QS_SkillWindow.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/world/QGD_Party.h"

namespace scenetest {
namespace {

constexpr int32_t kMapId = 1;
constexpr char kMonsterPicture[] = "Slime";
constexpr char kBackdrop[] = "Meadow";
// Counted in backend ticks between two key decisions. It has to exceed the 19 ticks after which
// onDraw releases a key, or presses would overlap.
constexpr uint32_t kPressGap = 45;

// A battle asked for a choice while no key was left to press.
struct AskedWithoutKey {};

void writeTerms() {
  const std::pair<int32_t, const char*> terms[] = {{1, " appears!"},
                                                   {2, "First strike!"},
                                                   {3, "The party fled."},
                                                   {4, "No escape!"},
                                                   {5, "Victory!"},
                                                   {6, "Defeated..."},
                                                   {7, " EXP"},
                                                   {8, "Found"},
                                                   {9, "."},
                                                   {10, " found."},
                                                   {11, " attacks!"},
                                                   {12, "Critical hit!"},
                                                   {13, "A painful blow!"},
                                                   {14, " defends."},
                                                   {15, " watches."},
                                                   {16, " charges up."},
                                                   {17, " explodes!"},
                                                   {18, " runs away."},
                                                   {19, " changes!"},
                                                   {20, " dmg"},
                                                   {21, " is unhurt."},
                                                   {22, " hurt"},
                                                   {23, " holds firm."},
                                                   {24, " resists."},
                                                   {25, " is unaffected."},
                                                   {26, " ignores it."},
                                                   {27, " dodges!"},
                                                   {28, " used"},
                                                   {29, " restored"},
                                                   {30, " up"},
                                                   {31, " down"},
                                                   {32, " drained"},
                                                   {33, " lost"},
                                                   {34, " resists more"},
                                                   {35, " resists less"},
                                                   {95, "G"},
                                                   {101, "Fight"},
                                                   {102, "Auto"},
                                                   {103, "Escape"},
                                                   {104, "Attack"},
                                                   {105, "Defend"},
                                                   {106, "Item"},
                                                   {107, "Skill"},
                                                   {124, "HP"},
                                                   {125, "MP"},
                                                   {126, "Normal"},
                                                   {129, "HP"},
                                                   {130, "MP"},
                                                   {132, "Attack"},
                                                   {133, "Defense"},
                                                   {134, "Spirit"},
                                                   {135, "Agility"}};
  for (const auto& [id, text] : terms) DbVocabulary->FTerms[id] = text;
}

void writeSounds() {
  // The system sounds and music by their slots: cursor, decision, cancel, buzzer, battle
  // start, escape, enemy attack, enemy damaged, ally damaged, evasion, defeated, item; title,
  // battle, victory, ..., game over.
  const char* sounds[] = {"Cursor", "Decide", "Cancel", "Buzzer", "Start",  "Escape",
                          "Blow",   "Struck", "Hurt",   "Evade",  "Felled", "Chime"};
  for (int k = 0; k < 12; ++k) DbSystem->FSounds[k]->FName = sounds[k];
  DbSystem->FMusic[1]->FName = "BattleTheme";
  DbSystem->FMusic[2]->FName = "Fanfare";
  DbSystem->FMusic[7]->FName = "Lament";
}

void writePictures(const fixtures::GameBuilder& game) {
  // The file name has to match kMonsterPicture, which addMonster gives to its monsters.
  game.writeFile(
      std::string("Monster\\") + kMonsterPicture + ".png",
      builder::encodePng(
          builder::makeIndexed(32, 24, {{0, 0, 0}, {60, 170, 80}, {20, 60, 30}}, [](int x, int y) {
            // An ellipse around (16, 14) reaching from x 2 to 30 and y 5 to 23, with diagonal
            // stripes of colours 1 and 2. At the centre, 30 / 6 = 5 is odd, which gives colour 2;
            // outside, it is colour 0.
            return (x - 16) * (x - 16) + (y - 14) * (y - 14) * 2 < 200 ? 1 + (x + y) / 6 % 2 : 0;
          })));
  game.writeFile(
      std::string("Backdrop\\") + kBackdrop + ".png",
      builder::encodePng(builder::makeIndexed(
          320, 160, {{90, 140, 220}, {120, 170, 240}, {70, 150, 60}, {50, 120, 40}},
          [](int x, int y) { return y < 90 ? (y / 30) % 2 : 2 + (x / 40 + y / 20) % 2; })));
}

}  // namespace

// The hook sits in Draw rather than in runPass, so frames drawn by a loop inside the scene are
// counted and get keys too.
void ScriptedBattle::Draw() {
  TQelBattleScene::Draw();
  world_.onDraw();
}

BattleWorld::BattleWorld() : scene_(std::make_unique<ScriptedBattle>(*this)) {
  writePictures(field.game);
  writeTerms();
  writeSounds();
  field.addMap(kMapId);
  BattleScene = scene_.get();
}

BattleWorld::~BattleWorld() {
  // The scene dies with this object, so the global pointer goes back to the field's own battle,
  // unless something else has replaced it meanwhile.
  if (BattleScene == scene_.get()) BattleScene = field.battle.get();
}

void BattleWorld::addMonster(int32_t id, const MonsterSpec& spec) {
  TQelMonsterItem& monster = *DbMonster->GetOrAdd(id);
  monster.FName = spec.name;
  monster.FGraphicName = kMonsterPicture;
  monster.FMaxHp = spec.hp;
  monster.FAgility = spec.agility;
  monster.FExperience = spec.exp;
  monster.FGold = spec.gold;
}

// A negative number places the monster hidden. {3, -4} puts monster 3 at (40, 70) and a hidden
// monster 4 at (88, 70); rows hold six, so a seventh starts again at (40, 110). Calling this again
// replaces the group's list.
void BattleWorld::setGroup(int32_t id, const std::vector<int32_t>& monsters) {
  TQelMonGroupMonster& list = DbMonGroup->GetOrAdd(id)->FMonsters;
  list.Clear();
  for (size_t i = 0; i < monsters.size(); ++i) {
    TQelMonGroupMonsterItem& placed = *list.AddNew();
    placed.FMonster = monsters[i] < 0 ? -monsters[i] : monsters[i];
    placed.FHidden = monsters[i] < 0;
    placed.FX = 40 + static_cast<int32_t>(i % 6) * 48;
    placed.FY = 70 + static_cast<int32_t>(i / 6) * 40;
  }
}

void BattleWorld::setHero(int32_t id, const std::string& name, int32_t agility) {
  TQelPlayerItem& hero = *DbPlayer->GetOrAdd(id);
  hero.FName = name;
  hero.FCharSetName = builder::kBuilderCharSet;
  // The same values at each level keep a test's numbers independent of the hero's level.
  for (int32_t level = 1; level <= TQelPlayerItem::kMaxLevel; ++level) {
    hero.SetParam(0, level, 60);
    hero.SetParam(1, level, 10);
    hero.SetParam(5, level, agility);
  }
}

// The resets come first because they would undo the party and the request set up below. Keys still
// queued from an earlier press are not cleared here.
void BattleWorld::prepare(const std::vector<int32_t>& party, int32_t group) {
  field.state.resetState();
  // As the game's reset leaves it: a battle left unfinished by a test starts afresh.
  scene_->Reset();
  field.enter(kMapId, 2, 2);
  for (int32_t hero : party) GamePartyInfo->AddMember(hero);
  TBattleRequest request;
  request.FMonsterGroupId = group;
  request.FBackdropName = kBackdrop;
  request.FEscapeAllowed = true;
  scene_->SetUp(request);
  // The loops in fight and fightUntilAsked run only while this holds; without it they would return
  // at once.
  GameSystem->FScene = kSceneBattle;
  GameDraw->FBoard->FBrightness = 100;
}

void BattleWorld::press(std::vector<platform::Key> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

// True when a key pressed now would answer something. An open MessageWindow decides alone, before
// the battle's own windows are looked at.
bool BattleWorld::asking() const {
  const TQelBattleScene& scene = *scene_;
  // A list still scrolling does not move its cursor.
  auto active = [](const TQelWindow& window) {
    return window.IsOpen() && window.FCursorActive && window.FScrollOffset == 0;
  };
  // The battle's own message box shows what happens; it asks for nothing.
  if (scene.FMessageWindow->IsVisible()) return false;
  if (MessageWindow->IsOpen()) {
    // It asks when it offers a choice, waits for a key, or has no line left to show.
    return MessageWindow->FCursorActive || MessageWindow->FWaitForKey ||
           MessageWindow->FLineIndex >= MessageWindow->LineCount();
  }
  // The two command windows also have to stand at their expected x, 0 and 244; elsewhere they do
  // not count as asking, even when open and active.
  return (active(*scene.FPartyCommandWindow) && scene.FPartyCommandWindow->FX == 0) ||
         (active(*scene.FHeroCommandWindow) && scene.FHeroCommandWindow->FX == 244) ||
         active(*scene.FMonsterTargetWindow) || active(*scene.FHeroTargetWindow) ||
         active(*scene.FSkillWindow) || active(*scene.FItemWindow);
}

void BattleWorld::onDraw() {
  // This ends a battle that hangs, or one that waits for a key when none is queued and fight or
  // act is running.
  if (++draws_ > drawLimit_) throw std::runtime_error("the battle ran past its frame limit");
  if (!asking()) {
    steady_ = 0;
    return;
  }
  // A key is let go for two samples of the input before the next press, or a press of the
  // same key would not count as new.
  const uint32_t now = field.host.backend.ticks();
  // The question has to stand for two draws in a row, so a window that is open for a single frame
  // does not use up a key.
  if (++steady_ < 2 || now - lastPress_ < kPressGap) return;
  steady_ = 0;
  if (keys_.empty()) {
    if (stopWhenAsked_) throw AskedWithoutKey();
    return;
  }
  // Decided at tick 1000, the key goes down at 1002 and up at 1019; the next decision comes at
  // 1045 or later, so the key stays up for at least 28 ticks.
  field.host.backend.press(now + 2, keys_.front());
  field.host.backend.release(now + 19, keys_.front());
  keys_.pop_front();
  lastPress_ = now;
}

// Input is sampled before the scene updates, so a key scheduled by onDraw in one pass can be seen
// in a later one. If the update leaves the battle, nothing more is drawn.
void BattleWorld::runPass() {
  GameDraw->WaitFrame();
  ++GameSystem->FFrameCounter;
  GameInput->Update();
  scene_->Update();
  if (GameSystem->FScene != kSceneBattle) return;
  scene_->Draw();
  GameDraw->Present();
}

void BattleWorld::fight(int maxFrames) {
  // The limit counts from the draws already made: after 200 draws, a limit of 1000 throws on draw
  // 1201.
  drawLimit_ = draws_ + maxFrames;
  while (GameSystem->FScene == kSceneBattle) runPass();
}

// Returns when the battle asks with the queue empty, or when it ends first. The exception cuts the
// current pass short before Present, and the battle stays open so that a test can inspect it or
// press more keys and go on.
void BattleWorld::fightUntilAsked(int maxFrames) {
  drawLimit_ = draws_ + maxFrames;
  stopWhenAsked_ = true;
  try {
    while (GameSystem->FScene == kSceneBattle) runPass();
  } catch (const AskedWithoutKey&) {
  }
  stopWhenAsked_ = false;
}

// Runs no passes itself; the limit matters only if the operation draws the scene in a loop of its
// own.
void BattleWorld::act(const std::function<void()>& operation, int maxFrames) {
  drawLimit_ = draws_ + maxFrames;
  operation();
}

// Lists the bare file names given to one sound call, in the order made. With call "Play", an entry
// "Play(Sound/Blow.wav,100)" yields "Blow".
std::vector<std::string> BattleWorld::played(const std::string& call) const {
  std::vector<std::string> names;
  for (const std::string& made : field.sonrel.calls()) {
    // The bracket keeps a longer call name with the same beginning from matching.
    if (made.rfind(call + "(", 0) != 0) continue;
    std::string path = made.substr(call.size() + 1, made.find_first_of(",)") - call.size() - 1);
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) path = path.substr(slash + 1);
    // Cuts at the first dot; a name without one is kept whole.
    names.push_back(path.substr(0, path.find('.')));
  }
  return names;
}

}  // namespace scenetest
