// The message window frame by frame: printing speeds, waits and escapes, choices with their
// cancel value and result cell, the inn offer, number input, closing, and its pictures.
#include "scenes/windows/QS_MessageWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder/DatabaseBuilder.h"
#include "builder/ImageWriter.h"
#include "platform/CodePage.h"
#include "state/QGD_System.h"
#include "state/RunFlags.h"
#include "state/actors/QGD_PartyInfo.h"
#include "state/actors/QGD_Player.h"
#include "tests/fixtures/GameBuilder.h"
#include "tests/fixtures/GoldenPicture.h"
#include "tests/fixtures/RecordBytes.h"
#include "tests/fixtures/ScopedGlobal.h"
#include "tests/scenes/WindowWorld.h"

namespace {

using scenetest::WindowWorld;

// Runs in the menu scene, where the window opens without an animation, so the frame counts below
// begin with the first character. Tests for battle and field change the scene themselves.
class MessageTest : public ::testing::Test {
 protected:
  MessageTest() { GameSystem->FScene = kSceneMenu; }

  // Opening comes first because it empties the lines of the message before. That also lets a test
  // call this again for its next message.
  void open(const std::vector<std::string>& lines) {
    window.Open();
    for (const std::string& line : lines) window.AddLine(line);
  }
  // One frame of the window with these buttons newly pressed (and repeated) and held.
  void frame(InputButtons pressed = 0, InputButtons held = 0) {
    GameInput->FPressed = pressed;
    GameInput->FRepeated = pressed;
    GameInput->FHeld = held | pressed;
    window.Update();
  }
  // True once the line index has passed the last line. The window may still need frames before it
  // takes an answer.
  bool printed() const { return window.FLineIndex >= window.LineCount(); }
  // Frames until every line is printed, or -1.
  int framesToPrint(InputButtons held = 0) {
    // The limit turns a window that never finishes into a failed comparison instead of an endless
    // loop. The frame that completes the printing is counted.
    for (int n = 1; n <= 600; ++n) {
      frame(0, held);
      if (printed()) return n;
    }
    return -1;
  }
  // Runs frames without a key until the window waits for an answer.
  void printAll() {
    // A failed ASSERT leaves this helper alone and not the test that called it.
    ASSERT_GT(framesToPrint(), 0);
    // After the last character the window needs further frames before it accepts an answer and
    // shows its cursor.
    frame();
    frame();
  }

  // The order of these members matters: world sets up the global window that the reference below
  // binds to, and branch must exist before the anchor that gives out cells in it.
  WindowWorld world;
  TQelMessageWindow& window = *MessageWindow;
  // The result cell starts as 0xEE, a value no answer here stores, so an untouched cell can be
  // told from a written one.
  std::vector<uint8_t> branch = std::vector<uint8_t>(1, 0xEE);
  TResultCellAnchor anchor{branch};
};

struct PrintCase {
  const char* name;
  std::vector<std::string> lines;
  int frames;
  // Runs the case as a test play with Shift held.
  bool testPlayShift = false;
};

// At speed 1 a frame prints two single-byte characters. The short wait takes 1 + 1 + 15 + 1 = 18
// frames, the long one 1 + 1 + 60 + 1 = 63. At speed 5 the cost falls between characters: four
// single bytes appear in frames 1, 4, 7 and 10, and two double-byte ones in frames 1 and 7.
TEST_F(MessageTest, PrintingTakesTheFramesOfItsSpeedWaitsAndEscapes) {
  // The window works on CP932 bytes, in which each of these characters takes two.
  const std::string kana = platform::utf8ToCp932("剣盾");
  const PrintCase cases[] = {
      {"two characters a frame at speed 1", {"ABCD"}, 2},
      {"a colour costs nothing", {"\\C[3]AB"}, 1},
      {"a short wait: A, the escape's frame, 15 frames, B", {"A\\.B"}, 18},
      {"a long wait", {"A\\|B"}, 63},
      {"speed 5: a single byte costs 3 frames", {"\\S[5]ABCD"}, 10},
      {"speed 5: a double-byte character costs 6 frames", {"\\s[5]" + kana}, 7},
      {"a missing speed number reads 1", {"\\S[x]ABCD"}, 2},
      {"instant printing ends with its line", {"\\>ABCDEF", "GHIJ"}, 2},
      {"Shift in a test play prints all at once, waits too", {"A\\.B\\|C", "DEF"}, 1, true},
      {"a line beyond the width is consumed at speed", {std::string(60, 'A')}, 30},
      {"an empty line costs a frame", {"", "AB"}, 2},
      {"a lone backslash at the end prints", {"AB\\"}, 2},
      {"an unclosed bracket at the end stops at the end", {"AB\\C[3"}, 2},
      {"glyph pairs and dollars stay whole", {"$A$$"}, 2},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The object lives to the end of the pass, so the flag holds for all frames of this case and
    // not for the next one.
    const fixtures::ScopedGlobal testPlay(TestPlayMode, c.testPlayShift);
    open(c.lines);
    EXPECT_EQ(framesToPrint(c.testPlayShift ? kButtonShift : 0), c.frames);
  }
}

// The same 18 frames as without a key: the hurry needs both Shift and the test play.
TEST_F(MessageTest, ShiftOutsideATestPlayDoesNotHurry) {
  open({"A\\.B"});
  EXPECT_EQ(framesToPrint(kButtonShift), 18);
}

// A single-byte cell is 6 pixels wide and the narrow space 3. The pen goes to 12 with the glyph
// pair, to 18 with the one dollar sign, and to 18 + 6 + 3 = 27 with the last two.
TEST_F(MessageTest, ThePenMovesByTheBytesPrinted) {
  open({"$A$$x\\_ABCD"});
  frame();
  EXPECT_EQ(window.FPenX, 12);  // a glyph pair is two cells
  frame();
  EXPECT_EQ(window.FPenX, 18);  // "$$" is one dollar sign
  frame();
  EXPECT_EQ(window.FPenX, 27);  // "x" and a narrow space
  EXPECT_EQ(window.FColour, 0);
  open({"\\C[3]AB\\c[25]CD"});
  frame();
  EXPECT_EQ(window.FColour, 3);
  frame();
  EXPECT_EQ(window.FColour, 3);  // 25 names no colour
}

// Thirty frames without a key show that this pause does not run out like the timed waits. The
// press that ends it also lets the rest print in the same frame.
TEST_F(MessageTest, AKeyPauseWaitsForADecisionOrCancelPress) {
  open({"AB\\!CD"});
  for (int n = 0; n < 30; ++n) frame();
  EXPECT_TRUE(window.FWaitForKey);
  EXPECT_FALSE(printed());
  frame(kButtonCancel);
  EXPECT_TRUE(printed());
  // The press that ended the pause does not close the window as well.
  frame(kButtonDecision);
  EXPECT_TRUE(window.IsOpen());
}

TEST_F(MessageTest, APlainMessageClosesOnANewPressOrByItselfWithTheCloseEscape) {
  open({"AB"});
  printAll();
  // The button is held but not newly pressed, so a key still down from earlier cannot dismiss the
  // message.
  for (int n = 0; n < 10; ++n) frame(0, kButtonDecision);
  EXPECT_TRUE(window.IsOpen());
  frame(kButtonDecision);
  EXPECT_EQ(window.FCloseState, 1);

  open({"AB\\^"});
  for (int n = 0; n < 6; ++n) frame();
  EXPECT_GT(window.FCloseState, 0);
}

struct BracketCase {
  std::string text;
  // The start is the position right after the escape's letter, a value of -1 means that no number
  // was found, and the end is where reading goes on.
  int start, value, end;
};

// In "\C[12]" reading starts at the bracket, position 2, and ends at 6, behind the closing one.
// Without an opening bracket the position stays put. Of eleven nines the first nine are taken, as
// ten would not fit an int, but the position still passes them all.
TEST_F(MessageTest, TheBracketNumberReadsTheLongestIntegerAndNeverPassesTheEnd) {
  const BracketCase cases[] = {
      {"\\C[12]", 2, 12, 6},  {"\\C[12a]", 2, 12, 7}, {"\\C[x]", 2, -1, 5},
      {"\\CAB", 2, -1, 2},    {"\\C", 2, -1, 2},      {"\\C[3", 2, 3, 4},
      {"\\C[-5]x", 2, -5, 6}, {"\\C[]", 2, -1, 4},    {"\\C[99999999999]", 2, 999999999, 15},
      {"\\C[", 2, -1, 3},
  };
  for (const BracketCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A copy, because the call moves the position it is given.
    int pos = c.start;
    EXPECT_EQ(TQelMessageWindow::ParseBracketNumber(c.text, pos), c.value);
    EXPECT_EQ(pos, c.end);
  }
}

// Variables, names and narrow spaces are replaced when a line is added, while colours and double
// backslashes stay for the printing. An unset variable and a missing number both give 0.
TEST_F(MessageTest, AddingALineExpandsNamesVariablesAndNarrowSpaces) {
  GameSystem->SetVariable(2, 42);
  GamePlayer->GetHero(1).FNameOverride = "Alex";
  window.Open();
  window.AddLine("\\V[2]/\\v[9]/\\V/\\\\/\\_/\\N[1]/\\C[1]");
  EXPECT_EQ(window.FLines[0], "42/0/0/\\\\/\x01/Alex/\\C[1]");
  // Number 0 stands for the first member of the party, so it fails while the party is empty and
  // gives Alex once hero 1 has joined. The failed line is not stored: the next one gets index 1.
  EXPECT_EQ(fixtures::raisedMessage([&] { window.AddLine("\\N[0]"); }), "Invalid Hero");
  GamePartyInfo->AddMember(1);
  window.AddLine("\\N[0]!");
  EXPECT_EQ(window.FLines[1], "Alex!");
  EXPECT_EQ(fixtures::raisedMessage([&] { window.AddLine("\\N"); }), "Invalid Hero");
  window.AddLine("3");
  window.AddLine("4");
  window.AddLine("5");
  // Five lines were accepted or offered in all, and the fifth is dropped, since the window holds
  // four.
  EXPECT_EQ(window.LineCount(), 4);
}

// One line of text moves the content from 8 to 8 + 16 = 24. Choices are stored as lines too,
// indented by two blanks, and the stored answer counts from 0.
TEST_F(MessageTest, ChoicesStartBelowTheTextAndWriteTheChosenIndex) {
  open({"Which?"});
  window.AddChoice("Yes");
  window.AddChoice("No");
  window.FResultCell = anchor.CellAt(0);
  EXPECT_EQ(window.FContentTop, 24);
  EXPECT_EQ(window.FLines[1], "  Yes");
  printAll();
  EXPECT_TRUE(window.FCursorActive);
  frame(kButtonDown);
  EXPECT_EQ(window.FCursorIndex, 1);
  // Drops the sound of the cursor's move, so that the decision's sound is alone in the list.
  world.sonrel.clear();
  frame(kButtonDecision);
  EXPECT_EQ(branch[0], 1);
  EXPECT_EQ(window.FCloseState, 1);
  EXPECT_EQ(world.soundsPlayed(), std::vector<std::string>{scenetest::kDecisionSound});
}

// Cancel value 2 stores 1, and 5 stores 4 although there are two choices; 0 means that cancelling
// is not possible. In the last case the cursor is on the first choice, so a decision would have
// stored 0, and the 1 shows that cancel won.
TEST_F(MessageTest, CancelStoresItsValueLessOneAndWinsOverADecisionOfTheSameFrame) {
  struct Case {
    int cancelValue;
    InputButtons press;
    int stored;
    bool closes;
  };
  const Case cases[] = {{2, kButtonCancel, 1, true},
                        {5, kButtonCancel, 4, true},
                        {0, kButtonCancel, 0xEE, false},
                        {2, kButtonDecision | kButtonCancel, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelValue);
    // One cell serves all the cases, so the mark of an unwritten cell is put back each time.
    branch[0] = 0xEE;
    open({"Go?"});
    window.AddChoice("Yes");
    window.AddChoice("No");
    window.FCancelValue = c.cancelValue;
    window.FResultCell = anchor.CellAt(0);
    printAll();
    frame(c.press);
    EXPECT_EQ(branch[0], c.stored);
    EXPECT_EQ(window.FCloseState == 1, c.closes);
  }
}

TEST_F(MessageTest, AChoiceWithoutACellFailsItsAssertionAndAnEndedFramesCellTakesNoWrite) {
  open({"Go?"});
  window.AddChoice("Yes");
  printAll();
  EXPECT_EQ(fixtures::raisedMessage([&] { frame(kButtonDecision); }),
            "Assertion failure (GameWindows, line 1137)");

  open({"Go?"});
  window.AddChoice("Yes");
  window.FResultCell = anchor.CellAt(0);
  // The cell was handed out before this, as when the commands that asked the question end while
  // the window is still open. The answer is then dropped, and the window closes as usual.
  anchor.Cancel();
  printAll();
  frame(kButtonDecision);
  EXPECT_EQ(branch[0], 0xEE);
  EXPECT_EQ(window.FCloseState, 1);
}

// With 10 gold against a price of 20, staying is refused and the cell stays unwritten. The second
// choice has index 1, the cancel value less one, so it is taken as the refusal of the offer and
// closes without any gold.
TEST_F(MessageTest, AnInnOfferShortOfGoldBuzzesAndStaysButItsCancelChoiceCloses) {
  GamePartyInfo->AddGold(10);
  open({"A night is 20 G."});
  window.AddChoice("Stay");
  window.AddChoice("Leave");
  window.FCancelValue = 2;
  window.FInnPending = true;
  window.FInnPrice = 20;
  window.FResultCell = anchor.CellAt(0);
  printAll();
  world.sonrel.clear();
  frame(kButtonDecision);
  EXPECT_EQ(world.soundsPlayed(), std::vector<std::string>{scenetest::kBuzzerSound});
  EXPECT_TRUE(window.IsOpen());
  EXPECT_EQ(branch[0], 0xEE);
  frame(kButtonDown);
  frame(kButtonDecision);
  EXPECT_EQ(branch[0], 1);
  EXPECT_EQ(window.FCloseState, 1);
}

// Digits turn without a carry, starting from 000: one move and Up gives 010, two moves and Down
// turns the last 0 into 9, and Down on the first digit gives 900.
TEST_F(MessageTest, NumberInputTurnsTheDigitUnderTheCursorAndStoresTheNumber) {
  struct Case {
    int moves;
    InputButtons turn;
    int value;
  };
  const Case cases[] = {{1, kButtonUp, 10}, {2, kButtonDown, 9}, {0, kButtonDown, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    window.Open();
    window.FNumberDigits = 3;
    window.FNumberVariable = 5;
    // There is no text to print, so one frame is enough to start the input.
    frame();
    ASSERT_TRUE(window.FCursorActive);
    EXPECT_EQ(window.FContentLeft, 20);
    for (int k = 0; k < c.moves; ++k) frame(kButtonRight);
    frame(c.turn);
    EXPECT_EQ(window.FNumberValue, c.value);
    frame(kButtonDecision);
    EXPECT_EQ(GameSystem->GetVariable(5), c.value);
    EXPECT_EQ(window.FCloseState, 1);
  }
}

// Nine digits keep the number within a 32-bit integer. Turning each 0 down to 9 reaches the
// largest value, 999999999.
TEST_F(MessageTest, NumberInputKeepsToNineDigits) {
  window.Open();
  window.FNumberDigits = 12;
  frame();
  EXPECT_EQ(window.FNumberDigits, 9);
  for (int k = 0; k < 9; ++k) {
    frame(kButtonDown);
    frame(kButtonRight);
  }
  EXPECT_EQ(window.FNumberValue, 999999999);
}

TEST_F(MessageTest, InBattleTheWindowOpensAtOnceAtTheBottomAndHidesAtOnce) {
  GameSystem->FScene = kSceneBattle;
  open({"The slime attacks!"});
  EXPECT_TRUE(window.IsOpen());
  // The window is 80 pixels high, so 240 - 80 = 160 puts it at the bottom of the screen.
  EXPECT_EQ(window.FY, 160);
  window.Close();
  EXPECT_FALSE(window.IsVisible());
}

// At the top of the screen the message sends the gold window to the other end, 240 - 32 = 208. The
// options are read at each opening, so they are set before it.
TEST_F(MessageTest, OnTheFieldTheOptionsPlaceTheWindowAndAFollowingMessageSkipsTheAnimation) {
  GameSystem->FScene = kSceneField;
  GameSystem->FMessagePosition = 0;
  GameSystem->FMessageAvoidHero = 0;
  open({"\\$Gold!"});
  EXPECT_EQ(window.FY, 0);
  EXPECT_EQ(window.FOpenState, 1);
  EXPECT_TRUE(window.FGoldWindow->IsVisible());
  EXPECT_EQ(window.FGoldWindow->FY, 208);
  // No frame runs between this and the next opening, so the window counts as continuing and is
  // fully open at once.
  window.Close();
  GameSystem->FMessagePosition = 1;
  GameSystem->FMessageTransparent = 1;
  open({"Again"});
  EXPECT_EQ(window.FY, 80);
  EXPECT_EQ(window.FCloseState, 0);  // the close had not advanced: called off
  EXPECT_EQ(window.FOpenState, TQelWindow::kOpenSteps);
  EXPECT_TRUE(window.IsOpen());
  EXPECT_FALSE(window.IsOpenOpaque());
  // Hiding ends the run of messages, so the next one starts its opening animation from the first
  // step.
  window.Hide();
  EXPECT_FALSE(window.FContinuing);
  GameSystem->FMessageTransparent = 0;
  open({"Third"});
  EXPECT_EQ(window.FOpenState, 1);
  EXPECT_FALSE(window.FWindowSheet->FTransparent);
}

// The cases stand on both sides of each border: the place changes between party heights 112 and
// 128 and again between 144 and 160. Without avoidance the middle, 80, is kept.
TEST_F(MessageTest, OnTheFieldTheWindowMovesAwayFromTheParty) {
  struct Case {
    int tileY;
    bool avoid;
    int top;
  };
  // The party's screen y (the bottom of its tile) is 16 * tile + 16.
  const Case cases[] = {{5, true, 160}, {6, true, 160}, {7, true, 80},  {8, true, 80},
                        {9, true, 0},   {13, true, 0},  {5, false, 80}, {9, false, 80}};
  GameSystem->FScene = kSceneField;
  GameSystem->FMessagePosition = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tileY);
    world.placeParty(3, c.tileY);
    GameSystem->FMessageAvoidHero = c.avoid;
    // Ends the message of the case before, so that each opening is a first one and not a
    // continuation.
    window.Hide();
    open({"Hello"});
    EXPECT_EQ(window.FY, c.top);
  }
}

// An empty entry and an empty queue both give an empty string, so only the count can tell them
// apart.
TEST_F(MessageTest, TheQueueHandsOutItsEntriesInOrder) {
  MessagePool->Push("a");
  MessagePool->Push("");
  EXPECT_EQ(MessagePool->Count(), 2);
  EXPECT_EQ(MessagePool->Pop(), "a");
  EXPECT_EQ(MessagePool->Pop(), "");
  EXPECT_EQ(MessagePool->Pop(), "");
  EXPECT_EQ(MessagePool->Count(), 0);
}

// A face set of sixteen round faces, each in a hue of its own.
void writeFaceSet(const fixtures::GameBuilder& game) {
  std::vector<BitmapColor> palette(256);
  palette[1] = {250, 215, 170};
  palette[2] = {40, 30, 30};
  palette[3] = {200, 60, 70};
  for (int k = 0; k < 16; ++k)
    palette[16 + k] = {static_cast<uint8_t>(60 + 12 * k), 90, static_cast<uint8_t>(200 - 8 * k)};
  const Bitmap faces = builder::makeIndexed(192, 192, palette, [](int x, int y) {
    // The position is taken from the middle of its cell, and cells count along the rows: x = 60, y
    // = 100 gives 2 * 4 + 1 = 9.
    const int cx = x % 48 - 24, cy = y % 48 - 24, cell = y / 48 * 4 + x / 48;
    const int r2 = cx * cx + cy * cy;
    // The tests go from the outside in: background beyond the radius of 20, then eyes and mouth,
    // and skin for what is left.
    if (r2 > 20 * 20) return 16 + cell;
    if ((cx + 8) * (cx + 8) + (cy + 5) * (cy + 5) < 9 ||
        (cx - 8) * (cx - 8) + (cy + 5) * (cy + 5) < 9)
      return 2;
    if (cy > 6 && cy < 10 && std::abs(cx) < 9) return 3;
    return 1;
  });
  game.writeFile("FaceSet\\Hero.png", builder::encodePng(faces));
}

// Three windows in one picture: a message with a face and a coloured word, a choice, and a
// number input.
TEST_F(MessageTest, MessagesChoicesAndNumberInputMatchThePicturesCheckedByEye) {
  // The file must be in the game's folder before the face is loaded below.
  writeFaceSet(world.game);
  TCaldraBoard picture;
  picture.SetSize(320, 240);
  // Draws the window alone on an empty board and copies its 80 rows to the given third of the
  // picture, so one golden file holds three states.
  const auto snap = [&](int slot) {
    GameDraw->FBoard->Clear();
    window.Draw();
    picture.CopyFrom(0, 80 * slot, *GameDraw->FBoard, Bounds(0, 160, 320, 80));
  };

  GameSystem->FFaceName = "Hero";
  GameSystem->FFaceIndex = 5;
  GameSystem->LoadFaceGraphic();
  GameSystem->FShowFace = 1;
  open({"The \\C[2]ancient key\\C[0] turns.", "A door opens $A"});
  printAll();
  snap(0);

  GameSystem->FShowFace = 0;
  open({"Which way?"});
  window.AddChoice("North");
  window.AddChoice("\\C[3]South");
  window.AddChoice("East");
  window.FResultCell = anchor.CellAt(0);
  printAll();
  frame(kButtonDown);
  snap(1);

  window.Open();
  window.AddLine("How many?");
  window.FNumberDigits = 3;
  printAll();
  // The moves give 1 in the tens and 2 in the ones, so 012 is stored as 12.
  frame(kButtonRight);
  frame(kButtonUp);
  frame(kButtonRight);
  frame(kButtonUp);
  frame(kButtonUp);
  snap(2);
  EXPECT_EQ(window.FNumberValue, 12);
  EXPECT_EQ(fixtures::compareWithGolden(picture, "message-window",
                                        "tests/scenes/golden/message-window.png"),
            "");
}

}  // namespace
