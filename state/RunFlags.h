#pragma once

// How the program was started, set from the command line at start-up and read by the running
// state and the scenes alike.

// A test play (a battle test counts as one): the author's test keys work.
extern bool TestPlayMode;
// A battle test: the test party fights one monster group, then the program ends.
extern bool BattleTestMode;
// The logos are shown before the title.
extern bool ShowLogos;
// The title shows its picture and plays its music.
extern bool ShowTitle;

// Back to a plain start, as the main form leaves them when it closes.
void ResetRunFlags();
