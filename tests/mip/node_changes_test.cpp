// Node change records: every kind applied and undone leaves the working model, the integer
// bounds and the activity sums exactly as they were; the infeasibility margin of fixed columns;
// infinite integer bounds; deferred changes and their flush; right-hand sides that would loosen
// a row; redundant fixing entries; the opposite node; cut rows without a cut manager.
#include "mip/nodes/node_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "tests/mip/tree_fixture.h"

namespace {

// Stands for no bound: the tests compare model bounds with exactly this value, so it has to match
// what the model reports for an unbounded column.
constexpr double kInf = 1e30;

// x0, x1 binary, x2 integer in [0, 10], x3 continuous in [3, 8], x4 integer without bounds.
//   r0: x0 + x1 + x2 + x3 + x4 <= 20
//   r1: 2 x0 + x2 - x3 >= -5
//   r2: x1 + x2 = 4
//   r3: x0 + x1 <= 1
DenseLp small_mip() {
  // After the row types and right-hand sides come costs, lower bounds, upper bounds, sense and
  // column types. x4 occurs in r0 alone, so r0 is the one row whose activity has infinite
  // contributions; a finite bound on x4 therefore exercises the counts of infinite terms as well
  // as the sums.
  return DenseLp{{{1, 1, 1, 1, 1}, {2, 0, 1, -1, 0}, {0, 1, 1, 0, 0}, {1, 1, 0, 0, 0}},
                 "LGEL",
                 {20, -5, 4, 1},
                 {1, 1, 1, 1, 1},
                 {0, 0, 0, 3, -kInf},
                 {1, 1, 10, 8, kInf},
                 1,
                 "BBICI"};
}

// A snapshot of what an apply and undo pair must leave as it was. The defaulted comparison takes
// each field, doubles included, without tolerance, so an undo that drifts in the last digit fails.
// A field added here has to be filled in capture too, or it compares nothing useful.
struct State {
  std::vector<double> lower, upper, rhs, coefs;
  std::string types;
  std::vector<int> int_lower, int_upper, min_finite, max_finite;
  std::vector<double> min_residual, max_residual;
  int fixed_count;
  bool operator==(const State &) const = default;
};

struct ChangeTest : TreeFixture {
  // Log of the hook calls in the order they arrive; it grows through the whole test and is not
  // cleared between cases.
  std::vector<std::string> cut_calls;

  void SetUp() override {
    TreeFixture::SetUp();
    build(small_mip());
  }
  State capture() {
    const int n = model->num_cols, m = model->num_rows;
    State s;
    s.lower.assign(model->lower, model->lower + n);
    s.upper.assign(model->upper, model->upper + n);
    s.rhs.assign(model->rhs, model->rhs + m);
    s.types.assign(model->con_types, model->con_types + m);
    // Dense by column, with zeros where the model has no entry: with 4 rows, x2 in r1 lands at 2 *
    // 4 + 1 = 9. An entry stored as an explicit 0 thus equals a missing one, so an undo may leave
    // a zero behind.
    s.coefs.assign(static_cast<size_t>(n) * m, 0);
    // A column ends at its begin plus its length, not at the begin of the next column, because
    // columns may have spare room between them.
    for (int j = 0; j < n; ++j)
      for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
        s.coefs[j * m + lmatrix_plain_index(model->a_rows[k])] = model->a_values[k];
    s.int_lower = ctx.ipdata.int_lower;
    s.int_upper = ctx.ipdata.int_upper;
    const BbLpData &lp = ctx.lpdata;
    // Just the first m entries are compared, since the activity vectors may be longer than the
    // number of model rows.
    s.min_finite.assign(lp.min_finite.begin(), lp.min_finite.begin() + m);
    s.max_finite.assign(lp.max_finite.begin(), lp.max_finite.begin() + m);
    s.min_residual.assign(lp.min_residual.begin(), lp.min_residual.begin() + m);
    s.max_residual.assign(lp.max_residual.begin(), lp.max_residual.begin() + m);
    s.fixed_count = ctx.node.fixed_count;
    return s;
  }
  // A failed assertion returns from this helper alone; the calling test runs on and is marked
  // failed.
  void flush() { ASSERT_EQ(node_flush_int_bounds(&ctx), 0); }
  // Replaces the cut manager by hooks that log and report success with 0. The hooks cast their
  // first argument back to the test, so pool must hold this object.
  void install_cut_hooks() {
    ctx.cuts.cut_ops.pool = this;
    ctx.cuts.cut_ops.activate = [](void *p, int cut) {
      static_cast<ChangeTest *>(p)->cut_calls.push_back("activate " + std::to_string(cut));
      return 0;
    };
    ctx.cuts.cut_ops.deactivate = [](void *p, int cut) {
      static_cast<ChangeTest *>(p)->cut_calls.push_back("deactivate " + std::to_string(cut));
      return 0;
    };
    ctx.cuts.cut_ops.set_rhs = [](void *p, int cut, double rhs) {
      // The cast drops the fraction so that the log reads "rhs 0 6"; a fractional right-hand side
      // would be logged truncated.
      static_cast<ChangeTest *>(p)->cut_calls.push_back("rhs " + std::to_string(cut) + " " +
                                                        std::to_string(static_cast<int>(rhs)));
      return 0;
    };
    ctx.cuts.cut_ops.set_sense = [](void *p, int cut, char sense) {
      static_cast<ChangeTest *>(p)->cut_calls.push_back("sense " + std::to_string(cut) + " " +
                                                        sense);
      return 0;
    };
  }
};

TEST_F(ChangeTest, ApplyThenUndoRestoresEverythingForEveryKind) {
  install_cut_hooks();
  // A record lists the old value, the new value, the column or row, an extra number and the kind:
  // {8, 5.25, 3, 0, kChangeUpper} lowers the upper bound of x3 from 8 to 5.25. The last case names
  // row 4, one past the model's rows 0 to 3, which is cut 4 - 4 = 0.
  const struct {
    const char *name;
    BnbChangeRecord rec;
  } cases[] = {
      {"int upper", int_upper(2, 5, 10)},
      {"int upper below lower", int_upper(2, -1, 10)},
      {"int upper on unbounded", int_upper(4, 7)},
      {"int lower", int_lower(2, 4, 0)},
      {"int lower on unbounded", int_lower(4, -3)},
      {"binary fixed to 1", int_lower(0, 1, 0)},
      {"rhs tightened", {20, 15, 0, -1, kChangeRhs}},
      {"rhs of G row tightened", {-5, -2, 1, 0, kChangeRhs}},
      {"others of a packing row", {0, 0, 0, 3, kChangeRowOthers}},
      {"row made an equality", {0, 0, 0, 0, kChangeRowType}},
      {"row made free", {0, -2, 1, 0, kChangeRowType}},
      {"real upper", {8, 5.25, 3, 0, kChangeUpper}},
      {"real lower", {3, 4.75, 3, 0, kChangeLower}},
      {"raise coefficient", {0, 3, 2, 0, kChangeRaiseCoef}},
      {"raise missing coefficient", {0, 2, 3, 3, kChangeRaiseCoef}},
      {"lower coefficient", {0, -4, 3, 1, kChangeLowerCoef}},
      {"cut as L row", {0, 6, 4, 0, kChangeCutLe}},
  };
  for (const auto &c : cases) {
    // Both ways must give the same result: told to the model at once, or held back until the
    // flush.
    for (int defer : {0, 1}) {
      const State before = capture();
      // Applying can write into the record (a coefficient change marks its aux), so each pass
      // starts from a fresh copy, and the undo gets the very record the apply has updated.
      BnbChangeRecord rec = c.rec;
      int infeasible = 0;
      ASSERT_EQ(node_apply_change(&rec, &ctx, defer, 1, &infeasible), 0) << c.name;
      flush();
      ASSERT_EQ(node_undo_change(&rec, &ctx, defer, 1), 0) << c.name;
      flush();
      EXPECT_TRUE(capture() == before) << c.name << " defer " << defer;
      // The snapshot leaves out the pending lists, so they are checked separately; a leftover
      // column would be sent again by a later flush.
      EXPECT_TRUE(ctx.node.pend_lower_cols.empty() && ctx.node.pend_upper_cols.empty()) << c.name;
    }
  }
  // The first four calls come from the immediate pass of the cut case. The right-hand side and
  // sense are set before the cut is activated, so it does not enter the relaxation with old data;
  // the undo just deactivates it.
  EXPECT_EQ(cut_calls.front(), "rhs 0 6");
  EXPECT_EQ(cut_calls[1], "sense 0 L");
  EXPECT_EQ(cut_calls[2], "activate 0");
  EXPECT_EQ(cut_calls[3], "deactivate 0");
}

TEST_F(ChangeTest, AppliedChangesReachModelAndActivity) {
  BnbChangeRecord up = int_upper(2, 5, 10);
  int infeasible = 0;
  ASSERT_EQ(node_apply_change(&up, &ctx, 0, 1, &infeasible), 0);
  EXPECT_EQ(model->upper[2], 5);
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(2)], 5);
  // Activities built anew from the changed model are the reference for the ones updated in place.
  // The change has to be immediate, as the model must already hold the new bound. For r2, x1 + x2,
  // the largest activity falls from 11 to 6.
  BbLpData fresh;
  ASSERT_EQ(bblpdata_create(model, 1, 1, &fresh, 0, 0, 0, 1e-9, 0, 0), 0);
  recompute(&fresh);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ctx.lpdata.max_residual[i], fresh.max_residual[i]) << i;
    EXPECT_EQ(ctx.lpdata.min_residual[i], fresh.min_residual[i]) << i;
  }
  bblpdata_free(&fresh);
  BnbChangeRecord others{0, 0, 0, 3, kChangeRowOthers};
  ASSERT_EQ(node_apply_change(&others, &ctx, 0, 1, &infeasible), 0);
  EXPECT_EQ(model->upper[1], 0);  // x0 branches to 1: x1 leaves the packing row
  // For a row type change the value picks the type; 0 turns the L row r0 into an equality.
  BnbChangeRecord equal{0, 0, 0, 0, kChangeRowType};
  ASSERT_EQ(node_apply_change(&equal, &ctx, 0, 1, &infeasible), 0);
  EXPECT_EQ(model->con_types[0], 'E');
  BnbChangeRecord raise{0, 3, 3, 3, kChangeRaiseCoef};
  ASSERT_EQ(node_apply_change(&raise, &ctx, 0, 1, &infeasible), 0);
  // ~3 is -4: row indices are not negative, so the sign can carry the mark and the row is still
  // recoverable.
  EXPECT_EQ(raise.aux, ~3);  // the first change of the row marks it
  EXPECT_TRUE(ctx.lpdata.row_flags[3] & kRowCoefChanged);
}

// Integer-kind changes on the continuous x3 are only judged against its bounds. An upper bound of
// 2 lies below the lower bound 3 and is infeasible, while 3 merely fixes the column. Infeasibility
// comes back through the flag; the return value stays 0, as it is no error.
TEST_F(ChangeTest, FixedColumnsReportInfeasibilityBeyondTheMargin) {
  // x3 is continuous with global lower bound 3 and upper bound 8.
  const struct {
    BnbChangeRecord rec;
    int infeasible;
  } cases[] = {
      {int_upper(3, 2), 1}, {int_upper(3, 3), 0}, {int_lower(3, 9), 1}, {int_lower(3, 8), 0}};
  for (const auto &c : cases) {
    BnbChangeRecord rec = c.rec;
    int infeasible = 0;
    const double upper = model->upper[3];
    ASSERT_EQ(node_apply_change(&rec, &ctx, 0, 0, &infeasible), 0);
    EXPECT_EQ(infeasible, c.infeasible) << rec.kind << " " << rec.value;
    EXPECT_EQ(model->upper[3], upper);  // the working model is not touched
  }
}

TEST_F(ChangeTest, InfiniteIntegerBoundsReachTheModelAsInfinity) {
  const int p = int_pos(4);
  // The largest int marks a missing upper bound. It must be translated to 1e30 on its way to the
  // model, otherwise the undo below would leave 2147483647 there as a finite bound.
  EXPECT_EQ(ctx.ipdata.int_upper[p], 2147483647);
  BnbChangeRecord up = int_upper(4, 7);
  int infeasible = 0;
  ASSERT_EQ(node_apply_change(&up, &ctx, 0, 1, &infeasible), 0);
  EXPECT_EQ(model->upper[4], 7);
  ASSERT_EQ(node_undo_change(&up, &ctx, 0, 1), 0);
  EXPECT_EQ(model->upper[4], kInf);
  // The lower side goes through the deferred path, so the flush has to make the same translation
  // as the immediate change above.
  BnbChangeRecord low = int_lower(4, -3);
  ASSERT_EQ(node_apply_change(&low, &ctx, 1, 1, &infeasible), 0);
  flush();
  EXPECT_EQ(model->lower[4], -3);
  ASSERT_EQ(node_undo_change(&low, &ctx, 1, 1), 0);
  flush();
  EXPECT_EQ(model->lower[4], -kInf);
  // An integer lower bound of -2147483645 is finite and is sent as itself.
  BnbChangeRecord edge = int_lower(4, -2147483645);
  ASSERT_EQ(node_apply_change(&edge, &ctx, 1, 0, &infeasible), 0);
  flush();
  EXPECT_EQ(model->lower[4], -2147483645.0);
}

// Bounds beyond the int range on the unbounded integer x4: the int bounds cannot hold them (they
// count them as infinite), so each is kept as x4's node bound. Saturated instead, an upper bound
// of 5e9 was lost and a lower one of 5e9 made x4 look fixed at the top of the int range. An
// inner change, wide or within the int range, taken back leaves the outer one in force.
TEST_F(ChangeTest, BoundsBeyondTheIntRangeAreKeptAsNodeBounds) {
  // Each inner bound is tighter than its outer one. In the last two cases the inner value fits an
  // int and the outer does not, so the undo has to cross from the int bound back to the node
  // bound.
  const struct {
    bool lower;
    double outer, inner;
  } cases[] = {{false, 5e9, 4e9},    {false, -5e9, -6e9}, {true, 5e9, 6e9},
               {true, -3e10, -2e10}, {false, 3e10, 7},    {true, -3e10, -3}};
  for (const auto &c : cases) {
    for (int defer : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.outer) + " then " + std::to_string(c.inner) +
                   (defer ? ", deferred" : ""));
      const State before = capture();
      // The old value is infinite for the inner change too, not the outer bound. Undoing the inner
      // change must still end at the outer bound, so the record's old value is not enough to
      // restore it.
      auto change = [&](double v) {
        return c.lower ? BnbChangeRecord{-kInf, v, 4, 0, kChangeIntLower}
                       : BnbChangeRecord{kInf, v, 4, 0, kChangeIntUpper};
      };
      auto bound = [&] { return c.lower ? model->lower[4] : model->upper[4]; };
      BnbChangeRecord outer = change(c.outer), inner = change(c.inner);
      int infeasible = 0;
      ASSERT_EQ(node_apply_change(&outer, &ctx, defer, 1, &infeasible), 0);
      flush();
      EXPECT_EQ(bound(), c.outer);
      // 5e9 exceeds 2147483647, so the int bounds must stay as they were. They are not compared
      // after the inner change, which may fit an int and move them.
      EXPECT_EQ(ctx.ipdata.int_lower, before.int_lower);
      EXPECT_EQ(ctx.ipdata.int_upper, before.int_upper);
      ASSERT_EQ(node_apply_change(&inner, &ctx, defer, 1, &infeasible), 0);
      flush();
      EXPECT_EQ(bound(), c.inner);
      // Changes are taken back in reverse order, the inner one first.
      ASSERT_EQ(node_undo_change(&inner, &ctx, defer, 1), 0);
      flush();
      EXPECT_EQ(bound(), c.outer);
      ASSERT_EQ(node_undo_change(&outer, &ctx, defer, 1), 0);
      flush();
      EXPECT_EQ(infeasible, 0);
      EXPECT_TRUE(capture() == before);
    }
  }
}

TEST_F(ChangeTest, DeferredChangesOfOneColumnFlushOnce) {
  BnbChangeRecord a = int_upper(2, 7, 10), b = int_upper(2, 5, 7);
  int infeasible = 0;
  ASSERT_EQ(node_apply_change(&a, &ctx, 1, 1, &infeasible), 0);
  ASSERT_EQ(node_apply_change(&b, &ctx, 1, 1, &infeasible), 0);
  // Two changes of x2 leave one entry in the list. The integer bounds follow at once, so until the
  // flush they hold 5 while the model still has 10.
  EXPECT_EQ(ctx.node.pend_upper_cols, std::vector<int>{2});
  EXPECT_EQ(model->upper[2], 10);  // not yet told
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(2)], 5);
  flush();
  EXPECT_EQ(model->upper[2], 5);
  EXPECT_TRUE(ctx.node.pend_upper_cols.empty());
  // An immediate change drops the column from the pending list.
  BnbChangeRecord c = int_upper(2, 4, 5);
  ASSERT_EQ(node_apply_change(&c, &ctx, 1, 1, &infeasible), 0);
  // The undo is immediate while the change is still pending. It tells the model 5 itself, so the
  // entry has to go.
  ASSERT_EQ(node_undo_change(&c, &ctx, 0, 1), 0);
  EXPECT_TRUE(ctx.node.pend_upper_cols.empty());
  EXPECT_EQ(model->upper[2], 5);
}

TEST_F(ChangeTest, LooseningRightHandSideChangesNothing) {
  // An L row accepts only a smaller value (12 for 20, not 25) and a G row only a larger one (0 for
  // -5, not -9); the equality r2 keeps its 4.
  const struct {
    int row;
    double value, expected;
  } cases[] = {{0, 25, 20}, {0, 12, 12}, {1, -9, -5}, {1, 0, 0}, {2, 3, 4}};
  for (const auto &c : cases) {
    BnbChangeRecord rec{0, c.value, c.row, 0, kChangeRhs};
    int infeasible = 0;
    ASSERT_EQ(node_apply_change(&rec, &ctx, 0, 0, &infeasible), 0);
    EXPECT_EQ(model->rhs[c.row], c.expected) << c.row << " " << c.value;
    ASSERT_EQ(node_undo_change(&rec, &ctx, 0, 0), 0);
    // The old value in the record is 0 in these cases, so the restored value is compared with the
    // node's own right-hand side instead.
    EXPECT_EQ(model->rhs[c.row], ctx.node.row_rhs[c.row]);
  }
}

TEST_F(ChangeTest, RedundantFixingEntryLeavesTheListWhenSaved) {
  const int root = add_node(-1), child = add_node(root, int_upper(2, 6, 10));
  // The code is the binary's position for fixing to 1 and its complement for fixing to 0, so ~1 is
  // -2 and position 0 stays distinct from its complement -1.
  add_fixing(child, ~1);  // x1 to 0
  add_fixing(child, 0);   // x0 to 1
  BnbChangeRecord fix = int_upper(1, 0, 1);
  int infeasible = 0;
  ASSERT_EQ(node_apply_change(&fix, &ctx, 0, 0, &infeasible), 0);  // x1 already at 0
  const int free_before = ctx.tree.pool.bin_free_count;
  ASSERT_EQ(node_apply(child, &ctx, 0, 1, 1, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  // The entry for x1 changes nothing, as x1 is already at 0, so it returns to the pool's free
  // entries and the list keeps x0 alone.
  EXPECT_EQ(ctx.tree.pool.bin_free_count, free_before + 1);
  const int head = ctx.tree.pool.nodes[child].fix_head;
  ASSERT_GE(head, 0);
  EXPECT_EQ(ctx.tree.pool.bins[head].code, 0);
  EXPECT_EQ(ctx.tree.pool.bins[head].next, -1);
  EXPECT_EQ(model->lower[0], 1);
  // The node's own branching change is applied along with its fixing list.
  EXPECT_EQ(model->upper[2], 6);
}

TEST_F(ChangeTest, OppositeNodeMakesTheOtherIntegerChange) {
  const int root = add_node(-1);
  const int down = add_node(root, int_upper(2, 4, 10));
  const int up = add_node(root, int_lower(2, 5, 0));
  int opposite = -1;
  // The opposite of x2 <= 4 is x2 >= 5, so the two nodes share no integer and miss none. Its old
  // value is the present bound on the other side, 0 here and 10 for the reverse case.
  ASSERT_EQ(node_new_opposite(down, &ctx, &opposite, 3), 0);
  const BnbNode &o = ctx.tree.pool.nodes[opposite];
  EXPECT_EQ(o.change.kind, kChangeIntLower);
  EXPECT_EQ(o.change.value, 5);
  EXPECT_EQ(o.change.old, 0);
  EXPECT_EQ(o.flags, kNodeAuxiliary);
  EXPECT_EQ(o.branch_frac, 0.5f);
  EXPECT_EQ(o.depth, 3);
  // The new node is not linked to a parent; its depth is simply the last argument.
  EXPECT_EQ(o.parent, -1);
  ASSERT_EQ(node_new_opposite(up, &ctx, &opposite, 1), 0);
  // The pool is indexed again rather than read through the earlier reference, which stays right
  // even if adding a node moves the storage.
  EXPECT_EQ(ctx.tree.pool.nodes[opposite].change.kind, kChangeIntUpper);
  EXPECT_EQ(ctx.tree.pool.nodes[opposite].change.value, 4);
  EXPECT_EQ(ctx.tree.pool.nodes[opposite].change.old, 10);
}

// Indices 4 and 5 lie past the four model rows and mean cuts 0 and 1. Without the hooks both
// changes return error 2015, also the row type change, which needs no cut manager for a model row.
TEST_F(ChangeTest, CutRowChangeWithoutCutManagerFails) {
  BnbChangeRecord rec{0, 6, 4, 0, kChangeCutGe};
  int infeasible = 0;
  EXPECT_EQ(node_apply_change(&rec, &ctx, 0, 0, &infeasible), 2015);
  BnbChangeRecord type{0, 0, 5, 0, kChangeRowType};
  EXPECT_EQ(node_apply_change(&type, &ctx, 0, 0, &infeasible), 2015);
}

TEST_F(ChangeTest, RealBoundsKeepTheirDigits) {
  // A bound that single precision cannot hold comes back exactly on undo.
  ctx.node.col_upper[3] = 16.0000001;
  const double bound = 16.0000001;
  // The model gets the same bound as the node's copy, so both agree before the change. Single
  // precision has steps of about 1.9e-6 just above 16, so a float anywhere on the way would turn
  // 16.0000001 into 16.
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, std::vector<int>{3}.data(), &bound), 0);
  BnbChangeRecord rec{16.0000001, 12.3456789, 3, 0, kChangeUpper};
  // A real bound change is applied here with no infeasibility flag to write to.
  ASSERT_EQ(node_apply_change(&rec, &ctx, 0, 0, nullptr), 0);
  EXPECT_EQ(model->upper[3], 12.3456789);
  ASSERT_EQ(node_undo_change(&rec, &ctx, 0, 0), 0);
  EXPECT_EQ(model->upper[3], 16.0000001);
}

}  // namespace
