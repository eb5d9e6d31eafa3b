// The row aggregation worker: the row violation by sense, a start row that lists nothing or is
// violated, the step budget (agg_limit -1: 6 steps, 12 in mode 2, one more per two-entry
// partner; two columns in a row without a partner count as a step), a partner that would bring
// back an eliminated column, the equation partner's doubled distance sum, a combined row whose
// integer rounding is stored, the start row read against its sense, pool cuts as partners (by
// the index and through the binding marks; never a local cut, nor in slack mode), and fuzzes,
// without and with pool cuts, in which every cut stored and every combined row returned holds
// at every feasible point (the enumeration oracle).
#include "mip/cuts/row_aggregation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/mip/aggregation_fixture.h"

namespace {

// The worker's scratch beside an aggregation fixture, the row in buffers with room.
struct Worker {
  AggregationFixture &f;
  std::vector<int> work_ints, rows = std::vector<int>(kAggregationMaxRows, 0), cols;
  std::vector<double> lam, coefs;
  int n_rows = 0, class_rows_seen = 0;
  AggregatedRow row;
  RowAggregationCall call;

  explicit Worker(AggregationFixture &fx) : f(fx) {
    const int n = f.mip.cols(), m = f.mip.rows();
    work_ints.assign(2 * n, kAggregationAbsent);
    lam.assign(m, 0);
    call.trials = f.call;
    call.work_ints = work_ints.data();
    call.work_ints_size = 2 * n;
    call.lam = lam.data();
    call.lam_cap = m;
    call.rows = rows.data();
    call.n_rows = &n_rows;
    call.class_rows_seen = &class_rows_seen;
    call.agg_row_limit = 100;
  }
  // Starts from model row r read in direction d.
  int run(int r, int d = 1, int room = 60) {
    cols.assign(room, 0);
    coefs.assign(room, 0);
    int k = 0;
    for (int j = 0; j < f.mip.cols(); ++j)
      if (f.lp.a[r][j] != 0) cols[k] = j, coefs[k++] = f.lp.a[r][j];
    row.nnz = k;
    row.capacity = room;
    row.cols = cols.data();
    row.coefs = coefs.data();
    row.rhs = f.lp.rhs[r];
    row.direction = d;
    call.start = r;
    const int rc = divbandb_aggregate_rows(call, &row);
    for (int j = 0; j < f.mip.cols(); ++j)
      EXPECT_EQ(work_ints[f.mip.cols() + j], kAggregationAbsent);
    for (int t = 0; t < f.mip.rows(); ++t) EXPECT_EQ(f.ws.row_used[t], 0);
    return rc;
  }
  OracleCut returned_row() const {
    OracleCut c;
    for (int k = 0; k < row.nnz; ++k) c.cols.push_back(cols[k]), c.coefs.push_back(coefs[k]);
    c.sense = row.direction < 0 ? 'G' : 'L';
    c.rhs = row.rhs;
    return c;
  }
};

DenseLp empty_model(std::string var_types, std::vector<double> upper) {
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

TEST(RowAggregation, RowViolationBySense) {
  AggregationFixture f;
  DenseLp d = empty_model("C", {4});
  add_row(&d, {1}, 'E', 1);
  add_row(&d, {1}, 'L', 1);
  add_row(&d, {1}, 'G', 1);
  f.load(d);
  const struct {
    int row;
    double s, want;
  } cases[] = {{0, -0.5, 0.5}, {0, 0.5, 0.5}, {1, -0.5, 0.5}, {1, 0.5, 0},
               {2, 0.5, 0.5},  {2, -0.5, 0},  {7, 1, 0}};
  for (const auto &c : cases) {
    std::vector<double> slacks(8, c.s);
    EXPECT_EQ(divbandb_row_violation(&f.mip.ctx, c.row, slacks.data()), c.want) << c.row << c.s;
  }
}

// z0 - x <= 0.5 with x = z1 + 0.3 + y (y continuous, at 0 in the point when present): the
// combined row z0 - z1 - y <= 0.8.
DenseLp rounding_pair(bool with_y) {
  DenseLp d = empty_model(with_y ? "IICC" : "IIC", {3, 3, 2, 2});
  d.upper.resize(d.var_types.size());
  add_row(&d, {1, 0, -1}, 'L', 0.5);
  add_row(&d, {0, -1, 1, -1}, 'E', 0.3);
  return d;
}

TEST(RowAggregation, StartRowsThatGiveNothing) {
  const struct {
    const char *name;
    std::vector<double> point;
    int direction;
  } cases[] = {
      {"x at its bound lists nothing", {2.5, 1.7, 2}, 1},
      {"violated start row", {1.9, 1, 1.3}, 1},
      {"less-or-equal row read as at least, no slack mode", {1.8, 1, 1.3}, -1},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(rounding_pair(false));
    f.at(c.point);
    Worker w(f);
    EXPECT_EQ(w.run(0, c.direction), kAggregationNothing) << c.name;
    EXPECT_EQ(w.row.nnz, 2) << c.name;
    EXPECT_EQ(f.pool_cuts(), 0) << c.name;
  }
}

TEST(RowAggregation, CombinedRowReturnedOrItsCutStored) {
  // Without y the step touches no continuous column and asks for no cut: the combined row
  // z0 - z1 <= 0.8 goes back to the caller.
  {
    AggregationFixture f;
    f.load(rounding_pair(false));
    f.at({1.8, 1, 1.3});
    Worker w(f);
    EXPECT_EQ(w.run(0), kAggregationRowReturned);
    EXPECT_EQ(w.n_rows, 2);
    EXPECT_EQ(w.rows[1], 1);
    ASSERT_EQ(w.row.nnz, 2);
    EXPECT_EQ(std::vector<int>(w.cols.begin(), w.cols.begin() + 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(std::vector<double>(w.coefs.begin(), w.coefs.begin() + 2),
              (std::vector<double>{1, -1}));
    EXPECT_NEAR(w.row.rhs, 0.8, 1e-12);
    EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid);
    EXPECT_EQ(f.pool_cuts(), 0);
  }
  // With y it asks, and the rounding of the combined row is stored.
  AggregationFixture f;
  f.load(rounding_pair(true));
  f.at({1.8, 1, 1.3, 0});
  Worker w(f);
  EXPECT_EQ(w.run(0), kAggregationCutStored);
  EXPECT_EQ(f.pool_cuts(), 1);
  EXPECT_EQ(f.pool_verdict(), "");
}

// z0 + x1 <= 3 and `length` partners that each eliminate x_i: with `two_entry` x_i - z_i = 0,
// else x_i - x_{i+1} - z_i = 0 (a chain). Every column sits inside its bounds.
DenseLp partner_chain(int length, bool two_entry) {
  const int n = 1 + 2 * length + 1;
  std::string types(n, 'C');
  std::vector<double> upper(n, 5);
  types[0] = 'I';
  DenseLp d = empty_model(types, upper);
  // Columns: z0 = 0, x_i = 1 + 2(i - 1), z_i = 2 + 2(i - 1).
  std::vector<double> start(n, 0);
  start[0] = 1;
  for (int i = 0; i < length; ++i) {
    const int xi = 1 + 2 * i, zi = 2 + 2 * i;
    d.var_types[zi] = 'I';
    if (two_entry) start[xi] = 1;
    if (!two_entry && i == 0) start[xi] = 1;
    std::vector<double> a(n, 0);
    a[xi] = 1, a[zi] = -1;
    if (!two_entry) a[xi + 2] = -1;
    add_row(&d, a, 'E', 0);
  }
  d.a.insert(d.a.begin(), start);
  d.types.insert(d.types.begin(), 1, 'L');
  d.rhs.insert(d.rhs.begin(), two_entry ? 100 : 3);
  return d;
}

std::vector<double> chain_point(const DenseLp &d, bool two_entry) {
  const int n = static_cast<int>(d.var_types.size());
  std::vector<double> x(n, 0);
  // x_i = 2.5 everywhere and z_i = 0 on the chain (x_i - x_{i+1} - z_i = 0); x_i = z_i = 2 for
  // two-entry partners.
  for (int j = 1; j < n; ++j) x[j] = 2.5;
  for (int j = 2; j < n; j += 2) x[j] = two_entry ? 2.5 : 0;
  x[0] = two_entry ? 0 : 0.5;
  if (!two_entry) x[n - 1] = 2.5;
  return x;
}

TEST(RowAggregation, StepBudget) {
  const struct {
    int length;
    bool two_entry;
    int agg_limit, mode;
    int want_partners;
  } cases[] = {
      {20, false, -1, 0, 6}, {20, false, -1, 2, 12}, {20, false, 3, 0, 3},
      {7, true, 3, 0, 7},    {7, true, -1, 0, 7},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    const DenseLp d = partner_chain(c.length, c.two_entry);
    f.load(d);
    f.at(chain_point(d, c.two_entry));
    f.call.cut_bits = 0;
    Worker w(f);
    w.call.agg_limit = c.agg_limit;
    w.call.mode = c.mode;
    EXPECT_EQ(w.run(0), kAggregationRowReturned) << c.length << " " << c.agg_limit << " " << c.mode;
    EXPECT_EQ(w.n_rows - 1, c.want_partners) << c.length << " " << c.agg_limit << " " << c.mode;
    EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid);
  }
}

// z0 + x_1 + ... + x_k <= 100 with the continuous x_i picked in the order of `columns`: an 'F'
// column is in no other row, a 'P' column has the partner x_i - z_i = 0 (z_i integer).
DenseLp fruitless_columns(const std::string &columns) {
  std::string types = "I" + std::string(columns.size(), 'C') + std::string(columns.size(), 'I');
  DenseLp d = empty_model(types, std::vector<double>(types.size(), 10));
  std::vector<double> start(types.size(), 0);
  start[0] = 1;
  for (size_t i = 0; i < columns.size(); ++i) start[1 + i] = 1;
  add_row(&d, start, 'L', 100);
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] != 'P') continue;
    std::vector<double> a(types.size(), 0);
    a[1 + i] = 1, a[1 + columns.size() + i] = -1;
    add_row(&d, a, 'E', 0);
  }
  return d;
}

TEST(RowAggregation, TwoColumnsWithoutPartnerCountAsAStep) {
  // Every partner has two entries and so adds one step to the budget it takes.
  const struct {
    const char *columns;
    int agg_limit;
    int want_partners;
  } cases[] = {
      {"P", 1, 1},      {"FP", 1, 1},  {"FFP", 1, 0},    {"PFFP", 1, 1},
      {"FPFPFP", 1, 3}, {"FFP", 2, 1}, {"FFPFFP", 2, 1}, {"FFFFP", 2, 0},
  };
  for (const auto &c : cases) {
    const std::string columns = c.columns;
    const int k = static_cast<int>(columns.size());
    AggregationFixture f;
    f.load(fruitless_columns(columns));
    // The largest distance to the bound is picked first: x_i = 9 - i/2, z_i = x_i.
    std::vector<double> x(1 + 2 * k, 0);
    x[0] = 0.5;
    for (int i = 0; i < k; ++i) x[1 + i] = x[1 + k + i] = 9 - 0.5 * i;
    f.at(x);
    f.call.cut_bits = 0;
    Worker w(f);
    w.call.agg_limit = c.agg_limit;
    const int rc = w.run(0);
    EXPECT_EQ(w.n_rows - 1, c.want_partners) << columns << " " << c.agg_limit;
    EXPECT_EQ(rc, c.want_partners > 0 ? kAggregationRowReturned : kAggregationNothing) << columns;
    // The partners are taken in the order of their columns.
    for (int t = 1; t < w.n_rows; ++t) EXPECT_EQ(w.rows[t], t) << columns;
  }
}

// z0 + x1 <= 3 and `length` partners -x_i + x_{i+1} - z_i <= 0, each tight at the point and
// of the right sign for its sense, so that every step takes one more inequality.
DenseLp inequality_chain(int length) {
  const int n = 2 * length + 2;
  DenseLp d = empty_model(std::string(n, 'C'), std::vector<double>(n, 5));
  d.var_types[0] = 'I';
  std::vector<double> start(n, 0);
  start[0] = start[1] = 1;
  add_row(&d, start, 'L', 3);
  for (int i = 0; i < length; ++i) {
    const int xi = 1 + 2 * i, zi = 2 + 2 * i;
    d.var_types[zi] = 'I';
    std::vector<double> a(n, 0);
    a[xi] = -1, a[xi + 2] = 1, a[zi] = -1;
    add_row(&d, a, 'L', 0);
  }
  return d;
}

TEST(RowAggregation, RowListEndsAtItsLimit) {
  AggregationFixture f;
  const int length = kAggregationMaxRows + 5;
  f.load(inequality_chain(length));
  std::vector<double> x(f.mip.cols(), 2.5);
  x[0] = 0.5;
  for (int j = 2; j < f.mip.cols(); j += 2) x[j] = 0;
  f.at(x);
  f.call.cut_bits = 0;
  f.buffers.work_room = 0;  // no trials: the steps alone
  Worker w(f);
  w.call.agg_limit = length;
  EXPECT_EQ(w.run(0, 1, 2 * f.mip.cols()), kAggregationRowReturned);
  EXPECT_EQ(w.n_rows, kAggregationMaxRows);
  // Every step was taken all the same: the last column stands in the combined row.
  EXPECT_EQ(w.cols[w.row.nnz - 1], f.mip.cols() - 1);
}

TEST(RowAggregation, EliminatedColumnNeverBroughtBack) {
  // z0 + x1 <= 3; x1 - x2 - z1 = 0 eliminates x1; the only row of x2 brings x1 back.
  AggregationFixture f;
  DenseLp d = empty_model("ICCII", {5, 5, 5, 5, 5});
  add_row(&d, {1, 1, 0, 0, 0}, 'L', 3);
  add_row(&d, {0, 1, -1, -1, 0}, 'E', 0);
  add_row(&d, {0, 1, 1, 0, -1}, 'E', 0);
  f.load(d);
  f.at({0.5, 2.5, 2.5, 0, 5});
  f.call.cut_bits = 0;
  Worker w(f);
  EXPECT_EQ(w.run(0), kAggregationRowReturned);
  EXPECT_EQ(w.n_rows, 2);
  EXPECT_EQ(w.rows[1], 1);
  EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid);
  // Rated directly, the row that holds an eliminated column is refused.
  const int n = f.mip.cols();
  std::vector<int> posmap(n, kAggregationAbsent);
  posmap[1] = ~1, posmap[2] = 2;
  std::vector<int> cols = {0, 1, 2};
  std::vector<double> coefs = {1, 0, 1};
  AggregatedRow row;
  row.nnz = 3, row.cols = cols.data(), row.coefs = coefs.data();
  AggregationState st;
  st.row = &row, st.posmap = posmap.data();
  const int pcols[] = {1, 2, 4};
  const double pcoefs[] = {1, 1, -1};
  AggregationRating rating;
  EXPECT_EQ(
      divbandb_rate_aggregation_row(&f.mip.ctx, &f.ws, st, 1, 3, pcols, pcoefs, 2, 2, &rating), 0);
}

TEST(RowAggregation, EquationPartnerDoublesTheDistanceSum) {
  AggregationFixture f;
  DenseLp d = empty_model("CIC", {5, 5, 5});
  add_row(&d, {1, -1, 0}, 'E', 0);
  add_row(&d, {1, -1, 0}, 'L', 0);
  f.load(d);
  f.ws.col_values[1] = 0.5;
  std::vector<int> posmap(3, kAggregationAbsent), cols = {0};
  posmap[0] = 0;
  std::vector<double> coefs = {1};
  AggregatedRow row;
  row.nnz = 1, row.cols = cols.data(), row.coefs = coefs.data();
  AggregationState st;
  st.row = &row, st.posmap = posmap.data();
  const int pcols[] = {0, 1};
  const double pcoefs[] = {1, -1};
  AggregationRating eq, le;
  ASSERT_EQ(divbandb_rate_aggregation_row(&f.mip.ctx, &f.ws, st, 1, 2, pcols, pcoefs, 0, 0, &eq),
            1);
  ASSERT_EQ(divbandb_rate_aggregation_row(&f.mip.ctx, &f.ws, st, 1, 2, pcols, pcoefs, 1, 0, &le),
            1);
  EXPECT_EQ(eq.ints, 1);
  EXPECT_EQ(eq.frac, 1);
  EXPECT_EQ(le.s, 0.5);
  EXPECT_EQ(eq.s, 1.0);
}

// z0 - x <= 0.5 with x - y <= 0 and y - z1 <= 0.3 (z integer in [0, 3], x and y in [0, 2], w
// fixed at 1, v1..v5 in [0, 2] in no row). The model row x - y brings no integer column, so x
// leaves the row only through a pool cut such as x - z1 + 2w <= 2.3, which gives z0 - z1 <= 0.8.
DenseLp pool_partner_model() {
  DenseLp d = empty_model("IICCCCCCCC", {3, 3, 2, 2, 1, 2, 2, 2, 2, 2});
  d.lower[4] = 1;
  add_row(&d, {1, 0, -1}, 'L', 0.5);
  add_row(&d, {0, 0, 1, -1}, 'L', 0);
  add_row(&d, {0, -1, 0, 1}, 'L', 0.3);
  return d;
}

const std::vector<double> kPoolPartnerPoint = {1.8, 1, 1.3, 1.3, 1, 0, 0, 0, 0, 0};

bool pool_row_in_list(const Worker &w) {
  for (int t = 0; t < w.n_rows; ++t)
    if (w.rows[t] >= w.f.mip.rows()) return true;
  return false;
}

// The worker started from z0 - x <= 0.5 at the point, with the slack mode asked for or not.
int run_from_start_row(Worker *w, bool slack_mode) {
  w->call.trials.slack_mode = slack_mode;
  w->call.lam_cap = slack_mode ? w->f.mip.rows() + 1 : 0;
  return w->run(0);
}

TEST(RowAggregation, PoolCutAsPartner) {
  const struct {
    const char *name;
    uint8_t flags;
    int8_t status;
    double rhs;  // of x - z1 + 2w <= rhs
    bool indexed, slack_mode;
    int mode;
    bool want_taken;
    double want_rhs;
  } cases[] = {
      {"a global cut tight at the point", 0, 1, 2.3, true, false, 0, true, 0.8},
      {"a global cut not tight, mode 2", 0, 1, 2.5, true, false, 2, true, 1.0},
      {"a global cut not tight, mode 0", 0, 1, 2.5, true, false, 0, false, 0},
      {"without the index", 0, 1, 2.3, false, false, 0, false, 0},
      {"a local cut", kCutFlagLocal | kCutFlagExcluded, 1, 2.3, true, false, 0, false, 0},
      {"an excluded cut", kCutFlagExcluded, 1, 2.3, true, false, 0, false, 0},
      {"an inactive cut", 0, 0, 2.3, true, false, 0, false, 0},
      {"slack mode", 0, 1, 2.3, true, true, 0, false, 0},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(pool_partner_model());
    f.add_pool_cut({0, -1, 1, 0, 2}, 'L', c.rhs, c.flags, c.status);
    f.at(kPoolPartnerPoint);
    f.call.cut_bits = 0;
    Worker w(f);
    PoolPartnerIndex index;
    divbandb_index_pool_partners(&f.mip.ctx, &f.ws, &index);
    if (c.indexed) w.call.pool_partners = &index;
    w.call.mode = c.mode;
    const int rc = run_from_start_row(&w, c.slack_mode);
    EXPECT_EQ(pool_row_in_list(w), c.want_taken) << c.name;
    if (!c.slack_mode) {
      EXPECT_EQ(rc, c.want_taken ? kAggregationRowReturned : kAggregationNothing) << c.name;
    }
    if (rc == kAggregationRowReturned) {
      EXPECT_NEAR(w.row.rhs, c.want_rhs, 1e-12) << c.name;
      EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid) << c.name;
    }
    EXPECT_EQ(f.pool_verdict(), "") << c.name;
  }
}

// x - z1 + 2w <= 2.3 stored with x's coefficient in two entries, 2 and -1: the multiplier and the
// eliminated column read the sum, so the combined row is z0 - z1 <= 0.8 (the first entry alone
// would give z0 - 0.5 z1 <= 0.65, which cuts off z0 = z1 = 2).
TEST(RowAggregation, PoolCutListingAColumnTwice) {
  AggregationFixture f;
  f.load(pool_partner_model());
  const int cols[] = {2, 1, 4, 2};
  const double coefs[] = {2, -1, 2, -1};
  const int begin[] = {0, 4};
  const char sense = 'L';
  const double rhs = 2.3;
  ASSERT_EQ(cutpool_add_cuts(f.mip.model, 1, nullptr, &sense, begin, coefs, cols, &rhs, 0), 0);
  f.at(kPoolPartnerPoint);
  f.call.cut_bits = 0;
  Worker w(f);
  PoolPartnerIndex index;
  divbandb_index_pool_partners(&f.mip.ctx, &f.ws, &index);
  w.call.pool_partners = &index;
  ASSERT_EQ(w.run(0), kAggregationRowReturned);
  EXPECT_NEAR(w.row.rhs, 0.8, 1e-12);
  EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid);
}

// A column no partner of the scan eliminates takes the pool cut its binding mark names, without
// the index and without the tightness the scan asks for, when the cut holds everywhere, its
// multiplier has the right sign and it brings at most four continuous columns.
TEST(RowAggregation, LinkedPoolCutAsLastPartner) {
  const struct {
    const char *name;
    std::vector<double> a;
    char sense;
    double rhs;
    int mark_sign;
    uint8_t flags;
    bool slack_mode, want_taken;
    double want_rhs;
  } cases[] = {
      {"tight, marked tight", {0, -1, 1, 0, 2}, 'L', 2.3, -1, 0, false, true, 0.8},
      {"not tight, marked loose", {0, -1, 1, 0, 2}, 'L', 2.5, 1, 0, false, true, 1.0},
      {"a greater-or-equal cut", {0, 1, -1, 0, -2}, 'G', -2.3, -1, 0, false, true, 0.8},
      {"four more continuous columns",
       {0, -1, 1, 0, 2, -1, -1, -1, -1},
       'L',
       2.3,
       -1,
       0,
       false,
       true,
       0.8},
      {"five more continuous columns",
       {0, -1, 1, 0, 2, -1, -1, -1, -1, -1},
       'L',
       2.3,
       -1,
       0,
       false,
       false,
       0},
      {"the multiplier against the sense", {0, -1, 1}, 'G', -3, -1, 0, false, false, 0},
      {"a local cut",
       {0, -1, 1, 0, 2},
       'L',
       2.3,
       -1,
       kCutFlagLocal | kCutFlagExcluded,
       false,
       false,
       0},
      {"slack mode", {0, -1, 1, 0, 2}, 'L', 2.3, -1, 0, true, false, 0},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(pool_partner_model());
    const int k = f.add_pool_cut(c.a, c.sense, c.rhs, c.flags);
    f.at(kPoolPartnerPoint);
    f.call.cut_bits = 0;
    f.ws.pool_binary_marks.assign(f.mip.cols(), 0);
    f.ws.pool_binary_marks[2] = c.mark_sign * (k + 1);
    Worker w(f);
    const int rc = run_from_start_row(&w, c.slack_mode);
    EXPECT_EQ(pool_row_in_list(w), c.want_taken) << c.name;
    if (!c.slack_mode) {
      EXPECT_EQ(rc, c.want_taken ? kAggregationRowReturned : kAggregationNothing) << c.name;
    }
    if (rc == kAggregationRowReturned) {
      EXPECT_NEAR(w.row.rhs, c.want_rhs, 1e-12) << c.name;
      EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid) << c.name;
    }
    EXPECT_EQ(f.pool_verdict(), "") << c.name;
  }
}

TEST(RowAggregation, PoolPartnerIndexListsCutsThatHoldEverywhere) {
  AggregationFixture f;
  f.load(pool_partner_model());
  f.add_pool_cut({0, -1, 1, 0, 2}, 'L', 2.3);
  f.add_pool_cut({0, -1, 1, 0, 2}, 'L', 2.3, kCutFlagLocal | kCutFlagExcluded);
  f.add_pool_cut({0, -1, 1, 0, 2}, 'L', 2.3, 0, 0);
  f.add_pool_cut({0, -1, 1, 0, 2}, 'L', 2.3, kCutFlagExcluded);
  f.add_pool_cut({1, 0, -1}, 'G', -2);
  // The rows of cuts from the workspace's room on lie beyond its row marks.
  while (f.mip.rows() + f.pool_cuts() < f.ws.cut_room) f.add_pool_cut({0, 1}, 'L', 3);
  f.add_pool_cut({0, 0, 0, 1}, 'L', 2);
  PoolPartnerIndex index;
  divbandb_index_pool_partners(&f.mip.ctx, &f.ws, &index);
  ASSERT_EQ(index.start.size(), static_cast<size_t>(f.mip.cols()) + 1);
  auto cuts_of = [&](int j) {
    return std::vector<int>(index.cuts.begin() + index.start[j],
                            index.cuts.begin() + index.start[j + 1]);
  };
  EXPECT_EQ(cuts_of(0), (std::vector<int>{4}));
  EXPECT_EQ(cuts_of(2), (std::vector<int>{0, 4}));
  EXPECT_EQ(cuts_of(4), (std::vector<int>{0}));
  EXPECT_EQ(cuts_of(1).size(), static_cast<size_t>(f.ws.cut_room - f.mip.rows() - 5 + 1));
  EXPECT_EQ(cuts_of(3), std::vector<int>{});
}

// A pool cut of 100 entries or more is never rated as a partner, so the index leaves it out;
// one entry less and it is listed under each of its columns.
TEST(RowAggregation, PoolPartnerIndexLeavesDenseCutsOut) {
  DenseLp d = empty_model(std::string(120, 'C'), std::vector<double>(120, 1));
  add_row(&d, std::vector<double>(120, 1), 'L', 60);
  AggregationFixture f;
  f.load(d);
  f.add_pool_cut(std::vector<double>(99, 1), 'L', 50);
  f.add_pool_cut(std::vector<double>(100, 1), 'L', 50);
  f.add_pool_cut(std::vector<double>(120, 1), 'L', 55);
  PoolPartnerIndex index;
  divbandb_index_pool_partners(&f.mip.ctx, &f.ws, &index);
  ASSERT_EQ(index.start.size(), static_cast<size_t>(f.mip.cols()) + 1);
  for (const int j : {0, 50, 98}) {
    SCOPED_TRACE(j);
    EXPECT_EQ(std::vector<int>(index.cuts.begin() + index.start[j],
                               index.cuts.begin() + index.start[j + 1]),
              std::vector<int>{0});
  }
  EXPECT_EQ(index.start[120] - index.start[99], 0);
  EXPECT_EQ(index.cuts.size(), 99u);
}

// Random models tight at a random point: every cut the worker stores and every combined row it
// returns holds at every feasible point.
TEST(RowAggregation, EveryCutAndRowHoldsAtEveryFeasiblePoint) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coef(-3, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0, returned = 0;
  for (int trial = 0; trial < 120; ++trial) {
    DenseLp d = empty_model("IICCC", {3, 3, 4, 4, 4});
    std::vector<double> x = {3 * unit(gen), 3 * unit(gen), 4 * unit(gen), 4 * unit(gen),
                             4 * unit(gen)};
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
    Worker w(f);
    w.call.mode = static_cast<int>(trial % 3) * 2;
    w.call.trials.slack_mode = trial % 2;
    w.call.lam_cap = trial % 2 ? f.mip.rows() + 1 : 0;
    const int r = static_cast<int>(gen() % 4);
    const int dir = gen() % 2 ? -1 : 1;
    const int rc = w.run(r, dir);
    ASSERT_EQ(f.pool_verdict(), "") << "trial " << trial;
    stored += rc == kAggregationCutStored;
    if (rc != kAggregationRowReturned) continue;
    ++returned;
    EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid)
        << "trial " << trial;
  }
  EXPECT_GT(stored, 0);
  EXPECT_GT(returned, 0);
}

// The same with pool cuts present: sums of two model rows (which hold everywhere), one cut tight
// at the point that holds nowhere but is flagged local, all of them indexed and linked to the
// continuous columns by random binding marks. Every cut the worker stores and every combined row
// it returns holds at every feasible point, so no local cut was ever a partner.
TEST(RowAggregation, WithPoolCutsEveryCutAndRowHoldsAtEveryFeasiblePoint) {
  std::mt19937 gen(23);
  std::uniform_int_distribution<int> coef(-3, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0, returned = 0, pool_partners = 0;
  for (int trial = 0; trial < 300; ++trial) {
    DenseLp d = empty_model("IICCC", {3, 3, 4, 4, 4});
    std::vector<double> x = {3 * unit(gen), 3 * unit(gen), 4 * unit(gen), 4 * unit(gen),
                             4 * unit(gen)};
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
    // Row i read as <=: its 'G' form negated, an equation either way.
    auto as_less = [&](int i, double s, std::vector<double> *a, double *rhs) {
      const double g = d.types[i] == 'G' ? -1 : (d.types[i] == 'E' ? s : 1);
      for (int j = 0; j < 5; ++j) (*a)[j] += g * d.a[i][j];
      *rhs += g * d.rhs[i];
    };
    for (int c = 0; c < 3; ++c) {
      std::vector<double> a(5, 0);
      double rhs = 0;
      as_less(static_cast<int>(gen() % 4), gen() % 2 ? 1 : -1, &a, &rhs);
      as_less(static_cast<int>(gen() % 4), gen() % 2 ? 1 : -1, &a, &rhs);
      if (gen() % 2) {
        for (double &v : a) v = -v;
        f.add_pool_cut(a, 'G', -rhs);
      } else {
        f.add_pool_cut(a, 'L', rhs);
      }
    }
    std::vector<double> local(5);
    double act = 0;
    for (int j = 0; j < 5; ++j) local[j] = coef(gen), act += local[j] * x[j];
    f.add_pool_cut(local, 'L', act, kCutFlagLocal | kCutFlagExcluded);
    const int given = f.pool_cuts();
    f.at(x);
    for (int j = 0; j < 2; ++j) f.ws.col_values[j] = std::fabs(x[j] - std::round(x[j]));
    f.ws.pool_binary_marks.assign(5, 0);
    for (int j = 2; j < 5; ++j)
      f.ws.pool_binary_marks[j] = static_cast<int>(gen() % (given + 1)) * (gen() % 2 ? 1 : -1);
    Worker w(f);
    PoolPartnerIndex index;
    divbandb_index_pool_partners(&f.mip.ctx, &f.ws, &index);
    w.call.pool_partners = &index;
    w.call.mode = static_cast<int>(trial % 3) * 2;
    w.call.trials.slack_mode = trial % 2;
    w.call.lam_cap = trial % 2 ? f.mip.rows() + 1 : 0;
    const int r = static_cast<int>(gen() % 4);
    const int dir = gen() % 2 ? -1 : 1;
    const int rc = w.run(r, dir);
    pool_partners += pool_row_in_list(w);
    const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
    for (size_t k = given; k < pool.size(); ++k) {
      ++stored;
      EXPECT_TRUE(oracle_check_cut(f.lp, pool[k], f.lp.lower, f.lp.upper).valid)
          << "trial " << trial << " cut " << k;
    }
    if (rc != kAggregationRowReturned) continue;
    ++returned;
    EXPECT_TRUE(oracle_check_cut(f.lp, w.returned_row(), f.lp.lower, f.lp.upper).valid)
        << "trial " << trial;
  }
  EXPECT_GT(pool_partners, 0);
  EXPECT_GT(stored, 0);
  EXPECT_GT(returned, 0);
}

}  // namespace
