#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scenes/QS_Scene.h"
#include "scenes/windows/QS_Window.h"
#include "state/ResultCell.h"

class TQelGoldWindow;
class TQelHelpWindow;
class TQelgPlayerItem;
class TQelItemItem;

// The goods on sale with their prices; what the party cannot afford, or holds 99 of, is greyed.
class TQelShopBuyItemWindow : public TQelWindow {
 public:
  void Open(const std::vector<int32_t>& Goods);
  void Refresh() override;
  void DrawItem(int X, int Y, int Index) override;
  // The goods entry under the cursor; 0 beyond the list.
  int32_t SelectedItem() const;

  const std::vector<int32_t>* FGoods = nullptr;
};

// The inventory, two entries a row with their counts; what has no price is greyed.
class TQelShopSellItemWindow : public TQelWindow {
 public:
  void Open();
  void Refresh() override;
  void DrawItem(int X, int Y, int Index) override;
  // 0 with an empty inventory.
  int32_t SelectedItem() const;
};

// The item being traded, its quantity (right and left step by one, up and down by ten) and
// what the trade comes to.
class TQelShopItemNumberWindow : public TQelWindow {
 public:
  void Open();
  void Refresh() override;
  void Update() override;
  // The gold the trade of that many units comes to.
  int32_t Total() const;

  // 0 shows nothing.
  int32_t FItemId = 0;
  int32_t FQuantity = 0;
  int32_t FMaxQuantity = 0;
  bool FSelling = false;
};

// The shop an event opens: buying its goods and selling from the inventory, with the
// shopkeeper's lines, the party's sprites showing who could equip the item in focus and whether
// it would be better, and the result the calling script reads (traded or not).
class TQelShopScene : public TQelScene {
 public:
  enum : int32_t { kMain, kBuyList, kBuyNumber, kBought, kSellList, kSellNumber, kSold };
  enum : int32_t { kBuyAndSell, kBuyOnly, kSellOnly };
  // The lines of a shop message set, in its order.
  enum : int32_t {
    kGreeting,
    kSecondGreeting,
    kBuyCommand,
    kSellCommand,
    kLeaveCommand,
    kBuyPrompt,
    kBuyQuantityPrompt,
    kBoughtMessage,
    kSellPrompt,
    kSellQuantityPrompt,
    kSoldMessage,
  };
  // The frames the bought and sold messages stay, input ignored.
  static constexpr int32_t kMessageFrames = 30;

  TQelShopScene();
  ~TQelShopScene() override;

  void Reset() override;
  void Update();
  void Draw() override;

  void SetUp();
  void Leave();
  void ShowMainMenu(bool First);
  void ShowItemInfo(int32_t ItemId);
  void DrawPartySprites(int32_t ItemId);
  void EnterBuyList();
  void EnterBuyNumber();
  void Buy();
  void EnterSellList();
  void EnterSellNumber();
  void Sell();

  bool FSetUp = false;
  std::unique_ptr<TQelWindow> FMainWindow;
  std::unique_ptr<TQelWindow> FTalkWindow;
  std::unique_ptr<TQelHelpWindow> FHelpWindow;
  std::unique_ptr<TQelShopBuyItemWindow> FBuyWindow;
  std::unique_ptr<TQelShopSellItemWindow> FSellWindow;
  std::unique_ptr<TQelShopItemNumberWindow> FNumberWindow;
  std::unique_ptr<TQelWindow> FPartyWindow;
  std::unique_ptr<TQelWindow> FCountWindow;
  std::unique_ptr<TQelGoldWindow> FGoldWindow;

  // Written by the shop command before the scene starts.
  int32_t FShopType = kBuyAndSell;
  int32_t FMessageSet = 0;
  TResultCell FResultCell;
  std::vector<int32_t> FGoods;

  int32_t FState = kMain;
  int32_t FTimer = 0;
  int32_t FSellItem = 0;
  int32_t FTextX = 8;
  int32_t FTextMax = 50;

 private:
  void UpdateMain();
  // A list of goods or of the inventory: the item in focus is shown, a decision on one that
  // can be traded chooses it, a cancel leaves the list.
  void UpdateList(TQelWindow& List, const std::function<int32_t()>& Selected,
                  bool (*CanTrade)(int32_t), void (TQelShopScene::*Choose)(), int32_t OnlyType);
  // The quantity page: a decision trades, a cancel goes back to the list.
  void UpdateNumber(void (TQelShopScene::*Trade)(), void (TQelShopScene::*Back)());
  // The message after a trade stays its frames, then the list comes back.
  void UpdateMessage(void (TQelShopScene::*Back)());
  // A list cancelled: a shop of that one kind is left, else the main menu comes back.
  void CancelList(int32_t OnlyType);
  // A line of the message set as the shopkeeper speaks it, at (FTextX, Y).
  void Say(int32_t Line);
  std::string Line(int32_t Index) const;
  // The quantity page for the item: 1 to Most.
  void AskQuantity(int32_t State, int32_t Prompt, bool Selling, int32_t ItemId, int32_t Most);
  // After a purchase or a sale: its message, the gold and the list afresh, the result set.
  void Traded(int32_t State, int32_t Message, TQelWindow& List, int32_t ItemId);
};

// The mark over a member's sprite for an equipment item: 0 the parameters rise with it, 1 they
// stay, 2 they fall, 3 the member already wears it. The member's equipment is as before after.
int EquipmentMark(TQelgPlayerItem& Member, const TQelItemItem& Item);

extern TQelShopScene* ShopScene;
