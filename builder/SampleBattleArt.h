#pragma once

#include "media/Bitmap.h"

// The sample game's battle pictures, drawn by code: its monsters and the meadow they are met on.
// Each picture has a palette of its own, colour 0 clear.

namespace builder {

enum SampleMonsterLook : int {
  kSlimeLook,   // 48 x 40: a green blob
  kBatLook,     // 64 x 40: a purple bat with its wings spread
  kSpriteLook,  // 40 x 56: a glowing sprite with a halo
  kWardenLook,  // 96 x 104: a stone warden with burning eyes
};

Bitmap makeSampleMonster(SampleMonsterLook look);
// 320 x 160: sky, far hills and the meadow.
Bitmap makeSampleBackdrop();

}  // namespace builder
