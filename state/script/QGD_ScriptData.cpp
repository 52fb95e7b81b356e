// The commands that change game data: switches, variables, the timer, gold, items, the party,
// the heroes, and the per-game overrides of music, sounds, window skin and transitions. None of
// them waits.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "data/QD_Item.h"
#include "data/QD_Music.h"
#include "media/SonrelBinding.h"
#include "state/GameMath.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Ship.h"

namespace {

using Line = TQelEventScriptLine;

constexpr int64_t kVariableLimit = 999999;

// A number given as a mode and a value: 0 the value, 1 the variable it names, else 0.
int32_t Operand(int32_t Mode, int32_t Value) {
  switch (Mode) {
    case 0:
      return Value;
    case 1:
      return GameSystem->GetVariable(Value);
    default:
      return 0;
  }
}

int32_t OperandAt(const Line& L, int32_t ModeIndex) {
  return Operand(L.GetParam(ModeIndex), L.GetParam(ModeIndex + 1));
}

void RefreshPages() {
  if (GameMap) GameMap->FEvents.RefreshPages();
}

void RefreshPartyGraphic() {
  if (GamePartyLink) GamePartyLink->RefreshGraphic();
}

void CheckGameOverOnField() {
  if (GameSystem->FScene == kSceneField) GameScenes->CheckGameOver();
}

// The switches or variables that the line's target range names, in ascending order. Numbers
// that cannot be stored (below 1, above Max) are passed over without a visit, so a range of
// any width costs at most Max visits and never grows a block past Max.
void ForEachTarget(const Line& L, int32_t Max, const std::function<void(int32_t)>& Visit) {
  int64_t first = 0;
  int64_t last = -1;
  switch (L.GetParam(0)) {
    case 0:
      first = last = L.GetParam(1);
      break;
    case 1:
      first = L.GetParam(1);
      last = L.GetParam(2);
      break;
    case 2:
      first = last = GameSystem->GetVariable(L.GetParam(1));
      break;
    default:
      return;
  }
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, Max);
  for (int64_t target = first; target <= last; ++target) Visit(static_cast<int32_t>(target));
}

// Lower plus random(difference + 1), whichever bound is the lower; a difference too wide for
// one draw is narrowed so the result stays within the bounds.
int32_t RandomBetween(int32_t A, int32_t B) {
  const int64_t low = std::min(A, B);
  const int64_t span = int64_t{std::max(A, B)} - low + 1;
  const int64_t range = std::min<int64_t>(span, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(low + Random(static_cast<int32_t>(range)));
}

int32_t HeroValue(TQelgPlayerItem& Hero, int32_t Kind) {
  switch (Kind) {
    case 0:
      return Hero.GetLevel();
    case 1:
      return Hero.GetExp();
    case 2:
      return Hero.FHp;
    case 3:
      return Hero.FMp;
    case 4:
      return Hero.GetMaxHp();
    case 5:
      return Hero.GetMaxMp();
    case 6:
      return Hero.GetAttack();
    case 7:
      return Hero.GetDefense();
    case 8:
      return Hero.GetSpirit();
    case 9:
      return Hero.GetAgility();
    default:
      return Kind >= 10 && Kind <= 14 ? Hero.GetEquipment(Kind - 10) : 0;
  }
}

// Facing as the digit of the number pad: up 8, right 6, down 2, left 4.
int32_t KeypadFacing(uint8_t Facing) {
  static constexpr int32_t kDigits[4] = {8, 6, 2, 4};
  return Facing < 4 ? kDigits[Facing] : 0;
}

int32_t CharacterValue(TQelgCharacter& Character, int32_t Kind) {
  switch (Kind) {
    case 0:
      return Character.FMapId;
    case 1:
      return Character.FX;
    case 2:
      return Character.FY;
    case 3:
      return KeypadFacing(Character.FFacing);
    case 4:
      return Character.GetScreenX();
    case 5:
      return Character.GetScreenY();
    default:
      return 0;
  }
}

int32_t GameValue(int32_t Kind) {
  switch (Kind) {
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

int32_t MonsterValue(TQelgMonsterItem& Monster, int32_t Kind) {
  switch (Kind) {
    case 0:
      return Monster.FHp;
    case 1:
      return Monster.FMp;
    case 2:
      return Monster.GetMaxHp();
    case 3:
      return Monster.GetMaxMp();
    case 4:
      return Monster.GetAttack();
    case 5:
      return Monster.GetDefense();
    case 6:
      return Monster.GetSpirit();
    case 7:
      return Monster.GetAgility();
    default:
      return 0;
  }
}

int64_t Apply(int32_t Operation, int64_t R, int64_t B) {
  switch (Operation) {
    case 0:
      return B;
    case 1:
      return R + B;
    case 2:
      return R - B;
    case 3:
      return R * B;
    case 4:
      return R / B;
    case 5:
      return R % B;
    default:
      return R;
  }
}

// The equipment slot an item goes to: its own, or the second hand for a second weapon when
// neither weapon needs both hands.
int32_t EquipSlotFor(TQelgPlayerItem& Hero, const TQelItemItem& Item) {
  const int32_t slot = Item.EquipSlot();
  if (!Item.IsWeapon() || !Hero.HasTwoWeapons()) return slot;
  const int32_t held = Hero.GetEquipment(0);
  if (held == 0 || Hero.GetEquipment(1) != 0) return slot;
  const TQelItemItem& first = DbItem->GetByID(held);
  if (!first.IsWeapon() || first.IsTwoHanded() || Item.IsTwoHanded()) return slot;
  return 1;
}

using HeroChange = std::function<void(TQelgPlayerItem&)>;

// Every party member in party order (selector 0), or the one hero the line names, in the party
// or not; then the field checks for a party that is down.
void ForEachHero(const Line& L, const HeroChange& Change) {
  switch (L.GetParam(0)) {
    case 0:
      for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
        if (TQelgPlayerItem* hero = GamePartyInfo->GetMember(slot)) Change(*hero);
      }
      break;
    case 1:
      Change(GamePlayer->GetHero(L.GetParam(1)));
      break;
    default:
      Change(GamePlayer->GetHero(GameSystem->GetVariable(L.GetParam(1))));
      break;
  }
  CheckGameOverOnField();
}

void FillMusic(TQelMusic& music, const Line& L) {
  music.FName = L.FText;
  music.FFadeIn = L.GetParam(1);
  music.FVolume = L.GetParam(2);
  music.FTempo = L.GetParam(3);
  music.FBalance = L.GetParam(4);
}

void FillSound(TQelSound& sound, const Line& L) {
  sound.FName = L.FText;
  sound.FVolume = L.GetParam(1);
  sound.FTempo = L.GetParam(2);
  sound.FBalance = L.GetParam(3);
}

}  // namespace

// ---- Switches and variables ----

void TQelgBaseScripter::CmdControlSwitches(TQelgScriptData&, const Line& L) {
  const int32_t operation = L.GetParam(3);
  ForEachTarget(L, TQelgSystem::kMaxSwitchCount, [operation](int32_t n) {
    switch (operation) {
      case 0:
        GameSystem->SetSwitch(n, 1);
        break;
      case 1:
        GameSystem->SetSwitch(n, 0);
        break;
      case 2:
        GameSystem->SetSwitch(n, GameSystem->GetSwitch(n) ? 0 : 1);
        break;
      default:
        break;
    }
  });
  RefreshPages();
}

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
        return GameSystem->GetVariable(GameSystem->GetVariable(p5));
      case 3:
        return RandomBetween(p5, p6);
      case 4:
        if (p6 == 0) return GamePartyInfo->GetItemCount(p5);
        return p6 == 1 ? GamePartyInfo->GetEquippedCount(p5) : 0;
      case 5:
        return HeroValue(GamePlayer->GetHero(p5), p6);
      case 6:
        return CharacterValue(FindCharacter(p5, Frame), p6);
      case 7:
        return GameValue(p5);
      case 8:
        return MonsterValue(GameMonster->GetMember(p5), p6);
      default:
        return 0;
    }
  };
  ForEachTarget(L, TQelgSystem::kMaxVariableCount, [&](int32_t v) {
    int64_t b = operand();
    if ((operation == 4 || operation == 5) && b == 0) b = 1;
    const int64_t r = Apply(operation, GameSystem->GetVariable(v), b);
    GameSystem->SetVariable(v,
                            static_cast<int32_t>(std::clamp(r, -kVariableLimit, kVariableLimit)));
  });
  RefreshPages();
}

// ---- Timer, gold, items, party ----

void TQelgBaseScripter::CmdTimer(TQelgScriptData&, const Line& L) {
  switch (L.GetParam(0)) {
    case 0:
      // Only a constant or a variable sets the timer.
      if (L.GetParam(1) == 0 || L.GetParam(1) == 1) GamePartyInfo->SetTimer(OperandAt(L, 1));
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
  RefreshPages();
}

void TQelgBaseScripter::CmdChangeGold(TQelgScriptData&, const Line& L) {
  const int32_t amount = OperandAt(L, 1);
  if (L.GetParam(0) == 0) {
    GamePartyInfo->AddGold(amount);
  } else if (L.GetParam(0) == 1) {
    GamePartyInfo->RemoveGold(amount);
  }
}

void TQelgBaseScripter::CmdChangeItems(TQelgScriptData&, const Line& L) {
  const int32_t item = OperandAt(L, 1);
  const int32_t count = OperandAt(L, 3);
  if (L.GetParam(0) == 0) {
    GamePartyInfo->AddItem(item, count);
  } else if (L.GetParam(0) == 1) {
    GamePartyInfo->RemoveItem(item, count);
  }
  RefreshPages();
}

void TQelgBaseScripter::CmdChangeParty(TQelgScriptData&, const Line& L) {
  const int32_t hero = OperandAt(L, 1);
  if (L.GetParam(0) == 0) {
    GamePartyInfo->AddMember(hero);
  } else if (L.GetParam(0) == 1) {
    GamePartyInfo->RemoveMember(hero);
  }
  RefreshPartyGraphic();
  RefreshPages();
  CheckGameOverOnField();
}

// ---- Per-hero changes ----

void TQelgBaseScripter::CmdChangeExp(TQelgScriptData&, const Line& L) {
  const int32_t amount = OperandAt(L, 3);
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.GainExp(amount, L.GetParam(5) != 0);
    } else if (L.GetParam(2) == 1) {
      Hero.LoseExp(amount);
    }
  });
}

void TQelgBaseScripter::CmdChangeLevel(TQelgScriptData&, const Line& L) {
  const int32_t levels = OperandAt(L, 3);
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.LevelUp(levels, L.GetParam(5) != 0);
    } else if (L.GetParam(2) == 1) {
      Hero.LevelDown(levels);
    }
  });
}

void TQelgBaseScripter::CmdChangeParameters(TQelgScriptData&, const Line& L) {
  const int32_t amount = OperandAt(L, 4);
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.ChangeBonus(L.GetParam(3), amount);
    } else if (L.GetParam(2) == 1) {
      Hero.ReduceBonus(L.GetParam(3), amount);
    }
  });
}

void TQelgBaseScripter::CmdChangeSkills(TQelgScriptData&, const Line& L) {
  const int32_t skill = OperandAt(L, 3);
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.LearnSkill(skill);
    } else if (L.GetParam(2) == 1) {
      Hero.ForgetSkill(skill);
    }
  });
}

void TQelgBaseScripter::CmdChangeEquipment(TQelgScriptData&, const Line& L) {
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      const int32_t item = OperandAt(L, 3);
      Hero.Equip(EquipSlotFor(Hero, DbItem->GetByID(item)), item);
    } else if (L.GetParam(2) == 1) {
      const int32_t slot = L.GetParam(3);
      if (slot == 5) {
        for (int32_t each = 0; each < 5; ++each) Hero.Unequip(each);
      } else if (slot >= 0 && slot < 5) {
        Hero.Unequip(slot);
      }
    }
  });
}

void TQelgBaseScripter::CmdChangeHp(TQelgScriptData&, const Line& L) {
  const int32_t amount = OperandAt(L, 3);
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.Heal(amount);
    } else if (L.GetParam(2) == 1) {
      Hero.Damage(amount, L.GetParam(5) != 0);
    }
  });
}

void TQelgBaseScripter::CmdChangeSp(TQelgScriptData&, const Line& L) {
  const int32_t amount = OperandAt(L, 3);
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.GainMp(amount);
    } else if (L.GetParam(2) == 1) {
      Hero.LoseMp(amount);
    }
  });
}

void TQelgBaseScripter::CmdChangeCondition(TQelgScriptData&, const Line& L) {
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    if (L.GetParam(2) == 0) {
      Hero.AddCondition(L.GetParam(3));
    } else if (L.GetParam(2) == 1) {
      Hero.RemoveCondition(L.GetParam(3));
    }
  });
}

void TQelgBaseScripter::CmdFullHeal(TQelgScriptData&, const Line& L) {
  ForEachHero(L, [](TQelgPlayerItem& Hero) { Hero.FullRecovery(); });
}

void TQelgBaseScripter::CmdSimulatedAttack(TQelgScriptData&, const Line& L) {
  const int64_t power = L.GetParam(2);
  const int64_t defenseFactor = L.GetParam(3);
  const int64_t spiritFactor = L.GetParam(4);
  const int64_t variance = L.GetParam(5);
  ForEachHero(L, [&](TQelgPlayerItem& Hero) {
    int64_t damage =
        power - defenseFactor * Hero.GetDefense() / 400 - spiritFactor * Hero.GetSpirit() / 800;
    damage = std::max<int64_t>(damage, 0);
    if (variance > 0) {
      const int64_t spread =
          std::clamp<int64_t>(damage * variance / 10, 1, std::numeric_limits<int32_t>::max() - 1);
      damage += Random(static_cast<int32_t>(spread + 1)) - spread / 2;
    }
    const int32_t stored =
        ClampTo(damage, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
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
  RefreshPartyGraphic();
}

void TQelgBaseScripter::CmdChangeHeroFace(TQelgScriptData&, const Line& L) {
  const int32_t hero = L.GetParam(0);
  GamePlayer->GetHero(hero).SetFace(L.FText, L.GetParam(1));
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    if (GamePartyInfo->GetMemberId(slot) == hero) GamePartyInfo->LoadFace(slot);
  }
}

// The override is what lasts: the vehicle takes it now and again after every load.
void TQelgBaseScripter::CmdChangeVehicleGraphic(TQelgScriptData&, const Line& L) {
  TQelgShip* const vehicles[] = {GameBoat, GameShip, GameAirship};
  const int32_t which = L.GetParam(0);
  if (which < 0 || which > 2 || !vehicles[which]) return;
  vehicles[which]->SetGraphicOverride(L.FText, L.GetParam(1));
  vehicles[which]->RefreshGraphic();
}

// ---- System overrides ----

void TQelgBaseScripter::CmdChangeSystemMusic(TQelgScriptData&, const Line& L) {
  using Setter = void (TQelgSystem::*)(const TQelMusic&);
  static constexpr Setter kSetters[] = {
      &TQelgSystem::SetBattleMusic,   &TQelgSystem::SetVictoryMusic,
      &TQelgSystem::SetInnMusic,      &TQelgSystem::SetVehicle1Music,
      &TQelgSystem::SetVehicle2Music, &TQelgSystem::SetVehicle3Music,
      &TQelgSystem::SetGameOverMusic,
  };
  const int32_t which = L.GetParam(0);
  if (which < 0 || which >= static_cast<int32_t>(std::size(kSetters))) return;
  TQelMusic music;
  FillMusic(music, L);
  (GameSystem->*kSetters[which])(music);
}

void TQelgBaseScripter::CmdChangeSystemSound(TQelgScriptData&, const Line& L) {
  const int32_t which = L.GetParam(0);
  if (which < 0 || which >= static_cast<int32_t>(GameSystem->FSoundOverrides.size())) return;
  TQelSound sound;
  FillSound(sound, L);
  GameSystem->SetSystemSound(which, sound);
}

void TQelgBaseScripter::CmdChangeSystemGraphic(TQelgScriptData&, const Line& L) {
  GameSystem->SetSystemGraphic(L.FText, L.GetParam(0), L.GetParam(1));
}

void TQelgBaseScripter::CmdChangeTransition(TQelgScriptData&, const Line& L) {
  const int32_t which = L.GetParam(0);
  if (which < 0 || which >= static_cast<int32_t>(GameSystem->FTransitions.size())) return;
  GameSystem->SetTransition(which, static_cast<uint8_t>(L.GetParam(1)));
}

void RegisterDataCommands(TQelgCommandTable& Table) {
  using S = TQelgBaseScripter;
  Table.Register(10210, &S::CmdControlSwitches);
  Table.Register(10220, &S::CmdControlVariables);
  Table.Register(10230, &S::CmdTimer);
  Table.Register(10310, &S::CmdChangeGold);
  Table.Register(10320, &S::CmdChangeItems);
  Table.Register(10330, &S::CmdChangeParty);
  Table.Register(10410, &S::CmdChangeExp);
  Table.Register(10420, &S::CmdChangeLevel);
  Table.Register(10430, &S::CmdChangeParameters);
  Table.Register(10440, &S::CmdChangeSkills);
  Table.Register(10450, &S::CmdChangeEquipment);
  Table.Register(10460, &S::CmdChangeHp);
  Table.Register(10470, &S::CmdChangeSp);
  Table.Register(10480, &S::CmdChangeCondition);
  Table.Register(10490, &S::CmdFullHeal);
  Table.Register(10500, &S::CmdSimulatedAttack);
  Table.Register(10610, &S::CmdChangeHeroName);
  Table.Register(10620, &S::CmdChangeHeroTitle);
  Table.Register(10630, &S::CmdChangeHeroGraphic);
  Table.Register(10640, &S::CmdChangeHeroFace);
  Table.Register(10650, &S::CmdChangeVehicleGraphic);
  Table.Register(10660, &S::CmdChangeSystemMusic);
  Table.Register(10670, &S::CmdChangeSystemSound);
  Table.Register(10680, &S::CmdChangeSystemGraphic);
  Table.Register(10690, &S::CmdChangeTransition);
}
