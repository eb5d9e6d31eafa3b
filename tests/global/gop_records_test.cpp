// The solution records, the progress update and the bound services of the global branch and
// bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/timestamp.h"
#include "global/gop_bound_services.h"
#include "global/gop_boxlist.h"
#include "global/gop_progress.h"
#include "global/gop_solutions.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Checks how results move between the LP, MIP and global solution records, how a search's progress
// is written to the model and tested against its limits, and how objective cutoffs and very wide
// bounds narrow a box or a model. The record tests start from zeroed structs with hand-set values
// and free the arrays the calls allocated. The fixture tests load a small model, run one call and
// compare what it left in the record, the box, the nonlinear variable table and the model's
// columns. Error codes are compared as plain numbers, with 0 for success.
TEST(GopSolutions, CopyKeepsTheTargetsSubSolveCounts) {
  GopSolution src{}, dst{};
  ASSERT_EQ(gopbbman_gopsol_resize(&src, 2), 0);
  src.x[0] = 4;
  src.x[1] = 5;
  src.obj = 7;
  src.status = 1;
  src.lp_count = 10;
  src.mip_branches = 11;
  src.sim_iters = 12;
  src.n_incumbent_sol = 3;
  // These counts differ from the source's (1 against 10, 4 against 11, and 2 and 3 against 0), so
  // a copy that overwrote one of them would show.
  dst.lp_count = 1;
  dst.nlp_count = 2;
  dst.mip_count = 3;
  dst.mip_branches = 4;
  ASSERT_EQ(gopbbman_gopsol_copy(&src, &dst, 3), 0);
  EXPECT_EQ(dst.cols_held, 3);
  EXPECT_EQ(dst.x[1], 5);
  EXPECT_EQ(dst.x[2], 0);  // the source held only two
  EXPECT_EQ(dst.obj, 7);
  EXPECT_EQ(dst.status, 1);
  EXPECT_EQ(dst.sim_iters, 12);
  EXPECT_EQ(dst.n_incumbent_sol, 3);
  EXPECT_EQ(dst.lp_count, 1);
  EXPECT_EQ(dst.nlp_count, 2);
  EXPECT_EQ(dst.mip_count, 3);
  EXPECT_EQ(dst.mip_branches, 4);
  // Each record must own its array; a shared pointer would be freed twice at the end of this test.
  EXPECT_NE(dst.x, src.x);
  {
    // The refusal is confined to this block. The failed resize must leave the old array and its
    // size in place, since dst is read again below.
    RefusingHeap refuse(1);
    EXPECT_EQ(gopbbman_gopsol_resize(&dst, 100), 2001);
  }
  EXPECT_EQ(dst.cols_held, 3);  // still usable
  EXPECT_EQ(dst.x[1], 5);
  std::free(src.x);
  std::free(dst.x);
}

TEST(GopSolutions, FromLpAndMip) {
  LpSolution lp{};
  double lp_x[2] = {1.5, 2.5};
  lp.x = lp_x;
  lp.cols_held = 2;
  lp.pobj = 3.25;
  lp.model_status = 2;
  lp.pinfeas = 1e-9;
  lp.sim_iters = 17;
  lp.refactor_total = 4;
  GopSolution g{};
  // Stale values in the target: the conversion has to clear boxes but leave lp_count alone.
  g.lp_count = 9;
  g.boxes = 5;
  ASSERT_EQ(gopbbman_gopsol_from_lp(&lp, &g, 3), 0);
  EXPECT_EQ(g.x[1], 2.5);
  EXPECT_EQ(g.x[2], 0);
  EXPECT_EQ(g.obj, 3.25);
  // An LP answer has no separate bound here, so its objective serves as both values and the two
  // agree.
  EXPECT_EQ(g.best_bound, 3.25);
  EXPECT_EQ(g.status, 2);
  EXPECT_EQ(g.sim_iters, 17);
  EXPECT_EQ(g.refactor_total, 4);
  EXPECT_EQ(g.extra_values[kGopPfeas], 1e-9);
  EXPECT_EQ(g.n_incumbent_final, 1);
  EXPECT_EQ(g.new_sol, 1);
  EXPECT_EQ(g.boxes, 0);
  EXPECT_EQ(g.lp_count, 9);  // sub-solve counts stay

  MipSolution mip{};
  double mip_x[3] = {1, 0, 1};
  mip.x = mip_x;
  mip.cols_held = 3;
  mip.obj = 10;
  mip.best_bound = 8;
  mip.status = 5;
  mip.lp_count = 6;
  mip.branch_count = 40;
  mip.int_pfeas = 1e-7;
  // The same record is reused, so every value must replace what the LP left. Here lp_count does
  // change, from 9 to 6, because the MIP record brings its own count. The gap is the plain
  // difference 10 - 8 = 2.
  ASSERT_EQ(gopbbman_gopsol_from_mip(&mip, &g, 3), 0);
  EXPECT_EQ(g.x[2], 1);
  EXPECT_EQ(g.opt_gap, 2);
  EXPECT_EQ(g.status, 5);
  EXPECT_EQ(g.lp_count, 6);
  EXPECT_EQ(g.mip_branches, 40);
  EXPECT_EQ(g.extra_values[kGopIntPfeas], 1e-7);
  std::free(g.x);

  // An LP answer fed back as a MIP answer.
  MipSolution back{};
  // Leftovers of an earlier MIP solve, which an LP answer must reset to 0.
  back.branch_count = 12;
  back.cut_counts[kCutGomory] = 3;
  ASSERT_EQ(gopbbman_mipsol_from_lp(&lp, &back, 2, 4), 0);
  EXPECT_EQ(back.cols_held, 4);
  EXPECT_EQ(back.x[1], 2.5);
  EXPECT_EQ(back.x[3], 0);
  EXPECT_EQ(back.status, 1);  // 2 counts as optimal
  EXPECT_EQ(back.obj, 3.25);
  EXPECT_EQ(back.best_bound, 3.25);
  EXPECT_EQ(back.ltype, 5);
  EXPECT_EQ(back.new_ip_sol, 1);
  EXPECT_EQ(back.branch_count, 0);
  EXPECT_EQ(back.cut_counts[kCutGomory], 0);
  // Status 2 was turned into 1 above; 3 must come through unchanged.
  lp.model_status = 3;
  ASSERT_EQ(gopbbman_mipsol_from_lp(&lp, &back, 5, 1), 0);  // never more than either holds
  EXPECT_EQ(back.status, 3);
  EXPECT_EQ(back.x[0], 1.5);
  std::free(back.x);

  // The iterations are added to what the target holds: 1 + 17 + 17 = 35 and 0 + 2 + 2 = 4.
  LpSolution sum{};
  sum.sim_iters = 1;
  lp.local_nlp_iters = 2;
  gopbbman_lpsol_add_iters(&lp, &sum);
  gopbbman_lpsol_add_iters(&lp, &sum);
  EXPECT_EQ(sum.sim_iters, 35);
  EXPECT_EQ(sum.local_nlp_iters, 4);
}

// Supplies the progress of a maximization with its limits switched off by -1, so that a test turns
// on just the limit it examines.
class GopProgressTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    ASSERT_EQ(model_alloc_gopsolution(model), 0);
    p.start = tstamp_now();
    p.callback_start = p.start;
    // With sense -1 the search's objective 4 and bound 3 are recorded as -4 and -3.
    p.sense = -1;
    p.objective = 4;
    p.bound = 3;
    p.status = 8;
    p.iteration = 10;
    p.time_limit = -1;
    p.branch_limit = -1;
    p.last_solution_iteration = -1;
    p.branches_since_solution = -1;
  }
  int update() {
    // Cleared before each call, so a flag seen afterwards was set by that call and not by an
    // earlier one.
    expired = {};
    return gopbbman_update_progress(model, p, &expired);
  }
  GopProgress p{};
  GopExpired expired{};
};

TEST_F(GopProgressTest, RecordsTheSearchInTheUsersSense) {
  auto *list = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  ASSERT_EQ(gopbbman_boxlist_init(list, 4, 1), 0);
  list->num_nodes = 9;
  // This is the index of the last box, so 2 stands for the three active boxes 0, 1 and 2.
  list->box_ndx = 2;
  list->max_depth = 4;
  p.list = list;
  p.sim_iters = 50;
  model->gop_solution->nlp_iters = 70;  // an earlier entry counted more
  ASSERT_EQ(update(), 0);
  const GopSolution *g = model->gop_solution;
  EXPECT_EQ(g->obj, -4);
  EXPECT_EQ(g->best_bound, -3);
  EXPECT_EQ(g->status, 8);
  EXPECT_EQ(g->boxes, 9);
  EXPECT_EQ(g->active_boxes, 3);
  EXPECT_EQ(g->max_depth, 4);
  EXPECT_EQ(g->sim_iters, 50);
  // A recorded counter does not fall: p carries no nlp_iters, yet the 70 stays.
  EXPECT_EQ(g->nlp_iters, 70);
  EXPECT_EQ(expired.elapsed, 0);
  gopbbman_boxlist_free(list);
}

TEST_F(GopProgressTest, LimitsInTheirOrder) {
  struct Case {
    double iteration, branch_limit, last_solution;
    // Goes into branches_since_solution, which holds the allowed distance from the last solution,
    // not a running count.
    int since_limit;
    int code;
  };
  // Both comparisons are strict. 101 passes the limit 100 but 100 does not; 91 - 40 = 51 passes 50
  // but 90 - 40 = 50 does not. In the last row -1 marks that no solution exists; taken as an
  // iteration it would give 92 and stop the search.
  const Case cases[] = {
      {101, 100, -1, -1, 2039},  // the branch limit
      {100, 100, -1, -1, 0},
      {91, -1, 40, 50, 2039},  // no new solution for more than 50 iterations
      {90, -1, 40, 50, 0},
      {91, -1, -1, 50, 0},  // no solution yet: the limit does not count
  };
  for (const Case &c : cases) {
    p.iteration = c.iteration;
    p.branch_limit = c.branch_limit;
    p.last_solution_iteration = c.last_solution;
    p.branches_since_solution = c.since_limit;
    EXPECT_EQ(update(), c.code) << c.iteration;
    EXPECT_EQ(expired.branches, c.code != 0 ? 1 : 0);
  }
  p.branch_limit = -1;
  // Neither count passes 60 alone; the limit applies to their sum, 30 + 31 = 61.
  p.sim_iters = 30;
  p.nlp_iters = 31;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_ITRLMT, 60), 0);
  EXPECT_EQ(update(), 2016);
  EXPECT_EQ(expired.iterations, 1);
  // The time limit comes first.
  p.time_limit = 0;
  // Puts the start five seconds back, so the time limit of 0 is surely passed. The iteration limit
  // is still exceeded too, so only the order of the checks decides between 2017 and 2016.
  p.start.seconds -= 5;
  EXPECT_EQ(update(), 2017);
  EXPECT_EQ(expired.time, 1);
  EXPECT_EQ(expired.iterations, 0);
}

TEST_F(GopProgressTest, UserStopOnTheEntryModel) {
  ASSERT_EQ(ZKsetCallback(
                model, [](SolverModel *, int, void *) { return 1; }, nullptr),
            0);
  // callback_start was set moments ago, so a nonzero interval could hold the callback back; 0 lets
  // it run at this update.
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
  EXPECT_EQ(update(), 2023);
}

class GopBoundTest : public NlpModelFixture {
 protected:
  void load(const std::vector<double> &lower, const std::vector<double> &upper) {
    CodeModel m;
    m.num_vars = static_cast<int>(lower.size());
    // The objective is variable 0 itself, so a cutoff on the objective is a bound on that column.
    m.objective({EP_PUSH_VAR, 0});
    m.constraint('L', m.affine({{1, 0}}, 1000));
    m.lower = lower;
    m.upper = upper;
    ASSERT_EQ(m.load(model), 0);
  }
  NlpVarTable &vars() { return model->nlp_code->vars; }
};

TEST_F(GopBoundTest, ObjectiveCutoff) {
  load({0, 0}, {100, 100});
  auto *box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  ASSERT_EQ(gopbbman_boxlist_init(box, 1, 2), 0);
  const double lb[2] = {0, 0}, ub[2] = {100, 100}, floor = 1.5;
  gopbbman_box_set(box, 2, nullptr, &floor, lb, ub, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(gopbbman_objective_cutoff(box, model, nullptr, nullptr, 0, 1, 10, 2, 1e-4), 0);
  // The larger floor counts, the argument 2 over the box's 1.5. It is loosened by 1e-10 and then
  // by 1e-4 of itself, giving about 1.9998, while the ceiling 10 is loosened by 1e-10 only.
  const double v = 2 - 1e-10;
  EXPECT_DOUBLE_EQ(box->lb[0], v - 1e-4 * v);
  EXPECT_DOUBLE_EQ(box->ub[0], 10 + 1e-10);
  EXPECT_EQ(box->ub[1], 100);
  EXPECT_DOUBLE_EQ(vars().upper[0], 10 + 1e-10);  // the models take the cutoff side only
  EXPECT_EQ(vars().lower[0], 0);
  EXPECT_DOUBLE_EQ(model->upper[0], 10 + 1e-10);
  // A maximization (sense -1, values in the user's sense).
  gopbbman_box_set(box, 2, nullptr, &floor, lb, ub, nullptr, nullptr, nullptr, nullptr);
  // The box was refilled because the first call had narrowed it. In the user's sense the objective
  // variable now runs over negative values.
  box->lb[0] = -100;
  box->ub[0] = 0;
  ASSERT_EQ(gopbbman_objective_cutoff(box, nullptr, nullptr, nullptr, 0, -1, 10, -50, 1e-4), 0);
  // Now the box's floor 1.5 beats the argument -50. Negated, it becomes the upper bound, about
  // -1.49985, and the ceiling 10 becomes the lower bound -10.
  const double w = -(1.5 - 1e-10);
  EXPECT_DOUBLE_EQ(box->lb[0], -10 - 1e-10);
  EXPECT_DOUBLE_EQ(box->ub[0], w + 1e-4 * -w);
  // Index -1 means there is no objective variable to bound, and the call still succeeds.
  EXPECT_EQ(gopbbman_objective_cutoff(box, model, nullptr, nullptr, -1, 1, 0, 0, 1e-4), 0);
  gopbbman_boxlist_free(box);
}

TEST_F(GopBoundTest, WideBoundsTestAndClamp) {
  load({-1e30, -5, 0}, {1e30, 5, 2e9});
  // The third column reaches 2e9 but is not flagged, so it must neither count as wide nor be
  // clamped.
  const int flags[3] = {1, 1, 0};
  double bound = 0;
  EXPECT_EQ(gopbbman_wide_bounds_test(model, 3, 0, flags, nullptr, &bound), 1);
  EXPECT_EQ(bound, 1e8);
  const double point[3] = {3e6, 1, 0};
  // The point lies in the column bounds and beyond the capped bound: not wide.
  EXPECT_EQ(gopbbman_wide_bounds_test(model, 3, 1, flags, point, &bound), 0);
  EXPECT_EQ(bound, 1e6);
  // 7 lies inside the cap of 1e6, so clamping would not cut this point off and the bounds count as
  // wide again.
  const double inner[3] = {7, 1, 0};
  EXPECT_EQ(gopbbman_wide_bounds_test(model, 3, 1, flags, inner, &bound), 1);
  ASSERT_EQ(gopbbman_clamp_wide_bounds(model, 3, flags, 1e6), 0);
  // The variable table and the model's own columns hold the same bounds and must be clamped
  // together.
  EXPECT_EQ(vars().lower[0], -1e6);
  EXPECT_EQ(vars().upper[0], 1e6);
  EXPECT_EQ(model->lower[0], -1e6);
  EXPECT_EQ(model->upper[0], 1e6);
  EXPECT_EQ(vars().upper[2], 2e9);  // not flagged
  EXPECT_EQ(gopbbman_wide_bounds_test(model, 3, 0, flags, nullptr, &bound), 0);
  EXPECT_EQ(bound, 1e6);
}

TEST(GopSolutions, LpCopyBetweenSizes) {
  LpSolution src{}, dst{};
  ASSERT_EQ(lpsolution_resize_to(&src, 2, 3), 0);
  for (int j = 0; j < 3; ++j) {
    src.x[j] = j + 1;
    src.dj[j] = -j;
    src.col_basis[j] = j;
  }
  src.y[0] = 5;
  src.y[1] = 6;
  src.slacks[1] = 7;
  src.pobj = 9;
  src.model_status = 1;
  src.sim_iters = 4;
  // The sizes are source columns, target columns, source rows, target rows. Two of three columns
  // are kept, and the two rows the source lacks are filled with 0.
  ASSERT_EQ(gopbbman_lpsol_copy(&src, &dst, 3, 2, 2, 4), 0);
  EXPECT_EQ(dst.col_capacity, 2);
  EXPECT_EQ(dst.row_capacity, 4);
  EXPECT_EQ(dst.cols_held, 2);
  EXPECT_EQ(dst.rows_held, 4);
  EXPECT_EQ(dst.x[1], 2);
  EXPECT_EQ(dst.dj[1], -1);
  EXPECT_EQ(dst.col_basis[1], 1);
  EXPECT_EQ(dst.y[1], 6);
  EXPECT_EQ(dst.y[3], 0);
  EXPECT_EQ(dst.slacks[1], 7);
  EXPECT_EQ(dst.pobj, 9);
  EXPECT_EQ(dst.model_status, 1);
  EXPECT_EQ(dst.sim_iters, 4);
  // The source is read no further than it reaches, whatever sizes the caller names.
  ASSERT_EQ(gopbbman_lpsol_copy(&src, &dst, 50, 6, 50, 5), 0);
  EXPECT_EQ(dst.x[2], 3);
  EXPECT_EQ(dst.x[5], 0);
  {
    // dst is used again below, so the refused resize must not lose its values.
    RefusingHeap refuse(1, true);
    EXPECT_EQ(gopbbman_lpsol_resize(&dst, 100, 100), 2001);
  }
  MipSolution mip{};
  double mx[2] = {1, 0};
  mip.x = mx;
  mip.cols_held = 2;
  mip.obj = 3;
  mip.best_bound = 2;
  mip.status = 5;
  // Unlike the conversions above, this one does not zero the tail: x[2] is still the 3 from the
  // last copy.
  ASSERT_EQ(gopbbman_lpsol_from_mip(&mip, &dst, 2, 3, 1), 0);
  EXPECT_EQ(dst.x[0], 1);
  EXPECT_EQ(dst.x[2], 3);  // beyond the MIP's values the record keeps its own
  EXPECT_EQ(dst.pobj, 3);
  EXPECT_EQ(dst.dobj, 2);
  EXPECT_EQ(dst.basis_status, 14);
  EXPECT_EQ(dst.model_status, 5);
  EXPECT_EQ(dst.primal_status, 5);
  for (LpSolution *l : {&src, &dst}) {
    std::free(l->slacks);
    std::free(l->dj);
    std::free(l->row_basis);
    std::free(l->col_basis);
  }
}

// Pairs the user's model with a working copy that has one extra free column, which must never
// reach the user's records.
class GopCopyBackTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    int error = 0;
    working = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    // The model: objective x0 * x1, one row; the working copy has one more column.
    CodeModel m;
    m.num_vars = 2;
    m.objective({EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY});
    m.constraint('L', m.affine({{1, 0}}, 5));
    m.lower = {0, 0};
    m.upper = {10, 10};
    ASSERT_EQ(m.load(model), 0);
    CodeModel w = m;
    w.num_vars = 3;
    w.lower.push_back(-1e30);
    w.upper.push_back(1e30);
    ASSERT_EQ(w.load(working), 0);
  }
  void TearDown() override {
    // The working model goes first, while the environment it was created in still exists.
    ASSERT_EQ(ZKdeleteModel(&working), 0);
    NlpModelFixture::TearDown();
  }
  SolverModel *working = nullptr;
};

TEST_F(GopCopyBackTest, MipAnswerOrLpAnswerOrNone) {
  // Neither record exists on the working copy yet, so there is no answer to copy.
  EXPECT_EQ(gopbbman_copy_back_solution(working, model, 1, -1), 2015);
  ASSERT_EQ(model_alloc_lpsolution(working), 0);
  working->lp_solution->x[0] = 2;
  working->lp_solution->x[1] = 3;
  working->lp_solution->x[2] = 4;
  // Deliberately not 2 * 3, to show whether the objective is recomputed or taken over.
  working->lp_solution->pobj = 99;
  working->lp_solution->model_status = 2;
  // The last argument names the column that stands for the objective: x[1] receives the recomputed
  // value 6 in place of 3. With -1, as below, no column is replaced.
  ASSERT_EQ(gopbbman_copy_back_solution(working, model, 1, 1), 0);
  const MipSolution *m = model->mip_solution;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->cols_held, 2);
  EXPECT_EQ(m->x[0], 2);
  EXPECT_EQ(m->x[1], 6);  // the objective row at the point: 2 * 3
  EXPECT_EQ(m->obj, 6);
  EXPECT_EQ(m->status, 1);
  // An LP copy into the model's own record.
  ASSERT_EQ(gopbbman_copy_back_solution(working, model, 0, -1), 0);
  EXPECT_EQ(model->lp_solution->cols_held, 2);
  EXPECT_EQ(model->lp_solution->x[1], 3);
  EXPECT_EQ(model->lp_solution->pobj, 99);
  // A MIP answer of the working copy.
  ASSERT_EQ(model_alloc_mipsolution(working), 0);
  // The LP record is still there with other values, so the result shows that the MIP record takes
  // precedence.
  working->mip_solution->x[0] = 1;
  working->mip_solution->x[1] = 1;
  working->mip_solution->obj = 7;
  working->mip_solution->status = 5;
  working->mip_solution->num_solutions = 1;
  model->mip_solution->num_solutions = 3;
  ASSERT_EQ(gopbbman_copy_back_solution(working, model, 1, -1), 0);
  EXPECT_EQ(model->mip_solution->x[1], 1);
  EXPECT_EQ(model->mip_solution->obj, 7);
  EXPECT_EQ(model->mip_solution->status, 5);
  EXPECT_EQ(model->mip_solution->num_solutions, 3);
}

TEST(GopSolutions, MipCopyAndStatistics) {
  MipSolution src{}, dst{};
  double sx[3] = {1, 2, 3};
  src.x = sx;
  src.cols_held = 3;
  src.obj = 4;
  src.status = 1;
  src.branch_count = 5;
  src.num_solutions = 2;
  src.refactor_total = 1;
  src.tot_time = {1, 500};
  dst.num_solutions = 6;
  ASSERT_EQ(gopbbman_mipsol_copy(&src, &dst, 3, 2), 0);
  EXPECT_EQ(dst.cols_held, 2);
  EXPECT_EQ(dst.x[1], 2);
  EXPECT_EQ(dst.obj, 4);
  EXPECT_EQ(dst.status, 1);
  EXPECT_EQ(dst.branch_count, 5);
  EXPECT_EQ(dst.num_solutions, 6);
  // The copy brought over the source's statistics, so adding them once more doubles them. Twice 1
  // s 500 ms must carry into 3 s 0 ms, not stay at 2 s 1000 ms.
  ASSERT_EQ(gopbbman_mipsol_add_stats(&src, &dst), 0);
  EXPECT_EQ(dst.branch_count, 10);
  EXPECT_EQ(dst.refactor_total, 2);
  EXPECT_EQ(dst.tot_time.seconds, 3);
  EXPECT_EQ(dst.tot_time.milliseconds, 0);
  std::free(dst.x);
}

}  // namespace
