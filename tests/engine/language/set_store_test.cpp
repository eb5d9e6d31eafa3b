// The set store: derived sets computed from their parents and conditions (dense, sparse with a
// sorted index, empty), evaluation in dependency order and its depth limit, failing conditions,
// member definition from names, and the domain test of tuples.
#include "engine/language/set_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/language/ilist.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/set_builder.h"

namespace {

using Tuples = std::vector<std::vector<int32_t>>;

// A small interpreter of condition code for the tests: PUSH ATX, PUSHN, comparisons, SIZE of a
// set (asks for the set first while it is not evaluated), PUSHV (a decision variable), PUSHS
// (subscript out of range on attribute 1); any other code is a run error.
int32_t testEvaluator(WORKAREA *work, TPOTYPE *tpo, const int32_t *code_blk, const int32_t *first,
                      const int32_t *last, const int32_t *, const int32_t *,
                      const int32_t *int_values, const int32_t *, const int32_t *, int32_t *status,
                      double *guide, double *value) {
  // The operand stack holds doubles for every kind of operand. A comparison pushes 1.0 or 0.0, so
  // a condition is true when the word left on top is not zero.
  std::vector<double> stack;
  // Reads one word of the condition code by its position in the block named by *code_blk.
  // Positions count from 1, as do the operands that name attributes, indices and sets.
  const auto w = [&](int32_t p) { return getBlkInt(work, tpo, *code_blk, p); };
  const auto pop = [&] {
    const double v = stack.back();
    stack.pop_back();
    return v;
  };
  *status = 0;
  *guide = 0.0;
  // The range from *first to *last is inclusive. The step at the bottom goes through
  // nextCodePosition, because instructions differ in length: &1 #NE# &2 is stored in five words,
  // with its instructions at relative positions 1, 3 and 5.
  for (int32_t p = *first; p <= *last;) {
    const int32_t c = w(p);
    if (c == kOpPushAtx) {
      // The operand numbers the primitive indices of the tuple from 1 while the array starts at 0,
      // so &1 reads int_values[0].
      stack.push_back(int_values[w(p + 1) - 1]);
    } else if (c == kOpPushN) {
      double v;
      // The constant is stored as two integer words that are copied bit for bit into a double, low
      // word first on a little-endian machine. The words 0 and 0x40080000 give 3.0.
      const int32_t halves[2] = {w(p + 1), w(p + 2)};
      std::memcpy(&v, halves, sizeof v);
      stack.push_back(v);
    } else if (c == kOpSize) {
      const int32_t t = w(p + 1);
      // An unevaluated set is not an error here. Status 9 with the set number in *value asks the
      // caller to evaluate that set and run this condition again from its start, so nothing on the
      // local stack needs to survive.
      if (getBlkInt(work, tpo, tpo->SETIBLK[kSETEVL], t) != 1) {
        *status = 9;
        *value = t;
        return 0;
      }
      stack.push_back(getBlkInt(work, tpo, tpo->SETIBLK[kNNTRYS], t));
    } else if (c == kOpPushV) {
      // A decision variable has no value while sets are being built. The return value -1, with the
      // status still 0, is what tells this case apart from the run errors, which return 0 with a
      // non-zero status.
      stack.push_back(0.0);
      *value = 1.0;
      return -1;
    } else if (c == kOpPushS) {
      // Status 2 stands for the subscript error. The attribute number goes into MSGINT[2] here,
      // yet the test of failing conditions finds the set number there after the message, so this
      // value does not outlast the report.
      tpo->MSGINT[2] = 1;
      *status = 2;
      return 0;
    } else if (c >= kOpCmpEq && c <= kOpCmpGt) {
      // The right operand was pushed last and so comes off first. For &1 #LT# 3 this gives b = 3
      // and a = &1; swapping the two pops would turn #LT# into #GT#.
      const double b = pop();
      const double a = pop();
      // The last branch takes whatever is left as "greater than". That holds because the enclosing
      // test admits only the codes from kOpCmpEq to kOpCmpGt, which leaves one code after the
      // three named.
      const bool r = c == kOpCmpEq   ? a == b
                     : c == kOpCmpNe ? a != b
                     : c == kOpCmpLt ? a < b
                                     : a > b;
      stack.push_back(r ? 1.0 : 0.0);
    } else {
      *status = 1;
      return 0;
    }
    p = nextCodePosition(work, tpo, *code_blk, p);
  }
  *value = stack.empty() ? 0.0 : stack.back();
  return 0;
}

// Fixture with one engine whose conditions run through testEvaluator. The members depend on their
// order: the set builder and the output capture are constructed from the engine, so it has to be
// declared before them and is destroyed after them.
class SetStoreTest : public ::testing::Test {
 protected:
  SetStoreTest() { e.tpo->SERVICES.evaluate_condition = testEvaluator; }

  int32_t evaluate(int32_t s) {
    // Starting from -1 makes a call that leaves the status untouched visible, since the tests
    // expect 0 or 1.
    int32_t status = -1;
    EVLATT(e.work, e.tpo, &s, &status);
    return status;
  }
  std::string output() {
    std::string all;
    // Joins the captured lines into one text, so that a search finds a message wherever its line
    // stands in the output.
    for (const std::string &line : capture.lines()) all += line + "\n";
    return all;
  }
  int32_t word(int32_t which, int32_t s) { return sets.word(which, s); }

  TestEngine e{1 << 18};
  SetBuilder sets{e};
  OutputCapture capture{e.tpo};
};

// &1 #NE# &2, as the compiler stores it.
const std::vector<int32_t> kDiagonalOff = {kOpPushAtx, 1, kOpPushAtx, 2, kOpCmpNe};

// Without a condition the whole product is kept, 2 x 3 = 6 tuples, and the last parent runs
// fastest. No index is needed for such a set, which the value -1 in kSETDNS records.
TEST_F(SetStoreTest, DerivedSetWithoutConditionIsTheDenseCrossProduct) {
  const int32_t s = sets.declare("S", {}, 1);
  const int32_t t = sets.declare("T", {}, 0);
  const int32_t l = sets.declare("L", {s, t}, 2);
  ASSERT_EQ(sets.define(s, {"A", "B"}), kSetMembDone);
  ASSERT_EQ(sets.define(t, {"X", "Y", "Z"}), kSetMembDone);
  ASSERT_EQ(evaluate(l), 0);
  EXPECT_EQ(sets.members(l), (Tuples{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
  EXPECT_EQ(word(kSETDNS, l), -1);
  EXPECT_EQ(word(kSETEVL, l), 1);
  // Blocks from the top: S's 2 variables, then L's 2 x 6 below them.
  EXPECT_EQ(e.tpo->NVARTOP, 14);
  // S has 2 members and one attribute, so it fills VARCAP-1 and VARCAP. L needs 2 x 6 = 12
  // variables directly below, VARCAP-13 to VARCAP-2, and the two blocks together make the 14 of
  // NVARTOP.
  EXPECT_EQ(word(kINANTR, s), e.tpo->VARCAP - 1);
  EXPECT_EQ(word(kINANTR, l), e.tpo->VARCAP - 13);
  EXPECT_GT(e.tpo->VARCAP, e.tpo->NVARTOP);
}

// Of the 3 x 3 = 9 combinations the condition drops (1,1), (2,2) and (3,3). A positive kSETDNS
// then marks the set as sparse. The tuples are generated in ascending order already, so the sorted
// index is simply 1 to 6.
TEST_F(SetStoreTest, ConditionThatRejectsACombinationMakesTheSetSparseWithAnIndex) {
  const int32_t s = sets.declare("S", {});
  const int32_t l = sets.declare("L", {s, s}, 1, kDiagonalOff);
  ASSERT_EQ(sets.define(s, {"A", "B", "C"}), kSetMembDone);
  ASSERT_EQ(evaluate(l), 0);
  EXPECT_EQ(sets.members(l), (Tuples{{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}));
  EXPECT_GT(word(kSETDNS, l), 0);
  EXPECT_EQ(sets.index(l), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// Having a condition does not make a set sparse; dropping a combination does. Here 1 > 0 and 2 > 0
// both hold, so both members stay and the set is marked dense like one without a condition.
TEST_F(SetStoreTest, ConditionThatRejectsNothingLeavesTheSetDense) {
  const int32_t s = sets.declare("S", {});
  // &1 #GT# 0
  const int32_t l = sets.declare("L", {s}, 0, {kOpPushAtx, 1, kOpPushN, 0, 0, kOpCmpGt});
  ASSERT_EQ(sets.define(s, {"A", "B"}), kSetMembDone);
  ASSERT_EQ(evaluate(l), 0);
  EXPECT_EQ(word(kNNTRYS, l), 2);
  EXPECT_EQ(word(kSETDNS, l), -1);
}

// One member times none gives no tuples, yet the set must still count as evaluated. Its three
// attributes take no variables, so its block starts at the lowest variable position in use, which
// is where the next block would end plus one.
TEST_F(SetStoreTest, DerivedSetOverAnEmptyParentIsEmptyWithAnEmptyVariableBlock) {
  const int32_t s = sets.declare("S", {});
  const int32_t t = sets.declare("T", {});
  const int32_t l = sets.declare("L", {s, t}, 3);
  ASSERT_EQ(sets.define(s, {"A"}), kSetMembDone);
  ASSERT_EQ(sets.define(t, {}), kSetMembDone);
  ASSERT_EQ(evaluate(l), 0);
  EXPECT_EQ(word(kNNTRYS, l), 0);
  EXPECT_EQ(word(kSETEVL, l), 1);
  EXPECT_EQ(word(kINANTR, l), e.tpo->VARCAP - e.tpo->NVARTOP + 1);
}

TEST_F(SetStoreTest, ConditionOnAnUnevaluatedSetEvaluatesItFirstAndRestarts) {
  const int32_t s = sets.declare("S", {});
  // &1 #LT# @SIZE(M): M is not a parent of L and is evaluated when the condition asks.
  const int32_t l = sets.declare("L", {s}, 0, {kOpPushAtx, 1, kOpSize, 3, kOpCmpLt});
  // The constant's words 0 and 0x40080000 are 3.0, so M keeps members 1 and 2 of S's four.
  const int32_t m = sets.declare("M", {s}, 0, {kOpPushAtx, 1, kOpPushN, 0, 0x40080000, kOpCmpLt});
  // L's code names set 3 before M is declared. This check holds the premise that sets are numbered
  // in the order of their declaration; if it failed, L would ask for the size of another set.
  ASSERT_EQ(m, 3);
  ASSERT_EQ(sets.define(s, {"A", "B", "C", "D"}), kSetMembDone);
  ASSERT_EQ(evaluate(l), 0);
  EXPECT_EQ(sets.members(m), (Tuples{{1}, {2}}));  // &1 < 3
  EXPECT_EQ(sets.members(l), (Tuples{{1}}));       // &1 < @SIZE(M) = 2
  // M is evaluated while L is still waiting, so its tuples (1) and (2) take entries 1 and 2 and
  // L's start at 3. S, a primitive set, takes no entries.
  EXPECT_EQ(word(kINXNTR, l), 3);                  // after M's two entries
}

TEST_F(SetStoreTest, EvaluatingAnEvaluatedSetAgainChangesNothing) {
  const int32_t s = sets.declare("S", {}, 1);
  const int32_t l = sets.declare("L", {s, s}, 1, kDiagonalOff);
  ASSERT_EQ(sets.define(s, {"A", "B"}), kSetMembDone);
  ASSERT_EQ(evaluate(l), 0);
  std::vector<int32_t> before;
  // Keeps a copy of the set's word from every per-set integer block. Blocks count from 1 and the
  // vector from 0, hence before[k - 1] below.
  for (int32_t k = 1; k <= kSetIntBlocks; ++k) before.push_back(word(k, l));
  // The two counters are kept as well, because a second evaluation could append new tuples or
  // variables at the end without touching the words checked above.
  const int32_t tuples = e.tpo->NDRVELCNT;
  const int32_t top = e.tpo->NVARTOP;
  ASSERT_EQ(evaluate(l), 0);
  for (int32_t k = 1; k <= kSetIntBlocks; ++k) EXPECT_EQ(word(k, l), before[k - 1]) << k;
  EXPECT_EQ(e.tpo->NDRVELCNT, tuples);
  EXPECT_EQ(e.tpo->NVARTOP, top);
}

TEST_F(SetStoreTest, DependencyChainDeeperThanTheStackGivesMessage178) {
  // A chain of n sets, each derived from the one before and none evaluated yet: evaluating the
  // last needs all n on the stack at once.
  for (int32_t n : {256, 257}) {
    // A fresh engine in each round keeps the set numbers starting at 1 and all sets unevaluated;
    // sets already evaluated by the first round would shorten the chain of the second.
    TestEngine fresh{1 << 18};
    fresh.tpo->SERVICES.evaluate_condition = testEvaluator;
    SetBuilder chain{fresh};
    OutputCapture out{fresh.tpo};
    int32_t last = chain.declare("C1", {});
    for (int32_t k = 2; k <= n; ++k) last = chain.declare("C" + std::to_string(k), {last});
    int32_t status = -1;
    EVLATT(fresh.work, fresh.tpo, &last, &status);
    std::string text;
    for (const std::string &line : out.lines()) text += line + "\n";
    if (n == 256) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(chain.word(kSETEVL, last), 1);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(text.find("Out of stack space allocating set:"), std::string::npos) << text;
      EXPECT_NE(text.find("C2"), std::string::npos) << text;
      // From C257 down to C2 there are 256 sets, which fill the stack, and C1 no longer fits. The
      // message names C2, the set that was waiting for C1. The number also tells C2 from C257,
      // whose name begins with the same two characters.
      EXPECT_EQ(fresh.tpo->MSGINT[2], 2);
      EXPECT_EQ(chain.word(kSETEVL, last), 0);
    }
  }
}

TEST_F(SetStoreTest, FailingConditionsAreReportedWithTheirMessage) {
  struct Case {
    int32_t code;
    const char *message;  // nullptr: no message
  };
  const Case cases[] = {
      {kOpPushV, "Explicit variable in set condition for set:"},
      {kOpAdd, "Executor error in set condition for set:"},
      {kOpPushS, "Subscript out of range on attribute:"},
  };
  for (const Case &c : cases) {
    TestEngine fresh{1 << 18};
    fresh.tpo->SERVICES.evaluate_condition = testEvaluator;
    SetBuilder b{fresh};
    OutputCapture out{fresh.tpo};
    const int32_t s = b.declare("S", {});
    // Words 1 and 0 follow the code as operands, but testEvaluator returns at the first
    // instruction in all three cases. kOpAdd has no branch there and so ends as a run error with
    // status 1.
    const int32_t l = b.declare("LIMIT", {s}, 0, {c.code, 1, 0});
    ASSERT_EQ(b.define(s, {"A"}), kSetMembDone);
    int32_t status = -1;
    EVLATT(fresh.work, fresh.tpo, &l, &status);
    std::string text;
    for (const std::string &line : out.lines()) text += line + "\n";
    EXPECT_EQ(status, 1) << c.message;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // LIMIT is set 2. Checking its number matters most for the subscript case, where the evaluator
    // left 1 in this word before returning.
    EXPECT_EQ(fresh.tpo->MSGINT[2], l) << c.message;
    EXPECT_EQ(b.word(kSETEVL, l), 0) << c.message;
  }
}

// With no evaluator installed the condition cannot be decided. Evaluation has to stop with the
// message, neither calling the null pointer nor keeping the one combination (1,1) as if it had no
// condition.
TEST_F(SetStoreTest, ConditionsWithoutTheInterpreterAreReportedAsExecutorErrors) {
  e.tpo->SERVICES.evaluate_condition = nullptr;
  const int32_t s = sets.declare("S", {});
  const int32_t l = sets.declare("L", {s, s}, 0, kDiagonalOff);
  ASSERT_EQ(sets.define(s, {"A"}), kSetMembDone);
  EXPECT_EQ(evaluate(l), 1);
  EXPECT_NE(output().find("Executor error in set condition for set:"), std::string::npos);
}

// L is set 2 and its condition asks for the size of set 2. The evaluator answers with status 9 for
// a set that is already being evaluated, so evaluating it first and restarting would go on without
// end; the request is turned into an error.
TEST_F(SetStoreTest, ConditionAskingForItsOwnSetFailsInsteadOfLooping) {
  const int32_t s = sets.declare("S", {});
  const int32_t l = sets.declare("L", {s}, 0, {kOpSize, 2});
  ASSERT_EQ(sets.define(s, {"A"}), kSetMembDone);
  EXPECT_EQ(evaluate(l), 1);
  EXPECT_NE(output().find("Executor error in set condition for set:"), std::string::npos);
}

// Names are taken two at a time for a set of dimension two and looked up in S: B, C gives (2,3).
// Tuples stay in the order given. Seven names do not divide into pairs, and Q has no number in S.
TEST_F(SetStoreTest, MembersFromNames) {
  struct Case {
    const char *what;
    std::vector<std::string> names;
    int32_t status;
    Tuples members;
  };
  const Case cases[] = {
      {"tuples of two", {"B", "C", "A", "A", "C", "B"}, kSetMembDone, {{2, 3}, {1, 1}, {3, 2}}},
      {"seven names for dimension two", {"A", "B", "B", "C", "C", "A", "A"}, kSetMembBadCount, {}},
      {"a name missing from its parent", {"A", "B", "Q", "C"}, kSetMembNotInParent, {}},
  };
  for (const Case &c : cases) {
    TestEngine fresh{1 << 18};
    fresh.tpo->SERVICES.evaluate_condition = testEvaluator;
    SetBuilder b{fresh};
    const int32_t s = b.declare("S", {});
    const int32_t l = b.declare("L", {s, s}, 1);
    ASSERT_EQ(b.define(s, {"A", "B", "C"}), kSetMembDone);
    EXPECT_EQ(b.define(l, c.names), c.status) << c.what;
    EXPECT_EQ(b.members(l), c.members) << c.what;
    if (c.status != kSetMembDone) {
      EXPECT_EQ(b.word(kSETEVL, l), 0) << c.what;
      EXPECT_EQ(b.word(kINXNTR, l), 0) << c.what;
      // In the case with Q the first pair (A, B) is valid and only the second fails. A count of
      // zero shows that no tuple of a failed definition remains stored.
      EXPECT_EQ(fresh.tpo->NDRVELCNT, 0) << c.what;
    }
  }
}

TEST_F(SetStoreTest, NameMissingFromItsParentIsLeftInTheMessageText) {
  const int32_t s = sets.declare("S", {});
  const int32_t l = sets.declare("L", {s, s});
  ASSERT_EQ(sets.define(s, {"A", "B"}), kSetMembDone);
  ASSERT_EQ(sets.define(l, {"A", "NOSUCH"}), kSetMembNotInParent);
  // The text field is padded with blanks, so eight characters are the six of NOSUCH and two
  // blanks. This also shows that nothing of a longer text is left behind the name.
  EXPECT_EQ(std::string(e.tpo->MSGTEXT, 8), "NOSUCH  ");
  // The set is left without members and can be defined again.
  EXPECT_EQ(sets.define(l, {"B", "A"}), kSetMembDone);
  EXPECT_EQ(sets.members(l), (Tuples{{2, 1}}));
}

TEST_F(SetStoreTest, ListedMembersAreSortedInTheIndexAndPrimitiveMembersAreNamed) {
  const int32_t s = sets.declare("S", {}, 2);
  const int32_t l = sets.declare("L", {s, s}, 1);
  ASSERT_EQ(sets.define(s, {"A", "B", "C"}), kSetMembDone);
  // A set that has members refuses a second list. The checks after it show that the first three
  // members and their variable block stand unchanged.
  EXPECT_EQ(sets.define(s, {"D"}), kSetMembHasMembers);
  EXPECT_EQ(word(kINXNTR, s), 1);
  EXPECT_EQ(word(kSETEVL, s), 1);
  // Two attributes of three members need 6 variables, so the block runs from VARCAP-5 to VARCAP.
  EXPECT_EQ(word(kINANTR, s), e.tpo->VARCAP - 5);
  ASSERT_EQ(sets.define(l, {"C", "A", "A", "B", "B", "C"}), kSetMembDone);
  // The tuples are stored as given: (3,1), (1,2), (2,3). The index lists their positions in
  // ascending order of the tuples: (1,2) is the second, (2,3) the third and (3,1) the first.
  EXPECT_EQ(sets.index(l), (std::vector<int32_t>{2, 3, 1}));
}

TEST_F(SetStoreTest, TuplesOverASparseParentMustBeItsMembers) {
  const int32_t s = sets.declare("S", {});
  const int32_t l = sets.declare("L", {s, s});
  const int32_t k = sets.declare("K", {l});
  ASSERT_EQ(sets.define(s, {"A", "B", "C", "D"}), kSetMembDone);
  // Five of the 16 pairs over S, given out of order, so that the search has to go through the
  // sorted index and not through the stored order.
  ASSERT_EQ(sets.define(l, {"D", "A", "A", "B", "C", "C", "B", "D", "A", "C"}), kSetMembDone);
  ASSERT_GT(word(kSETDNS, l), 0);
  EXPECT_TRUE(HASSPRS(e.work, e.tpo, &k));
  // Every member of L found by bisection (first, last and inner ones), others refused.
  for (const char *pair : {"AB", "AC", "BD", "CC", "DA"}) {
    // A successful definition gives K members and would block the next pair, so each accepted pair
    // gets an engine of its own. The refused pairs below can share one, because a failed
    // definition leaves K open.
    TestEngine fresh{1 << 18};
    fresh.tpo->SERVICES.evaluate_condition = testEvaluator;
    SetBuilder b{fresh};
    const int32_t s2 = b.declare("S", {});
    const int32_t l2 = b.declare("L", {s2, s2});
    const int32_t k2 = b.declare("K", {l2});
    ASSERT_EQ(b.define(s2, {"A", "B", "C", "D"}), kSetMembDone);
    ASSERT_EQ(b.define(l2, {"D", "A", "A", "B", "C", "C", "B", "D", "A", "C"}), kSetMembDone);
    EXPECT_EQ(b.define(k2, {std::string(1, pair[0]), std::string(1, pair[1])}), kSetMembDone)
        << pair;
  }
  // All letters here are members of S, so a check of single components would accept them. They are
  // refused because the pair is not in L: (2,1) for BA, although (1,2) is.
  for (const char *pair : {"AA", "BA", "DD", "CB"}) {
    EXPECT_EQ(sets.define(k, {std::string(1, pair[0]), std::string(1, pair[1])}),
              kSetMembNotInParent)
        << pair;
  }
}

TEST_F(SetStoreTest, TuplesOverDenseParentsAreCheckedComponentwise) {
  const int32_t s = sets.declare("S", {});
  const int32_t t = sets.declare("T", {});
  const int32_t l = sets.declare("L", {s, t});
  ASSERT_EQ(sets.define(s, {"A", "B"}), kSetMembDone);
  ASSERT_EQ(sets.define(t, {"X"}), kSetMembDone);
  EXPECT_FALSE(HASSPRS(e.work, e.tpo, &l));
  ASSERT_EQ(sets.define(l, {"B", "X"}), kSetMembDone);
  // Entries of NDRVEL as tuples: (2, 1) is in S x T, (2, 2) and (3, 1) are not.
  const std::vector<int32_t> words = {2, 1, 2, 2, 3, 1};
  // The test words go behind the last stored entry without raising the count, so the tuples of L
  // stay as they are.
  const int32_t base = e.tpo->NDRVELCNT;
  for (size_t i = 0; i < words.size(); ++i) {
    putBlkInt(e.work, e.tpo, e.tpo->NDRVEL, base + 1 + static_cast<int64_t>(i), words[i]);
  }
  // The three tuples start at every second word. (2,2) fails on its second component, as T has one
  // member, and (3,1) on its first, as S has two.
  for (int32_t at : {base + 1, base + 3, base + 5}) {
    EXPECT_EQ(TUPINDOM(e.work, e.tpo, &l, &at), at == base + 1) << at;
  }
  // Read as a tuple of T, the entry at base + 2 is the word 1, which is a member. The one at base
  // + 4 is 2 and lies beyond T's single member.
  int32_t at = base + 2;
  EXPECT_TRUE(IDXINSET(e.work, e.tpo, &t, &at));
  EXPECT_TRUE(TUPINDOM(e.work, e.tpo, &t, &at));
  at = base + 4;
  EXPECT_FALSE(TUPINDOM(e.work, e.tpo, &t, &at));
}

TEST_F(SetStoreTest, VariableBlocksMoveUpWhenTheArraysGrow) {
  const int32_t s = sets.declare("S", {}, 1);
  const int32_t t = sets.declare("T", {}, 1);
  std::vector<std::string> many;
  for (int32_t k = 1; k <= 300; ++k) many.push_back("M" + std::to_string(k));
  ASSERT_EQ(sets.define(s, {"A", "B"}), kSetMembDone);
  // Variable blocks are placed relative to the top of the arrays. The distance from the top is
  // therefore what has to survive a growth, while the absolute position changes with VARCAP.
  const int32_t from_top = e.tpo->VARCAP - word(kINANTR, s);
  ASSERT_EQ(sets.define(t, many), kSetMembDone);
  EXPECT_EQ(word(kINANTR, s), e.tpo->VARCAP - from_top);
  // S's 2 variables and T's 300 make 302 below the top, so T's block begins at VARCAP-301.
  EXPECT_EQ(word(kINANTR, t), e.tpo->VARCAP - 302 + 1);
  // Scalar variables fill the arrays from the bottom and set variables from the top. The sum of
  // both must stay below the capacity, or the two areas would overlap.
  EXPECT_LT(e.tpo->SCLNAMES.COUNT + e.tpo->NVARTOP, e.tpo->VARCAP);
}

}  // namespace
