// Fixings, forcing rows and conflict-graph edges from the implications of a binary probe.
#include "mippresolve/mip_probe_implications.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/conflict_graph.h"
#include "mippresolve/mip_probe_lifting.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"

namespace {

// Set packing rows of more live terms than this are not walked by the probe.
constexpr int kLongRow = 50;
constexpr int kTagForcing = 306;
constexpr int kTagBothSides = 307;

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool packing_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

// The sign that turns a set packing row's coefficients into literals.
double packing_sign(const BbLpData &lp, int r) {
  return row_class(lp, r) == kRowSetPackingReversed ? -1 : 1;
}

int live_terms(const BbLpData &lp, int r) {
  return lp.term_count[r] - std::abs(lp.row_sense[r]);
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0 && ctx->col_status[lmatrix_plain_index(rw->index[p])] >= 0;
}

// Fixes integer column j at v and removes it, following the fixing through the graph. False when
// the record could not be pushed.
bool fix_column(MipPresolveContext *ctx, PresolveCounters *counters, int j, int v, int tag) {
  const int k = mippresl_integer_index(ctx, j);
  if (ctx->ip->int_upper[k] != v) mippresl_set_int_upper(ctx, j, k, v);
  if (ctx->ip->int_lower[k] != v) mippresl_set_int_lower(ctx, j, k, v);
  return mippresl_remove_fixed_column(ctx, ctx->stack, j, counters, 1, tag) != 0;
}

// Whether set packing row r's activity is at its extreme: the minimum for a class-3 row, the
// maximum for a class-15 row.
bool at_extreme(const BbLpData &lp, int r) {
  const int c = row_class(lp, r);
  if (c == kRowSetPacking) return lp.min_residual[r] < 1e-10;
  return c == kRowSetPackingReversed && -lp.max_residual[r] < 1e-10;
}

// Row marks of x's rows: below every count a candidate row's mark can reach, with x's literal
// (kXComplement: 1 - x) and the size of x's coefficient in the low bits.
constexpr int kMarkRowOfX = std::numeric_limits<int>::min() / 2;
constexpr int kXComplement = 1;
constexpr int kXLargeCoefficient = 2;

bool row_of_x(int mark) {
  return mark >= kMarkRowOfX && mark <= kMarkRowOfX + (kXComplement | kXLargeCoefficient);
}

// Candidate marks once a side is counted: matched on the up side, on the down side, on both.
constexpr int kMatchedUp = -2;
constexpr int kMatchedDown = -3;
constexpr int kMatchedBoth = -4;

struct Implications {
  MipPresolveContext *ctx;
  PresolveCounters *counters;
  const MipPresolveTolerances &tol;
  int x;
  MipProbeWork *w;
  std::vector<int> rows;        // x's rows, marked in w->row_marks
  std::vector<int> candidates;  // rows x may be lifted into: the up side's, then the down side's
  int up_end = 0;               // the end of the up side's part
  int changed = 0;
};

void mark_rows(Implications *im) {
  MipPresolveContext *ctx = im->ctx;
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  for (int e = cw->start[im->x]; e < cw->start[im->x + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    const double a = cw->value[e];
    if (a == 0 || mippresl_row_deleted(&lp, r)) continue;
    const double s =
        lp.row_sense[r] == kSenseGreater || row_class(lp, r) == kRowSetPackingReversed ? -1 : 1;
    im->w->row_marks[r] = kMarkRowOfX + (a * s >= 0 ? 0 : kXComplement) +
                          (std::fabs(a) > 1.5 ? kXLargeCoefficient : 0);
    im->rows.push_back(r);
  }
}

void clear_rows(Implications *im) {
  for (int r : im->rows) im->w->row_marks[r] = 0;
  for (int r : im->candidates) im->w->row_marks[r] = 0;
}

// Step 1: x's set packing rows at their extreme. A result to return at once, or 0.
int forcing_rows(Implications *im) {
  MipPresolveContext *ctx = im->ctx;
  for (int r : im->rows) {
    if (mippresl_row_deleted(ctx->lp, r)) continue;
    mippresl_refresh_row(ctx, r);
    if (!at_extreme(*ctx->lp, r)) continue;
    const int f = mipprobe_forcing_packing_row(ctx, im->counters, im->tol, r);
    if (f < 0 || f > 2) return f;
    if (f != 0) im->changed = 1;
    if (ctx->col_status[im->x] < 0) return 1;
  }
  return 0;
}

// The implication bit of y in a set packing row where x's literal sign is p and y's is q, and the
// bit of the other side that forces y to the same value.
std::pair<uint8_t, uint8_t> packing_bits(double p, double q) {
  if (p > 0)
    return q > 0 ? std::pair{kImplUpAtZero, kImplDownAtZero}
                 : std::pair{kImplUpAtOne, kImplDownAtOne};
  return q > 0 ? std::pair{kImplDownAtZero, kImplUpAtZero}
               : std::pair{kImplDownAtOne, kImplUpAtOne};
}

// Step 2: x's long set packing rows, when they are few and short in total. A result to return
// at once, or 0.
int long_rows(Implications *im) {
  MipPresolveContext *ctx = im->ctx;
  const BbLpData &lp = *ctx->lp;
  MipProbeWork *w = im->w;
  int count = 0, sum = 0;
  for (int r : im->rows)
    if (!mippresl_row_deleted(&lp, r) && packing_class(row_class(lp, r)) &&
        live_terms(lp, r) > kLongRow) {
      ++count;
      sum += live_terms(lp, r);
    }
  if (count == 0 || !(sum < 100 || (count < 10 && sum < 500))) return 0;
  const SparseMatrix *rw = lp.row_matrix;
  for (int r : im->rows) {
    if (mippresl_row_deleted(&lp, r) || !packing_class(row_class(lp, r)) ||
        live_terms(lp, r) <= kLongRow)
      continue;
    const double sign = packing_sign(lp, r);
    double a = 0;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      if (lmatrix_plain_index(rw->index[p]) == im->x) a = rw->value[p];
    if (a == 0) continue;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
      if (!live_entry(ctx, rw, p)) continue;
      const int y = lmatrix_plain_index(rw->index[p]);
      if (y == im->x) continue;
      const auto [bit, opposite] = packing_bits(a * sign, rw->value[p] * sign);
      uint8_t &bits = w->implication_bits[y];
      if (bits & opposite) {
        const int v = (bit == kImplUpAtZero || bit == kImplDownAtZero) ? 0 : 1;
        if (!fix_column(ctx, im->counters, y, v, kTagBothSides)) return 3;
        im->changed = 1;
        if (ctx->col_status[im->x] < 0) return 1;
        break;  // the row lost a column: its entries are read afresh with the next row
      }
      if (bits == 0) w->implied_cols[w->implied_count++] = y;
      bits |= bit;
    }
  }
  return 0;
}

// Step 3: the listed columns that are no longer live leave the list.
void drop_dead(Implications *im) {
  MipProbeWork *w = im->w;
  int kept = 0;
  for (int q = 0; q < w->implied_count; ++q) {
    const int y = w->implied_cols[q];
    if (im->ctx->col_status[y] < 0)
      w->implication_bits[y] = 0;
    else
      w->implied_cols[kept++] = y;
  }
  w->implied_count = kept;
}

constexpr uint8_t kUpBits = kImplUpAtZero | kImplUpAtOne;
constexpr uint8_t kDownBits = kImplDownAtZero | kImplDownAtOne;

// The sign that turns a row's coefficients into literals: set packing rows by their class, a
// class-6 row (and any other) by its sense.
double literal_sign(const BbLpData &lp, int r) {
  const int cls = row_class(lp, r);
  if (packing_class(cls)) return packing_sign(lp, r);
  return lp.row_sense[r] < 0 ? -1 : 1;
}

// The bits of this side of y that x's row r (y's coefficient c) already expresses: a set packing
// row, or a class-6 row where y's or x's coefficient is a large one.
uint8_t explained_bits(const BbLpData &lp, int r, int mark, double c, bool up) {
  const int cls = row_class(lp, r);
  const bool large = std::fabs(c) > 1.5 || (mark - kMarkRowOfX) & kXLargeCoefficient;
  if (!packing_class(cls) && !(cls == kRowOddBinaryForcing && large)) return 0;
  const double cc = c * literal_sign(lp, r);
  const bool x_positive = ((mark - kMarkRowOfX) & kXComplement) == 0;
  if (up && x_positive) return cc > 0 ? kImplUpAtZero : kImplUpAtOne;
  if (!up && !x_positive) return cc < 0 ? kImplDownAtOne : kImplDownAtZero;
  return 0;
}

// Whether y's literal in row r (coefficient c, literal sign t) is 0 on this side: a set packing
// row, or with the class-6 switch the large coefficient of a class-6 inequality.
bool literal_false_on_side(const Implications &im, int r, double c, double t, uint8_t bits,
                           bool up) {
  const BbLpData &lp = *im.ctx->lp;
  const int cls = row_class(lp, r);
  if (packing_class(cls)) {
    if (up) return (c == t && (bits & kImplUpAtZero)) || (c == -t && (bits & kImplUpAtOne));
    return (c == -t && (bits & kImplDownAtOne)) || (c == t && (bits & kImplDownAtZero));
  }
  if (cls != kRowOddBinaryForcing || !im.w->lifting.class6 || std::fabs(c) <= 1 ||
      lp.row_sense[r] == kSenseEqual)
    return false;
  const double u = c * t;
  if (up) return (u > 0 && (bits & kImplUpAtZero)) || (u < 0 && (bits & kImplUpAtOne));
  return (u < 0 && (bits & kImplDownAtOne)) || (u > 0 && (bits & kImplDownAtZero));
}

// The up side's candidate r joins the down side's part of the list.
void move_to_down_part(Implications *im, int r) {
  std::vector<int> &list = im->candidates;
  for (int q = 0; q < im->up_end; ++q)
    if (list[q] == r) {
      std::swap(list[q], list[im->up_end - 1]);
      --im->up_end;
      return;
    }
}

// Counts y's literal of row r (not a row of x) towards r becoming a candidate of this side: a
// row all of whose literals the side makes 0. On the down side only an equality the up side
// matched is counted again.
void count_candidate(Implications *im, int r, double c, double t, uint8_t bits, bool up) {
  const BbLpData &lp = *im->ctx->lp;
  int &mark = im->w->row_marks[r];
  if (mark < 0 && (up || mark > kMatchedUp || lp.row_sense[r] != kSenseEqual)) return;
  if (mippresl_row_deleted(&lp, r) || mippresl_row_excluded(&lp, r) ||
      !literal_false_on_side(*im, r, c, t, bits, up))
    return;
  const bool class6 = row_class(lp, r) == kRowOddBinaryForcing;
  if (mark == 0) {
    im->candidates.push_back(r);
    mark = 1;
  } else if (mark == kMatchedUp) {
    move_to_down_part(im, r);
    if (!class6) mark = kMatchedDown;
  } else if (!class6) {
    mark += mark > 0 ? 1 : -1;
  }
}

// A set packing row at its extreme says no more than its bounds: it leaves the packing class.
void demote_row_at_extreme(MipPresolveContext *ctx, int r) {
  mippresl_refresh_row(ctx, r);
  if (at_extreme(*ctx->lp, r)) ctx->lp->row_class[r] = kRowUnitBinary;
}

// y's rows on this side: the bits x's rows explain, and the candidates counted.
uint8_t walk_column(Implications *im, int y, bool up) {
  MipPresolveContext *ctx = im->ctx;
  const BbLpData &lp = *ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  const uint8_t bits = im->w->implication_bits[y];
  uint8_t explained = 0;
  for (int e = cw->start[y]; e < cw->start[y + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    const double c = cw->value[e];
    if (c == 0 || mippresl_row_deleted(&lp, r)) continue;
    const int mark = im->w->row_marks[r];
    if (row_of_x(mark)) explained |= explained_bits(lp, r, mark, c, up);
    demote_row_at_extreme(ctx, r);
    if (!row_of_x(mark)) count_candidate(im, r, c, literal_sign(lp, r), bits, up);
  }
  return explained;
}

void add_edges(Implications *im, int y, uint8_t open) {
  ConflictGraph *g = im->ctx->graph;
  if (!g || im->x >= g->n || y >= g->n) return;
  const int n = g->n, x = im->x;
  if (open & kImplUpAtZero) bnbgraph_add_edge(g, x, y, 1, 3 * n);
  if (open & kImplUpAtOne) bnbgraph_add_edge(g, x, n + y, 1, 3 * n);
  if (open & kImplDownAtZero) bnbgraph_add_edge(g, n + x, y, 1, 3 * n);
  if (open & kImplDownAtOne) bnbgraph_add_edge(g, n + x, n + y, 1, 3 * n);
}

// Keeps the rows of this side's part whose every live literal was counted; class-6 rows stay.
// A match of the up side is marked kMatchedUp; of the down side kMatchedDown, or kMatchedBoth
// when the up side matched it too (an equality matched by the down side alone goes).
void filter_side(Implications *im, bool up, int from) {
  const BbLpData &lp = *im->ctx->lp;
  std::vector<int> &list = im->candidates;
  size_t kept = from;
  for (size_t q = from; q < list.size(); ++q) {
    const int r = list[q];
    int &mark = im->w->row_marks[r];
    if (row_class(lp, r) == kRowOddBinaryForcing || mark == kMatchedUp) {
      list[kept++] = r;
      continue;
    }
    const int n = live_terms(lp, r);
    const bool matched = mark == n || (mark < kMatchedUp && -mark == n + 2);
    if (!matched || (!up && mark > 0 && lp.row_sense[r] == kSenseEqual)) {
      mark = 0;
      continue;
    }
    mark = up ? kMatchedUp : (mark < 0 ? kMatchedBoth : kMatchedDown);
    list[kept++] = r;
  }
  list.resize(kept);
}

// Step 4, one side: the edges of the implications no row of x explains, and the candidates.
void walk_side(Implications *im, bool up) {
  MipProbeWork *w = im->w;
  for (int q = 0; q < w->implied_count; ++q) {
    const int y = w->implied_cols[q];
    const uint8_t side = w->implication_bits[y] & (up ? kUpBits : kDownBits);
    if (side == 0) continue;
    add_edges(im, y, side & ~walk_column(im, y, up));
  }
  filter_side(im, up, up ? 0 : im->up_end);
  if (up) im->up_end = static_cast<int>(im->candidates.size());
}

// The candidates in list order, their marks cleared.
std::vector<ProbeLiftCandidate> take_candidates(Implications *im) {
  const BbLpData &lp = *im->ctx->lp;
  std::vector<ProbeLiftCandidate> out;
  for (int r : im->candidates) {
    const int mark = im->w->row_marks[r];
    im->w->row_marks[r] = 0;
    if (row_class(lp, r) == kRowOddBinaryForcing)
      out.push_back({r, true, true});
    else if (mark == kMatchedUp || mark == kMatchedDown || mark == kMatchedBoth)
      out.push_back({r, mark != kMatchedDown, false});
  }
  im->candidates.clear();
  return out;
}

int run(Implications *im) {
  mark_rows(im);
  int r = forcing_rows(im);
  if (r == 0) r = long_rows(im);
  std::vector<ProbeLiftCandidate> candidates;
  if (r == 0) {
    drop_dead(im);
    walk_side(im, true);
    walk_side(im, false);
    candidates = take_candidates(im);
  }
  clear_rows(im);
  if (r != 0) return r;
  const int lifted =
      mipprobe_lift_probed_column(im->ctx, im->counters, im->tol, im->x, candidates, im->w);
  if (lifted == 3) return 3;
  return im->changed | lifted;
}

}  // namespace

int mipprobe_forcing_packing_row(MipPresolveContext *ctx, PresolveCounters *counters,
                                 const MipPresolveTolerances &tol, int r) {
  BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, r) || !packing_class(row_class(*lp, r))) return 0;
  const SparseMatrix *rw = lp->row_matrix;
  std::vector<std::pair<int, double>> cols;
  int nneg = 0, npos = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    if (!live_entry(ctx, rw, p)) continue;
    const int j = lmatrix_plain_index(rw->index[p]);
    if (mippresl_integer_index(ctx, j) < 0) return 0;
    cols.push_back({j, rw->value[p]});
    (rw->value[p] < 0 ? nneg : npos) += 1;
  }
  const int s = lp->row_sense[r];
  const double rhs = ctx->rhs[r];
  bool at_min = false, at_max = false;
  if (s >= 0 && tol.zero_tol >= nneg + rhs)
    at_min = true;
  else if (s <= 0 && tol.zero_tol >= npos - rhs)
    at_max = true;
  if (!at_min && !at_max) return 0;
  for (const auto &[j, a] : cols) {
    if (ctx->col_status[j] < 0) continue;
    const int k = mippresl_integer_index(ctx, j);
    const int v = (a > 0) == at_min ? ctx->ip->int_lower[k] : ctx->ip->int_upper[k];
    if (!fix_column(ctx, counters, j, v, kTagForcing)) return 3;
  }
  if (std::fabs(ctx->rhs[r]) > tol.feas_tol) return -1;
  mippresl_delete_row(r, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
  return 1;
}

int mipprobe_apply_implications(MipPresolveContext *ctx, PresolveCounters *counters,
                                const MipPresolveTolerances &tol, int x, MipProbeWork *work) {
  Implications im{ctx, counters, tol, x, work, {}, {}, 0, 0};
  return run(&im);
}
