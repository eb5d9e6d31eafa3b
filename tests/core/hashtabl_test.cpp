// NameHashTable: sizing, insertion order, duplicates, name storage that moves, and the refusals
// of the heap told apart from duplicates.
#include "core/hashtabl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// A table with its owner's two arrays, released in the documented order.
struct OwnedTable {
  NameHashTable table;
  char **names = nullptr;
  char *text = nullptr;

  OwnedTable() { hashtabl_init(&table); }
  ~OwnedTable() {
    std::free(names);
    std::free(text);
    hashtabl_destroy(&table);
  }
  int create(uint32_t expected) { return hashtabl_create(&table, &names, &text, expected); }
  int insert(const char *name, int32_t value) {
    return hashtabl_insert(&table, name, value, &names, &text);
  }
  int find(const char *name, int32_t *value = nullptr) {
    return hashtabl_find(&table, name, value);
  }
};

struct SizingCase {
  uint32_t expected;
  uint32_t buckets;
  int32_t nodes;
};

TEST(NameHashTableSizing, BucketsNamesTextAndNodesFollowTheExpectedCount) {
  const SizingCase cases[] = {
      {0, 29, 0},
      {1, 29, 1},
      {29, 29, 29},
      {30, 229, 30},
      {1671, 1671, 1167},
      {1672, 2791, 1167},
      {100000, 129403, 11000},
      {9000011, 9000011, 901001},
      {9000012, 9999991, 901001},
      {20000000, 9999991, 2001000},
  };
  for (const SizingCase &c : cases) {
    OwnedTable t;
    ASSERT_EQ(t.create(c.expected), ZKERR_NO_ERROR) << c.expected;
    EXPECT_EQ(t.table.num_buckets, c.buckets) << c.expected;
    EXPECT_EQ(t.table.node_capacity, c.nodes) << c.expected;
    EXPECT_EQ(t.table.names_capacity, static_cast<int32_t>(c.buckets)) << c.expected;
    EXPECT_EQ(t.table.text_capacity, 8 * c.buckets) << c.expected;
    EXPECT_EQ(t.table.num_names, 0);
    EXPECT_EQ(t.table.cursor_node, -1);
    EXPECT_EQ(t.names, t.table.names);
    EXPECT_EQ(t.text, t.table.text);
  }
}

// Every bucket count of the sizing table puts a name into the bucket of its hash modulo the
// count, whether the name is inserted or found.
TEST(NameHashTableSizing, EachBucketCountTakesTheHashModuloItself) {
  const uint32_t counts[] = {29,      229,     883,     1671,    2791,    4801,    8629,
                             15289,   25303,   34843,   65269,   99709,   129403,  147673,
                             166669,  201403,  222163,  242729,  261431,  303491,  320237,
                             402761,  501131,  602309,  701507,  800999,  900551,  1000619,
                             1100837, 1200359, 1500007, 2000003, 3000017, 4000037, 4500007,
                             5000011, 6000011, 7000003, 8000009, 9000011, 9999991};
  // Short and long names, and bytes of 0x80 and above, whose hashes go past every count.
  std::vector<std::string> names = {"", "a", "R0000000", "C0249999", "\xff\xfe", "x1"};
  for (int i = 0; i < 40; ++i) names.push_back("name" + std::to_string(i * 7919));
  for (uint32_t count : counts) {
    OwnedTable t;
    ASSERT_EQ(t.create(count), ZKERR_NO_ERROR);
    ASSERT_EQ(t.table.num_buckets, count);
    for (size_t i = 0; i < names.size(); ++i) {
      const uint32_t bucket = hashtabl_hash(names[i].c_str()) % count;
      ASSERT_EQ(t.insert(names[i].c_str(), 0), static_cast<int>(i));
      EXPECT_EQ(t.table.cursor_bucket, bucket) << count << " " << names[i];
      t.table.cursor_bucket = count;  // no longer the bucket: the find must set it again
      ASSERT_EQ(t.find(names[i].c_str()), static_cast<int>(i));
      EXPECT_EQ(t.table.cursor_bucket, bucket) << count << " " << names[i];
    }
  }
}

TEST(NameHashTableSizing, FirstInsertIntoAnEmptyEstimateGrowsTheNodesTo100000) {
  OwnedTable t;
  ASSERT_EQ(t.create(0), ZKERR_NO_ERROR);
  EXPECT_EQ(t.table.nodes, nullptr);
  EXPECT_EQ(t.insert("x", 7), 0);
  EXPECT_EQ(t.table.node_capacity, 100000);
}

TEST(NameHashTableSizing, FullNodesGrowByATenthAndAnother100000) {
  OwnedTable t;
  ASSERT_EQ(t.create(100), ZKERR_NO_ERROR);
  EXPECT_EQ(t.table.node_capacity, 100);
  for (int i = 0; i < 101; ++i) ASSERT_EQ(t.insert(std::to_string(i).c_str(), i), i);
  EXPECT_EQ(t.table.node_capacity, 100110);
}

TEST(NameHashTable, NamesGetDenseIndicesAndKeepTheirValues) {
  OwnedTable t;
  ASSERT_EQ(t.create(0), ZKERR_NO_ERROR);
  // Far more names than buckets, so chains are long and linked in insertion order.
  const int count = 5000;
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(t.insert(("row" + std::to_string(i)).c_str(), 3 * i), i);
  EXPECT_EQ(t.table.num_names, count);
  EXPECT_EQ(t.table.num_nodes, count);
  for (int i = 0; i < count; ++i) {
    int32_t value = -1;
    std::string name = "row" + std::to_string(i);
    ASSERT_EQ(t.find(name.c_str(), &value), i);
    EXPECT_EQ(value, 3 * i);
    EXPECT_STREQ(t.names[i], name.c_str());
  }
  int32_t untouched = 42;
  EXPECT_EQ(t.find("row5000", &untouched), -1);
  EXPECT_EQ(untouched, 42);
}

TEST(NameHashTable, DuplicateInsertIsRefusedAndTheFirstValueStays) {
  OwnedTable t;
  ASSERT_EQ(t.create(10), ZKERR_NO_ERROR);
  ASSERT_EQ(t.insert("COST", 1), 0);
  uint32_t used = t.table.text_used;
  EXPECT_EQ(t.insert("COST", 2), kHashNameExists);
  EXPECT_EQ(t.table.num_names, 1);
  EXPECT_EQ(t.table.text_used, used);
  int32_t value = 0;
  EXPECT_EQ(t.find("COST", &value), 0);
  EXPECT_EQ(value, 1);
}

TEST(NameHashTable, CaseAndTrailingBlanksMakeDifferentNames) {
  OwnedTable t;
  ASSERT_EQ(t.create(10), ZKERR_NO_ERROR);
  const char *names[] = {"R1", "r1", "R1 ", "R1      ", " R1"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.insert(names[i], i), i) << names[i];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.find(names[i]), i) << names[i];
}

TEST(NameHashTable, TheEmptyNameHashesToBucketZeroAndIsStored) {
  OwnedTable t;
  ASSERT_EQ(t.create(0), ZKERR_NO_ERROR);
  EXPECT_EQ(hashtabl_hash(""), 0u);
  ASSERT_EQ(t.insert("a", 0), 0);
  EXPECT_EQ(t.insert("", 5), 1);
  EXPECT_EQ(t.table.cursor_bucket, 0u);
  int32_t value = 0;
  EXPECT_EQ(t.find("", &value), 1);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(t.table.text_used, 3u);
}

TEST(NameHashTable, HashTakesBytesAsSignedChars) {
  EXPECT_EQ(hashtabl_hash("a"), 97u);
  EXPECT_EQ(hashtabl_hash("ab"), 97u * 16 + 98);
  // 0x80 adds -128; the high nibble then folds back.
  EXPECT_EQ(hashtabl_hash("\x80"), 0x0FFFFF70u);
  // Eight characters fill the high nibble, which folds back into the low bits.
  EXPECT_EQ(hashtabl_hash("abcdefgh"), 0x089ABAA8u);
}

TEST(NameHashTable, NamePointersFollowTheTextBufferWhenItMoves) {
  OwnedTable t;
  ASSERT_EQ(t.create(0), ZKERR_NO_ERROR);
  char *first_text = t.text;
  std::vector<std::string> written;
  // 232 bytes at first: long names move the buffer after a few inserts, and again later.
  for (int i = 0; i < 400; ++i) {
    written.push_back(std::string(20 + i % 30, static_cast<char>('a' + i % 26)) +
                      std::to_string(i));
    ASSERT_EQ(t.insert(written.back().c_str(), i), i);
  }
  EXPECT_NE(t.text, first_text);
  EXPECT_EQ(t.text, t.table.text);
  EXPECT_EQ(t.names, t.table.names);
  EXPECT_GT(t.table.names_capacity, 29);
  EXPECT_EQ(t.names[0], t.text);
  size_t offset = 0;
  for (int i = 0; i < 400; ++i) {
    EXPECT_EQ(t.names[i], t.text + offset) << i;
    EXPECT_STREQ(t.names[i], written[i].c_str()) << i;
    offset += written[i].size() + 1;
  }
  EXPECT_EQ(t.table.text_used, offset);
  EXPECT_LE(t.table.text_used, t.table.text_capacity);
}

TEST(NameHashTable, TextGrowsByItsStepWhenSmallAndByHalfWhenLarge) {
  // Growing by a fixed step only would move a large buffer (and rebase every name pointer)
  // thousands of times when names are longer than the estimate allowed for.
  OwnedTable small;
  ASSERT_EQ(small.create(0), ZKERR_NO_ERROR);
  ASSERT_EQ(small.insert(std::string(231, 'a').c_str(), 0), 0);
  ASSERT_EQ(small.insert("bcd", 1), 1);
  EXPECT_EQ(small.table.text_capacity, 232u + 3 + 801);

  OwnedTable large;
  ASSERT_EQ(large.create(100000), ZKERR_NO_ERROR);
  const uint32_t initial = large.table.text_capacity;
  std::string name(30, 'x');
  for (int i = 0; large.table.text_capacity == initial; ++i) {
    std::string numbered = name + std::to_string(i);
    ASSERT_EQ(large.insert(numbered.c_str(), i), i);
  }
  EXPECT_EQ(large.table.text_capacity, initial + initial / 2);
}

TEST(NameHashTable, FindOfANullNameGivesMinusOneAndLeavesTheValue) {
  OwnedTable t;
  ASSERT_EQ(t.create(5), ZKERR_NO_ERROR);
  ASSERT_EQ(t.insert("x", 9), 0);
  int32_t value = 77;
  EXPECT_EQ(t.find(nullptr, &value), -1);
  EXPECT_EQ(value, 77);
}

TEST(NameHashTableLifecycle, DestroyOfAnInitialisedTableAndOfNull) {
  NameHashTable table;
  hashtabl_init(&table);
  EXPECT_EQ(hashtabl_destroy(&table), ZKERR_NO_ERROR);
  EXPECT_EQ(hashtabl_destroy(nullptr), ZKERR_INTERNAL_ERROR);
  // A table that was never created, or was destroyed, finds and takes nothing.
  char **names = nullptr;
  char *text = nullptr;
  EXPECT_EQ(hashtabl_find(&table, "x", nullptr), -1);
  EXPECT_EQ(hashtabl_insert(&table, "x", 1, &names, &text), kHashNoMemory);
  ASSERT_EQ(hashtabl_create(&table, &names, &text, 3), ZKERR_NO_ERROR);
  ASSERT_EQ(hashtabl_insert(&table, "x", 1, &names, &text), 0);
  EXPECT_EQ(hashtabl_destroy(&table), ZKERR_NO_ERROR);
  EXPECT_EQ(hashtabl_find(&table, "x", nullptr), -1);
  EXPECT_EQ(table.num_names, 1);  // the counts stay
  std::free(names);
  std::free(text);
}

TEST(NameHashTableLifecycle, CreateRefusesOwnerArraysThatAreAlreadySet) {
  char *given_text = static_cast<char *>(std::malloc(4));
  NameHashTable table;
  hashtabl_init(&table);
  char **names = nullptr;
  EXPECT_EQ(hashtabl_create(&table, &names, &given_text, 10), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(hashtabl_destroy(&table), ZKERR_NO_ERROR);
  std::free(names);
  std::free(given_text);
}

TEST(NameHashTableMemory, CreateReportsEachRefusalAsOutOfMemory) {
  // Buckets, nodes, name array, text: four requests for a table with nodes.
  for (int nth = 1; nth <= 4; ++nth) {
    OwnedTable t;
    RefusingHeap heap(nth);
    EXPECT_EQ(t.create(10), ZKERR_OUT_OF_MEMORY) << nth;
  }
}

TEST(NameHashTableMemory, RefusedGrowthIsToldApartFromADuplicateAndChangesNothing) {
  OwnedTable t;
  ASSERT_EQ(t.create(0), ZKERR_NO_ERROR);
  ASSERT_EQ(t.insert("a", 1), 0);
  for (int i = 1; i < 29; ++i) ASSERT_EQ(t.insert(("n" + std::to_string(i)).c_str(), i), i);
  // The name array is full: the next insert must grow it (and the text buffer soon after).
  ASSERT_EQ(t.table.num_names, t.table.names_capacity);
  char **names_before = t.names;
  {
    RefusingHeap heap(1, true);
    EXPECT_EQ(t.insert("new", 5), kHashNoMemory);
    EXPECT_EQ(t.insert("a", 5), kHashNameExists);
  }
  EXPECT_EQ(t.names, names_before);
  EXPECT_EQ(t.table.num_names, 29);
  EXPECT_EQ(t.find("new"), -1);
  EXPECT_STREQ(t.names[0], "a");
  EXPECT_EQ(t.insert("new", 5), 29);
  EXPECT_EQ(t.find("new"), 29);
}

TEST(NameHashTableMemory, RefusedTextGrowthKeepsTheOldBufferAndPointers) {
  OwnedTable t;
  ASSERT_EQ(t.create(0), ZKERR_NO_ERROR);
  std::string long_name(200, 'q');
  ASSERT_EQ(t.insert(long_name.c_str(), 0), 0);
  char *text_before = t.text;
  {
    RefusingHeap heap(1, true);
    EXPECT_EQ(t.insert(std::string(40, 'z').c_str(), 1), kHashNoMemory);
  }
  EXPECT_EQ(t.text, text_before);
  EXPECT_EQ(t.names[0], text_before);
  EXPECT_EQ(t.table.text_used, 201u);
  EXPECT_EQ(t.insert(std::string(40, 'z').c_str(), 1), 1);
  EXPECT_STREQ(t.names[0], long_name.c_str());
}

}  // namespace
