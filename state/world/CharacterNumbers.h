#pragma once

#include <cstdint>

// The vehicle kinds: what the party rides (none while walking) and which vehicle a ship is.
inline constexpr int32_t kVehicleNone = 0;
inline constexpr int32_t kVehicleBoat = 1;
inline constexpr int32_t kVehicleShip = 2;
inline constexpr int32_t kVehicleAirship = 3;
inline constexpr int32_t kVehicleCount = 3;

// Script numbers of the map characters that are not map events; any other number names an
// event of the current map. A vehicle's number is the party's plus its kind.
inline constexpr int32_t kCharacterParty = 10001;
inline constexpr int32_t kCharacterBoat = kCharacterParty + kVehicleBoat;
inline constexpr int32_t kCharacterShip = kCharacterParty + kVehicleShip;
inline constexpr int32_t kCharacterAirship = kCharacterParty + kVehicleAirship;
// The event whose script is running.
inline constexpr int32_t kCharacterThisEvent = 10005;
