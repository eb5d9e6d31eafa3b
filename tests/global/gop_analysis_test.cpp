// The global search's final choice among incumbent boxes and its analysis services: the kept
// boxes and their duplicates, the defining rows, operators and occurrence counts of a relaxation
// model, the variables nonlinear equalities determine, the hull of saved bounds, the refreshed
// row structures and the supported opcodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/gop_analysis.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"

namespace {

struct IncumbentBoxes {
  GopBoxList h{};
  IncumbentBoxes(const std::vector<double> &values, const std::vector<std::vector<double>> &pts,
                 const std::vector<int32_t> &kinds) {
    const int n = static_cast<int>(pts[0].size());
    EXPECT_EQ(gopbbman_boxlist_init(&h, static_cast<int>(values.size()), n), 0);
    for (size_t k = 0; k < values.size(); ++k) {
      h.node_no[k] = static_cast<int32_t>(k + 1);
      h.floorval[k] = values[k];
      h.ptval[k] = values[k];
      h.ptinf[k] = 0;
      h.mptype[k] = kinds[k];
      for (int i = 0; i < n; ++i) {
        h.lb[k * n + i] = -10;
        h.ub[k * n + i] = 10;
        h.pt[k * n + i] = pts[k][i];
      }
    }
    h.box_ndx = static_cast<int32_t>(values.size()) - 1;
  }
  ~IncumbentBoxes() {
    std::free(h.node_no);
    std::free(h.floorval);
    std::free(h.lb);
    std::free(h.ub);
    std::free(h.pt);
    std::free(h.ptval);
    std::free(h.ptinf);
    std::free(h.mptype);
  }
  // The node numbers of the kept boxes.
  std::vector<int32_t> select(int mode = 0) {
    int count = h.box_ndx + 1;
    EXPECT_EQ(gopbbman_select_incumbent_boxes(&h, &count, nullptr, 10, mode, 1e-6, 0.05, 1e-10), 0);
    EXPECT_EQ(h.box_ndx, count - 1);
    return std::vector<int32_t>(h.node_no, h.node_no + count);
  }
};

TEST(IncumbentBoxSelection, KeptBoxesAndTheirDuplicates) {
  struct Case {
    const char *what;
    std::vector<double> values;
    std::vector<std::vector<double>> points;
    std::vector<int32_t> kinds;
    std::vector<int32_t> kept;
  } cases[] = {
      {"value too far; the first two are one point",
       {10, 10, 10.2},
       {{1, 1}, {1.001, 1}, {5, 5}},
       {4, 4, 4},
       {1}},
      {"two distinct optima", {10, 10}, {{1, 1}, {-3, 2}}, {4, 4}, {1, 2}},
      {"a moved incumbent is never kept", {10, 10, 10}, {{1, 1}, {-3, 2}, {4, 4}}, {3, 4, 3}, {2}},
      {"the better of two duplicates stays",
       {10 + 5e-7, 10, 10},
       {{1, 1}, {1.001, 1}, {-3, 2}},
       {4, 4, 4},
       {2, 3}},
      {"none qualifies", {11, 12}, {{1, 1}, {2, 2}}, {4, 4}, {}},
  };
  for (const Case &c : cases) {
    IncumbentBoxes boxes(c.values, c.points, c.kinds);
    EXPECT_EQ(boxes.select(), c.kept) << c.what;
  }
  // The kept boxes take their vectors to the front.
  IncumbentBoxes moved({11, 10}, {{1, 1}, {-3, 2}}, {4, 4});
  EXPECT_EQ(moved.select(), std::vector<int32_t>{2});
  EXPECT_EQ(moved.h.pt[0], -3);
  EXPECT_EQ(moved.h.pt[1], 2);
  EXPECT_EQ(moved.h.ptval[0], 10);
  // Relative differences: 10 + 2e-5 lies within 10 tol of 10 relatively, not absolutely.
  IncumbentBoxes relative({10 + 2e-5}, {{1, 1}}, {4});
  EXPECT_EQ(relative.select(1), std::vector<int32_t>{1});
  IncumbentBoxes absolute({10 + 2e-5}, {{1, 1}}, {4});
  EXPECT_EQ(absolute.select(0), std::vector<int32_t>{});
}

struct AnalysisTest : NlpModelFixture {
  // x0 .. x7 in [-2, 3]; the first `own` constraint rows are the model's, the rest relaxation
  // rows.
  void load(const std::string &objective, const std::vector<std::string> &rows, int32_t own) {
    CodeModel m;
    m.num_vars = 8;
    m.lower.assign(8, -2);
    m.upper.assign(8, 3);
    m.objective(parse_code(objective, &m.numbers));
    for (const std::string &row : rows) {
      const bool typed = row.size() > 2 && row[1] == ':';
      m.constraint(typed ? row[0] : 'E', parse_code(typed ? row.substr(2) : row, &m.numbers));
    }
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
    model->relax_base_rows = own;
  }
  const InstructionList *con() const { return model->nlp_code->lists[1]; }
};

TEST_F(AnalysisTest, DefiningRowsOperatorsAndOccurrences) {
  load("x3 x0 +",
       {"L:x0 x1 + 4 -", "L:x0 x1 + 4 -", "x0 x1 * x3 -", "G:x3 x4 -", "x0 x1 ^ x5 -",
        "x0 x1 x2 IF x6 -", "x3 x0 - x7 +"},
       2);
  model->reform_marker = -1;  // row 1 is a copy the reformulation appended
  ASSERT_EQ(gopbbman_analyse_relaxation_rows(model), 0);
  const std::vector<int32_t> defining(con()->def_map, con()->def_map + 8);
  EXPECT_EQ(defining, (std::vector<int32_t>{-1, -1, -1, 2, -1, 4, 5, -1}));
  EXPECT_EQ(con()->aux_operator[3], EP_MULTIPLY);
  EXPECT_EQ(con()->aux_operator[5], EP_POWER);
  EXPECT_EQ(con()->aux_operator[6], EP_IF);
  EXPECT_EQ(con()->var_op_kind[1], EP_POWER);  // the exponent, a plain variable
  EXPECT_EQ(con()->var_op_kind[0], EP_IF);     // the condition
  EXPECT_EQ(con()->var_op_kind[2], 0);
  // x0: objective, row 0, rows 2, 4, 5, 6 (row 1 is a copy and not counted).
  const std::vector<int32_t> uses(con()->aux_uses, con()->aux_uses + 8);
  EXPECT_EQ(uses, (std::vector<int32_t>{6, 4, 1, 4, 1, 1, 1, 1}));
}

TEST_F(AnalysisTest, EachNonlinearEqualityDeterminesOneVariable) {
  load("x0", {"x0 x1 * x0 + x2 + 1 -", "x0 x2 + 2 -", "L:x0 x2 * x2 + 1 -"}, 3);
  std::vector<int> flags = {1, 0, 1, 0, 0, 0, 0, 0};
  ASSERT_EQ(gopbbman_unflag_equality_vars(model, flags.data()), 0);
  // x0 takes row 0; row 1 is linear and row 2 no equality, so x2 stays.
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(AnalysisTest, RowStructuresAreRenewed) {
  load("x0 x1 *", {"x0 x0 * x2 x1 * + 1 -", "x0 EXP x1 -", "x0 x1 + 1 -"}, 3);
  ASSERT_EQ(gopbbman_refresh_row_structures(model), 0);
  EXPECT_EQ(model->nlp_code->lists[0]->row_kind[0], kRowKindQuadratic);
  EXPECT_EQ(con()->row_kind[0], kRowKindQuadratic);
  EXPECT_EQ(con()->row_kind[1], kRowKindNotQuadratic);
  EXPECT_EQ(con()->row_kind[2], kRowKindLinear);
}

TEST(GopAnalysisServices, SupportedOpcodesAndSavedBounds) {
  for (int op : {EP_SUM, EP_MULTIPLY, EP_EXP, EP_NORMCDF, EP_IF})
    EXPECT_EQ(gopbbman_op_supported(op), 1);
  for (int op : {EP_USER, EP_NPV, EP_RAND, EP_PPL, EP_MULTINV, EP_NORMINV})
    EXPECT_EQ(gopbbman_op_supported(op), 0);
  std::vector<double> lo = {0, -1}, hi = {1, 2};
  const double box_lo[] = {-3, 0}, box_hi[] = {0.5, 5};
  gopbbman_widen_saved_bounds(2, lo.data(), hi.data(), box_lo, box_hi, lo.data(), hi.data());
  EXPECT_EQ(lo, (std::vector<double>{-3, -1}));
  EXPECT_EQ(hi, (std::vector<double>{1, 5}));
}

}  // namespace
