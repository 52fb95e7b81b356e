// The window base: opening and closing, the cursor's moves and blink, scrolling, and the help
// window; and a picture of a scrolled list with a disabled item.
#include "scenes/windows/QS_GoldWindow.h"
#include "scenes/windows/QS_HelpWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/QD_Vocabulary.h"
#include "platform/CodePage.h"
#include "state/QGD_System.h"
#include "state/actors/QGD_PartyInfo.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using scenetest::WindowWorld;

// Items "Item 1", "Item 2", ...; the disabled one in the colour of things not usable now.
class ListWindow : public TQelWindow {
 public:
  // Keeps the indexes in drawing order, so a test can tell whether an item was drawn at all. The
  // default of -1 for disabled matches no index.
  void DrawItem(int X, int Y, int Index) override {
    drawnItems.push_back(Index);
    DrawText(X, Y, "Item " + std::to_string(Index + 1), Index == disabled ? 3 : 0, false);
  }
  // OpenAt sets FItemCount itself, to 3 for a height of 64, so the wanted count is written after
  // it and Refresh draws the list with that count.
  void open(int columns, int items, int height, int width = 160) {
    FColumns = columns;
    OpenAt(8, 8, width, height, false);
    FItemCount = items;
    Refresh();
    SetCursorActive(true);
  }
  int disabled = -1;
  std::vector<int> drawnItems;
};

// Whether any pixel of the composed window is a piece of the skin's cursor.
bool showsCursor(const TQelWindow& window) {
  // Collects the colour indexes in the skin's 64 by 32 area from x 64, leaving out 0. The answer
  // holds as long as text and frame use none of these colours.
  std::set<uint8_t> cursor;
  const TCaldraSheet& skin = *GameSystem->FSystemGraphic->FSkin;
  for (int y = 0; y < 32; ++y)
    for (int x = 64; x < 128; ++x)
      if (skin.ScanLine(y)[x] != 0) cursor.insert(skin.ScanLine(y)[x]);
  for (uint8_t index : window.FWindowSheet->FPixels)
    if (cursor.count(index)) return true;
  return false;
}

class WindowTest : public ::testing::Test {
 protected:
  // The button counts as pressed in each following frame too, so a test that wants one move sets
  // it back to 0.
  void press(InputButtons buttons) { GameInput->FRepeated = buttons; }

  WindowWorld world;
};

// Rows are 16 high and 16 pixels go to the border: (64 - 16) / 16 is 3 and (32 - 16) / 16 is 1.
// Without a list of its own, the window takes that count as its items.
TEST_F(WindowTest, VisibleRowsFollowTheHeight) {
  TQelWindow window;
  window.OpenAt(0, 0, 100, 64, false);
  EXPECT_EQ(window.FVisibleRows, 3);
  EXPECT_EQ(window.FItemCount, 3);
  window.OpenAt(0, 0, 100, 32, false);
  EXPECT_EQ(window.FVisibleRows, 1);
}

TEST_F(WindowTest, OpeningGrowsFromTheMiddleAndClosingShrinksToItThenHides) {
  TQelWindow window;
  window.OpenAt(0, 40, 100, 80, true);
  // The height is taken before the first Update as well, so the list starts with the 0 of a window
  // just opened.
  std::vector<int> heights{WindowWorld::paintedRows(world.drawn(window), 50)};
  for (int frame = 0; frame < 8; ++frame) {
    window.Update();
    heights.push_back(WindowWorld::paintedRows(world.drawn(window), 50));
  }
  // Each half grows by sevenths of 40, rounded up: 40/7 gives 6 and so 12 rows, 80/7 gives 12 and
  // so 24. The seventh Update reaches 80, and the next one changes nothing.
  EXPECT_EQ(heights, (std::vector<int>{0, 12, 24, 36, 46, 58, 70, 80, 80}));
  EXPECT_TRUE(window.IsOpen());

  window.Close();
  // Close takes the first step itself: 70 rows are left before any Update, and the sixth Update
  // reaches 0.
  heights = {WindowWorld::paintedRows(world.drawn(window), 50)};
  for (int frame = 0; frame < 7; ++frame) {
    window.Update();
    heights.push_back(WindowWorld::paintedRows(world.drawn(window), 50));
  }
  EXPECT_EQ(heights, (std::vector<int>{70, 58, 46, 36, 24, 12, 0, 0}));
  EXPECT_FALSE(window.IsVisible());
}

TEST_F(WindowTest, OpeningAgainInTheFirstCloseFrameCancelsTheClose) {
  TQelWindow window;
  window.OpenAt(0, 0, 100, 64, false);
  window.Close();
  window.OpenAt(0, 0, 100, 64, false);
  // Ten frames are more than a close needs, so a close still running would have hidden the window
  // by now.
  for (int frame = 0; frame < 10; ++frame) window.Update();
  EXPECT_TRUE(window.IsOpen());

  // A close further along runs on but no longer hides what was opened since.
  window.Close();
  // This single Update is what makes the difference: from here on OpenAt can no longer cancel the
  // close.
  window.Update();
  window.OpenAt(0, 0, 100, 64, true);
  for (int frame = 0; frame < 6; ++frame) window.Update();
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(window.FOpenState, 1);  // opening waits for the close to run out
  for (int frame = 0; frame < 7; ++frame) window.Update();
  EXPECT_TRUE(window.IsOpen());
}

// The list's shape, the top row and cursor before the key, and both after it.
struct CursorCase {
  const char* name;
  int columns, items, height, topRow, start;
  InputButtons button;
  int expected, expectedTopRow;
};

TEST_F(WindowTest, TheCursorFollowsTheDirectionKeysByTheListsShape) {
  // A height of 80 shows four rows and 48 shows two. One column wraps only if no row is hidden. In
  // two columns Down adds 2: from 5 of 7 items that is 7, past the end, so the cursor stays when
  // all rows are visible, but with hidden rows it is clamped to 6, in row 3, which scrolls the top
  // row to 2.
  const CursorCase cases[] = {
      {"clamped at the end of a long list", 1, 5, 80, 0, 4, kButtonDown, 4, 1},
      {"clamped at the start", 1, 5, 80, 0, 0, kButtonUp, 0, 0},
      {"wraps when all are visible", 1, 3, 80, 0, 2, kButtonDown, 0, 0},
      {"wraps upward", 1, 3, 80, 0, 0, kButtonUp, 2, 0},
      {"empty list stays", 1, 0, 80, 0, 0, kButtonDown, 0, 0},
      {"two columns: down to the item below", 2, 7, 80, 0, 4, kButtonDown, 6, 0},
      {"two columns: nothing below", 2, 7, 80, 0, 5, kButtonDown, 5, 0},
      {"two columns: hidden rows allow the clamped move", 2, 7, 48, 1, 5, kButtonDown, 6, 2},
      {"two columns: up", 2, 7, 80, 0, 3, kButtonUp, 1, 0},
      {"two columns: up from the first row stays", 2, 7, 80, 0, 1, kButtonUp, 1, 0},
      {"two columns: right stops at the last", 2, 7, 80, 0, 6, kButtonRight, 6, 0},
      {"two columns: left stops at the first", 2, 7, 80, 0, 0, kButtonLeft, 0, 0},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListWindow window;
    window.open(c.columns, c.items, c.height);
    if (c.topRow) window.SetTopRow(c.topRow);
    // Written directly, because SetCursorIndex would scroll the item into view. The first case
    // needs its cursor on row 4 while rows 0 to 3 are shown.
    window.FCursorIndex = c.start;
    press(c.button);
    window.MoveCursorByInput();
    EXPECT_EQ(window.FCursorIndex, c.expected);
    EXPECT_EQ(window.FTopRow, c.expectedTopRow);
  }
}

TEST_F(WindowTest, AMovedCursorSoundsAndBlinksAfreshButAStuckOneIsSilent) {
  ListWindow window;
  window.open(1, 3, 80);
  press(kButtonDown);
  window.Update();
  EXPECT_EQ(window.FCursorIndex, 1);
  EXPECT_EQ(world.soundsPlayed(), std::vector<std::string>{scenetest::kCursorSound});
  EXPECT_EQ(window.FBlinkCounter, 1);

  ListWindow empty;
  empty.open(1, 0, 80);
  // The sound of the first window's move is dropped from the record. Down is still pressed, so the
  // empty list does get a key and has nowhere to go.
  world.sonrel.clear();
  empty.Update();
  EXPECT_TRUE(world.soundsPlayed().empty());
}

TEST_F(WindowTest, ACursorScrollMovesFourPixelsAFrameWithTheCursorHidden) {
  ListWindow window;
  window.open(1, 10, 80);
  // Index 3 is the last of the four visible rows, so one step down has to scroll.
  window.FCursorIndex = 3;
  press(kButtonDown);
  window.Update();
  // Without the release the cursor would move again during the frames counted below.
  press(0);
  EXPECT_EQ(window.FTopRow, 1);
  std::vector<int> offsets{window.FScrollOffset};
  world.drawn(window);
  EXPECT_FALSE(showsCursor(window));
  for (int frame = 0; frame < 3; ++frame) {
    window.Update();
    offsets.push_back(window.FScrollOffset);
  }
  // The top row changes at once and the offset makes up for it: 16 pixels less the first frame's 4
  // leave -12. The cursor is still hidden in the frame that reaches 0 and returns in the next.
  EXPECT_EQ(offsets, (std::vector<int>{-12, -8, -4, 0}));
  EXPECT_FALSE(showsCursor(window));
  window.Update();
  EXPECT_TRUE(showsCursor(window));
}

TEST_F(WindowTest, SetCursorIndexBeyondTheListTakesTheLastItemIntoView) {
  ListWindow window;
  window.open(1, 10, 80);
  window.SetCursorIndex(25);
  EXPECT_EQ(window.FCursorIndex, 9);
  // The index is clamped to 9, and with four rows visible the top row is 9 - 3 = 6.
  EXPECT_EQ(window.FTopRow, 6);
  window.SetCursorIndex(0);
  EXPECT_EQ(window.FTopRow, 0);

  ListWindow empty;
  empty.open(1, 0, 80);
  empty.SetCursorIndex(3);
  // The last item of an empty list is 0 - 1, so -1 stands for no item, while the top row stays at
  // 0.
  EXPECT_EQ(empty.FCursorIndex, -1);
  EXPECT_EQ(empty.FTopRow, 0);
  EXPECT_TRUE(empty.drawnItems.empty());
  // Nothing is compared here: updating and drawing with the index at -1 just has to get through.
  empty.Update();
  world.drawn(empty);
}

TEST_F(WindowTest, TheCursorBlinksEveryTenFramesWhileActive) {
  ListWindow window;
  window.open(1, 3, 80);
  press(0);
  std::vector<std::vector<uint8_t>> frames;
  TRect r;
  window.CursorRect(0, r);
  // One row of pixels inside the cursor stands for its look. The item's text is the same in each
  // frame, so a difference comes from the blink. Frames 0 to 9 show one look, 10 to 19 the other,
  // and frame 20 is back at the first.
  for (int frame = 0; frame < 21; ++frame) {
    window.Update();
    frames.emplace_back(window.FWindowSheet->ScanLine(r.Top + 4) + r.Left,
                        window.FWindowSheet->ScanLine(r.Top + 4) + r.Right);
  }
  EXPECT_NE(frames[0], frames[10]);
  EXPECT_EQ(frames[0], frames[9]);
  EXPECT_EQ(frames[0], frames[20]);
}

TEST_F(WindowTest, TheHelpWindowNarrowsSpacesBetweenCharactersAndSkipsAnUnchangedText) {
  TQelHelpWindow help;
  help.OpenAt(0, 0, 320, 32, false);
  // The text mixes two-byte and one-byte characters, and the space between them has to be narrowed
  // in both cases.
  const std::string text = platform::utf8ToCp932("剣 と 盾") + " A B";
  help.SetText(text);
  // The literal is split because a hex escape takes in the hex digits after it: "\x01A" would be
  // the single character 0x1A.
  std::string expected = platform::utf8ToCp932("剣\x01と\x01盾") +
                         "\x01"
                         "A\x01"
                         "B";
  EXPECT_EQ(help.FText, expected);

  // A marker pixel that a redraw would wipe out. It survives because the same text, given again
  // with its wide spaces, is recognised as unchanged.
  help.FWindowSheet->ScanLine(20)[300] = 7;
  help.SetText(text);
  EXPECT_EQ(help.FWindowSheet->ScanLine(20)[300], 7);
  help.Hide();
  EXPECT_EQ(help.FText, "");
}

TEST_F(WindowTest, AScrolledListWithADisabledItemMatchesThePictureCheckedByEye) {
  ListWindow window;
  window.disabled = 4;
  window.open(2, 11, 80, 200);
  // Item 6 is in the last visible row, so Down scrolls to item 8. Four frames bring the scroll to
  // rest and the fifth shows the cursor again.
  for (int frame = 0; frame < 5; ++frame) {
    press(frame == 0 ? kButtonDown : 0);
    window.FCursorIndex = frame == 0 ? 6 : window.FCursorIndex;
    window.Update();
  }
  // The board is cut to the window with 8 pixels on each side: 8 + 200 + 8 and 8 + 80 + 8.
  GameDraw->FBoard->SetSize(216, 96);
  const TCaldraBoard& board = world.drawn(window);
  EXPECT_EQ(
      fixtures::compareWithGolden(board, "window-list", "tests/scenes/golden/window-list.png"), "");
  // The screen size comes back after the comparison, since board is a reference and not a copy.
  GameDraw->FBoard->SetSize(320, 240);
}

}  // namespace

namespace {

// The first and last columns in which the composed window differs from its bare skin.
std::pair<int, int> inkedColumns(const TQelWindow& window) {
  // Both stay -1 when nothing is drawn. One differing pixel is enough for a column, so the rest of
  // it is skipped.
  int first = -1, last = -1;
  for (int x = 0; x < window.FWidth; ++x)
    for (int y = 0; y < window.FHeight; ++y)
      if (window.FWindowSheet->ScanLine(y)[x] != window.FBackSheet->ScanLine(y)[x]) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(WindowTest, TheGoldWindowRightAlignsSixDigitsAndTheUnitOnceOpen) {
  GamePartyInfo->AddGold(999999);
  TQelGoldWindow gold;
  gold.OpenAtAndRefresh(232, 0, 88, 32, true);
  // The amount is not drawn while the window is still growing; it appears with the seventh Update,
  // which finishes the opening.
  for (int frame = 0; frame < 6; ++frame) {
    gold.Update();
    EXPECT_EQ(inkedColumns(gold).first, -1);
  }
  gold.Update();
  ASSERT_TRUE(gold.IsOpen());
  // "999999" from x 38 and the one-byte unit right after it, in the cell ending at x 80.
  const auto [first, last] = inkedColumns(gold);
  EXPECT_GE(first, 38);
  EXPECT_LE(first, 39);
  EXPECT_GE(last, 77);
  EXPECT_LE(last, 81);

  DbVocabulary->FTerms[95] = "GP";
  GamePartyInfo->RemoveGold(999999 - 5);
  gold.Refresh();
  // Six places and two unit bytes at 6 pixels each take 48, so the text starts at 80 - 48 = 32 and
  // the sixth place is at 32 + 30 = 62.
  const auto [first2, last2] = inkedColumns(gold);
  EXPECT_GE(first2, 62);  // "     5": only the last digit inks, at x 62
  EXPECT_LE(first2, 63);
  EXPECT_GE(last2, 77);  // the two-byte unit still ends 8 pixels from the edge
  EXPECT_LE(last2, 81);
}

}  // namespace
