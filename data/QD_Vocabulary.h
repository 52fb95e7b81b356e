#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"

// The eleven terms of one shop: greetings, commands, prompts and messages.
struct TQelVocabularyShop {
  std::array<std::string, 11> FTerms;
};

// The five terms of one inn: the offer around the price, the question and the two choices.
struct TQelVocabularyInn {
  std::array<std::string, 5> FTerms;
};

// The game's terms and message pieces, one string per term number (its chunk id).
class TQelVocabulary : public TCatalogBaseItem {
 public:
  static constexpr int kShopSets = 3;
  static constexpr int kInnSets = 2;
  static constexpr int32_t kLastTerm = 153;
  // The unit shown after an amount of gold.
  static constexpr int32_t kCurrencyTerm = 95;

  TQelVocabulary();

  void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
  void Clear() override;
  // Shop set 0 to 2 and inn set 0 to 1; none for any other number.
  TQelVocabularyShop* GetShopTerms(int32_t set) const;
  TQelVocabularyInn* GetInnTerms(int32_t set) const;
  // The term of that number, shop and inn terms included; empty for a number that names none.
  const std::string& Term(int32_t id) const;

  // Indexed by term number; the numbers of shop and inn terms are not used here.
  std::array<std::string, kLastTerm + 1> FTerms;
  std::array<std::unique_ptr<TQelVocabularyShop>, kShopSets> FShops;
  std::array<std::unique_ptr<TQelVocabularyInn>, kInnSets> FInns;

 private:
  std::string* TermField(int32_t id) const;
};

extern TQelVocabulary* DbVocabulary;
