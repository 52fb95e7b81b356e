#pragma once

#include <cstdint>

// The game's ten buttons as bits of one word, and the four-way direction codes, shared by the
// input sampler and everything that reads it.
using InputButtons = uint16_t;

inline constexpr int kButtonCount = 10;
inline constexpr InputButtons kButtonDown = 1 << 0;
inline constexpr InputButtons kButtonLeft = 1 << 1;
inline constexpr InputButtons kButtonRight = 1 << 2;
inline constexpr InputButtons kButtonUp = 1 << 3;
inline constexpr InputButtons kButtonDecision = 1 << 4;
inline constexpr InputButtons kButtonCancel = 1 << 5;
inline constexpr InputButtons kButtonMouseLeft = 1 << 6;
inline constexpr InputButtons kButtonMouseRight = 1 << 7;
inline constexpr InputButtons kButtonShift = 1 << 8;
inline constexpr InputButtons kButtonControl = 1 << 9;

// The direction of the keypad's layout: 0 none, 2 down, 4 left, 6 right, 8 up.
inline constexpr int32_t kDirectionNone = 0;
inline constexpr int32_t kDirectionDown = 2;
inline constexpr int32_t kDirectionLeft = 4;
inline constexpr int32_t kDirectionRight = 6;
inline constexpr int32_t kDirectionUp = 8;
