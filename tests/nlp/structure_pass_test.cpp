// The structure pass: the affine split of rows (constants, coefficients, nonlinear variables),
// constant folding, and the syntax refusals.
#include "nlp/structure_pass.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "nlp/code_loader.h"
#include "tests/support/nlp_fixture.h"

namespace {

// Numbers: 0 -> 2, 1 -> 3, 2 -> 5, 3 -> 0, 4 -> 4; three variables.
class StructurePassTest : public NlpModelFixture {
 protected:
  // The base fixture has to run first because the code is created from its model. Afterwards
  // `code` has three variables and the five numbers, which the cases address by index.
  void SetUp() override {
    NlpModelFixture::SetUp();
    ASSERT_EQ(loadnlp_create_code(model, &code), 0);
    // Value-initialised, so every argument not set below is zero or null.
    CodeArgs args{};
    args.num_vars = 3;
    args.num_nums = static_cast<int>(numbers.size());
    args.numbers = numbers.data();
    ASSERT_EQ(loadnlp_append_args(code, args), 0);
  }
  // Reverse order of SetUp: the code is released while the model it was created from still exists.
  void TearDown() override {
    loadnlp_free_code(&code);
    NlpModelFixture::TearDown();
  }
  // Runs the words as one whole row through a fresh pass, so opcodes noted by an earlier call do
  // not carry over. A test that needs several rows in one pass builds its own StructurePass.
  int run(const std::vector<int> &words, RowAnalysis *row) {
    StructurePass pass(code, true);
    int rc = pass.run(1, words.data(), 0, static_cast<int>(words.size()), row);
    used = pass.used_opcodes();
    return rc;
  }

  // The cases depend on these positions, for example index 3 for a zero divisor and index 4 for a
  // root that comes out whole. Append new numbers at the end; the malformed-code case that pushes
  // number 5 then needs a higher index.
  std::vector<double> numbers{2, 3, 5, 0, 4};
  NlpCode *code = nullptr;
  std::vector<int32_t> used;
};

// One row in postfix words and its expected split. A variable that occurs in a nonlinear term
// belongs in `nonlinear` even if it also has an affine part. `opaque` can be true with no
// nonlinear variable at all, as for a distribution of constants that is not folded.
struct AffineCase {
  const char *name;
  std::vector<int> words;
  double constant;
  std::map<int, double> linear;
  std::map<int, double> nonlinear;  // variable -> its affine coefficient
  bool opaque;
};

TEST_F(StructurePassTest, SplitsRowsIntoConstantAffineAndNonlinearParts) {
  const int NUM = EP_PUSH_NUM, VAR = EP_PUSH_VAR;
  // The word after NUM is an index, not a value: NUM, 1 pushes 3. In "nonlinear plus affine",
  // x0*x1 + 2*x0 + 5 gives the constant 5 and leaves `linear` empty; x0 keeps its coefficient 2
  // among the nonlinear variables and x1 gets 0. In "vlookup by range", 3 lies between the keys 2
  // and 4, so the result is x0.
  const std::vector<AffineCase> cases = {
      {"3x0+2x1-5",
       {NUM, 1, VAR, 0, EP_MULTIPLY, NUM, 0, VAR, 1, EP_MULTIPLY, EP_PLUS, NUM, 2, EP_MINUS},
       -5,
       {{0, 3}, {1, 2}},
       {},
       false},
      {"x0-x0 cancels", {VAR, 0, VAR, 0, EP_MINUS}, 0, {}, {}, false},
      {"negate", {VAR, 0, NUM, 0, EP_PLUS, EP_NEGATE}, -2, {{0, -1}}, {}, false},
      {"special numbers",
       {VAR, 0, NUM, -7, EP_MULTIPLY, NUM, -6, EP_PLUS, NUM, -8, EP_PLUS},
       1,
       {{0, -1}},
       {},
       false},
      {"constant times sum",
       {NUM, 0, VAR, 0, VAR, 1, EP_MINUS, EP_MULTIPLY},
       0,
       {{0, 2}, {1, -2}},
       {},
       false},
      {"product of variables", {VAR, 0, VAR, 1, EP_MULTIPLY}, 0, {}, {{0, 0}, {1, 0}}, true},
      {"nonlinear plus affine",
       {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 0, VAR, 0, EP_MULTIPLY, EP_PLUS, NUM, 2, EP_PLUS},
       5,
       {},
       {{0, 2}, {1, 0}},
       true},
      {"quotient by a constant", {VAR, 0, NUM, 0, EP_DIVIDE}, 0, {{0, 0.5}}, {}, false},
      {"quotient by a variable", {NUM, 0, VAR, 2, EP_DIVIDE}, 0, {}, {{2, 0}}, true},
      {"zero factor drops the product",
       {NUM, -8, VAR, 0, VAR, 1, EP_MULTIPLY, EP_MULTIPLY},
       0,
       {},
       {},
       false},
      {"sum", {VAR, 0, NUM, 1, VAR, 0, EP_SUM, 3}, 3, {{0, 2}}, {}, false},
      {"average", {VAR, 0, VAR, 1, EP_AVG, 2}, 0, {{0, 0.5}, {1, 0.5}}, {}, false},
      {"folded square root", {NUM, 4, EP_SQRT, VAR, 0, EP_PLUS}, 2, {{0, 1}}, {}, false},
      {"folded comparison", {NUM, 0, NUM, 0, EP_EQUAL, VAR, 0, EP_PLUS}, 1, {{0, 1}}, {}, false},
      {"unfolded distribution",
       {NUM, 0, NUM, 1, NUM, 2, EP_PBN, VAR, 0, EP_PLUS},
       0,
       {{0, 1}},
       {},
       true},
      {"square root of a negative", {NUM, -7, EP_SQRT}, 0, {}, {}, true},
      {"if with constant condition", {NUM, -8, VAR, 0, VAR, 1, EP_IF}, 0, {{1, 1}}, {}, false},
      {"if with variable condition",
       {VAR, 2, VAR, 0, NUM, 0, EP_IF},
       0,
       {},
       {{0, 0}, {2, 0}},
       true},
      {"power one", {VAR, 0, NUM, -6, EP_POWER}, 0, {{0, 1}}, {}, false},
      {"power two", {VAR, 0, NUM, 0, EP_POWER}, 0, {}, {{0, 0}}, true},
      {"percent", {VAR, 0, EP_PERCENT}, 0, {{0, 0.01}}, {}, false},
      {"vector push and sum",
       {EP_VPUSH_VAR, 3, 0, 1, -8, EP_SUM, 3},
       0,
       {{0, 1}, {1, 1}},
       {},
       false},
      {"sumprod",
       {EP_VPUSH_NUM, 2, 0, 1, EP_VPUSH_VAR, 2, 0, 1, EP_SUMPROD, 2, 2},
       0,
       {{0, 2}, {1, 3}},
       {},
       false},
      {"sumif with constant criterion",
       {NUM, 0, NUM, 0, NUM, 1, VAR, 0, VAR, 1, EP_SUMIF, 2},
       0,
       {{0, 1}},
       {},
       false},
      {"vlookup by range",
       {NUM, 1, NUM, 0, NUM, 4, VAR, 0, VAR, 1, EP_VLOOKUP, 2, 1},
       0,
       {{0, 1}},
       {},
       false},
      {"max of variables", {VAR, 0, VAR, 1, EP_MAX, 2}, 0, {}, {{0, 0}, {1, 0}}, true},
      {"min of constants", {NUM, 2, NUM, 1, EP_MIN, 2}, 3, {}, {}, false},
      {"blank words and markers",
       {EP_NO_OP, VAR, 0, EP_USRCOD, -101, EP_NO_OP},
       0,
       {{0, 1}},
       {},
       false},
  };
  for (const AffineCase &c : cases) {
    SCOPED_TRACE(c.name);
    RowAnalysis row;
    // A refused row ends the whole test here, since its split would mean nothing.
    ASSERT_EQ(run(c.words, &row), 0);
    EXPECT_DOUBLE_EQ(row.constant, c.constant);
    EXPECT_EQ(row.nonlinear, c.opaque);
    std::map<int, double> linear, nonlinear;
    // Maps make the order of the pass's lists irrelevant. An entry with coefficient zero would
    // still show up as an extra key, so x0-x0 passes only if the cancelled variable is dropped.
    for (size_t k = 0; k < row.lin_vars.size(); ++k) linear[row.lin_vars[k]] = row.lin_coefs[k];
    for (size_t k = 0; k < row.nl_vars.size(); ++k) nonlinear[row.nl_vars[k]] = row.nl_coefs[k];
    // Coefficients are compared exactly, unlike the constant above, which may differ by a few
    // units in the last place.
    EXPECT_EQ(linear, c.linear);
    EXPECT_EQ(nonlinear, c.nonlinear);
  }
}

// A division by a constant zero has no value: the row is refused with 2019, unless the division
// sits in the branch that an @IF with a constant condition does not take.
TEST_F(StructurePassTest, RefusesARowThatDividesByAConstantZero) {
  const int NUM = EP_PUSH_NUM, VAR = EP_PUSH_VAR;
  // EP_IF takes condition, value if true, value if false. With condition 0, "if passes the
  // division by" selects the last operand and the row stands; with condition 2 the middle operand
  // x0/0 is selected and the row is refused. In postfix order the division precedes the EP_IF that
  // decides whether it counts.
  const struct {
    const char *name;
    std::vector<int> words;
    int rc;
  } cases[] = {
      {"variable over zero", {VAR, 0, NUM, 3, EP_DIVIDE}, ZKERR_NUMERIC_INSTABILITY},
      {"constant over zero", {NUM, 0, NUM, 3, EP_DIVIDE}, ZKERR_NUMERIC_INSTABILITY},
      {"zero over zero", {NUM, 3, NUM, 3, EP_DIVIDE}, ZKERR_NUMERIC_INSTABILITY},
      {"inside a sum",
       {VAR, 1, NUM, 0, NUM, 3, EP_DIVIDE, VAR, 0, EP_SUM, 3},
       ZKERR_NUMERIC_INSTABILITY},
      {"inside a nonlinear term",
       {VAR, 0, NUM, 3, EP_DIVIDE, EP_EXP, VAR, 1, EP_PLUS},
       ZKERR_NUMERIC_INSTABILITY},
      {"if takes the division",
       {NUM, 0, VAR, 0, NUM, 3, EP_DIVIDE, NUM, 3, EP_IF},
       ZKERR_NUMERIC_INSTABILITY},
      {"if passes the division by", {NUM, 3, VAR, 0, NUM, 3, EP_DIVIDE, NUM, 3, EP_IF}, 0},
      {"if with the division first", {NUM, 0, NUM, 3, VAR, 0, NUM, 3, EP_DIVIDE, EP_IF}, 0},
      {"if with a variable condition",
       {VAR, 1, VAR, 0, NUM, 3, EP_DIVIDE, NUM, 3, EP_IF},
       ZKERR_NUMERIC_INSTABILITY},
      {"variable divisor", {VAR, 0, VAR, 1, EP_DIVIDE}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RowAnalysis row;
    EXPECT_EQ(run(c.words, &row), c.rc);
  }
}

TEST_F(StructurePassTest, NotesTheOpcodesUsedNonlinearly) {
  RowAnalysis row;
  // One pass serves all three rows, because the opcode list under test accumulates across calls.
  StructurePass pass(code, true);
  const std::vector<int> rows[] = {{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY},
                                   {EP_PUSH_VAR, 0, EP_EXP, EP_PUSH_VAR, 1, EP_MULTIPLY},
                                   {EP_PUSH_NUM, 4, EP_SQRT}};
  for (const auto &words : rows)
    ASSERT_EQ(pass.run(1, words.data(), 0, static_cast<int>(words.size()), &row), 0);
  // Order of first use, without repeats: EP_MULTIPLY comes from the first row and is not added
  // again by the second. EP_SQRT is absent because the root of the constant 4 is folded.
  EXPECT_EQ(pass.used_opcodes(), (std::vector<int32_t>{EP_MULTIPLY, EP_EXP}));
}

TEST_F(StructurePassTest, RefusesMalformedCode) {
  // Valid indices are 0 to 2 for variables and 0 to 4 for numbers, so 3 and 5 are the first ones
  // past the end. A row must also leave exactly one value on the stack, and a count may exceed
  // neither the values pushed nor the words that remain.
  const struct {
    const char *name;
    std::vector<int> words;
    int rc;
  } cases[] = {
      {"empty row", {}, 2067},
      {"word that is no opcode", {EP_PUSH_VAR, 0, 999}, 2067},
      {"word below the opcodes", {1000}, 2067},
      {"variable past the last", {EP_PUSH_VAR, 3}, 2067},
      {"negative variable", {EP_PUSH_VAR, -1}, 2067},
      {"number past the table", {EP_PUSH_NUM, 5}, 2067},
      {"unknown special number", {EP_PUSH_NUM, -9}, 2067},
      {"missing operand word", {EP_PUSH_VAR}, 2067},
      {"operator without operands", {EP_PUSH_VAR, 0, EP_PLUS}, 2067},
      {"two values left", {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1}, 2067},
      {"count past the stack", {EP_PUSH_VAR, 0, EP_SUM, 2}, 2067},
      {"zero count", {EP_PUSH_VAR, 0, EP_SUM, 0}, 2067},
      {"vector count past the row", {EP_VPUSH_VAR, 3, 0, 1}, 2067},
      {"bad vector variable", {EP_VPUSH_VAR, 1, -7}, 2067},
      {"bad lookup flag", {EP_PUSH_NUM, 0, EP_PUSH_NUM, 0, EP_PUSH_NUM, 0, EP_VLOOKUP, 1, 2}, 2067},
      {"string without a string list", {EP_PUSH_STR, 0}, 2067},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RowAnalysis row;
    EXPECT_EQ(run(c.words, &row), c.rc);
  }
}

TEST_F(StructurePassTest, StochasticParametersPushTheirValueAndRecordTheirPositions) {
  // Parameter 7 is pushed twice, with its number in words 1 and 6. The recorded positions point at
  // those words, not at the opcodes before them.
  const std::vector<int> words = {EP_PUSH_SVAR, 7, EP_PUSH_VAR, 0, EP_MULTIPLY,
                                  EP_PUSH_SVAR, 7, EP_PLUS};
  RowAnalysis row;
  StructurePass pass(code, true);
  ASSERT_EQ(pass.run(1, words.data(), 0, static_cast<int>(words.size()), &row), 0);
  EXPECT_TRUE(row.uses_stoc_param);
  ASSERT_NE(code->stoc_refs, nullptr);
  // Both pushes share one entry, which collects their positions.
  ASSERT_EQ(code->stoc_refs->count, 1);
  const StocParamRef &ref = code->stoc_refs->entries[0];
  EXPECT_EQ(ref.param, 7);
  EXPECT_EQ(ref.stage, -1);
  EXPECT_EQ(std::vector<int>(ref.positions[1], ref.positions[1] + ref.pos_count[1]),
            (std::vector<int>{1, 6}));
  EXPECT_EQ(ref.pos_count[0], 0);
  EXPECT_EQ(code->stoc_refs->capacity, 10);
  // The core value is 0 until the stochastic data give one: the product vanishes.
  EXPECT_TRUE(row.lin_vars.empty());
}

TEST_F(StructurePassTest, StringsCompareByTheirBuiltValues) {
  // Texts 0 and 2 are equal under different indices, so the equality below holds only if contents
  // are compared rather than indices.
  char a[] = "beta", b[] = "alpha";
  char *texts[] = {a, b, a};
  code->strings.count = 0;
  // The string routines work on the model's own code, so that is set aside while they fill a new
  // one. The strings are moved to `code` before the temporary code is freed, and the saved pointer
  // goes back for the fixture's teardown.
  NlpCode *saved = model->nlp_code;
  model->nlp_code = nullptr;
  ASSERT_EQ(ZKloadStringData(model, 3, texts), 0);
  ASSERT_EQ(ZKbuildStringData(model), 0);
  loadnlp_move_strings(model->nlp_code, code);
  loadnlp_free_code(&model->nlp_code);
  model->nlp_code = saved;
  RowAnalysis row;
  // "beta" equals "beta" and folds to 1, which becomes the constant beside x0.
  EXPECT_EQ(run({EP_PUSH_STR, 0, EP_PUSH_STR, 2, EP_EQUAL, EP_PUSH_VAR, 0, EP_PLUS}, &row), 0);
  EXPECT_EQ(row.constant, 1.0);
  // "beta" sorts after "alpha", so the comparison folds to 0.
  EXPECT_EQ(run({EP_PUSH_STR, 0, EP_PUSH_STR, 1, EP_LTHAN}, &row), 0);
  EXPECT_EQ(row.constant, 0.0);
  // A string may be compared, but it can be neither the value of a row nor an operand of
  // arithmetic.
  EXPECT_EQ(run({EP_PUSH_STR, 1}, &row), ZKERR_BAD_STRING_OPERATION);
  EXPECT_EQ(run({EP_PUSH_STR, 1, EP_PUSH_VAR, 0, EP_PLUS}, &row), ZKERR_BAD_STRING_OPERATION);
}

}  // namespace
