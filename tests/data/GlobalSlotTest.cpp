/*
 * Checks that an owner which publishes its object through a global pointer sets that pointer on
 * creation and nulls it on freeing, unless the pointer has been aimed elsewhere in the meantime.
 * The tests share these globals, so each one has to leave them null for the next.
 */
#include "data/GlobalSlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // first is freed while second still lives. By then the global points at second's object, so
    // first must not clear it.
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

// Notes its name in the log when it goes.
struct Noted {
  Noted(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  ~Noted() { log.push_back(name); }
  // A reference, since the destructor writes to it: the vector has to outlive the list that frees
  // the object.
  std::vector<std::string>& log;
  std::string name;
};

Noted* FirstNoted = nullptr;
Noted* SecondNoted = nullptr;

TEST(OwnedList, FreesLastMadeFirst) {
  std::vector<std::string> log;
  {
    OwnedList list;
    list.own(FirstNoted, log, "first");
    list.make<Noted>(log, "unnamed");
    list.own(SecondNoted, log, "second");
    EXPECT_EQ(FirstNoted->name, "first");
    EXPECT_EQ(SecondNoted->name, "second");
  }
  EXPECT_EQ(log, std::vector<std::string>({"second", "unnamed", "first"}));
  EXPECT_EQ(FirstNoted, nullptr);
  EXPECT_EQ(SecondNoted, nullptr);
}

TEST(OwnedList, ALinkGoesBeforeItsObjectAndLeavesAGlobalTakenOver) {
  Counter other;
  {
    OwnedList list;
    Counter& made = list.own(TheCounter, 4);
    Counter* alias = nullptr;
    list.link(alias, made);
    EXPECT_EQ(alias, &made);
    // Cleared here because alias is declared after list and would be gone before list's destructor
    // could null it.
    list.clear();
    EXPECT_EQ(alias, nullptr);
    EXPECT_EQ(TheCounter, nullptr);

    Counter& again = list.make<Counter>(5);
    list.link(TheCounter, again);
    TheCounter = &other;
  }
  EXPECT_EQ(TheCounter, &other);
  // other dies with this test and would leave the global dangling.
  TheCounter = nullptr;
}

}  // namespace
