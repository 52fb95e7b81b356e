#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "data/GlobalSlot.h"
#include "platform/Input.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_Shop.h"
#include "tests/scenes/FieldWorld.h"

namespace scenetest {

// The field, the menu, the shop and the save scene as the frame loop runs them, headless, on the
// sample database (the party Alex and Brin) with the builder's window skin, sprites and system
// sounds, named for the menu and the shop, on a small map. A scene that changes the scene number
// hands over at once, in the same frame.
class PlayWorld : public FieldWorld {
 public:
  PlayWorld();
  ~PlayWorld() override;

  // Each key tapped in turn, one every few frames, starting with the next frame; then a few
  // frames more, so that what the last one started has run.
  void tap(std::initializer_list<platform::Key> keys);
  // The menu opened from the field by the cancel key, on its main page.
  void openMenu();
  // The sounds played since the last call.
  std::vector<std::string> takeSounds();

  GlobalSlot<TQelMenuScene> menu{MenuScene};
  GlobalSlot<TQelShopScene> shop{ShopScene};

 protected:
  void runScene() override;

 private:
  size_t soundsTaken_ = 0;
};

// The shop's message set 0 as the world names it: "Shop0" to "Shop10".
std::string shopLine(int index);

}  // namespace scenetest
