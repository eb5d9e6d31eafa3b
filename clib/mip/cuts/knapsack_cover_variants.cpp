// The weight, configuration and packing-row steps of the knapsack cover separator (see
// knapsack_cover_variants.h).
//
// Why the configuration inequality holds. With every item at one at one, the items left have
// room U: z and the z-like items pairwise exceed it, and each of them with any two of S exceeds
// it, so one of them at one leaves at most one item of S: the left side is at most r. With q >= 1
// items at one at zero, the right side grows by q d (r - 1) while the left side is at most
// (r - 1) (number of z and z-like items at one) + r: with d their number this always fits, and
// with d = 1 no two of them fit into X together.
#include "mip/cuts/knapsack_cover_variants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_strengthen.h"

namespace {

int column_of(int code) {
  return code < 0 ? ~code : code;
}

// ---- weight inequality ----

// Members of the cover leave T, the least valuable at the point first, while every removed item
// stays too heavy for the residual. Returns the weight scale p of the last candidate.
double remove_members(KnapsackScratch *s, const KnapsackTolerances &tol, double outside,
                      double *rho, double *value) {
  KnapsackItems &it = s->items;
  const double mu = tol.min_violation;
  int count = 0;
  for (int i = 0; i < it.front; ++i) {
    if (!it.in_cover[i] || !(outside + (1 - it.cost[i]) < 1 - mu)) continue;
    s->records[count++] = {i, static_cast<float>(1 - it.cost[i]), it.weight[i]};
  }
  std::qsort(s->records, count, sizeof(CutFloatDoubleKey), cutgen_cmp_float_then_double);
  double least = 1e8, p = 0;
  for (int q = 0; q < count; ++q) {
    const int m = s->records[q].item;
    const double a = it.weight[m], v = *value + (1 - it.cost[m]);
    p = std::min(least, a);
    if (!(v < 1 - mu) || !(p - (std::fabs(p) + 1) * tol.y > *rho + a)) continue;
    it.in_cover[m] = 0;
    *value = v;
    *rho += a;
    least = p;
  }
  return count > 0 ? p : 0;
}

// Non-members light enough for the residual join T while they pay at the point.
void add_members(KnapsackItems *it, const KnapsackTolerances &tol, double p, const double *x,
                 const double *lower, double *rho, double *value) {
  for (int i = 0; i < it->count; ++i) {
    const double a = it->weight[i];
    if (it->in_cover[i] || !(a < *rho - (std::fabs(p) + 1) * tol.y)) continue;
    const double w = knapsack_item_value(it->code[i], x, lower);
    if (!((2 * w + 1 - *value) * (*rho - a) > *rho * (w + 1 - *value))) continue;
    it->in_cover[i] = 1;
    *value += w;
    *rho -= a;
  }
}

// ---- configuration inequality ----

// The items that cannot take part next to z (not cheaper than z's value, too heavy with z, or as
// heavy as z) and z itself are set aside. Returns the items left.
int set_aside_unfit(KnapsackItems *it, const KnapsackRowMeasures &row,
                    const KnapsackTolerances &tol, int z, double wz, double *tprime) {
  const double az = it->weight[z], u = row.capacity_left;
  int left = 0;
  for (int i = 0; i < it->front; ++i) {
    tprime[i] = it->cost[i] - wz;
    const double a = it->weight[i];
    if (i == z || tprime[i] >= -tol.y || az + a >= u + tol.eps || a >= az - tol.y) {
      knapsack_set_aside(it, i);
      tprime[i] = 1;
      continue;
    }
    ++left;
  }
  return left;
}

// The lightest items are set aside until the two lightest left exceed U with z. Returns
// sigma, the weight of the two lightest left, or -1 when fewer than three items are left.
double keep_heavy_pairs(KnapsackScratch *s, const KnapsackRowMeasures &row, double az,
                        double *tprime) {
  KnapsackItems &it = s->items;
  const int n = it.front;
  for (int i = 0; i < n; ++i) s->records[i] = {i, static_cast<float>(it.weight[i]), tprime[i]};
  std::qsort(s->records, n, sizeof(CutFloatDoubleKey), cutgen_cmp_float_then_double);
  int p = 0;
  while (p < n && it.weight[s->records[p].item] == 0) ++p;
  for (; p + 2 < n; ++p) {
    const int i = s->records[p].item;
    if (row.target <= az + it.weight[i] + it.weight[s->records[p + 1].item]) break;
    knapsack_set_aside(&it, i);
    tprime[i] = 1;
  }
  if (n - p < 3) return -1;
  // The float keys may order weights that differ below their precision: the pair condition is
  // checked on the two lightest weights themselves.
  double least = 1e300, second = 1e300;
  for (int q = p; q < n; ++q) {
    const double a = it.weight[s->records[q].item];
    if (a < least) {
      second = least;
      least = a;
    } else if (a < second) {
      second = a;
    }
  }
  return row.target <= az + least + second ? least + second : -1;
}

// The items set aside that pair above U with z, with each other and with any two of S
// share z's coefficient. Returns d.
int mark_z_like(KnapsackItems *it, const KnapsackRowMeasures &row, int z, double az, double sigma) {
  std::fill(it->marks, it->marks + it->count, 0);
  if (row.capacity_left < sigma) return 1;
  int d = 1;
  double least = az;
  it->marks[z] = 1;
  for (int i = 0; i < it->front; ++i) {
    const double c = it->saved_weight[i];
    if (i == z || it->weight[i] != 0 || c == 0) continue;
    if (!(row.target <= least + c && row.target <= c + sigma)) continue;
    it->marks[i] = 1;
    ++d;
    least = std::min(least, c);
  }
  const double full = row.capacity + row.margin;
  if (d > 1 && ((d == 2 && az + least > full) || full < 2 * least)) d = 1;
  return d;
}

// ---- packing-row improvement ----

constexpr int kMaxCandidateRows = 100;

bool is_improving_row_class(const MipBnbContext *ctx, int r) {
  const auto c = static_cast<unsigned char>(ctx->lpdata.row_class[r]);
  return c == kRowBinaryKnapsack || c == kRowOddBinary;
}

// What one candidate row says about the cut, in the row's <= orientation L a x <= L b with the
// columns complemented where L a < 0 (q = |a|): its capacity (with the margin that makes "at
// least cap" exceed it) and the cut's members in it.
struct RowView {
  double l_sign = 1;
  double cap = 0;
  int plain = 0, flagged = 0;  // members of the cut in the row, all with the cut's signs
  double tot = 0;              // q of the plain members
  double least_plain = 0;      // the smallest q of a plain member
  double least_flag = 1e300;   // the smallest q of a flagged member
  double outside_max = 0;      // the largest q of a column outside the cut
};

// The improvement of one cut. The column scratch holds, for each column of the cut, its entry
// k as sign (k + 1) with the sign of the entry's coefficient; q_[k] is the entry's weight in the
// row being read. Every step keeps the cut an extended cover inequality of a row: its plain
// members exceed the row's capacity and every flagged member weighs at least as much as the
// heaviest plain one (or, for the rows the plain members do not exceed, the cut's own cover
// with flagged members that exceed the row with any plain member but one).
class RowImprover {
 public:
  RowImprover(MipBnbContext *ctx, SeparationWorkspace *ws, int *nnz, int *idx, double *coef,
              double *q, double *rhs, int room)
      : ctx_(ctx), ws_(ws), nnz_(nnz), idx_(idx), coef_(coef), q_(q), rhs_(rhs), room_(room) {}

  int run(int source_row, int32_t *row_use_marks);

 private:
  int *marks() const { return ws_->col_scratch; }
  bool flagged(int k) const { return idx_[k] < 0; }
  int collect_rows(int source_row, const int32_t *row_use_marks, int *rows);
  int view_row(int r, RowView *v);
  void largest_plain(double *vmax, int *vpos) const;
  double plain_total() const;
  void drop_members(const RowView &v);
  bool join(int j, double a, const RowView &v, bool may_replace, double *threshold);
  bool improve_covered_row(int r, const RowView &v);
  bool improve_uncovered_row(int r, const RowView &v);
  void finish();

  MipBnbContext *ctx_;
  SeparationWorkspace *ws_;
  int *nnz_, *idx_;
  double *coef_, *q_, *rhs_;
  int room_;
  int joined_ = 0;
};

int RowImprover::collect_rows(int source_row, const int32_t *row_use_marks, int *rows) {
  const SparseMatrix *cm = ctx_->lpdata.col_matrix;
  int *hits = ws_->row_scratch.data();
  int count = 0;
  for (int k = 0; k < *nnz_; ++k) {
    if (flagged(k)) continue;
    const int j = idx_[k];
    for (int e = cm->start[j]; e < cm->start[j + 1]; ++e) {
      const int r = lmatrix_plain_index(cm->index[e]);
      if (r == source_row || !is_improving_row_class(ctx_, r)) continue;
      if (row_use_marks && row_use_marks[r]) continue;
      if (hits[r] == 0) {
        if (count >= kMaxCandidateRows) continue;
        rows[count++] = r;
      }
      ++hits[r];
    }
  }
  return count;
}

// Reads row r against the cut. Returns 1 when every entry of the cut lies in the row with the
// cut's sign and every free column of the row is a 0/1 column, 0 when the row does not serve,
// -1 when a plain member with the wrong sign follows one with the right sign (the improvement
// ends there).
int RowImprover::view_row(int r, RowView *v) {
  const BbLpData &lp = ctx_->lpdata;
  const int sense = lp.row_sense[r];
  if (sense < kSenseGreater) return 0;
  v->l_sign = sense >= 0 ? 1 : -1;
  const SparseMatrix *rm = lp.row_matrix;
  double fixed = 0, neg = 0;
  bool agreed = false, least_set = false;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e], lo = ws_->lower[j], up = ws_->upper[j];
    if (a == 0) continue;
    if (lo == up) {
      fixed += a * lo;
      continue;
    }
    if (lo != 0 || up != 1 || bnb_int_index(ctx_, j) < 0) return 0;
    const double s = v->l_sign * a, q = std::fabs(a);
    if (s < 0) neg += q;
    const int mark = marks()[j];
    if (mark == 0) {
      v->outside_max = std::max(v->outside_max, q);
      continue;
    }
    const int k = std::abs(mark) - 1;
    if ((s > 0) != (mark > 0)) return agreed && !flagged(k) ? -1 : 0;
    agreed = true;
    q_[k] = q;
    if (flagged(k)) {
      ++v->flagged;
      v->least_flag = std::min(v->least_flag, q);
      continue;
    }
    ++v->plain;
    v->tot += q;
    v->least_plain = least_set ? std::min(v->least_plain, q) : q;
    least_set = true;
  }
  const double b = ctx_->node.row_rhs.empty() ? 0 : ctx_->node.row_rhs[r];
  const double cap = v->l_sign * (b - fixed) + neg;
  const bool integral = lp.row_flags[r] & kRowIntegralCoefs;
  v->cap = cap + (integral ? 1 : (std::fabs(cap) + 1) * ctx_->cuts.bound_round_tol);
  return v->plain + v->flagged == *nnz_ ? 1 : 0;
}

void RowImprover::largest_plain(double *vmax, int *vpos) const {
  *vmax = 0;
  *vpos = -1;
  for (int k = 0; k < *nnz_; ++k) {
    if (flagged(k) || coef_[k] == 0) continue;
    if (*vpos < 0 || q_[k] > *vmax) {
      *vmax = q_[k];
      *vpos = k;
    }
  }
}

double RowImprover::plain_total() const {
  double tot = 0;
  for (int k = 0; k < *nnz_; ++k)
    if (!flagged(k) && coef_[k] != 0) tot += q_[k];
  return tot;
}

// Plain members leave the cut, in entry order, while the others still exceed the capacity. A
// member x_j (coefficient +1) takes 1 from the right-hand side with it; a complemented member
// (-1) takes its complement's constant back, which leaves the right-hand side as it is.
void RowImprover::drop_members(const RowView &v) {
  double tot = v.tot;
  for (int k = 0; k < *nnz_; ++k) {
    if (flagged(k) || coef_[k] == 0 || !(q_[k] <= tot - v.cap)) continue;
    tot -= q_[k];
    if (coef_[k] > 0) *rhs_ -= 1;
    marks()[idx_[k]] = 0;
    coef_[k] = 0;
  }
}

// Column j of the row (weight a in the row's orientation) joins the cut when it is at least
// *threshold heavy: as a flagged member when it is at least as heavy as every plain member,
// else (only when may_replace) as a plain member in place of the heaviest plain member, which
// becomes flagged. *threshold is recomputed after a replacement. Returns whether it joined.
bool RowImprover::join(int j, double a, const RowView &v, bool may_replace, double *threshold) {
  const double q = std::fabs(a);
  if (joined_ >= room_ || !(q >= *threshold)) return false;
  double vmax = 0;
  int vpos = -1;
  largest_plain(&vmax, &vpos);
  const bool heavy = q >= vmax;
  if (!heavy && !may_replace) return false;
  const int k = (*nnz_)++;
  ++joined_;
  const bool positive = v.l_sign * a > 0;
  idx_[k] = j;
  coef_[k] = positive ? 1 : -1;
  if (!positive) *rhs_ -= 1;
  q_[k] = q;
  marks()[j] = positive ? k + 1 : -(k + 1);
  if (heavy) {
    idx_[k] = ~j;
    return true;
  }
  idx_[vpos] = ~idx_[vpos];
  largest_plain(&vmax, &vpos);
  *threshold = vmax + v.cap - plain_total();
  return true;
}

// The plain members exceed row r: the members the row does not need leave, then the row's
// columns heavy enough to replace the heaviest plain member join.
bool RowImprover::improve_covered_row(int r, const RowView &v) {
  bool changed = false;
  if (v.flagged > 0) {
    double vmax = 0;
    int vpos = -1;
    largest_plain(&vmax, &vpos);
    if (v.least_flag < vmax) return false;
  }
  if (v.cap <= v.tot - v.least_plain) {
    drop_members(v);
    changed = true;
  }
  double vmax = 0;
  int vpos = -1;
  largest_plain(&vmax, &vpos);
  double threshold = vmax + v.cap - plain_total();
  if (vpos < 0 || !(threshold > 0) || !(v.outside_max >= threshold)) return changed;
  const SparseMatrix *rm = ctx_->lpdata.row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    if (marks()[j] != 0 || ws_->lower[j] == ws_->upper[j] || rm->value[e] == 0) continue;
    changed = join(j, rm->value[e], v, true, &threshold) || changed;
  }
  return changed;
}

// The plain members do not exceed row r but are the cut's own cover: the row's columns that
// exceed it with any plain member but one join as flagged members.
bool RowImprover::improve_uncovered_row(int r, const RowView &v) {
  double vmax = 0;
  int vpos = -1;
  largest_plain(&vmax, &vpos);
  if (v.flagged > 0 || vpos < 0 || !(v.cap <= v.outside_max - vmax + v.tot)) return false;
  double threshold = vmax - v.tot + v.cap;
  bool changed = false;
  const SparseMatrix *rm = ctx_->lpdata.row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    if (marks()[j] != 0 || ws_->lower[j] == ws_->upper[j] || rm->value[e] == 0) continue;
    changed = join(j, rm->value[e], v, false, &threshold) || changed;
  }
  return changed;
}

// Removes the dropped entries and clears the column scratch.
void RowImprover::finish() {
  int out = 0;
  for (int k = 0; k < *nnz_; ++k) {
    marks()[column_of(idx_[k])] = 0;
    if (coef_[k] == 0) continue;
    idx_[out] = idx_[k];
    coef_[out++] = coef_[k];
  }
  *nnz_ = out;
}

int RowImprover::run(int source_row, int32_t *row_use_marks) {
  for (int k = 0; k < *nnz_; ++k) {
    const int j = column_of(idx_[k]);
    marks()[j] = coef_[k] < 0 ? -(k + 1) : k + 1;
  }
  int rows[kMaxCandidateRows];
  const int count = collect_rows(source_row, row_use_marks, rows);
  int *hits = ws_->row_scratch.data();
  int result = 0;
  for (int c = 0; c < count; ++c) {
    const int r = rows[c];
    int plain = 0;
    for (int k = 0; k < *nnz_; ++k) plain += !flagged(k) && coef_[k] != 0;
    if (hits[r] < plain || (row_use_marks && row_use_marks[r])) continue;
    RowView v;
    const int seen = view_row(r, &v);
    if (seen < 0) break;
    if (seen == 0) continue;
    const bool covered = v.tot >= v.cap;
    if (covered && row_use_marks) row_use_marks[r] = 1;
    const bool changed = covered ? improve_covered_row(r, v) : improve_uncovered_row(r, v);
    if (changed && !covered && row_use_marks) row_use_marks[r] = 1;
    if (changed) result = 1;
  }
  for (int c = 0; c < count; ++c) hits[rows[c]] = 0;
  finish();
  return result;
}

}  // namespace

int cutgen_build_weight_cut(const KnapsackItems &it, const double *lower, double rho,
                            double zero_tol, double *rhs, int *idx, double *coef) {
  int nnz = 0;
  for (int i = 0; i < it.count; ++i) {
    const int code = it.code[i], j = column_of(code);
    const bool member = it.in_cover[i] != 0;
    const double a = member ? it.weight[i] : std::max(0.0, it.weight[i] - rho);
    const double c = code < 0 ? -a : a;
    if (!member && !(std::fabs(c) > zero_tol)) continue;
    if (code < 0) *rhs -= a;
    if (lower[j] != 0) *rhs += c * lower[j];
    idx[nnz] = j;
    coef[nnz++] = c;
  }
  return nnz;
}

int cutgen_weight_cover_step(MipBnbContext *ctx, SeparationWorkspace *ws, KnapsackScratch *s,
                             const KnapsackRowMeasures &row, const KnapsackTolerances &tol,
                             const double *x, CutCandidate *rec) {
  KnapsackItems &it = s->items;
  knapsack_restore_weights(&it, x, ws->lower);
  const double mu = tol.min_violation;
  double outside = 0;
  for (int i = 0; i < it.front; ++i)
    if (!it.in_cover[i]) outside += 1 - it.cost[i];
  if (!(outside < 1 - mu)) return 0;
  double rho = row.capacity_left, value = outside;
  for (int i = 0; i < it.front; ++i)
    if (it.in_cover[i]) rho -= it.weight[i];
  double p = remove_members(s, tol, outside, &rho, &value);
  // Without a removal candidate the additions are measured on the row's own weight scale.
  if (p == 0) p = row.max_weight;
  add_members(&it, tol, p, x, ws->lower, &rho, &value);
  if (!(rho > mu && mu < (1 - value) * rho)) return 0;
  // The residual of T from the weights themselves, so that a(T) <= X holds exactly.
  double member_weight = 0;
  for (int i = 0; i < it.count; ++i)
    if (it.in_cover[i]) member_weight += it.weight[i];
  rho = row.capacity - member_weight;
  if (!(rho > 0)) return 1;
  double rhs = row.capacity - rho;
  int *idx = s->cut_idx;
  double *coef = s->cut_coef;
  const int nnz = cutgen_build_weight_cut(it, ws->lower, rho, tol.zero_tol, &rhs, idx, coef);
  cutgen_strengthen_cut(nnz, coef, x, nullptr, nullptr, &rhs, idx, 1, tol.delta, "COVER", ctx, ws,
                        0);
  double violation = 0;
  cutgen_scaled_violation(nnz, coef, rhs, x, ws->lower, ws->upper, idx, &violation, 1);
  knapsack_offer_cut(ctx, ws, rec, s->direct, x, tol, nnz, idx, coef, rhs, violation);
  return 1;
}

int cutgen_build_config_cut(const KnapsackItems &it, const double *lower, const double *chosen,
                            int z, int r, int d, const int32_t *z_marks, double *rhs, int *idx,
                            double *coef) {
  int nnz = 0;
  for (int i = 0; i < it.count; ++i) {
    double a = 0;
    if (i < it.front && chosen[i] > 0.5 && it.weight[i] != 0) a = 1;
    if (i == z || (i < it.front && z_marks && z_marks[i] != 0)) a = r - 1;
    if (knapsack_item_at_one(it, i)) {
      a = static_cast<double>(d) * (r - 1);
      *rhs += a;
    }
    if (a == 0) continue;
    const int code = it.code[i], j = column_of(code);
    const double c = code < 0 ? -a : a;
    if (code < 0) *rhs += c;
    if (lower[j] != 0) *rhs += c * lower[j];
    idx[nnz] = j;
    coef[nnz++] = c;
  }
  *rhs += r;
  return nnz;
}

int cutgen_config_cover_step(MipBnbContext *ctx, SeparationWorkspace *ws, KnapsackScratch *s,
                             const KnapsackRowMeasures &row, const KnapsackTolerances &tol,
                             const double *x, CutCandidate *rec) {
  KnapsackItems &it = s->items;
  const int z = row.largest_frac;
  knapsack_restore_weights(&it, x, ws->lower);
  const double wz = 1 - it.cost[z], az = it.weight[z];
  double *tprime = s->knap_cost;
  if (set_aside_unfit(&it, row, tol, z, wz, tprime) <= 2) return 0;
  const double sigma = keep_heavy_pairs(s, row, az, tprime);
  if (sigma < 0) return 0;
  const int n = it.front;
  std::copy(it.weight, it.weight + n, s->knap_weight);
  double objective = 0;
  int status = 0;
  const int rc = s->solve(ctx->model, 1, n, s->knap_weight, row.capacity_left, tprime, nullptr,
                          s->knap_x, s->dwork, s->iwork, s->dwork_len, s->iwork_len, &objective,
                          &status, -2.0, tol.zero_tol, tol.rhs_tol, tol.int_tol, PackedTimeStamp{});
  if (rc != 0 || status != 0) return rc;
  int r = 0;
  for (int i = 0; i < n; ++i) r += s->knap_x[i] > 0.5 && it.weight[i] != 0;
  if (!(-objective > wz + tol.min_violation)) return 0;
  const int d = mark_z_like(&it, row, z, az, sigma);
  double rhs = 0;
  int *idx = s->cut_idx;
  double *coef = s->cut_coef;
  const int nnz =
      cutgen_build_config_cut(it, ws->lower, s->knap_x, z, r, d, it.marks, &rhs, idx, coef);
  std::fill(it.marks, it.marks + it.count, 0);
  double violation = 0;
  cutgen_cut_violation(nnz, coef, rhs, x, idx, &violation);
  knapsack_offer_cut(ctx, ws, rec, s->direct, x, tol, nnz, idx, coef, rhs, violation);
  return 0;
}

int cutgen_improve_cover_with_rows(MipBnbContext *ctx, SeparationWorkspace *ws, int source_row,
                                   int *nnz, int *idx, double *coef, double *rhs, double *work,
                                   int room, int32_t *row_use_marks) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  if (!lp.col_matrix || !lp.row_matrix || lp.row_class.empty() || !ws->col_scratch ||
      static_cast<int>(ws->row_scratch.size()) < m)
    return 0;
  for (int k = 0; k < *nnz; ++k)
    if (column_of(idx[k]) >= n) return 0;
  RowImprover improver(ctx, ws, nnz, idx, coef, work, rhs, room);
  return improver.run(source_row, row_use_marks);
}
