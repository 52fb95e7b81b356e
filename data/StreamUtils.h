#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"

// Packed integers and strings: the number encoding of every data and save file.
//
// A packed integer is the 32-bit value taken as unsigned, in 7-bit groups, most significant
// group first, bit 7 set on every byte but the last (1 to 5 bytes; negatives always take 5).
// A packed string is a packed byte count followed by that many bytes of game text.

// Reads groups until one has bit 7 clear; groups beyond the fifth push the high bits out.
int32_t ReadPackedInt(TStream& stream);

// A length or count: one that is negative or larger than the bytes left raises EReadError,
// so no reader allocates or loops beyond what the input holds.
int32_t ReadPackedCount(TStream& stream);

// With withLength, one byte holding the group count (1 to 5) comes before the groups.
void WritePackedInt(TStream& stream, int32_t value, bool withLength = false);

// A count that is negative or larger than the bytes left raises EReadError before any allocation.
void ReadPackedString(TStream& stream, std::string& s);
std::string ReadPackedString(TStream& stream);
void WritePackedString(TStream& stream, const std::string& s);

// The number of bytes WritePackedInt writes for value without the count byte.
int PackedIntSize(int32_t value);
