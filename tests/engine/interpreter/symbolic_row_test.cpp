// The symbolic run of one row for one target variable on hand-assembled rows: how each family of
// operations combines the classes, loops and their conditions, membership with texts, the
// limits that make the answer undecided, and SYMCLS.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/model_blocks.h"
#include "engine/core/name_hash.h"
#include "engine/core/workmem.h"
#include "engine/interpreter/symbolic_row.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/instruction_list.h"
#include "tests/engine/recording_host.h"

namespace {

constexpr int32_t kX = 1;     // the target
constexpr int32_t kY = 2;     // free (status 3) unless a test fixes it
constexpr int32_t kFive = 3;  // known, value 5

// Fixture for running SYMROW on rows assembled by hand. GoogleTest builds a new fixture object for
// each test, so a variable fixed by fixY or the sets built by makeSets don't carry over into the
// next test. The variables are numbered from 1, as the workspace blocks are.
class SymbolicRow : public ::testing::Test {
 protected:
  RecordingHost host;
  TestEngine e{200000};

  void SetUp() override {
    int32_t status = 0;
    const int32_t vars = 3;
    VARSPC(e.work, e.tpo, &vars, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NVARS = 3;
    // A zero handle means that no block for the values exists yet. An existing one is kept, since
    // replacing the handle would lose track of it. Three entries cover kX to kFive.
    if (e.tpo->VARPRIMAL == 0) e.tpo->VARPRIMAL = e.alloc(kTypeDouble, 3);
    // y has its value 7 from the start, but it counts as an unknown while its status is 3. kX gets
    // neither a value nor a status here, because its rows are classified by how they depend on it.
    putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, kY, 7.0);
    putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, kFive, 5.0);
    putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], kY, 3);
    putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], kFive, 4);
  }
  // Changes the status alone. The 7 stored by SetUp then becomes a usable constant, so y - 7
  // evaluates to 0.
  void fixY() { putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], kY, 4); }

  // Takes the list by value, so the end code added here stays out of the caller's copy and the
  // same row can be run again, as the fixed-variable test does. Rows are therefore written without
  // their end code.
  int32_t run(List list, std::vector<int32_t> tuple = {}, int32_t target = kX) {
    list.op(kOpEndRow, 0);
    ScalarRowCode row;
    // Positions in a list count from 1, so this is w[0].
    row.code_start = 1;
    // The row borrows the index values instead of owning them. The parameter tuple keeps them
    // alive until SYMROW has returned.
    row.run = tuple.data();
    row.run_length = static_cast<int32_t>(tuple.size());
    int32_t result = -1;
    SYMROW(e.work, e.tpo, &row, &target, list.w.data(), &result);
    return result;
  }

  // Set 1 = {A, B, C}, set 2 empty, both primitive; set 3 of dimension 2 over (1, 1) with the
  // member tuples (1, 2) and (3, 1).
  void makeSets() {
    // The function has to return void, because ASSERT_EQ leaves it with a plain return on failure.
    int32_t status = 0;
    SETSPC(e.work, e.tpo, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NSETS = 3;
    // Entry g is where the stub of set g starts and entry g + 1 where it ends, hence four entries
    // for three sets. Sets 1 and 2 get 1 - 1 = 0 dimensions listed, set 3 gets 3 - 1 = 2, which
    // are the two entries of NDXSTB.
    column(kLXSTUB, {1, 1, 1, 3});
    // Member counts: three names, none, and two tuples. The zero is what makes loops over set 2
    // leave at once and its size 0.
    column(kNNTRYS, {3, 0, 2});
    column(kINXNTR, {1, 4, 1});
    e.tpo->NDXSTB = block({1, 1});
    e.tpo->NDXSTBCNT = 2;
    // The tuples lie one after another, two numbers each, so the count of 2 for set 3 needs four
    // entries. Changing one without the other breaks the set.
    e.tpo->NDRVEL = block({1, 2, 3, 1});
    column(kSETDNS, {-1, -1, 0});
    column(kSETEVL, {1, 1, 1});
    // The order matters: A, B and C become members 1, 2 and 3, the numbers that the tuples of set
    // 3 refer to.
    for (const char *name : {"A", "B", "C"}) {
      ASSERT_EQ(insertName(e.work, e.tpo, e.tpo->MEMBNAMES, name, 1), 0);
    }
  }
  // Fills one column of the set table from entry 1 on, one value per set. No length is checked, so
  // the values must fit the block that SETSPC made.
  void column(int32_t which, std::initializer_list<int32_t> values) {
    int32_t g = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[which], g++, v);
  }
  // Returns the handle of a new integer block of exactly the given length, filled from entry 1.
  int32_t block(std::initializer_list<int32_t> values) {
    const int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, blk, i++, v);
    return blk;
  }
};

List x() {
  return List().op(kOpPushV, kX);
}

// The row is in postfix order and has no end code, since run adds it. The name appears in the
// failure message.
struct Case {
  const char *name;
  List row;
  int32_t result;
};

TEST_F(SymbolicRow, EachFamilyCombinesTheClassesOfItsOperands) {
  // Coefficients are followed numerically. MAX(3, 4) * x has coefficient 4 and is linear, while
  // EXP(-800) underflows to 0 and removes x. In 1e200 * (1e200 * x) it is the coefficient of x
  // that overflows, and the row is undefined just as when the constants are multiplied first.
  const std::vector<Case> cases = {
      {"x - x - 5 cancels", x().op(kOpPushV, kX).op(kOpSub).num(5).op(kOpSub),
       kSymRowWithoutTarget},
      {"2x + y - 3, y free", List().num(2).op(kOpPushV, kX).op(kOpMul).op(kOpPushV, kY).op(kOpAdd),
       kSymRowLinearUnknowns},
      {"x * x", x().op(kOpPushV, kX).op(kOpMul), kSymRowNonlinear},
      {"x ^ 2", x().num(2).op(kOpPow), kSymRowNonlinear},
      {"SQR(x)", x().op(83), kSymRowNonlinear},
      {"x ^ 1", x().num(1).op(kOpPow), kSymRowLinear},
      {"x * 1e-31", x().num(1e-31).op(kOpMul), kSymRowWithoutTarget},
      {"x * 0 is a constant", x().num(0).op(kOpMul), kSymRowWithoutTarget},
      {"-x / 4 + known", x().op(kOpNegate).num(4).op(kOpDiv).op(kOpPushV, kFive).op(kOpAdd),
       kSymRowLinear},
      {"x / 0", x().num(0).op(kOpDiv), kSymRowUndefinedResult},
      {"1 / (5 - known) + x",
       List().num(1).num(5).op(kOpPushV, kFive).op(kOpSub).op(kOpDiv).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"3 / x", List().num(3).op(kOpPushV, kX).op(kOpDiv), kSymRowNonlinear},
      {"y * x", List().op(kOpPushV, kY).op(kOpPushV, kX).op(kOpMul), kSymRowLinearUnknowns},
      {"y alone", List().op(kOpPushV, kY), kSymRowWithoutTarget},
      {"2 ^ x", List().num(2).op(kOpPushV, kX).op(kOpPow), kSymRowNonlinear},
      {"LOG(x)", x().op(55), kSymRowNonlinear},
      {"LOG(0) + x", List().num(0).op(55).op(kOpPushV, kX).op(kOpAdd), kSymRowUndefinedResult},
      {"LOG(y) + x", List().op(kOpPushV, kY).op(55).op(kOpPushV, kX).op(kOpAdd),
       kSymRowLinearUnknowns},
      {"EXP(800) + x", List().num(800).op(56).op(kOpPushV, kX).op(kOpAdd), kSymRowUndefinedResult},
      {"EXP(-800) * x", List().num(-800).op(56).op(kOpPushV, kX).op(kOpMul), kSymRowWithoutTarget},
      {"EXP(1) * x", List().num(1).op(56).op(kOpPushV, kX).op(kOpMul), kSymRowLinear},
      {"SQRT(-1) + x", List().num(-1).op(81).op(kOpPushV, kX).op(kOpAdd), kSymRowUndefinedResult},
      {"(-2)^3 * x", List().nums({-2, 3}).op(kOpPow).op(kOpPushV, kX).op(kOpMul), kSymRowLinear},
      {"(-8)^(1/3) + x", List().nums({-8, 1.0 / 3}).op(kOpPow).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"0^0 + x", List().nums({0, 0}).op(kOpPow).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"0^-1 + x", List().nums({0, -1}).op(kOpPow).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"10^400 + x", List().nums({10, 400}).op(kOpPow).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"0.5^-5000 + x", List().nums({0.5, -5000}).op(kOpPow).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"10^-500 * x", List().nums({10, -500}).op(kOpPow).op(kOpPushV, kX).op(kOpMul),
       kSymRowWithoutTarget},
      {"1e200 * 1e200 + x", List().nums({1e200, 1e200}).op(kOpMul).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"1e200 * 1e200 * x", List().nums({1e200, 1e200}).op(kOpPushV, kX).op(kOpMul).op(kOpMul),
       kSymRowUndefinedResult},
      {"NOT x", x().op(kOpNot), kSymRowNonlinear},
      {"x > 1", x().num(1).op(kOpCmpGt), kSymRowNonlinear},
      {"MAX(3, 4) * x", List().nums({3, 4}).op(kOpMax).op(kOpPushV, kX).op(kOpMul), kSymRowLinear},
      {"MOD(7, x)", List().num(7).op(kOpPushV, kX).op(84), kSymRowNonlinear},
      {"MOD(7, 0) + x", List().nums({7, 0}).op(84).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"LOGB(8, 2) * x", List().nums({8, 2}).op(126).op(kOpPushV, kX).op(kOpMul), kSymRowLinear},
      {"LOGB(8, 1) + x", List().nums({8, 1}).op(126).op(kOpPushV, kX).op(kOpAdd),
       kSymRowUndefinedResult},
      {"SMAX(1, x, 2)", List().num(1).op(kOpPushV, kX).num(2).op(kOpSMax, 3), kSymRowNonlinear},
      {"SMAX(1, y) + x", List().num(1).op(kOpPushV, kY).op(kOpSMax, 2).op(kOpPushV, kX).op(kOpAdd),
       kSymRowLinearUnknowns},
      {"UNIFINV(0.5, 0, 1) * x", List().nums({0.5, 0, 1}).op(118).op(kOpPushV, kX).op(kOpMul),
       kSymRowLinear},
      // The class of a function of x carries no coefficient, so the row is not taken as solvable.
      {"UNIFINV(0.5, x, 1)", List().num(0.5).op(kOpPushV, kX).num(1).op(118), kSymRowWithoutTarget},
      {"UNIFINV(x, x, 1)", x().op(kOpPushV, kX).num(1).op(118), kSymRowNonlinear},
      {"IF(1, x, 5)", List().num(1).op(kOpPushV, kX).num(5).op(80), kSymRowLinear},
      {"IF(y, x, 5)", List().op(kOpPushV, kY).op(kOpPushV, kX).num(5).op(80), kSymRowWithoutTarget},
      {"IF(x, 1, 5)", x().nums({1, 5}).op(80), kSymRowNonlinear},
      {"two entries left", x().num(1), kSymRowUndecided},
      {"an unknown code", x().op(12, 1), kSymRowUndecided},
      {"line marks and parentheses are skipped",
       List().op(kOpLineMark, 9).op(kOpNopParen, 0).op(kOpBegSubscr).op(kOpPushV, kX),
       kSymRowLinear},
  };
  for (const Case &c : cases) EXPECT_EQ(run(c.row), c.result) << c.name;
  // The last case holds the sole line mark, with operand 9. It leaves the symbolic stack alone but
  // still records the statement line.
  EXPECT_EQ(e.tpo->STMTLINE, 9);
}

TEST_F(SymbolicRow, AFixedVariableIsAConstant) {
  // The same row is run before and after fixY: 2x + y has an unknown constant part at first and
  // becomes 2x + 7.
  const List row = List().num(2).op(kOpPushV, kX).op(kOpMul).op(kOpPushV, kY).op(kOpAdd);
  EXPECT_EQ(run(row), kSymRowLinearUnknowns);
  fixY();
  EXPECT_EQ(run(row), kSymRowLinear);
  // y - 7 with y known at 7 is the constant 0, which may divide nothing.
  EXPECT_EQ(
      run(List().num(1).op(kOpPushV, kY).num(7).op(kOpSub).op(kOpDiv).op(kOpPushV, kX).op(kOpAdd)),
      kSymRowUndefinedResult);
}

TEST_F(SymbolicRow, LoopsIndicesAndMembership) {
  makeSets();
  // @SUM(set s: index * x) + x * the row's second index value.
  const auto sumOver = [](int32_t set, List body) {
    // Jump offsets count from the position of their own operand. With index_times_x as body,
    // GETNEXT is at 5 and its operand at 6, the GOTO operand at 14 and the code after the loop at
    // 15. The jump back is 5 - 14 = -9 and the exit 15 - 6 = 9.
    List l;
    l.op(kOpPushZ, 1).op(kOpSetup, set);
    const int32_t getnext = l.next();
    l.op(kOpGetNext, 0);
    l.w.insert(l.w.end(), body.w.begin(), body.w.end());
    l.op(kOpAdd);
    const int32_t back = l.next() + 1;
    l.op(kOpGoto, getnext - back);
    // The exit is patched in once the body's length is known. next() counts from 1 and w from 0,
    // so w[getnext] is the operand after GETNEXT, not the code itself.
    l.w[getnext] = l.next() - (getnext + 1);
    // The loop must be popped before the row's second index value is read and its product with x
    // added to the sum.
    l.op(kOpPopSet).op(kOpPushX, 2).op(kOpPushV, kX).op(kOpMul).op(kOpAdd);
    return l;
  };
  // The tuple holds two values, so the loop's index is the third. For set 1 and tuple (5, 4) the
  // row is (1 + 2 + 3)x + 4x = 10x.
  const List index_times_x = List().op(kOpPushX, 3).op(kOpPushV, kX).op(kOpMul);
  EXPECT_EQ(run(sumOver(1, index_times_x), {5, 4}), kSymRowLinear);
  // An empty loop leaves x * 0 from the tuple's 0: the row no longer involves x.
  EXPECT_EQ(run(sumOver(2, index_times_x), {5, 0}), kSymRowWithoutTarget);

  // A filter on the target stops at once; one on an unknown cannot be decided.
  const auto filtered = [](List condition) {
    // The row is run without a tuple, so here the loop's index is number 1.
    List l = List().num(0).op(kOpSetup, 1);
    const int32_t getnext = l.next();
    l.op(kOpGetNext, 0);
    l.w.insert(l.w.end(), condition.w.begin(), condition.w.end());
    const int32_t skip = l.next();
    l.op(kOpIfGoto, 0).op(kOpPushV, kX).op(kOpAdd);
    // A false condition jumps over the addition of x to the GOTO, which fetches the next member.
    // Landing past the GOTO would end the loop early.
    l.w[skip] = l.next() - (skip + 1);
    const int32_t back = l.next() + 1;
    l.op(kOpGoto, getnext - back);
    l.w[getnext] = l.next() - (getnext + 1);
    l.op(kOpPopSet);
    return l;
  };
  // Member 2 is filtered out and members 1 and 3 add x each, giving 2x. In the next row no index
  // equals 9, so x is never added.
  EXPECT_EQ(run(filtered(List().op(kOpPushX, 1).num(2).op(kOpCmpNe))), kSymRowLinear);
  EXPECT_EQ(run(filtered(List().op(kOpPushX, 1).num(9).op(kOpCmpEq))), kSymRowWithoutTarget);
  EXPECT_EQ(run(filtered(x())), kSymRowNonlinear);
  EXPECT_EQ(run(filtered(List().op(kOpPushV, kY))), kSymRowUndecided);

  // Membership by number and by name, and the size of a set.
  const auto times_x = [](List l) { return l.op(kOpPushV, kX).op(kOpMul); };
  EXPECT_EQ(run(times_x(List().nums({3, 1}).op(kOpIndex, 3))), kSymRowLinear);
  // A failed membership test gives 0, and 0 * x drops the target from the row.
  EXPECT_EQ(run(times_x(List().nums({2, 2}).op(kOpIn, 3))), kSymRowWithoutTarget);
  // A text and a number may be mixed in one tuple. "c" is found as member C, number 3, whatever
  // its case, and (3, 1) is in set 3.
  EXPECT_EQ(run(times_x(List().str("c").num(1).op(kOpIn, 3))), kSymRowLinear);
  EXPECT_EQ(run(times_x(List().str("b").op(kOpIn, 1))), kSymRowLinear);
  EXPECT_EQ(run(times_x(List().str("Z").op(kOpIn, 1))), kSymRowWithoutTarget);
  EXPECT_EQ(run(times_x(List().op(kOpPushV, kY).op(kOpIn, 1))), kSymRowLinearUnknowns);
  EXPECT_EQ(run(times_x(List().op(kOpSize, 2))), kSymRowWithoutTarget);
  EXPECT_EQ(run(times_x(List().op(kOpSize, 1))), kSymRowLinear);
}

TEST_F(SymbolicRow, LimitsLeaveTheAnswerUndecided) {
  makeSets();
  List deep;
  // One loop more than the limit, and none is closed.
  for (int32_t i = 0; i < kSymLoopMax + 1; ++i) deep.op(kOpSetup, 1);
  EXPECT_EQ(run(deep), kSymRowUndecided);
  EXPECT_EQ(run(List().op(kOpPushZ, kSymStackMax + 1)), kSymRowUndecided);
  // Fills the stack exactly. The ADD then leaves kSymStackMax - 1 entries where a row must end
  // with one.
  List full;
  for (int32_t i = 0; i < kSymStackMax; ++i) full.num(1);
  EXPECT_EQ(run(full.op(kOpAdd)), kSymRowUndecided);
  List texts;
  for (int32_t i = 0; i <= kSymTextMax; ++i) texts.str("a");
  EXPECT_EQ(run(texts), kSymRowUndecided);
  // The pair pins the limit: one index value too many is undecided, exactly kSymIndexMax still
  // gives an answer.
  EXPECT_EQ(run(x(), std::vector<int32_t>(kSymIndexMax + 1, 1)), kSymRowUndecided);
  EXPECT_EQ(run(x(), std::vector<int32_t>(kSymIndexMax, 1)), kSymRowLinear);
  // ADD finds no operands on the empty stack, which is reported on the screen as an invalid code.
  EXPECT_EQ(run(List().op(kOpAdd)), kSymRowUndecided);
  // ASSERT stops the test here, because back() on an empty container is undefined.
  ASSERT_FALSE(host.screen.empty());
  EXPECT_EQ(host.screen.back(), "INVALID INSTRUCTION CODE");
}

TEST_F(SymbolicRow, AJumpBeforeTheListStartIsAnInvalidCode) {
  // GOTO at position 3 with its operand at 4: 4 - 5 is no position of the list.
  EXPECT_EQ(run(x().op(kOpGoto, -5)), kSymRowUndecided);
  ASSERT_FALSE(host.screen.empty());
  EXPECT_EQ(host.screen.back(), "INVALID INSTRUCTION CODE");
}

TEST_F(SymbolicRow, ClassesCombineOverManyOperands) {
  // The last four fields are the expected combined class, the largest and smallest operand class,
  // and the flag. No operands give 0 and 100 as the extremes. Combining 3, 2 and 1 gives 4, which
  // is above the largest operand, so the result isn't simply the maximum.
  struct Combination {
    std::vector<int32_t> classes;
    int32_t cls, largest, smallest, involves;
  };
  const std::vector<Combination> cases = {
      {{}, 0, 0, 100, 0},   {{1, 1}, 1, 1, 1, 0}, {{3, 1}, 3, 3, 1, 1}, {{3, 2, 1}, 4, 3, 1, 1},
      {{5, 2}, 5, 5, 2, 1}, {{2, 6}, 6, 6, 2, 0}, {{0, 1}, 1, 1, 0, 0},
  };
  for (const Combination &c : cases) {
    const auto n = static_cast<int32_t>(c.classes.size());
    // Preset to -1, which no case expects, so an output that SYMCLS leaves unwritten fails the
    // comparison.
    int32_t largest = -1;
    int32_t smallest = -1;
    int32_t flag = -1;
    EXPECT_EQ(SYMCLS(e.tpo, &n, &n, c.classes.data(), &largest, &smallest, &flag), c.cls);
    EXPECT_EQ(largest, c.largest);
    EXPECT_EQ(smallest, c.smallest);
    EXPECT_EQ(flag, c.involves);
  }
  // 9 is not a class. SYMCLS answers with the undefined class and reports the stack on the screen.
  const std::vector<int32_t> corrupt = {1, 9};
  const int32_t n = 2;
  int32_t largest = 0;
  int32_t smallest = 0;
  int32_t flag = 0;
  EXPECT_EQ(SYMCLS(e.tpo, &n, &n, corrupt.data(), &largest, &smallest, &flag), kSymUndefined);
  ASSERT_FALSE(host.screen.empty());
  EXPECT_EQ(host.screen.back(), "CORRUPT SYMBOLIC STACK");
}

}  // namespace
