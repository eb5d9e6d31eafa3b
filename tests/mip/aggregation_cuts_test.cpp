// The aggregation cut separator: the cut-level bits it runs under, the reading order of an
// equation by its dual, the rows it never hands to the worker (the continuous share among them),
// the store of a held cut (counted by its tag, the worker's rows marked used, the cut limit), the
// rows of a cut the worker stored marked used, and a fuzz in which every cut the pass stores
// holds at every feasible point (the enumeration oracle).
#include "mip/cuts/aggregation_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/cuts/add_cut.h"
#include "mipdata/bb_records.h"
#include "tests/mip/aggregation_fixture.h"

namespace {

// Columns fixed at 0 behind the model's own, so that its few continuous columns stay below the
// pass's 5 % share without adding integer points to enumerate.
constexpr int kPadding = 40;

DenseLp padded_model(std::string var_types, std::vector<double> upper) {
  var_types.append(kPadding, 'I');
  upper.resize(var_types.size(), 0);
  DenseLp d;
  d.costs.assign(var_types.size(), 0);
  d.sense = 1;
  d.lower.assign(var_types.size(), 0);
  d.upper = std::move(upper);
  d.var_types = std::move(var_types);
  return d;
}

void add_row(DenseLp *d, std::vector<double> a, char type, double rhs) {
  a.resize(d->var_types.size(), 0);
  d->a.push_back(std::move(a));
  d->types.push_back(type);
  d->rhs.push_back(rhs);
}

// z0 - x <= 0.5 and x = z1 + 0.3 + y: aggregated, z0 - z1 - y <= 0.8, whose rounding cuts the
// point (1.8, 1, 1.3, 0) off.
DenseLp rounding_pair() {
  DenseLp d = padded_model("IICC", {3, 3, 2, 2});
  add_row(&d, {1, 0, -1}, 'L', 0.5);
  add_row(&d, {0, -1, 1, -1}, 'E', 0.3);
  return d;
}

// One pass over every model row of an aggregation fixture, with its own buffers.
struct Pass {
  AggregationFixture &f;
  std::vector<int> work_ints, rows = std::vector<int>(kAggregationMaxRows, 0), cols, save_cols;
  std::vector<double> lam, coefs, save_coefs;
  int n_rows = 0, class_rows_seen = 0, agg_tried = 0, err = 0;
  AggregationCutPass pass;

  explicit Pass(AggregationFixture &fx) : f(fx) {
    const int n = f.mip.cols(), m = f.mip.rows();
    work_ints.assign(2 * n, kAggregationAbsent);
    lam.assign(m + 1, 0);
    cols.assign(2 * n + 20, 0), coefs.assign(2 * n + 20, 0);
    save_cols.assign(2 * n + 20, 0), save_coefs.assign(2 * n + 20, 0);
    for (int i = 0; i < m; ++i) f.ws.special_rows[i] = i;
    f.mip.ctx.relax.snapshot.dual.assign(m, 0);
    RowAggregationCall &w = pass.worker;
    w.trials = f.call;
    w.work_ints = work_ints.data();
    w.work_ints_size = 2 * n;
    w.lam = lam.data();
    w.lam_cap = m + 1;
    w.rows = rows.data();
    w.n_rows = &n_rows;
    w.agg_row_limit = 100;
    pass.first = 0, pass.end = m;
    pass.cols = cols.data(), pass.coefs = coefs.data();
    pass.row_room = static_cast<int>(cols.size());
    pass.save_cols = save_cols.data(), pass.save_coefs = save_coefs.data();
    pass.save_int_cap = pass.save_dbl_cap = static_cast<int>(save_cols.size());
    pass.class_rows_seen = &class_rows_seen;
    pass.agg_tried = &agg_tried;
    pass.err = &err;
  }
  int run() { return divbandb_aggregation_cuts(pass); }
};

TEST(AggregationCuts, RunsOnlyUnderItsBits) {
  const struct {
    int bits;
    int tried;
  } cases[] = {{kRowCutBitCovers, 0}, {kRowCutBitGomory, -1}, {kCutBitAggregation, -1}};
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(rounding_pair());
    std::vector<double> x(f.mip.cols(), 0);
    x[0] = 1.8, x[1] = 1, x[2] = 1.3;
    f.at(x);
    Pass p(f);
    p.pass.worker.trials.cut_bits = c.bits;
    p.class_rows_seen = 1;
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.class_rows_seen, 0) << c.bits;
    EXPECT_EQ(p.agg_tried, c.tried) << c.bits;
    if (c.tried == 0) {
      EXPECT_EQ(f.pool_cuts(), 0);
    }
    EXPECT_EQ(f.pool_verdict(), "") << c.bits;
  }
}

// The start row of rounding_pair written as z0 - x <= 0.5 and as -z0 + x >= -0.5: the worker
// gets the row as stored with its direction, so both give the rounding of the combined row.
TEST(AggregationCuts, GreaterRowIsHandedOnInItsDirection) {
  for (const double s : {1.0, -1.0}) {
    AggregationFixture f;
    DenseLp d = rounding_pair();
    for (double &a : d.a[0]) a *= s;
    d.rhs[0] *= s;
    d.types[0] = s < 0 ? 'G' : 'L';
    f.load(d);
    std::vector<double> x(f.mip.cols(), 0);
    x[0] = 1.8, x[1] = 1, x[2] = 1.3;
    f.at(x);
    Pass p(f);
    p.pass.end = 1;
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(f.pool_cuts(), 1) << d.types[0];
    EXPECT_EQ(f.round_cuts, 1) << d.types[0];
    EXPECT_EQ(f.pool_verdict(), "");
  }
}

// The worker stores the rounding of rounding_pair's combined row from its start row 0; both rows
// of the combination are then used, so that the balance row 1, which as a start row aggregates
// the same two rows, does not store that cut again.
TEST(AggregationCuts, RowsOfACutTheWorkerStoredAreUsed) {
  AggregationFixture f;
  f.load(rounding_pair());
  std::vector<double> x(f.mip.cols(), 0);
  x[0] = 1.8, x[1] = 1, x[2] = 1.3;
  f.at(x);
  Pass p(f);
  p.pass.end = 2;
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(f.pool_cuts(), 1);
  EXPECT_EQ(f.round_cuts, 1);
  EXPECT_EQ(f.ws.row_used[0], 1);
  EXPECT_EQ(f.ws.row_used[1], 1);
  EXPECT_EQ(f.pool_verdict(), "");
}

TEST(AggregationCuts, ReadingOrderBySenseAndDual) {
  AggregationFixture f;
  DenseLp d = padded_model("IC", {3, 3});
  add_row(&d, {1, 1}, 'E', 2);
  add_row(&d, {1, 1}, 'G', 1);
  add_row(&d, {1, 1}, 'L', 4);
  f.load(d);
  Pass p(f);
  const struct {
    int row;
    double dual;
    int first;
  } cases[] = {{0, -0.5, -1}, {0, 0, 1}, {0, -1e-6, 1}, {1, -0.5, -1}, {2, -0.5, 1}};
  for (const auto &c : cases) {
    f.mip.ctx.relax.snapshot.dual[c.row] = c.dual;
    EXPECT_EQ(divbandb_aggregation_direction(&f.mip.ctx, c.row, 0), c.first) << c.row << c.dual;
    EXPECT_EQ(divbandb_aggregation_direction(&f.mip.ctx, c.row, 1), -c.first) << c.row << c.dual;
  }
  // An inequality that branch and bound made tight is read both ways, by its dual.
  f.mip.ctx.lpdata.row_flags.assign(f.mip.rows() + 1, 0);
  f.mip.ctx.lpdata.row_flags[2] = kRowTight;
  EXPECT_EQ(divbandb_aggregation_direction(&f.mip.ctx, 2, 0), -1);
}

// A start row with `cont` continuous columns among `ints` integer ones, tight at the point.
DenseLp share_model(int cont, int ints, int cols) {
  std::string types = std::string(cont, 'C') + std::string(ints, 'I');
  DenseLp d;
  types.resize(cols, 'I');
  d.var_types = types;
  d.costs.assign(cols, 0);
  d.sense = 1;
  d.lower.assign(cols, 0);
  d.upper.assign(cols, 0);
  for (int j = 0; j < cont + ints; ++j) d.upper[j] = 2;
  std::vector<double> a(cols, 0);
  for (int j = 0; j < cont + ints; ++j) a[j] = 1;
  add_row(&d, a, 'L', 0.5 * cont + 0.5 * ints);
  return d;
}

TEST(AggregationCuts, RowsNeverHandedToTheWorker) {
  const struct {
    const char *name;
    int cont, cols, cls, used, free_row;
    int tried;
  } cases[] = {
      {"3 continuous among 50 columns", 3, 50, 0, 0, 0, 0},
      {"2 continuous among 50 columns", 2, 50, 0, 0, 0, -1},
      {"3 continuous among 61 columns", 3, 61, 0, 0, 0, -1},
      {"class 19", 2, 50, kRowBinarySwitchTight, 0, 0, 0},
      {"class 7", 2, 50, kRowBinarySwitch, 0, 0, 0},
      {"marked used", 2, 50, 0, 1, 0, 0},
      {"free row", 2, 50, 0, 0, 1, 0},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(share_model(c.cont, 1, c.cols));
    std::vector<double> x(c.cols, 0);
    for (int j = 0; j <= c.cont; ++j) x[j] = 0.5;
    f.at(x);
    Pass p(f);
    if (c.cls) f.mip.ctx.lpdata.row_class.assign(2, static_cast<char>(c.cls));
    f.ws.row_used[0] = c.used;
    if (c.free_row) f.mip.ctx.lpdata.row_sense[0] = kSenseFree;
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.agg_tried, c.tried) << c.name;
  }
}

DenseLp three_rows() {
  DenseLp d = padded_model("IIC", {3, 3, 2});
  add_row(&d, {1, 1, -1}, 'L', 1.5);
  add_row(&d, {1, 0, 1}, 'L', 2.5);
  add_row(&d, {0, 1, 1}, 'L', 2.5);
  return d;
}

TEST(AggregationCuts, StoredCutCountedByTagAndRowsMarked) {
  const struct {
    const char *tag;
    uint32_t CutStatistics::*counter;
    int code;
  } cases[] = {{"FLOW", &CutStatistics::flow_cuts, kCutTypeFlow},
               {"GMRY", &CutStatistics::mir_cuts, kCutTypeGomory},
               {"GMRY RU", nullptr, kCutTypeGomory}};
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(three_rows());
    f.at(std::vector<double>(f.mip.cols(), 0));
    Pass p(f);
    p.rows[0] = 0, p.rows[1] = 1, p.rows[2] = 2;
    p.n_rows = 3;
    // z0 + z1 <= 3 holds at every feasible point (z0 + z1 <= 1.5 + x <= 3.5).
    f.hold({0, 1}, {1, 1}, 1, 3, 1, c.tag);
    EXPECT_EQ(divbandb_store_aggregation_cut(p.pass, 0), kAggregationStoreStored) << c.tag;
    EXPECT_EQ(f.round_cuts, 1);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(f.ws.row_used[r], 1) << c.tag << r;
    EXPECT_EQ(f.stats.flow_cuts + f.stats.mir_cuts, c.counter ? 1u : 0u) << c.tag;
    if (c.counter) {
      EXPECT_EQ(f.stats.*c.counter, 1u) << c.tag;
    }
    EXPECT_EQ(divbandb_cut_type_code(c.tag), c.code);
    EXPECT_EQ(f.pool_cuts(), 1);
    EXPECT_EQ(f.pool_verdict(), "");
  }
}

// A cut held over the slack of a model row (as the row cut methods leave one on a combined row
// of slack mode) goes to the pool over structural columns: s0 >= 0 is z0 + z1 - x <= 1.5.
TEST(AggregationCuts, CutOverASlackStoredOverStructuralColumns) {
  AggregationFixture f;
  f.load(three_rows());
  f.at(std::vector<double>(f.mip.cols(), 0));
  Pass p(f);
  p.n_rows = 1;
  f.hold({f.mip.cols()}, {-1}, 1, 0, 1, "GMRY");
  EXPECT_EQ(divbandb_store_aggregation_cut(p.pass, 0), kAggregationStoreStored);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  for (int j : cuts[0].cols) EXPECT_LT(j, f.mip.cols());
  EXPECT_EQ(f.stats.mir_cuts, 1u);
  EXPECT_EQ(f.pool_verdict(), "");
}

// At the root a held cut z0 <= 2.4 tightens z0's upper bound to 2 instead: nothing stored,
// nothing counted, the start row marked used and the pass going on.
TEST(AggregationCuts, OneVariableCutAtTheRootIsABoundChange) {
  AggregationFixture f;
  f.load(three_rows());
  f.at(std::vector<double>(f.mip.cols(), 0));
  Pass p(f);
  p.rows[1] = 1;
  p.n_rows = 2;
  f.hold({0}, {1}, 1, 2.4, 1, "GMRY");
  EXPECT_EQ(divbandb_store_aggregation_cut(p.pass, 0), kAggregationStoreNone);
  EXPECT_EQ(f.mip.model->upper[0], 2);
  EXPECT_EQ(f.round_cuts, 0);
  EXPECT_EQ(f.stats.mir_cuts, 0u);
  EXPECT_EQ(f.pool_cuts(), 0);
  EXPECT_EQ(f.ws.row_used[0], 1);
  EXPECT_EQ(f.ws.row_used[1], 0);
}

TEST(AggregationCuts, CutLimitReachedEndsThePassAndMarksTheRow) {
  AggregationFixture f;
  f.load(three_rows());
  f.at(std::vector<double>(f.mip.cols(), 0));
  Pass p(f);
  p.rows[0] = 0, p.rows[1] = 1;
  p.n_rows = 2;
  f.round_cuts = f.call.room;
  p.pass.worker.trials.round_cuts = &f.round_cuts;
  f.hold({0, 1}, {1, 1}, 1, 3, 1, "FLOW");
  EXPECT_EQ(divbandb_store_aggregation_cut(p.pass, 0), kAggregationStoreEnd);
  EXPECT_EQ(f.ws.row_used[0], 1);
  EXPECT_EQ(f.ws.row_used[1], 0);
  EXPECT_EQ(f.stats.flow_cuts, 0u);
  EXPECT_EQ(f.pool_cuts(), 0);
}

// Random models tight at a random point: every cut the pass stores holds at every feasible
// point, in both substitution variants and slack modes.
TEST(AggregationCuts, EveryStoredCutHoldsAtEveryFeasiblePoint) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> coef(-3, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 80; ++trial) {
    DenseLp d = padded_model("IICCC", {3, 3, 4, 4, 4});
    std::vector<double> x(d.var_types.size(), 0);
    for (int j = 0; j < 5; ++j) x[j] = (j < 2 ? 3 : 4) * unit(gen);
    for (int i = 0; i < 4; ++i) {
      std::vector<double> a(5);
      double act = 0;
      for (int j = 0; j < 5; ++j) a[j] = coef(gen), act += a[j] * x[j];
      const int t = static_cast<int>(gen() % 3);
      const char type = "LGE"[t];
      const double slack = t == 2 || gen() % 2 ? 0 : unit(gen);
      add_row(&d, a, type, type == 'G' ? act - slack : act + slack);
    }
    AggregationFixture f;
    f.load(d);
    f.at(x);
    for (int j = 0; j < 2; ++j) f.ws.col_values[j] = std::fabs(x[j] - std::round(x[j]));
    Pass p(f);
    for (int i = 0; i < 4; ++i) f.mip.ctx.relax.snapshot.dual[i] = unit(gen) - 0.5;
    p.pass.worker.mode = static_cast<int>(trial % 3) * 2;
    p.pass.worker.trials.slack_mode = trial % 2;
    p.pass.finite_variant = (trial / 2) % 2;
    EXPECT_EQ(p.run(), 0);
    ASSERT_EQ(f.pool_verdict(), "") << "trial " << trial;
    EXPECT_EQ(p.err, 0);
    stored += f.pool_cuts();
  }
  EXPECT_GT(stored, 0);
}

}  // namespace
