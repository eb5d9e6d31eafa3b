// Threshold rows of one binary over a common expression: the lower bound a covering row forces
// on the expression, written as a column of its own.
#include "mippresolve/mip_threshold_rows.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_rewrite.h"
#include "mippresolve/mip_slack_columns.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// The relative coefficient tolerance of two multiples.
constexpr double kParallelTol = 1e-9;
constexpr double kNoUpper = 1e30;

double zero_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
}

double feas_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->feas_tol : MipPresolveTolerances{}.feas_tol;
}

// The group's expression E, scaled to a first coefficient of 1, and its least value over the
// columns' bounds.
struct Expression {
  std::vector<double> coefs;
  double lower = 0;
  bool lower_finite = true;
};

// E of the reference row, when its coefficients share one sign (all of E's are then positive).
bool reference_expression(const MipPresolveContext *ctx, const OneBinaryRow &head, Expression *e) {
  e->coefs.clear();
  e->lower = 0;
  e->lower_finite = true;
  for (size_t k = 0; k < head.cols.size(); ++k) {
    const double c = head.vals[k] / head.vals[0];
    if (c <= 0) return false;
    e->coefs.push_back(c);
    const BbColumnBounds b = mippresl_column_bounds(ctx, head.cols[k]);
    if (b.lo_finite)
      e->lower += c * b.lo;
    else
      e->lower_finite = false;
  }
  return true;
}

// A threshold row: tau x literal <= E, the literal being x_col (sign +1) or 1 - x_col (-1).
struct Record {
  int row;
  int col;
  int sign;
  double tau;
};

// Member m read as a threshold row over the reference row's E, when it is one.
bool read_record(const MipPresolveContext *ctx, double eps, const OneBinaryRow &head,
                 const OneBinaryRow &m, Record *rec) {
  const BbLpData *lp = ctx->lp;
  const int r = m.row;
  const int sense = lp->row_sense[r];
  if (mippresl_row_deleted(lp, r) || mippresl_row_excluded(lp, r) ||
      (sense != kSenseLess && sense != kSenseGreater))
    return false;
  double f = 0;
  if (!mipdup_expression_multiple(m, head, &f)) return false;
  // In its less-or-equal form the row reads g h y - lambda E <= g rhs.
  const double g = sense;
  const double lambda = -g * f * head.vals[0];
  if (lambda <= 0) return false;
  const double gh = g * m.h, gb = g * ctx->rhs[r];
  if (gh > 0 && std::fabs(gb) <= eps) {
    rec->sign = 1;
  } else if (gh < 0 && std::fabs(gb - gh) <= eps) {
    rec->sign = -1;
  } else {
    return false;
  }
  rec->row = r;
  rec->col = m.binary;
  rec->tau = std::fabs(m.h) / lambda;
  return true;
}

// What a covering row forces: at least u of its literals S (records, by increasing threshold)
// are on, so E is at least tau, the u-th smallest of their thresholds.
struct Forcing {
  int u = 0;
  double tau = 0;
  std::vector<int> literals;
};

// The forcing of row w read in its less-or-equal form of sign s (a greater-or-equal form of the
// negated row), into *out when there is one.
bool forcing_in_orientation(const MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                            const std::vector<Record> &records,
                            const std::unordered_map<int, int> &literal_of, int w, int s,
                            Forcing *out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double need = -s * ctx->rhs[w];
  std::vector<std::pair<double, int>> weights;
  for (int p = rw->start[w]; p < rw->start[w + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    const double c = -s * rw->value[p];
    const auto it = literal_of.find(k);
    if (it != literal_of.end()) {
      const int sign = records[it->second].sign;
      if (sign < 0) need -= c;
      if (sign * c > 0) weights.push_back({sign * c, it->second});
      continue;
    }
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (c > 0 ? !b.up_finite : !b.lo_finite) return false;
    need -= c > 0 ? c * b.up : c * b.lo;
  }
  const double tol = feas_tol(settings) * (1 + std::fabs(need));
  if (need <= tol) return false;
  std::sort(weights.begin(), weights.end(),
            [](const std::pair<double, int> &a, const std::pair<double, int> &b) {
              return a.first > b.first;
            });
  double sum = 0;
  int u = 0;
  while (u < static_cast<int>(weights.size()) && sum < need - tol) sum += weights[u++].first;
  // A row its literals cannot meet is left to the passes that find infeasible rows.
  if (sum < need - tol) return false;
  out->u = u;
  out->literals.clear();
  for (const auto &wt : weights) out->literals.push_back(wt.second);
  std::sort(out->literals.begin(), out->literals.end());
  out->tau = records[out->literals[u - 1]].tau;
  return true;
}

// The strongest forcing of the rows holding two or more of the records' binaries.
bool strongest_forcing(const MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                       const std::vector<Record> &records, Forcing *best) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  std::unordered_map<int, int> literal_of;
  std::vector<int> rows;
  for (size_t t = 0; t < records.size(); ++t) {
    const int j = records[t].col;
    literal_of[j] = static_cast<int>(t);
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p]) &&
          cw->index[p] != records[t].row)
        rows.push_back(cw->index[p]);
  }
  std::sort(rows.begin(), rows.end());
  bool found = false;
  Forcing f;
  for (size_t a = 0; a < rows.size();) {
    size_t b = a;
    while (b < rows.size() && rows[b] == rows[a]) ++b;
    const int w = rows[a];
    const int sense = lp->row_sense[w];
    const size_t literals = b - a;
    a = b;
    if (literals < 2 || mippresl_row_excluded(lp, w) || sense == kSenseFree) continue;
    for (int s : {1, -1}) {
      if (sense != kSenseEqual && s != sense) continue;
      if (forcing_in_orientation(ctx, settings, records, literal_of, w, s, &f) &&
          (!found || f.tau > best->tau)) {
        *best = f;
        found = true;
      }
    }
  }
  return found;
}

void delete_row(MipPresolveContext *ctx, PresolveCounters *counters, int i) {
  mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// Row p0 of the smallest threshold becomes z = E: its binary leaves it.
void write_definition(MipPresolveContext *ctx, const OneBinaryRow &head, const Expression &e,
                      const Record &rec, int z) {
  std::vector<std::pair<int, double>> entries;
  for (size_t k = 0; k < head.cols.size(); ++k) entries.push_back({head.cols[k], e.coefs[k]});
  std::sort(entries.begin(), entries.end());
  entries.push_back({z, -1.0});
  mippresl_rewrite_row(ctx->lp, rec.row, entries);
  --ctx->col_status[rec.col];
  ctx->rhs[rec.row] = 0;
  ctx->lp->row_sense[rec.row] = kSenseEqual;
}

// Threshold row `rec` becomes z >= w + (tau - w) x literal, w being z's lower bound.
void write_two_term_row(MipPresolveContext *ctx, PresolveCounters *counters,
                        const OneBinaryRow &head, const Record &rec, int z) {
  const double w = ctx->lower[z], step = w - rec.tau;
  mippresl_rewrite_row(ctx->lp, rec.row, {{rec.col, rec.sign * step}, {z, 1.0}});
  for (int k : head.cols) --ctx->col_status[k];
  counters->nnz -= static_cast<int>(head.cols.size()) - 1;
  ctx->rhs[rec.row] = rec.sign > 0 ? w : w - step;
  ctx->lp->row_sense[rec.row] = kSenseGreater;
}

// With room for z: the definition, the implied rows deleted, the others rewritten. Returns 1
// done, 0 without room, -kPassNoMemory.
int aggregate_expression(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                         PresolveCounters *counters, const OneBinaryRow &head, const Expression &e,
                         const std::vector<Record> &sorted, double tau) {
  const double w = e.lower_finite ? std::max(tau, e.lower) : tau;
  const int z = mippre_open_appended_column(ctx, counters, w, kNoUpper);
  if (z < 0) return z == -1 ? 0 : z;
  const double tol = feas_tol(settings) * (1 + std::fabs(w));
  int rewritten = 0;
  for (size_t t = 1; t < sorted.size(); ++t) {
    if (sorted[t].tau <= w + tol) {
      delete_row(ctx, counters, sorted[t].row);
    } else {
      write_two_term_row(ctx, counters, head, sorted[t], z);
      ++rewritten;
    }
  }
  write_definition(ctx, head, e, sorted[0], z);
  ctx->col_status[z] = 1 + rewritten;
  return mippresl_compact_rows(ctx->lp, ctx->col_status, 1) ? 1 : -kPassNoMemory;
}

}  // namespace

bool mipdup_expression_multiple(const OneBinaryRow &p, const OneBinaryRow &q, double *f) {
  if (p.cols != q.cols) return false;
  const double r = p.vals[0] / q.vals[0];
  double largest = 0;
  for (double v : p.vals) largest = std::max(largest, std::fabs(v));
  for (size_t t = 1; t < p.vals.size(); ++t)
    if (std::fabs(p.vals[t] - r * q.vals[t]) > kParallelTol * largest) return false;
  *f = r;
  return true;
}

int mipdup_threshold_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                          PresolveCounters *counters, const std::vector<OneBinaryRow> &rows,
                          const std::vector<int> &members, int *records_out) {
  *records_out = 0;
  const OneBinaryRow &head = rows[members[0]];
  Expression e;
  if (!reference_expression(ctx, head, &e)) return kPassNoChange;
  std::vector<Record> records;
  std::unordered_map<int, int> seen;
  for (int m : members) {
    Record rec;
    if (!read_record(ctx, zero_tol(settings), head, rows[m], &rec)) continue;
    // A binary with two threshold rows is set aside at its second.
    if (!seen.insert({rec.col, 0}).second) continue;
    records.push_back(rec);
  }
  *records_out = static_cast<int>(records.size());
  if (records.size() < 2) return kPassNoChange;
  std::stable_sort(records.begin(), records.end(),
                   [](const Record &a, const Record &b) { return a.tau < b.tau; });
  Forcing forcing;
  if (!strongest_forcing(ctx, settings, records, &forcing)) return kPassNoChange;
  if (e.lower_finite && forcing.tau <= e.lower + feas_tol(settings) * (1 + std::fabs(e.lower)))
    return kPassNoChange;
  const int done = aggregate_expression(ctx, settings, counters, head, e, records, forcing.tau);
  if (done < 0) return kPassNoMemory;
  if (done > 0) return kPassChanged;
  for (int t = 0; t + 1 < forcing.u; ++t)
    delete_row(ctx, counters, records[forcing.literals[t]].row);
  return forcing.u >= 2 ? kPassChanged : kPassNoChange;
}
