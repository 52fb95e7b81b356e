#pragma once

#include <cstdint>

// Script numbers of the map characters that are not map events; any other number names an
// event of the current map.
inline constexpr int32_t kCharacterParty = 10001;
inline constexpr int32_t kCharacterBoat = 10002;
inline constexpr int32_t kCharacterShip = 10003;
inline constexpr int32_t kCharacterAirship = 10004;
// The event whose script is running.
inline constexpr int32_t kCharacterThisEvent = 10005;
