// The commands that act on the world and the screen: teleports and positions, map queries,
// screen effects, pictures, animations, move routes, waits, music, sounds, movies, key input,
// map settings, teleport and escape targets, the access flags, and the battle-event commands.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/QD_Animation.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Music.h"
#include "data/ResourceFile.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "media/SonrelBinding.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_Monster.h"
#include "state/actors/QGD_Player.h"
#include "state/script/CommandCodes.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Screen.h"
#include "state/world/QGD_Ship.h"
#include "state/world/QGD_Teleport.h"

namespace {

using Line = TQelEventScriptLine;

// Six frames to a tenth of a second make 60 frames a second, so effectFrames turns 15 tenths into
// 90 frames.
constexpr int32_t kFramesPerTenth = 6;
constexpr int32_t kMinPanSpeed = 1;
constexpr int32_t kMaxPanSpeed = 6;

int32_t variable(int32_t index) {
  return GameSystem->GetVariable(index);
}

// A number of a coordinates pair: mode 0 the number itself, any other mode the variable.
int32_t pairValue(const Line& line, int32_t modeIndex, int32_t offset) {
  // One mode can serve several numbers. With modeIndex 1, the mode is parameter 1 and offsets 1, 2
  // and 3 read parameters 2, 3 and 4, all as plain numbers or all as variable indexes.
  const int32_t value = line.GetParam(modeIndex + offset);
  return line.GetParam(modeIndex) == 0 ? value : variable(value);
}

int32_t effectFrames(int32_t tenths) {
  return tenths * kFramesPerTenth;
}

// Only the low byte counts: 1 asks for a wait, 256 does not.
bool waitFlag(int32_t param) {
  return (param & 0xFF) != 0;
}

TQelgCharacter& partyCharacter() {
  return GamePartyLink->PartyCharacter();
}

// The vehicle the party rides, none while walking.
TQelgCharacter* riddenVehicle() {
  // Null equals no existing vehicle, so callers can compare the result with a character without
  // testing it first.
  return GameParty ? GameParty->GetVehicle() : nullptr;
}

// Each pattern counts for two frames, so 10 patterns give 20. There is no lower limit of one frame
// as in WaitForEffect.
int32_t animationLength(int32_t animationId) {
  return DbAnimation->GetByID(animationId).PatternCount() * 2;
}

// A negative type in the script line stands for the transition set in the system.
uint8_t transitionOr(int32_t type, uint8_t fallback) {
  return type < 0 ? fallback : static_cast<uint8_t>(type);
}

}  // namespace

// ---- Locations and vehicles ----

void TQelgBaseScripter::Teleport(int32_t MapId, int32_t X, int32_t Y) {
  // Shared by the teleport, recall and vehicle commands. The request alone moves nobody within
  // this method; ProcessTeleport carries it out at once for scripts other than the parallel ones.
  GameScenes->RequestTeleport(MapId, X, Y);
  // A parallel script never changes maps under itself: the field does it after its update.
  if (dynamic_cast<TQelgRegularScripter*>(this)) return;
  // Has to be worked out before ProcessTeleport, which puts the party on the target map;
  // afterwards the two ids would no longer differ.
  const bool mapChanges = MapId != partyCharacter().FMapId;
  GameScenes->ProcessTeleport();
  if (!mapChanges) return;
  // The event ids in the running frames belong to the map just left. They are cleared at every
  // call level, so that "this event" does not pick an unrelated event with the same id on the new
  // map.
  for (int32_t i = 0; i < FFrames.Count(); ++i) FFrames.GetFrame(i).FEventId = 0;
}

void TQelgBaseScripter::CmdTeleport(TQelgScriptData&, const Line& L) {
  Teleport(L.GetParam(0), L.GetParam(1), L.GetParam(2));
}

void TQelgBaseScripter::CmdStoreLocation(TQelgScriptData&, const Line& L) {
  const TQelgCharacter& party = partyCharacter();
  GameSystem->SetVariable(L.GetParam(0), party.FMapId);
  GameSystem->SetVariable(L.GetParam(1), party.FX);
  GameSystem->SetVariable(L.GetParam(2), party.FY);
}

// Counterpart of CmdStoreLocation: both take the variables for map, x and y in the same order, so
// the same three parameters bring the party back to the stored place.
void TQelgBaseScripter::CmdRecallLocation(TQelgScriptData&, const Line& L) {
  Teleport(variable(L.GetParam(0)), variable(L.GetParam(1)), variable(L.GetParam(2)));
}

void TQelgBaseScripter::CmdRideVehicle(TQelgScriptData&, const Line&) {
  GameParty->BoardOrLeaveVehicle();
}

void TQelgBaseScripter::CmdSetVehicleLocation(TQelgScriptData&, const Line& L) {
  const int32_t kind = L.GetParam(0);
  // A kind out of range or a vehicle that does not exist makes the command do nothing.
  if (kind < 0 || kind >= kVehicleCount || !GameVehicleLinks[kind]) return;
  // Parameter 1 is the common mode for the map, x and y in parameters 2 to 4.
  const int32_t mapId = pairValue(L, 1, 1);
  const int32_t x = pairValue(L, 1, 2);
  const int32_t y = pairValue(L, 1, 3);
  // A vehicle nobody rides is placed alone, on whichever map, and the party stays where it is.
  if (GameVehicleLinks[kind] != riddenVehicle()) {
    GameVehicleLinks[kind]->SetPosition(mapId, x, y);
  } else if (mapId != partyCharacter().FMapId) {
    // The party goes with its vehicle: to another map that is a teleport.
    Teleport(mapId, x, y);
  } else {
    // On the same map the party's own character is moved, not the vehicle's.
    partyCharacter().SetPosition(mapId, x, y);
  }
}

void TQelgBaseScripter::CmdSetEventLocation(TQelgScriptData& Frame, const Line& L) {
  // The script gives no map for an event, only the tile; 0 is passed in its place, as in the swap
  // below.
  FindCharacter(L.GetParam(0), Frame).SetPosition(0, pairValue(L, 1, 1), pairValue(L, 1, 2));
}

void TQelgBaseScripter::CmdSwapEventLocations(TQelgScriptData& Frame, const Line& L) {
  TQelgCharacter& first = FindCharacter(L.GetParam(0), Frame);
  TQelgCharacter& second = FindCharacter(L.GetParam(1), Frame);
  // The first position is saved before it is overwritten. With the first at (2, 3) and the second
  // at (7, 8), the first goes to (7, 8) and the second to the saved (2, 3). If both parameters
  // name the same character, it ends where it began.
  const int32_t x = first.FX, y = first.FY;
  first.SetPosition(0, second.FX, second.FY);
  second.SetPosition(0, x, y);
}

void TQelgBaseScripter::CmdStoreTerrainId(TQelgScriptData&, const Line& L) {
  // The terrain is found in two steps: the lower layer gives the tile, then the record of the
  // map's chipset gives the terrain of that tile. Upper tiles play no part.
  const int32_t tile = GameMap->GetLowerTile(pairValue(L, 0, 1), pairValue(L, 0, 2));
  const int32_t terrain = DbChipSet->GetByID(GameMap->GetChipsetId()).TerrainOfTile(tile);
  GameSystem->SetVariable(L.GetParam(3), terrain);
}

// Parameter 0 is the mode for both x and y, and parameter 3 names the variable that takes the
// result, the same layout as CmdStoreTerrainId.
void TQelgBaseScripter::CmdStoreEventId(TQelgScriptData&, const Line& L) {
  GameSystem->SetVariable(L.GetParam(3),
                          GameMap->GetEventIdAt(pairValue(L, 0, 1), pairValue(L, 0, 2)));
}

// ---- Screen ----

void TQelgBaseScripter::CmdEraseScreen(TQelgScriptData&, const Line& L) {
  GameScenes->MessageHide();
  // A board without brightness is already erased, so no second transition is run. The message
  // window has been hidden by then in either case.
  if (GameDraw->FBoard->FBrightness <= 0) return;
  GameScenes->EraseScreen(transitionOr(L.GetParam(0), GameSystem->GetTeleportEraseTransition()));
}

// Has no brightness test, unlike CmdEraseScreen: the show transition is requested each time.
void TQelgBaseScripter::CmdShowScreen(TQelgScriptData&, const Line& L) {
  GameScenes->MessageHide();
  GameScenes->ShowScreen(transitionOr(L.GetParam(0), GameSystem->GetTeleportShowTransition()));
}

// Called after the effect has been started. Without the flag FWaitFrames keeps its value; with it,
// even an effect of 0 tenths holds the script for one frame.
void TQelgBaseScripter::WaitForEffect(int32_t WaitParam, int32_t Frames) {
  if (waitFlag(WaitParam)) FWaitFrames = std::max(1, Frames);
}

void TQelgBaseScripter::CmdTintScreen(TQelgScriptData&, const Line& L) {
  // The same count drives the effect and the wait, so a script that waits goes on when the tint is
  // done: 10 tenths give 60 frames for both.
  const int32_t frames = effectFrames(L.GetParam(4));
  GameScreen->SetTint(L.GetParam(0), L.GetParam(1), L.GetParam(2), L.GetParam(3), frames);
  WaitForEffect(L.GetParam(5), frames);
}

void TQelgBaseScripter::CmdFlashScreen(TQelgScriptData&, const Line& L) {
  const int32_t frames = effectFrames(L.GetParam(4));
  GameScreen->Flash(L.GetParam(0), L.GetParam(1), L.GetParam(2), L.GetParam(3), frames);
  WaitForEffect(L.GetParam(5), frames);
}

void TQelgBaseScripter::CmdShakeScreen(TQelgScriptData&, const Line& L) {
  const int32_t frames = effectFrames(L.GetParam(2));
  GameScreen->Shake(L.GetParam(0), L.GetParam(1), frames);
  WaitForEffect(L.GetParam(3), frames);
}

void TQelgBaseScripter::CmdPanScreen(TQelgScriptData&, const Line& L) {
  const int32_t kind = L.GetParam(0);
  // A speed the table has no entry for is taken to the nearest one.
  const int32_t speed = std::clamp(L.GetParam(3), kMinPanSpeed, kMaxPanSpeed);
  switch (kind) {
    case 0:
    case 1:
      // Kinds 0 and 1 are stored as they are, as the camera flag. They return at once, since there
      // is no pan to wait for.
      GameParty->FCameraFollows = static_cast<uint8_t>(kind);
      return;
    case 2:
      GameParty->PanScreen(L.GetParam(1), L.GetParam(2), speed);
      break;
    case 3:
      GameParty->ResetPan(speed);
      break;
    default:
      return;
  }
  // Asked only after the pan has been started, because the party works out the number of frames.
  // WaitForEffect is not used, so there is no minimum of one frame here.
  if (waitFlag(L.GetParam(4))) FWaitFrames = GameParty->GetPanFramesLeft();
}

void TQelgBaseScripter::CmdSetWeather(TQelgScriptData&, const Line& L) {
  GameScreen->SetWeather(L.GetParam(0), L.GetParam(1));
}

// ---- Pictures ----

void TQelgBaseScripter::CmdShowPicture(TQelgScriptData&, const Line& L) {
  GamePicture->GetItem(L.GetParam(0))
      .Show(L.FText, pairValue(L, 1, 1), pairValue(L, 1, 2), L.GetParam(4) != 0, L.GetParam(5),
            L.GetParam(6), L.GetParam(7) != 0, L.GetParam(8), L.GetParam(9), L.GetParam(10),
            L.GetParam(11), L.GetParam(12), L.GetParam(13));
}

// Shares the parameter layout of CmdShowPicture up to 13, but leaves 4 and 7 unread, so those two
// settings cannot be changed by a move. Parameter 14 is the duration and 15 the wait flag.
void TQelgBaseScripter::CmdMovePicture(TQelgScriptData&, const Line& L) {
  const int32_t frames = effectFrames(L.GetParam(14));
  GamePicture->GetItem(L.GetParam(0))
      .Move(pairValue(L, 1, 1), pairValue(L, 1, 2), L.GetParam(5), L.GetParam(6), L.GetParam(8),
            L.GetParam(9), L.GetParam(10), L.GetParam(11), L.GetParam(12), L.GetParam(13), frames);
  WaitForEffect(L.GetParam(15), frames);
}

void TQelgBaseScripter::CmdErasePicture(TQelgScriptData&, const Line& L) {
  GamePicture->GetItem(L.GetParam(0)).Erase();
}

// ---- Animations, characters and waits ----

void TQelgBaseScripter::CmdShowAnimation(TQelgScriptData& Frame, const Line& L) {
  int32_t target = L.GetParam(1);
  // ShowAnimation is not given the frame, so "this event" has to be replaced by the real event id
  // here. Other targets pass through unchanged.
  if (target == kCharacterThisEvent) target = Frame.FEventId;
  GameScreen->ShowAnimation(L.GetParam(0), target, L.GetParam(3) != 0);
  if (waitFlag(L.GetParam(2))) FWaitFrames = animationLength(L.GetParam(0));
}

void TQelgBaseScripter::CmdSetHeroTransparency(TQelgScriptData&, const Line& L) {
  // The parameter is reversed: 0 hides the party's character, any other value shows it.
  partyCharacter().SetHidden(L.GetParam(0) == 0);
}

void TQelgBaseScripter::CmdFlashCharacter(TQelgScriptData& Frame, const Line& L) {
  const int32_t frames = effectFrames(L.GetParam(5));
  FindCharacter(L.GetParam(0), Frame)
      .SetFlash(L.GetParam(1), L.GetParam(2), L.GetParam(3), L.GetParam(4), frames);
  WaitForEffect(L.GetParam(6), frames);
}

void TQelgBaseScripter::CmdSetMoveRoute(TQelgScriptData& Frame, const Line& L) {
  TQelgCharacter* character = &FindCharacter(L.GetParam(0), Frame);
  // A route given to the vehicle the party rides moves the party.
  if (character == riddenVehicle()) character = &partyCharacter();
  std::vector<uint8_t> route;
  // The route fills the rest of the line from parameter 4, one byte per parameter; 300 would
  // become 44. A line with no more than 4 parameters gives an empty route.
  for (int32_t k = 4; k < L.ParamCount(); ++k) route.push_back(L.GetParam(k) & 0xFF);
  // The vector ends with this method, so the pointer is good only during the call.
  character->SetMoveRoute(route.data(), static_cast<int32_t>(route.size()), L.GetParam(1),
                          L.GetParam(2) != 0, L.GetParam(3) != 0);
}

// Only raises the flag and returns; no move is looked at in this method.
void TQelgBaseScripter::CmdWaitForMoves(TQelgScriptData&, const Line&) {
  FWaitForMoves = 1;
}

void TQelgBaseScripter::CmdStopAllMoves(TQelgScriptData&, const Line&) {
  for (int32_t i = 0; i < GameMap->GetCharacterCount(); ++i) {
    GameMap->GetCharacter(i)->CancelMoveRoute();
  }
}

void TQelgBaseScripter::CmdWait(TQelgScriptData&, const Line& L) {
  // A wait of 0 still lasts one frame, one of 5 tenths lasts 30.
  FWaitFrames = std::max(1, effectFrames(L.GetParam(0)));
}

// ---- Music, sounds, movie and key input ----

void TQelgBaseScripter::CmdPlayMusic(TQelgScriptData&, const Line& L) {
  TQelMusic music;
  music.FName = L.FText;
  music.FFadeIn = L.GetParam(0);
  music.FVolume = L.GetParam(1);
  music.FTempo = L.GetParam(2);
  music.FBalance = L.GetParam(3);
  GameSystem->PlayMusic(music, false);
}

void TQelgBaseScripter::CmdFadeOutMusic(TQelgScriptData&, const Line& L) {
  GameSystem->FadeOutMusic(L.GetParam(0));
}

void TQelgBaseScripter::CmdMemorizeMusic(TQelgScriptData&, const Line&) {
  GameSystem->FMemorizedMusic.Assign(GameSystem->FCurrentMusic);
}

void TQelgBaseScripter::CmdPlayMemorizedMusic(TQelgScriptData&, const Line&) {
  // The fade-in is cleared in the memorized record itself, so the music returns without one, now
  // and on later calls until another is memorized.
  GameSystem->FMemorizedMusic.FFadeIn = 0;
  GameSystem->PlayMusic(GameSystem->FMemorizedMusic, false);
}

void TQelgBaseScripter::CmdPlaySound(TQelgScriptData&, const Line& L) {
  // The silence name is a request to stop the running sound, not a file to play.
  if (L.FText == kSilenceName) {
    SonrelStopSound();
    return;
  }
  TQelSound sound;
  sound.FName = L.FText;
  sound.FVolume = L.GetParam(0);
  sound.FTempo = L.GetParam(1);
  sound.FBalance = L.GetParam(2);
  GameSystem->PlaySound(sound);
}

namespace {

// Reopens the wave output however the movie ended.
class TWaveOutputPause {
 public:
  TWaveOutputPause() { SonrelTermWave(); }
  // Runs when the block in CmdPlayMovie is left, by an exception too. The output has to be open
  // again before the system sounds are reserved.
  ~TWaveOutputPause() {
    SonrelInitWave();
    GameSystem->ReserveSystemSounds();
  }
  // A copy would run the destructor a second time and reopen the output twice, so copying is ruled
  // out.
  TWaveOutputPause(const TWaveOutputPause&) = delete;
  TWaveOutputPause& operator=(const TWaveOutputPause&) = delete;
};

}  // namespace

void TQelgBaseScripter::CmdPlayMovie(TQelgScriptData&, const Line& L) {
  // Wave music shares the output the movie needs; music in another form plays on.
  const std::string musicPath = TQelgSystem::GetMusicPath(GameSystem->FCurrentMusic.FName);
  // Worked out before anything is stopped, since it also decides at the end whether the music
  // comes back. All three must hold: music is running, it has a name, and its file is a RIFF file.
  const bool stopsMusic = !GameSystem->FMusicStopped && !GameSystem->FCurrentMusic.FName.empty() &&
                          IsRiffFile(musicPath);
  // Comes before the block below, so the music ends while the wave output is still open.
  if (stopsMusic) GameSystem->FadeOutMusic(0);
  const std::string file = FindResourceFile(L.FText, "Movie", MovieExtensions);
  bool played = false;
  {
    // The inner block limits the pause to the movie and the input update. The output must be open
    // again when PlayMusic is called further down.
    TWaveOutputPause pause;
    played = GameScenes->PlayMovie(file, pairValue(L, 0, 1), pairValue(L, 0, 2), L.GetParam(3),
                                   L.GetParam(4));
    GameInput->Update();
  }
  // Only the music the movie stopped comes back; music the script had ended stays ended.
  if (!played || !stopsMusic) return;
  // The music returns without its fade-in. PlayMusic is then given a separate record, not
  // FCurrentMusic itself.
  GameSystem->FCurrentMusic.FFadeIn = 0;
  TQelMusic music;
  music.Assign(GameSystem->FCurrentMusic);
  GameSystem->PlayMusic(music, false);
}

void TQelgBaseScripter::CmdKeyInput(TQelgScriptData&, const Line& L) {
  // Kept in fields because a wait outlasts this call. They must be set before ReadKeyCode, which
  // is not passed the accepted keys.
  FKeyInputVariable = L.GetParam(0);
  FKeyAcceptDirections = L.GetParam(2) & 0xFF;
  FKeyAcceptDecision = L.GetParam(3) & 0xFF;
  FKeyAcceptCancel = L.GetParam(4) & 0xFF;
  // In wait mode the variable is not written here; the command only raises the flag and returns.
  if (L.GetParam(1) != 0) {
    FKeyInputWait = 1;
    // A press made before the command does not count.
    GameInput->Update();
    return;
  }
  // Without a wait the keys are read once, and the variable is written whatever the result. The
  // event pages are refreshed after that, as their conditions may depend on the variable.
  GameSystem->SetVariable(FKeyInputVariable, ReadKeyCode(false));
  RefreshEventPages();
}

// ---- Map settings ----

void TQelgBaseScripter::CmdChangeTileset(TQelgScriptData&, const Line& L) {
  GameMap->SetChipset(L.GetParam(0));
}

void TQelgBaseScripter::CmdChangePanorama(TQelgScriptData&, const Line& L) {
  GameMap->SetPanoramaHLoop(L.GetParam(0) != 0);
  GameMap->SetPanoramaVLoop(L.GetParam(1) != 0);
  GameMap->SetPanoramaHAutoScroll(L.GetParam(2) != 0);
  GameMap->SetPanoramaHSpeed(L.GetParam(3));
  GameMap->SetPanoramaVAutoScroll(L.GetParam(4) != 0);
  GameMap->SetPanoramaVSpeed(L.GetParam(5));
  // Last, so that a new picture starts with the new scrolling.
  GameMap->SetPanoramaName(L.FText);
}

void TQelgBaseScripter::CmdChangeEncounterRate(TQelgScriptData&, const Line& L) {
  GameMap->SetEncounterSteps(L.GetParam(0));
}

void TQelgBaseScripter::CmdReplaceTile(TQelgScriptData&, const Line& L) {
  GameMap->SubstituteTile(L.GetParam(0), L.GetParam(1), L.GetParam(2));
}

// ---- Targets and access flags ----

void TQelgBaseScripter::CmdSetTeleportTarget(TQelgScriptData&, const Line& L) {
  const int32_t mapId = L.GetParam(1);
  // Map 0 is the escape target's entry, which is never a teleport target.
  if (mapId <= 0) return;
  // Parameter 0 decides: 0 adds the target with its tile and switch, any other value removes it.
  // Removal goes by map id alone and leaves the remaining parameters unread.
  if (L.GetParam(0) == 0) {
    GameTeleport->AddTarget(mapId, L.GetParam(2), L.GetParam(3), L.GetParam(4) != 0, L.GetParam(5));
  } else {
    GameTeleport->RemoveTarget(mapId);
  }
}

// Separate from the targets: adding a target does not change this flag, and clearing the flag
// removes no target. The escape, save and menu flags below are stored as a byte in the same way.
void TQelgBaseScripter::CmdSetTeleportAccess(TQelgScriptData&, const Line& L) {
  GameSystem->FTeleportAllowed = static_cast<uint8_t>(L.GetParam(0));
}

void TQelgBaseScripter::CmdSetEscapeTarget(TQelgScriptData&, const Line& L) {
  // Edited in place through the reference. There is a single escape target, so each command
  // replaces the one before.
  TQelgTeleportItem& target = GameTeleport->GetEscapeTarget();
  target.FMapId = L.GetParam(0);
  target.FTileX = L.GetParam(1);
  target.FTileY = L.GetParam(2);
  target.FSwitchOn = static_cast<uint8_t>(L.GetParam(3));
  target.FSwitchId = L.GetParam(4);
}

void TQelgBaseScripter::CmdSetEscapeAccess(TQelgScriptData&, const Line& L) {
  GameSystem->FEscapeAllowed = static_cast<uint8_t>(L.GetParam(0));
}

void TQelgBaseScripter::CmdSetSaveAccess(TQelgScriptData&, const Line& L) {
  GameSystem->FSaveAllowed = static_cast<uint8_t>(L.GetParam(0));
}

void TQelgBaseScripter::CmdSetMenuAccess(TQelgScriptData&, const Line& L) {
  GameSystem->FMenuAllowed = static_cast<uint8_t>(L.GetParam(0));
}

// ---- Battle events ----

void TQelgBaseScripter::CmdChangeMonsterHp(TQelgScriptData&, const Line& L) {
  TQelgMonsterItem& monster = GameMonster->GetMember(L.GetParam(0));
  const int32_t n = OperandValue(L.GetParam(2), L.GetParam(3));
  // Noted before the change, so that the sound and the fade below belong to the moment of defeat.
  // A monster going from 30 HP to 0 gets them; one already at 0 that is hit again does not.
  const bool wasAlive = monster.FHp > 0;
  // Parameter 1 is 0 to heal and 1 to damage; with any other value the HP stay as they are.
  if (L.GetParam(1) == 0) {
    monster.Heal(n);
  } else if (L.GetParam(1) == 1) {
    monster.Damage(n, L.GetParam(4) != 0);
  }
  if (!wasAlive || monster.FHp > 0) return;
  GameSystem->PlaySound(GameSystem->GetDefeatedSound());
  monster.StartDeathFade();
}

// Uses the same operation and operand parameters as CmdChangeMonsterHp, but nothing follows from
// reaching 0.
void TQelgBaseScripter::CmdChangeMonsterSp(TQelgScriptData&, const Line& L) {
  TQelgMonsterItem& monster = GameMonster->GetMember(L.GetParam(0));
  const int32_t n = OperandValue(L.GetParam(2), L.GetParam(3));
  if (L.GetParam(1) == 0) {
    monster.GainMp(n);
  } else if (L.GetParam(1) == 1) {
    monster.LoseMp(n);
  }
}

void TQelgBaseScripter::CmdChangeMonsterCondition(TQelgScriptData&, const Line& L) {
  TQelgMonsterItem& monster = GameMonster->GetMember(L.GetParam(0));
  // Only 0 adds the condition; every other value removes it.
  if (L.GetParam(1) == 0) {
    monster.AddCondition(L.GetParam(2));
  } else {
    monster.RemoveCondition(L.GetParam(2));
  }
}

void TQelgBaseScripter::CmdShowHiddenMonster(TQelgScriptData&, const Line& L) {
  GameMonster->GetMember(L.GetParam(0)).FPresent = 1;
}

void TQelgBaseScripter::CmdChangeBattleBackground(TQelgScriptData&, const Line& L) {
  // Goes to the battle scene only. GameSystem's FBattleBackdrop, which CmdStartBattle reads, is
  // left unchanged.
  GameScenes->SetBattleBackdrop(L.FText);
}

void TQelgBaseScripter::CmdShowBattleAnimation(TQelgScriptData&, const Line& L) {
  GameMonster->StartAnimation(L.GetParam(0), L.GetParam(1));
  // The wait is taken from the database length of the animation, as in CmdShowAnimation.
  if (waitFlag(L.GetParam(2))) FWaitFrames = animationLength(L.GetParam(0));
}

bool TQelgBaseScripter::BattleCondition(const Line& L) {
  const int32_t p1 = L.GetParam(1);
  switch (L.GetParam(0)) {
    case 0:
      // Parameter 2 holds the wanted state, with 0 meaning on. With 1 the condition holds while
      // the switch is off, as both sides are then false.
      return GameSystem->GetSwitch(p1) == (L.GetParam(2) == 0);
    case 1:
      // Works on the whole line, so the variable test reads its own parameters and p1 is not used.
      return VariableConditionHolds(L);
    case 2:
      return GamePlayer->GetHero(p1).ActsNormally();
    case 3:
      return GameMonster->GetMember(p1).ActsNormally();
  }
  // An unknown kind counts as not fulfilled, so the branch is skipped.
  return false;
}

void TQelgBaseScripter::CmdBattleBranch(TQelgScriptData& Frame, const Line& L) {
  const bool holds = BattleCondition(L);
  // Written whether or not the condition holds, and before any skipping: 0 for fulfilled, 1 for
  // not, in the cell of the branch's indent.
  Frame.ResultCell(L.FIndent).Set(holds ? 0 : 1);
  // A fulfilled condition needs no jump, because the lines of the branch come next anyway.
  // Otherwise the frame moves on to a line at the branch's own indent.
  if (!holds) SkipToSameIndent(Frame, L);
}

void TQelgBaseScripter::CmdEndBattle(TQelgScriptData&, const Line&) {
  GameScenes->AbortBattle();
}

// Called while ScriptCommandTable builds its table. A new handler in this file needs a row here,
// and its code may appear only once across all families, because Register rejects a code that
// already has a slot.
void RegisterWorldCommands(TQelgCommandTable& Table) {
  using S = TQelgBaseScripter;
  const std::pair<int32_t, TQelgCommandHandler> handlers[] = {
      {kCodeTeleport, &S::CmdTeleport},
      {kCodeStoreLocation, &S::CmdStoreLocation},
      {kCodeRecallLocation, &S::CmdRecallLocation},
      {kCodeRideVehicle, &S::CmdRideVehicle},
      {kCodeSetVehicleLocation, &S::CmdSetVehicleLocation},
      {kCodeSetEventLocation, &S::CmdSetEventLocation},
      {kCodeSwapEventLocations, &S::CmdSwapEventLocations},
      {kCodeStoreTerrainId, &S::CmdStoreTerrainId},
      {kCodeStoreEventId, &S::CmdStoreEventId},
      {kCodeEraseScreen, &S::CmdEraseScreen},
      {kCodeShowScreen, &S::CmdShowScreen},
      {kCodeTintScreen, &S::CmdTintScreen},
      {kCodeFlashScreen, &S::CmdFlashScreen},
      {kCodeShakeScreen, &S::CmdShakeScreen},
      {kCodePanScreen, &S::CmdPanScreen},
      {kCodeSetWeather, &S::CmdSetWeather},
      {kCodeShowPicture, &S::CmdShowPicture},
      {kCodeMovePicture, &S::CmdMovePicture},
      {kCodeErasePicture, &S::CmdErasePicture},
      {kCodeShowAnimation, &S::CmdShowAnimation},
      {kCodeSetHeroTransparency, &S::CmdSetHeroTransparency},
      {kCodeFlashCharacter, &S::CmdFlashCharacter},
      {kCodeSetMoveRoute, &S::CmdSetMoveRoute},
      {kCodeWaitForMoves, &S::CmdWaitForMoves},
      {kCodeStopAllMoves, &S::CmdStopAllMoves},
      {kCodeWait, &S::CmdWait},
      {kCodePlayMusic, &S::CmdPlayMusic},
      {kCodeFadeOutMusic, &S::CmdFadeOutMusic},
      {kCodeMemorizeMusic, &S::CmdMemorizeMusic},
      {kCodePlayMemorizedMusic, &S::CmdPlayMemorizedMusic},
      {kCodePlaySound, &S::CmdPlaySound},
      {kCodePlayMovie, &S::CmdPlayMovie},
      {kCodeKeyInput, &S::CmdKeyInput},
      {kCodeChangeTileset, &S::CmdChangeTileset},
      {kCodeChangePanorama, &S::CmdChangePanorama},
      {kCodeChangeEncounterRate, &S::CmdChangeEncounterRate},
      {kCodeReplaceTile, &S::CmdReplaceTile},
      {kCodeSetTeleportTarget, &S::CmdSetTeleportTarget},
      {kCodeSetTeleportAccess, &S::CmdSetTeleportAccess},
      {kCodeSetEscapeTarget, &S::CmdSetEscapeTarget},
      {kCodeSetEscapeAccess, &S::CmdSetEscapeAccess},
      {kCodeSetSaveAccess, &S::CmdSetSaveAccess},
      {kCodeSetMenuAccess, &S::CmdSetMenuAccess},
      {kCodeChangeMonsterHp, &S::CmdChangeMonsterHp},
      {kCodeChangeMonsterSp, &S::CmdChangeMonsterSp},
      {kCodeChangeMonsterCondition, &S::CmdChangeMonsterCondition},
      {kCodeShowHiddenMonster, &S::CmdShowHiddenMonster},
      {kCodeChangeBattleBackground, &S::CmdChangeBattleBackground},
      {kCodeShowBattleAnimation, &S::CmdShowBattleAnimation},
      {kCodeBattleBranch, &S::CmdBattleBranch},
      {kCodeEndBattle, &S::CmdEndBattle},
  };
  for (const auto& [code, handler] : handlers) Table.Register(code, handler);
}
