/*
 * Runs the map frame by frame, paints it in layers and carries out the larger transitions: battle
 * start, inn, game over and teleport. Update steps characters, scripts and effects in a fixed
 * order, then handles a waiting teleport and last checks whether the scene has changed. Draw takes
 * a snapshot of the visible tiles and sorted lists of characters, then paints from the ground up
 * to the message window and the timer. A teleport goes in two steps: RequestTeleport stores the
 * goal, and ProcessTeleport later erases the screen, places the party and shows the result.
 */
#include "scenes/QS_Field.h"

#include <algorithm>
#include <array>

#include "data/GR_ChipSet.h"
#include "data/GR_System.h"
#include "data/QD_ChipSet.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "media/SonrelBinding.h"
#include "scenes/SceneLink.h"
#include "scenes/battle/QS_Battle.h"
#include "scenes/windows/QS_MessageWindow.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/script/QGD_CommonEvent.h"
#include "state/script/QGD_Scripter.h"
#include "state/world/QGD_Map.h"
#include "state/world/QGD_Panorama.h"
#include "state/world/QGD_Party.h"
#include "state/world/QGD_Picture.h"
#include "state/world/QGD_Screen.h"
#include "state/world/QGD_Ship.h"

namespace {

constexpr int kTile = 16;
constexpr int kFirstRow = -1;
constexpr int kRows = 17;
constexpr int kFirstColumn = -1;
constexpr int kColumns = 22;
constexpr int32_t kDrawnAbove = 0x10;
constexpr uint8_t kNoTransition = 20;
constexpr int kInnMaxFrames = 600;
constexpr int kCloseStateForceDraw = 7;
constexpr int kTimerX = 4;
constexpr int kTimerTopY = 4;
constexpr int kTimerBottomY = 220;

TCaldraBoard& screen() {
  return *GameDraw->FBoard;
}

bool screenVisible() {
  return screen().FBrightness > 0;
}

// The count is read once before the loop, and slots without a character are skipped. Action is a
// plain function pointer, so the lambdas passed in cannot capture anything.
void forEachCharacter(void (*Action)(TQelgCharacter&)) {
  const int32_t count = GameMap->GetCharacterCount();
  for (int32_t i = 0; i < count; ++i) {
    if (TQelgCharacter* character = GameMap->GetCharacter(i)) Action(*character);
  }
}

void updateParallelCommonEvents() {
  for (int32_t i = 0; i < GameCommonEvent->Count(); ++i)
    GameCommonEvent->ItemAt(i)->UpdateParallel();
}

// The tiles of the screen and its border, with the ones that go over the characters marked.
struct TFieldView {
  struct TCell {
    int32_t Lower = -1;
    int32_t Upper = -1;
    bool LowerAbove = false;
    bool UpperAbove = false;
  };

  // The display position counts 256 units to a tile, 16 to a pixel. With d = 1000 the view starts
  // at column 3 and 14 pixels into it, which is pixel 62 of the map. Division rounds toward zero,
  // so a shake past the map's edge also works: d = -100 gives column 0 and SubX -6, and column 0
  // is drawn at x = 6.
  TFieldView() {
    const int32_t d = GameMap->FDisplayX - GameScreen->FShakeX * kTile;
    const int32_t e = GameMap->FDisplayY - GameScreen->FShakeY * kTile;
    Column = d / 256;
    Row = e / 256;
    SubX = (d / kTile) % kTile;
    SubY = (e / kTile) % kTile;
    const TQelChipSetItem& chipset = *GameMap->FChipset;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        TCell& cell = Cells[r][c];
        const int32_t x = Column + kFirstColumn + c, y = Row + kFirstRow + r;
        cell.Lower = GameMap->GetLowerTile(x, y);
        // A negative lower tile leaves the rest of the cell at its defaults, with no upper tile
        // and neither Above flag, so both tile passes skip it.
        if (cell.Lower < 0) continue;
        cell.LowerAbove = (chipset.LowerPassOfTile(cell.Lower) & kDrawnAbove) != 0;
        cell.Upper = GameMap->GetUpperTile(x, y);
        cell.UpperAbove =
            cell.Upper >= 0 && (chipset.UpperPassOfTile(cell.Upper) & kDrawnAbove) != 0;
      }
    }
  }

  // The cells reach from -16 - SubX to 336 - SubX, so pixels 0 to 319 are covered for SubX from
  // -15 to 15. The extra first column is needed when SubX is negative.
  int CellX(int c) const { return (kFirstColumn + c) * kTile - SubX; }
  int CellY(int r) const { return (kFirstRow + r) * kTile - SubY; }

  int32_t Column, Row, SubX, SubY;
  std::array<std::array<TCell, kColumns>, kRows> Cells;
};

// Rows that an open opaque message window covers are not drawn.
bool rowHidden(int Top) {
  if (!MessageWindow->IsVisible() || !MessageWindow->IsOpenOpaque()) return false;
  // Top is the tile's upper edge, so the limits hide a row only if its 16 pixels lie inside the
  // window's band. With the window at the top, a row at 64 ends at 80 and is skipped, while one at
  // 75 reaches 91 and is still drawn.
  switch (MessageWindow->FPosition) {
    case 0:
      return Top <= 64;
    case 1:
      return Top >= 80 && Top <= 144;
    default:
      return Top >= 160;
  }
}

void drawTile(TCaldraBoard& Board, int X, int Y, int32_t Tile) {
  GameMap->GetChipsetGraphic().DrawTile(Board, X, Y, kTile, Tile, GameSystem->FFrameCounter);
}

void drawGround(TCaldraBoard& Board, const TFieldView& View) {
  TQelChipSetGraphic& tiles = GameMap->GetChipsetGraphic();
  for (int r = 0; r < kRows; ++r) {
    const int y = View.CellY(r);
    if (rowHidden(y)) continue;
    for (int c = 0; c < kColumns; ++c) {
      const TFieldView::TCell& cell = View.Cells[r][c];
      if (cell.Lower < 0) continue;
      const int x = View.CellX(c);
      // The panorama has to go in before the tiles, because it shows through the gaps of a lower
      // tile that is not opaque.
      if (GamePanorama && !tiles.IsTileOpaque(cell.Lower))
        GamePanorama->DrawCell(Board, x, y, GameScreen->FShakeX, GameScreen->FShakeY);
      if (!cell.LowerAbove) drawTile(Board, x, y, cell.Lower);
      if (cell.Upper >= 0 && !cell.UpperAbove) drawTile(Board, x, y, cell.Upper);
    }
  }
}

// Runs after the characters of the party's layer, so these tiles cover them. The flags are set
// only for tiles that exist, which is why no check for a negative tile is needed here.
void drawAbove(TCaldraBoard& Board, const TFieldView& View) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const TFieldView::TCell& cell = View.Cells[r][c];
      if (cell.LowerAbove) drawTile(Board, View.CellX(c), View.CellY(r), cell.Lower);
      if (cell.UpperAbove) drawTile(Board, View.CellX(c), View.CellY(r), cell.Upper);
    }
  }
}

bool airshipFlying() {
  return GameParty && GameAirship && GameParty->GetVehicle() == GameAirship;
}

struct TDrawLists {
  std::array<std::vector<TQelgCharacter*>, 3> ByLayer;
};

// Sorts what is to be drawn into three lists: below the party, level with it and above it. Layers
// higher than 2 share the last list. The party joins the middle list without an on-screen test,
// and vehicles join it only if they are on the party's map.
TDrawLists collectCharacters() {
  TDrawLists lists;
  for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i) {
    TQelgCharacter* event = GameMap->FEvents.ItemAt(i);
    if (event->IsOnScreen()) lists.ByLayer[std::min<int>(event->FLayer, 2)].push_back(event);
  }
  auto& same = lists.ByLayer[1];
  same.push_back(&GamePartyLink->PartyCharacter());
  for (TQelgShip* vehicle : {GameBoat, GameShip, GameAirship}) {
    if (!vehicle || vehicle->FMapId != GamePartyLink->PartyCharacter().FMapId) continue;
    // Draw paints the flying airship after the other characters; listing it here as well would
    // paint it twice.
    if (vehicle == GameAirship && airshipFlying()) continue;
    if (vehicle->IsOnScreen()) same.push_back(vehicle);
  }
  for (auto& list : lists.ByLayer) {
    std::stable_sort(list.begin(), list.end(), [](TQelgCharacter* a, TQelgCharacter* b) {
      return TQelFieldScene::CompareCharacterDrawOrder(*a, *b) < 0;
    });
  }
  return lists;
}

void drawAll(TCaldraBoard& Board, const std::vector<TQelgCharacter*>& List) {
  for (TQelgCharacter* character : List) character->Draw(Board);
}

// Characters of the same layer as the party go in with the rows, so a row's characters cover
// the rows above it.
void drawByRows(TCaldraBoard& Board, const std::vector<TQelgCharacter*>& List, int SubY) {
  // The lower edge of a row is included and the upper one is not, so a character falls into one
  // row and is drawn once. With SubY 0, a character at y = 32 belongs to row 1, from 16 to 32, and
  // not to row 2.
  for (int row = -1; row <= 16; ++row) {
    const int top = row * kTile - SubY;
    for (TQelgCharacter* character : List) {
      const int y = character->GetScreenY();
      if (top < y && y <= top + kTile) character->Draw(Board);
    }
  }
}

}  // namespace

TQelFieldScene* FieldScene = nullptr;

void TQelFieldScene::Reset() {
  TQelScene::Reset();
  FEntered = false;
  FTeleportPending = false;
  FTeleportMapId = FTeleportX = FTeleportY = 0;
}

// ---- update ----

void TQelFieldScene::Update() {
  // FEntered is false after Reset and after a faded exit, so the fade-in comes once for each such
  // entry.
  if (!FEntered) {
    FadeIn(10);
    FEntered = true;
  }
  if (MessageWindow->FCloseState > 0) MessageWindow->FContinuing = false;
  // The flags are cleared for the whole set before the parallel events and the updates run, so
  // that no flag from the last frame is left when they do.
  forEachCharacter([](TQelgCharacter& c) { c.FUpdated = 0; });
  updateParallelCommonEvents();
  forEachCharacter([](TQelgCharacter& c) { c.Update(); });
  MessageWindow->Update();
  GamePartyInfo->TickTimer();
  GameScreen->Update();
  GamePicture->UpdateAll();
  GameScripter->UpdateForeground();
  if (GamePanorama) GamePanorama->AutoScroll();
  // Comes after the characters and the interpreter, so a teleport they have asked for is carried
  // out in the same frame.
  ProcessTeleport();
  if (MessageWindow->FCloseState == kCloseStateForceDraw) FForceDraw = true;
  LeaveIfSceneChanged();
}

void TQelFieldScene::LeaveIfSceneChanged() {
  const uint8_t scene = GameSystem->FScene;
  if (scene == kSceneField) {
    // The debug scene opens over the field as it stands: no fade.
    if (::TestPlayMode && GameInput->AsyncKeyDown(platform::Key::F9))
      GameSystem->FScene = kSceneDebug;
    // FEntered stays true on the way to the debug scene, so the next field update does not fade in
    // either, unless Reset has run meanwhile.
    return;
  }
  FadeOut(10);
  FEntered = false;
}

// Covers the map's events but not the party or the vehicles. PlaceParty and the menu's arrival
// call it so that the events of the new place have run once before it is shown.
void TQelFieldScene::UpdateEventsOnce() {
  for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i) GameMap->FEvents.ItemAt(i)->FUpdated = 0;
  updateParallelCommonEvents();
  for (int32_t i = 0; i < GameMap->FEvents.Count(); ++i) GameMap->FEvents.ItemAt(i)->Update();
}

// ---- draw ----

int TQelFieldScene::CompareCharacterDrawOrder(TQelgCharacter& A, TQelgCharacter& B) {
  if (A.FLayer != B.FLayer) return A.FLayer - B.FLayer;
  if (A.GetScreenY() != B.GetScreenY()) return A.GetScreenY() - B.GetScreenY();
  TQelgCharacter* party = &GamePartyLink->PartyCharacter();
  // At equal layer and height the party compares greater and is drawn later: with both at y = 100
  // it covers the event. Screen x decides only between two others.
  if ((&A == party) != (&B == party)) return &A == party ? 1 : -1;
  return A.GetScreenX() - B.GetScreenX();
}

void TQelFieldScene::Draw() {
  // Update raises this flag when the message window reaches its last closing state; one drawing
  // answers it.
  FForceDraw = false;
  TCaldraBoard& board = screen();
  const TDrawLists lists = collectCharacters();
  board.Clear();
  const TFieldView view;
  ApplyScreenColour(GameMap->GetChipsetGraphic().FSheet.get());
  if (GamePanorama) ApplyScreenColour(GamePanorama->FSheet.get());
  drawGround(board, view);
  drawAll(board, lists.ByLayer[0]);
  drawByRows(board, lists.ByLayer[1], view.SubY);
  drawAbove(board, view);
  drawAll(board, lists.ByLayer[2]);
  if (airshipFlying() && GameAirship->IsOnScreen()) GameAirship->Draw(board);
  GameScreen->DrawWeather(board);
  GameScreen->DrawAnimation(board);
  GamePicture->DrawAll(board);
  MessageWindow->Draw();
  if (GamePartyInfo->FTimerVisible) {
    const int y = MessageWindow->FPosition == 0 ? kTimerBottomY : kTimerTopY;
    GameSystem->FSystemGraphic->DrawTimer(board, kTimerX, y, GamePartyInfo->FTimerFrames);
  }
}

// ---- services ----

void TQelFieldScene::StartBattle(const TBattleRequest& Request) {
  BattleScene->SetUp(Request);
  MessageWindow->Close();
  const uint8_t erase = GameSystem->GetBattleStartEraseTransition();
  if (erase != kNoTransition) GameParty->ResetAnimation();
  PresentFrame();
  // The map music is noted before PlayMusic replaces it, otherwise the battle tune would be noted
  // instead.
  GameSystem->FMusicBeforeBattle.Assign(GameSystem->FCurrentMusic);
  SonrelStopSound();
  GameSystem->PlaySound(GameSystem->GetBattleStartSound());
  GameSystem->PlayMusic(GameSystem->GetBattleMusic(), false);
  // No face in the battle's messages.
  GameSystem->FFaceName.clear();
  GameSystem->LoadFaceGraphic();
  // Taken before EraseScreen. A battle that begins on a dark screen gets no flash.
  BattleScene->FStartedDark = !screenVisible();
  if (!BattleScene->FStartedDark) FlashTwice();
  EraseScreen(erase);
}

void TQelFieldScene::RestAtInn() {
  TQelMusic music;
  // Keeps the current tune in a local object, because the inn tune takes its place before the old
  // one is started again.
  music.Assign(GameSystem->FCurrentMusic);
  GameSystem->FadeOutMusic(800);
  MessageWindow->Close();
  GameParty->ResetAnimation();
  FadeOut(3);
  GameSystem->PlayMusic(GameSystem->GetInnMusic(), false);
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
    GamePartyInfo->GetMember(slot)->FullRecovery();
  // The inn tune plays once; a silent or looping one ends the wait after the first frame.
  for (int frame = 0; frame < kInnMaxFrames; ++frame) {
    GameDraw->Present();
    GameDraw->WaitFrame();
    if (!SonrelGetMusicPlaying() || SonrelGetMusicLooping()) break;
  }
  GameSystem->PlayMusic(music, false);
  FadeIn(3);
}

void TQelFieldScene::CheckGameOver() {
  const int32_t count = GamePartyInfo->GetMemberCount();
  // An empty party is not a defeat; without this test the loop would find nobody alive and end the
  // game.
  if (count == 0) return;
  for (int32_t slot = 0; slot < count; ++slot) {
    if (GamePartyInfo->GetMember(slot)->IsAlive()) return;
  }
  if (GameSystem->FScene == kSceneField) {
    // Only the window runs while it closes: this is called from inside a script's step, and
    // the field's own update would step the interpreter again.
    MessageWindow->Close();
    while (MessageWindow->IsVisible()) {
      MessageWindow->Update();
      PresentFrame();
    }
  }
  GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
  HandOverToScene(kSceneGameOver);
  FadeOut(3);
}

void TQelFieldScene::RequestTeleport(int32_t MapId, int32_t X, int32_t Y) {
  // Stores the goal and nothing more. A second request before ProcessTeleport runs replaces the
  // first.
  FTeleportPending = true;
  FTeleportMapId = MapId;
  FTeleportX = X;
  FTeleportY = Y;
}

void TQelFieldScene::ProcessTeleport() {
  // While the party is still leaving, the request stays pending and is tried again on the next
  // update.
  if (!FTeleportPending || GameParty->FLeaving) return;
  MessageWindow->Close();
  // Read before the erase, since it also decides about showing the screen afterwards: a teleport
  // on a dark screen leaves it dark.
  const bool visible = screenVisible();
  const uint8_t erase = GameSystem->GetTeleportEraseTransition();
  if (visible && erase != kNoTransition) {
    GameParty->ResetAnimation();
    EraseScreen(erase);
  }
  // Events started on arrival may ask for another teleport.
  while (FTeleportPending) PlaceParty();
  if (visible) ShowScreen(GameSystem->GetTeleportShowTransition());
}

void TQelFieldScene::PlaceParty() {
  // Cleared first, so that a request made by the events below survives and sends ProcessTeleport's
  // loop round again.
  FTeleportPending = false;
  // Compared before SetPosition, while the party still has its old map. Flash, pictures and
  // animation are dropped only when the map changes, not on a move within it.
  const bool mapChanges = FTeleportMapId != GameParty->FMapId;
  GameParty->SetPosition(FTeleportMapId, FTeleportX, FTeleportY);
  if (mapChanges) {
    GameScreen->Flash(0, 0, 0, 0, 0);
    GamePicture->EraseAll();
    GameScreen->StopAnimation();
  }
  if (!screenVisible()) GameParty->ResetAnimation();
  UpdateEventsOnce();
  GameDraw->ProcessMessages();
}
