// The structural analyzer on compiled model texts: the rows it defines pass by pass, the fixed
// variables it finds, solves and puts first in the orders, the reduction switch SUBOUT, the
// submodels, and every way an analysis ends (ill-defined, interrupted, a failed or approximate
// solve, a run error of the executor, another round asked in the final round). Also the matching
// (TRNREC) and the reordering of the block-triangular form (SNGMOV) on small graphs.
#include "engine/generator/structural_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/generator/compile_driver.h"
#include "engine/generator/stop_requests.h"
#include "engine/generator/strong_components.h"
#include "engine/interpreter/scalar_row.h"
#include "engine/language/ilist.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

class StructuralAnalyzer : public ::testing::Test {
 protected:
  void SetUp() override { e.tpo->MREGEN = 0; }

  void compile(const std::vector<std::string> &lines) {
    EXPECT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      EXPECT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
    const int32_t outline = 0;
    EXPECT_EQ(COMPILE(e.work, e.tpo, &outline), kTrue) << screen();
  }
  // Compiles the model and analyses it (the whole model, or the listed submodels).
  int32_t analyse(const std::vector<std::string> &lines, std::vector<int32_t> submodels = {}) {
    compile(lines);
    return again(submodels);
  }
  int32_t again(std::vector<int32_t> submodels = {}) {
    const auto count = static_cast<int32_t>(submodels.size());
    submodels.push_back(0);
    int32_t status = -1;
    STRANL(e.work, e.tpo, &count, submodels.data(), &status);
    return status;
  }

  std::string screen() const { return host.screenText(); }
  int32_t variable(const std::string &name) {
    int32_t kind = 0, entry = 0;
    FNDSYM(e.work, e.tpo, name.c_str(), &kind, &entry);
    EXPECT_EQ(kind, kSymScalar) << name;
    return entry;
  }
  double value(const std::string &name) {
    return getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, variable(name));
  }
  int32_t status(const std::string &name) {
    return getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], variable(name));
  }
  int32_t fixingPass(const std::string &name) {
    return getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], variable(name));
  }
  std::vector<int32_t> order(int32_t which) const {
    std::vector<int32_t> out;
    for (int32_t p = 1; p <= e.tpo->ANACNT[which]; ++p) {
      out.push_back(getBlkInt(e.work, e.tpo, e.tpo->ANABLK[which], p));
    }
    return out;
  }
  // Every order and its inverse agree.
  void expectInverseOrders() const {
    for (auto [forward, inverse] : {std::pair{kColOrder, kColPos}, std::pair{kRowOrder, kRowPos}}) {
      const std::vector<int32_t> o = order(forward);
      for (size_t p = 0; p < o.size(); ++p) {
        EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->ANABLK[inverse], o[p]),
                  static_cast<int32_t>(p) + 1);
      }
    }
  }

  TestEngine e{800000};
  RecordingHost host;
};

TEST_F(StructuralAnalyzer, FixesAChainOfEqualitiesInTheOrderTheyDepend) {
  // Y's row comes first in the text but needs X.
  ASSERT_EQ(analyse({"Y = 2 * X;", "X = 3;", "MAX = Z;", "Z <= X + Y;", "END"}), kAnalysisDone)
      << screen();
  EXPECT_EQ(e.tpo->NROWS, 4);
  EXPECT_EQ(e.tpo->OBJROW, 3);
  ASSERT_EQ(e.tpo->GENOFFSET, 2);
  const int32_t x = variable("X"), y = variable("Y"), z = variable("Z");
  EXPECT_EQ(order(kColOrder), (std::vector<int32_t>{x, y, z}));
  EXPECT_EQ(order(kRowOrder), (std::vector<int32_t>{2, 1, 3, 4}));
  expectInverseOrders();
  EXPECT_DOUBLE_EQ(value("X"), 3.0);
  EXPECT_DOUBLE_EQ(value("Y"), 6.0);
  EXPECT_EQ(status("X"), 4);
  EXPECT_EQ(status("Y"), 4);
  EXPECT_NE(status("Z"), 4);
  EXPECT_EQ(fixingPass("X"), 1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowEqualityVars], 1), 2);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowEqualityVars], 4), 0);
}

TEST_F(StructuralAnalyzer, ACalculationSectionAssignsAndItsValueIsData) {
  ASSERT_EQ(analyse({"CALC:", "X = 1;", "ENDCALC", "[R1] Y = X + 1;", "END"}), kAnalysisDone)
      << screen();
  EXPECT_EQ(status("X"), 6) << "assigned in the section";
  EXPECT_EQ(e.tpo->NROWS, 1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], 1), 1) << "named R1";
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowEqualityVars], 1), 1)
      << "a value fixed by data is no variable of the row";
  EXPECT_EQ(e.tpo->GENOFFSET, 1);
  EXPECT_DOUBLE_EQ(value("Y"), 2.0);
}

// A random parameter is never fixed and goes last in the variable order; a variable the
// analyzer fixes loses its stage; a new analysis records the declarations anew.
TEST_F(StructuralAnalyzer, RandomParametersStayUnfixedAndGoLast) {
  compile({"X = 3;", "Y = X + 1;", "Z <= 4;", "@SPSTGVAR(1, X); @SPSTGVAR(1, Z);",
           "@SPSTGRNDV(1, Y);", "END"});
  const int32_t x = variable("X"), y = variable("Y"), z = variable("Z");
  for (int32_t analysis = 1; analysis <= 2; ++analysis) {
    ASSERT_EQ(again(), kAnalysisDone) << screen();
    EXPECT_EQ(e.tpo->GENOFFSET, 1);
    EXPECT_EQ(status("Y"), 0);
    EXPECT_EQ(e.tpo->NRANDOM, 1);
    EXPECT_EQ(order(kColOrder), (std::vector<int32_t>{x, z, y}));
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, x), MAXINT) << "unassigned";
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, x), 0);
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, z), 1);
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, y), -1);
  }
}

TEST_F(StructuralAnalyzer, AttributeVariablesAtTheTopOfTheFamilyAreFixedInOrder) {
  // Before the generator squeezes the family, attribute variables are numbered from its top.
  ASSERT_EQ(
      analyse({"SETS:", "S / 1..4 /: X;", "ENDSETS", "@FOR(S(I) | I #GT# 1: X(I) = X(I - 1) + 1);",
               "X(1) = 2;", "MAX = @SUM(S(I): X(I));", "END"}),
      kAnalysisDone)
      << screen();
  ASSERT_GT(e.tpo->VARCAP, e.tpo->NVARS);
  ASSERT_EQ(e.tpo->GENOFFSET, 4);
  const std::vector<int32_t> columns = order(kColOrder);
  ASSERT_EQ(columns.size(), 4u);
  for (size_t p = 0; p < columns.size(); ++p) {
    EXPECT_EQ(columns[p], e.tpo->VARCAP - 3 + static_cast<int32_t>(p));
    EXPECT_DOUBLE_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, columns[p]), 2.0 + p);
  }
  EXPECT_EQ(order(kRowOrder), (std::vector<int32_t>{4, 1, 2, 3, 5}));
  expectInverseOrders();
}

TEST_F(StructuralAnalyzer, LeavesABlockOfTwoAndAModelWithoutEqualitiesUnfixed) {
  const std::vector<std::vector<std::string>> models = {
      {"X + Y = 3;", "X - Y = 1;", "END"},
      {"MAX = X;", "X + Y <= 3;", "END"},
  };
  for (const auto &model : models) {
    ASSERT_EQ(analyse(model), kAnalysisDone) << model[0] << screen();
    EXPECT_EQ(e.tpo->NROWS, 2) << model[0];
    EXPECT_EQ(e.tpo->GENOFFSET, 0) << model[0];
    EXPECT_NE(status("X"), 4) << model[0];
    EXPECT_EQ(order(kRowOrder), (std::vector<int32_t>{1, 2})) << model[0];
  }
}

TEST_F(StructuralAnalyzer, SuboutZeroMatchesButFixesNothing) {
  e.tpo->SUBOUT = 0;
  e.tpo->TRACELVL = 1;
  ASSERT_EQ(analyse({"X = 3;", "END"}), kAnalysisDone);
  EXPECT_EQ(e.tpo->GENOFFSET, 0);
  EXPECT_NE(status("X"), 4);
  const std::string all = screen();
  EXPECT_NE(all.find("TRNREC ASSIGNMENTS:"), std::string::npos) << all;
  EXPECT_NE(all.find("SKIPPING REDUCTION DUE TO SUBOUT OPTION..."), std::string::npos);
}

TEST_F(StructuralAnalyzer, LinearModeTakesOnlyRowsLinearInTheVariable) {
  struct Case {
    int32_t subout, global, multistart;
    int32_t fixed;
  };
  const Case cases[] = {{3, 0, 0, 0}, {2, 1, 0, 0}, {2, 0, 2, 0}, {2, 0, 1, 1}, {1, 0, 0, 1}};
  for (const Case &c : cases) {
    e.tpo->SUBOUT = c.subout;
    e.tpo->GLOBAL = c.global;
    e.tpo->MULTIS = c.multistart;
    ASSERT_EQ(analyse({"X * X = 4;", "END"}), kAnalysisDone) << c.subout << screen();
    EXPECT_EQ(e.tpo->GENOFFSET, c.fixed) << c.subout << " " << c.global << " " << c.multistart;
    if (c.fixed == 1) {
      EXPECT_NEAR(value("X"), 2.0, 1e-9);
    }
  }
}

TEST_F(StructuralAnalyzer, RowsThatWaitForAFixedVariableComeInTheNextPass) {
  e.tpo->TRACELVL = 1;
  ASSERT_EQ(analyse({"SETS:", "S / A B /: Y;", "ENDSETS", "@FOR(S(I) | X #GT# 1: Y(I) = X + 1);",
                     "X = 3;", "END"}),
            kAnalysisDone)
      << screen();
  EXPECT_EQ(e.tpo->NROWS, 3);
  EXPECT_EQ(e.tpo->GENOFFSET, 3);
  EXPECT_EQ(fixingPass("X"), 1);
  EXPECT_EQ(e.tpo->ANACNT[kColOrder], e.tpo->NVARS);
  EXPECT_EQ(order(kColOrder)[0], variable("X"));
  for (int32_t p = 2; p <= 3; ++p) {
    const int32_t j = order(kColOrder)[static_cast<size_t>(p - 1)];
    EXPECT_DOUBLE_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j), 4.0);
    EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], j), 2);
  }
  const std::string all = screen();
  // Analysed again without compiling, the same rows come in the same passes.
  host.screen.clear();
  ASSERT_EQ(again(), kAnalysisDone);
  EXPECT_EQ(e.tpo->NROWS, 3);
  EXPECT_EQ(e.tpo->GENOFFSET, 3);
  EXPECT_EQ(fixingPass("X"), 1);
  EXPECT_NE(screen().find("BEGIN S.A. PASS: 2"), std::string::npos);
  EXPECT_NE(all.find("UNDEFINED EXPRESSIONS REMAIN.  TRY AGAIN..."), std::string::npos);
  EXPECT_NE(all.find("BEGIN S.A. PASS: 2"), std::string::npos);
  EXPECT_EQ(all.find("BEGIN S.A. PASS: 3"), std::string::npos);
  EXPECT_NE(all.find(" VARIABLE VALUES:"), std::string::npos);
  EXPECT_NE(all.find("EXIT SYMBOLIC EXECUTOR"), std::string::npos);
}

TEST_F(StructuralAnalyzer, AnExpressionThatStaysUnfinishedIsIllDefined) {
  e.tpo->TRACELVL = 1;
  EXPECT_EQ(analyse({"SETS:", "S / A B /: Y;", "ENDSETS", "X <= 5;",
                     "@FOR(S(I) | X #GT# 1: Y(I) <= 1);", "END"}),
            kAnalysisIllDefined);
  EXPECT_EQ(e.tpo->MSGINT[1], e.tpo->NUMEXP) << "the unfinished expression";
  const int32_t position = e.tpo->MSGINT[3];
  EXPECT_GT(position, expressionStart(e.work, e.tpo, e.tpo->NUMEXP)) << "where it stopped";
  EXPECT_LT(position, e.tpo->NUMINS);
  EXPECT_NE(screen().find("MODEL IS ILL-DEFINED.  EXITING..."), std::string::npos);
  EXPECT_NE(screen().find("EXIT SYMBOLIC EXECUTOR"), std::string::npos);
}

TEST_F(StructuralAnalyzer, SubmodelsAreLeftOutOrAnalysedAlone) {
  const std::vector<std::string> model = {
      "SUBMODEL A:", "X = 1;", "ENDSUBMODEL", "SUBMODEL B:", "ENDSUBMODEL", "Y = 2;", "END"};
  ASSERT_EQ(analyse(model), kAnalysisDone) << screen();
  EXPECT_EQ(e.tpo->NROWS, 1);
  EXPECT_NE(status("X"), 4);
  EXPECT_EQ(status("Y"), 4);
  ASSERT_EQ(again({1}), kAnalysisDone);
  EXPECT_EQ(e.tpo->NROWS, 1);
  EXPECT_EQ(status("X"), 4);
  EXPECT_DOUBLE_EQ(value("X"), 1.0);
  // An empty submodel: nothing to analyse.
  EXPECT_EQ(again({2}), kAnalysisDone);
  EXPECT_EQ(e.tpo->NROWS, 0);
  // A number that is no submodel of the model is an error, not an empty analysis.
  EXPECT_EQ(again({3}), kAnalysisInternal);
  EXPECT_EQ(e.tpo->MSGINT[1], 3);
}

TEST_F(StructuralAnalyzer, SolvesThatFailOrStayApproximateAreReported) {
  // X - X = 0 holds for every X: solved, but only approximately.
  ASSERT_EQ(analyse({"X - X = 0;", "END"}), kAnalysisApproximate) << screen();
  ASSERT_EQ(e.tpo->NNONUNIQ, 1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->NONUNIQBLK, 1), 1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->NONUNIQBLK, 2), variable("X"));
  EXPECT_EQ(status("X"), 4);
  // A row linear in an integer variable that only 1.5 satisfies: the model has no feasible
  // point, and the analysis says so rather than that the solve failed.
  EXPECT_EQ(analyse({"@GIN(X);", "2 * X = 3;", "END"}), kAnalysisIntegerInfeasible);
  EXPECT_EQ(e.tpo->MSGINT[1], 1);
  EXPECT_EQ(e.tpo->MSGINT[2], variable("X"));
  // Bounds that hold no integer.
  EXPECT_EQ(analyse({"@GIN(X);", "@BND(0.2, X, 0.8);", "X = 0.5;", "END"}),
            kAnalysisIntegerInfeasible);
  // A nonlinear row whose root found is not integral may have another root: still a failure.
  EXPECT_EQ(analyse({"@GIN(X);", "X * X = 2;", "END"}), kAnalysisSolveFailed);
  EXPECT_EQ(e.tpo->MSGINT[2], variable("X"));
}

TEST_F(StructuralAnalyzer, AWarningWaitsForTheFinalRound) {
  ASSERT_EQ(analyse({"@WARN('too big', X #GT# 2);", "X = 3;", "END"}), kAnalysisDone) << screen();
  EXPECT_EQ(host.warn_text, "too big");
  // A condition on a variable that is never fixed asks again in the final round.
  EXPECT_EQ(analyse({"@WARN('too big', Y #GT# 2);", "Y <= 3;", "END"}), kAnalysisRoundAgain);
}

TEST_F(StructuralAnalyzer, HaltingAtAWarningStopsTheAnalysis) {
  host.warn_halt = 1;
  EXPECT_EQ(analyse({"@WARN('too big', X #GT# 2);", "X = 3;", "END"}), kAnalysisInterrupted)
      << screen();
  EXPECT_EQ(host.warn_text, "too big");
}

TEST_F(StructuralAnalyzer, AnInterruptStopsTheAnalysis) {
  ASSERT_EQ(analyse({"X = 3;", "Y >= X;", "END"}), kAnalysisDone);
  host.interrupt = 1;
  EXPECT_EQ(again(), kAnalysisInterrupted);
  EXPECT_EQ(e.tpo->NROWS, 1) << "stopped after the first expression";
  EXPECT_EQ(e.tpo->GENOFFSET, 0);
  clearStopLatch(e.tpo);
}

TEST_F(StructuralAnalyzer, RefusedWorkMemoryEndsTheAnalysisAndKeepsNothing) {
  compile({"X = 3;", "END"});
  // Take every block the work memory still grants.
  std::vector<int32_t> filler;
  for (int32_t blk = 0; setBlock(e.work, e.tpo, kTypeInt, 256, &blk) == kBlkGranted; blk = 0) {
    filler.push_back(blk);
  }
  EXPECT_EQ(again(), kAnalysisNoMemory);
  for (int32_t &blk : filler) RLSBLK(e.tpo, &blk);
  EXPECT_EQ(again(), kAnalysisDone);
  EXPECT_EQ(e.tpo->GENOFFSET, 1);
}

// A structural run that answers a fixed status.
int32_t g_run_status = 0;
void answeringRun(WORKAREA *, TPOTYPE *, const int32_t *, const int32_t *, const int32_t *,
                  const int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t *,
                  int32_t *, int32_t *status) {
  *status = g_run_status;
}

TEST_F(StructuralAnalyzer, EveryRunErrorEndsTheAnalysisAsAnError) {
  struct Case {
    int32_t run;
    int32_t analysis;
  };
  const Case cases[] = {{10, kAnalysisInterrupted},
                        {32, kAnalysisTimeLimit},
                        {33, kAnalysisIterationLimit},
                        {22, 24},
                        {36, 38},
                        {37, 42},
                        {kStructuralRunMissing, 113},
                        {-2, kAnalysisInternal},
                        {-1, kAnalysisInternal}};
  ASSERT_EQ(analyse({"X = 3;", "END"}), kAnalysisDone);
  e.tpo->SERVICES.structural_run = answeringRun;
  for (const Case &c : cases) {
    g_run_status = c.run;
    EXPECT_EQ(again(), c.analysis) << c.run;
  }
}

TEST_F(StructuralAnalyzer, RecordedRowsGiveTheirCodeAndMemberTuple) {
  ASSERT_EQ(analyse({"SETS:", "S / A B C /: Y;", "ENDSETS", "@FOR(S(I): Y(I) <= 1);", "END"}),
            kAnalysisDone);
  ASSERT_EQ(e.tpo->NROWS, 3);
  std::vector<int32_t> tuple;
  ScalarRowCode row;
  ASSERT_TRUE(loadScalarRow(e.work, e.tpo, 3, &tuple, &row));
  EXPECT_EQ(row.number, 3);
  EXPECT_EQ(tuple, (std::vector<int32_t>{3})) << "the member half of (1, S, 3)";
  EXPECT_EQ(row.run, tuple.data());
  EXPECT_EQ(ilistWord(e.work, e.tpo, row.code_start), kOpBegRow);
  EXPECT_FALSE(loadScalarRow(e.work, e.tpo, 4, &tuple, &row));
  EXPECT_FALSE(loadScalarRow(e.work, e.tpo, 0, &tuple, &row));
}

// ---- The matching and the reordering on small graphs ----

// One-based arrays of a graph or a bipartite structure given as lists per node or row.
struct Lists {
  explicit Lists(const std::vector<std::vector<int32_t>> &lists)
      : n(static_cast<int32_t>(lists.size())),
        first(n + 1),
        last(n + 1),
        length(n + 1),
        entries(1) {
    for (int32_t i = 1; i <= n; ++i) {
      const auto &l = lists[static_cast<size_t>(i - 1)];
      first[i] = static_cast<int32_t>(entries.size());
      length[i] = static_cast<int32_t>(l.size());
      entries.insert(entries.end(), l.begin(), l.end());
      last[i] = static_cast<int32_t>(entries.size()) - 1;
    }
  }
  int32_t n;
  std::vector<int32_t> first, last, length, entries;
};

TEST(Matching, AugmentingPathsMatchEveryRowThatCanBe) {
  TestEngine e(20000);
  RecordingHost host;
  struct Case {
    std::vector<std::vector<int32_t>> rows;
    int32_t variables;
    int32_t matched;
  };
  const Case cases[] = {
      // The cheap choice of row 1 (variable 1) must move for row 2 to be matched.
      {{{1, 2}, {1}}, 2, 2},
      // A longer path: row 3 needs 1, row 1 moves to 2, row 2 moves to 3.
      {{{1, 2}, {2, 3}, {1}}, 3, 3},
      // Two rows on one variable.
      {{{1}, {1}}, 2, 1},
      // More rows than variables: the search stops at two.
      {{{1, 2}, {1, 2}, {1, 2}}, 2, 2},
  };
  for (const Case &c : cases) {
    Lists rows(c.rows);
    const int32_t m = rows.n;
    std::vector<int32_t> row_numbers(m + 1), assignment(c.variables + 1), visits(assignment);
    std::vector<int32_t> links(m + 1), lookahead(m + 1), scans(m + 1);
    int32_t matched = -1, undecided = -1, interrupted = -1;
    TRNREC(e.work, e.tpo, &c.variables, &m, row_numbers.data(), rows.entries.data(),
           rows.first.data(), rows.length.data(), assignment.data(), &matched, links.data(),
           lookahead.data(), visits.data(), scans.data(), &undecided, &interrupted);
    EXPECT_EQ(matched, c.matched);
    EXPECT_EQ(undecided, 0);
    EXPECT_EQ(interrupted, 0);
    // Each matched variable lies in its row, and no row holds two.
    std::vector<int32_t> held(m + 1);
    int32_t assigned = 0;
    for (int32_t j = 1; j <= c.variables; ++j) {
      const int32_t i = assignment[j];
      if (i == 0) continue;
      ++assigned;
      EXPECT_EQ(++held[i], 1);
      const auto &row = c.rows[static_cast<size_t>(i - 1)];
      EXPECT_NE(std::find(row.begin(), row.end(), j), row.end());
    }
    EXPECT_EQ(assigned, c.matched);
  }
  host.interrupt = 1;
  Lists rows(std::vector<std::vector<int32_t>>{{1}});
  const int32_t n = 1, m = 1;
  std::vector<int32_t> a(2), b(2), c2(2), d(2), f(2), g(2);
  int32_t matched = -1, undecided = -1, interrupted = -1;
  TRNREC(e.work, e.tpo, &n, &m, a.data(), rows.entries.data(), rows.first.data(),
         rows.length.data(), b.data(), &matched, c2.data(), d.data(), f.data(), g.data(),
         &undecided, &interrupted);
  EXPECT_EQ(interrupted, 1);
  EXPECT_EQ(matched, 0);
  clearStopLatch(e.tpo);
}

TEST(BlockOrder, SingleNodesMoveAroundTheBlocks) {
  struct Case {
    std::vector<std::vector<int32_t>> graph;  // node k depends on the listed nodes
    std::vector<int32_t> order;
    std::vector<int32_t> starts;
  };
  const Case cases[] = {
      // 1 -> 2 -> 3 -> 1 form a block; 4 depends on it and goes to the back; 5, after it in the
      // first order, depends on nothing and comes to the front.
      {{{2}, {3}, {1}, {1}, {}}, {5, 3, 2, 1, 4}, {1, 2, 5}},
      // Blocks {1, 2} and {4, 5}; 3 needs the first and the second needs 3, so 3 stays between
      // them; 6 comes to the front.
      {{{2}, {1}, {1}, {5, 3}, {4}, {}}, {6, 2, 1, 3, 5, 4}, {1, 2, 4, 5}},
      // No block of two: the order stays.
      {{{}, {1}, {2}}, {1, 2, 3}, {1, 2, 3}},
      // The only block of two is the last: the order stays.
      {{{}, {3}, {4}, {2}}, {1, 4, 3, 2}, {1, 2}},
  };
  for (const Case &c : cases) {
    Lists g(c.graph);
    const int32_t n = g.n;
    const auto entries = static_cast<int32_t>(g.entries.size()) - 1;
    std::vector<int32_t> order(n + 1), starts(n + 1), w1(n + 1), w2(n + 1), w3(n + 1);
    int32_t blocks = 0;
    BTFORD(&n, &entries, g.first.data(), g.last.data(), g.entries.data(), order.data(),
           starts.data(), w1.data(), w2.data(), w3.data(), &blocks);
    SNGMOV(&n, g.entries.data(), g.first.data(), g.last.data(), &blocks, order.data(),
           starts.data(), w1.data(), w2.data(), w3.data());
    EXPECT_EQ(std::vector<int32_t>(order.begin() + 1, order.end()), c.order);
    EXPECT_EQ(std::vector<int32_t>(starts.begin() + 1, starts.begin() + 1 + blocks), c.starts);
  }
}

TEST(BlockOrder, AMalformedGraphHasNoOrder) {
  Lists g({{2}, {5}});
  const int32_t n = g.n;
  const auto entries = static_cast<int32_t>(g.entries.size()) - 1;
  std::vector<int32_t> order(n + 1), starts(n + 1), w1(n + 1), w2(n + 1), w3(n + 1);
  int32_t blocks = 0;
  BTFORD(&n, &entries, g.first.data(), g.last.data(), g.entries.data(), order.data(), starts.data(),
         w1.data(), w2.data(), w3.data(), &blocks);
  EXPECT_EQ(blocks, -1);
  const int32_t short_count = 1;
  Lists ok({{2}, {1}});
  BTFORD(&n, &short_count, ok.first.data(), ok.last.data(), ok.entries.data(), order.data(),
         starts.data(), w1.data(), w2.data(), w3.data(), &blocks);
  EXPECT_EQ(blocks, -1);
}

}  // namespace
