/*
 * Runs the monsters' side of a battle: it builds a troop from a monster group, picks each
 * monster's action, and draws the sprites with the battle animation over them. A monster keeps its
 * number, HP, MP and effect counters, and reads its other figures from the database by that
 * number. SetupTroop fills the list before actions are chosen. Update moves the effect and
 * animation counters on, and Draw only reads them. Monsters reach their own troop through
 * GameMonster, so it must be set before they choose.
 */
#include "state/actors/QGD_Monster.h"

#include <algorithm>
#include <vector>

#include "data/CommonUtils.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Skill.h"
#include "data/ResourceFile.h"
#include "media/CaldraBoard.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Screen.h"

TQelgMonster* GameMonster = nullptr;

namespace {

enum : uint8_t {
  kConditionAlways = 0,
  kConditionSwitch = 1,
  kConditionTurn = 2,
  kConditionLivingMonsters = 3,
  kConditionHpPercent = 4,
  kConditionMpPercent = 5,
  kConditionPartyLevel = 6,
  kConditionFatigue = 7,
};

// Scopes are seen from the monster: an enemy is a hero, an ally is a member of its own troop.
enum : uint8_t {
  kScopeOneEnemy = 0,
  kScopeAllEnemies = 1,
  kScopeSelf = 2,
  kScopeOneAlly = 3,
  kScopeAllAllies = 4,
};

// Draws for a troop member that a helping skill would affect.
constexpr int32_t kAllyDraws = 100;
// The pause that stands for a monster's action without an animation.
constexpr int32_t kPauseFrames = 20;

bool within(int64_t value, int32_t a, int32_t b) {
  return a <= value && value <= b;
}

// Undefined for a maximum of 0, which valid data avoids: the condition then never holds.
bool percentWithin(int32_t value, int32_t max, int32_t a, int32_t b) {
  // The product is widened before it can overflow, and the division rounds down: 1 HP of 300
  // counts as 0 percent.
  return max > 0 && within(int64_t{value} * 100 / max, a, b);
}

bool anyTroopMemberAffected(int32_t skillId) {
  for (int32_t i = 0; i < GameMonster->Count(); ++i) {
    if (GameMonster->ItemAt(i)->IsAffectedBySkill(skillId)) return true;
  }
  return false;
}

bool anyHeroAlive() {
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot) {
    TQelgPlayerItem* hero = GamePartyInfo->GetMember(slot);
    if (hero && hero->IsAlive()) return true;
  }
  return false;
}

}  // namespace

// ---- One monster ----

TQelgMonsterItem::TQelgMonsterItem(int32_t id) : TQelgUnitItem(id) {
  FSheet.FAutoSize = true;
  FSheet.FTransparent = true;
  TQelgMonsterItem::Clear();
}

void TQelgMonsterItem::Clear() {
  TQelgUnitItem::Clear();
  FMonsterId = 0;
  FHp = 0;
  FMp = 0;
  FSheet.FreeImage();
  FFlashRed = FFlashGreen = FFlashBlue = 100;
  FFlashStrength = 0;
  FFlashFrames = 0;
  FBlinkFrames = 0;
}

// Looked up by FMonsterId on each call, so changing that number switches name, stats, ranks and
// acts at once.
TQelMonsterItem& TQelgMonsterItem::GetData() const {
  return DbMonster->GetByID(FMonsterId);
}

std::string TQelgMonsterItem::GetName() {
  return GetData().FName;
}
int32_t TQelgMonsterItem::GetMaxHp() {
  return GetData().FMaxHp;
}
int32_t TQelgMonsterItem::GetMaxMp() {
  return GetData().FMaxMp;
}
int32_t TQelgMonsterItem::GetBaseAttack() {
  return GetData().FAttack;
}
int32_t TQelgMonsterItem::GetBaseDefense() {
  return GetData().FDefense;
}
int32_t TQelgMonsterItem::GetBaseSpirit() {
  return GetData().FSpirit;
}
int32_t TQelgMonsterItem::GetBaseAgility() {
  return GetData().FAgility;
}
int32_t TQelgMonsterItem::GetAttributeRank(int32_t AttributeId) {
  return GetData().AttributeRank(AttributeId);
}
int32_t TQelgMonsterItem::GetConditionRank(int32_t ConditionId) {
  return GetData().ConditionRank(ConditionId);
}

// A chance value of 0 would divide by zero; such a monster lands no critical hits.
double TQelgMonsterItem::GetCriticalRate() {
  const TQelMonsterItem& data = GetData();
  if (!data.FCritical || data.FCriticalChance == 0) return 0;
  return 100.0 / data.FCriticalChance;
}

int32_t TQelgMonsterItem::GetHitRate() {
  return GetData().FMiss ? 70 : 90;
}

bool TQelgMonsterItem::IsSameSide(TQelgUnitItem& Other) {
  return Other.IsMonster();
}

int32_t TQelgMonsterItem::GetExp() {
  return GetData().FExperience;
}
int32_t TQelgMonsterItem::GetGold() {
  return GetData().FGold;
}
int32_t TQelgMonsterItem::GetDropItem() {
  return GetData().FDropItem;
}
int32_t TQelgMonsterItem::GetDropChance() {
  return GetData().FDropChance;
}

void TQelgMonsterItem::LoadImage() {
  const TQelMonsterItem& data = GetData();
  FSheet.LoadFromFile(FindResourceFile(data.FGraphicName, "Monster", ImageExtensions), false);
  FSheet.RotateHue(data.FHue);
}

// The number must be set after Clear, which zeroes it, and before the maxima, which are read
// through it.
void TQelgMonsterItem::SetMonster(int32_t MonsterId) {
  Clear();
  FMonsterId = MonsterId;
  FHp = GetMaxHp();
  FMp = GetMaxMp();
  LoadImage();
}

// Skips Clear, so the monster keeps its place and wounds. The new number comes first because
// GetMaxHp reads through it: 120 HP becomes 80 under a maximum of 80, while 50 stays 50.
void TQelgMonsterItem::Transform(int32_t MonsterId) {
  FMonsterId = MonsterId;
  FHp = std::min(FHp, GetMaxHp());
  FMp = std::max(FMp, GetMaxMp());
  LoadImage();
  SetFlash(31, 31, 31, 31, 20);
}

void TQelgMonsterItem::SetFlash(int32_t Red, int32_t Green, int32_t Blue, int32_t Strength,
                                int32_t Frames) {
  FFlashRed = Red;
  FFlashGreen = Green;
  FFlashBlue = Blue;
  FFlashStrength = Strength;
  FFlashFrames = Frames;
}

// The frame count drops before the strength steps, so GradualStep gets the frames still left. A
// flash set with 0 frames is not faded here and holds until it is replaced.
void TQelgMonsterItem::UpdateEffects() {
  if (FFlashFrames > 0) {
    --FFlashFrames;
    GradualStep(FFlashStrength, 0, FFlashFrames);
  }
  if (FBlinkFrames > 0) --FBlinkFrames;
  if (FDeathFade > 0) --FDeathFade;
  if (FVanish > 0) --FVanish;
}

bool TQelgMonsterItem::IsDrawn() {
  return IsAlive() || FDeathFade > 0 || FVanish > 0;
}

// FScreenY is the middle of the sprite, so the key is its lower edge: 100 with a height of 80
// gives 140. The added 1000 moves a vanishing monster towards the front.
int32_t TQelgMonsterItem::GetDrawOrderKey() const {
  return FScreenY + FSheet.FHeight / 2 + (FVanish > 0 ? 1000 : 0);
}

void TQelgMonsterItem::Draw(TCaldraBoard& Board) {
  // A blinking monster is hidden while the counter's remainder by ten is 5 to 9; a counter of 0
  // leaves it visible.
  if ((FHp == 0 && FDeathFade == 0) || FBlinkFrames % 10 >= 5) return;
  int32_t opacity = 255;
  if (FDeathFade > 0) {
    opacity = 7 * FDeathFade;
  } else if (FVanish > 0) {
    opacity = 12 * FVanish;
  }
  // Scales the fade rather than replacing it: 255 becomes 160, and 140 becomes 87.
  if (GetData().FTransparent) opacity = opacity * 160 / 255;
  FSheet.FOpacity = opacity;
  FSheet.FColorControl1->SetBlend(FFlashRed, FFlashGreen, FFlashBlue, RoundToInt(FFlashStrength),
                                  false);
  FSheet.FColorControl2->SetAll(GameScreen->GetToneRed(), GameScreen->GetToneGreen(),
                                GameScreen->GetToneBlue(), GameScreen->GetToneSaturation(),
                                GameScreen->FFlashRed, GameScreen->FFlashGreen,
                                GameScreen->FFlashBlue, GameScreen->GetFlashLevel(), true);
  // The sprite grows from its own size towards twice that as FVanish runs down from kVanishFrames.
  const double zoom = FVanish > 0 ? (kVanishFrames - FVanish) / double{kVanishFrames} + 1 : 1;
  Board.DrawZoomed(FScreenX + GameScreen->FShakeX, FScreenY + GameScreen->FShakeY, FSheet,
                   FSheet.GetBounds(), FSheet.FWidth / 2, FSheet.FHeight / 2, zoom);
}

void TQelgMonsterItem::DrawAnimation(TCaldraBoard& Board, TQelAnimationGraphic& Graphic,
                                     int32_t AnimationId, int32_t Frame) {
  // Positions 0 and 2 are the sprite's upper and lower edge, others its middle: FScreenY 100 and
  // height 80 give 60, 140 and 100.
  int32_t y = FScreenY;
  switch (DbAnimation->GetByID(AnimationId).FPosition) {
    case 0:
      y -= FSheet.FHeight / 2;
      break;
    case 2:
      y += FSheet.FHeight / 2;
      break;
    default:
      break;
  }
  Graphic.DrawFrame(Board, FScreenX, y, Frame);
}

// ---- Action choice ----

bool TQelgMonsterItem::TargetRandomHero() {
  // Returns before FAction is touched; without this check the loop below could never end once the
  // whole party is down.
  if (!anyHeroAlive()) return false;
  FAction.FTargetKind = TQelgUnitItem::kTargetHero;
  do {
    FAction.FTargetIndex = Random(GamePartyInfo->GetMemberCount());
  } while (!GamePartyInfo->GetMember(FAction.FTargetIndex)->IsAlive());
  return true;
}

// Kind and type are set before the target is sought, so the Reset on failure takes them back.
void TQelgMonsterItem::AttackRandomHero() {
  FAction.FKind = kActionBasic;
  FAction.FBasicType = kBasicAttack;
  if (!TargetRandomHero()) FAction.Reset();
}

bool TQelgMonsterItem::ActionConditionHolds(const TQelMonsterActItem& Act) {
  const int32_t a = Act.FConditionA;
  const int32_t b = Act.FConditionB;
  switch (Act.FCondition) {
    case kConditionSwitch:
      return GameSystem->GetSwitch(Act.FConditionSwitch);
    case kConditionTurn:
      return GamePartyInfo->IsTurnCondition(a, b);
    case kConditionLivingMonsters:
      return within(GameMonster->GetLivingCount(), a, b);
    case kConditionHpPercent:
      return percentWithin(FHp, GetMaxHp(), a, b);
    case kConditionMpPercent:
      return percentWithin(FMp, GetMaxMp(), a, b);
    case kConditionPartyLevel:
      return within(GamePartyInfo->GetAverageLevel(), a, b);
    case kConditionFatigue:
      return within(GamePartyInfo->GetFatigue(), a, b);
    default:
      return true;
  }
}

bool TQelgMonsterItem::Considered(const TQelMonsterActItem& Act) {
  if (!ActionConditionHolds(Act)) return false;
  return Act.FKind != kActionSkill || CanUseSkill(Act.FSkill);
}

// A normal skill that helps allies and would do nothing to any of them.
bool TQelgMonsterItem::HelpsNobody(const TQelMonsterActItem& Act) {
  if (Act.FKind != kActionSkill) return false;
  const TQelSkillItem& skill = DbSkill->GetByID(Act.FSkill);
  if (skill.FType != TQelSkillItem::kNormal) return false;
  switch (skill.FScope) {
    case kScopeSelf:
      return !IsAffectedBySkill(Act.FSkill);
    case kScopeOneAlly:
    case kScopeAllAllies:
      return !anyTroopMemberAffected(Act.FSkill);
    default:
      return false;
  }
}

// Fills FAction for the coming turn, or leaves it reset when the monster cannot act or no act
// qualifies. Forced attacks bypass the act list, and an attack on a random hero takes precedence
// over one on an ally.
void TQelgMonsterItem::ChooseAction() {
  FAction.Reset();
  if (!CanAct()) return;
  if (AttacksRandomEnemy() || FCharged) {
    AttackRandomHero();
    return;
  }
  if (AttacksRandomAlly()) {
    FAction.FKind = kActionBasic;
    FAction.FBasicType = kBasicAttack;
    FAction.FTargetKind = TQelgUnitItem::kTargetMonster;
    FAction.FTargetIndex = Random(GameMonster->Count());
    return;
  }

  const TQelMonsterAct& acts = GetData().FActs;
  std::vector<int32_t> weights(acts.Count(), 0);
  int32_t best = 0;
  for (int32_t i = 0; i < acts.Count(); ++i) {
    const TQelMonsterActItem& act = *acts.ItemAt(i);
    if (!Considered(act)) continue;
    // A priority of 0 or below never wins, and must not cut down the others' share.
    weights[i] = std::max(act.FPriority, 0);
    best = std::max(best, act.FPriority);
  }
  if (best == 0) return;
  int64_t sum = 0;
  for (int32_t i = 0; i < acts.Count(); ++i) {
    // Only acts within 9 points of the best stay in: priorities 50, 45 and 40 become weights 10, 5
    // and 0.
    if (weights[i] > 0) weights[i] = std::max(weights[i] + 10 - best, 0);
    // The best priority is already fixed here, so a useless heal at 50 beside an attack at 40
    // leaves both weights at 0, and the monster does nothing.
    if (weights[i] > 0 && HelpsNobody(*acts.ItemAt(i))) weights[i] = 0;
    sum += weights[i];
  }
  if (sum == 0) return;
  // Weights lie within 0..10 each, so the sum fits a draw.
  const int32_t drawn = Random(static_cast<int32_t>(sum));
  // The weights lie end to end over 0 to sum - 1: with 10, 5 and 0, draws 0 to 9 pick the first
  // act, 10 to 14 the second, and the third cannot be hit.
  int32_t below = 0;
  for (int32_t i = 0; i < acts.Count(); ++i) {
    if (below <= drawn && drawn < below + weights[i]) {
      FillAction(*acts.ItemAt(i));
      return;
    }
    below += weights[i];
  }
  AssertionFailure("QGD_Monster", 606);
}

void TQelgMonsterItem::FillSkillTarget(const TQelSkillItem& Skill) {
  switch (Skill.FScope) {
    case kScopeOneEnemy:
      if (!TargetRandomHero()) FAction.Reset();
      break;
    case kScopeAllEnemies:
      FAction.FTargetKind = TQelgUnitItem::kTargetParty;
      break;
    case kScopeSelf:
      FAction.FTargetKind = TQelgUnitItem::kTargetMonster;
      FAction.FTargetIndex = GetIndex();
      break;
    case kScopeOneAlly:
      FAction.FTargetKind = TQelgUnitItem::kTargetMonster;
      FAction.FTargetIndex = 0;
      // ChooseAction has already seen that some member is affected, so the draws rarely all miss:
      // with one such member in eight, under twice in a million. Index 0 then stays the target.
      for (int32_t draw = 0; draw < kAllyDraws; ++draw) {
        const int32_t index = Random(GameMonster->Count());
        if (GameMonster->GetMember(index).IsAffectedBySkill(Skill.FID)) {
          FAction.FTargetIndex = index;
          break;
        }
      }
      break;
    case kScopeAllAllies:
      FAction.FTargetKind = TQelgUnitItem::kTargetTroop;
      break;
    default:
      break;
  }
}

void TQelgMonsterItem::FillAction(const TQelMonsterActItem& Act) {
  FAction.FKind = Act.FKind;
  switch (Act.FKind) {
    case kActionBasic:
      FAction.FBasicType = Act.FBasic;
      if (Act.FBasic == kBasicAttack || Act.FBasic == kBasicDoubleAttack) {
        if (!TargetRandomHero()) FAction.Reset();
      } else if (Act.FBasic == kBasicSelfDestruct) {
        FAction.FTargetKind = TQelgUnitItem::kTargetParty;
      }
      break;
    case kActionSkill: {
      FAction.FSkillId = Act.FSkill;
      const TQelSkillItem& skill = DbSkill->GetByID(Act.FSkill);
      if (skill.FType == TQelSkillItem::kNormal) FillSkillTarget(skill);
      break;
    }
    case kActionTransform:
      FAction.FTransformId = Act.FTransform;
      break;
    default:
      break;
  }
  // An action that was reset above for want of a target gets no switches attached.
  if (FAction.FKind == kActionNone) return;
  if (Act.FSwitchOnFlag) FAction.FSwitchOnId = Act.FSwitchOn;
  if (Act.FSwitchOffFlag) FAction.FSwitchOffId = Act.FSwitchOff;
}

// ---- The troop ----

bool CompareMonsterOrder(const TMonsterOrder& A, const TMonsterOrder& B) {
  // Smaller keys are drawn first and so lie behind. On equal keys the higher index goes first,
  // which leaves the lower one in front; indexes differ, so the order is fully determined.
  if (A.FKey != B.FKey) return A.FKey < B.FKey;
  return A.FIndex > B.FIndex;
}

TQelgMonster::TQelgMonster() : FAnimation(std::make_unique<TQelAnimationGraphic>()) {}

void TQelgMonster::Clear() {
  TCatalog::Clear();
  FGroupId = 0;
  FAnimation->Reset();
  FAnimationId = 0;
  FAnimationTarget = 0;
  FAnimationCounter = 0;
  FAnimationPlaying = false;
}

TQelgMonsterItem& TQelgMonster::GetMember(int32_t Index) const {
  TQelgMonsterItem* monster = Index >= 0 ? ItemAt(Index) : nullptr;
  if (!monster) throw std::runtime_error("Invalid Monster Chara");
  return *monster;
}

void TQelgMonster::SetupTroop(int32_t GroupId) {
  // Only the list is emptied here; the animation fields stay as they are, unlike with the troop's
  // own Clear.
  TCatalog::Clear();
  FGroupId = GroupId;
  const TQelMonGroupMonster& placements = DbMonGroup->GetByID(GroupId).FMonsters;
  for (int32_t i = 0; i < placements.Count(); ++i) {
    const TQelMonGroupMonsterItem& placement = *placements.ItemAt(i);
    // Members are numbered from 1, so placement 0 becomes number 1. SetMonster clears the item,
    // hence position and presence follow it.
    TQelgMonsterItem& monster = *GetOrAdd(i + 1);
    monster.SetMonster(placement.FMonster);
    monster.FScreenX = placement.FX;
    monster.FScreenY = placement.FY;
    monster.FPresent = !placement.FHidden;
  }
}

// Target is a troop index, -1 for the whole troop, or -2 for an animation that no monster shows.
// Number 0 has no pattern but still counts as playing, so that UpdateAnimation can run its pause.
void TQelgMonster::StartAnimation(int32_t AnimationId, int32_t Target) {
  FAnimationId = AnimationId;
  FAnimationTarget = Target;
  FAnimationCounter = 0;
  if (AnimationId != 0) {
    FAnimation->SetAnimation(&DbAnimation->GetByID(AnimationId), Target == -2);
  } else {
    FAnimation->Reset();
  }
  FAnimationPlaying = true;
}

// Fallen members count as well. The result rounds down and is at least 1, for an empty troop too:
// 10 and 13 give 11.
int32_t TQelgMonster::GetAverageAgility() const {
  if (Count() == 0) return 1;
  int64_t sum = 0;
  for (int32_t i = 0; i < Count(); ++i) sum += ItemAt(i)->GetAgility();
  return std::max<int32_t>(static_cast<int32_t>(sum / Count()), 1);
}

int32_t TQelgMonster::GetLivingCount() const {
  int32_t living = 0;
  for (int32_t i = 0; i < Count(); ++i) living += ItemAt(i)->IsAlive() ? 1 : 0;
  return living;
}

void TQelgMonster::Update() {
  for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->UpdateEffects();
  if (FAnimationPlaying) UpdateAnimation();
}

void TQelgMonster::FlashTargets(const TQelAnimationGraphic::TFlash& Flash) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (FAnimationTarget == -1 || FAnimationTarget == i) {
      ItemAt(i)->SetFlash(Flash.Red, Flash.Green, Flash.Blue, Flash.Strength, 0);
    }
  }
}

void TQelgMonster::UpdateAnimation() {
  const int32_t counter = ++FAnimationCounter;
  if (FAnimationId <= 0) {
    if (counter == 1) GameSystem->PlaySound(GameSystem->GetEnemyAttackSound());
    if (counter >= kPauseFrames) FAnimationPlaying = false;
    return;
  }
  const int32_t frames = FAnimation->FAnimation->PatternCount();
  // Each pattern spans two counter values: 10 patterns run through counters 1 to 19 and end at 20.
  bool goesOn = counter < 2 * frames;
  // For target -2 the flashes set a second limit, and the shorter of the two ends it.
  if (FAnimationTarget == -2) goesOn = goesOn && counter < 2 * FAnimation->FlashLength();
  if (!goesOn) {
    FAnimationPlaying = false;
    return;
  }
  const int32_t frame = counter / 2;
  const TQelAnimationGraphic::TFlash screen = FAnimation->GetScreenFlash(frame);
  GameScreen->Flash(screen.Red, screen.Green, screen.Blue, screen.Strength, 0);
  FlashTargets(FAnimation->GetTargetFlash(frame));
  // Counters 2 and 3 both give frame 1, so the odd test plays each frame's sounds once.
  if (counter % 2 == 1) FAnimation->PlayFrameSounds(frame);
}

void TQelgMonster::Draw(TCaldraBoard& Board) {
  std::vector<TMonsterOrder> order;
  for (int32_t i = 0; i < Count(); ++i) {
    TQelgMonsterItem& monster = *ItemAt(i);
    if (monster.IsDrawn()) order.push_back({i, monster.GetDrawOrderKey()});
  }
  std::sort(order.begin(), order.end(), CompareMonsterOrder);
  for (const TMonsterOrder& entry : order) ItemAt(entry.FIndex)->Draw(Board);

  // The animation is drawn after the monsters and so lies over them; the pause and target -2 have
  // nothing to draw here.
  if (!FAnimationPlaying || FAnimationId <= 0 || FAnimationTarget < -1) return;
  const int32_t frame = FAnimationCounter / 2;
  // Scope 1 is drawn once at a fixed point, whether one monster or the whole troop is the target.
  if (DbAnimation->GetByID(FAnimationId).FScope == 1) {
    FAnimation->DrawFrame(Board, 160, 80, frame);
  } else if (FAnimationTarget == -1) {
    for (const TMonsterOrder& entry : order) {
      ItemAt(entry.FIndex)->DrawAnimation(Board, *FAnimation, FAnimationId, frame);
    }
  } else if (FAnimationTarget < Count()) {
    ItemAt(FAnimationTarget)->DrawAnimation(Board, *FAnimation, FAnimationId, frame);
  }
}

// Members that cannot act are included, so that their action from the last turn is reset.
void TQelgMonster::ChooseActions() {
  for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->ChooseAction();
}
