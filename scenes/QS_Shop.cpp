/*
 * Runs a shop as a state machine on FState: Update sets the scene up on its first call, then
 * serves the current state, going from the menu to a list, a quantity, a short message and back to
 * the list. Buying and selling share the code of these steps and differ in the functions passed
 * in. FShopType decides whether the menu comes first or one list opens at once, and FResultCell
 * records whether anything was traded. Draw picks the windows by the same FState and paints
 * nothing until the setup is done.
 */
#include "scenes/QS_Shop.h"

#include <algorithm>
#include <array>
#include <functional>

#include "data/GR_CharSet.h"
#include "data/GR_System.h"
#include "data/QD_Item.h"
#include "data/QD_Vocabulary.h"
#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "scenes/windows/QS_GoldWindow.h"
#include "scenes/windows/QS_HelpWindow.h"
#include "scenes/windows/QS_ListWindow.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "state/world/QGD_Character.h"
#include "state/world/QGD_Map.h"

TQelShopScene* ShopScene = nullptr;

namespace {

constexpr double kFadeStep = 20;
constexpr int32_t kHeldTerm = 92;
constexpr int32_t kEquippedTerm = 93;
constexpr int32_t kCurrencyTerm = 95;
constexpr int kGreyColour = 3;
constexpr int kSpriteSpacing = 32;
constexpr int kFaceSize = 48;

bool repeated(InputButtons Buttons) {
  return (GameInput->FRepeated & Buttons) != 0;
}

TCaldraBoard& screen() {
  return *GameDraw->FBoard;
}

int32_t priceOf(int32_t ItemId) {
  return DbItem->GetByID(ItemId).FPrice;
}

int32_t heldCount(int32_t ItemId) {
  return GamePartyInfo->GetItemCount(ItemId);
}

// The party can buy one more of the item.
bool canBuy(int32_t ItemId) {
  return GamePartyInfo->FGold >= priceOf(ItemId) &&
         heldCount(ItemId) != TQelgPartyInfo::kMaxItemCount;
}

// An item without a price, or with a price below none, is not bought back.
bool canSell(int32_t ItemId) {
  return priceOf(ItemId) > 0;
}

// The member could put the item on: the item allows the hero, and a shield needs a free hand.
bool canEquip(TQelgPlayerItem& Member, const TQelItemItem& Item) {
  return Item.UsableBy(Member.FID) &&
         !(Item.FKind == TQelItemItem::kShield && Member.HasTwoWeapons());
}

// What the member wears, put back when this goes.
class TWornEquipment {
 public:
  explicit TWornEquipment(TQelgPlayerItem& Member) : FMember(Member) {
    for (int slot = 0; slot < TQelgPlayerItem::kSlotCount; ++slot)
      FSaved[slot] = Member.GetEquipment(slot);
  }
  ~TWornEquipment() { PutBack(); }
  TWornEquipment(const TWornEquipment&) = delete;
  TWornEquipment& operator=(const TWornEquipment&) = delete;

  void PutBack() {
    for (int slot = 0; slot < TQelgPlayerItem::kSlotCount; ++slot)
      FMember.SetEquipmentRaw(slot, FSaved[slot]);
  }

 private:
  TQelgPlayerItem& FMember;
  std::array<int32_t, TQelgPlayerItem::kSlotCount> FSaved{};
};

// The member's parameter total with the item tried on in that slot.
int32_t totalWearing(TQelgPlayerItem& Member, TWornEquipment& Worn, int32_t Slot, int32_t ItemId) {
  Member.SetEquipmentRaw(Slot, ItemId);
  const int32_t total = Member.GetParameterTotal();
  // The real equipment goes back before returning, so that the next trial, and the IsEquipped
  // check after it, do not see the tried item.
  Worn.PutBack();
  return total;
}

}  // namespace

// Tries the item on to choose the mark: 0 when the parameter total rises, 2 when it falls, 3 when
// it is unchanged and the item is already worn, 1 when it is unchanged and not worn. The member's
// slots change for the moment of the trial and are restored before returning, which matters
// because DrawPartySprites calls this while drawing. Item.EquipSlot() has to give a real slot.
int EquipmentMark(TQelgPlayerItem& Member, const TQelItemItem& Item) {
  TWornEquipment worn(Member);
  const int32_t before = Member.GetParameterTotal();
  const int32_t after = totalWearing(Member, worn, Item.EquipSlot(), Item.FID);
  bool rises = after > before;
  // With two weapons slot 1 is tried as well, and a rise in either trial is enough: from a total
  // of 100, trials of 95 and 108 give mark 0, while 95 and 100 give mark 2.
  if (Item.IsWeapon() && Member.HasTwoWeapons())
    rises = rises || totalWearing(Member, worn, 1, Item.FID) > before;
  if (rises) return 0;
  if (after < before) return 2;
  return Member.IsEquipped(Item.FID) ? 3 : 1;
}

// ---- the shop's windows ----

void TQelShopBuyItemWindow::Open(const std::vector<int32_t>& Goods) {
  // Only the address is kept, so the list must outlive the window's use of it; changed goods show
  // at the next Refresh.
  FGoods = &Goods;
  OpenAt(0, 32, 184, 128, false);
}

void TQelShopBuyItemWindow::Refresh() {
  SetCursorActive(true);
  // An empty shop still gets one row for the cursor; DrawItem leaves it blank and SelectedItem
  // gives 0 for it.
  FItemCount = std::max<int32_t>(1, static_cast<int32_t>(FGoods->size()));
  TQelWindow::Refresh();
}

void TQelShopBuyItemWindow::DrawItem(int X, int Y, int Index) {
  if (Index >= static_cast<int>(FGoods->size())) return;
  const int32_t id = (*FGoods)[Index];
  const int colour = canBuy(id) ? 0 : kGreyColour;
  DrawText(X, Y, DbItem->GetByID(id).FName, colour, false);
  DrawText(X + 132, Y, FormatNumber("%6d", priceOf(id)), colour, false);
}

int32_t TQelShopBuyItemWindow::SelectedItem() const {
  return FCursorIndex >= 0 && FCursorIndex < static_cast<int32_t>(FGoods->size())
             ? (*FGoods)[FCursorIndex]
             : 0;
}

void TQelShopSellItemWindow::Open() {
  FColumns = 2;
  OpenAt(0, 32, 320, 128, false);
}

void TQelShopSellItemWindow::Refresh() {
  SetCursorActive(true);
  FItemCount = GamePartyInfo->GetItemKinds();
  // Selling the last unit of the last kind would leave the cursor past the end: with the cursor at
  // 4, a drop from 5 kinds to 4 moves it to 3.
  if (FItemCount > 0 && FCursorIndex >= FItemCount) FCursorIndex = FItemCount - 1;
  TQelWindow::Refresh();
}

void TQelShopSellItemWindow::DrawItem(int X, int Y, int Index) {
  const int32_t id = GamePartyInfo->GetItemIdAt(Index);
  if (id == 0) return;
  const int colour = canSell(id) ? 0 : kGreyColour;
  DrawText(X, Y, DbItem->GetByID(id).FName, colour, false);
  DrawText(X + 120, Y, FormatNumber(": %2d", GamePartyInfo->GetItemCountAt(Index)), colour, false);
}

int32_t TQelShopSellItemWindow::SelectedItem() const {
  return GamePartyInfo->GetItemIdAt(FCursorIndex);
}

void TQelShopItemNumberWindow::Open() {
  OpenAt(0, 32, 184, 128, false);
  FContentLeft = 158;
  FContentTop = 40;
  FCursorWidth = 12;
  FItemCount = 1;
  SetCursorActive(true);
}

int32_t TQelShopItemNumberWindow::Total() const {
  // Halving comes before multiplying and drops the fraction of each unit: three units at a price
  // of 25 bring 3 * 12 = 36, not 37.
  const int32_t price = priceOf(FItemId);
  // A sale pays half the price for each unit, so the total shown is the gold the party gets.
  return FSelling ? FQuantity * (price / 2) : price * FQuantity;
}

void TQelShopItemNumberWindow::Refresh() {
  TQelWindow::Refresh();
  if (FItemId <= 0) return;
  RedrawItem(FCursorIndex, true);
  DrawText(8, 40, DbItem->GetByID(FItemId).FName, 0, true);
  DrawText(140, 40, " x", 0, true);
  DrawText(158, 40, FormatNumber("%2d", FQuantity), 0, true);
  const std::string& unit = DbVocabulary->Term(kCurrencyTerm);
  const int unitWidth = static_cast<int>(unit.size()) * TQelSystemGraphic::kCharWidth;
  DrawText(140 - unitWidth, 72, FormatNumber("%6d", Total()), 0, true);
  DrawText(176 - unitWidth, 72, unit, 1, true);
}

void TQelShopItemNumberWindow::Update() {
  TQelWindow::Update();
  int32_t quantity = FQuantity + repeated(kButtonRight) - repeated(kButtonLeft) +
                     10 * repeated(kButtonUp) - 10 * repeated(kButtonDown);
  // The lower bound is applied last, so the result is at least 1 whatever the maximum. With 5
  // chosen and a maximum of 12, Up gives 15 and settles at 12, Down gives -5 and settles at 1.
  quantity = std::max(std::min(quantity, FMaxQuantity), 1);
  if (quantity == FQuantity) return;
  GameSystem->PlaySound(GameSystem->GetCursorSound());
  FQuantity = quantity;
  Refresh();
}

// ---- the scene ----

TQelShopScene::TQelShopScene()
    : FMainWindow(std::make_unique<TQelWindow>()),
      FTalkWindow(std::make_unique<TQelWindow>()),
      FHelpWindow(std::make_unique<TQelHelpWindow>()),
      FBuyWindow(std::make_unique<TQelShopBuyItemWindow>()),
      FSellWindow(std::make_unique<TQelShopSellItemWindow>()),
      FNumberWindow(std::make_unique<TQelShopItemNumberWindow>()),
      FPartyWindow(std::make_unique<TQelWindow>()),
      FCountWindow(std::make_unique<TQelWindow>()),
      FGoldWindow(std::make_unique<TQelGoldWindow>()) {}

TQelShopScene::~TQelShopScene() = default;

void TQelShopScene::Reset() {
  TQelScene::Reset();
  FSetUp = false;
  FMainWindow->Hide();
  FTalkWindow->Hide();
  FHelpWindow->Hide();
  FBuyWindow->Hide();
  FSellWindow->Hide();
  FNumberWindow->Hide();
  FPartyWindow->Hide();
  FCountWindow->Hide();
  FGoldWindow->Hide();
}

void TQelShopScene::SetUp() {
  screen().Clear();
  FMainWindow->OpenAt(0, 32, 320, 128, false);
  FTalkWindow->OpenAt(0, 160, 320, 80, false);
  FHelpWindow->OpenAt(0, 0, 320, 32, false);
  FBuyWindow->Open(FGoods);
  FSellWindow->Open();
  FNumberWindow->Open();
  FPartyWindow->OpenAt(184, 32, 136, 48, false);
  FCountWindow->OpenAt(184, 80, 136, 48, false);
  FGoldWindow->OpenAtAndRefresh(184, 128, 136, 32, false);
  const bool face = GameSystem->IsFaceVisible();
  FTextX = face && !GameSystem->FFaceRight ? 80 : 8;
  FTextMax = face ? 38 : 50;
  // The flag is set before the fade at the end because FadeIn paints through Draw, which returns
  // at once while the flag is false.
  FSetUp = true;
  // A script may name a shop or a message set the game does not have: it gets the first.
  if (FShopType < kBuyAndSell || FShopType > kSellOnly) FShopType = kBuyAndSell;
  // Line reads the chosen message set directly, so the set has to be settled before the branches
  // below say their first sentence.
  if (!DbVocabulary->GetShopTerms(FMessageSet)) FMessageSet = 0;
  if (FShopType == kBuyOnly)
    EnterBuyList();
  else if (FShopType == kSellOnly)
    EnterSellList();
  else
    ShowMainMenu(true);
  FResultCell.Set(TShopResult::kNothingTraded);
  TQelCharSetGraphic& sprites = GameMap->GetCharsetGraphic();
  for (int32_t slot = 0; slot < GamePartyInfo->GetMemberCount(); ++slot)
    sprites.Load(GamePartyInfo->GetMember(slot)->GetGraphicName());
  FadeIn(kFadeStep);
}

void TQelShopScene::Leave() {
  // The fade still paints the windows, so Reset, which hides them, comes after it, and the scene
  // number changes last.
  FadeOut(kFadeStep);
  screen().Clear();
  GameDraw->Present();
  Reset();
  GameSystem->FScene = kSceneField;
}

std::string TQelShopScene::Line(int32_t Index) const {
  return DbVocabulary->GetShopTerms(FMessageSet)->FTerms[Index].substr(0, FTextMax);
}

void TQelShopScene::Say(int32_t Index) {
  FTalkWindow->Refresh();
  FTalkWindow->DrawText(FTextX, 8, Line(Index), 0, true);
}

void TQelShopScene::ShowMainMenu(bool First) {
  FState = kMain;
  FHelpWindow->SetText("");
  Say(First ? kGreeting : kSecondGreeting);
  // Say refreshes the talk window before writing, so the commands are drawn after it. They are
  // three consecutive terms starting at kBuyCommand, and UpdateMain answers them by row as buy,
  // sell and leave.
  for (int32_t k = 0; k < 3; ++k)
    FTalkWindow->DrawText(FTextX, 24 + 16 * k, "  " + Line(kBuyCommand + k), 0, true);
  TQelWindow& talk = *FTalkWindow;
  talk.FContentLeft = FTextX + 6;
  talk.FCursorWidth = GameSystem->IsFaceVisible() ? 220 : 292;
  talk.FContentTop = 24;
  talk.FItemCount = 3;
  talk.SetCursorActive(true);
}

void TQelShopScene::ShowItemInfo(int32_t ItemId) {
  FHelpWindow->SetText(ItemId > 0 ? DbItem->GetByID(ItemId).FDescription : std::string());
  TQelWindow& counts = *FCountWindow;
  counts.Refresh();
  counts.DrawText(8, 8, DbVocabulary->Term(kHeldTerm), 1, true);
  counts.DrawText(8, 24, DbVocabulary->Term(kEquippedTerm), 1, true);
  const bool any = ItemId > 0;
  counts.DrawText(116, 8, FormatNumber("%2d", any ? heldCount(ItemId) : 0), 0, true);
  counts.DrawText(116, 24, FormatNumber("%2d", any ? GamePartyInfo->GetEquippedCount(ItemId) : 0),
                  0, true);
}

void TQelShopScene::EnterBuyList() {
  FState = kBuyList;
  Say(kBuyPrompt);
  FBuyWindow->Refresh();
  ShowItemInfo(FBuyWindow->SelectedItem());
}

void TQelShopScene::EnterBuyNumber() {
  const int32_t id = FBuyWindow->SelectedItem();
  const int32_t price = priceOf(id);
  // An item without a price skips the division and is limited by room alone. With 1000 gold and a
  // price of 150 the party can afford 6; the smaller of that and the room left becomes the
  // maximum.
  const int32_t affordable =
      price < 1 ? TQelgPartyInfo::kMaxItemCount : GamePartyInfo->FGold / price;
  AskQuantity(kBuyNumber, kBuyQuantityPrompt, false, id,
              std::min(affordable, TQelgPartyInfo::kMaxItemCount - heldCount(id)));
}

void TQelShopScene::Buy() {
  const int32_t id = FNumberWindow->FItemId;
  GamePartyInfo->RemoveGold(FNumberWindow->Total());
  GamePartyInfo->AddItem(id, FNumberWindow->FQuantity);
  Traded(kBought, kBoughtMessage, *FBuyWindow, id);
}

void TQelShopScene::EnterSellList() {
  FState = kSellList;
  Say(kSellPrompt);
  FSellWindow->Refresh();
  ShowItemInfo(FSellWindow->SelectedItem());
}

void TQelShopScene::EnterSellNumber() {
  const int32_t id = FSellWindow->SelectedItem();
  AskQuantity(kSellNumber, kSellQuantityPrompt, true, id, heldCount(id));
  // Kept apart from the list's selection, which may land on another item once a sale has emptied
  // an entry; DrawPartySprites goes on using this one until the list opens again.
  FSellItem = id;
}

void TQelShopScene::Sell() {
  const int32_t id = FNumberWindow->FItemId;
  GamePartyInfo->AddGold(FNumberWindow->Total());
  GamePartyInfo->RemoveItem(id, FNumberWindow->FQuantity);
  Traded(kSold, kSoldMessage, *FSellWindow, id);
}

void TQelShopScene::AskQuantity(int32_t State, int32_t Prompt, bool Selling, int32_t ItemId,
                                int32_t Most) {
  FState = State;
  Say(Prompt);
  TQelShopItemNumberWindow& number = *FNumberWindow;
  number.FSelling = Selling;
  number.FItemId = ItemId;
  number.FQuantity = 1;
  number.FMaxQuantity = Most;
  number.Refresh();
}

// The common end of a purchase and a sale. What depends on gold or item counts is redrawn here,
// including the list, whose grey entries may have changed. Setting FItemId to 0 empties the number
// window, which Draw keeps showing while the message stands.
void TQelShopScene::Traded(int32_t State, int32_t Message, TQelWindow& List, int32_t ItemId) {
  FState = State;
  Say(Message);
  FGoldWindow->Refresh();
  FResultCell.Set(TShopResult::kTraded);
  ShowItemInfo(ItemId);
  List.Refresh();
  FNumberWindow->FItemId = 0;
  FNumberWindow->Refresh();
  FTimer = kMessageFrames;
}

void TQelShopScene::Update() {
  if (!FSetUp) SetUp();
  switch (FState) {
    case kMain:
      UpdateMain();
      return;
    case kBuyList:
      UpdateList(
          *FBuyWindow, [this] { return FBuyWindow->SelectedItem(); }, canBuy,
          &TQelShopScene::EnterBuyNumber, kBuyOnly);
      return;
    case kBuyNumber:
      UpdateNumber(&TQelShopScene::Buy, &TQelShopScene::EnterBuyList);
      return;
    case kBought:
      UpdateMessage(&TQelShopScene::EnterBuyList);
      return;
    case kSellList:
      UpdateList(
          *FSellWindow, [this] { return FSellWindow->SelectedItem(); }, canSell,
          &TQelShopScene::EnterSellNumber, kSellOnly);
      return;
    case kSellNumber:
      UpdateNumber(&TQelShopScene::Sell, &TQelShopScene::EnterSellList);
      return;
    case kSold:
      UpdateMessage(&TQelShopScene::EnterSellList);
      return;
    default:
      return;
  }
}

void TQelShopScene::UpdateMain() {
  FTalkWindow->Update();
  if (NewlyPressed(kButtonDecision)) {
    switch (FTalkWindow->FCursorIndex) {
      case 0:
        PlayDecisionSound();
        EnterBuyList();
        return;
      case 1:
        PlayDecisionSound();
        EnterSellList();
        return;
      default:
        PlayDecisionSound();
        Leave();
        return;
    }
  }
  if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    Leave();
  }
}

void TQelShopScene::UpdateList(TQelWindow& List, const std::function<int32_t()>& Selected,
                               bool (*CanTrade)(int32_t), void (TQelShopScene::*Choose)(),
                               int32_t OnlyType) {
  // The selection is compared by item before and after the window's own update, so the info is
  // redrawn only when the cursor reaches a different item.
  const int32_t shown = Selected();
  List.Update();
  if (Selected() != shown) ShowItemInfo(Selected());
  if (NewlyPressed(kButtonDecision)) {
    // An empty shelf or an empty inventory has nothing to trade.
    const int32_t id = Selected();
    // Greyed entries can still be selected, so the condition is tested again here and a refusal
    // sounds the buzzer; the quantity steps rely on having passed it.
    if (id == 0 || !CanTrade(id)) {
      PlayBuzzerSound();
      return;
    }
    PlayDecisionSound();
    (this->*Choose)();
  } else if (NewlyPressed(kButtonCancel)) {
    CancelList(OnlyType);
  }
}

void TQelShopScene::CancelList(int32_t OnlyType) {
  PlayCancelSound();
  // A shop that only buys or only sells starts without the menu, so cancelling its list leaves the
  // shop.
  if (FShopType == OnlyType)
    Leave();
  else
    ShowMainMenu(false);
}

void TQelShopScene::UpdateNumber(void (TQelShopScene::*Trade)(), void (TQelShopScene::*Back)()) {
  FNumberWindow->Update();
  if (NewlyPressed(kButtonDecision)) {
    PlayDecisionSound();
    (this->*Trade)();
  } else if (NewlyPressed(kButtonCancel)) {
    PlayCancelSound();
    (this->*Back)();
  }
}

void TQelShopScene::UpdateMessage(void (TQelShopScene::*Back)()) {
  // No button is read here: the message stands until the count set by Traded runs out, then the
  // list opens again with fresh contents.
  if (--FTimer <= 0) (this->*Back)();
}

void TQelShopScene::Draw() {
  if (!FSetUp) return;
  FHelpWindow->Draw();
  if (FState == kMain) {
    FMainWindow->Draw();
    FTalkWindow->Draw();
  } else {
    FTalkWindow->Draw();
    if (FState == kBuyList)
      FBuyWindow->Draw();
    else if (FState == kSellList)
      FSellWindow->Draw();
    else
      FNumberWindow->Draw();
    // The sell list is 320 wide and covers the area of these three windows; the buy list and the
    // number window are 184 wide and leave it free.
    if (FState != kSellList) {
      FPartyWindow->Draw();
      FCountWindow->Draw();
      FGoldWindow->Draw();
      // States up to kBought belong to buying and later ones to selling, so the order of the state
      // numbers matters here.
      DrawPartySprites(FState <= kBought ? FBuyWindow->SelectedItem() : FSellItem);
    }
  }
  if (GameSystem->IsFaceVisible())
    screen().Draw(GameSystem->FFaceRight ? 256 : 16, 176, *GameSystem->FFaceSheet,
                  Bounds(0, 0, kFaceSize, kFaceSize));
}

void TQelShopScene::DrawPartySprites(int32_t ItemId) {
  TQelCharSetGraphic& sprites = GameMap->GetCharsetGraphic();
  const TQelItemItem* item = ItemId > 0 ? &DbItem->GetByID(ItemId) : nullptr;
  const int32_t frameCounter = GameSystem->FFrameCounter;
  const int32_t count = std::min(GamePartyInfo->GetMemberCount(), TQelgPartyInfo::kMaxMembers);
  for (int32_t i = 0; i < count; ++i) {
    TQelgPlayerItem& member = *GamePartyInfo->GetMember(i);
    const int sheet = sprites.IndexOf(member.GetGraphicName());
    if (sheet < 0) continue;
    sprites.GetSheet(sheet).FColorControl2->Reset(true);
    sprites.FTransparencyLevel = member.GetGraphicTransparency();
    const bool equips = !item || canEquip(member, *item);
    sprites.FGrey = !equips;
    const int x = 200 + kSpriteSpacing * i;
    // A member who can use the item goes through four poses, each held for 12 counts, and one who
    // cannot stays in pose 1. A counter of 30 gives 30 / 12 % 4 = 2.
    sprites.Draw(screen(), x, 68, sheet, member.GetGraphicIndex(), kDirDown,
                 equips ? frameCounter / 12 % 4 : 1, 0);
    // EquipmentMark needs a real slot, so an item without one gets no icon.
    if (item && equips && item->EquipSlot() >= 0)
      GameSystem->FSystemGraphic->DrawIcon(screen(), x + 8, 60, EquipmentMark(member, *item),
                                           frameCounter / 8 % 4);
  }
  // The graphic belongs to GameMap, not to the shop, so the last member's grey must not stay on
  // it.
  sprites.FGrey = 0;
}
