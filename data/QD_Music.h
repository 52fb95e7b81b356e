#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"

// The name of a music or sound setting that plays nothing.
inline constexpr const char* kSilenceName = "(OFF)";

// A music setting: a file in the folder "Music" with fade-in, volume, tempo and balance.
class TQelMusic : public TCatalogBaseItem {
 public:
  TQelMusic() { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Copies the fields of another music setting; any other source changes nothing.
  void Assign(TCatalogBaseItem& source) override;
  bool SameAs(const TQelMusic& other) const;

  std::string FName;
  int32_t FFadeIn;
  int32_t FVolume;
  int32_t FTempo;
  int32_t FBalance;
};

// A sound setting: a file in the folder "Sound" with volume, tempo and balance.
class TQelSound : public TCatalogBaseItem {
 public:
  TQelSound() { Clear(); }

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Copies the fields of another sound setting; any other source changes nothing.
  void Assign(TCatalogBaseItem& source) override;
  bool SameAs(const TQelSound& other) const;

  std::string FName;
  int32_t FVolume;
  int32_t FTempo;
  int32_t FBalance;
};
