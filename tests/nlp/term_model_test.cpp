// The term model of the row rewriters: slot and term ranges, entry numbering from 1, growth past
// the first capacities, the reset between rows, and a refused allocation at every step.
#include <gtest/gtest.h>

#include <vector>

#include "nlp/linearz_terms.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

struct TermModelTest : ::testing::Test {
  void SetUp() override { ASSERT_EQ(linearz_make_term_model(3, 10, &m), 0); }
  void TearDown() override { linearz_free_term_model(&m); }
  // Adds a term of `sign` made of `entries`.
  void term(int32_t sign, const std::vector<int32_t> &entries) {
    ASSERT_EQ(linearz_add_term(&m.terms, &m.code, sign), 0);
    for (int32_t e : entries) ASSERT_EQ(linearz_add_term_entry(&m.code, e), 0);
  }
  std::vector<int32_t> entries_of(int32_t t) {
    std::vector<int32_t> out;
    for (int32_t e = m.terms.first[t]; e < linearz_term_end(&m.terms, &m.code, t); ++e)
      out.push_back(m.code.entries[e]);
    return out;
  }
  TermModel m;
};

TEST_F(TermModelTest, StartsEmptyWithEntriesCountedFromOne) {
  EXPECT_EQ(m.stack.top, -1);
  EXPECT_EQ(m.terms.last, -1);
  EXPECT_EQ(m.code.last, 0);
  EXPECT_EQ(m.code.capacity, 2 * 3 + 2);
  EXPECT_EQ(m.operand_code[1].capacity, 2 * 3 + 2);
  EXPECT_EQ(m.terms.capacity, 100);
  EXPECT_EQ(m.work.capacity, 10);
  term(kTermSignPlus, {7});
  EXPECT_EQ(m.terms.first[0], 1);
  EXPECT_EQ(m.code.entries[1], 7);
}

// Two slots: +x*y - z, then +w. Each slot's terms, each term's entries, and signs.
TEST_F(TermModelTest, SlotsAndTermsDelimitEachOther) {
  ASSERT_EQ(linearz_push_sum_slot(&m, 0, 4, 1), 0);
  term(kTermSignPlus, {10, kTermFactorEnd, 12, kTermFactorEnd});
  term(kTermSignMinus, {14});
  ASSERT_EQ(linearz_push_sum_slot(&m, 2, 20, 0), 0);
  term(kTermSignPlus, {16});
  EXPECT_EQ(linearz_slot_end(&m.stack, &m.terms, 0), 2);
  EXPECT_EQ(linearz_slot_end(&m.stack, &m.terms, 1), 3);
  EXPECT_EQ(entries_of(0), (std::vector<int32_t>{10, kTermFactorEnd, 12, kTermFactorEnd}));
  EXPECT_EQ(entries_of(1), (std::vector<int32_t>{14}));
  EXPECT_EQ(entries_of(2), (std::vector<int32_t>{16}));
  EXPECT_EQ(m.terms.sign[0], kTermSignPlus);
  EXPECT_EQ(m.terms.sign[1], kTermSignMinus);
  EXPECT_EQ(m.origin.start[1], 20);
  EXPECT_EQ(m.origin.second[0], 1);
  EXPECT_EQ(m.origin.second[1], 0);
  linearz_reset_terms(&m);
  EXPECT_EQ(m.stack.top, -1);
  EXPECT_EQ(m.terms.last, -1);
  EXPECT_EQ(m.code.last, 0);
}

// Past the first capacities every record keeps what it held.
TEST_F(TermModelTest, GrowsKeepingEveryEntry) {
  for (int32_t s = 0; s < 250; ++s) {
    ASSERT_EQ(linearz_push_sum_slot(&m, s, 3 * s, s % 2), 0);
    term(s % 2, {s, kTermFactorEnd, s + 1});
  }
  EXPECT_GE(m.stack.capacity, 252);
  EXPECT_EQ(m.origin.capacity, m.stack.capacity);
  for (int32_t s = 0; s < 250; ++s) {
    ASSERT_EQ(linearz_slot_end(&m.stack, &m.terms, s), s + 1);
    EXPECT_EQ(m.origin.start[s], 3 * s);
    EXPECT_EQ(m.terms.sign[s], s % 2);
    EXPECT_EQ(entries_of(s), (std::vector<int32_t>{s, kTermFactorEnd, s + 1}));
  }
  EXPECT_GE(m.code.capacity - m.code.last, 2);
}

// Every refused request gives 2001 and leaves nothing allocated (the leak check sees the rest);
// a refused growth leaves the record as it was.
TEST(TermModelAllocation, RefusedRequestsAreReported) {
  int refused = 0;
  for (int nth = 1;; ++nth) {
    TermModel m;
    int rc;
    {
      RefusingHeap heap(nth);
      rc = linearz_make_term_model(1, 1, &m);
    }
    if (rc == 0) {
      linearz_free_term_model(&m);
      break;
    }
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(m.stack.first_term, nullptr);
    EXPECT_EQ(m.work.words, nullptr);
    ++refused;
  }
  EXPECT_GE(refused, 10);

  TermModel m;
  ASSERT_EQ(linearz_make_term_model(1, 1, &m), 0);
  ASSERT_EQ(linearz_add_term_entry(&m.code, 5), 0);  // 4 entries: index 2 needs growth
  {
    RefusingHeap heap(1);
    EXPECT_EQ(linearz_add_term_entry(&m.code, 6), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(m.code.last, 1);
  EXPECT_EQ(m.code.capacity, 4);
  EXPECT_EQ(linearz_add_term_entry(&m.code, 6), 0);
  EXPECT_EQ(m.code.entries[2], 6);
  EXPECT_EQ(m.code.capacity, 8);
  linearz_free_term_model(&m);
}

}  // namespace
