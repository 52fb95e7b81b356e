// Fades, the double flash and every screen transition, run on the headless device: frames waited,
// pictures presented, and the screen each leaves behind.
#include "scenes/QS_Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "builder/ImageWriter.h"
#include "state/QGD_System.h"
#include "state/Random.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/HeadlessHost.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using Pixels = std::vector<uint16_t>;

// A scene whose picture is a sheet of concentric rings, drawn at the board's brightness.
class RingScene : public TQelScene {
 public:
  // Builds a sheet of 320 by 240 pixels, the size of the board, so that one draw covers the old
  // picture completely.
  RingScene() {
    sheet.SetSize(320, 240);
    std::vector<BitmapColor> palette(256);
    // The channels wrap in a byte: for k = 5 the red is 40 + 250 = 290, stored as 34. The ring
    // formula below yields the indices 1 to 5, so the wrapping further up the palette never
    // reaches the picture.
    for (int k = 0; k < 256; ++k)
      palette[k] = {static_cast<uint8_t>(40 + k * 50), static_cast<uint8_t>(200 - k * 30),
                    static_cast<uint8_t>(90 + k * 20)};
    sheet.LoadFromBitmap(builder::makeIndexed(320, 240, palette,
                                              [](int x, int y) {
                                                // Rings are 16 pixels wide and repeat after five.
                                                // The centre has distance 0 and gets index 1; the
                                                // corner at (0, 0) has distance 200, so 12 % 5 + 1
                                                // gives index 3.
                                                const double d = std::hypot(x - 160, y - 120);
                                                return static_cast<int>(d / 16) % 5 + 1;
                                              }),
                         {0, 0});
  }
  void Draw() override {
    ++draws;
    GameDraw->FBoard->Draw(0, 0, sheet, sheet.GetBounds());
  }

  TCaldraSheet sheet;
  int draws = 0;
};

// Returns a copy, so a picture taken before a transition stays as it was while the board is drawn
// over. The board must be 320 by 240, as its pixels are read as one run.
Pixels screenPixels() {
  const TCaldraBoard& board = *GameDraw->FBoard;
  return Pixels(board.Bits(), board.Bits() + 320 * 240);
}

Pixels boardPixels(const TCaldraBoard& board) {
  return Pixels(board.Bits(), board.Bits() + 320 * 240);
}

// Vertical stripes straight onto the screen: the picture a transition starts from.
void paintStripes() {
  // Sixteen stripes of 20 pixels, dark first: x = 0 gives 0 and the dark colour, x = 20 gives 1
  // and the light one. They share no layout with the rings, so a leftover of the old picture shows
  // up in a comparison.
  TCaldraBoard& board = *GameDraw->FBoard;
  for (int x = 0; x < 320; x += 20)
    board.FillRect(Bounds(x, 0, 20, 240),
                   x / 20 % 2 ? CaldraRgb(230, 230, 210) : CaldraRgb(30, 40, 90));
}

class SceneTest : public ::testing::Test {
 protected:
  // Frames waited while the call runs, read off the headless clock.
  int framesWaited(const std::function<void()>& call) {
    GameDraw->WaitFrame();  // on the frame grid, so each later wait costs one frame
    const uint32_t start = host.backend.ticks();
    call();
    // The clock counts whole milliseconds, so the result is rounded to the nearest frame. 41
    // frames last about 683 ms, and 683 * 60 / 1000 = 40.98 becomes 41.
    return static_cast<int>(std::nearbyint((host.backend.ticks() - start) * 60.0 / 1000.0));
  }
  // Counts by difference, so presents made earlier in the same test do not matter.
  size_t presentsDuring(const std::function<void()>& call) {
    const size_t before = host.backend.presentCount();
    call();
    return host.backend.presentCount() - before;
  }
  // The scene draws at the board's brightness, so full brightness has to be set first. The rings
  // stay on the board afterwards: a test that starts from the stripes must paint them after this
  // call, not before.
  Pixels scenePicture() {
    GameDraw->FBoard->FBrightness = 100;
    scene.Draw();
    return screenPixels();
  }
  // Makes the device lag far behind for longer than any effect lasts.
  void lagThroughout() {
    // The timing is reset before the clock jumps, so that the jump counts as lag. 10000 ms are 600
    // frames at 60 a second, against the 41 a transition takes.
    GameDraw->SetMaxLag(1000);
    GameDraw->ResetTiming();
    host.backend.advance(10000);
  }

  // The world comes first because members are initialised in this order and host refers into it.
  scenetest::WindowWorld world;
  fixtures::HeadlessHost& host = world.host;
  RingScene scene;
};

// The frames are the distance to the goal divided by the step, rounded up: from 0 to 100 by 3
// takes 34, from 50 to 100 by 20 takes 3. A fade already at its goal takes none.
struct FadeCase {
  int start;
  double step;
  bool in;
  int frames;
};

TEST_F(SceneTest, FadesTakeTheirFramesAndEndExactlyOnTheirGoal) {
  const FadeCase cases[] = {{0, 20, true, 5},    {0, 10, true, 10}, {0, 3, true, 34},
                            {0, 1, true, 100},   {100, 3, true, 0}, {100, 20, false, 5},
                            {100, 3, false, 34}, {0, 3, false, 0},  {50, 20, true, 3}};
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " step " << c.step << (c.in ? " in" : " out"));
    GameDraw->FBoard->FBrightness = c.start;
    const int frames = framesWaited([&] { c.in ? scene.FadeIn(c.step) : scene.FadeOut(c.step); });
    EXPECT_EQ(frames, c.frames);
    // The last step must be cut to the goal: 34 steps of 3 would otherwise reach 102 going in, or
    // -2 going out.
    EXPECT_EQ(GameDraw->FBoard->FBrightness, c.in ? 100 : 0);
  }
}

TEST_F(SceneTest, AFadeInPresentsRisingBrightnessAndEndsWithTheFullPicture) {
  const Pixels full = scenePicture();
  GameDraw->FBoard->FBrightness = 0;
  const size_t presented = presentsDuring([&] { scene.FadeIn(20); });
  EXPECT_EQ(presented, 6u);  // five frames and the closing present
  const auto& shots = host.backend.presents();
  // Sixth from the end is the first present of this fade, which must still be darker than the
  // finished picture.
  EXPECT_NE(shots[shots.size() - 6].board, full);
  EXPECT_EQ(shots.back().board, full);
}

TEST_F(SceneTest, FlashTwiceRunsTwentyFramesFromWhiteAndEndsAtNormalBrightness) {
  GameDraw->FBoard->FBrightness = 100;
  const Pixels full = scenePicture();
  EXPECT_EQ(framesWaited([&] { scene.FlashTwice(); }), 20);
  EXPECT_EQ(GameDraw->FBoard->FBrightness, 100);
  const auto& shots = host.backend.presents();
  // Twenty frames and a closing present make 21. Counted from the end, the first pass starts at 21
  // and the second ten frames later, at 11.
  ASSERT_GE(shots.size(), 21u);
  // Both passes start white and the last present is the plain picture.
  EXPECT_EQ(shots[shots.size() - 21].board, shots[shots.size() - 11].board);
  EXPECT_NE(shots[shots.size() - 21].board, full);
  EXPECT_EQ(shots.back().board, full);
}

struct TransitionCase {
  uint8_t type;
  int frames;
};

// Every stepped type, the instant one and the do-nothing ones take their frames, and the show
// ends on the scene's picture (the wave's last step still bends rows by a pixel).
TEST_F(SceneTest, EveryShowTransitionTakesItsFramesAndEndsOnTheNewPicture) {
  std::vector<TransitionCase> cases;
  for (uint8_t type = 1; type <= 18; ++type) cases.push_back({type, 41});
  cases.push_back({19, 0});
  cases.push_back({25, 41});
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.type});
    // A fixed seed for each type makes whatever the transition draws at random repeat from run to
    // run.
    RandomSeed(c.type);
    const Pixels picture = scenePicture();
    paintStripes();
    const Pixels stripes = screenPixels();
    EXPECT_EQ(framesWaited([&] { scene.ShowScreen(c.type); }), c.frames);
    // Type 25 waits its frames without touching the screen, so the stripes must survive. Type 18
    // is held to a weaker check, that the stripes are gone, because its last step does not match
    // the rings exactly.
    if (c.type == 25)
      EXPECT_EQ(screenPixels(), stripes);
    else if (c.type != 18)
      EXPECT_EQ(screenPixels(), picture);
    else
      EXPECT_NE(screenPixels(), stripes);
  }
}

TEST_F(SceneTest, EveryEraseTransitionTakesItsFramesAndLeavesTheScreenBlack) {
  const Pixels black(320 * 240, 0);
  for (int type = 0; type <= 25; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    RandomSeed(type);
    // The previous erase left the brightness at 0. Without this the fade of type 0 would already
    // be at its goal and take no frames instead of 34.
    GameDraw->FBoard->FBrightness = 100;
    const int frames = framesWaited([&] { scene.EraseScreen(static_cast<uint8_t>(type)); });
    EXPECT_EQ(frames, type == 0 ? 34 : type == 19 ? 0 : 41);
    EXPECT_EQ(screenPixels(), black);
    EXPECT_EQ(GameDraw->FBoard->FBrightness, 0);
  }
}

TEST_F(SceneTest, ShowingWithAFadeCrossFadesAVisibleScreenButFadesInADarkOne) {
  const Pixels picture = scenePicture();
  paintStripes();
  const Pixels stripes = screenPixels();
  EXPECT_EQ(framesWaited([&] { scene.ShowScreen(kTransitionFade); }), 41);
  const auto& shots = host.backend.presents();
  ASSERT_GE(shots.size(), 41u);
  // The first of the 41 presents still shows the old picture unmixed, and the last shows the new
  // one.
  EXPECT_EQ(shots[shots.size() - 41].board, stripes);
  EXPECT_EQ(shots.back().board, picture);
  EXPECT_EQ(screenPixels(), picture);

  // The erase leaves the brightness at 0, which is what sends the same call down the other path: a
  // plain fade in of 34 frames rather than the cross-fade of 41.
  scene.EraseScreen(kTransitionFade);
  EXPECT_EQ(framesWaited([&] { scene.ShowScreen(kTransitionFade); }), 34);
  EXPECT_EQ(screenPixels(), picture);
}

TEST_F(SceneTest, ErasingWithAnIdleTypeKeepsThePictureForAllItsFrames) {
  const Pixels picture = scenePicture();
  const size_t presented = presentsDuring([&] { scene.EraseScreen(25); });
  EXPECT_EQ(presented, 41u);
  // The last present still holds the rings while the board is black afterwards, so the blackening
  // comes after the final present and is not itself presented.
  EXPECT_EQ(host.backend.presents().back().board, picture);
  EXPECT_EQ(screenPixels(), Pixels(320 * 240, 0));
}

// These types build the new picture piece by piece on the screen, so the pieces of a skipped frame
// must still be drawn. If skipping left them out, stripes would remain at the end.
TEST_F(SceneTest, PieceTransitionsFinishTheirPictureEvenWhenEveryFrameIsSkipped) {
  for (uint8_t type = 1; type <= 8; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << int{type});
    const Pixels picture = scenePicture();
    paintStripes();
    lagThroughout();
    EXPECT_EQ(presentsDuring([&] { scene.ShowScreen(type); }), 0u);
    EXPECT_EQ(screenPixels(), picture);
  }
}

// Unlike the piece types, these leave the board alone on a frame that is not presented. With no
// frame shown, the stripes stay whole.
TEST_F(SceneTest, ComposedTransitionsLeaveTheOldPictureWhenEveryFrameIsSkipped) {
  for (uint8_t type = 9; type <= 18; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << int{type});
    paintStripes();
    const Pixels stripes = screenPixels();
    lagThroughout();
    EXPECT_EQ(presentsDuring([&] { scene.ShowScreen(type); }), 0u);
    EXPECT_EQ(screenPixels(), stripes);
  }
}

TEST_F(SceneTest, TheZoomOnTheFieldFollowsThePartyAndStaysInsideTheBoardAtTheEdges) {
  const Pixels picture = scenePicture();
  // The four corners of a screen of 20 by 15 tiles, then a spot outside it, where a zoom centred
  // on the party would reach beyond the board unless it is held inside.
  const TPoint tiles[] = {{0, 0}, {19, 14}, {0, 14}, {19, 0}, {40, -5}};
  for (const TPoint& tile : tiles) {
    SCOPED_TRACE(testing::Message() << tile.X << ", " << tile.Y);
    world.placeParty(tile.X, tile.Y);
    paintStripes();
    scene.ShowScreen(16);
    EXPECT_EQ(screenPixels(), picture);
    scene.EraseScreen(16);
    EXPECT_EQ(screenPixels(), Pixels(320 * 240, 0));
  }
  // Off the field the zoom keeps to the screen's centre, wherever the party stands.
  const auto middleOfShow = [&] {
    scenePicture();
    paintStripes();
    scene.ShowScreen(16);
    const auto& shots = host.backend.presents();
    // A show presents 41 pictures, so the 21st from the end is step 20, the middle one. It is
    // returned as a copy, since the next show adds presents of its own.
    return shots[shots.size() - 21].board;
  };
  world.placeParty(0, 0);
  const Pixels nearParty = middleOfShow();
  GameSystem->FScene = kSceneMenu;
  const Pixels centred = middleOfShow();
  EXPECT_NE(nearParty, centred);
  world.placeParty(19, 14);
  EXPECT_EQ(middleOfShow(), centred);
}

TEST_F(SceneTest, ACrossFadeStartsOnTheOldPictureAndEndsExactlyOnTheNewOne) {
  scene.FFromBoard->FillRect(Bounds(0, 0, 320, 240), CaldraRgb(255, 255, 255));
  scene.FToBoard->FillRect(Bounds(0, 0, 320, 240), CaldraRgb(0, 0, 0));
  EXPECT_EQ(presentsDuring([&] { scene.CrossFade(); }), 41u);
  const auto& shots = host.backend.presents();
  EXPECT_EQ(shots[shots.size() - 41].board, boardPixels(*scene.FFromBoard));
  // Index 20 of 0 to 40. White is 31, 63, 31 in the 5-6-5 format, and its halves are rounded down
  // before being packed.
  EXPECT_EQ(shots[shots.size() - 21].board[0], 0x7BEF);  // half way: 15, 31, 15
  EXPECT_EQ(shots.back().board, boardPixels(*scene.FToBoard));
}

// Each transition's middle frame (step 20) in a sheet of thumbnails: showing the rings over the
// stripes in the top rows, erasing the rings to black below.
TEST_F(SceneTest, EveryTransitionAtItsMiddleFrameMatchesThePicturesCheckedByEye) {
  constexpr int kScale = 5, kThumbW = 320 / kScale, kThumbH = 240 / kScale, kAcross = 8;
  TCaldraBoard sheet;
  // Thumbnails of 64 by 48 pixels, eight across, give a sheet of 512 by 288. The 19 types fill
  // three rows for showing and three for erasing; the unused cells stay grey.
  sheet.SetSize(kThumbW * kAcross, kThumbH * 6);
  sheet.FillRect(Bounds(0, 0, sheet.GetWidth(), sheet.GetHeight()), CaldraRgb(128, 128, 128));
  int slot = 0;
  for (int erase = 0; erase < 2; ++erase) {
    for (uint8_t type = 0; type <= 18; ++type, ++slot) {
      RandomSeed(type);
      scenePicture();
      if (!erase) paintStripes();
      host.backend.setCaptureLimit(64);
      erase ? scene.EraseScreen(type) : scene.ShowScreen(type);
      const auto& shots = host.backend.presents();
      // The fade out presents its 34 frames and then the closing picture.
      const bool fade = erase && type == kTransitionFade;
      // The index is counted from the first present of this transition: size - 41 + 20 is its
      // middle step, and size - 35 + 17 that of the fade out.
      const size_t frames = fade ? 35 : 41, middle = fade ? 17 : 20;
      const auto& shot = shots[shots.size() - frames + middle];
      const int left = slot % kAcross * kThumbW, top = slot / kAcross * kThumbH;
      for (int y = 0; y < kThumbH; ++y)
        for (int x = 0; x < kThumbW; ++x)
          sheet.ScanLine(top + y)[left + x] = shot.board[(y * kScale) * 320 + x * kScale];
    }
    // Rounds up to the start of a row: after 19 thumbnails, (19 + 7) / 8 * 8 = 24, so erasing
    // begins on the fourth row.
    slot = (slot + kAcross - 1) / kAcross * kAcross;
  }
  EXPECT_EQ(
      fixtures::compareWithGolden(sheet, "transitions", "tests/scenes/golden/transitions.png"), "");
}

}  // namespace
