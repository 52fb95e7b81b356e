#include "data/GlobalSlot.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
  explicit Counter(int start = 0) : value(start) {}
  int value;
};

Counter* TheCounter = nullptr;

TEST(GlobalSlot, CreateSetsTheGlobalAndFreeingClearsIt) {
  {
    GlobalSlot<Counter> slot(TheCounter);
    Counter& made = slot.create(5);
    EXPECT_EQ(TheCounter, &made);
    EXPECT_EQ(TheCounter->value, 5);
  }
  EXPECT_EQ(TheCounter, nullptr);
}

TEST(GlobalSlot, FreeingLeavesAGlobalThatAnotherOwnerTookOver) {
  GlobalSlot<Counter> second(TheCounter);
  {
    GlobalSlot<Counter> first(TheCounter);
    first.create(1);
    second.create(2);
  }
  ASSERT_NE(TheCounter, nullptr);
  EXPECT_EQ(TheCounter->value, 2);
  second.reset();
  EXPECT_EQ(TheCounter, nullptr);
}

TEST(GlobalSlot, CreatingAgainReplacesTheObject) {
  GlobalSlot<Counter> slot(TheCounter);
  slot.create(1);
  slot.create(3);
  EXPECT_EQ(TheCounter, slot.get());
  EXPECT_EQ(TheCounter->value, 3);
}

}  // namespace
