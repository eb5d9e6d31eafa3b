// The single-binary row cut and the disaggregation separator.
//
// The separator's two-term cuts say no more than the variable-bound link they state, within the
// bounds of the call (below the root the add-cut routine keeps them local).
//
// Why each cut holds. Read the row as a_j x_j + b z + sum_k a_k x_k <= rhs. With the literal l
// at 0 (z = 1 for b > 0, z = 0 else) the row leaves a_j x_j at most rhs - b z - the least
// activity of the other entries; when that is not above 0, x_j <= 0 there, and x_j <= u_j
// always, so x_j <= u_j l. The row is checked for each column before its cut is offered: a
// row with room left at l = 0, or another entry without a finite bound of its least activity,
// proves nothing for it.
#include "mip/cuts/disagg_cuts.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/link_cut_terms.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"

namespace {

constexpr double kLeastValue = 1e-6;  // a column at or below it is no candidate
constexpr double kBoundLimit = 1e30;  // bounds at or beyond it are infinite

struct DisaggRow {
  MipBnbContext *ctx;
  int nnz;
  const int *cols;
  const double *coefs;
  double rhs;
  const double *x, *lower, *upper;
};

bool is_binary(const DisaggRow &r, int k) {
  const int j = r.cols[k];
  return bnb_int_index(r.ctx, j) >= 0 && r.lower[j] == 0 && r.upper[j] == 1;
}

// The least activity of entry k; -infinity when the bound it needs is infinite.
double least_term(const DisaggRow &r, int k) {
  const int j = r.cols[k];
  const double a = r.coefs[k];
  const double bound = a > 0 ? r.lower[j] : r.upper[j];
  if (a == 0) return 0;
  if (std::fabs(bound) >= kBoundLimit) return -INFINITY;
  return a * bound;
}

// True when the row leaves entry k no room above 0 with the binary's literal at 0.
bool row_proves_cut(const DisaggRow &r, int k, int kz) {
  const double b = r.coefs[kz];
  double room = r.rhs - (b > 0 ? b : 0);
  for (int i = 0; i < r.nnz; ++i) {
    if (i == k || i == kz) continue;
    room -= least_term(r, i);
  }
  return room <= r.ctx->settings.zero_tol;
}

// The one binary of the row (-1 when it has none or several) and the candidate column: the
// entry of positive coefficient above kLeastValue with the largest x / u, the first on ties.
std::pair<int, int> binary_and_candidate(const DisaggRow &r) {
  int kz = -1, binaries = 0, best = -1;
  double best_ratio = 0;
  for (int k = 0; k < r.nnz; ++k) {
    const int j = r.cols[k];
    if (is_binary(r, k)) {
      kz = k;
      ++binaries;
      continue;
    }
    if (!(r.coefs[k] > 0) || !(r.x[j] > kLeastValue)) continue;
    const double ratio = r.x[j] / r.upper[j];
    if (best < 0 || ratio > best_ratio) {
      best = k;
      best_ratio = ratio;
    }
  }
  return {binaries == 1 ? kz : -1, best};
}

// The two-term cut x_j <= u l of the link literal l (y, or 1 - y); the add-cut result.
int add_link_cut(MipBnbContext *ctx, int max_cuts, int j, int y, bool complemented, double u,
                 int *cut_count) {
  const LinkCut cut = link_cut(j, y, complemented, u);
  return divbandb_add_cut(ctx, max_cuts, 1, ctx->settings.zero_tol, cut.rhs, 2, cut.cols, cut.coefs,
                          cut_count, 0, nullptr, 0, "DISAGG");
}

void flag_last_cut(MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  const int last = count - 1;
  const uint8_t bits = kCutFlagDisaggregation;
  if (last >= 0) cutpool_set_flags(ctx->model, 1, &last, &bits);
}

}  // namespace

int divbandb_disagg_row_cut(MipBnbContext *ctx, int max_cuts, int nnz, const int *cols,
                            const double *coefs, double rhs, const double *x, const double *lower,
                            const double *upper, double *violation_sum, int *cut_count, double tol,
                            int flag_cut) {
  const DisaggRow r{ctx, nnz, cols, coefs, rhs, x, lower, upper};
  const auto [kz, kc] = binary_and_candidate(r);
  if (kz < 0 || kc < 0) return 0;
  const double literal = coefs[kz] > 0 ? 1 - x[cols[kz]] : x[cols[kz]];
  if (!(x[cols[kc]] > literal * upper[cols[kc]] + tol)) return 0;

  int result = 0;
  for (int k = 0; k < nnz; ++k) {
    const int j = cols[k];
    const double a = coefs[k];
    if (k == kz || !(a > 0) || !(upper[j] < kBoundLimit) || link_cut_used(ctx, j)) continue;
    if (!(x[j] <= upper[j]) || !(x[j] > literal * upper[j] + tol / a)) continue;
    if (!row_proves_cut(r, k, kz)) continue;
    result = add_link_cut(ctx, max_cuts, j, cols[kz], coefs[kz] > 0, upper[j], cut_count);
    if (result != 1) continue;
    link_cut_mark(ctx, j);
    if (flag_cut) flag_last_cut(ctx);
    if (violation_sum) *violation_sum += (x[j] - literal * upper[j]) / a;
  }
  return result;
}

namespace {

struct ScanRow {
  std::vector<int> cols;
  std::vector<double> coefs;
  bool walked = false;
  int last_add = 0;
  int two_term = 0;
};

// The two-term cut of column j when the point violates its link; the add-cut result, or 0
// when no cut was tried.
int two_term_cut(MipBnbContext *ctx, const SeparationWorkspace &ws, int j, const double *x,
                 double tol, int max_cuts, int *cut_count) {
  if (ws.lower[j] != 0 || link_cut_used(ctx, j)) return 0;
  bool complemented = false;
  const int z = link_upper_binary(ctx, ws, j, &complemented);
  if (z < 0) return 0;
  const double u = sepwork_vub_capacity(ws, j);
  if (!(u < kBoundLimit)) return 0;
  const double literal = complemented ? 1 - x[z] : x[z];
  if (!(x[j] > u * literal + tol)) return 0;
  const int result = add_link_cut(ctx, max_cuts, j, z, complemented, u, cut_count);
  if (result == 1) {
    link_cut_mark(ctx, j);
    link_cut_mark(ctx, z);
  }
  return result;
}

// Step through row r: its non-fixed entries in <= orientation and the two-term cuts.
ScanRow scan_row(MipBnbContext *ctx, const SeparationWorkspace &ws, int r, double orient,
                 const double *x, double tol, int max_cuts, int *cut_count) {
  ScanRow row;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (ws.lower[j] == ws.upper[j]) continue;
    if (ws.lower[j] != 0) return row;
    row.cols.push_back(j);
    row.coefs.push_back(orient * rows->value[p]);
    if (bnb_int_index(ctx, j) >= 0 && ws.upper[j] == 1) continue;
    const int result = two_term_cut(ctx, ws, j, x, tol, max_cuts, cut_count);
    if (result == 0) continue;
    row.last_add = result;
    if (result != 1) return row;
    ++row.two_term;
  }
  row.walked = true;
  return row;
}

constexpr double kLeastGroupValue = 1e-4;
constexpr double kRoomMargin = 0.0001;

// A group of a switch row's entries linked to one literal.
struct LinkedGroup {
  int literal_col;
  bool complemented;
  std::vector<int> members;  // positions in the row
  double sum_upper = 0, sum_x = 0;
};

struct Candidate {
  int pos;
  float key;
};

void sort_by_column(std::vector<int> *cols, std::vector<double> *coefs) {
  std::vector<std::pair<int, double>> entries;
  for (size_t i = 0; i < cols->size(); ++i) entries.push_back({(*cols)[i], (*coefs)[i]});
  std::sort(entries.begin(), entries.end());
  for (size_t i = 0; i < entries.size(); ++i) {
    (*cols)[i] = entries[i].first;
    (*coefs)[i] = entries[i].second;
  }
}

// The aggregated cut of a switch row sum a_k x_k + b z <= R with R = max(b, 0) and every other
// coefficient positive, so that it reads sum a_k x_k <= |b| l_b: for a group g of entries on
// one literal l and entries C of other groups of bound sum A < |b|,
// sum_g a x + sum_C a x <= (|b| - A) l + A l_b (with l_b off every entry is 0; with l off the
// group is 0 and C gives at most A; with both on the row bounds the sum by |b|). Returns the
// last add-cut result, 0 when no cut was tried.
int aggregated_cuts(MipBnbContext *ctx, const SeparationWorkspace &ws, const ScanRow &row,
                    double rhs, const double *x, double tol, int max_cuts, int *cut_count) {
  const int len = static_cast<int>(row.cols.size());
  int kz = -1, binaries = 0;
  for (int k = 0; k < len; ++k) {
    const int j = row.cols[k];
    if (bnb_int_index(ctx, j) >= 0 && ws.upper[j] == 1) {
      kz = k;
      ++binaries;
    } else if (!(row.coefs[k] > 0)) {
      return 0;
    }
  }
  if (binaries != 1) return 0;
  const double b = row.coefs[kz];
  if (!(std::fabs(rhs - std::max(b, 0.0)) < ctx->settings.zero_tol)) return 0;
  const double size = std::fabs(b);
  const int z = row.cols[kz];
  const double lb = b > 0 ? 1 - x[z] : x[z];

  std::vector<LinkedGroup> groups;
  std::vector<int> group_of(len, -1);
  for (int k = 0; k < len; ++k) {
    const int j = row.cols[k];
    if (k == kz || !(ws.upper[j] < kBoundLimit)) continue;
    bool complemented = false;
    const int y = link_upper_binary(ctx, ws, j, &complemented);
    if (y < 0) continue;
    int at = 0;
    while (at < static_cast<int>(groups.size()) &&
           (groups[at].literal_col != y || groups[at].complemented != complemented))
      ++at;
    if (at == static_cast<int>(groups.size())) groups.push_back({y, complemented, {}, 0, 0});
    group_of[k] = at;
    groups[at].members.push_back(k);
    groups[at].sum_upper += row.coefs[k] * ws.upper[j];
    groups[at].sum_x += row.coefs[k] * x[j];
  }
  std::vector<int> qualifying;
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
    const auto &grp = groups[g];
    const double count = static_cast<double>(grp.members.size());
    if (grp.members.size() >= 2 && grp.sum_x > count * kLeastGroupValue) qualifying.push_back(g);
  }
  std::vector<Candidate> cand;
  for (int k = 0; k < len; ++k) {
    const int j = row.cols[k];
    if (group_of[k] < 0 || !(x[j] > kLeastGroupValue)) continue;
    if (qualifying.size() == 1 && group_of[k] == qualifying[0]) continue;
    cand.push_back({k, static_cast<float>(x[j] / ws.upper[j])});
  }
  std::stable_sort(cand.begin(), cand.end(),
                   [](const Candidate &a, const Candidate &c) { return a.key < c.key; });

  int last = 0;
  for (int g : qualifying) {
    const auto &grp = groups[g];
    if (!(grp.sum_upper > size) || link_cut_used(ctx, grp.literal_col)) continue;
    const double y = grp.complemented ? 1 - x[grp.literal_col] : x[grp.literal_col];
    double taken = 0, taken_x = 0, best = grp.sum_x - size * y;
    std::vector<int> chosen;
    for (auto it = cand.rbegin(); it != cand.rend(); ++it) {
      const int k = it->pos;
      if (group_of[k] == g) continue;
      const double c = row.coefs[k] * ws.upper[row.cols[k]];
      if (!(taken + c < size - kRoomMargin * (size + 1))) continue;
      const double ax = row.coefs[k] * x[row.cols[k]];
      const double v = grp.sum_x + taken_x + ax - (size - taken - c) * y - lb * (taken + c);
      if (!(v > best)) continue;
      taken += c;
      taken_x += ax;
      best = v;
      chosen.push_back(k);
    }
    if (!(best > tol)) continue;
    std::vector<int> cols;
    std::vector<double> coefs;
    double cut_rhs = 0;
    auto add = [&](int j, double a) {
      cols.push_back(j);
      coefs.push_back(a);
    };
    std::vector<int> entries = grp.members;
    entries.insert(entries.end(), chosen.begin(), chosen.end());
    std::sort(entries.begin(), entries.end());
    for (int k : entries) add(row.cols[k], row.coefs[k]);
    const double share = size - taken;
    add(grp.literal_col, grp.complemented ? share : -share);
    if (grp.complemented) cut_rhs += share;
    if (!chosen.empty()) {
      add(z, b > 0 ? taken : -taken);
      if (b > 0) cut_rhs += taken;
    }
    merge_repeated_columns(&cols, &coefs);
    sort_by_column(&cols, &coefs);
    last = divbandb_add_cut(ctx, max_cuts, 1, ctx->settings.zero_tol, cut_rhs,
                            static_cast<int>(cols.size()), cols.data(), coefs.data(), cut_count, 0,
                            nullptr, 0, "DISAGG");
    if (last == 1) link_cut_mark(ctx, grp.literal_col);
    if (last == -1) return last;
  }
  return last;
}

bool one_binary_class(int cls) {
  return cls == kRowBinarySwitch || cls == kRowOneBinaryMixed || cls == kRowBinarySwitchTight ||
         cls == kRowOneBinaryTight || cls == kRowBinarySwitchWeak;
}

}  // namespace

int divbandb_disagg_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, const int *order, int first,
                         int m, int max_cuts, const double *x, double tol, CutStatistics *stats,
                         int *cut_count, int *stop) {
  int result = 0;
  *stop = m;
  if (!ctx->lpdata.row_matrix || !ws->row_rhs) return 0;
  try {
    for (int p = first; p < m; ++p) {
      const int r = order ? order[p] : p;
      const int sense = ctx->lpdata.row_sense[r];
      if (sense == kSenseFree) continue;
      const double orient = sense == kSenseLess ? 1 : -1;
      const ScanRow row = scan_row(ctx, *ws, r, orient, x, tol, max_cuts, cut_count);
      result += row.two_term;
      if (stats) stats->disagg_cuts += row.two_term;
      if (!row.walked) {
        if (row.last_add == -1) {
          *stop = p;
          return result;
        }
        continue;
      }
      const int cls = static_cast<size_t>(r) < ctx->lpdata.row_class.size()
                          ? static_cast<unsigned char>(ctx->lpdata.row_class[r])
                          : 0;
      if (!one_binary_class(cls)) {
        *stop = p;
        return result;
      }
      const double rhs = orient * ws->row_rhs[r];
      if (cls == kRowOneBinaryMixed || ws->row_used[r] ||
          (cls == kRowOneBinaryTight && !(std::fabs(ws->row_rhs[r]) < ctx->settings.zero_tol)))
        continue;
      const int before = *cut_count;
      int last = 0;
      if (cls == kRowBinarySwitchWeak)
        last = aggregated_cuts(ctx, *ws, row, rhs, x, tol, max_cuts, cut_count);
      if (*cut_count == before && last != -1)
        last = divbandb_disagg_row_cut(ctx, max_cuts, static_cast<int>(row.cols.size()),
                                       row.cols.data(), row.coefs.data(), rhs, x, ws->lower,
                                       ws->upper, nullptr, cut_count, tol, 0);
      if (last == 1) {
        ++result;
        ws->row_used[r] = 1;
        if (stats) stats->disagg_cuts += static_cast<uint32_t>(*cut_count - before);
      } else if (last == -1) {
        *stop = p;
        return result;
      }
    }
  } catch (const std::bad_alloc &) {
    return result;
  }
  return result;
}

int divbandb_disagg_run(const MipView &view, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  const int before = *c.round_cuts;
  int stop = 0;
  divbandb_disagg_cuts(view.records, c.ws, c.scratch->disagg_order.data(), 0, c.scratch->m, *c.room,
                       c.x, c.sep_tol, c.stats, c.round_cuts, &stop);
  call.disagg_cuts = *c.round_cuts - before;
  return 0;
}
