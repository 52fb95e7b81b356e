#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/ResultCell.h"

// What the running state asks of the scenes, windows and message queue, which are built above
// it. The scenes implement it and install it as GameScenes at start-up; the tests install a
// recording fake. Every call is made on the main thread.

// What a battle writes into its result cell.
enum class TBattleResult : uint8_t { kVictory, kEscape, kDefeat, kEndedByCommand };
// What a shop writes into its result cell: nothing traded on entry, traded after the first
// purchase or sale.
enum class TShopResult : uint8_t { kTraded, kNothingTraded };
// What the choice of an inn offer writes into its result cell.
enum class TInnResult : uint8_t { kStay, kCancel };

// The lines the message window holds; a line beyond them is not shown.
inline constexpr int32_t kMessageLineLimit = 4;

// A battle to start from the field (the battle command, a random encounter).
struct TBattleRequest {
  int32_t FMonsterGroupId = 0;
  std::string FBackdropName;
  bool FEscapeAllowed = false;
  bool FDefeatAllowed = false;
  uint8_t FFirstStrike = 0;
  // Receives a TBattleResult; none for a random battle.
  TResultCell FResultCell;
};

// A shop to open.
struct TShopRequest {
  int32_t FShopType = 0;    // 0 buy and sell, 1 buy only, 2 sell only
  int32_t FMessageSet = 0;  // shop message set 0 to 2 of the vocabulary
  std::vector<int32_t> FGoods;
  // Receives a TShopResult.
  TResultCell FResultFlag;
};

// A hero's name to enter.
struct TNameRequest {
  int32_t FActorId = 0;
  int32_t FCharPage = 0;
  bool FShowCurrentName = false;
};

// An inn offer that the message window held: its price, and the cell that its choice answered
// with a TInnResult.
struct TInnOffer {
  int32_t FInnPrice = 0;
  TResultCell FResultCell;
};

class SceneServices {
 public:
  virtual ~SceneServices() = default;

  // Message window.
  // The window shows: opening, open or closing.
  virtual bool MessageIsVisible() = 0;
  // The window has begun closing.
  virtual bool MessageIsClosing() = 0;
  // The close began this frame and has not advanced, so an open now cancels it.
  virtual bool MessageCloseJustBegun() = 0;
  // A message showed since the window was last hidden: the next one reopens it in place.
  virtual bool MessageContinuing() = 0;
  // Opens the window (or reopens it in place) with no lines, no choice and no inn offer.
  virtual void MessageOpen() = 0;
  // Adds a line of game text; a fifth line is dropped.
  virtual void MessageAddLine(const std::string& Text) = 0;
  // Adds a line that the cursor can pick.
  virtual void MessageAddChoice(const std::string& Text) = 0;
  // The lines the window holds, choices included.
  virtual int32_t MessageLineCount() = 0;
  // Closes with the window's animation.
  virtual void MessageClose() = 0;
  // Hides at once.
  virtual void MessageHide() = 0;
  // The pick goes into the cell: 0 to 3, or CancelValue - 1 on cancel (0 refuses cancel).
  virtual void MessageSetChoice(int32_t CancelValue, const TResultCell& Cell) = 0;
  // The window asks for a number of that many digits and stores it into the variable.
  virtual void MessageSetNumberInput(int32_t Digits, int32_t Variable) = 0;
  // The window holds an inn offer (staying is refused while gold is short) until it is taken.
  virtual void OfferInn(int32_t Price, const TResultCell& Cell) = 0;
  // An inn offer is held and not yet taken.
  virtual bool InnIsPending() = 0;
  // Ends the inn offer held and answers it, for the interpreter to pay.
  virtual TInnOffer TakeInnOffer() = 0;

  // Message queue (system messages such as level-ups, shown by the foreground interpreter).
  // Nothing is queued.
  virtual bool MessagePoolIsEmpty() = 0;
  // Removes and answers the first entry; an empty entry ends a page.
  virtual std::string MessagePoolTake() = 0;
  // Appends an entry.
  virtual void MessagePoolAdd(const std::string& Text) = 0;

  // Hand-overs: each hides the message window, keeps the request and sets the scene number.
  // The battle, after the field's battle start (its sound and music, the erase).
  virtual void StartBattle(const TBattleRequest& Request) = 0;
  // The shop.
  virtual void OpenShop(const TShopRequest& Request) = 0;
  // The name entry.
  virtual void EnterHeroName(const TNameRequest& Request) = 0;
  // The save scene, which saves and returns to the field.
  virtual void OpenSaveScene() = 0;
  // The main menu.
  virtual void OpenMenu() = 0;
  // The game-over scene, once the running scene (the battle or the field) has faded out.
  virtual void OpenGameOver() = 0;

  // Field scene.
  // Closes the window, recovers the party to the inn's music and fades back in (blocking).
  virtual void RestAtInn() = 0;
  // Leads to the game-over scene when the whole party is down.
  virtual void CheckGameOver() = 0;
  // Notes a teleport for the end of the field's update.
  virtual void RequestTeleport(int32_t MapId, int32_t X, int32_t Y) = 0;
  // Performs the noted teleport at once: erase, new map, show.
  virtual void ProcessTeleport() = 0;
  // Erases the field to black by that transition (blocking).
  virtual void EraseScreen(int32_t Transition) = 0;
  // Shows the field by that transition (blocking).
  virtual void ShowScreen(int32_t Transition) = 0;

  // Movie player.
  // Plays the file in that rectangle until it ends; false when not played; a failure raises.
  virtual bool PlayMovie(const std::string& File, int32_t X, int32_t Y, int32_t Width,
                         int32_t Height) = 0;

  // Battle scene.
  // The cell of the battle running or last fought.
  virtual TResultCell BattleResultCell() = 0;
  // The battle running shows that backdrop.
  virtual void SetBattleBackdrop(const std::string& Name) = 0;
  // Ends the battle running with TBattleResult::kEndedByCommand.
  virtual void AbortBattle() = 0;
};

// Set by the scenes' owner at start-up, by a fake in tests.
extern SceneServices* GameScenes;
