/*
 * Binds the playback settings of a music or sound record to chunk ids, resets them, copies them
 * and compares them. Both classes send the ids they share through one helper, and music adds chunk
 * 2 for its fade-in. Each field is named separately in the chunk mapping, Clear, Assign and
 * SameAs, so a new field needs an entry in all four.
 */
#include "data/QD_Music.h"

namespace {

// Chunks 1, 3, 4 and 5, which music and sound settings share.
void describePlayback(int32_t id, TCatalogVarData& varData, std::string& name, int32_t& volume,
                      int32_t& tempo, int32_t& balance) {
  switch (id) {
    case 1:
      varData.SetString(&name, false);
      break;
    case 3:
      varData.SetInteger(&volume, 100);
      break;
    case 4:
      varData.SetInteger(&tempo, 100);
      break;
    case 5:
      varData.SetInteger(&balance, 50);
      break;
  }
}

}  // namespace

void TQelMusic::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  // Chunk 2 is taken here because the shared helper has no case for it; a sound given id 2 sets
  // nothing.
  if (id == 2) {
    varData.SetInteger(&FFadeIn, 0);
  } else {
    describePlayback(id, varData, FName, FVolume, FTempo, FBalance);
  }
}

void TQelMusic::Clear() {
  FName = kSilenceName;
  FFadeIn = 0;
  FVolume = 100;
  FTempo = 100;
  FBalance = 50;
}

void TQelMusic::Assign(TCatalogBaseItem& source) {
  // The cast gives null for any other type, a TQelSound included, so the fields then stay
  // untouched.
  if (auto* music = dynamic_cast<TQelMusic*>(&source)) {
    FName = music->FName;
    FFadeIn = music->FFadeIn;
    FVolume = music->FVolume;
    FTempo = music->FTempo;
    FBalance = music->FBalance;
  }
}

bool TQelMusic::SameAs(const TQelMusic& other) const {
  return FName == other.FName && FFadeIn == other.FFadeIn && FVolume == other.FVolume &&
         FTempo == other.FTempo && FBalance == other.FBalance;
}

void TQelSound::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  describePlayback(id, varData, FName, FVolume, FTempo, FBalance);
}

void TQelSound::Clear() {
  FName = kSilenceName;
  FVolume = 100;
  FTempo = 100;
  FBalance = 50;
}

void TQelSound::Assign(TCatalogBaseItem& source) {
  if (auto* sound = dynamic_cast<TQelSound*>(&source)) {
    FName = sound->FName;
    FVolume = sound->FVolume;
    FTempo = sound->FTempo;
    FBalance = sound->FBalance;
  }
}

bool TQelSound::SameAs(const TQelSound& other) const {
  return FName == other.FName && FVolume == other.FVolume && FTempo == other.FTempo &&
         FBalance == other.FBalance;
}
