// The row-writing toolkit: pushes, number and variable tables, row closing, copying and blanking
// code, reading number operands, the growth rules with their 32-bit limits, and the opcode,
// status and numeric predicates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "model/nlp_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Copies the words from position from up to code_len, so a comparison sees only what was written
// after a remembered position, and later growth of the list cannot affect the copy.
std::vector<int32_t> words(const InstructionList *list, int32_t from = 0) {
  return {list->code + from, list->code + list->code_len};
}

// Gives each test a fresh instruction list and zeroed number and variable tables. The table arrays
// are allocated by the calls under test and released here with std::free, which accepts null for
// tables a test never used.
struct ListFixture : ::testing::Test {
  void SetUp() override { ASSERT_EQ(loadnlp_init_instruction_list(&list, 2), 0); }
  void TearDown() override {
    loadnlp_free_instruction_list(&list);
    std::free(numbers.values);
    std::free(vars.index_map);
    std::free(vars.lower);
    std::free(vars.upper);
    std::free(vars.start);
    std::free(vars.types);
  }
  InstructionList *list = nullptr;
  NumberTable numbers{};
  NlpVarTable vars{};
};

// An operand is written only if the opcode takes one: the 99 given with EP_PLUS is dropped. For
// the two refused opcodes the opcode word is already in the list when the error comes back, so a
// caller that gets this error has a partial instruction to deal with.
TEST_F(ListFixture, PushesWriteTheOpcodeWithItsOperandWords) {
  const struct {
    int32_t opcode, operand;
    std::vector<int32_t> written;
    int rc;
  } cases[] = {
      {EP_PUSH_VAR, 7, {EP_PUSH_VAR, 7}, 0},
      {EP_PLUS, 99, {EP_PLUS}, 0},
      {EP_SUM, 3, {EP_SUM, 3}, 0},
      {EP_SUMPROD, 2, {EP_SUMPROD}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {EP_VLOOKUP, 2, {EP_VLOOKUP}, ZKERR_INSTRUCT_SYNTAX_ERROR},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opcode);
    // The list keeps growing across the cases, so each one compares only the words after its own
    // start.
    const int32_t at = list->code_len;
    EXPECT_EQ(linearz_push_op(list, c.opcode, c.operand), c.rc);
    EXPECT_EQ(words(list, at), c.written);
    WorkCode work{};
    // The vector form has to write the same words and return the same code as the list form. It
    // starts from an empty WorkCode, whose words the test frees itself.
    EXPECT_EQ(linearz_push_op_vector(&work, c.opcode, c.operand), c.rc);
    EXPECT_EQ(std::vector<int32_t>(work.words, work.words + work.count), c.written);
    std::free(work.words);
  }
}

// 1, -1 and 0 come back as special codes and leave the table unchanged; negative zero counts as
// zero. 1e30 gets a normal entry, although kNumInfinity stands for the same value.
TEST_F(ListFixture, NumbersGetSpecialCodesOnlyThroughTheOperandForm) {
  const struct {
    double value;
    int32_t operand;  // -100: a new table entry
  } cases[] = {{1.0, kNumOne},   {-1.0, kNumMinusOne}, {0.0, kNumZero},
               {-0.0, kNumZero}, {2.0, -100},          {1e30, -100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    const int32_t count = numbers.count, added = numbers.count_added;
    // A marker that is neither a special code nor a table index here, so a call that failed to
    // write the operand would be noticed.
    int32_t operand = 12345;
    ASSERT_EQ(linearz_add_number(&numbers, c.value, &operand), 0);
    if (c.operand == -100) {
      EXPECT_EQ(operand, count);
      EXPECT_EQ(numbers.count, count + 1);
      EXPECT_EQ(numbers.count_added, added + 1);
      EXPECT_EQ(numbers.values[count], c.value);
    } else {
      EXPECT_EQ(operand, c.operand);
      EXPECT_EQ(numbers.count, count);
    }
  }
  // Without an operand, and through a push, even 1 becomes a table entry.
  const int32_t count = numbers.count;
  // The two new entries sit at count and count + 1. The loop above added 2.0 and 1e30 as entries 0
  // and 1, so these are 2 and 3, and the pushed operand is 3.
  ASSERT_EQ(linearz_add_number(&numbers, 1.0, nullptr), 0);
  ASSERT_EQ(linearz_push_number(list, &numbers, 1.0), 0);
  EXPECT_EQ(numbers.count, count + 2);
  EXPECT_EQ(words(list), (std::vector<int32_t>{EP_PUSH_NUM, count + 1}));
}

// The loop fills the table until count + 1 reaches the capacity, so that the next number has to
// grow it. The k == 0 part forces the first addition, since an empty table has capacity 0 and
// would end the loop at once.
TEST_F(ListFixture, ARefusedNumberLeavesTableAndOperandAlone) {
  // An operand of -1 would read as big M: a table that cannot grow gives 2001 and no operand.
  for (int32_t k = 0; numbers.count + 1 < numbers.capacity || k == 0; ++k)
    ASSERT_EQ(linearz_add_number(&numbers, 2.0 + k, nullptr), 0);
  const int32_t count = numbers.count, capacity = numbers.capacity;
  int32_t operand = 77;
  {
    // The block keeps the refusing heap limited to this one call.
    RefusingHeap heap(1);
    EXPECT_EQ(linearz_add_number(&numbers, 5.0, &operand), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(operand, 77);
  EXPECT_EQ(numbers.count, count);
  EXPECT_EQ(numbers.capacity, capacity);
}

// The map entry of auxiliary variable i is -(i + 1). The start value is the middle of the bounds:
// (0 + 1) / 2 = 0.5 and (-4 + 2) / 2 = -1. Only the 'B' variable raises n_intvar, while both raise
// num_aux.
TEST_F(ListFixture, AuxiliaryVariablesCountDownTheIndexMap) {
  int32_t first = -1, second = -1;
  ASSERT_EQ(linearz_add_variable(&vars, 0, 1, 'B', &first), 0);
  ASSERT_EQ(linearz_add_variable(&vars, -4, 2, 'C', &second), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(vars.index_map[0], -1);
  EXPECT_EQ(vars.index_map[1], -2);
  EXPECT_EQ(vars.start[0], 0.5);
  EXPECT_EQ(vars.start[1], -1.0);
  EXPECT_EQ(vars.n_intvar, 1);
  EXPECT_EQ(vars.num_aux, 2);
  EXPECT_EQ(vars.types[0], 'B');
}

TEST_F(ListFixture, ClosingRowsRecordsTheirRangesAndGrowsTheRowArrays) {
  ASSERT_EQ(linearz_push_op(list, EP_PUSH_VAR, 0), 0);
  ASSERT_EQ(linearz_end_row(list, 'G'), 0);
  ASSERT_EQ(linearz_end_row(list, 'E'), 0);  // no words since: an empty row
  for (int k = 0; k < 10; ++k) ASSERT_EQ(linearz_end_row(list, 'L'), 0);
  EXPECT_EQ(list->num_rows, 12);
  EXPECT_EQ(list->rows_closed, 12);
  // Twelve rows need thirteen slots, because row_begin also holds the start of the row that comes
  // next.
  EXPECT_GE(list->row_capacity, 13);
  EXPECT_EQ(list->row_len[0], 2);
  EXPECT_EQ(list->row_type[0], 'G');
  EXPECT_EQ(list->row_begin[1], 2);
  EXPECT_EQ(list->row_end[1], 2);
  EXPECT_EQ(list->row_len[1], 0);
  // Only the first row has words, so the next row still begins at word 2 after eleven empty rows.
  EXPECT_EQ(list->row_begin[12], 2);
}

// The source has two complete instructions in words 0 to 5, then EP_VLOOKUP at word 6. The copy
// keeps those six words and stops with an error, so the EP_PLUS behind it is not copied either.
// Source and target are the same list, so the copy must also work while the list it reads from is
// growing.
TEST_F(ListFixture, CopyingStopsBeforeAnOperatorOfTwoOperandWords) {
  const int32_t source[] = {EP_PUSH_VAR, 1, EP_VPUSH_NUM, 2, -6, -7, EP_VLOOKUP, 1, 0, EP_PLUS};
  ASSERT_EQ(linearz_append_code(source, list, 0, 10), 0);
  EXPECT_EQ(linearz_copy_code(list, list, 0, 10), ZKERR_INSTRUCT_SYNTAX_ERROR);
  const std::vector<int32_t> copied(list->code + 10, list->code + list->code_len);
  EXPECT_EQ(copied, (std::vector<int32_t>{EP_PUSH_VAR, 1, EP_VPUSH_NUM, 2, -6, -7}));
  linearz_blank_code(list, 0, 2);
  // Blanking the same two words again adds to num_blank again, giving 4. The counter sums the
  // lengths of the calls, not the number of distinct blank words.
  linearz_blank_code(list, 0, 2);
  EXPECT_EQ(list->num_blank, 4);
  EXPECT_EQ(list->code[0], EP_NO_OP);
}

// Growth starts when no more than three words are free: length 49997 of 50000 grows, 49996 does
// not. Below 100000 words the capacity doubles, from there on it rises by a tenth, and an empty
// list starts with 16.
TEST(RowWritingGrowth, CodeGrowsByTenPercentFromOneHundredThousandWords) {
  const struct {
    int32_t capacity, length, grown;
  } cases[] = {{100000, 99997, 110000}, {50000, 49997, 100000}, {50000, 49996, 50000}, {0, 0, 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.capacity);
    InstructionList list{};
    // With capacity 0 the code pointer stays null, and the push has to make the first allocation.
    if (c.capacity > 0) {
      ASSERT_EQ(mem_alloc_ints(&list.code, c.capacity, nullptr, 0), 0);
    }
    list.code_capacity = c.capacity;
    list.code_len = c.length;
    ASSERT_EQ(linearz_push_word(&list, EP_PLUS), 0);
    EXPECT_EQ(list.code_capacity, c.grown);
    std::free(list.code);
  }
}

TEST(RowWritingGrowth, ACapacityPastThe32BitRangeIsRefused) {
  // The array itself is never touched: the new capacity is refused before any resize.
  InstructionList list{};
  // A tenth more than 2147483645 is about 2.36e9, beyond the 32-bit range. code is null here, so
  // writing a word before the capacity check would crash.
  list.code_capacity = std::numeric_limits<int32_t>::max() - 2;
  list.code_len = list.code_capacity - 1;
  EXPECT_EQ(linearz_push_word(&list, EP_PLUS), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(linearz_push_op(&list, EP_PLUS, 0), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(list.code_capacity, std::numeric_limits<int32_t>::max() - 2);
}

// Operands from 0 up index the table. Negative ones read the constant block, with -4 giving
// constants[3] and -5 giving constants[4]. One, minus one and zero have codes of their own, with
// values that are not in the block.
TEST(RowWritingNumbers, OperandsReadTheTableOrTheConstantBlock) {
  double values[] = {4.5, -2.0};
  const NumberTable table{2, 2, 0, values};
  const double constants[kConstantBlockSize] = {1e5, 1e-6, 1e30, 1e15, 5e-15};
  const struct {
    int32_t operand;
    double value;
  } cases[] = {{0, 4.5},   {1, -2.0},   {kNumBigM, 1e5}, {kNumDelta, 1e-6},  {kNumInfinity, 1e30},
               {-4, 1e15}, {-5, 5e-15}, {kNumOne, 1},    {kNumMinusOne, -1}, {kNumZero, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(linearz_table_number(&table, constants, c.operand), c.value) << c.operand;
}

TEST(RowWritingPredicates, OpcodeClasses) {
  // nonlinear, linearizable, nonsmooth, pel/peb/pps, propagation special, takes operands.
  const struct {
    // The classes overlap, so a new opcode needs an answer for each predicate: EP_FLOOR is
    // nonlinear, linearizable and nonsmooth at once, whereas EP_ABS is only linearizable. Codes
    // such as 1095 and -1005 must give 0 everywhere.
    int32_t op;
    int nl, lin, ns, pel, special, operands;
  } cases[] = {
      {EP_PLUS, 0, 0, 0, 0, 0, 0},      {EP_MINUS, 0, 0, 0, 0, 0, 0},
      {EP_EXP, 0, 0, 0, 0, 0, 0},       {EP_MULTIPLY, 1, 0, 0, 0, 0, 0},
      {EP_FLOOR, 1, 1, 1, 0, 0, 0},     {EP_INT, 1, 1, 1, 0, 0, 0},
      {EP_ABS, 0, 1, 0, 0, 0, 0},       {EP_IF, 0, 1, 1, 0, 0, 0},
      {EP_ATAN2, 1, 0, 1, 0, 0, 0},     {EP_PEB, 1, 0, 1, 1, 0, 0},
      {EP_PEL, 1, 0, 0, 1, 0, 0},       {EP_SIN, 1, 0, 0, 0, 1, 0},
      {EP_SIGN, 0, 1, 1, 0, 1, 0},      {EP_NORMDENS, 1, 0, 0, 0, 1, 0},
      {EP_USER, 1, 0, 0, 0, 0, 1},      {EP_MULTINV, 1, 0, 0, 0, 0, 1},
      {EP_VAND, 0, 1, 1, 0, 0, 1},      {EP_SUMPROD, 0, 0, 0, 0, 0, 1},
      {EP_VPUSH_VAR, 0, 0, 0, 0, 0, 0}, {EP_NORMCDF, 1, 0, 0, 0, 0, 0},
      {-1003, 0, 1, 0, 0, 0, 0},        {EP_NO_OP, 0, 0, 0, 0, 0, 0},
      {-1005, 0, 0, 0, 0, 0, 0},        {1095, 0, 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(linearz_is_nonlinear_op(c.op), c.nl);
    EXPECT_EQ(linearz_is_linearizable_op(c.op), c.lin);
    EXPECT_EQ(linearz_is_nonsmooth_op(c.op), c.ns);
    EXPECT_EQ(linearz_is_pel_peb_pps(c.op), c.pel);
    EXPECT_EQ(linearz_is_prop_special_op(c.op), c.special);
    EXPECT_EQ(linearz_takes_operands(c.op), c.operands);
  }
}

TEST(RowWritingPredicates, StatusesAndSoftStops) {
  // optimal, has point, optimal or local, decided
  const struct {
    // In this table each class lies inside the next: optimal, optimal or local, has a point,
    // decided. Status 8 is local without being optimal, 5 and 7 only have a point, 3 and 9 are
    // decided without one, and 0 and 4 are undecided.
    int status, opt, point, local, decided;
  } statuses[] = {{1, 1, 1, 1, 1}, {2, 1, 1, 1, 1}, {3, 0, 0, 0, 1},
                  {4, 0, 0, 0, 0}, {5, 0, 1, 0, 1}, {7, 0, 1, 0, 1},
                  {8, 0, 1, 1, 1}, {9, 0, 0, 0, 1}, {0, 0, 0, 0, 0}};
  for (const auto &s : statuses) {
    SCOPED_TRACE(s.status);
    EXPECT_EQ(linearz_status_optimal(s.status), s.opt);
    EXPECT_EQ(linearz_status_has_point(s.status), s.point);
    EXPECT_EQ(linearz_status_opt_or_local(s.status), s.local);
    EXPECT_EQ(linearz_status_decided(s.status), s.decided);
  }
  // Success counts as a soft stop too. The codes are not one range: 2020 lies between accepted
  // ones and is refused.
  for (int code : {0, 2016, 2017, 2018, 2019, 2021, 2037, 2038, 2039})
    EXPECT_EQ(linearz_is_soft_stop(code), 1) << code;
  for (int code : {2001, 2020, 2023, 2067, -1}) EXPECT_EQ(linearz_is_soft_stop(code), 0) << code;
  // 'I' and 'B' contribute one each and 'C' nothing.
  EXPECT_EQ(linearz_is_int_type('I') + linearz_is_int_type('B') + linearz_is_int_type('C'), 2);
}

TEST(RowWritingPredicates, NumericHelpers) {
  const struct {
    // A value within tol of an integer snaps to it; otherwise it is rounded down. So 2.5 gives 2
    // and -2.5 gives -3, while -3.00000000001 gives -3 instead of the -4 that rounding down alone
    // would give.
    double x, tol, rounded;
  } roundings[] = {{2.99999999995, 1e-10, 3},   {2.5, 1e-10, 2}, {-2.5, 1e-10, -3},
                   {-3.00000000001, 1e-10, -3}, {7.0, 1e-10, 7}, {-0.2, 0.3, 0}};
  for (const auto &r : roundings) EXPECT_EQ(linearz_round_tol(r.x, r.tol), r.rounded) << r.x;
  // Values outside the 32-bit range are held at its ends, since a direct conversion would be
  // undefined.
  EXPECT_EQ(linearz_round_int(3e9), 2147483647);
  EXPECT_EQ(linearz_round_int(4.99999999999), 5);
  EXPECT_EQ(linearz_round_int(-3e9), std::numeric_limits<int32_t>::min());
  double a = 2e30, b = -5e31, c = 3.0;
  // A null pointer has to be accepted. The cast is needed because all elements of the braced list
  // must have the same type.
  for (double *v : {&a, &b, &c, static_cast<double *>(nullptr)}) linearz_clamp_inf(v);
  EXPECT_EQ(a, 1e30);
  EXPECT_EQ(b, -1e30);
  EXPECT_EQ(c, 3.0);
  // The absolute value is tested, so -2 is within 1 to 10, and the lower limit itself counts as
  // inside. NaN and both infinities must be outside.
  const struct {
    double a;
    int within;
  } magnitudes[] = {{2.0, 1}, {-2.0, 1},     {0.5, 0},       {20.0, 0},
                    {NAN, 0}, {INFINITY, 0}, {-INFINITY, 0}, {1.0, 1}};
  for (const auto &m : magnitudes)
    EXPECT_EQ(linearz_magnitude_within(m.a, 1.0, 10.0), m.within) << m.a;
}

}  // namespace
