/*
 * Tests a property bag that holds typed values under integer identifiers and reads them back by
 * position as variants. Replacing an identifier keeps its index, while removing one shifts later
 * entries down. Assign copies entries in source order. Filling in ascending identifier order, or
 * copying, reports zero search steps. Interface values are shared references that are destroyed
 * exactly once, whichever way they leave the bag.
 */
#include <gtest/gtest.h>

#include "base/VxProperties.h"

namespace {

// Five entries of different kinds. The empty string is stored with Size 0 but still reads back as
// a string. The three bytes stored through SetValue read back as monostate from GetVariant, yet
// stay reachable through EntryAt.
TEST(Properties, TypedValuesReadBackByPosition) {
  TVxProperties bag;
  bag.SetInteger(0, -42);
  bag.SetFloat(1, 2.5);
  bag.SetString(2, "Resize");
  bag.SetString(3, "");
  const uint8_t raw[] = {1, 2, 3};
  bag.SetValue(4, 7, 3, raw);

  ASSERT_EQ(bag.Count(), 5);
  EXPECT_EQ(std::get<int32_t>(bag.GetVariant(0)), -42);
  EXPECT_EQ(std::get<double>(bag.GetVariant(1)), 2.5);
  EXPECT_EQ(std::get<std::string>(bag.GetVariant(2)), "Resize");
  EXPECT_EQ(bag.EntryAt(3)->Size, 0);
  EXPECT_EQ(std::get<std::string>(bag.GetVariant(3)), "");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(bag.GetVariant(4)));  // raw bytes
  EXPECT_EQ(bag.EntryAt(4)->Value[2], 3);
}

// Positions are indices, not identifiers. After SetInteger(9, 1) the bag has one entry at index 0,
// so index Count() (1) and index -1 both lie outside it.
TEST(Properties, PositionsOutsideTheBagGiveEmptyVariants) {
  TVxProperties bag;
  EXPECT_EQ(bag.Count(), 0);
  EXPECT_EQ(bag.EntryAt(0), nullptr);
  for (int32_t index : {-1, 0, 1})
    EXPECT_TRUE(std::holds_alternative<std::monostate>(bag.GetVariant(index)));
  bag.SetInteger(9, 1);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(bag.GetVariant(bag.Count())));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(bag.GetVariant(-1)));
}

// Identifier 20 changes from a four-byte integer to a longer string in place at index 1. Removing
// 10 then moves 20 down to index 0.
TEST(Properties, ReplacingAnIdentifierKeepsItsPosition) {
  TVxCustomProperties bag;
  bag.SetInteger(10, 1);
  bag.SetInteger(20, 2);
  bag.SetInteger(30, 3);
  bag.SetString(20, "a much longer value than four bytes");
  ASSERT_EQ(bag.Count(), 3);
  EXPECT_EQ(bag.IndexOf(20), 1);
  EXPECT_EQ(bag.EntryAt(1)->Type, PropString);
  EXPECT_EQ(std::get<std::string>(bag.GetVariant(1)), "a much longer value than four bytes");

  bag.Remove(10);
  EXPECT_EQ(bag.IndexOf(20), 0);
  EXPECT_EQ(bag.IndexOf(10), -1);
  bag.Remove(99);  // absent: nothing happens
  EXPECT_EQ(bag.Count(), 2);
}

TEST(Properties, AssignCopiesEntriesInOrder) {
  TVxGraphicsDocumentProperties source, copy;
  source.SetInteger(306, 1);
  source.SetString(271, "Maker");
  copy.SetInteger(5, 5);
  // Assign drops the target's own entry (identifier 5) and copies in source order, 306 then 271,
  // so the result is not sorted by identifier.
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.EntryAt(0)->Identifier, 306);
  EXPECT_EQ(std::get<std::string>(copy.GetVariant(1)), "Maker");
  copy.Assign(copy);  // self-assignment keeps everything
  EXPECT_EQ(copy.Count(), 2);
}

// A script line may carry a hundred thousand arguments: stored in order and
// copied for the action, they must cost no search, while an identifier that
// comes again, or one below the highest after a removal, still finds its
// entry or none.
TEST(Properties, FillingInIdentifierOrderSearchesNothing) {
  constexpr int32_t count = 100000;
  TVxProperties bag;
  for (int32_t id = 0; id < count; ++id) bag.SetInteger(id, id);
  TVxProperties copy;
  copy.Assign(bag);
  EXPECT_EQ(bag.SearchSteps(), 0u);
  EXPECT_EQ(copy.SearchSteps(), 0u);
  ASSERT_EQ(copy.Count(), count);
  EXPECT_EQ(copy.GetVariant(count - 1), TVxVariant(count - 1));

  // Trace: 10, 20, 30; re-setting 20 replaces its value at index 1; removing 30 leaves 10, 20; 25
  // is then appended at index 2, and 30 comes back at index 3.
  TVxCustomProperties small;
  for (int32_t id : {10, 20, 30}) small.SetInteger(id, id);
  small.SetInteger(20, 2);
  small.Remove(30);
  small.SetInteger(25, 25);
  small.SetInteger(30, 3);
  ASSERT_EQ(small.Count(), 4);
  EXPECT_EQ(small.GetVariant(1), TVxVariant(2));
  EXPECT_EQ(small.IndexOf(25), 2);
  EXPECT_EQ(small.IndexOf(30), 3);
}

// Each destruction adds one to the caller's counter, so the test can count how often a stored
// interface object is destroyed.
struct Counted : IVxInterface {
  explicit Counted(int &released) : Released(released) {}
  ~Counted() override { ++Released; }
  int &Released;
};

TEST(Properties, InterfaceValuesAreReleasedExactlyOnce) {
  struct Case {
    const char *Name;
    void (*Drop)(TVxProperties &);
  };
  // Every case drops the bag's only reference by a different route. The counter must be 1 right
  // after the drop and still 1 once the bag is destroyed, so the object is never destroyed twice.
  const Case cases[] = {
      {"Clear", [](TVxProperties &b) { b.Clear(); }},
      {"Remove", [](TVxProperties &b) { b.Remove(1); }},
      {"replaced by an integer", [](TVxProperties &b) { b.SetInteger(1, 0); }},
      {"replaced by another interface", [](TVxProperties &b) { b.SetInterface(1, nullptr); }},
  };
  for (const auto &c : cases) {
    int released = 0;
    {
      TVxProperties bag;
      bag.SetInterface(1, std::make_shared<Counted>(released));
      EXPECT_EQ(released, 0) << c.Name;
      c.Drop(bag);
      EXPECT_EQ(released, 1) << c.Name;
    }
    EXPECT_EQ(released, 1) << c.Name << " (destruction)";
  }

  int released = 0;
  {
    TVxProperties a, b;
    a.SetInterface(1, std::make_shared<Counted>(released));
    // After Assign both bags refer to the same object, so it is destroyed only when b leaves the
    // block, for one release in total.
    b.Assign(a);
    a.Clear();
    EXPECT_EQ(released, 0);  // b still holds its own reference
    EXPECT_NE(b.GetInterface(0), nullptr);
  }
  EXPECT_EQ(released, 1);
}

}  // namespace
