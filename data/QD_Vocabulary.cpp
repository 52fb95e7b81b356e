/*
 * Resolves a term number to the string that holds it, whether in the flat array, a shop set or an
 * inn set. Field description and lookup both go through TermField, so they agree on which numbers
 * exist. The constructor allocates every set up front, since TermField and Clear dereference them
 * unchecked.
 */
#include "data/QD_Vocabulary.h"

TQelVocabulary* DbVocabulary = nullptr;

namespace {

constexpr int32_t kFirstShopTerm = 41;
constexpr int32_t kShopStride = 13;
constexpr int32_t kFirstInnTerm = 80;

// The term numbers outside the shops and inns that name a term.
bool isPlainTerm(int32_t id) {
  return (id >= 1 && id <= 37) || id == 92 || id == 93 || id == 95 || (id >= 101 && id <= 108) ||
         id == 110 || id == 112 || id == 114 || id == 115 || id == 117 ||
         (id >= 123 && id <= 140) || (id >= 146 && id <= 148) || (id >= 151 && id <= 153);
}

const std::string kNoTerm;

}  // namespace

TQelVocabulary::TQelVocabulary() {
  for (auto& shop : FShops) shop = std::make_unique<TQelVocabularyShop>();
  for (auto& inn : FInns) inn = std::make_unique<TQelVocabularyInn>();
}

std::string* TQelVocabulary::TermField(int32_t id) const {
  const int32_t shopIndex = id - kFirstShopTerm;
  // Each set takes 13 numbers but fills 11: term 56 gives index 15, so set 1, entry 2, while 52
  // and 53 name nothing.
  if (shopIndex >= 0 && shopIndex < kShopSets * kShopStride && shopIndex % kShopStride < 11)
    return &FShops[shopIndex / kShopStride]->FTerms[shopIndex % kShopStride];
  const int32_t innIndex = id - kFirstInnTerm;
  if (innIndex >= 0 && innIndex < kInnSets * 5) return &FInns[innIndex / 5]->FTerms[innIndex % 5];
  // The cast is needed because this const method sees FTerms as const, yet DescribeField needs a
  // writable string.
  return isPlainTerm(id) ? const_cast<std::string*>(&FTerms[id]) : nullptr;
}

void TQelVocabulary::DescribeField(int32_t id, TCatalogVarData& varData, bool) {
  if (std::string* term = TermField(id)) varData.SetString(term, false);
}

void TQelVocabulary::Clear() {
  for (auto& term : FTerms) term.clear();
  // Only the strings are emptied; the set objects stay, so pointers from GetShopTerms remain
  // valid.
  for (auto& shop : FShops) shop->FTerms.fill({});
  for (auto& inn : FInns) inn->FTerms.fill({});
}

TQelVocabularyShop* TQelVocabulary::GetShopTerms(int32_t set) const {
  return set >= 0 && set < kShopSets ? FShops[set].get() : nullptr;
}

TQelVocabularyInn* TQelVocabulary::GetInnTerms(int32_t set) const {
  return set >= 0 && set < kInnSets ? FInns[set].get() : nullptr;
}

const std::string& TQelVocabulary::Term(int32_t id) const {
  const std::string* term = TermField(id);
  return term ? *term : kNoTerm;
}
