// The row aggregation worker (see row_aggregation.h).
#include "mip/cuts/row_aggregation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string_view>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kAggregationBig = 1e8;
constexpr int kRowUsedByAggregation = 2;
constexpr int kColImpliedInteger = 0x8;
constexpr int kMaxRatings = 100;
constexpr int kRatedRowLength = 100;
constexpr int kLongColumn = 100;
// Columns a step may try: when this many in a row find no partner, they spend one step of the
// budget. They combine nothing, so the step counts that the cut and stall rules read stay.
constexpr int kAttemptsPerStep = 2;
// A row class code the classification does not give yet; the partner rules already know it.
constexpr int kRowClassReserved21 = 21;

bool is_integer_like(const MipBnbContext *ctx, int j) {
  if (bnb_int_index(ctx, j) >= 0) return true;
  const auto &f = ctx->lpdata.col_flags;
  return j < static_cast<int>(f.size()) && (f[j] & kColImpliedInteger);
}

bool has_variable_bound(const SeparationWorkspace *ws, int j) {
  return ws->vlb_link[j] != 0 || ws->vub_link[j] != 0;
}

// A bound of column j on the side a signed coefficient needs (lower when positive).
bool usable_bound(const SeparationWorkspace *ws, int j, double signed_coef) {
  if (signed_coef > 0) return ws->vlb_link[j] != 0 || ws->lower[j] > -kActivityInfinity;
  return ws->vub_link[j] != 0 || ws->upper[j] < kActivityInfinity;
}

bool finite_side(const SeparationWorkspace *ws, int j, double signed_coef) {
  return signed_coef > 0 ? ws->lower[j] > -kActivityInfinity : ws->upper[j] < kActivityInfinity;
}

double side_distance(const SeparationWorkspace *ws, const double *x, int j, double signed_coef) {
  return signed_coef > 0 ? x[j] - ws->lower[j] : ws->upper[j] - x[j];
}

struct Tolerances {
  double eps, itol, zero;
};

Tolerances tolerances_of(const MipBnbContext *ctx) {
  return {std::max(ctx->cuts.bound_round_tol, 1e-5),
          std::max(1e-6, std::min(ctx->settings.inttol, 1e-4)), ctx->settings.zero_tol};
}

// List entries: j may stay, ~j must be eliminated; kNotListed neither.
constexpr int kNotListed = kAggregationAbsent;

int column_length(const MipBnbContext *ctx, int j) {
  const SparseMatrix *cm = ctx->lpdata.col_matrix;
  return cm && j < cm->num_vectors ? cm->start[j + 1] - cm->start[j] : 0;
}

double violation_by_sense(int sense, double slack) {
  switch (sense) {
    case kSenseEqual:
      return std::fabs(slack);
    case kSenseLess:
      return -std::min(slack, 0.0);
    case kSenseGreater:
      return std::max(slack, 0.0);
    default:
      return 0;
  }
}

// Pool cut k as the scan reads it, through pointers into the pool valid until it next changes.
struct PoolCut {
  int8_t status = 0;
  char sense = kCutSenseRemoved;
  uint8_t flags = 0;
  int length = 0;
  int *cols = nullptr;
  double *coefs = nullptr;
  double rhs = 0;
};

PoolCut read_pool_cut(MipBnbContext *ctx, int k) {
  PoolCut c;
  cutpool_get_cut(ctx->model, k, &c.status, &c.sense, nullptr, &c.length, &c.cols, &c.coefs,
                  &c.rhs);
  cutpool_get_flags(ctx->model, 1, &k, &c.flags);
  return c;
}

// Whether pool cut k may be a partner at any node: see PoolPartnerIndex.
bool pool_cut_may_partner(const MipBnbContext *ctx, const SeparationWorkspace *ws, int k,
                          const PoolCut &c) {
  const int n = ctx->lpdata.col_count;
  if (c.status == 0 || sense_of_cut(c.sense) == kSenseFree ||
      (c.flags & (kCutFlagLocal | kCutFlagExcluded)) || ctx->lpdata.row_count + k >= ws->cut_room)
    return false;
  return std::all_of(c.cols, c.cols + c.length, [n](int j) { return j >= 0 && j < n; });
}

// A partner the scans may rate: no longer than the longest row they rate. Dense cuts, which the
// scans would only read to turn away, stay out of the index.
bool indexed_partner(const MipBnbContext *ctx, const SeparationWorkspace *ws, int k,
                     const PoolCut &c) {
  return c.length < kRatedRowLength && pool_cut_may_partner(ctx, ws, k, c);
}

}  // namespace

bool divbandb_read_pool_partner(MipBnbContext *ctx, const SeparationWorkspace *ws, int k,
                                PoolPartnerRow *out) {
  const PoolCut c = read_pool_cut(ctx, k);
  if (!pool_cut_may_partner(ctx, ws, k, c)) return false;
  out->sense = sense_of_cut(c.sense);
  out->length = c.length;
  out->cols = c.cols;
  out->coefs = c.coefs;
  out->rhs = c.rhs;
  for (int t = 0; t < c.length; ++t)
    if (ws->lower[c.cols[t]] == ws->upper[c.cols[t]]) out->rhs -= c.coefs[t] * ws->lower[c.cols[t]];
  return true;
}

double divbandb_row_violation(const MipBnbContext *ctx, int row, const double *slacks) {
  if (!slacks || row < 0 || row >= static_cast<int>(ctx->lpdata.row_sense.size())) return 0;
  return violation_by_sense(ctx->lpdata.row_sense[row], slacks[row]);
}

void divbandb_index_pool_partners(MipBnbContext *ctx, const SeparationWorkspace *ws,
                                  PoolPartnerIndex *index) {
  const int n = ctx->lpdata.col_count;
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  index->start.clear();
  index->cuts.clear();
  try {
    std::vector<int> start(n + 1, 0);
    for (int k = 0; k < count; ++k) {
      const PoolCut c = read_pool_cut(ctx, k);
      if (!indexed_partner(ctx, ws, k, c)) continue;
      for (int t = 0; t < c.length; ++t) ++start[c.cols[t] + 1];
    }
    for (int j = 0; j < n; ++j) start[j + 1] += start[j];
    if (start[n] == 0) return;
    std::vector<int> cuts(start[n]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int k = 0; k < count; ++k) {
      const PoolCut c = read_pool_cut(ctx, k);
      if (!indexed_partner(ctx, ws, k, c)) continue;
      for (int t = 0; t < c.length; ++t) cuts[fill[c.cols[t]]++] = k;
    }
    index->start = std::move(start);
    index->cuts = std::move(cuts);
  } catch (const std::bad_alloc &) {
    // The index stays empty: the aggregation takes model rows only.
  }
}

int divbandb_pick_aggregation_column(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                     const double *x, int *list, const AggregationState &st) {
  int best = -1;
  bool best_eliminate = false;
  double best_rate = -1;
  int best_len = -1;
  for (int p = st.from; p < st.to; ++p) {
    const bool eliminate = list[p] < 0;
    const int j = eliminate ? ~list[p] : list[p];
    const double a = st.sign * st.row->coefs[st.posmap[j]];
    double rate = ws->col_values[j] * std::fabs(a);
    if (eliminate && st.mode <= 3) {
      if (a > 0 && ws->vlb_link[j] == 0)
        rate = x[j] - ws->lower[j];
      else if (a < 0 && ws->vub_link[j] == 0)
        rate = ws->upper[j] - x[j];
      else
        rate = ws->col_values[j];
    }
    if (best >= 0 && st.mode <= 3 && best_eliminate != eliminate) {
      if (!eliminate) continue;
    } else if (best >= 0) {
      const bool ties_by_length = eliminate ? st.mode <= 3 || st.mode >= 5 : st.mode >= 5;
      const int len = column_length(ctx, j);
      if (rate < best_rate || (rate == best_rate && (!ties_by_length || len <= best_len))) continue;
    }
    best = p;
    best_eliminate = eliminate;
    best_rate = rate;
    best_len = column_length(ctx, j);
  }
  if (best < 0) return -1;
  std::swap(list[best], list[st.from]);
  return st.from;
}

namespace {

int list_entry_of(const AggregationState &st, int j) {
  for (int p = 0; p < st.to; ++p)
    if (st.list[p] == j || st.list[p] == ~j) return st.list[p];
  return kNotListed;
}

// Whether a continuous column with the coefficient g, not yet in the row or changing sign, can
// stay in the row.
bool stays_usable(const SeparationWorkspace *ws, int j, double g, double eps) {
  if (!has_variable_bound(ws, j)) return finite_side(ws, j, g);
  return ws->col_values[j] > eps && usable_bound(ws, j, g);
}

// The value of the literal of a variable-bound code (k + 1 column k, n + k + 1 its complement)
// and its column; -1 for a row reference.
int literal_column(int n, int code, const double *x, double *value) {
  if (code <= 0) return -1;
  const bool complemented = code > n;
  const int b = complemented ? code - n - 1 : code - 1;
  *value = complemented ? 1 - x[b] : x[b];
  return b;
}

// A flow that a partner brings: its literal's room at the point.
void rate_flow(const MipBnbContext *ctx, const SeparationWorkspace *ws, const AggregationState &st,
               int j, AggregationRating *out) {
  ++out->ints;
  if (!(st.x[j] > st.link_eps)) return;
  double z = 0;
  const bool scaled = ws->col_marks[j] & kColMarkScaledBound;
  if (literal_column(ctx->lpdata.col_count, ws->vub_link[j], st.x, &z) < 0) return;
  const double K = scaled ? ws->vub_coef[j] : sepwork_vub_capacity(*ws, j);
  ++out->flows;
  ++out->frac;
  out->flow_gap += z * K - st.x[j];
}

// A column whose link works in the direction w: it counts as integer, fractional with its
// literal.
void rate_linked_bound(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                       const AggregationState &st, int code, unsigned char scaled_bit, int j,
                       AggregationRating *out) {
  ++out->ints;
  double v = 0;
  const int b = literal_column(ctx->lpdata.col_count, code, st.x, &v);
  if (b < 0) return;
  if (ws->col_marks[j] & scaled_bit) {
    const double y = st.x[b] - std::floor(st.x[b]);
    ++out->frac;
    out->s += std::min(y, 1 - y);
  } else if (v > st.link_eps && v < 1 - st.link_eps) {
    ++out->frac;
    out->s += std::min(v, 1 - v);
  }
}

// Counts continuous column j's term in the rating: a new term adds to the terms and, when its
// bound stays usable, its value to the sum, else to the columns that must go; a term already in
// the row moves between those that must go and those that may stay as its usability changes.
void count_continuous_term(const SeparationWorkspace *ws, const AggregationState &st, int j,
                           bool present, bool fresh, bool usable, AggregationRating *out) {
  const int entry = present ? list_entry_of(st, j) : kNotListed;
  if (fresh) {
    ++out->n;
    if (usable)
      out->s += ws->col_values[j];
    else
      ++out->r;
  } else if (usable) {
    if (entry < 0 && entry != kNotListed) --out->r;
  } else if (entry >= 0) {
    ++out->r;
  }
}

void rate_linked_column(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                        const AggregationState &st, int j, bool present, double old, double g,
                        AggregationRating *out) {
  const double w = st.sign * g;
  const int up = ws->vub_link[j], lo = ws->vlb_link[j];
  const bool up_side = up != 0 && w < 0, lo_side = lo != 0 && w > 0;
  const bool flow = st.flow_flag && up != 0 && w > 0;
  const bool sign_change = present && (old > 0) != (g > 0);
  const bool fresh = !present || (flow && st.x[j] > st.link_eps) || up_side || lo_side;
  if (!fresh && !sign_change) return;
  if (fresh && flow && up > 0) return rate_flow(ctx, ws, st, j, out);
  if (fresh && up_side) return rate_linked_bound(ctx, ws, st, up, kColMarkScaledBound, j, out);
  if (fresh && lo_side) return rate_linked_bound(ctx, ws, st, lo, kColMarkScaledLowerBound, j, out);
  const bool usable = ws->col_values[j] > st.link_eps && usable_bound(ws, j, w);
  count_continuous_term(ws, st, j, present, fresh, usable, out);
}

}  // namespace

int divbandb_rate_aggregation_row(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                  const AggregationState &st, double mu, int count, const int *cols,
                                  const double *coefs, int partner, int col,
                                  AggregationRating *out) {
  const Tolerances tol = tolerances_of(ctx);
  *out = AggregationRating{};
  for (int k = 0; k < count; ++k) {
    const int j = lmatrix_plain_index(cols[k]);
    if (j == col || ws->lower[j] == ws->upper[j]) continue;
    const int pos = st.posmap[j];
    if (pos < 0 && pos != kAggregationAbsent) return 0;
    const bool present = pos >= 0;
    const double old = present ? st.row->coefs[pos] : 0;
    const double g = old - mu * coefs[k];
    if (std::fabs(g) > kAggregationBig) return 0;
    if (!present) ++out->fresh;
    const bool integer = is_integer_like(ctx, j);
    if (std::fabs(g) < tol.zero) {
      if (present && !integer) {
        --out->n;
        if (list_entry_of(st, j) < 0 && list_entry_of(st, j) != kNotListed) --out->r;
      }
      continue;
    }
    if (integer) {
      ++out->ints;
      if (ws->col_values[j] > tol.itol) ++out->frac, out->s += ws->col_values[j];
      continue;
    }
    if (st.link_flag && has_variable_bound(ws, j)) {
      rate_linked_column(ctx, ws, st, j, present, old, g, out);
      continue;
    }
    if (st.mode > 1) out->s += ws->col_values[j];
    const bool sign_change = present && (old > 0) != (g > 0);
    if (present && !sign_change) continue;
    const bool usable = stays_usable(ws, j, st.sign * g, tol.eps);
    count_continuous_term(ws, st, j, present, !present, usable, out);
  }
  if (partner >= 0 && partner < ctx->lpdata.row_count &&
      ctx->lpdata.row_sense[partner] == kSenseEqual)
    out->s *= 2;
  return 1;
}

namespace {

// The worker's state over one call.
struct Aggregator {
  const RowAggregationCall &call;
  AggregatedRow *row;
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const double *x;
  Tolerances tol;
  int n, m;
  double sign;
  int slack_mode;
  int *list, *posmap;
  int processed = 0, listed = 0;
  int steps = 0, paid_steps = 0, partners = 0, touched_total = 0, attempt = 0;
  bool set_aside_met = false;

  AggregationState state() const {
    AggregationState st;
    st.row = row;
    st.posmap = posmap;
    st.list = list;
    st.from = processed;
    st.to = listed;
    st.sign = sign;
    st.mode = call.mode;
    return st;
  }

  int row_count() const { return *call.n_rows; }
  // The list holds at most kAggregationMaxRows rows; a partner beyond them joins the row
  // unlisted (slack mode takes none, as its final step needs every inequality of the row).
  void add_row(int r) {
    if (*call.n_rows >= kAggregationMaxRows) return;
    call.rows[(*call.n_rows)++] = r;
    ws->row_used[r] = kRowUsedByAggregation;
  }
  void clear_rows() const {
    for (int t = 0; t < *call.n_rows; ++t) ws->row_used[call.rows[t]] = 0;
  }
  void restore_posmap() const {
    for (int k = 0; k < row->nnz; ++k)
      if (row->cols[k] < n) posmap[row->cols[k]] = kAggregationAbsent;
  }
  bool is_inequality(int r) const {
    const int s = ctx->lpdata.row_sense[r];
    return (s == kSenseLess || s == kSenseGreater) && !(mip_row_flags(ctx, r) & kRowTight);
  }
  bool tight(int r) const {
    const double *sl = mip_relaxation_slacks(ctx);
    return sl && std::fabs(sl[r]) < ctx->cuts.bound_round_tol;
  }

  void list_add(int entry) { list[listed++] = entry; }
  void list_remove(int j) {
    for (int p = 0; p < listed; ++p) {
      if (list[p] != j && list[p] != ~j) continue;
      if (p < processed) {
        list[p] = list[processed - 1];
        list[processed - 1] = list[listed - 1];
        --processed;
      } else {
        list[p] = list[listed - 1];
      }
      --listed;
      return;
    }
  }

  // Step 3's classification of a start-row column; kNotListed when it stays out of the list.
  int classify_start(int j, double coef) const {
    if (ws->lower[j] == ws->upper[j]) return kNotListed;
    const double a = sign * coef;
    if (is_integer_like(ctx, j))
      return call.mode >= 4 && ws->col_values[j] < ctx->settings.inttol ? j : kNotListed;
    if (has_variable_bound(ws, j))
      return (ws->col_values[j] <= tol.eps || call.mode >= 2) && usable_bound(ws, j, a) ? j : ~j;
    if (!finite_side(ws, j, a)) return ~j;
    const double d = side_distance(ws, x, j, a);
    if (d >= tol.eps) return ~j;
    return d < -tol.eps ? j : kNotListed;
  }

  // The classification of a column an aggregation step brought or changed; counted as touched
  // unless a variable-bounded column at its bound stays out in mode 2 and above.
  int classify_step(int j, double coef, int *touched) const {
    const double a = sign * coef;
    if (has_variable_bound(ws, j)) {
      if (ws->col_values[j] <= tol.eps && call.mode >= 2) return kNotListed;
      ++*touched;
      if ((ws->col_values[j] <= tol.eps && call.mode < 2) || !usable_bound(ws, j, a)) return ~j;
      return j;
    }
    ++*touched;
    if (!finite_side(ws, j, a)) return ~j;
    return side_distance(ws, x, j, a) < tol.eps ? j : ~j;
  }

  bool classify_start_row() {
    for (int k = 0; k < row->nnz; ++k) {
      const int j = row->cols[k];
      if (j >= n) continue;
      posmap[j] = k;
      const int entry = classify_start(j, row->coefs[k]);
      if (entry != kNotListed) list_add(entry);
    }
    return listed > 0;
  }

  // A partner candidate: model row r, or pool cut k as row m + k.
  struct PartnerRow {
    int row = -1;
    int sense = kSenseFree;
    bool inequality = false;  // 'L' or 'G', and no kRowTight flag
    int length = 0;
    const int *cols = nullptr;  // stored indices: lmatrix_plain_index gives the column
    const double *coefs = nullptr;
    double rhs = 0;          // less the fixed columns
    double violation = 0;    // at the relaxation's slacks, or at the point for a pool cut
    bool tight = false;      // |slack| below bound_round_tol
    double slack_bound = 0;  // 0 for an equation
    int cls = 0;
    bool pool = false;
  };

  PartnerRow model_partner(int r) const {
    PartnerRow p;
    const SparseMatrix *rm = ctx->lpdata.row_matrix;
    p.row = r;
    p.sense = ctx->lpdata.row_sense[r];
    p.inequality = is_inequality(r);
    p.length = rm->start[r + 1] - rm->start[r];
    p.cols = rm->index + rm->start[r];
    p.coefs = rm->value + rm->start[r];
    p.rhs = ws->row_rhs[r];
    p.violation = divbandb_row_violation(ctx, r, mip_relaxation_slacks(ctx));
    p.tight = tight(r);
    const auto &cap = ctx->structure.row_slack_cap;
    p.slack_bound = !p.inequality ? 0 : r < static_cast<int>(cap.size()) ? cap[r] : kStoredInfinity;
    p.cls = mip_row_class(ctx, r);
    return p;
  }

  // Pool cut k as a partner, when it may be one (PoolPartnerIndex): its fixed columns leave the
  // right-hand side, its slack is measured at the point.
  bool pool_partner(int k, PartnerRow *p) const {
    const PoolCut c = read_pool_cut(ctx, k);
    if (!pool_cut_may_partner(ctx, ws, k, c)) return false;
    p->row = m + k;
    p->sense = sense_of_cut(c.sense);
    p->inequality = p->sense != kSenseEqual;
    p->length = c.length;
    p->cols = c.cols;
    p->coefs = c.coefs;
    p->rhs = c.rhs;
    double activity = 0;
    for (int t = 0; t < c.length; ++t) {
      const int j = c.cols[t];
      activity += c.coefs[t] * x[j];
      if (ws->lower[j] == ws->upper[j]) p->rhs -= c.coefs[t] * ws->lower[j];
    }
    const double slack = c.rhs - activity;
    p->violation = violation_by_sense(p->sense, slack);
    p->tight = std::fabs(slack) < ctx->cuts.bound_round_tol;
    p->slack_bound = p->inequality ? cutpool_get_slack_bound(ctx->model, k) : 0;
    p->pool = true;
    return true;
  }

  // The coefficient of column j in the partner, summed over its entries (nothing keeps a pool
  // cut from listing a column twice, and the step drops every entry of the column it
  // eliminates); 0 when it has none.
  static double coefficient_of(const PartnerRow &p, int j) {
    double a = 0;
    for (int t = 0; t < p.length; ++t)
      if (lmatrix_plain_index(p.cols[t]) == j) a += p.coefs[t];
    return a;
  }

  struct Partner {
    PartnerRow row;
    double a = 0;
    AggregationRating rating;
    bool found() const { return row.row >= 0; }
  };

  // Whether the class of the partner lets it be one for column j (second: the scan that takes
  // the set-aside classes).
  bool class_allows(const PartnerRow &p, int j, double c, double a, bool second) {
    const int cls = p.cls;
    const bool vub = ws->vub_link[j] != 0, vlb = ws->vlb_link[j] != 0;
    const bool bound_side = (vub && c * a < 0) || (vlb && c * a > 0);
    const int length = p.length;
    if (cls == kRowNonlinearTerms) return false;
    if (second)
      return (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight ||
              cls == kRowBinarySwitchWeak || cls == kRowContinuous ||
              cls == kRowContinuousUniform) &&
             ((cls != kRowContinuous && cls != kRowContinuousUniform) || bound_side);
    if (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight) {
      set_aside_met = true;
      return false;
    }
    if (cls == kRowVariableBound && has_variable_bound(ws, j)) return false;
    if ((cls == kRowContinuous || cls == kRowContinuousUniform) && !bound_side) return false;
    if ((cls == kRowOneBinaryTight || cls == kRowBinarySwitchWeak || cls == kRowClassReserved21 ||
         cls == kRowOneBinaryMixed) &&
        length >= 50)
      return false;
    if (is_integer_like(ctx, j)) {
      if (cls == kRowOneBinaryTight || cls == kRowClassReserved21 || cls == kRowBinarySwitchWeak ||
          cls == kRowMixed || cls == kRowIntegerManyContinuous || cls == kRowVariableBound)
        return false;
      if (cls == kRowIntegerContinuous && sepwork_vub_coef(*ws, j) == 0) return false;
    }
    return true;
  }

  // Whether the partner's multiplier for eliminating a column of coefficient c by its
  // coefficient a reads the inequality against its sense.
  bool wrong_sign(const PartnerRow &p, double c, double a) const {
    return p.inequality && (-sign * c) / (p.sense * a) <= 0;
  }

  // The checks of every partner: not yet in the list, not free, its size and right-hand side.
  bool usable(const PartnerRow &p, double a) const {
    if (p.row == call.start || ws->row_used[p.row] != 0 || p.sense == kSenseFree) return false;
    if (p.pool && slack_mode) return false;
    if (!(std::fabs(a) > tol.eps) || std::fabs(a) > kAggregationBig) return false;
    return std::fabs(p.rhs) < kAggregationBig;
  }

  // Whether the partner may be one of the scan, with its multiplier's sign.
  bool qualifies(const PartnerRow &p, double c, double a) const {
    if (!usable(p, a) || p.length > call.agg_row_limit) return false;
    if (!ctx->lpdata.has_nonlinear && p.violation >= 1e-6) return false;
    if (!p.inequality) return row_count() < kAggregationMaxRows;
    if (wrong_sign(p, c, a))
      return slack_mode && p.tight && p.slack_bound < kActivityInfinity &&
             row_count() < kAggregationMaxRows;
    if (slack_mode) return row_count() < kAggregationMaxRows;
    return p.tight || call.mode >= 2;
  }

  // The choice rule between a rated row and the one held.
  static bool beats(const AggregationRating &nw, const AggregationRating &held, double factor,
                    bool bands) {
    if (bands) {
      if (nw.n < 10 && held.n > 10) return true;
      if ((nw.n < 10) != (held.n < 10) || nw.n == 10 || held.n == 10) return false;
    }
    return (nw.n < held.n && nw.s < held.s) ||
           (nw.n <= held.n && nw.r < held.r && nw.s <= held.s) ||
           (nw.r <= held.r && nw.n < held.n + 4 && factor * nw.s < held.s);
  }

  // Rates the partner as one for column j; true when it is acceptable and fits the row.
  bool rate(int j, double c, Partner *cand) const {
    const PartnerRow &p = cand->row;
    return divbandb_rate_aggregation_row(ctx, ws, state(), c / cand->a, p.length, p.cols, p.coefs,
                                         p.row, j, &cand->rating) &&
           row->nnz + cand->rating.fresh <= row->capacity;
  }

  // One partner scan for column j, the candidates offered one at a time.
  struct Scan {
    Partner best;
    int ratings = 0;
    bool equations_only = false;
    bool second = false;
  };

  void offer(int j, double c, const PartnerRow &p, double a, Scan *sc) {
    if (!qualifies(p, c, a) || !class_allows(p, j, c, a, sc->second)) return;
    if (p.length >= kRatedRowLength) return;
    if (sc->equations_only && p.inequality) return;
    const Partner &best = sc->best;
    if (best.found() && (sc->second || call.mode <= 2) && p.length > best.row.length) return;
    if (sc->second && best.found() && p.length >= best.row.length) return;
    Partner cand{p, a, {}};
    ++sc->ratings;
    if (!rate(j, c, &cand) || cand.rating.ints < 1) return;
    if (call.mode >= 3 && !p.inequality && !sc->equations_only) {
      sc->equations_only = true;
      sc->best = cand;
      return;
    }
    if (!best.found() || beats(cand.rating, best.rating, sc->second ? 2 : 4, !sc->second))
      sc->best = cand;
  }

  // The model rows of column j, then (first scan only) its pool cuts of the index.
  Partner scan(int j, double c, bool second) {
    Scan sc;
    sc.second = second;
    const SparseMatrix *cm = ctx->lpdata.col_matrix;
    if (!cm || j >= cm->num_vectors) return sc.best;
    for (int p = cm->start[j]; p < cm->start[j + 1] && sc.ratings <= kMaxRatings; ++p)
      offer(j, c, model_partner(lmatrix_plain_index(cm->index[p])), cm->value[p], &sc);
    const PoolPartnerIndex *index = call.pool_partners;
    if (second || slack_mode || !index || index->start.size() != static_cast<size_t>(n) + 1)
      return sc.best;
    for (int t = index->start[j]; t < index->start[j + 1] && sc.ratings <= kMaxRatings; ++t) {
      PartnerRow p;
      if (pool_partner(index->cuts[t], &p)) offer(j, c, p, coefficient_of(p, j), &sc);
    }
    return sc.best;
  }

  // The last resort for column j: the binding pool cut linked to it, taken when it adds at most
  // 4 continuous columns and its multiplier has the right sign for its sense.
  Partner linked_pool_cut(int j, double c) const {
    Partner none;
    const std::vector<int> &marks = ws->pool_binary_marks;
    if (slack_mode || j >= static_cast<int>(marks.size()) || marks[j] == 0) return none;
    Partner cand;
    if (!pool_partner(std::abs(marks[j]) - 1, &cand.row)) return none;
    cand.a = coefficient_of(cand.row, j);
    if (!usable(cand.row, cand.a) || wrong_sign(cand.row, c, cand.a) ||
        row_count() >= kAggregationMaxRows || !rate(j, c, &cand) || cand.rating.n > 4)
      return none;
    return cand;
  }

  // Step e: adds -mu times the partner to the row; returns the columns touched.
  int aggregate(int j, const Partner &pt) {
    const PartnerRow &p = pt.row;
    const double mu = row->coefs[posmap[j]] / pt.a;
    add_row(p.row);
    if (slack_mode && p.inequality) call.lam[p.row] = -mu;
    row->rhs -= mu * p.rhs;
    row->coefs[posmap[j]] = 0;
    posmap[j] = ~posmap[j];
    list_remove(j);
    int touched = 0;
    for (int t = 0; t < p.length; ++t) {
      const int k = lmatrix_plain_index(p.cols[t]);
      if (k == j || ws->lower[k] == ws->upper[k]) continue;
      const double delta = -mu * p.coefs[t];
      const bool continuous = !is_integer_like(ctx, k);
      if (posmap[k] >= 0) {
        double &w = row->coefs[posmap[k]];
        const double old = w;
        w += delta;
        if (continuous && ((old > 0) != (w > 0) || std::fabs(w) < tol.zero)) {
          list_remove(k);
          const int entry = classify_step(k, w, &touched);
          if (entry != kNotListed && std::fabs(w) >= tol.zero) list_add(entry);
        }
        continue;
      }
      posmap[k] = row->nnz;
      row->cols[row->nnz] = k;
      row->coefs[row->nnz++] = delta;
      if (!continuous) continue;
      const int entry = classify_step(k, delta, &touched);
      if (entry != kNotListed) list_add(entry);
    }
    ++partners;
    if (p.length == 2) ++budget;
    return touched;
  }

  int budget = 0;
  int start_nnz = 0;

  AggregatedRowCall trials_call() const {
    AggregatedRowCall t = call.trials;
    t.slack_mode = slack_mode;
    return t;
  }

  AggregationRows rows_view() const { return {call.rows, *call.n_rows, call.lam}; }

  // Step g; true when the held cut ends the loop.
  bool ask_for_cuts() {
    for (int k = 0; k < row->nnz; ++k)
      if (std::fabs(row->coefs[k]) <= tol.zero) row->coefs[k] = 0;
    const AggregatedRowCall t = trials_call();
    divbandb_try_aggregated_row_cuts(t, row, rows_view(), attempt, 1);
    const CutCandidate &cut = *call.trials.cut;
    if (cut.sense == 0) return false;
    const double hi = std::max(call.trials.sep_tol, 0.25);
    const double lo = std::max(call.trials.sep_tol, 0.1);
    if (steps - paid_steps <= 5 && cut.score > hi) return true;
    if (steps - paid_steps > 5 && cut.score > lo) return true;
    return cut.score > lo && std::string_view(cut.tag).substr(0, 4) == "FLOW";
  }

  // Step f: whether to ask for cuts after a step.
  enum class After { Ask, Skip, End };
  After after_step(bool found, int touched) const {
    if (touched == 0) return partners % 10 == 0 ? After::Ask : After::Skip;
    if (attempt >= 2 && 2 * touched > std::max(5, start_nnz)) {
      if (!found) return After::Skip;
      if (touched > 3 && touched + touched_total > 50 && call.agg_limit < 6 &&
          call.trials.cut->sense == 0)
        return After::End;
    }
    return After::Ask;
  }

  bool stalled(int touched) const {
    if (touched <= 0) return false;
    return (steps > 2 && 10 * steps < touched_total + touched) ||
           (steps > 5 && 5 * steps < touched_total + touched) || touched > 20;
  }

  void loop() {
    bool ended_by_long_column = false;
    int fruitless = 0, fruitless_steps = 0;
    while (steps + fruitless_steps < budget) {
      int touched = 0;
      bool found = false;
      if (attempt > 0) {
        if (call.start >= 0 && (ws->row_marks[call.start] & kRowMarkLongAggregation)) break;
        const int p = divbandb_pick_aggregation_column(ctx, ws, x, list, state());
        if (p < 0) break;
        const bool eliminate = list[p] < 0;
        const int j = eliminate ? ~list[p] : list[p];
        if (column_length(ctx, j) >= kLongColumn) {
          ended_by_long_column = true;
          if (ctx->cuts.cut_node_depth > 0 || call.retry > 0) break;
        }
        ++processed;
        const double c = row->coefs[posmap[j]];
        if (std::fabs(c) > tol.eps && std::fabs(c) < kAggregationBig) {
          Partner pt = scan(j, c, false);
          const bool continuous = !is_integer_like(ctx, j);
          if (!pt.found() && set_aside_met) {
            *call.class_rows_seen = 1;
            if (continuous && ((eliminate && call.mode > 0) || (!eliminate && call.mode >= 2)))
              pt = scan(j, c, true);
          }
          if (!pt.found()) pt = linked_pool_cut(j, c);
          if (pt.found()) {
            found = true;
            const int before = budget;
            touched = aggregate(j, pt);
            paid_steps += budget - before;
          }
        }
        if (!found) {
          ++attempt;
          if (++fruitless == kAttemptsPerStep) {
            ++fruitless_steps;
            fruitless = 0;
          }
          if (processed >= listed) break;
          continue;
        }
        const After next = after_step(found, touched);
        if (next == After::End) break;
        if (next == After::Ask && ask_for_cuts()) {
          ++steps;
          break;
        }
      } else if (ask_for_cuts()) {
        ++steps;
        break;
      }
      if (found && stalled(touched)) {
        const int start_flags = call.start >= 0 ? mip_row_flags(ctx, call.start) : 0;
        const bool start_equation =
            call.start >= 0 && ctx->lpdata.row_sense[call.start] == kSenseEqual;
        if (slack_mode || start_equation || (start_flags & kRowTight)) break;
        divbandb_substitute_valid_vbounds(trials_call(), row, sign, posmap, 0);
        if (call.agg_limit < 50) break;
      }
      if (found) {
        ++steps;
        touched_total += touched;
        fruitless = 0;
      }
      ++attempt;
      if (processed >= listed) break;
    }
    if (ended_by_long_column && processed >= listed && call.start >= 0)
      ws->row_marks[call.start] |= kRowMarkLongAggregation;
  }

  // Appends the slack columns of the list's inequality rows; false when the row has no room for
  // all of them (a row without them does not hold).
  bool append_final_slacks() {
    for (int t = 0; t < *call.n_rows; ++t) {
      const int r = call.rows[t];
      if (!is_inequality(r) || !(std::fabs(call.lam[r]) > tol.zero)) continue;
      if (row->nnz >= row->capacity) return false;
      row->cols[row->nnz] = n + r;
      row->coefs[row->nnz++] = call.lam[r];
    }
    return true;
  }

  int finish() {
    const CutCandidate &cut = *call.trials.cut;
    const bool held = cut.sense != 0 && cut.score > call.trials.sep_tol;
    if (*call.n_rows >= 1 && (slack_mode || held)) {
      const int before = row->nnz;
      if (slack_mode && !append_final_slacks()) {
        restore_posmap_upto(before);
        clear_rows();
        return kAggregationFinalNone;
      }
      if (row->nnz > before || held) {
        restore_posmap_upto(before);
        const int rc = divbandb_aggregated_row_final_cut(trials_call(), *row, 1, 0);
        clear_rows();
        return rc == kFinalCutStored ? kAggregationCutStored : kAggregationFinalNone;
      }
    }
    restore_posmap();
    clear_rows();
    if (steps == 0) return kAggregationNothing;
    int kept = 0;
    for (int k = 0; k < row->nnz; ++k) {
      if (!(std::fabs(row->coefs[k]) > tol.zero)) continue;
      row->cols[kept] = row->cols[k];
      row->coefs[kept++] = row->coefs[k];
    }
    row->nnz = kept;
    return kAggregationRowReturned;
  }

  void restore_posmap_upto(int count) const {
    for (int k = 0; k < count; ++k)
      if (row->cols[k] < n) posmap[row->cols[k]] = kAggregationAbsent;
  }
};

}  // namespace

int divbandb_aggregate_rows(const RowAggregationCall &call, AggregatedRow *row) {
  MipBnbContext *ctx = call.trials.ctx;
  SeparationWorkspace *ws = call.trials.ws;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const int start = call.start;
  if (start >= m || call.work_ints_size < 2 * n || !ctx->lpdata.col_matrix ||
      !ctx->lpdata.row_matrix)
    return kAggregationNothing;
  if (start >= 0 && call.retry > 0 && (ws->row_marks[start] & kRowMarkLongAggregation))
    return kAggregationNothing;
  if (std::fabs(row->rhs) >= kAggregationBig) return kAggregationNothing;
  const double *slacks = mip_relaxation_slacks(ctx);
  if (start >= 0 && !ctx->lpdata.has_nonlinear &&
      divbandb_row_violation(ctx, start, slacks) > call.feas_tol)
    return kAggregationNothing;
  CutCandidate *cut = call.trials.cut;
  cut->sense = 0, cut->score = 0, cut->nnz = 0;
  *call.n_rows = 0;
  if (call.agg_limit == 0) return kAggregationNothing;
  *call.class_rows_seen = 0;
  Aggregator ag{call,
                row,
                ctx,
                ws,
                call.trials.x,
                tolerances_of(ctx),
                n,
                m,
                row->direction < 0 ? -1.0 : 1.0,
                call.trials.slack_mode && call.lam_cap > m,
                call.work_ints,
                call.work_ints + n};
  if (start >= 0) {
    const bool inequality = ag.is_inequality(start);
    const bool tight = inequality && ag.tight(start);
    if (ag.slack_mode) call.lam[start] = tight ? 1 : 0;
    if (inequality && !tight) ag.slack_mode = 0;
    // Read against its sense the row holds only with its slack in it.
    const int sense = ctx->lpdata.row_sense[start];
    if (inequality && !ag.slack_mode && sense != static_cast<int>(ag.sign))
      return kAggregationNothing;
    ag.add_row(start);
  }
  if (!ag.classify_start_row()) {
    ag.restore_posmap();
    ag.clear_rows();
    *call.n_rows = 0;
    return kAggregationNothing;
  }
  ag.start_nnz = row->nnz;
  ag.budget = call.agg_limit < 0 ? 6 : call.agg_limit;
  if (call.mode >= 2) ag.budget *= 2;
  ag.loop();
  return ag.finish();
}
