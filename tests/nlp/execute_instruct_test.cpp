// The instruction interpreter: values and domain faults of the elementary operators, one-variable
// derivatives against central differences, the structure pass (constants, term chains, row
// kinds, quadratic chains), sums, IF, and the refusals of the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/string_table.h"
#include "nlp/term_chains.h"
#include "tests/support/nlp_fixture.h"

namespace {

// Loads short rows of postfix words into one small model and runs them through ZKexecuteInstruct,
// whose first number picks the pass: 0 splits a row into a constant and term chains, 1 gives a
// value or a derivative, 2 a value with the derivative in one variable, and -2 a whole dense
// gradient. The fixture swaps the single row of list 1 between runs, so one loaded model serves a
// table of cases. The structure pass leaves its chains in slot 0, built from nodes of a pool
// shared by all runs. They must be read first and released afterwards, or the free-node counts no
// longer match.
constexpr int NUM = EP_PUSH_NUM, VAR = EP_PUSH_VAR;

// Numbers: 0 -> 2, 1 -> 3, 2 -> 5, 3 -> 0, 4 -> -4, 5 -> 1, 6 -> 710, 7 -> -7, 8 -> 1 + 4e-15,
// 9 -> 1 + 6e-15, 10 -> 1 + 1e-14, 11 -> 7, 12 -> 4, 13 -> -1, 14 -> 2.5, 15 -> -0.1, 16 -> 8,
// 17 -> 3.14159, 18 -> 20, 19 -> 0.5, 20 -> -2, 21 -> -2.5, 22 -> 2.9999999999999996,
// 23 -> 0.1, 24 -> 110, 25 -> 121, 26 -> 2e99, 27 -> 3e99, 28 -> 6, 29 -> -5e99, 30 -> 10,
// 31 -> 30, 32 -> 0.3, 33 -> 0.4, 34 -> 0.25.
const std::vector<double> kNumbers = {2,
                                      3,
                                      5,
                                      0,
                                      -4,
                                      1,
                                      710,
                                      -7,
                                      1 + 4e-15,
                                      1 + 6e-15,
                                      1 + 1e-14,
                                      7,
                                      4,
                                      -1,
                                      2.5,
                                      -0.1,
                                      8,
                                      3.14159,
                                      20,
                                      0.5,
                                      -2,
                                      -2.5,
                                      2.9999999999999996,
                                      0.1,
                                      110,
                                      121,
                                      2e99,
                                      3e99,
                                      6,
                                      -5e99,
                                      10,
                                      30,
                                      0.3,
                                      0.4,
                                      0.25};

class ExecuteInstructTest : public NlpModelFixture {
 protected:
  // Leaves a model of three variables with an objective in list 0, one constraint in list 1 and a
  // term pool that already exists with its nodes free. Tests that compare free_nodes() before and
  // after a run depend on that starting state.
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    // Variable codes 0 to 2 are therefore valid. The refusal test uses 3 as the first one out of
    // range, and dense gradients need room for three values.
    m.num_vars = 3;
    m.numbers = kNumbers;
    m.objective({VAR, 0});
    // This row is only a placeholder that brings list 1 into being; set_row() overwrites it before
    // a test runs its own code.
    m.constraint('L', {VAR, 1});
    ASSERT_EQ(m.load(model), 0);
    // The first structure pass makes the term pool; its chain goes back at once.
    double constant = 0;
    // The third argument is the list, here 0 for the objective, and the fourth is the row in it.
    // The pass looks at the code alone, so it takes no point and no bounds.
    ASSERT_EQ(ZKexecuteInstruct(model, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, &constant,
                                nullptr, nullptr, nullptr),
              0);
    executenlp_release_chain(model->nlp_code->linear_head.data[0], &model->nlp_code->term_pool);
  }
  // Makes `words` the only constraint row.
  void set_row(const std::vector<int> &words) {
    // Both counts go back to 0 before the append, so the new row is row 0 and its code replaces
    // the old. Calls that follow can name list 1, row 0 whatever ran before. The reservation asks
    // for one word more than the code has, so even the empty row of the refusal test asks for a
    // word.
    InstructionList *list = model->nlp_code->lists[1];
    list->num_rows = 0;
    list->code_len = 0;
    ASSERT_EQ(loadnlp_reserve_list(list, 1, static_cast<int64_t>(words.size()) + 1), 0);
    loadnlp_append_row(list, 'L', words.data(), static_cast<int32_t>(words.size()));
  }
  // Replaces the row, then evaluates it at x in pass 1 with no derivative asked for. The return
  // code is handed on unchecked because many cases expect 11, and in those cases *v is still
  // written and compared.
  int value(const std::vector<int> &words, const std::vector<double> &x, double *v) {
    set_row(words);
    return ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, v, nullptr,
                             nullptr, nullptr);
  }
  // Replaces the row, then runs pass 0, which needs no point and puts the row's constant part
  // where pass 1 puts the value. The linear terms stay behind in slot 0, so a caller reads them
  // with slot0_chain() and then gives the nodes back.
  int structure(const std::vector<int> &words, double *constant) {
    set_row(words);
    return ZKexecuteInstruct(model, 0, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr, constant, nullptr,
                             nullptr, nullptr);
  }
  // Follows the node indices from the head of slot 0 until a negative index ends the chain. The
  // terms are collected in a map, so the order of the nodes does not matter to the comparison, and
  // an empty chain gives an empty map. The nodes are only read here; releasing them is left to the
  // caller.
  std::map<int, double> slot0_chain(bool *any_nonlinear = nullptr) {
    const DerivTermPool &p = model->nlp_code->term_pool;
    std::map<int, double> terms;
    for (int32_t n = model->nlp_code->linear_head.data[0]; n >= 0; n = p.next[n]) {
      terms[p.var[n]] = p.coef[n];
      if (any_nonlinear && p.inner[n]) *any_nonlinear = true;
    }
    return terms;
  }
  // The kind is a result of the structure pass, so it describes the current row only after
  // structure() has returned 0 for it.
  int row_kind() const { return model->nlp_code->lists[1]->row_kind[0]; }
  // Counts the nodes on the pool's free list. Taken before a structure pass and again after its
  // chains are released, the two counts must be equal; a node that was neither released nor reused
  // would make the second one smaller.
  int free_nodes() const {
    int count = 0;
    const DerivTermPool &p = model->nlp_code->term_pool;
    for (int32_t n = p.free_head; n >= 0; n = p.next[n]) ++count;
    return count;
  }
};

// One row of code with its expected value and return code. Code 11 marks a domain fault and still
// comes with a value to compare, whereas the string test below reads the expected value only where
// rc is 0.
struct ValueCase {
  const char *name;
  std::vector<int> words;
  double expected;
  int rc;
};

// A result at the limit and a fault are different things here: 1/0 gives 1e30 with code 0, while
// sqrt(-4) gives the same 1e30 with code 11. The fault belongs to the final result and not to a
// step on the way, so sqrt(-4) * 0 ends as 0 with code 0, and an if reports 11 when the branch it
// takes is the faulty one.
TEST_F(ExecuteInstructTest, ValuesAndDomainFaultsOfTheOperators) {
  // The words are postfix, and NUM k pushes kNumbers[k]: {NUM, 11, NUM, 1, EP_MOD} pushes 7 and 3
  // and leaves 1. Operators over a list carry their count after the code, as in EP_SUM, 3.
  // Reordering kNumbers would change the meaning of all these rows. Some results by hand:
  // npv(0.1,110,121) is 110/1.1 + 121/1.21 = 200, triainv(0.25,0,1,2) is sqrt(0.25 * 2 * 1), and
  // phg(4,2,2,0) is 1 of the 6 ways to draw 2 from 4.
  const std::vector<ValueCase> cases = {
      {"1/0", {NUM, 5, NUM, 3, EP_DIVIDE}, 1e30, 0},
      {"-1/0", {NUM, 13, NUM, 3, EP_DIVIDE}, -1e30, 0},
      {"0/0", {NUM, 3, NUM, 3, EP_DIVIDE}, 1e30, 0},
      {"sqrt(-4)", {NUM, 4, EP_SQRT}, 1e30, 11},
      {"log(0)", {NUM, 3, EP_LOG}, -1e30, 0},
      {"ln(-4)", {NUM, 4, EP_LN}, 1e30, 11},
      {"exp(710)", {NUM, 6, EP_EXP}, 1.7976931348623157e308, 11},
      {"mod(7,3)", {NUM, 11, NUM, 1, EP_MOD}, 1, 0},
      {"mod(-7,3)", {NUM, 7, NUM, 1, EP_MOD}, -1, 0},
      {"mod(7,0)", {NUM, 11, NUM, 3, EP_MOD}, 1e30, 11},
      {"wrap(7,3)", {NUM, 11, NUM, 1, EP_WRAP}, 1, 0},
      {"wrap(3,3)", {NUM, 1, NUM, 1, EP_WRAP}, 3, 0},
      {"wrap(4,3)", {NUM, 12, NUM, 1, EP_WRAP}, 1, 0},
      {"atan2(0,1)", {NUM, 3, NUM, 5, EP_ATAN2}, M_PI / 2, 0},
      {"atan2(0,0)", {NUM, 3, NUM, 3, EP_ATAN2}, 1e30, 11},
      {"equal(1,1+4e-15)", {NUM, 5, NUM, 8, EP_EQUAL}, 1, 0},
      {"gtoreq(1,1+6e-15)", {NUM, 5, NUM, 9, EP_GTOREQ}, 0, 0},
      {"ltoreq(1+6e-15,1)", {NUM, 9, NUM, 5, EP_LTOREQ}, 1, 0},
      {"lthan(1,1+1e-14)", {NUM, 5, NUM, 10, EP_LTHAN}, 0, 0},
      {"not(0)", {NUM, 3, EP_NOT}, 1, 0},
      {"sign(-4)", {NUM, 4, EP_SIGN}, -1, 0},
      {"asin(2)", {NUM, 0, EP_ASIN}, 1e30, 11},
      {"0^0", {NUM, 3, NUM, 3, EP_POWER}, 1e30, 11},
      {"(-4)^2.5", {NUM, 4, NUM, 14, EP_POWER}, 1e30, 11},
      {"(-4)^3", {NUM, 4, NUM, 1, EP_POWER}, -64, 0},
      {"fpa(0,5)", {NUM, 3, NUM, 2, EP_FPA}, 5, 0},
      {"fpl(0,5)", {NUM, 3, NUM, 2, EP_FPL}, 1, 0},
      {"fpa(-0.1,5)", {NUM, 15, NUM, 2, EP_FPA}, 1e30, 11},
      {"percent(5)", {NUM, 2, EP_PERCENT}, 0.05, 0},
      {"sqrt(-4)*0 clears the fault", {NUM, 4, EP_SQRT, NUM, 3, EP_MULTIPLY}, 0, 0},
      {"push of 1e30", {NUM, -3}, 1e30, 11},
      {"1e30 pushed, then a sum", {NUM, -3, NUM, 0, EP_PLUS}, 1e30, 11},
      {"2 * 1e30 pushed", {NUM, 0, NUM, -3, EP_MULTIPLY}, 2e30, 11},
      {"if(0,2,3)", {NUM, 3, NUM, 0, NUM, 1, EP_IF}, 3, 0},
      {"if(2.5,2,3)", {NUM, 14, NUM, 0, NUM, 1, EP_IF}, 2, 0},
      {"if(nan,2,3)",
       {NUM, 3, NUM, 3, EP_DIVIDE, NUM, 3, EP_MULTIPLY, NUM, 0, NUM, 1, EP_IF},
       3,
       0},
      {"if(0,2,sqrt(-4))", {NUM, 3, NUM, 0, NUM, 4, EP_SQRT, EP_IF}, 1e30, 11},
      {"sum(2,3,5)", {NUM, 0, NUM, 1, NUM, 2, EP_SUM, 3}, 10, 0},
      {"pi", {EP_PI}, M_PI, 0},
      {"no-op skipped", {NUM, 0, EP_NO_OP, EP_NEGATE}, -2, 0},
      {"sqr(-4)", {NUM, 4, EP_SQR}, 16, 0},
      {"logb(8,2)", {NUM, 16, NUM, 0, EP_LOGB}, 3, 0},
      {"logb(8,1)", {NUM, 16, NUM, 5, EP_LOGB}, 1e30, 11},
      {"logb(-4,2)", {NUM, 4, NUM, 0, EP_LOGB}, 1e30, 11},
      {"trunc(3.14159,2)", {NUM, 17, NUM, 0, EP_TRUNC}, 3.14, 0},
      {"trunc(3.14159,20) keeps 14 digits", {NUM, 17, NUM, 18, EP_TRUNC}, 3.14159, 0},
      {"trunc(-2.5,0)", {NUM, 21, NUM, 3, EP_TRUNC}, -2, 0},
      {"acosh(0.5)", {NUM, 19, EP_ACOSH}, 1e30, 11},
      {"atanh(2)", {NUM, 0, EP_ATANH}, 1e30, 11},
      {"atanh(-1)", {NUM, 13, EP_ATANH}, -1e30, 0},
      {"lnx(0)", {NUM, 3, EP_LNX}, 0, 0},
      {"logx(-4)", {NUM, 4, EP_LOGX}, 1e30, 11},
      {"int(-2) is -2", {NUM, 20, EP_INT}, -2, 0},
      {"int(-2.5)", {NUM, 21, EP_INT}, -3, 0},
      {"int(2.5)", {NUM, 14, EP_INT}, 2, 0},
      {"int(2.9999999999999996)", {NUM, 22, EP_INT}, 3, 0},
      {"lgm(0)", {NUM, 3, EP_LGM}, 1e30, 11},
      {"normsinv(0.5)", {NUM, 19, EP_NORMSINV}, 0, 0},
      {"normsinv(2)", {NUM, 0, EP_NORMSINV}, 1e30, 11},
      {"pel(-4,2)", {NUM, 4, NUM, 0, EP_PEL}, 1e30, 11},
      {"pel(2,0)", {NUM, 0, NUM, 3, EP_PEL}, 1, 0},
      {"peb(7,5), load above the servers", {NUM, 11, NUM, 2, EP_PEB}, 1, 0},
      {"pps(-4,2)", {NUM, 4, NUM, 0, EP_PPS}, 1e30, 11},
      {"ppl(2,-1)", {NUM, 0, NUM, 13, EP_PPL}, 1e30, 11},
      {"ptd(0.5,2): a penalty below 0", {NUM, 19, NUM, 0, EP_PTD}, 1e30, 11},
      {"expoinv(2,3)", {NUM, 0, NUM, 1, EP_EXPOINV}, 1e30, 11},
      {"expoinv(0.5,2)", {NUM, 19, NUM, 0, EP_EXPOINV}, 2 * std::log(2.0), 0},
      {"avg(1,2,3,6)", {NUM, 5, NUM, 0, NUM, 1, NUM, 28, EP_AVG, 4}, 3, 0},
      {"min(2e99,3e99)", {NUM, 26, NUM, 27, EP_MIN, 2}, 1e99, 0},
      {"max(-5e99,-5e99)", {NUM, 29, NUM, 29, EP_MAX, 2}, -1e99, 0},
      {"max(2) has no effect", {NUM, 0, EP_MAX, 1}, 2, 0},
      {"min(3,1,2)", {NUM, 1, NUM, 5, NUM, 0, EP_MIN, 3}, 1, 0},
      {"npv(0.1,110,121)", {NUM, 23, NUM, 24, NUM, 25, EP_NPV, 3}, 200, 0},
      {"sumprod((1,2,3),(4,5,6))",
       {NUM, 5, NUM, 0, NUM, 1, NUM, 12, NUM, 2, NUM, 28, EP_SUMPROD, 3, 2},
       32,
       0},
      {"vmult(2,3,5)", {NUM, 0, NUM, 1, NUM, 2, EP_VMULT, 3}, 30, 0},
      {"vand(2,3,0)", {NUM, 0, NUM, 1, NUM, 3, EP_VAND, 3}, 0, 0},
      {"vor(0,0,5)", {NUM, 3, NUM, 3, NUM, 2, EP_VOR, 3}, 1, 0},
      {"vand(-4) has no effect", {NUM, 4, EP_VAND, 1}, -4, 0},
      {"vpush_num(2,3) summed", {EP_VPUSH_NUM, 2, 0, 1, EP_SUM, 2}, 5, 0},
      {"vpush_num of 1e30", {EP_VPUSH_NUM, 1, -3}, 1e30, 11},
      {"usrcod skipped", {NUM, 0, EP_USRCOD, 77}, 2, 0},
      {"normcdf(0,0,2)", {NUM, 3, NUM, 3, NUM, 0, EP_NORMCDF}, 0.5, 0},
      {"normpdf(0,0,2)", {NUM, 3, NUM, 3, NUM, 0, EP_NORMPDF}, 0.19947114020071635, 0},
      {"norminv(0.5,4,2)", {NUM, 19, NUM, 12, NUM, 0, EP_NORMINV}, 4, 0},
      {"norminv(2,4,2)", {NUM, 0, NUM, 12, NUM, 0, EP_NORMINV}, 1e30, 11},
      {"norminv(0.5,4,-4)", {NUM, 19, NUM, 12, NUM, 4, EP_NORMINV}, 1e30, 11},
      {"unifinv(0.25,2,6)", {NUM, 34, NUM, 0, NUM, 28, EP_UNIFINV}, 3, 0},
      {"unifinv(0.25,6,2)", {NUM, 34, NUM, 28, NUM, 0, EP_UNIFINV}, 1e30, 11},
      {"triainv(0.5,0,1,2)", {NUM, 19, NUM, 3, NUM, 5, NUM, 0, EP_TRIAINV}, 1, 0},
      {"triainv(0.25,0,1,2)", {NUM, 34, NUM, 3, NUM, 5, NUM, 0, EP_TRIAINV}, std::sqrt(0.5), 0},
      {"triainv(0.5,0,3,2)", {NUM, 19, NUM, 3, NUM, 1, NUM, 0, EP_TRIAINV}, 1e30, 11},
      {"multinv(0.5,(0.3,0.3,0.4),(10,20,30))",
       {NUM, 19, NUM, 32, NUM, 32, NUM, 33, NUM, 30, NUM, 18, NUM, 31, EP_MULTINV, 7},
       20,
       0},
      {"pbn(0.5,2,1)", {NUM, 19, NUM, 0, NUM, 5, EP_PBN}, 0.75, 0},
      {"pfd(0.5,2,1): degrees below 1", {NUM, 19, NUM, 0, NUM, 5, EP_PFD}, 1e30, 11},
      {"pfd(2,2,1)", {NUM, 0, NUM, 0, NUM, 5, EP_PFD}, 0.5, 0},
      {"pfs(1,4,3): no queue", {NUM, 5, NUM, 12, NUM, 1, EP_PFS}, 0.75, 0},
      {"pfs(-1,4,3)", {NUM, 13, NUM, 12, NUM, 1, EP_PFS}, 1e30, 11},
      {"phg(4,2,2,0)", {NUM, 12, NUM, 0, NUM, 0, NUM, 3, EP_PHG}, 1.0 / 6, 0},
      {"phg(4,2,5,0): a sample above the population",
       {NUM, 12, NUM, 0, NUM, 2, NUM, 3, EP_PHG},
       1e30,
       11},
      {"multinv(2,...)",
       {NUM, 0, NUM, 32, NUM, 32, NUM, 33, NUM, 30, NUM, 18, NUM, 31, EP_MULTINV, 7},
       1e30,
       11},
      {"sumif(2,(1,2,2),(5,6,7))",
       {NUM, 0, NUM, 5, NUM, 0, NUM, 0, NUM, 2, NUM, 28, NUM, 11, EP_SUMIF, 3},
       13,
       0},
      {"sumif(4,(1,2,2),(5,6,7))",
       {NUM, 12, NUM, 5, NUM, 0, NUM, 0, NUM, 2, NUM, 28, NUM, 11, EP_SUMIF, 3},
       0,
       0},
      {"vlookup(2,(1,2,2),(10,20,30),0)",
       {NUM, 0, NUM, 5, NUM, 0, NUM, 0, NUM, 30, NUM, 18, NUM, 31, EP_VLOOKUP, 3, 0},
       20,
       0},
      {"vlookup(4,(1,2,2),(10,20,30),0)",
       {NUM, 12, NUM, 5, NUM, 0, NUM, 0, NUM, 30, NUM, 18, NUM, 31, EP_VLOOKUP, 3, 0},
       1e30,
       11},
      {"vlookup(2.5,(1,2,3),(10,20,30),1)",
       {NUM, 14, NUM, 5, NUM, 0, NUM, 1, NUM, 30, NUM, 18, NUM, 31, EP_VLOOKUP, 3, 1},
       20,
       0},
      {"vlookup(0.5,(1,2,3),(10,20,30),1)",
       {NUM, 19, NUM, 5, NUM, 0, NUM, 1, NUM, 30, NUM, 18, NUM, 31, EP_VLOOKUP, 3, 1},
       1e30,
       11},
      {"vlookup(5,(1,2,3),(10,20,30),1)",
       {NUM, 2, NUM, 5, NUM, 0, NUM, 1, NUM, 30, NUM, 18, NUM, 31, EP_VLOOKUP, 3, 1},
       30,
       0},
  };
  // The rows of the table push numbers only, so the point has no influence on them; it is passed
  // because pass 1 takes one.
  const std::vector<double> x = {0, 0, 0};
  for (const ValueCase &c : cases) {
    double v = 0;
    // Neighbouring cases pin down rules that are easily broken. Mod keeps the sign of its first
    // operand (-7 by 3 gives -1), while wrap returns 3 for (3,3) and not 0. Trunc goes towards 0
    // (-2.5 to -2), int goes down (-2.5 to -3), yet 2.9999999999999996 counts as 3. Comparisons
    // allow a small tolerance, so 1 equals 1 + 4e-15. Min starts from 1e99 and max from -1e99,
    // which is why min(2e99,3e99) gives 1e99.
    EXPECT_EQ(value(c.words, x, &v), c.rc) << c.name;
    // The value is compared for faulting cases too, so the 1e30 that stands for a failed operation
    // is part of what is fixed here. The comparison allows a few units in the last place, which
    // the inverse and logarithm cases need.
    EXPECT_DOUBLE_EQ(v, c.expected) << c.name;
  }
  // The slope of the discrete inverse at p = x0 = 0.5 between 10 and 20: (20 - 10) / 0.3.
  set_row({VAR, 0, NUM, 32, NUM, 32, NUM, 33, NUM, 30, NUM, 18, NUM, 31, EP_MULTINV, 7});
  // The running sums of the probabilities are 0.3, 0.6 and 1.0, so 0.5 falls in the second band
  // and the inverse is 20. That band is 0.3 wide and the outcome before it is 10, which gives the
  // two numbers of the slope.
  const std::vector<double> half = {0.5, 0, 0};
  double slope = 0;
  // With the value pointer null and the derivative pointer set, pass 1 delivers the derivative
  // alone, here in variable 0, the fifth argument.
  ASSERT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, half.data(), nullptr, nullptr, nullptr,
                              &slope, nullptr, nullptr),
            0);
  EXPECT_DOUBLE_EQ(slope, 10 / 0.3);
  // A chi-square or binomial with a negative operand, a hypergeometric without successes, stop
  // the run.
  double v = 0;
  EXPECT_EQ(value({NUM, 0, NUM, 4, EP_PCX}, x, &v), 11);
  EXPECT_EQ(value({NUM, 4, NUM, 0, NUM, 5, EP_PBN}, x, &v), 11);
  EXPECT_EQ(value({NUM, 12, NUM, 3, NUM, 0, NUM, 3, EP_PHG}, x, &v), 11);
}

// Each elementary function of x0 against the C library and its derivative against a central
// difference, at random points inside its domain (fixed seed).
TEST_F(ExecuteInstructTest, ElementaryFunctionsMatchTheCLibraryAndTheirDerivatives) {
  // An operator code, the C function it must match and the range the points are drawn from. The
  // ranges keep x - h and x + h inside the domain and away from places where a difference quotient
  // means nothing: sqrt and the logarithms start at 0.1, asin and acos stop at 0.9, tan stays
  // clear of its poles, and abs avoids the corner at 0.
  struct Fn {
    int op;
    double (*f)(double);
    double lo, hi;
  };
  const std::vector<Fn> fns = {{EP_SQRT, std::sqrt, 0.1, 9},    {EP_LOG, std::log10, 0.1, 9},
                               {EP_LN, std::log, 0.1, 9},       {EP_SIN, std::sin, -3, 3},
                               {EP_COS, std::cos, -3, 3},       {EP_TAN, std::tan, -1, 1},
                               {EP_ATAN, std::atan, -3, 3},     {EP_ASIN, std::asin, -0.9, 0.9},
                               {EP_ACOS, std::acos, -0.9, 0.9}, {EP_EXP, std::exp, -3, 3},
                               {EP_ABS, std::fabs, 0.5, 3}};
  std::mt19937 rng(1109);
  for (const Fn &fn : fns) {
    std::uniform_real_distribution<double> dist(fn.lo, fn.hi);
    for (int k = 0; k < 5; ++k) {
      std::vector<double> x = {dist(rng), 0, 0};
      set_row({VAR, 0, fn.op});
      double v = 0, d = 0;
      ASSERT_EQ(ZKexecuteInstruct(model, 2, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, &d,
                                  nullptr, nullptr),
                0);
      // The tolerance is relative for large values and absolute for small ones: at exp(3), about
      // 20, it is near 2e-13, and near 0 it is 1e-14.
      EXPECT_NEAR(v, fn.f(x[0]), 1e-14 * (1 + std::fabs(v))) << fn.op << " at " << x[0];
      // A step of 1e-6 balances the two errors of a central difference. The truncation error falls
      // with h squared and the rounding error grows as h shrinks; both stay well below the 1e-6
      // allowed. A much smaller step would let rounding spoil the comparison.
      const double h = 1e-6;
      const double fd = (fn.f(x[0] + h) - fn.f(x[0] - h)) / (2 * h);
      EXPECT_NEAR(d, fd, 1e-6 * (1 + std::fabs(fd))) << fn.op << " at " << x[0];
    }
  }
}

// x ln x and x log10 x fall ever more steeply towards 0, so the stand-in slope at 0 is large and
// negative: a tangent at 0 built from it stays below these convex functions on [0, inf), where a
// positive one would rise above them at once.
TEST_F(ExecuteInstructTest, EntropyProductsSlopeSteeplyDownwardsAtZero) {
  for (const int op : {EP_LNX, EP_LOGX}) {
    // Since log10(t) = ln(t) / ln(10), one scale factor lets both operators share the bound
    // checked below.
    const double scale = op == EP_LOGX ? 1 / std::log(10.0) : 1.0;
    set_row({VAR, 0, op});
    std::vector<double> x = {0, 0, 0};
    // Both results start at values the checks reject, so a call that wrote nothing would be
    // noticed.
    double v = 1, d = 0;
    ASSERT_EQ(ZKexecuteInstruct(model, 2, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, &d,
                                nullptr, nullptr),
              0);
    EXPECT_EQ(v, 0) << op;
    EXPECT_LT(d, -1e10) << op;
    // For t > 0 the condition d * t <= t ln t is the same as d <= ln t, so the smallest t is the
    // hardest. At 1e-300 the logarithm is about -691, which a slope below -1e10 meets with a wide
    // margin. The larger points show that the line also stays below the curve far from 0.
    for (const double t : {1e-300, 1e-12, 1e-6, 0.5, 1.0, 3.0, 1e6})
      EXPECT_LE(v + d * t, t * std::log(t) * scale) << op << " at " << t;
  }
}

// Computes the same gradient in two ways, the dense pass -2 and pass 2 once for each variable, and
// holds both against central differences of a plain C++ version of the row.
TEST_F(ExecuteInstructTest, DerivativesOfCompositeRowsAgreeWithDenseGradient) {
  // x0 * x1 / (1 + x2^2) - atan2(x0, x1) + 3 * x2
  set_row({VAR,      0,        VAR,      1,       EP_MULTIPLY, NUM, 5,           VAR,    2,
           NUM,      0,        EP_POWER, EP_PLUS, EP_DIVIDE,   VAR, 0,           VAR,    1,
           EP_ATAN2, EP_MINUS, NUM,      1,       VAR,         2,   EP_MULTIPLY, EP_PLUS});
  const std::vector<double> x = {0.7, -1.3, 0.4};
  std::vector<double> dense(3);
  double v = 0;
  ASSERT_EQ(ZKexecuteInstruct(model, -2, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v,
                              dense.data(), nullptr, nullptr),
            0);
  // The operands of EP_ATAN2 come in the order x, y, the reverse of std::atan2. The row pushes x0
  // and then x1, so the C++ version must call std::atan2(y[1], y[0]). The value case atan2(0,1) =
  // pi/2 shows the same order.
  auto f = [](std::vector<double> y) {
    return y[0] * y[1] / (1 + y[2] * y[2]) - std::atan2(y[1], y[0]) + 3 * y[2];
  };
  EXPECT_NEAR(v, f(x), 1e-14);
  for (int j = 0; j < 3; ++j) {
    double d = 0;
    ASSERT_EQ(ZKexecuteInstruct(model, 2, 1, 0, j, 0, 0, x.data(), nullptr, nullptr, nullptr, &d,
                                nullptr, nullptr),
              0);
    std::vector<double> up = x, down = x;
    up[j] += 1e-6;
    down[j] -= 1e-6;
    // The difference quotient can only confirm the derivative to about 1e-6. The check after it is
    // much stricter: the two passes must agree with each other to the last few bits, so a change
    // to one rule of differentiation has to be made in both.
    EXPECT_NEAR(d, (f(up) - f(down)) / 2e-6, 1e-6) << j;
    EXPECT_DOUBLE_EQ(dense[j], d) << j;
  }
}

TEST_F(ExecuteInstructTest, IfDerivativeAddsTheConditionSurrogate) {
  // if(x0, x1, x2) at x0 = 1: d/dx0 = (x1 - x2) (O / s^2) exp(-O^2 / (2 s^2)), O = 0.55
  set_row({VAR, 0, VAR, 1, VAR, 2, EP_IF});
  // The condition x0 = 1 is true, so the row takes the value of x1. The two branches differ by 4 -
  // 3 = 1, the factor in front of the surrogate slope.
  const std::vector<double> x = {1, 4, 3};
  double d0 = 0, d1 = 0;
  ASSERT_EQ(ZKexecuteInstruct(model, 2, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, nullptr, &d0,
                              nullptr, nullptr),
            0);
  ASSERT_EQ(ZKexecuteInstruct(model, 2, 1, 0, 1, 0, 0, x.data(), nullptr, nullptr, nullptr, &d1,
                              nullptr, nullptr),
            0);
  EXPECT_NEAR(d0, 1.0 * (0.55 / 0.0025) * std::exp(-0.55 * 0.55 / 0.005), 1e-12);
  // In a variable of the chosen branch the derivative is simply that of the branch, here d x1 / d
  // x1 = 1.
  EXPECT_DOUBLE_EQ(d1, 1.0);
}

TEST_F(ExecuteInstructTest, StructurePassSplitsConstantAndLinearChain) {
  // What the structure pass must find for a row: the constant, the linear terms by variable, the
  // row kind and the return code. For 3x1+2x2-5 that is -5 with {1: 3, 2: 2}. A variable that
  // enters nonlinearly is listed with coefficient 1, as both are in x1*x2. Terms that cancel or
  // are multiplied by 0 vanish from the chain, so x1-x1 leaves nothing, and sin(x0)+x1*0 keeps x0
  // alone.
  struct Case {
    const char *name;
    std::vector<int> words;
    double constant;
    std::map<int, double> chain;
    int kind;
    int rc;
  };
  const std::vector<Case> cases = {
      {"3x1+2x2-5",
       {NUM, 1, VAR, 1, EP_MULTIPLY, NUM, 0, VAR, 2, EP_MULTIPLY, EP_PLUS, NUM, 2, EP_MINUS},
       -5,
       {{2, 2.0}, {1, 3.0}},
       kRowKindLinear,
       0},
      {"x1-x1", {VAR, 1, VAR, 1, EP_MINUS}, 0, {}, kRowKindLinear, 0},
      {"x1/0", {VAR, 1, NUM, 3, EP_DIVIDE}, 0, {{1, 1e30}}, kRowKindLinear, 11},
      {"0/5", {NUM, 3, NUM, 2, EP_DIVIDE}, 0, {}, kRowKindLinear, 0},
      {"2x0*0", {NUM, 0, VAR, 0, EP_MULTIPLY, NUM, 3, EP_MULTIPLY}, 0, {}, kRowKindLinear, 0},
      {"x1^1", {VAR, 1, NUM, 5, EP_POWER}, 0, {{1, 1.0}}, kRowKindLinear, 0},
      {"sum(x1,3,x1)", {VAR, 1, NUM, 1, VAR, 1, EP_SUM, 3}, 3, {{1, 2.0}}, kRowKindLinear, 0},
      {"-(x0)+percent(x2)",
       {VAR, 0, EP_NEGATE, VAR, 2, EP_PERCENT, EP_PLUS},
       0,
       {{2, 0.01}, {0, -1.0}},
       kRowKindLinear,
       0},
      {"if(0,x1,x2+2)",
       {NUM, 3, VAR, 1, VAR, 2, NUM, 0, EP_PLUS, EP_IF},
       2,
       {{2, 1.0}},
       kRowKindLinear,
       0},
      {"x1*x2", {VAR, 1, VAR, 2, EP_MULTIPLY}, 0, {{2, 1.0}, {1, 1.0}}, kRowKindNonlinear, 0},
      {"sin(x0)+x1",
       {VAR, 0, EP_SIN, VAR, 1, EP_PLUS},
       0,
       {{1, 1.0}, {0, 1.0}},
       kRowKindNonlinear,
       0},
      {"sin(x0)+x1*0",
       {VAR, 0, EP_SIN, VAR, 1, NUM, 3, EP_MULTIPLY, EP_PLUS},
       0,
       {{0, 1.0}},
       kRowKindNonlinear,
       0},
      {"exp(710)", {NUM, 6, EP_EXP}, 0, {}, kRowKindLinear, 11},
  };
  for (const Case &c : cases) {
    // Counted before the run, since the pass takes its nodes from the free list.
    const int before = free_nodes();
    double constant = 0;
    const int rc = structure(c.words, &constant);
    EXPECT_EQ(rc, c.rc) << c.name;
    // Only codes 0 and 11 leave a chain worth reading. On another code the expectation above has
    // already failed, and slot 0 is not touched.
    if (rc != 0 && rc != 11) continue;
    // On a fault the constant and the kind are not compared, but the chain still is: x1/0 returns
    // 11 and must leave x1 with the coefficient 1e30.
    if (rc == 0) {
      EXPECT_DOUBLE_EQ(constant, c.constant) << c.name;
      EXPECT_EQ(row_kind(), c.kind) << c.name;
    }
    EXPECT_EQ(slot0_chain(), c.chain) << c.name;
    // This must follow the comparison of the chain and come before the free nodes are counted
    // again. Without it the nodes of one case would stay in use through the next.
    executenlp_release_chain(model->nlp_code->linear_head.data[0], &model->nlp_code->term_pool);
    if (rc == 0) {
      EXPECT_EQ(free_nodes(), before) << c.name;
    }
  }
}

// The quadratic chains are built only after the parameter is set, so this comes before the first
// run. It belongs to the model, which the fixture makes anew for each test.
TEST_F(ExecuteInstructTest, StructurePassBuildsQuadraticChainsWhenAsked) {
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_QUADCHK, 1), 0);
  // Reads the quadratic part of slot 0 as a matrix. The outer chain holds one node per matrix row,
  // whose inner index heads a chain of the entries of that row. Index -1 stands for the constant,
  // so (x1+2)(x1+3) = x1^2 + 5x1 + 6 reads as [1][1] = 1, [-1][1] = 5 and [-1][-1] = 6. A row node
  // with no entries adds nothing to the map.
  auto rows = [&]() {
    std::map<int, std::map<int, double>> q;
    const DerivTermPool &p = model->nlp_code->term_pool;
    for (int32_t r = model->nlp_code->quad_head.data[0]; r >= 0; r = p.next[r])
      for (int32_t n = p.inner[r]; n >= 0; n = p.next[n]) q[p.var[r]][p.var[n]] = p.coef[n];
    return q;
  };
  // The expected matrix and row kind. A product of two variables appears once, under the smaller
  // index in these cases: x1*x2 is [1][2] = 1. The kind tells apart two sorts of empty matrix:
  // x1^2-x1*x1 cancels to nothing but stays quadratic, while x1^3 is not quadratic at all.
  struct Case {
    const char *name;
    std::vector<int> words;
    std::map<int, std::map<int, double>> quad;
    int kind;
  };
  const std::vector<Case> cases = {
      {"(x1+2)(x1+3)",
       {VAR, 1, NUM, 0, EP_PLUS, VAR, 1, NUM, 1, EP_PLUS, EP_MULTIPLY},
       {{1, {{1, 1.0}}}, {-1, {{1, 5.0}, {-1, 6.0}}}},
       kRowKindQuadratic},
      {"x2(x3+x1)",
       {VAR, 2, VAR, 0, VAR, 1, EP_PLUS, EP_MULTIPLY},
       {{1, {{2, 1.0}}}, {0, {{2, 1.0}}}},
       kRowKindQuadratic},
      {"sum(x1*x2,3,5)",
       {VAR, 1, VAR, 2, EP_MULTIPLY, NUM, 1, NUM, 2, EP_SUM, 3},
       {{1, {{2, 1.0}}}, {-1, {{-1, 8.0}}}},
       kRowKindQuadratic},
      {"x1^2-x1*x1",
       {VAR, 1, NUM, 0, EP_POWER, VAR, 1, VAR, 1, EP_MULTIPLY, EP_MINUS},
       {},
       kRowKindQuadratic},
      {"x1^3", {VAR, 1, NUM, 1, EP_POWER}, {}, kRowKindNotQuadratic},
      {"exp(x1*x2)", {VAR, 1, VAR, 2, EP_MULTIPLY, EP_EXP}, {}, kRowKindNotQuadratic},
      {"if(x0,x1,x2)", {VAR, 0, VAR, 1, VAR, 2, EP_IF}, {}, kRowKindNotQuadratic},
  };
  for (const Case &c : cases) {
    double constant = 0;
    const int before = free_nodes();
    ASSERT_EQ(structure(c.words, &constant), 0) << c.name;
    EXPECT_EQ(rows(), c.quad) << c.name;
    EXPECT_EQ(row_kind(), c.kind) << c.name;
    // The run leaves a linear chain and a quadratic one in slot 0, both from the same pool. Both
    // have to be released before the free nodes can match the earlier count.
    executenlp_release_chain(model->nlp_code->linear_head.data[0], &model->nlp_code->term_pool);
    executenlp_release_slot_chains(model->nlp_code->quad_head.data, 0, &model->nlp_code->term_pool);
    EXPECT_EQ(free_nodes(), before) << c.name;
  }
}

// Checks the arguments first and the row code afterwards. These refusals have codes of their own,
// unlike the 11 of a domain fault, which still delivers a value.
TEST_F(ExecuteInstructTest, RefusesBadCallsAndBadCode) {
  const std::vector<double> x = {1, 2, 3};
  double v = 0, d = 0;
  set_row({VAR, 0});
  // The calls down to the null checks each spoil one argument: a list other than 0 or 1, row 1
  // where only row 0 exists, a negative row, and variable 3 of a model whose last is 2. Next come
  // a call with no output pointer at all and one without a model.
  EXPECT_EQ(ZKexecuteInstruct(model, 1, 2, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 1, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, -1, 0, 1, 0, x.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(ZKexecuteInstruct(model, 2, 1, 0, 3, 0, 0, x.data(), nullptr, nullptr, nullptr, &d,
                              nullptr, nullptr),
            ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKexecuteInstruct(nullptr, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            ZKERR_NULL_POINTER);
  // Bounds only: the variable's box, and no value written.
  double lo = 0, up = 0;
  v = -99;
  // The row is x0 alone, so its enclosure is the first entry of each array, -1 and 1. No point is
  // passed; the bounds take its place.
  const std::vector<double> l = {-1, -2, -3}, u = {1, 2, 3};
  EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, nullptr, l.data(), u.data(), nullptr,
                              nullptr, &lo, &up),
            0);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(up, 1);
  struct Bad {
    const char *name;
    std::vector<int> words;
    int rc;
  };
  // A row is accepted only if each code finds its words and operands and exactly one slot is left
  // at the end. So {VAR, 0, VAR, 1} is refused for a second slot, and sumprod with 2, 2 because it
  // needs 4 operands and finds 2. Multinv takes an odd count, one probability plus equally many
  // weights and outcomes, which rules out 4 and 6. The string and user-function refusals rely on a
  // fresh model, in which neither has been set up.
  const std::vector<Bad> bad = {
      {"word 999", {VAR, 0, 999}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"empty row", {}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"two slots left", {VAR, 0, VAR, 1}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"if with two operands", {VAR, 0, VAR, 1, EP_IF}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"operand missing", {VAR}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"variable out of range", {VAR, 3}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"bad number code", {NUM, -9}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"underflow", {VAR, 0, EP_PLUS}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"string without list", {EP_PUSH_STR, 0}, ZKERR_STRINGS_NOT_LOADED},
      {"vector of strings without list", {EP_VPUSH_STR, 1, 0}, ZKERR_STRINGS_NOT_LOADED},
      {"vector push of no word", {EP_VPUSH_NUM, 0}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"vector push short of words", {EP_VPUSH_NUM, 2, 0}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"vector push of a bad variable", {EP_VPUSH_VAR, 1, -7}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"sum of no operand", {EP_SUM, 0}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"avg beyond the stack", {VAR, 0, EP_AVG, 2}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"min without its count", {VAR, 0, EP_MIN}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"sumprod beyond the stack", {VAR, 0, VAR, 1, EP_SUMPROD, 2, 2}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"usrcod without its word", {VAR, 0, EP_USRCOD}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"user function missing", {VAR, 0, EP_USER, 1}, ZKERR_USER_FUNCTION_MISSING},
      {"vlookup with flag 2",
       {VAR, 0, VAR, 1, VAR, 2, EP_VLOOKUP, 1, 2},
       ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"multinv of an even count",
       {VAR, 0, VAR, 1, VAR, 2, VAR, 0, VAR, 1, VAR, 2, EP_MULTINV, 6},
       ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"multinv of 4",
       {VAR, 0, VAR, 1, VAR, 2, VAR, 0, EP_MULTINV, 4},
       ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"normcdf of two", {VAR, 0, VAR, 1, EP_NORMCDF}, ZKERR_INSTRUCT_SYNTAX_ERROR},
      {"sumif beyond the stack", {VAR, 0, VAR, 1, EP_SUMIF, 1, 2}, ZKERR_INSTRUCT_SYNTAX_ERROR},
  };
  // The cases share one model, so a refused row must not disturb the run of the row after it.
  for (const Bad &b : bad) {
    set_row(b.words);
    EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                                nullptr, nullptr),
              b.rc)
        << b.name;
  }
}

// Strings are operands of comparisons only: a row whose result is a string, or that computes
// with one, is refused by every pass that evaluates, and a comparison of strings is a number.
TEST_F(ExecuteInstructTest, StringOperandsInEveryEvaluatingPass) {
  // The built values of the strings "beta", "alpha", "beta".
  const double built[] = {2, 1, 2};
  // Strings are compared through these numbers, so equal strings need equal values: positions 0
  // and 2 both hold 2 and compare as equal, and position 1 does not.
  ASSERT_EQ(loadnlp_load_string_values(model, 3, built), 0);
  constexpr int STR = EP_PUSH_STR;
  const std::vector<ValueCase> cases = {
      {"a string", {STR, 1}, 0, ZKERR_BAD_STRING_OPERATION},
      {"string plus variable", {STR, 1, VAR, 0, EP_PLUS}, 0, ZKERR_BAD_STRING_OPERATION},
      {"variable times string", {VAR, 0, STR, 1, EP_MULTIPLY}, 0, ZKERR_BAD_STRING_OPERATION},
      {"sum over a string", {VAR, 0, STR, 0, VAR, 1, EP_SUM, 3}, 0, ZKERR_BAD_STRING_OPERATION},
      {"if between strings", {VAR, 0, STR, 0, STR, 1, EP_IF}, 0, ZKERR_BAD_STRING_OPERATION},
      {"equal strings plus x0", {STR, 0, STR, 2, EP_EQUAL, VAR, 0, EP_PLUS}, 3, 0},
      {"unequal strings plus x0", {STR, 0, STR, 1, EP_EQUAL, VAR, 0, EP_PLUS}, 2, 0},
      {"if on a comparison of strings", {STR, 0, STR, 2, EP_EQUAL, VAR, 0, VAR, 1, EP_IF}, 2, 0},
  };
  // With x0 = 2, an equal comparison gives 1 + 2 = 3 and an unequal one 0 + 2 = 2. The if on equal
  // strings picks x0, again 2, and not x1 = 5.
  const std::vector<double> x = {2, 5, 7};
  for (const ValueCase &c : cases) {
    double v = 0;
    std::vector<double> g(3, 0.0);
    EXPECT_EQ(value(c.words, x, &v), c.rc) << c.name;
    if (c.rc == 0) {
      EXPECT_EQ(v, c.expected) << c.name;
    }
    // The row is run again with a gradient array in pass 1 and then in the dense pass. Each has to
    // refuse the same rows with the same code, so a check for strings added to one pass is needed
    // in the others as well.
    EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, g.data(),
                                nullptr, nullptr),
              c.rc)
        << c.name << " (derivative)";
    EXPECT_EQ(ZKexecuteInstruct(model, -2, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, g.data(),
                                nullptr, nullptr),
              c.rc)
        << c.name << " (tape)";
  }
}

TEST_F(ExecuteInstructTest, VectorPushOfVariablesAndZeros) {
  // vpush_var(2, -8, 1) joined by two pluses: x2 + 0 + x1.
  const std::vector<int> words = {EP_VPUSH_VAR, 3, 2, -8, 1, EP_PLUS, EP_PLUS};
  // Each variable fills a different decimal place, so the sum shows which ones were read: 300 + 0
  // + 20 = 320. Code -8 pushes a plain 0, and a read of x0 would have given 321.
  const std::vector<double> x = {1, 20, 300};
  double v = 0, d = 0;
  ASSERT_EQ(value(words, x, &v), 0);
  EXPECT_EQ(v, 320);
  ASSERT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 1, 0, 0, x.data(), nullptr, nullptr, nullptr, &d,
                              nullptr, nullptr),
            0);
  EXPECT_EQ(d, 1);
  double constant = 0;
  ASSERT_EQ(structure(words, &constant), 0);
  // The pushed 0 leaves no term behind; only x1 and x2 are in the chain.
  EXPECT_EQ(slot0_chain(), (std::map<int, double>{{1, 1.0}, {2, 1.0}}));
  EXPECT_EQ(row_kind(), kRowKindLinear);
  executenlp_release_chain(model->nlp_code->linear_head.data[0], &model->nlp_code->term_pool);
}

// The user function a0 * exp(a1) - a2, failing when a0 exceeds 10, counting its calls.
struct UserCalls {
  // Reached through the data pointer given to ZKsetUsercalc, so it has to outlive the runs that
  // may call the function. The test resets the count before each run it measures.
  int calls = 0;
};
// The count goes up before the checks, so failed calls are included. A nonzero return reports
// failure and leaves *result unwritten. The number of arguments is the word after EP_USER in the
// row.
int user_function(SolverModel *, int n, double *args, void *data, double *result) {
  ++static_cast<UserCalls *>(data)->calls;
  if (n != 3 || args[0] > 10) return 1;
  *result = args[0] * std::exp(args[1]) - args[2];
  return 0;
}

TEST_F(ExecuteInstructTest, UserFunctionByFiniteDifferences) {
  UserCalls count;
  ASSERT_EQ(ZKsetUsercalc(model, user_function, &count), 0);
  // user(x0, x1, 2 x2)
  const std::vector<int> words = {VAR, 0, VAR, 1, NUM, 0, VAR, 2, EP_MULTIPLY, EP_USER, 3};
  // At this point the third argument is 2 * 2 = 4, which gives the value 1.5 exp(0.5) - 4.
  std::vector<double> x = {1.5, 0.5, 2};
  double v = 0, d = 0;
  ASSERT_EQ(value(words, x, &v), 0);
  EXPECT_DOUBLE_EQ(v, 1.5 * std::exp(0.5) - 4);
  EXPECT_EQ(count.calls, 1);
  // d/dx1: one value call and the two neighbours of the one argument that moves.
  count.calls = 0;
  ASSERT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 1, 0, 0, x.data(), nullptr, nullptr, nullptr, &d,
                              nullptr, nullptr),
            0);
  EXPECT_NEAR(d, 1.5 * std::exp(0.5), 1e-8);
  // Only the second argument depends on x1, so the other two are not stepped: one call for the
  // value plus a step to either side.
  EXPECT_EQ(count.calls, 3);
  // The tape differentiates every argument: 2 k + 1 calls.
  count.calls = 0;
  std::vector<double> g(3);
  ASSERT_EQ(ZKexecuteInstruct(model, -2, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, nullptr,
                              g.data(), nullptr, nullptr),
            0);
  // All three arguments are stepped both ways here, since a dense gradient may need each slope: 2
  // * 3 + 1 = 7.
  EXPECT_EQ(count.calls, 7);
  EXPECT_NEAR(g[0], std::exp(0.5), 1e-8);
  EXPECT_NEAR(g[1], 1.5 * std::exp(0.5), 1e-8);
  // The slope in the third argument is -1, and the chain rule multiplies it by the 2 in 2 x2.
  EXPECT_NEAR(g[2], -2, 1e-8);
  // At a0 = 10 the forward neighbour fails: the backward difference, exact for a linear a0.
  x[0] = 10;
  // A step forward from 10 passes the limit of the function and fails, so the slope has to come
  // from the value and the backward neighbour. The call still returns 0: a failed neighbour is no
  // fault as long as one side can be used.
  ASSERT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, nullptr, &d,
                              nullptr, nullptr),
            0);
  EXPECT_NEAR(d, std::exp(0.5), 1e-6);
  // A failing value call: 1e30 and code 11.
  x[0] = 11;
  EXPECT_EQ(value(words, x, &v), 11);
  EXPECT_EQ(v, 1e30);
  // The structure pass never calls the function.
  count.calls = 0;
  double constant = 0;
  ASSERT_EQ(structure(words, &constant), 0);
  EXPECT_EQ(count.calls, 0);
  EXPECT_EQ(row_kind(), kRowKindNonlinear);
  executenlp_release_chain(model->nlp_code->linear_head.data[0], &model->nlp_code->term_pool);
  // Even with a constant argument the function is not called, so the pass reports 0 for the
  // constant instead of a computed value.
  ASSERT_EQ(structure({NUM, 0, EP_USER, 1}, &constant), 0);
  EXPECT_EQ(constant, 0);
  EXPECT_EQ(count.calls, 0);
}

// In evaluation the stochastic parameter counts as 0, so the row gives x0 = 2. Its place in the
// code is kept in a table by parameter number.
TEST_F(ExecuteInstructTest, StochasticParameterPushRecordsItsPosition) {
  set_row({EP_PUSH_SVAR, 4, VAR, 0, EP_PLUS});
  const std::vector<double> x = {2, 0, 0};
  double v = 0;
  ASSERT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            0);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(ZKexecuteInstruct(model, 0, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr, &v, nullptr,
                              nullptr, nullptr),
            0);
  const StocParamRefTable *t = model->nlp_code->stoc_refs;
  // The table is reached through a pointer, so it is checked before it is read.
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 1);
  EXPECT_EQ(t->entries[0].param, 4);
  ASSERT_EQ(t->entries[0].pos_count[1], 1);
  // The position is that of the parameter number, one word after the push code that begins the
  // row. Index 1 selects the constraint list. After two passes over the row there is still a
  // single position.
  EXPECT_EQ(t->entries[0].positions[1][0], model->nlp_code->lists[1]->row_begin[0] + 1);
}

TEST_F(ExecuteInstructTest, DeepRowsGrowTheStacks) {
  std::vector<int> words;
  // NUM 5 pushes 1, so all 500 ones lie on the stack at once before the sum. The result is 500
  // only if growing the stack keeps the values already there.
  for (int k = 0; k < 500; ++k) words.insert(words.end(), {NUM, 5});
  words.insert(words.end(), {EP_SUM, 500});
  double v = 0;
  const std::vector<double> x = {0, 0, 0};
  ASSERT_EQ(value(words, x, &v), 0);
  EXPECT_EQ(v, 500);
}

TEST(TermPool, GrowsByDoublingFromAnySize) {
  // Three starting points: a pool with nothing allocated, a capacity of 1 and a capacity of 1000.
  // The first two must end at 2 and the last at 2000; doubling alone would leave the empty pool at
  // 0.
  for (int32_t from : {0, 1, 1000}) {
    DerivTermPool pool{};
    if (from > 0) {
      ASSERT_EQ(executenlp_reserve_term_pool(&pool, 0), 0);
    }
    // A reservation does not give so small a pool, so the recorded capacity is lowered by hand;
    // the arrays behind it are larger.
    if (from == 1) pool.capacity = 1;
    ASSERT_EQ(executenlp_grow_term_pool(&pool), 0);
    EXPECT_EQ(pool.capacity, from == 1000 ? 2000 : 2) << from;
    // The pool owns four separate arrays and this test has no model to free them, so it releases
    // each one itself.
    std::free(pool.var);
    std::free(pool.coef);
    std::free(pool.inner);
    std::free(pool.next);
  }
}

}  // namespace
