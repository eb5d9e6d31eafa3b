// The stage deduction: given stages stay, rows lie no earlier than their columns and pushed
// stochastic parameters, columns rise to their rows' stages, equality rows with one undecided
// column pass their stage on, and what nothing decides ends in the last stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nlp/molecule_stages.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

// A row of the listed columns summed, with `svar` (when >= 0) times the first column added.
std::vector<int> sum_row(const std::vector<int> &cols, int svar = -1) {
  std::vector<int> words;
  for (size_t i = 0; i < cols.size(); ++i) {
    words.insert(words.end(), {EP_PUSH_VAR, cols[i]});
    if (i > 0) words.push_back(EP_PLUS);
  }
  if (svar >= 0)
    words.insert(words.end(), {EP_PUSH_VAR, cols[0], EP_PUSH_SVAR, svar, EP_MULTIPLY, EP_PLUS});
  return words;
}

struct Row {
  char type;
  std::vector<int> cols;
  int svar;
};

class StageDeductionTest : public NlpModelFixture {
 protected:
  void load(int num_vars, const std::vector<Row> &rows) {
    CodeModel c;
    c.num_vars = num_vars;
    c.objective({EP_PUSH_VAR, 0});
    for (const Row &r : rows) c.constraint(r.type, sum_row(r.cols, r.svar));
    ASSERT_EQ(c.load(model), 0);
  }
};

TEST_F(StageDeductionTest, EqualityPassTable) {
  struct Case {
    const char *what;
    int stages;
    int num_vars;
    std::vector<Row> rows;
    std::vector<int> con_in, var_in, con_out, var_out;
  } cases[] = {
      {"equality passes its stage to its one undecided column",
       2,
       3,
       {{'L', {0, 1}, -1}, {'E', {1, 2}, -1}},
       {0, -1},
       {-1, 0, -1},
       {0, 0},
       {0, 0, 0}},
      {"the pass repeats until a chain of equalities is settled",
       3,
       4,
       {{'E', {2, 3}, -1}, {'E', {1, 2}, -1}, {'E', {0, 1}, -1}},
       {-1, -1, -1},
       {1, -1, -1, -1},
       {1, 1, 1},
       {1, 1, 1, 1}},
      {"an equality with two undecided columns leaves them to the rows' stages",
       3,
       3,
       {{'E', {0, 1, 2}, -1}},
       {-1},
       {1, -1, -1},
       {1},
       {1, 1, 1}},
      {"an equality whose columns are all given takes their latest stage",
       3,
       2,
       {{'E', {0, 1}, -1}},
       {-1},
       {0, 1},
       {1},
       {0, 1}},
      {"a given equality row passes the later stage of its given columns on",
       3,
       3,
       {{'E', {0, 1, 2}, -1}},
       {0},
       {0, 1, -1},
       {0},
       {0, 1, 1}},
      {"a column settled by an equality is not raised by a later row",
       3,
       3,
       {{'E', {0, 1}, -1}, {'L', {1, 2}, -1}},
       {-1, -1},
       {0, -1, 1},
       {0, 1},
       {0, 0, 1}},
      {"without the equality the same column rises with the later row",
       3,
       3,
       {{'G', {0, 1}, -1}, {'L', {1, 2}, -1}},
       {-1, -1},
       {0, -1, 1},
       {1, 1},
       {0, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    load(c.num_vars, c.rows);
    std::vector<int> con = c.con_in, var = c.var_in;
    ASSERT_EQ(ZKdeduceStages(model, c.stages, con.data(), var.data(), nullptr, 0), 0);
    EXPECT_EQ(con, c.con_out);
    EXPECT_EQ(var, c.var_out);
  }
}

TEST_F(StageDeductionTest, RowsRiseToParametersAndColumnsToRows) {
  // R0 pushes a stage-1 parameter over given stage-0 columns; R1 and R2 are of stages 2 and 0
  // and share the undecided x3; R3 is given stage 0 although its given x5 is of stage 2.
  load(6, {{'L', {0, 1, 2}, 0}, {'L', {3, 4}, -1}, {'L', {3, 0}, -1}, {'G', {5, 2}, -1}});
  std::vector<int> con = {-1, 2, 0, 0}, var = {0, -1, 0, -1, -1, 2};
  const int parameter_stages[] = {1};
  ASSERT_EQ(ZKdeduceStages(model, 3, con.data(), var.data(), parameter_stages, 1), 0);
  EXPECT_EQ(con, (std::vector<int>{1, 2, 0, 0}));
  EXPECT_EQ(var, (std::vector<int>{0, 1, 0, 2, 2, 2}));
}

TEST_F(StageDeductionTest, UndecidedEndInTheLastStage) {
  // x2 is in no row, and nothing gives R0 or its columns a stage.
  load(3, {{'L', {0, 1}, -1}});
  std::vector<int> con = {-1}, var = {-1, -1, -1};
  ASSERT_EQ(ZKdeduceStages(model, 4, con.data(), var.data(), nullptr, 0), 0);
  EXPECT_EQ(con, (std::vector<int>{3}));
  EXPECT_EQ(var, (std::vector<int>{3, 3, 3}));
}

TEST_F(StageDeductionTest, LinearModelWithoutRows) {
  const double cost[] = {1, 1};
  const int begin[] = {0, 0, 0}, len[] = {0, 0};
  const double lower[] = {0, 0}, upper[] = {1, 1};
  ASSERT_EQ(ZKloadLPData(model, 0, 2, 1, 0, cost, nullptr, nullptr, 0, begin, len, nullptr, nullptr,
                         lower, upper),
            0);
  std::vector<int> var = {0, -1};
  int no_row = 0;
  ASSERT_EQ(ZKdeduceStages(model, 2, &no_row, var.data(), nullptr, 0), 0);
  EXPECT_EQ(var, (std::vector<int>{0, 1}));
}

TEST_F(StageDeductionTest, Errors) {
  load(2, {{'E', {0, 1}, 0}});
  std::vector<int> con = {-1}, var = {-1, -1};
  const int one_stage[] = {0}, late_stage[] = {2};
  struct Case {
    const char *what;
    int expected;
    int result;
  } cases[] = {
      {"null model", ZKERR_NULL_POINTER,
       ZKdeduceStages(nullptr, 2, con.data(), var.data(), one_stage, 1)},
      {"null row stages", ZKERR_NULL_POINTER,
       ZKdeduceStages(model, 2, nullptr, var.data(), one_stage, 1)},
      {"null column stages", ZKERR_NULL_POINTER,
       ZKdeduceStages(model, 2, con.data(), nullptr, one_stage, 1)},
      {"no stages", ZKERR_STOC_STAGES_NOT_SET,
       ZKdeduceStages(model, 0, con.data(), var.data(), one_stage, 1)},
      // A row pushes parameter 0: it needs the parameters' stages, and one of them.
      {"null parameter stages", ZKERR_NULL_POINTER,
       ZKdeduceStages(model, 2, con.data(), var.data(), nullptr, 0)},
      {"too few parameter stages", ZKERR_STOC_BAD_PARAM_INDEX,
       ZKdeduceStages(model, 2, con.data(), var.data(), one_stage, 0)},
      {"parameter stage beyond the last", ZKERR_STOC_BAD_STAGE_INDEX,
       ZKdeduceStages(model, 2, con.data(), var.data(), late_stage, 1)},
  };
  for (const Case &c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  struct Given {
    const char *what;
    std::vector<int> con, var;
  } given[] = {{"row stage equal to the count", {2}, {0, 0}},
               {"column stage equal to the count", {0}, {0, 2}}};
  for (const Given &g : given) {
    std::vector<int> c = g.con, v = g.var;
    EXPECT_EQ(ZKdeduceStages(model, 2, c.data(), v.data(), one_stage, 1),
              ZKERR_STOC_BAD_STAGE_INDEX)
        << g.what;
    EXPECT_EQ(c, g.con) << g.what;
    EXPECT_EQ(v, g.var) << g.what;
  }
}

}  // namespace
