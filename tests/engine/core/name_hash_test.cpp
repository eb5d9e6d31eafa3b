// Hashed name tables: insertion, growth of the slots, collisions and ranged look-up.
#include "engine/core/name_hash.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/engine_fixture.h"

namespace {

// Fills name tables through insertName and looks names up through findName, or through HSHFNDR for
// a range of entries. Entries are numbered from 1 in the order of insertion, and a hit returns
// that number. A miss returns 0 while the table has no slots and a negative value afterwards, so
// callers must test the sign. Each test starts from a zeroed NAMETAB, which the first insertion
// sizes.
int32_t insert(TestEngine &e, NAMETAB &t, const std::string &name) {
  return insertName(e.work, e.tpo, t, name.c_str(), static_cast<int32_t>(name.size()));
}

int32_t find(TestEngine &e, const NAMETAB &t, const std::string &name) {
  return findName(e.work, e.tpo, t, name.c_str(), static_cast<int32_t>(name.size()));
}

TEST(NameHashTables, EmptyTableFindsNothing) {
  TestEngine e(10000);
  NAMETAB t{};
  EXPECT_EQ(find(e, t, "X"), 0);
  ASSERT_EQ(insert(e, t, "X"), 0);
  EXPECT_EQ(t.NSLOT, 67);
  EXPECT_EQ(t.CAP, 64);
  EXPECT_EQ(find(e, t, "X"), 1);
  int32_t home = HASHNAME("Y", 1, 67);
  // The miss returns the negated home slot of "Y", which works here because "X" does not occupy
  // that slot.
  EXPECT_EQ(find(e, t, "Y"), -home);
}

TEST(NameHashTables, ThirtyFourthInsertionRebuildsAndKeepsEntryNumbers) {
  TestEngine e(10000);
  NAMETAB t{};
  // 33 names fit in 67 slots; a 34th would fill more than half of them (2 * 34 = 68), and the
  // slots grow to 137.
  for (int k = 1; k <= 33; ++k) ASSERT_EQ(insert(e, t, "N" + std::to_string(k)), 0);
  EXPECT_EQ(t.NSLOT, 67);
  ASSERT_EQ(insert(e, t, "N34"), 0);
  EXPECT_EQ(t.NSLOT, 137);
  // A rebuild moves names between slots but must not renumber them, since callers keep the entry
  // numbers.
  for (int k = 1; k <= 34; ++k) EXPECT_EQ(find(e, t, "N" + std::to_string(k)), k);
  for (int k = 35; k <= 100; ++k) ASSERT_EQ(insert(e, t, "N" + std::to_string(k)), 0);
  EXPECT_EQ(t.CAP, 128);
  EXPECT_EQ(find(e, t, "N100"), 100);
  EXPECT_LT(find(e, t, "N101"), 0);
}

TEST(NameHashTables, CollidingNamesAreBothFound) {
  TestEngine e(10000);
  NAMETAB t{};
  // Find two names with the same home slot among 67.
  std::string first = "A0";
  std::string second;
  for (int k = 1; k < 1000 && second.empty(); ++k) {
    std::string candidate = "A" + std::to_string(k);
    // The second argument is the length of the candidate: 2 for "A7", 3 for "A42", 4 for "A123".
    // The limit k < 1000 keeps that sum right.
    if (HASHNAME(candidate.c_str(), 2 + (k >= 10) + (k >= 100), 67) == HASHNAME("A0", 2, 67)) {
      second = candidate;
    }
  }
  ASSERT_FALSE(second.empty());
  insert(e, t, first);
  insert(e, t, second);
  EXPECT_EQ(find(e, t, first), 1);
  EXPECT_EQ(find(e, t, second), 2);
  EXPECT_LT(find(e, t, "a0"), 0);  // lower case hashes and compares differently
}

TEST(NameHashTables, RangedLookUpSkipsOtherRanges) {
  TestEngine e(10000);
  NAMETAB t{};
  insert(e, t, "RED");    // 1: first set's members 1..2
  insert(e, t, "BLUE");   // 2
  insert(e, t, "GREEN");  // 3: second set's members 3..3
  int32_t length = 3;
  // The bounds are entry numbers, both inclusive. "RED" is entry 1, so the range 3 to 3 misses it
  // although the table holds it.
  int32_t lowest = 3, highest = 3, result = 0;
  HSHFNDR(e.work, e.tpo, &t.NAMBLK, "RED", &length, &t.SLOTBLK, &t.NSLOT, &lowest, &highest,
          &result);
  EXPECT_LE(result, 0);
  lowest = 1;
  highest = 2;
  HSHFNDR(e.work, e.tpo, &t.NAMBLK, "RED", &length, &t.SLOTBLK, &t.NSLOT, &lowest, &highest,
          &result);
  EXPECT_EQ(result, 1);
}

TEST(NameHashTables, BlankNameMatchesOnlyABlankEntry) {
  TestEngine e(10000);
  NAMETAB t{};
  insert(e, t, "Q");
  // The table already has slots, so this miss is negative and not 0.
  EXPECT_LT(find(e, t, ""), 0);
  insert(e, t, "");
  EXPECT_EQ(find(e, t, ""), 2);
  char text[64];
  int32_t k = 1, width = 64, length = -1;
  GETNAM(blkBytes(e.work, e.tpo, t.NAMBLK), &k, &width, text, &length);
  EXPECT_EQ(length, 1);
  k = 2;
  GETNAM(blkBytes(e.work, e.tpo, t.NAMBLK), &k, &width, text, &length);
  EXPECT_EQ(length, 0);
}

}  // namespace
