// The commands that change game data: switches, variables, the timer, gold, items, the party,
// the heroes, and the per-game overrides of music, sounds, window skin and transitions. None of
// them waits.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "data/QD_Item.h"
#include "data/QD_Music.h"
#include "media/Rounding.h"
#include "media/SonrelBinding.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/CommandCodes.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Ship.h"

namespace {

using Line = TQelEventScriptLine;

// Bound on both sides for what CmdControlVariables stores. It is 64 bits wide because std::clamp
// needs the same type as the intermediate result.
constexpr int64_t kVariableLimit = 999999;

// Reads two neighbouring parameters, the mode and then the value. operandAt(L, 3), for instance,
// takes the mode from parameter 3 and the value from parameter 4.
int32_t operandAt(const Line& line, int32_t modeIndex) {
  return OperandValue(line.GetParam(modeIndex), line.GetParam(modeIndex + 1));
}

// Lets the map's events choose their pages again after data they may depend on has changed.
// Commands call it once after all their writes, and without a map it does nothing.
void refreshPages() {
  if (GameMap) GameMap->FEvents.RefreshPages();
}

void refreshPartyGraphic() {
  if (GamePartyLink) GamePartyLink->RefreshGraphic();
}

// Outside the field scene nothing is checked, so a command that fells the party elsewhere leaves
// the outcome to that scene.
void checkGameOverOnField() {
  if (GameSystem->FScene == kSceneField) GameScenes->CheckGameOver();
}

// The switches or variables that the line's target range names, in ascending order. Numbers
// that cannot be stored (below 1, above Max) are passed over without a visit, so a range of
// any width costs at most Max visits and never grows a block past Max.
void forEachTarget(const Line& line, int32_t max, const std::function<void(int32_t)>& visit) {
  int64_t first = 0;
  int64_t last = -1;
  switch (line.GetParam(0)) {
    case 0:
      first = last = line.GetParam(1);
      break;
    case 1:
      first = line.GetParam(1);
      last = line.GetParam(2);
      break;
    // Indirect target: the variable named by the line holds the number to visit. If variable 7
    // holds 12, mode 2 with parameter 7 visits only 12.
    case 2:
      first = last = GameSystem->GetVariable(line.GetParam(1));
      break;
    default:
      return;
  }
  // Cutting both ends before the loop turns -3..5 into 1..5. A reversed range such as 9..4 stays
  // reversed and visits nothing.
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, max);
  for (int64_t target = first; target <= last; ++target) visit(static_cast<int32_t>(target));
}

// Lower plus random(difference + 1), whichever bound is the lower; a difference too wide for
// one draw is narrowed so the result stays within the bounds.
int32_t randomBetween(int32_t a, int32_t b) {
  // The width is computed in 64 bits because the distance between two 32-bit bounds may not fit in
  // 32. For 7 and 3, low is 3 and span is 5, so the draw adds 0 to 4 and gives 3 to 7.
  const int64_t low = std::min(a, b);
  const int64_t span = int64_t{std::max(a, b)} - low + 1;
  const int64_t range = std::min<int64_t>(span, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(low + Random(static_cast<int32_t>(range)));
}

// One number describing a hero, chosen by the second operand parameter of CmdControlVariables. An
// unknown kind reads as 0.
int32_t heroValue(TQelgPlayerItem& hero, int32_t kind) {
  switch (kind) {
    case 0:
      return hero.GetLevel();
    case 1:
      return hero.GetExp();
    case 2:
      return hero.FHp;
    case 3:
      return hero.FMp;
    case 4:
      return hero.GetMaxHp();
    case 5:
      return hero.GetMaxMp();
    case 6:
      return hero.GetAttack();
    case 7:
      return hero.GetDefense();
    case 8:
      return hero.GetSpirit();
    case 9:
      return hero.GetAgility();
    default:
      // Kinds 10 to 14 are equipment slots 0 to 4 and answer the id of the item worn there, so
      // kind 12 reads slot 2.
      return kind >= 10 && kind <= 14 ? hero.GetEquipment(kind - 10) : 0;
  }
}

// Facing as the digit of the number pad: up 8, right 6, down 2, left 4.
int32_t keypadFacing(uint8_t facing) {
  static constexpr int32_t kDigits[4] = {8, 6, 2, 4};
  // The range is tested before the lookup, so a facing outside the four directions gives 0 and
  // never indexes past the table.
  return facing < 4 ? kDigits[facing] : 0;
}

int32_t characterValue(TQelgCharacter& character, int32_t kind) {
  switch (kind) {
    case 0:
      return character.FMapId;
    case 1:
      return character.FX;
    case 2:
      return character.FY;
    case 3:
      return keypadFacing(character.FFacing);
    case 4:
      return character.GetScreenX();
    case 5:
      return character.GetScreenY();
    default:
      return 0;
  }
}

// These values belong to the whole game, so the kind alone selects one and the operand's second
// parameter plays no part.
int32_t gameValue(int32_t kind) {
  switch (kind) {
    case 0:
      return GamePartyInfo->FGold;
    case 1:
      return GamePartyInfo->GetTimerSeconds();
    case 2:
      return GamePartyInfo->GetMemberCount();
    case 3:
      return GameSystem->FSaveCount;
    case 4:
      return GamePartyInfo->FBattles;
    case 5:
      return GamePartyInfo->FVictories;
    case 6:
      return GamePartyInfo->FDefeats;
    case 7:
      return GamePartyInfo->FEscapes;
    case 8:
      return SonrelGetMidiTick();
    default:
      return 0;
  }
}

// The numbering differs from heroValue: kind 0 is HP here but the level there. The two switches
// therefore cannot be merged without renumbering.
int32_t monsterValue(TQelgMonsterItem& monster, int32_t kind) {
  switch (kind) {
    case 0:
      return monster.FHp;
    case 1:
      return monster.FMp;
    case 2:
      return monster.GetMaxHp();
    case 3:
      return monster.GetMaxMp();
    case 4:
      return monster.GetAttack();
    case 5:
      return monster.GetDefense();
    case 6:
      return monster.GetSpirit();
    case 7:
      return monster.GetAgility();
    default:
      return 0;
  }
}

// The caller must not pass b as 0 for operations 4 and 5. Any product of two 32-bit values fits in
// 64 bits, so the result can be clamped afterwards. Division drops the fraction toward zero and
// the remainder takes the sign of r: -7 and 2 give -3 and -1. An unknown operation returns r
// unchanged.
int64_t apply(int32_t operation, int64_t r, int64_t b) {
  switch (operation) {
    case 0:
      return b;
    case 1:
      return r + b;
    case 2:
      return r - b;
    case 3:
      return r * b;
    case 4:
      return r / b;
    case 5:
      return r % b;
    default:
      return r;
  }
}

// The equipment slot an item goes to: its own, or the second hand for a second weapon when
// neither weapon needs both hands.
int32_t equipSlotFor(TQelgPlayerItem& hero, const TQelItemItem& item) {
  const int32_t slot = item.EquipSlot();
  if (!item.IsWeapon() || !hero.HasTwoWeapons()) return slot;
  const int32_t held = hero.GetEquipment(0);
  // The second hand is used only when the first is taken and the second is free. With both hands
  // full the new weapon goes to its own slot.
  if (held == 0 || hero.GetEquipment(1) != 0) return slot;
  const TQelItemItem& first = DbItem->GetByID(held);
  // What is held must itself be a one-handed weapon. With a one-handed sword held and the second
  // hand free, another one-handed weapon gets slot 1, while a two-handed one gets its own slot.
  if (!first.IsWeapon() || first.IsTwoHanded() || item.IsTwoHanded()) return slot;
  return 1;
}

using HeroChange = std::function<void(TQelgPlayerItem&)>;

// Every party member in party order (selector 0), or the one hero the line names, in the party
// or not; then the field checks for a party that is down.
void forEachHero(const Line& line, const HeroChange& change) {
  // Parameters 0 and 1 choose the heroes for every command that uses this helper, so the commands'
  // own parameters start at 2.
  switch (line.GetParam(0)) {
    case 0:
      for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
        if (TQelgPlayerItem* hero = GamePartyInfo->GetMember(slot)) change(*hero);
      }
      break;
    case 1:
      change(GamePlayer->GetHero(line.GetParam(1)));
      break;
    // Any selector other than 0 and 1 takes the hero's id from a variable.
    default:
      change(GamePlayer->GetHero(GameSystem->GetVariable(line.GetParam(1))));
      break;
  }
  // Runs once after the whole loop, so the party is judged by its final state and not while some
  // members are still to be changed.
  checkGameOverOnField();
}

void fillMusic(TQelMusic& music, const Line& line) {
  music.FName = line.FText;
  music.FFadeIn = line.GetParam(1);
  music.FVolume = line.GetParam(2);
  music.FTempo = line.GetParam(3);
  music.FBalance = line.GetParam(4);
}

// Sounds have no fade-in, so volume comes from parameter 1 here, where fillMusic reads it from 2.
// Parameter 0 is left to the caller in both, as the number of the entry to replace.
void fillSound(TQelSound& sound, const Line& line) {
  sound.FName = line.FText;
  sound.FVolume = line.GetParam(1);
  sound.FTempo = line.GetParam(2);
  sound.FBalance = line.GetParam(3);
}

}  // namespace

// ---- Switches and variables ----

void TQelgBaseScripter::CmdControlSwitches(TQelgScriptData&, const Line& L) {
  const int32_t operation = L.GetParam(3);
  forEachTarget(L, TQelgSystem::kMaxSwitchCount, [operation](int32_t n) {
    switch (operation) {
      case 0:
        GameSystem->SetSwitch(n, 1);
        break;
      case 1:
        GameSystem->SetSwitch(n, 0);
        break;
      case 2:
        // Each switch is flipped by its own state, so a range holding 1, 0, 1 becomes 0, 1, 0.
        GameSystem->SetSwitch(n, GameSystem->GetSwitch(n) ? 0 : 1);
        break;
      default:
        break;
    }
  });
  refreshPages();
}

// Parameters 0 to 2 name the targets, 3 the operation, 4 the source of the operand, and 5 and 6
// the details of that source.
void TQelgBaseScripter::CmdControlVariables(TQelgScriptData& Frame, const Line& L) {
  const int32_t operation = L.GetParam(3);
  const int32_t p5 = L.GetParam(5);
  const int32_t p6 = L.GetParam(6);
  // Computed afresh for each target: a random operand draws anew, and an operand that reads a
  // variable of the range sees the values already stored.
  auto operand = [&]() -> int32_t {
    switch (L.GetParam(4)) {
      case 0:
        return p5;
      case 1:
        return GameSystem->GetVariable(p5);
      case 2:
        // Two lookups: if p5 is 3 and variable 3 holds 8, the operand is the value of variable 8.
        return GameSystem->GetVariable(GameSystem->GetVariable(p5));
      case 3:
        return randomBetween(p5, p6);
      case 4:
        // For items, p6 chooses between the number carried (0) and the number equipped (1); other
        // values give 0.
        if (p6 == 0) return GamePartyInfo->GetItemCount(p5);
        return p6 == 1 ? GamePartyInfo->GetEquippedCount(p5) : 0;
      case 5:
        return heroValue(GamePlayer->GetHero(p5), p6);
      case 6:
        return characterValue(FindCharacter(p5, Frame), p6);
      case 7:
        return gameValue(p5);
      case 8:
        return monsterValue(GameMonster->GetMember(p5), p6);
      default:
        return 0;
    }
  };
  // Targets are handled in ascending order, and each result is stored before the next operand is
  // read. Adding variable 1 to variables 1 to 3, which hold 5, 0 and 0, first makes variable 1 10,
  // and then the other two become 10 as well.
  forEachTarget(L, TQelgSystem::kMaxVariableCount, [&](int32_t v) {
    int64_t b = operand();
    // A zero divisor counts as 1, which keeps apply from dividing by zero: 17 divided by 0 stays
    // 17, and the remainder becomes 0.
    if ((operation == 4 || operation == 5) && b == 0) b = 1;
    const int64_t r = apply(operation, GameSystem->GetVariable(v), b);
    // Clamping happens in 64 bits, before the cast, so a large product ends at the limit and does
    // not wrap. 999990 plus 50 is stored as 999999. Plain assignment is clamped too.
    GameSystem->SetVariable(v,
                            static_cast<int32_t>(std::clamp(r, -kVariableLimit, kVariableLimit)));
  });
  refreshPages();
}

// ---- Timer, gold, items, party ----

void TQelgBaseScripter::CmdTimer(TQelgScriptData&, const Line& L) {
  // Parameters 1 and 2 matter only when the timer is set; starting it reads its two flags from 3
  // and 4.
  switch (L.GetParam(0)) {
    case 0:
      // Only a constant or a variable sets the timer.
      if (L.GetParam(1) == 0 || L.GetParam(1) == 1) GamePartyInfo->SetTimer(operandAt(L, 1));
      break;
    case 1:
      GamePartyInfo->StartTimer(L.GetParam(3) != 0, L.GetParam(4) != 0);
      break;
    case 2:
      GamePartyInfo->StopTimer();
      break;
    default:
      break;
  }
  refreshPages();
}

// The operand is read in full for both directions, and an operation other than 0 or 1 changes
// nothing. Unlike the item and party commands, this one does not refresh the event pages.
void TQelgBaseScripter::CmdChangeGold(TQelgScriptData&, const Line& L) {
  const int32_t amount = operandAt(L, 1);
  if (L.GetParam(0) == 0) {
    GamePartyInfo->AddGold(amount);
  } else if (L.GetParam(0) == 1) {
    GamePartyInfo->RemoveGold(amount);
  }
}

// Both the item and the count can come from a variable: parameters 1 and 2 give the item, 3 and 4
// the count.
void TQelgBaseScripter::CmdChangeItems(TQelgScriptData&, const Line& L) {
  const int32_t item = operandAt(L, 1);
  const int32_t count = operandAt(L, 3);
  if (L.GetParam(0) == 0) {
    GamePartyInfo->AddItem(item, count);
  } else if (L.GetParam(0) == 1) {
    GamePartyInfo->RemoveItem(item, count);
  }
  refreshPages();
}

void TQelgBaseScripter::CmdChangeParty(TQelgScriptData&, const Line& L) {
  const int32_t hero = operandAt(L, 1);
  if (L.GetParam(0) == 0) {
    GamePartyInfo->AddMember(hero);
  } else if (L.GetParam(0) == 1) {
    GamePartyInfo->RemoveMember(hero);
  }
  // The graphic is refreshed after the change because the party's look can depend on who is in it.
  refreshPartyGraphic();
  refreshPages();
  // Removing a member can leave a party with nobody standing, so the check follows the change here
  // as it does in forEachHero.
  checkGameOverOnField();
}

// ---- Per-hero changes ----

void TQelgBaseScripter::CmdChangeExp(TQelgScriptData&, const Line& L) {
  // Read once before the loop, so all the chosen heroes get the same amount. The level, HP and MP
  // commands share this layout: direction in parameter 2, amount in 3 and 4, and, where there is
  // one, a flag in 5.
  const int32_t amount = operandAt(L, 3);
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.GainExp(amount, L.GetParam(5) != 0);
    } else if (L.GetParam(2) == 1) {
      Hero.LoseExp(amount);
    }
  });
}

void TQelgBaseScripter::CmdChangeLevel(TQelgScriptData&, const Line& L) {
  const int32_t levels = operandAt(L, 3);
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.LevelUp(levels, L.GetParam(5) != 0);
    } else if (L.GetParam(2) == 1) {
      Hero.LevelDown(levels);
    }
  });
}

// Parameter 3 names the parameter to change, which moves the amount to 4 and 5, one place later
// than in the neighbouring commands.
void TQelgBaseScripter::CmdChangeParameters(TQelgScriptData&, const Line& L) {
  const int32_t amount = operandAt(L, 4);
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.ChangeBonus(L.GetParam(3), amount);
    } else if (L.GetParam(2) == 1) {
      Hero.ReduceBonus(L.GetParam(3), amount);
    }
  });
}

// The skill id takes the place of the amount, so it too may come from a variable.
void TQelgBaseScripter::CmdChangeSkills(TQelgScriptData&, const Line& L) {
  const int32_t skill = operandAt(L, 3);
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.LearnSkill(skill);
    } else if (L.GetParam(2) == 1) {
      Hero.ForgetSkill(skill);
    }
  });
}

void TQelgBaseScripter::CmdChangeEquipment(TQelgScriptData&, const Line& L) {
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      // Read only when equipping, because parameter 3 is the operand's mode here but the slot
      // number when taking equipment off.
      const int32_t item = operandAt(L, 3);
      // The slot is worked out for each hero, since the same weapon can go to different hands
      // depending on what the hero already holds.
      Hero.Equip(equipSlotFor(Hero, DbItem->GetByID(item)), item);
    } else if (L.GetParam(2) == 1) {
      const int32_t slot = L.GetParam(3);
      // Slot 5 stands for all five slots, 0 to 4. Other numbers outside that range take nothing
      // off.
      if (slot == 5) {
        for (int32_t each = 0; each < 5; ++each) Hero.Unequip(each);
      } else if (slot >= 0 && slot < 5) {
        Hero.Unequip(slot);
      }
    }
  });
}

void TQelgBaseScripter::CmdChangeHp(TQelgScriptData&, const Line& L) {
  const int32_t amount = operandAt(L, 3);
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.Heal(amount);
    } else if (L.GetParam(2) == 1) {
      // Parameter 5 is handed on as the Lethal argument. If the loss brings the whole party down
      // on the field, the check at the end of forEachHero finds it.
      Hero.Damage(amount, L.GetParam(5) != 0);
    }
  });
}

void TQelgBaseScripter::CmdChangeSp(TQelgScriptData&, const Line& L) {
  const int32_t amount = operandAt(L, 3);
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.GainMp(amount);
    } else if (L.GetParam(2) == 1) {
      Hero.LoseMp(amount);
    }
  });
}

// The condition id is a plain number in parameter 3. It has no mode in front of it, so it cannot
// come from a variable.
void TQelgBaseScripter::CmdChangeCondition(TQelgScriptData&, const Line& L) {
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.AddCondition(L.GetParam(3));
    } else if (L.GetParam(2) == 1) {
      Hero.RemoveCondition(L.GetParam(3));
    }
  });
}

void TQelgBaseScripter::CmdFullHeal(TQelgScriptData&, const Line& L) {
  forEachHero(L, [](TQelgPlayerItem& Hero) { Hero.FullRecovery(); });
}

// The four factors are widened to 64 bits so that their products with a hero's values do not
// overflow. They are the same for all heroes, while the damage and its random part are worked out
// for each one.
void TQelgBaseScripter::CmdSimulatedAttack(TQelgScriptData&, const Line& L) {
  const int64_t power = L.GetParam(2);
  const int64_t defenseFactor = L.GetParam(3);
  const int64_t spiritFactor = L.GetParam(4);
  const int64_t variance = L.GetParam(5);
  forEachHero(L, [&](TQelgPlayerItem& Hero) {
    // Each reduction is divided and rounded on its own. With power 100, defense factor 40 against
    // 80 and spirit factor 40 against 60, the damage is 100 - 8 - 3 = 89.
    int64_t damage =
        power - defenseFactor * Hero.GetDefense() / 400 - spiritFactor * Hero.GetSpirit() / 800;
    // Negative damage is raised to 0 before the spread is derived from it.
    damage = std::max<int64_t>(damage, 0);
    if (variance > 0) {
      // The spread is the damage times variance tenths, at least 1, and capped so that spread + 1
      // still fits the draw. Damage 89 with variance 4 gives 35, and the result lies between 89 -
      // 17 = 72 and 89 + 18 = 107. Damage 0 can still become 1.
      const int64_t spread =
          std::clamp<int64_t>(damage * variance / 10, 1, std::numeric_limits<int32_t>::max() - 1);
      damage += Random(static_cast<int32_t>(spread + 1)) - spread / 2;
    }
    const int32_t stored = SaturateToInt(damage);
    // Only the low byte of parameter 6 decides whether to store. Every hero writes to the same
    // variable, so after a whole party the last member's damage remains. The stored number is the
    // computed damage, which may exceed the HP the hero had left.
    if ((L.GetParam(6) & 0xFF) != 0) GameSystem->SetVariable(L.GetParam(7), stored);
    Hero.Damage(stored, true);
  });
}

// ---- Names and looks ----

void TQelgBaseScripter::CmdChangeHeroName(TQelgScriptData&, const Line& L) {
  GamePlayer->GetHero(L.GetParam(0)).SetName(L.FText);
}

void TQelgBaseScripter::CmdChangeHeroTitle(TQelgScriptData&, const Line& L) {
  GamePlayer->GetHero(L.GetParam(0)).SetTitle(L.FText);
}

void TQelgBaseScripter::CmdChangeHeroGraphic(TQelgScriptData&, const Line& L) {
  GamePlayer->GetHero(L.GetParam(0)).SetGraphic(L.FText, L.GetParam(1), L.GetParam(2) != 0);
  // The changed hero may be the one the party is shown as, so the party's graphic is refreshed as
  // well.
  refreshPartyGraphic();
}

void TQelgBaseScripter::CmdChangeHeroFace(TQelgScriptData&, const Line& L) {
  const int32_t hero = L.GetParam(0);
  GamePlayer->GetHero(hero).SetFace(L.FText, L.GetParam(1));
  // Faces are loaded by party slot, so only the slot that holds this hero is reloaded. A hero
  // outside the party just keeps the new setting.
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    if (GamePartyInfo->GetMemberId(slot) == hero) GamePartyInfo->LoadFace(slot);
  }
}

// The override is what lasts: the vehicle takes it now and again after every load.
void TQelgBaseScripter::CmdChangeVehicleGraphic(TQelgScriptData&, const Line& L) {
  TQelgShip* const vehicles[] = {GameBoat, GameShip, GameAirship};
  const int32_t which = L.GetParam(0);
  // The number is tested before it indexes the array, and a vehicle that does not exist is
  // skipped.
  if (which < 0 || which > 2 || !vehicles[which]) return;
  // The override has to be set before the refresh, otherwise the refresh would still show the old
  // graphic.
  vehicles[which]->SetGraphicOverride(L.FText, L.GetParam(1));
  vehicles[which]->RefreshGraphic();
}

// ---- System overrides ----

void TQelgBaseScripter::CmdChangeSystemMusic(TQelgScriptData&, const Line& L) {
  using Setter = void (TQelgSystem::*)(const TQelMusic&);
  // The position in this table is the number scripts use in parameter 0: 0 is battle music and 6
  // is game over music. Inserting an entry anywhere but at the end would change the meaning of
  // existing scripts.
  static constexpr Setter kSetters[] = {
      &TQelgSystem::SetBattleMusic,   &TQelgSystem::SetVictoryMusic,
      &TQelgSystem::SetInnMusic,      &TQelgSystem::SetVehicle1Music,
      &TQelgSystem::SetVehicle2Music, &TQelgSystem::SetVehicle3Music,
      &TQelgSystem::SetGameOverMusic,
  };
  const int32_t which = L.GetParam(0);
  if (which < 0 || which >= static_cast<int32_t>(std::size(kSetters))) return;
  TQelMusic music;
  fillMusic(music, L);
  (GameSystem->*kSetters[which])(music);
}

void TQelgBaseScripter::CmdChangeSystemSound(TQelgScriptData&, const Line& L) {
  const int32_t which = L.GetParam(0);
  // The limit comes from the array itself, so the accepted numbers follow its size. A number
  // outside it leaves all sounds as they were.
  if (which < 0 || which >= static_cast<int32_t>(GameSystem->FSoundOverrides.size())) return;
  TQelSound sound;
  fillSound(sound, L);
  GameSystem->SetSystemSound(which, sound);
}

void TQelgBaseScripter::CmdChangeSystemGraphic(TQelgScriptData&, const Line& L) {
  // The two numbers go on to the system unchecked, unlike the indexes in the commands around this
  // one.
  GameSystem->SetSystemGraphic(L.FText, L.GetParam(0), L.GetParam(1));
}

void TQelgBaseScripter::CmdChangeTransition(TQelgScriptData&, const Line& L) {
  const int32_t which = L.GetParam(0);
  if (which < 0 || which >= static_cast<int32_t>(GameSystem->FTransitions.size())) return;
  // The cast keeps only the low byte, so 258 would be stored as 2.
  GameSystem->SetTransition(which, static_cast<uint8_t>(L.GetParam(1)));
}

// Pairs each command code with its handler. A new data command needs a line here as well as its
// method, or the table cannot lead to it.
void RegisterDataCommands(TQelgCommandTable& Table) {
  using S = TQelgBaseScripter;
  Table.Register(kCodeControlSwitches, &S::CmdControlSwitches);
  Table.Register(kCodeControlVariables, &S::CmdControlVariables);
  Table.Register(kCodeTimer, &S::CmdTimer);
  Table.Register(kCodeChangeGold, &S::CmdChangeGold);
  Table.Register(kCodeChangeItems, &S::CmdChangeItems);
  Table.Register(kCodeChangeParty, &S::CmdChangeParty);
  Table.Register(kCodeChangeExp, &S::CmdChangeExp);
  Table.Register(kCodeChangeLevel, &S::CmdChangeLevel);
  Table.Register(kCodeChangeParameters, &S::CmdChangeParameters);
  Table.Register(kCodeChangeSkills, &S::CmdChangeSkills);
  Table.Register(kCodeChangeEquipment, &S::CmdChangeEquipment);
  Table.Register(kCodeChangeHp, &S::CmdChangeHp);
  Table.Register(kCodeChangeSp, &S::CmdChangeSp);
  Table.Register(kCodeChangeCondition, &S::CmdChangeCondition);
  Table.Register(kCodeFullHeal, &S::CmdFullHeal);
  Table.Register(kCodeSimulatedAttack, &S::CmdSimulatedAttack);
  Table.Register(kCodeChangeHeroName, &S::CmdChangeHeroName);
  Table.Register(kCodeChangeHeroTitle, &S::CmdChangeHeroTitle);
  Table.Register(kCodeChangeHeroGraphic, &S::CmdChangeHeroGraphic);
  Table.Register(kCodeChangeHeroFace, &S::CmdChangeHeroFace);
  Table.Register(kCodeChangeVehicleGraphic, &S::CmdChangeVehicleGraphic);
  Table.Register(kCodeChangeSystemMusic, &S::CmdChangeSystemMusic);
  Table.Register(kCodeChangeSystemSound, &S::CmdChangeSystemSound);
  Table.Register(kCodeChangeSystemGraphic, &S::CmdChangeSystemGraphic);
  Table.Register(kCodeChangeTransition, &S::CmdChangeTransition);
}
