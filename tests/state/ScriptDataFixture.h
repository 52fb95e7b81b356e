#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "builder/ScriptBuilder.h"
#include "data/QD_Item.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "data/QD_System.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_Scripter.h"
#include "tests/fixtures/FakeSceneServices.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GameState.h"
#include "tests/fixtures/RecordingSonrel.h"

namespace fixtures {

// Items of the data-command database.
enum : int32_t {
  kPotion = 2,
  kSword = 3,
  kAxe = 4,  // two-handed
  kShield = 5,
  kDagger = 6,
};

// A command line at indent 0.
inline builder::ScriptLine cmd(int32_t code, std::vector<int32_t> params, std::string text = {}) {
  return {code, 0, std::move(params), std::move(text)};
}

// A small database for the data commands: heroes 1 to 4 on flat, easily summed curves, a few
// items, skills and one plain condition, and no start party; the foreground interpreter runs
// the scripts against fake scenes and a recording sound library.
//
// Every hero at level L: max HP 100 + 10 L, max MP 20 + L, attack 20, defence 40, spirit 16,
// agility 10; experience base 10 with no inflation, so level 2 needs 10 and level 3 needs 25.
class ScriptDataTest : public ::testing::Test {
 protected:
  ScriptDataTest() {
    DbSystem->FPartyCount = 0;
    for (int32_t id = 1; id <= 4; ++id) flatHero(id, "Hero" + std::to_string(id));
    item(kPotion, TQelItemItem::kCommon);
    item(kSword, TQelItemItem::kWeapon);
    item(kAxe, TQelItemItem::kWeapon).FTwoHanded = 1;
    item(kShield, TQelItemItem::kShield);
    item(kDagger, TQelItemItem::kWeapon);
    DbSkill->GetOrAdd(3);
    DbStatus->GetOrAdd(2);
    state.resetState();
    RandomSeed(11);
  }

  static void flatHero(int32_t id, const std::string& name) {
    TQelPlayerItem& hero = *DbPlayer->GetOrAdd(id);
    hero.FName = name;
    hero.FTitle = "Title" + std::to_string(id);
    hero.FExpBase = 10;
    hero.FExpInflation = 0;
    hero.FExpCorrection = 0;
    hero.FInitialEquipment.fill(0);
    for (int32_t level = 1; level <= TQelPlayerItem::kMaxLevel; ++level) {
      hero.SetParam(0, level, 100 + 10 * level);
      hero.SetParam(1, level, 20 + level);
      hero.SetParam(2, level, 20);
      hero.SetParam(3, level, 40);
      hero.SetParam(4, level, 16);
      hero.SetParam(5, level, 10);
    }
  }

  static TQelItemItem& item(int32_t id, uint8_t kind) {
    TQelItemItem& made = *DbItem->GetOrAdd(id);
    made.FKind = kind;
    made.FAttack = made.FDefense = made.FSpirit = made.FAgility = 0;
    made.FTwoHanded = 0;
    return made;
  }

  // Runs the script to its end through the foreground interpreter.
  static void run(std::initializer_list<builder::ScriptLine> lines) {
    GameScripter->StartScript(0, builder::Script(lines));
    for (int32_t step = 0; step < 1000 && GameScripter->IsRunning(); ++step) GameScripter->Step();
    ASSERT_FALSE(GameScripter->IsRunning());
  }

  static TQelgPlayerItem& hero(int32_t id) { return GamePlayer->GetHero(id); }

  static int32_t variable(int32_t n) { return GameSystem->GetVariable(n); }

  GameBuilder game;
  FakeSceneServices scenes;
  RecordingSonrel sonrel;
  GameState state;
};

}  // namespace fixtures
