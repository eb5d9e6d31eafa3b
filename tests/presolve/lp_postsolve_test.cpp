// The LP postsolve on stacks written record by record, the reduced-model builder and the
// settled-model path on models the passes reduce completely, and the start-point mapping.
#include "presolve/lp_postsolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_presolve.h"
#include "presolve/lp_start_point.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/stack_records.h"
#include "tests/support/model_fixture.h"

namespace {

// Each record ends with its kind as the last integer, which is why callers put the kRec value
// last. The ASSERT leaves only this helper when it fails: the calling test runs on with the record
// absent.
void push(PresolveStack *stack, const std::vector<int32_t> &ints,
          const std::vector<double> &doubles) {
  int32_t *i = nullptr;
  double *d = nullptr;
  ASSERT_TRUE(presolve_push_record(stack, static_cast<int>(ints.size()),
                                   static_cast<int>(doubles.size()), &i, &d));
  std::copy(ints.begin(), ints.end(), i);
  std::copy(doubles.begin(), doubles.end(), d);
}

// The column map (reduced column k stands for cols[k]) under the row map.
void push_maps(PresolveStack *stack, const std::vector<int32_t> &cols,
               const std::vector<int32_t> &rows) {
  // One push carries two records here, since each map closes with its own length and kind. The row
  // map ends up on top and is the first thing a replay reads, so the maps have to be pushed after
  // the records of the reductions.
  std::vector<int32_t> ints(cols);
  ints.insert(ints.end(), {static_cast<int32_t>(cols.size()), kRecColumnMap});
  ints.insert(ints.end(), rows.begin(), rows.end());
  ints.insert(ints.end(), {static_cast<int32_t>(rows.size()), kRecRowMap});
  push(stack, ints, {});
}

// Receives the result of a replay for n columns and m rows. The fill value -9 is neither an
// expected value nor a status in these tests, so an entry the replay forgets to write shows up in
// the comparison.
struct Vectors {
  std::vector<double> x, s, y, d;
  std::vector<int32_t> cb, rb;
  Vectors(int n, int m) : x(n, -9), s(m, -9), y(m, -9), d(n, -9), cb(n, -9), rb(m, -9) {}
  // Hands out pointers into the vectors, so the object must outlive the replay and the vectors
  // must not be resized in between.
  OriginalVectors out() { return {x.data(), s.data(), y.data(), d.data(), cb.data(), rb.data()}; }
};

// Owns the stack and the reduced model of a test. Both are released before the base fixture is
// torn down, and the reduced model only when a test or the presolve made one.
struct PostsolveTest : ModelFixture {
  void TearDown() override {
    mippresl_free_stack(&stack);
    if (reduced) ZKdeleteModel(&reduced);
    ModelFixture::TearDown();
  }
  // Stacks written by hand lack the sizes and the sense that a presolve run would set, so they are
  // copied from the original model. Tests that call genpre_presolve do without this step.
  void make_stack(const SolverModel *original, int basis_mapped = 1) {
    ASSERT_EQ(mippresl_create_stack(&stack, 0), 1);
    stack.orig_ncols = original->num_cols;
    stack.orig_nrows = original->num_rows;
    stack.obj_sense = original->obj_sense;
    stack.basis_mapped = basis_mapped;
  }
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
};

// min x0 + 2 x1 + 3 x2; r0: x0 + x1 + x2 <= 10, r1: x0 - x2 >= -4; bounds [0, 8].
DenseLp three_columns() {
  return {{{1, 1, 1}, {1, 0, -1}}, "LG", {10, -4}, {1, 2, 3}, {0, 0, 0}, {8, 8, 8}};
}

TEST_F(PostsolveTest, TheMapsCarryValuesDualsAndStatusesAndFinishingRecomputesTheRest) {
  load_dense_lp(model, three_columns());
  make_stack(model);
  // Reduced column 0 is original column 2, reduced column 1 is original column 0, and the single
  // reduced row is r1. The swapped order catches a map applied in the wrong direction.
  push_maps(&stack, {2, 0}, {1});
  const double rx[] = {5, 7}, rs[] = {0}, ry[] = {1.5}, rd[] = {0, 0};
  const int32_t rcb[] = {0, kBasisAtUpper}, rrb[] = {kBasisAtLower};
  Vectors v(3, 2);
  // The reduced slack and reduced costs passed in are plain zeros. The results differ from them,
  // which shows that both are recomputed from the original model.
  ASSERT_EQ(genpre_replay_stack(&stack, model, v.out(), {rx, rs, ry, rd, rcb, rrb}), 1);
  // Column 0 rests at its upper bound, column 1 is not in the reduced model.
  EXPECT_EQ(v.x, (std::vector<double>{8, 0, 5}));
  // Column 1 and row 0 are missing from the maps and get the at-lower status as their starting
  // value.
  EXPECT_EQ(v.cb, (std::vector<int32_t>{kBasisAtUpper, kBasisAtLower, 0}));
  EXPECT_EQ(v.y, (std::vector<double>{0, 1.5}));
  EXPECT_EQ(v.rb, (std::vector<int32_t>{kBasisAtLower, kBasisAtLower}));
  // Slack is right-hand side minus activity, with the x after the move to the bound: r0 has 8 + 0
  // + 5 = 13, r1 has 8 - 5 = 3.
  EXPECT_EQ(v.s, (std::vector<double>{10 - 13, -4 - 3}));
  // Reduced cost is c minus the column times y. Only r1 has a dual, 1.5, and its coefficients 1,
  // 0, -1 give -0.5, 2 and 4.5.
  EXPECT_EQ(v.d, (std::vector<double>{1 - 1.5, 2, 3 + 1.5}));
}

TEST_F(PostsolveTest, ARemovedRowIsBasicWithoutDualAndAnUnknownKindStopsTheReplay) {
  load_dense_lp(model, three_columns());
  make_stack(model);
  // The record lies below the maps, so the replay reaches it after them and can overwrite the
  // starting status of row 0 with basic.
  push(&stack, {0, kRecRowRemoved}, {});
  push_maps(&stack, {0, 1, 2}, {1});
  const double rx[] = {1, 1, 1}, rs[] = {0}, ry[] = {2}, rd[] = {0, 0, 0};
  const int32_t rcb[] = {0, -1, -1}, rrb[] = {-1};
  Vectors v(3, 2);
  ASSERT_EQ(genpre_replay_stack(&stack, model, v.out(), {rx, rs, ry, rd, rcb, rrb}), 1);
  EXPECT_EQ(v.y[0], 0);
  EXPECT_EQ(v.rb[0], 0);
  // Columns 1 and 2 come in nonbasic, so their value 1 gives way to the lower bound 0. With x =
  // (1, 0, 0) the activity of r0 is 1.
  EXPECT_EQ(v.s[0], 10 - 1);  // recomputed from x

  // Now on top of the stack, the record is the first one met, and the replay answers 0 instead of
  // 1.
  push(&stack, {7, 99}, {});
  EXPECT_EQ(genpre_replay_stack(&stack, model, v.out(), {rx, rs, ry, rd, rcb, rrb}), 0);
}

// min x0 + 3 x1, r0: x0 + 2 x1 = 4; x1 eliminated through r0, which then left the model.
TEST_F(PostsolveTest, AnEliminationWithoutSecondColumnMakesTheColumnBasicAndTheRowNonbasic) {
  load_dense_lp(model, {{{1, 2}}, "E", {4}, {1, 3}, {1, 0}, {5, 10}});
  make_stack(model);
  // The doubles repeat r0's coefficients 1 and 2, x1's cost 3, the right-hand side 4 and x1's
  // bounds 10 and 0. The -1 among the integers takes the place of a second column. The removal of
  // r0 is pushed afterwards and so undone first: it makes the row basic with dual 0, and the
  // elimination then replaces both.
  push(&stack, {0, 1, 2, 1, 1, -1, 0, kRecElimination}, {1, 2, 3, 4, 10, 0});
  push(&stack, {0, kRecRowRemoved}, {});
  push_maps(&stack, {0}, {});
  const double rx[] = {1}, rd[] = {1};
  const int32_t rcb[] = {kBasisAtLower};
  Vectors v(2, 1);
  // The reduced model has no rows, so the row arrays may be null.
  ASSERT_EQ(genpre_replay_stack(&stack, model, v.out(), {rx, nullptr, nullptr, rd, rcb, nullptr}),
            1);
  // x1 = (4 - 1) / 2 = 1.5 from the row, and the dual 3 / 2 = 1.5 makes x1's reduced cost zero, as
  // a basic column needs. One row still has exactly one basic variable.
  EXPECT_EQ(v.x, (std::vector<double>{1, 1.5}));
  EXPECT_EQ(v.y[0], 1.5);
  EXPECT_EQ(v.cb, (std::vector<int32_t>{kBasisAtLower, 0}));
  EXPECT_EQ(v.rb[0], kBasisAtLower);
  // The reduced cost 1 handed in for x0 does not survive: the restored dual of r0 turns it into 1
  // - 1.5.
  EXPECT_EQ(v.d, (std::vector<double>{1 - 1.5, 0}));
  EXPECT_EQ(v.s[0], 0);
}

// min x0 + 2 x1, r0: x0 + x1 = 3, r1: x1 <= 2; x0 eliminated through r0 together with x1, which
// stays at its lower bound in the reduced model: x0 takes the row's value and its dual.
TEST_F(PostsolveTest, AnEliminationWithASecondColumnAtItsBoundKeepsThatColumnNonbasic) {
  load_dense_lp(model, {{{1, 1}, {0, 1}}, "EL", {3, 2}, {1, 2}, {0, 0}, {1e30, 1e30}});
  make_stack(model);
  // This form also names x1 as the second column and keeps its entry in r1, because the
  // elimination moved part of the cost onto x1.
  push(&stack, {0, 1, 1, 2, 2, 1, 0, 1, 0, kRecElimination}, {1, 1, 1, 2, 1e30, 0, 1, 3, 1e30, 0});
  push(&stack, {0, kRecRowRemoved}, {});
  push_maps(&stack, {1}, {1});
  const double rx[] = {0}, rs[] = {2}, ry[] = {0}, rd[] = {1};
  const int32_t rcb[] = {kBasisAtLower}, rrb[] = {0};
  Vectors v(2, 2);
  // x1 stays at 0, so x0 = 3 and r0's dual is x0's cost 1. The reduced cost of x1 is 2 - 1 = 1,
  // which has the right sign for a column at its lower bound in a minimisation.
  ASSERT_EQ(genpre_replay_stack(&stack, model, v.out(), {rx, rs, ry, rd, rcb, rrb}), 1);
  EXPECT_EQ(v.x, (std::vector<double>{3, 0}));
  EXPECT_EQ(v.y, (std::vector<double>{1, 0}));
  EXPECT_EQ(v.cb, (std::vector<int32_t>{0, kBasisAtLower}));
  EXPECT_EQ(v.rb, (std::vector<int32_t>{kBasisAtLower, 0}));
  EXPECT_EQ(v.d, (std::vector<double>{0, 1}));
}

// x2 stands for x0 + 2 x1 after a merge (kind 8): the value splits back within the bounds.
TEST_F(PostsolveTest, AMergedColumnSplitsItsValueWithinBothBounds) {
  load_dense_lp(model, {{{1, 2}}, "L", {9}, {1, 2}, {0, 0}, {3, 2}});
  make_stack(model);
  // The first integer is the column merged away, the second the one that stays, and the last
  // double is the ratio 2. The merged column ranges from 0 to 3 + 2 * 2 = 7, so 6 lies strictly
  // inside and is basic.
  push(&stack, {1, 0, kRecParallelColumn}, {2, 0, 2, 0, 3, 2});
  push_maps(&stack, {0}, {0});
  const double rx[] = {6}, rs[] = {3}, ry[] = {0}, rd[] = {0};
  const int32_t rcb[] = {0}, rrb[] = {0};
  Vectors v(2, 1);
  ASSERT_EQ(genpre_replay_stack(&stack, model, v.out(), {rx, rs, ry, rd, rcb, rrb}), 1);
  // Several splits are valid, for instance (3, 1.5) or (2, 2), so the test checks the sum and the
  // bounds and leaves the split open.
  EXPECT_DOUBLE_EQ(v.x[0] + 2 * v.x[1], 6);
  EXPECT_GE(v.x[0], 0);
  EXPECT_LE(v.x[0], 3);
  EXPECT_GE(v.x[1], 0);
  EXPECT_LE(v.x[1], 2);
  EXPECT_EQ((v.cb[0] >= 0) + (v.cb[1] >= 0), 1) << "one of the two stays basic";
}

TEST_F(PostsolveTest, AnInfeasibleReducedSolveMapsOnlyThePrimalValues) {
  load_dense_lp(model, three_columns());
  make_stack(model);
  push_maps(&stack, {0, 1, 2}, {0, 1});
  int error = 0;
  reduced = ZKcreateModel(env, &error);
  load_dense_lp(reduced, three_columns());
  ASSERT_EQ(model_alloc_lpsolution(reduced), 0);
  LpSolution *r = reduced->lp_solution;
  r->model_status = r->primal_status = kSolStatusInfeasible;
  // Without a basis no column is moved to a bound, so the value 20 must arrive unchanged although
  // the upper bound of x0 is 8.
  r->basis_status = kSolStatusNone;
  r->x[0] = 20;
  ASSERT_EQ(genpre_postsolve(reduced, model, &stack, 0), 0);
  const LpSolution *o = model->lp_solution;
  EXPECT_EQ(o->primal_status, kSolStatusInfeasible);
  EXPECT_EQ(o->basis_status, kSolStatusNone);
  EXPECT_EQ(o->dual_status, kSolStatusNone);
  EXPECT_EQ(o->dobj, 0);
  EXPECT_EQ(o->dinfeas, 0);
  EXPECT_EQ(o->x[0], 20);
  EXPECT_EQ(o->pobj, 20);
  // The figure is the largest single violation, not the sum of 12 and 10.
  EXPECT_EQ(o->pinfeas, 12) << "x0 = 20 lies 12 above its bound and breaks r0 by 10";
}

TEST_F(PostsolveTest, ARecordThePostsolveCannotReadIsAnInternalError) {
  load_dense_lp(model, three_columns());
  make_stack(model);
  push(&stack, {7, 99}, {});
  push_maps(&stack, {0, 1, 2}, {0, 1});
  int error = 0;
  reduced = ZKcreateModel(env, &error);
  load_dense_lp(reduced, three_columns());
  // Turns off the reduced model's own presolve, so that the solution comes straight from the
  // solver and only the hand-written stack is under test.
  reduced->lp_params->lp_prelevel = 0;
  ASSERT_EQ(ZKoptimize(reduced, 2, nullptr), 0);
  // The unreadable record lies below the maps this time. The replay's 0 becomes an error code of
  // the postsolve.
  EXPECT_EQ(genpre_postsolve(reduced, model, &stack, 0), ZKERR_INTERNAL_ERROR);
}

// ---- The builder and the settled model, with the passes of the presolve ----------------------

constexpr int kLevel = kPassSingletons | kPassBounds | kPassDualBounds | kPassElimination;

TEST_F(PostsolveTest, AModelTheRowPassSettlesIsPostsolvedFromItsRecords) {
  // min 4x, 2x = 3, 0 <= x <= 2: x = 1.5 from the row alone, the row's dual 2.
  load_dense_lp(model, {{{2}}, "E", {3}, {4}, {0}, {2}});
  int status = -9;
  ASSERT_EQ(genpre_presolve(model, &reduced, &stack, kLevel, 1000, 0, -1, &status, 2, 0, 1), 0);
  EXPECT_EQ(status, kPresolveSolved);
  EXPECT_EQ(reduced, nullptr);
  EXPECT_EQ(record_kinds(stack), (std::vector<int>{kRecColumnAtValue, kRecRowRemoved}));
  // A settled model has no reduced model to pass and its stack holds no maps: the point is rebuilt
  // from the two records alone.
  ASSERT_EQ(genpre_postsolve(nullptr, model, &stack, 0), 0);
  const LpSolution *o = model->lp_solution;
  EXPECT_EQ(o->x[0], 1.5);
  // x is basic, so its reduced cost must vanish: 4 - 2 * y = 0 gives y = 2.
  EXPECT_EQ(o->y[0], 2);
  EXPECT_EQ(o->dj[0], 0);
  EXPECT_EQ(o->col_basis[0], 0) << "strictly inside its bounds: basic";
  EXPECT_EQ(o->row_basis[0], kBasisAtLower);
  EXPECT_EQ(o->pobj, 6);
  EXPECT_EQ(o->basis_status, kSolStatusBasicOptimal);
  EXPECT_EQ(o->model_status, kSolStatusBasicOptimal);
  EXPECT_EQ(o->primal_status, kSolStatusBasicOptimal);
  EXPECT_EQ(o->dual_status, kSolStatusBasicOptimal);
}

TEST_F(PostsolveTest, TheBuilderBuildsNothingForAModelThePassesLeaveWhole) {
  // min -x0 - x1, x0 + 2 x1 <= 4, 3 x0 + x1 <= 6, x >= 0: no row or column to remove.
  load_dense_lp(model, {{{1, 2}, {3, 1}}, "LL", {4, 6}, {-1, -1}, {0, 0}, {1e30, 1e30}});
  int status = -9;
  ASSERT_EQ(genpre_presolve(model, &reduced, &stack, kLevel, 1000, 0, -1, &status, 2, 0, 1), 0);
  // Callers must go by this status and not by the stack, which still holds the two slack records.
  EXPECT_EQ(status, kPresolveNoModel);
  EXPECT_EQ(reduced, nullptr);
  // Only the slacks of the first step; no maps.
  EXPECT_EQ(record_kinds(stack), (std::vector<int>{kRecSlackAdded, kRecSlackAdded}));
}

TEST_F(PostsolveTest, AReducedMaximisationKeepsItsSenseAndItsOptimum) {
  // max x0 + x1 + x2; r0: x0 + 2 x1 <= 4, r1: 3 x0 + x1 <= 6, r2: 2 x2 = 2; x in [0, 10]:
  // x2 = 1 from r2, x0 = 1.6 and x1 = 1.2 from the two rows left.
  DenseLp lp{
      {{1, 2, 0}, {3, 1, 0}, {0, 0, 2}}, "LLE", {4, 6, 2}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10}};
  lp.sense = -1;
  load_dense_lp(model, lp);
  int status = -9;
  ASSERT_EQ(genpre_presolve(model, &reduced, &stack, kLevel, 1000, 0, -1, &status, 2, 0, 1), 0);
  ASSERT_EQ(status, kPresolveReduced);
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(reduced->obj_sense, -1);
  EXPECT_LT(reduced->num_rows, 3);
  reduced->lp_params->lp_prelevel = 0;
  const int rc = ZKoptimize(reduced, 2, nullptr);
  ASSERT_EQ(rc, 0);
  // The reduced model must still exist here, since its solution is read. The fixture deletes it
  // afterwards.
  ASSERT_EQ(genpre_postsolve(reduced, model, &stack, rc), 0);
  const LpSolution *o = model->lp_solution;
  EXPECT_NEAR(o->pobj, 3.8, 1e-9);
  EXPECT_NEAR(o->x[0], 1.6, 1e-9);
  EXPECT_NEAR(o->x[1], 1.2, 1e-9);
  EXPECT_NEAR(o->x[2], 1, 1e-9);
  // r2 is gone from the reduced model, so its dual comes from the postsolve: x2 lies inside its
  // bounds, hence 1 - 2 * y = 0.
  EXPECT_NEAR(o->y[2], 0.5, 1e-9);
  EXPECT_EQ(genpre_check_solution(model), 0);
  EXPECT_LT(o->dinfeas, 1e-9);
}

// ---- Start-point mapping --------------------------------------------------------------------

struct StartCase {
  const char *name;
  std::vector<std::vector<int32_t>> ints;  // records, lowest first
  std::vector<std::vector<double>> doubles;
  // Number of slack columns the presolve added behind the original ones; the working point needs
  // that many extra places.
  int appended;
  // Length of the position list lent to the mapping, which must have room for the records on the
  // stack.
  int capacity;
  int result;
  std::vector<double> reduced;  // expected point, when mapped
};

// Forward mapping applies the records lowest first, against the direction of a replay. In the
// second case x1 is merged into x0, giving 1 + 4 * 2 = 9, and the map then picks columns 0 and 2.
// The slack of the 'G' row enters with coefficient -1, so its value is -7, the negated row slack.
TEST(StartPointTest, ThePointIsCarriedForwardThroughTheRecords) {
  // Point x = (1, 2, 3) of three columns, row slacks s = (5, 7).
  const StartCase cases[] = {
      {"maps only", {{2, 0, 2, kRecColumnMap, 1, 1, kRecRowMap}}, {{}}, 0, 8, 1, {3, 1}},
      {"a merge below the maps",
       {{1, 0, kRecParallelColumn}, {0, 2, 2, kRecColumnMap, 0, kRecRowMap}},
       {{0, 0, 0, 0, 0, 4}, {}},
       0,
       8,
       1,
       {1 + 4 * 2, 3}},
      {"a merge above an elimination with a second column",
       {{0, 1, 1, 1, 2, 2, 0, 1, 0, kRecElimination},
        {1, 2, kRecParallelColumn},
        {2, 1, kRecColumnMap, 0, kRecRowMap}},
       {{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0.5}, {}},
       0,
       8,
       1,
       {3 + 0.5 * 2}},
      {"a slack of a 'G' row",
       {{-1, 1, 3, kRecSlackAdded}, {3, 0, 2, kRecColumnMap, 0, kRecRowMap}},
       {{}, {}},
       1,
       8,
       1,
       {-7, 1}},
      {"no column map: the point as it is", {{0, kRecRowRemoved}}, {{}}, 0, 8, 1, {1, 2, 3}},
      {"too short a position list",
       {{0, kRecRowRemoved}, {1, kRecRowRemoved}},
       {{}, {}},
       0,
       1,
       0,
       {}},
      {"a record of unknown kind",
       {{4, 99}, {0, 1, kRecColumnMap, 0, kRecRowMap}},
       {{}, {}},
       0,
       8,
       0,
       {}},
  };
  const double x[] = {1, 2, 3}, s[] = {5, 7};
  for (const StartCase &c : cases) {
    SCOPED_TRACE(c.name);
    PresolveStack stack{};
    ASSERT_EQ(mippresl_create_stack(&stack, 0), 1);
    stack.orig_ncols = 3;
    stack.orig_nrows = 2;
    stack.appended_count = c.appended;
    for (size_t k = 0; k < c.ints.size(); ++k) push(&stack, c.ints[k], c.doubles[k]);
    std::vector<int32_t> positions(c.capacity);
    std::vector<double> full(3 + c.appended), out(3, -1);
    int records = -1;
    EXPECT_EQ(genpre_map_start_point(&stack, out.data(), x, s, positions.data(), c.capacity,
                                     full.data(), &records),
              c.result);
    if (c.result == 1) {
      // A push that ends in a row map holds two records, the column map and the row map, hence the
      // extra one.
      EXPECT_EQ(records, static_cast<int>(c.ints.size()) + (c.ints.back().back() == kRecRowMap));
      // The expected point can be shorter than the three places provided; what lies behind it is
      // not compared.
      out.resize(c.reduced.size());
      EXPECT_EQ(out, c.reduced);
    }
    mippresl_free_stack(&stack);
  }
}

}  // namespace
