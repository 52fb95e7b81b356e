#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/ResultCell.h"

// What the running state asks of the scenes, windows and message queue, which are built above
// it. The scenes implement it and install it as GameScenes at start-up; the tests install a
// recording fake. Every call is made on the main thread.

// The lines the message window holds; a line beyond them is not shown.
inline constexpr int32_t kMessageLineLimit = 4;

// A battle to start from the field (the battle command, a random encounter).
struct TBattleRequest {
  int32_t FMonsterGroupId = 0;
  std::string FBackdropName;
  bool FEscapeAllowed = false;
  bool FDefeatAllowed = false;
  uint8_t FFirstStrike = 0;
  // Receives 0 victory, 1 escape, 2 defeat, 3 ended by command; none for a random battle.
  TResultCell FResultCell;
};

// A shop to open.
struct TShopRequest {
  int32_t FShopType = 0;    // 0 buy and sell, 1 buy only, 2 sell only
  int32_t FMessageSet = 0;  // shop message set 0 to 2 of the vocabulary
  std::vector<int32_t> FGoods;
  // Set to 1 on entry and to 0 after the first purchase or sale.
  TResultCell FResultFlag;
};

// A hero's name to enter.
struct TNameRequest {
  int32_t FActorId = 0;
  int32_t FCharPage = 0;
  bool FShowCurrentName = false;
};

// The inn payment the message window holds until it has closed.
struct TInnPayment {
  bool FInnPending = false;
  int32_t FInnPrice = 0;
  // 0 stay, 1 cancel.
  TResultCell FResultCell;
};

class SceneServices {
 public:
  virtual ~SceneServices() = default;

  // Message window.
  virtual bool MessageIsVisible() = 0;
  // 0 open or opening, above 0 closing.
  virtual int32_t MessageCloseState() = 0;
  // The window will be reopened in place by the next message once it closes.
  virtual bool MessageContinuing() = 0;
  // Opens the window (or reopens it in place while it closes) with no lines.
  virtual void MessageOpen() = 0;
  virtual void MessageAddLine(const std::string& Text) = 0;
  virtual void MessageAddChoice(const std::string& Text) = 0;
  virtual int32_t MessageLineCount() = 0;
  // Closes with the window's animation.
  virtual void MessageClose() = 0;
  // Hides at once.
  virtual void MessageHide() = 0;
  // The choices added so far wait for a pick: 0 to 3, or CancelValue - 1 on cancel (0 refuses
  // cancel), written into the cell.
  virtual void MessageSetChoice(int32_t CancelValue, const TResultCell& Cell) = 0;
  // The window asks for a number of that many digits and stores it into the variable.
  virtual void MessageSetNumberInput(int32_t Digits, int32_t Variable) = 0;
  // The inn payment that the window holds; the interpreter that steps after it closed pays.
  virtual TInnPayment& MessageInn() = 0;

  // Message queue (system messages such as level-ups, shown by the foreground interpreter).
  virtual bool MessagePoolIsEmpty() = 0;
  // Removes and answers the first entry; an empty entry ends a page.
  virtual std::string MessagePoolTake() = 0;
  virtual void MessagePoolAdd(const std::string& Text) = 0;

  // Field scene.
  // Closes the message window, plays the battle-start sound and music, erases the field and
  // sets the scene to the battle.
  virtual void StartBattle(const TBattleRequest& Request) = 0;
  virtual void RestAtInn() = 0;
  // Leads to the game-over scene when the whole party is down.
  virtual void CheckGameOver() = 0;
  // Notes a teleport for the end of the field's update.
  virtual void RequestTeleport(int32_t MapId, int32_t X, int32_t Y) = 0;
  // Performs the noted teleport at once: erase, new map, show.
  virtual void ProcessTeleport() = 0;
  // Blocking screen transitions of the field.
  virtual void EraseScreen(int32_t Transition) = 0;
  virtual void ShowScreen(int32_t Transition) = 0;
  // Fades out the scene now running (the battle when the scene is the battle, else the field).
  virtual void FadeOut(int32_t Step) = 0;
  // The brightness of the screen, 0 black to 100.
  virtual int32_t ScreenBrightness() = 0;

  // Movie player: plays the file in that rectangle of the screen and returns when it has ended;
  // false when it was not played. A movie that fails raises its media error.
  virtual bool PlayMovie(const std::string& File, int32_t X, int32_t Y, int32_t Width,
                         int32_t Height) = 0;

  // Battle scene.
  // The cell of the battle running or last fought.
  virtual TResultCell BattleResultCell() = 0;
  virtual void SetBattleBackdrop(const std::string& Name) = 0;
  // Ends the battle with result 3.
  virtual void AbortBattle() = 0;

  // Other scenes: the request is kept for the scene; the caller sets the scene number.
  virtual void SetShopRequest(const TShopRequest& Request) = 0;
  virtual void SetNameRequest(const TNameRequest& Request) = 0;
  // The save/load scene saves and returns to the field.
  virtual void SetSaveFromField() = 0;
};

// Set by the scenes' owner at start-up, by a fake in tests.
extern SceneServices* GameScenes;
