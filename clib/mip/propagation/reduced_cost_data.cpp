// Reduced-cost data (see reduced_cost_data.h).
#include "mip/propagation/reduced_cost_data.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/structure_passes.h"
#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr double kCostTol = 1e-8;     // a reduced cost below this points at no bound
constexpr double kGainTol = 1e-5;     // a strengthening smaller than this is not kept
constexpr double kFiniteBound = 1e8;  // a column bounded beyond this gives no forced cost
constexpr double kUnitLimit = 1.5;    // coefficients above this are not unit entries
constexpr int kPropagationRounds = 10;
constexpr double kUnboundedShare = HUGE_VAL;  // a block share's term at an infinite bound

// The working model's bounds of column j, narrowed to its integer bounds.
double lp_lower(const MipBnbContext *ctx, int j) {
  double l = ctx->model->lower[j];
  const int p = bnb_int_index(ctx, j);
  if (p >= 0 && ctx->ipdata.int_lower[p] > kIntLowerInfinite)
    l = std::max(l, double(ctx->ipdata.int_lower[p]));
  return l;
}

double lp_upper(const MipBnbContext *ctx, int j) {
  double u = ctx->model->upper[j];
  const int p = bnb_int_index(ctx, j);
  if (p >= 0 && ctx->ipdata.int_upper[p] < kIntUpperInfinite)
    u = std::min(u, double(ctx->ipdata.int_upper[p]));
  return u;
}

bool is_fixed(const MipBnbContext *ctx, int j) {
  return lp_lower(ctx, j) >= lp_upper(ctx, j);
}

bool is_binary(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 && lp_lower(ctx, j) == 0 && lp_upper(ctx, j) == 1;
}

bool is_nonlinear(const MipBnbContext *ctx) {
  return ctx->lpdata.has_nonlinear || ctx->structure.nonlinear;
}

int row_count(const MipBnbContext *ctx) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  return rows ? std::min(ctx->lpdata.row_count, rows->num_vectors) : 0;
}

int row_class(const MipBnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  return i < static_cast<int>(lp.row_class.size()) ? static_cast<unsigned char>(lp.row_class[i])
                                                   : 0;
}

// +1 for the <= reading of a row (L and E rows), -1 for a G row.
double sense_factor(const MipBnbContext *ctx, int i) {
  return ctx->lpdata.row_sense[i] == kSenseGreater ? -1.0 : 1.0;
}

// The right-hand side of row i less the terms of its fixed columns.
double residual_rhs(const MipBnbContext *ctx, int i) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  double r = ctx->model->rhs[i];
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (is_fixed(ctx, k)) r -= rows->value[e] * lp_lower(ctx, k);
  }
  return r;
}

// A fresh epoch for the per-column marks of the data's scratch.
int next_epoch(BnbReducedCostData *d) {
  if (++d->epoch == 0x7fffffff) {
    std::fill(d->col_epoch.begin(), d->col_epoch.end(), 0);
    d->epoch = 1;
  }
  return d->epoch;
}

float raise_up(float up, double cost) {
  return static_cast<float>(std::max(double(up), cost));
}

float lower_down(float down, double cost) {
  return static_cast<float>(std::min(double(down), -cost));
}

template <typename T>
int assign(std::vector<T> *v, int n) {
  try {
    v->assign(static_cast<size_t>(std::max(n, 0)), T{});
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

int size_arrays(MipBnbContext *ctx) {
  BnbReducedCostData &d = ctx->rcdata;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  if (static_cast<int>(d.root_x.size()) == n && static_cast<int>(d.row_dual_weight.size()) == m)
    return 0;
  const int k = ctx->ipdata.int_col_count;
  if (assign(&d.rc_up_cost, n) || assign(&d.rc_down_cost, n) || assign(&d.row_dual_weight, m) ||
      assign(&d.rc_clique_list, ctx->ipdata.bin_count) || assign(&d.root_x, n) ||
      assign(&d.root_rc, n) || assign(&d.gen_int_columns, k) || assign(&d.gen_int_lower, k) ||
      assign(&d.gen_int_upper, k) || assign(&d.row_best, m) || assign(&d.row_gain, m) ||
      assign(&d.col_epoch, 2 * n) || assign(&d.rc_pair_rows, m))
    return ZKERR_OUT_OF_MEMORY;
  d.epoch = 0;
  d.rc_data_valid = 0;
  return 0;
}

// The binaries the clique list takes: with the largest |rc| f among the binaries whose |rc| lies
// below the gap e, every binary with e <= (f + |rc_j|) D, largest |rc| first (by column when
// equal); fewer than two leave the list empty.
void build_clique_list(MipBnbContext *ctx, const double *rc, double gap, double factor) {
  BnbReducedCostData &d = ctx->rcdata;
  d.rc_clique_count = 0;
  const BbIpData &ip = ctx->ipdata;
  if (ctx->settings.is_submip || ctx->incumbent.incumbent_obj >= 1e30 || ip.int_col_count == 0)
    return;
  double f = -1, g = -1;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const double a = std::fabs(rc[j]);
    if (!is_binary(ctx, j) || a >= gap) continue;
    if (a > f)
      g = f, f = a;
    else if (a > g)
      g = a;
  }
  if (f < 0 || gap > (f + std::max(g, 0.0)) * factor) return;
  int count = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (is_binary(ctx, j) && gap <= (f + std::fabs(rc[j])) * factor &&
        count < static_cast<int>(d.rc_clique_list.size()))
      d.rc_clique_list[count++] = j;
  }
  if (count < 2) return;
  std::sort(d.rc_clique_list.begin(), d.rc_clique_list.begin() + count, [rc](int a, int b) {
    const double ra = std::fabs(rc[a]), rb = std::fabs(rc[b]);
    return ra != rb ? ra > rb : a < b;
  });
  d.rc_clique_count = count;
}

// The general integer columns (integer range above 1.5) with the integer bounds that hold now.
void build_general_list(MipBnbContext *ctx) {
  BnbReducedCostData &d = ctx->rcdata;
  const BbIpData &ip = ctx->ipdata;
  d.gen_int_count = 0;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const int p = bnb_int_index(ctx, j);
    if (p < 0 || double(ip.int_upper[p]) - double(ip.int_lower[p]) <= kUnitLimit) continue;
    d.gen_int_columns[d.gen_int_count] = j;
    d.gen_int_lower[d.gen_int_count] = ip.int_lower[p];
    d.gen_int_upper[d.gen_int_count++] = ip.int_upper[p];
  }
}

// The position of column j in the general-integer list (built by column), -1 when absent.
int general_position(const BnbReducedCostData &d, int j) {
  const auto end = d.gen_int_columns.begin() + d.gen_int_count;
  const auto it = std::lower_bound(d.gen_int_columns.begin(), end, j);
  return it != end && *it == j ? static_cast<int>(it - d.gen_int_columns.begin()) : -1;
}

// The row's dual weight in its sense: s x dual for L and G rows, else 0.
double dual_weight(const MipBnbContext *ctx, int i, const double *duals) {
  const int sense = ctx->lpdata.row_sense[i];
  if (!duals || (sense != kSenseLess && sense != kSenseGreater)) return 0;
  return ctx->lpdata.obj_sign * duals[i];
}

// The costs of a first recording: the oriented reduced cost on the side it points at.
void costs_from_reduced_costs(MipBnbContext *ctx, const double *rc, const double *duals) {
  BnbReducedCostData &d = ctx->rcdata;
  const double s = ctx->lpdata.obj_sign;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double c = s * rc[j];
    d.rc_up_cost[j] = static_cast<float>(c >= 0 ? c : 0);
    d.rc_down_cost[j] = static_cast<float>(c >= 0 ? 0 : c);
  }
  build_general_list(ctx);
  if (is_nonlinear(ctx)) return;
  for (int i = 0; i < ctx->lpdata.row_count; ++i)
    d.row_dual_weight[i] = static_cast<float>(dual_weight(ctx, i, duals));
}

// The two columns of a two-column variable-bound row i, binary first; false when the row is not
// one of a binary and a continuous column with lower bound 0.
bool variable_bound_pair(const MipBnbContext *ctx, int i, int *b, int *y, double *ab, double *ay) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  if (row_class(ctx, i) != kRowVariableBound || ctx->lpdata.row_sense[i] == kSenseEqual ||
      ctx->lpdata.row_sense[i] == kSenseFree || rows->start[i + 1] - rows->start[i] != 2)
    return false;
  const int e = rows->start[i];
  *b = lmatrix_plain_index(rows->index[e]), *y = lmatrix_plain_index(rows->index[e + 1]);
  *ab = rows->value[e], *ay = rows->value[e + 1];
  if (!is_binary(ctx, *b)) std::swap(*b, *y), std::swap(*ab, *ay);
  return is_binary(ctx, *b) && bnb_int_index(ctx, *y) < 0 && lp_lower(ctx, *y) == 0;
}

// The rows of the pair list: every variable-bound row of a binary and a continuous column.
void build_pair_rows(MipBnbContext *ctx) {
  BnbReducedCostData &d = ctx->rcdata;
  d.rc_pair_count = 0;
  int b = 0, y = 0;
  double ab = 0, ay = 0;
  const int room = static_cast<int>(d.rc_pair_rows.size());
  for (int i = 0; i < row_count(ctx) && d.rc_pair_count < room; ++i)
    if (variable_bound_pair(ctx, i, &b, &y, &ab, &ay)) d.rc_pair_rows[d.rc_pair_count++] = i;
}

void variable_bound_costs(MipBnbContext *ctx, const double *rc, float *up, float *down) {
  for (int i = 0; i < row_count(ctx); ++i) {
    const BinaryPairCosts c = bandb_pair_row_costs(ctx, i, rc);
    if (c.binary < 0) continue;
    if (c.at_one > 0) up[c.binary] = raise_up(up[c.binary], c.at_one);
    if (c.at_zero > 0) down[c.binary] = lower_down(down[c.binary], c.at_zero);
  }
}

// The oriented gain of set-row member k whose literal has orientation o: the cost of its literal
// going to 0 when its reduced cost points at literal 1, else 0.
double literal_gain(double cost, double o) {
  if (o > 0) return cost < -kCostTol ? -cost : 0;
  return cost > kCostTol ? cost : 0;
}

bool is_set_row(const MipBnbContext *ctx, int i) {
  const int c = row_class(ctx, i);
  return (c == kRowSetPacking || c == kRowSetPackingReversed) &&
         ctx->lpdata.row_sense[i] != kSenseFree;
}

// Per set row the member with the largest gain (row_best, -1 none) and that gain.
void best_set_members(MipBnbContext *ctx, const double *rc) {
  BnbReducedCostData &d = ctx->rcdata;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double s = ctx->lpdata.obj_sign;
  for (int i = 0; i < row_count(ctx); ++i) {
    d.row_best[i] = -1;
    d.row_gain[i] = 0;
    if (!is_set_row(ctx, i)) continue;
    const double f = sense_factor(ctx, i);
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
      const int k = lmatrix_plain_index(rows->index[e]);
      if (bnb_int_index(ctx, k) < 0 || is_fixed(ctx, k)) continue;
      const double gain = literal_gain(s * rc[k], f * rows->value[e]);
      if (gain > d.row_gain[i]) d.row_gain[i] = static_cast<float>(gain), d.row_best[i] = k;
    }
  }
}

// The gains h moving to its literal value forces from the best members of h's other set rows:
// up (h = 1) through the rows where h is a positive literal, down through the others. Each
// member counts once.
void set_row_gains(MipBnbContext *ctx, int h, double *p_gain, double *n_gain) {
  BnbReducedCostData &d = ctx->rcdata;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const int n = ctx->lpdata.col_count, mark = next_epoch(&d);
  *p_gain = *n_gain = 0;
  for (int e = cols->start[h]; e < cols->start[h + 1]; ++e) {
    const int i = lmatrix_plain_index(cols->index[e]);
    if (i >= row_count(ctx) || !is_set_row(ctx, i)) continue;
    const int k = d.row_best[i];
    if (k < 0 || k == h || d.row_gain[i] <= kGainTol) continue;
    const bool up = sense_factor(ctx, i) * cols->value[e] > 0;
    int &seen = d.col_epoch[up ? k : n + k];
    if (seen == mark) continue;
    seen = mark;
    (up ? *p_gain : *n_gain) += d.row_gain[i];
  }
}

void strengthen_from_set_rows(MipBnbContext *ctx, const double *rc, double g, float *up,
                              float *down) {
  best_set_members(ctx, rc);
  const double s = ctx->lpdata.obj_sign;
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int h = ip.int_col_list[q];
    if (!is_binary(ctx, h)) continue;
    double pg = 0, ng = 0;
    set_row_gains(ctx, h, &pg, &ng);
    if (pg > kGainTol)
      up[h] = raise_up(up[h], s * rc[h] + g + pg);
    else if (ng > kGainTol)
      down[h] = lower_down(down[h], g - s * rc[h] + ng);
  }
}

// Whether row i (class 7, 12, 19, 20 or 27, an L or G row) bounds binary v's other free columns
// as a switch: each has lower bound 0 and a coefficient of the sign of the <= reading.
bool is_switch_row(const MipBnbContext *ctx, int i, int v) {
  const int c = row_class(ctx, i);
  if (c != kRowBinarySwitch && c != kRowVariableBound && c != kRowBinarySwitchTight &&
      c != kRowOneBinaryTight && c != kRowBinarySwitchWeak)
    return false;
  const int sense = ctx->lpdata.row_sense[i];
  if ((sense != kSenseLess && sense != kSenseGreater) || (ctx->lpdata.row_flags[i] & kRowVbPair))
    return false;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double f = sense_factor(ctx, i);
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (k == v || is_fixed(ctx, k)) continue;
    if (lp_lower(ctx, k) != 0 || f * rows->value[e] < 0) return false;
  }
  return true;
}

// The cost binary v's move forces through switch row i (entry coefficient a): every other free
// column is forced to 0, which costs -B x upper for an oriented reduced cost B < 0. Columns
// already counted for this side (marks at `mark`, `base` n for the up side) are skipped.
double forced_switch_cost(MipBnbContext *ctx, int i, int v, const double *rc, int mark, int base) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double s = ctx->lpdata.obj_sign;
  double sum = 0;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (k == v || is_fixed(ctx, k)) continue;
    const double cost = s * rc[k], u = lp_upper(ctx, k);
    int &seen = ctx->rcdata.col_epoch[base + k];
    if (cost >= -kCostTol || u >= kFiniteBound || seen == mark) continue;
    seen = mark;
    sum += -cost * u;
  }
  return sum;
}

// Binary v's switch rows: in the <= reading with residual right-hand side L, v at 0 forces the
// others to 0 when its coefficient is <= 0 and L is 0; v at 1 when it is > 0 and L equals it.
void strengthen_from_switch_rows(MipBnbContext *ctx, int v, const double *rc, double g, float *up,
                                 float *down) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const double b = ctx->lpdata.obj_sign * rc[v], tol = ctx->settings.zero_tol;
  const int n = ctx->lpdata.col_count, mark = next_epoch(&ctx->rcdata);
  double dn = g - std::min(0.0, b), upc = g + std::max(0.0, b);
  for (int e = cols->start[v]; e < cols->start[v + 1]; ++e) {
    const int i = lmatrix_plain_index(cols->index[e]);
    if (i >= row_count(ctx) || !is_switch_row(ctx, i, v)) continue;
    const double f = sense_factor(ctx, i), a = f * cols->value[e];
    const double l = f * residual_rhs(ctx, i);
    if (a <= 0 && std::fabs(l) < tol)
      dn += forced_switch_cost(ctx, i, v, rc, mark, 0);
    else if (a > 0 && std::fabs(l - a) < tol)
      upc += forced_switch_cost(ctx, i, v, rc, mark, n);
  }
  if (upc > up[v] + kGainTol) up[v] = static_cast<float>(upc);
  if (dn > -down[v] + kGainTol) down[v] = static_cast<float>(-dn);
}

// The highest and lowest activity of column k's term a x_k over its bounds.
double term_max(const MipBnbContext *ctx, int k, double a) {
  return a > 0 ? a * lp_upper(ctx, k) : a * lp_lower(ctx, k);
}

double term_min(const MipBnbContext *ctx, int k, double a) {
  return a > 0 ? a * lp_lower(ctx, k) : a * lp_upper(ctx, k);
}

// Rows of class 6 with one free integer member h of coefficient above 1.5: in the <= reading,
// each unit member at its high state (the value of its larger term) and h at its high state
// together exceed the right-hand side with every other column low, so either forces the other
// low. The members' costs of being forced low then raise the cost of h's move, and h's cost the
// unit members'.
void strengthen_from_forcing_row(MipBnbContext *ctx, int i, const double *rc, double g, float *up,
                                 float *down) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double s = ctx->lpdata.obj_sign, f = sense_factor(ctx, i);
  int h = -1, h_entry = -1;
  double low = 0;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (is_fixed(ctx, k)) continue;
    if (bnb_int_index(ctx, k) < 0) return;
    low += term_min(ctx, k, f * rows->value[e]);
    if (std::fabs(rows->value[e]) <= kUnitLimit) continue;
    if (h >= 0) return;
    h = k, h_entry = e;
  }
  if (h < 0 || !is_binary(ctx, h)) return;
  const double r = f * residual_rhs(ctx, i), ah = f * rows->value[h_entry];
  const double h_rise = term_max(ctx, h, ah) - term_min(ctx, h, ah);
  const double ch = s * rc[h];
  const double h_gain = literal_gain(ch, ah);
  double sum = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
      const int k = lmatrix_plain_index(rows->index[e]);
      const double a = f * rows->value[e];
      if (k == h || is_fixed(ctx, k) || std::fabs(a) != 1 || !is_binary(ctx, k)) continue;
      if (low + (term_max(ctx, k, a) - term_min(ctx, k, a)) + h_rise <= r + ctx->settings.feas_tol)
        continue;
      const double c = s * rc[k];
      if (pass == 0) {
        sum += literal_gain(c, a);
      } else if (h_gain > kGainTol) {
        if (a > 0)
          up[k] = raise_up(up[k], h_gain + g + std::max(0.0, c));
        else
          down[k] = lower_down(down[k], h_gain + g + std::max(0.0, -c));
      }
    }
  }
  if (h_gain > kGainTol || sum <= kGainTol) return;
  if (ah > 0)
    up[h] = raise_up(up[h], sum + g + std::max(0.0, ch));
  else
    down[h] = lower_down(down[h], sum + g + std::max(0.0, -ch));
}

// Whether row i is a zero-sum equality of unit binaries (class 1, sense E, residual 0).
bool is_zero_sum_row(const MipBnbContext *ctx, int i) {
  return row_class(ctx, i) == kRowUnitBinary && ctx->lpdata.row_sense[i] == kSenseEqual &&
         std::fabs(residual_rhs(ctx, i)) <= ctx->settings.zero_tol;
}

// A zero-sum equality: a member moving up from 0 makes a member of the opposite sign move up
// too, which costs at least the smallest such up cost J of the reduced costs.
void strengthen_from_zero_sum_row(MipBnbContext *ctx, int i, const double *rc, double g,
                                  float *up) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double s = ctx->lpdata.obj_sign;
  double least_pos = 1e30, least_neg = 1e30;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (is_fixed(ctx, k)) continue;
    if (!is_binary(ctx, k)) return;
    double &least = rows->value[e] > 0 ? least_pos : least_neg;
    least = std::min(least, std::max(0.0, s * rc[k]));
  }
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (is_fixed(ctx, k)) continue;
    const double j_cost = rows->value[e] > 0 ? least_neg : least_pos;
    if (j_cost > kGainTol && j_cost < 1e30) up[k] = raise_up(up[k], s * rc[k] + g + j_cost);
  }
}

// Whether every free member of row i is a binary.
bool free_members_binary(const MipBnbContext *ctx, int i) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (!is_fixed(ctx, k) && !is_binary(ctx, k)) return false;
  }
  return true;
}

// Carries costs along row i's implications: in a zero-sum equality a member moving up makes one
// of the other sign move up (at least the least up cost among them); in a set row a literal
// going to 1 sends the member with the largest cost of going to 0 there. Returns whether a cost
// rose.
bool propagate_row(MipBnbContext *ctx, int i, bool zero_sum, float *up, float *down) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double f = zero_sum ? 1.0 : sense_factor(ctx, i);
  double least_on[2] = {1e30, 1e30}, most_off = 0;
  int off_member = -1;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (is_fixed(ctx, k)) continue;
    const bool pos = f * rows->value[e] > 0;
    const double on = pos ? up[k] : -down[k], off = pos ? -down[k] : up[k];
    least_on[pos] = std::min(least_on[pos], zero_sum ? double(up[k]) : on);
    if (off > most_off) most_off = off, off_member = k;
  }
  bool changed = false;
  const auto raise = [&changed](float *cost, double to, double sign) {
    if (sign * *cost < to - kGainTol) *cost = static_cast<float>(sign * to), changed = true;
  };
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (is_fixed(ctx, k)) continue;
    const bool pos = f * rows->value[e] > 0;
    if (zero_sum) {
      const double other = least_on[!pos];
      if (other < 1e30 && other > std::max(1e-7, least_on[pos])) raise(&up[k], other, 1.0);
    } else if (k != off_member && most_off > kGainTol) {
      raise(pos ? &up[k] : &down[k], most_off, pos ? 1.0 : -1.0);
    }
  }
  return changed;
}

bool propagate_round(MipBnbContext *ctx, float *up, float *down) {
  bool changed = false;
  for (int i = 0; i < row_count(ctx); ++i) {
    const bool zero_sum = is_zero_sum_row(ctx, i);
    if ((zero_sum || is_set_row(ctx, i)) && free_members_binary(ctx, i))
      changed = propagate_row(ctx, i, zero_sum, up, down) || changed;
  }
  return changed;
}

}  // namespace

// Two-column variable-bound rows (class 12) of a binary b and a column y with lower bound 0, in
// their <= reading a_y y + a_b b <= r: with a_y < 0, b = 1 keeps y at least (r - a_b) / a_y,
// which costs B per unit for y's oriented reduced cost B > 0; with a_y > 0, b = 0 keeps y at most
// r / a_y, which costs -B per unit below y's upper bound for B < 0.
BinaryPairCosts bandb_pair_row_costs(const MipBnbContext *ctx, int i, const double *rc) {
  BinaryPairCosts c;
  int b = 0, y = 0;
  double ab = 0, ay = 0;
  if (ctx->lpdata.row_flags[i] & kRowCoefChanged || !variable_bound_pair(ctx, i, &b, &y, &ab, &ay))
    return c;
  c.binary = b;
  const double f = sense_factor(ctx, i), r = f * ctx->model->rhs[i];
  ab *= f, ay *= f;
  const double cost = ctx->lpdata.obj_sign * rc[y], yu = lp_upper(ctx, y);
  if (cost > kCostTol && ay < 0) {
    const double least = (r - ab) / ay;
    if (least > 0) c.at_one = cost * std::min(least, yu);
  } else if (cost < -kCostTol && ay > 0 && yu < kFiniteBound) {
    const double most = std::max(0.0, r / ay);
    if (most < yu) c.at_zero = -cost * (yu - most);
  }
  return c;
}

double bandb_lagrangian_bound(const MipBnbContext *ctx, const double *rc, double dual_value) {
  const double s = ctx->lpdata.obj_sign;
  double sum = dual_value;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (rc[j] == 0) continue;
    const double bound = s * rc[j] < 0 ? lp_upper(ctx, j) : lp_lower(ctx, j);
    if (std::fabs(bound) >= kActivityInfinity) return -1e30 * s;
    sum += rc[j] * bound;
  }
  return sum;
}

bool bandb_box_lagrangian_value(const MipBnbContext *ctx, const double *rc, double dual_value,
                                const double *lower, const double *upper, double *value) {
  const double s = ctx->lpdata.obj_sign;
  const double tiny = std::min(1e-7, ctx->settings.feas_tol);
  const BbIpData &ip = ctx->ipdata;
  double sum = dual_value;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double d = rc[j];
    if (d == 0) continue;
    const bool up = s * d < 0;
    const int p = bnb_int_index(ctx, j);
    double bound;
    if (p >= 0) {
      if (up ? ip.int_upper[p] >= kIntUpperInfinite : ip.int_lower[p] <= kIntLowerInfinite) {
        if (std::fabs(d) > tiny) return false;
        continue;
      }
      bound = up ? ip.int_upper[p] : ip.int_lower[p];
    } else {
      bound = up ? upper[j] : lower[j];
      if (std::fabs(bound) >= kActivityInfinity) return false;
    }
    sum += d * bound;
  }
  *value = s * sum;
  return true;
}

void bandb_implied_reduced_costs(MipBnbContext *ctx, const double *rc, double dual_value, float *up,
                                 float *down) {
  if (is_nonlinear(ctx) || !ctx->lpdata.row_matrix || !ctx->lpdata.col_matrix) return;
  const double s = ctx->lpdata.obj_sign;
  const double lagrangian = bandb_lagrangian_bound(ctx, rc, dual_value);
  if (std::fabs(lagrangian) >= 1e30) return;
  const double g = std::min(0.0, (lagrangian - ctx->rcdata.root_objective) * s);
  strengthen_from_set_rows(ctx, rc, g, up, down);
  const BbIpData &ip = ctx->ipdata;
  for (int q = 0; q < ip.int_col_count; ++q)
    if (is_binary(ctx, ip.int_col_list[q]))
      strengthen_from_switch_rows(ctx, ip.int_col_list[q], rc, g, up, down);
  for (int i = 0; i < row_count(ctx); ++i) {
    if (row_class(ctx, i) == kRowOddBinaryForcing)
      strengthen_from_forcing_row(ctx, i, rc, g, up, down);
    if (is_zero_sum_row(ctx, i)) strengthen_from_zero_sum_row(ctx, i, rc, g, up);
  }
  for (int round = 0; round < kPropagationRounds && propagate_round(ctx, up, down); ++round) {
  }
}

void bandb_merge_reduced_cost_data(MipBnbContext *ctx, const double *rc, const double *duals,
                                   float *up, float *down, float *weights,
                                   double previous_root_objective, int mode) {
  if (is_nonlinear(ctx)) return;
  BnbReducedCostData &d = ctx->rcdata;
  const double s = ctx->lpdata.obj_sign;
  const double a = s * previous_root_objective, o = s * d.root_objective;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double lo = lp_lower(ctx, j), hi = lp_upper(ctx, j);
    if (lo >= hi) {
      up[j] = down[j] = 0;
      continue;
    }
    const double h_up = lo > -kActivityInfinity ? s * rc[j] : 0;
    const double h_down = hi < kActivityInfinity ? s * rc[j] : 0;
    if (bnb_int_index(ctx, j) < 0) {
      if (mode == 1) {
        up[j] = static_cast<float>(std::max(0.0, h_up));
        down[j] = static_cast<float>(std::min(0.0, h_down));
      }
      continue;
    }
    const int q = general_position(d, j);
    const double u = up[j], v = down[j];
    double m_up = a + u, r_up = o, m_down = a - v, r_down = o;
    if (q >= 0 && d.gen_int_lower[q] > kIntLowerInfinite && lo > -kActivityInfinity) {
      m_up = a + (1 + lo - d.gen_int_lower[q]) * u;
      r_up = m_up - u;
    }
    if (q >= 0 && d.gen_int_upper[q] < kIntUpperInfinite && hi < kActivityInfinity) {
      m_down = a + (hi - 1 - d.gen_int_upper[q]) * v;
      r_down = v + m_down;
    }
    const double carried_up =
        m_up > o ? (a < o ? std::max(0.0, m_up - std::max(r_up, o)) : std::max(0.0, u)) : 0;
    const double carried_down =
        m_down > o ? (a < o ? std::min(0.0, std::max(o, r_down) - m_down) : std::min(0.0, v)) : 0;
    up[j] = static_cast<float>(std::max(carried_up, h_up));
    down[j] = static_cast<float>(std::min(carried_down, h_down));
    if (q >= 0) {
      d.gen_int_lower[q] = static_cast<int>(std::max(lo, double(kIntLowerInfinite)));
      d.gen_int_upper[q] = static_cast<int>(std::min(hi, double(kIntUpperInfinite)));
    }
  }
  for (int i = 0; i < ctx->lpdata.row_count; ++i) {
    const int sense = ctx->lpdata.row_sense[i];
    double w = dual_weight(ctx, i, duals);
    if ((sense == kSenseGreater && w < 0) || (sense == kSenseLess && w > 0)) w = 0;
    const double kept = std::fabs(weights[i]);
    const double carried = a + kept > o ? (a < o ? a + kept - o : kept) : 0;
    const double weight = std::max(carried, std::fabs(w));
    weights[i] = static_cast<float>(sense == kSenseGreater ? weight
                                    : sense == kSenseLess  ? -weight
                                                           : 0);
  }
}

namespace {

// The relaxation's own records: objective, dual value, point and reduced costs.
void record_relaxation(MipBnbContext *ctx, const double *x, const double *rc, double z) {
  BnbReducedCostData &d = ctx->rcdata;
  const int n = ctx->lpdata.col_count;
  double rc_terms = 0;
  for (int j = 0; j < n; ++j) {
    d.root_x[j] = x[j], d.root_rc[j] = rc[j];
    rc_terms += rc[j] * x[j];
  }
  d.root_objective = z;
  d.root_dual_value = z - rc_terms;
}

// The block of column j (0-based), -1 for a column in no block.
int block_of(const MipBnbContext *ctx, int j) {
  const std::vector<int> &col_block = ctx->blocks.col_block;
  const int b = j < static_cast<int>(col_block.size()) ? col_block[j] - 1 : -1;
  return b < ctx->blocks.block_count ? b : -1;
}

// Marks every block that `columns` couple as not separate: the columns of two blocks, or of one
// block and a column in no block that is not fixed (which may reach any other block).
template <typename Column>
void mark_coupled_blocks(MipBnbContext *ctx, int count, Column column) {
  BnbReducedCostData &d = ctx->rcdata;
  int first = -1;
  bool coupled = false;
  for (int k = 0; k < count && !coupled; ++k) {
    const int j = column(k), b = block_of(ctx, j);
    if (b < 0)
      coupled = ctx->node.col_lower[j] != ctx->node.col_upper[j];
    else if (first < 0)
      first = b;
    else
      coupled = b != first;
  }
  if (!coupled) return;
  for (int k = 0; k < count; ++k)
    if (const int b = block_of(ctx, column(k)); b >= 0) d.block_separate[b] = 0;
}

// Which blocks the relaxation separates: no row with a non-zero dual and no cut in the
// relaxation couples them to a column outside (a cut's dual is not kept, so any cut counts).
void record_block_separation(MipBnbContext *ctx, const double *duals) {
  BnbReducedCostData &d = ctx->rcdata;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  std::fill(d.block_separate.begin(), d.block_separate.end(), duals && rows ? 1 : 0);
  if (!duals || !rows) return;
  for (int i = 0; i < std::min(rows->num_vectors, ctx->lpdata.row_count); ++i) {
    if (duals[i] == 0) continue;
    const int *index = rows->index + rows->start[i];
    mark_coupled_blocks(ctx, rows->start[i + 1] - rows->start[i],
                        [index](int k) { return lmatrix_plain_index(index[k]); });
  }
  SolverModel *model = ctx->model;
  if (!model->cut_pool) return;
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  for (int k = 0; k < count; ++k) {
    int8_t status = 0;
    int length = 0;
    int *columns = nullptr;
    cutpool_get_cut(model, k, &status, nullptr, nullptr, &length, &columns, nullptr, nullptr);
    if (status != 0 && length > 0)
      mark_coupled_blocks(ctx, length, [columns](int e) { return columns[e]; });
  }
}

// With two or more blocks, each block's share of the relaxation's bound (minimising sense): the
// objective of its columns at x plus sum d_j (bound_j - x_j) over them, bound_j the bound the
// oriented reduced cost d_j points at (minus infinity when that bound is infinite), and whether
// the block is separate. The share bounds the block's objective over the relaxation's box:
// c_b (x' - x) = sum_i y_i A_ib (x' - x) + d_b (x' - x), and a row with y_i != 0 that holds
// no free column outside b adds y_i (A_i x' - A_i x) >= 0 by the dual's sign and complementary
// slackness; only a coupling row can break it. Returns 0 or 2001.
int record_block_shares(MipBnbContext *ctx, const double *x, const double *rc,
                        const double *duals) {
  const int blocks = ctx->blocks.block_count;
  if (blocks < 2) return 0;
  BnbReducedCostData &d = ctx->rcdata;
  if ((static_cast<int>(d.block_relax_share.size()) != blocks &&
       (assign(&d.block_relax_share, blocks) || assign(&d.block_separate, blocks))) ||
      (static_cast<int>(d.block_oriented_rc.size()) != ctx->lpdata.col_count &&
       assign(&d.block_oriented_rc, ctx->lpdata.col_count)))
    return ZKERR_OUT_OF_MEMORY;
  const double s = ctx->lpdata.obj_sign;
  std::fill(d.block_relax_share.begin(), d.block_relax_share.end(), 0.0);
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double r = s * rc[j];
    d.block_oriented_rc[j] = r;
    const int b = block_of(ctx, j);
    if (b < 0) continue;
    const double bound = r > 0 ? lp_lower(ctx, j) : lp_upper(ctx, j);
    const double move = r == 0                                  ? 0
                        : std::fabs(bound) >= kActivityInfinity ? -kUnboundedShare
                                                                : r * (bound - x[j]);
    d.block_relax_share[b] += s * bblpdata_objective_coef(&ctx->lpdata, j) * x[j] + move;
  }
  record_block_separation(ctx, duals);
  return 0;
}

// The objective norm and the objective of the relaxation point rounded (columns with a positive
// oriented cost up from 0.1 below the next whole value, the others down).
void record_objective_measures(MipBnbContext *ctx, const double *x, double z) {
  BnbReducedCostData &d = ctx->rcdata;
  const double s = ctx->lpdata.obj_sign;
  double norm = 0, a = ctx->lpdata.obj_constant;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double c = bblpdata_objective_coef(&ctx->lpdata, j);
    norm += c * c;
    a += c * std::trunc(x[j] + (s * c > 0 ? 0.9 : ctx->settings.inttol));
  }
  d.objective_norm = std::sqrt(norm);
  d.rounded_root_objective = is_nonlinear(ctx) ? std::fabs(a * s) + z * s : a * s;
}

// The second set of a barrier solve, taken when its infeasibilities are both small.
bool barrier_set_usable(const MipBnbContext *ctx) {
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  const double limit = 10 * ctx->settings.feas_tol;
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  return snap.ipm_valid && snap.ipm_status == 1 && snap.ipm_pinf <= limit &&
         snap.ipm_dinf <= limit && snap.ipm_dj.size() >= n && snap.ipm_x.size() >= n;
}

// Steps with one set of reduced costs: the variable-bound rows, then the row strengthening.
void strengthen(MipBnbContext *ctx, const double *rc, double dual_value) {
  BnbReducedCostData &d = ctx->rcdata;
  if (is_nonlinear(ctx)) return;
  variable_bound_costs(ctx, rc, d.rc_up_cost.data(), d.rc_down_cost.data());
  bandb_implied_reduced_costs(ctx, rc, dual_value, d.rc_up_cost.data(), d.rc_down_cost.data());
}

const double *row_duals(const MipBnbContext *ctx, const std::vector<double> &duals) {
  return static_cast<int>(duals.size()) >= ctx->lpdata.row_count ? duals.data() : nullptr;
}

}  // namespace

double bandb_reduced_cost_gap_factor(const MipBnbContext *ctx, double gap) {
  double f = std::min(ctx->settings.redcost_fix_cutoff, 0.99999);
  if (is_nonlinear(ctx)) f = std::min(f, 0.99);
  const double cutoff = ctx->incumbent.incumbent_obj;
  if (cutoff >= 1e30) return f;
  const double r = gap / (std::fabs(cutoff) + 1);
  const bool on_grid = ctx->bounds.obj_step > 0;
  if (r < 1e-4) return std::min(f, on_grid ? 0.99 : 0.9);
  if (r < 1e-3) return std::min(f, on_grid ? 0.999 : 0.99);
  if (r < 1e-2) return std::min(f, on_grid ? 0.9999 : 0.999);
  return f;
}

int bandb_reduced_cost_data(MipBnbContext *ctx, int publish) {
  if (const int rc = size_arrays(ctx)) return rc;
  BnbReducedCostData &d = ctx->rcdata;
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  const int n = ctx->lpdata.col_count;
  if (static_cast<int>(snap.x.size()) < n || static_cast<int>(snap.dj.size()) < n) return 0;
  const double s = ctx->lpdata.obj_sign, z = snap.obj;
  const double *x = snap.x.data(), *rc = snap.dj.data();
  const double gap = std::fabs(z * s - ctx->incumbent.incumbent_obj);
  const double previous = d.root_objective;
  record_relaxation(ctx, x, rc, z);
  if (const int e = record_block_shares(ctx, x, rc, row_duals(ctx, snap.dual))) return e;
  build_clique_list(ctx, rc, gap, bandb_reduced_cost_gap_factor(ctx, gap));
  build_pair_rows(ctx);
  if (!d.rc_data_valid || is_nonlinear(ctx))
    costs_from_reduced_costs(ctx, rc, row_duals(ctx, snap.dual));
  else
    bandb_merge_reduced_cost_data(ctx, rc, row_duals(ctx, snap.dual), d.rc_up_cost.data(),
                                  d.rc_down_cost.data(), d.row_dual_weight.data(), previous, 1);
  strengthen(ctx, rc, d.root_dual_value);
  if (barrier_set_usable(ctx) && !is_nonlinear(ctx)) {
    double terms = 0;
    for (int j = 0; j < n; ++j) terms += snap.ipm_dj[j] * snap.ipm_x[j];
    const double dual_value = snap.ipm_pobj - terms;
    bandb_merge_reduced_cost_data(ctx, snap.ipm_dj.data(), row_duals(ctx, snap.ipm_dual),
                                  d.rc_up_cost.data(), d.rc_down_cost.data(),
                                  d.row_dual_weight.data(), z, 2);
    strengthen(ctx, snap.ipm_dj.data(), dual_value);
  }
  d.rc_data_valid = 1;
  record_objective_measures(ctx, x, z);
  if (!publish || (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0)) return 0;
  const int rc_update = bandb_update_best_bound(ctx, z * s, x, -1.0, 0, 0);
  return rc_update == 2023 ? rc_update : 0;
}
