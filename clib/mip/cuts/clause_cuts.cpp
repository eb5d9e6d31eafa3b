// Clause cuts: the three-literal clauses with one singleton column, the families of shared
// literals gathered around a hub column, and the two cut forms.
//
// Why the cuts hold. Take a family of k literals of which every pair shares a gathered clause
// whose third literal is a singleton. At an integer point with t of the k literals off, every
// pair of them is off together and its clause's singleton must hold: the singletons sum to at
// least t (t - 1) / 2. Then d (k - t) + t (t - 1) / 2 - (d k - d (d + 1) / 2) =
// (t - d) (t - d - 1) / 2 >= 0 for every whole d, which is the weighted form; d = 1 is the unit
// form. Both need every pair covered, so a family is used only when its clauses cover every pair
// of its literals.
#include "mip/cuts/clause_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/clique_rows.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"

namespace {

// A clause lists three literals (j + 1 for x_j, -(j + 1) for 1 - x_j).
constexpr int kClauseSize = 3;

struct ClauseCut {
  int nnz = 0;
  double rhs = 0;
};

class ClauseSeparator {
 public:
  ClauseSeparator(MipBnbContext *ctx, SeparationWorkspace *ws, double min_violation, double *coefs,
                  int *cols, const double *x, int *marks, int *lists)
      : ctx_(ctx),
        ws_(ws),
        min_violation_(min_violation),
        coefs_(coefs),
        cols_(cols),
        x_(x),
        n_(ctx->lpdata.col_count),
        m_(ctx->lpdata.row_count),
        pos_count_(marks),
        neg_count_(marks + n_),
        clause_mark_(marks + 2 * n_),
        gathered_(marks + 2 * n_ + m_),
        hub_count_(lists),
        family_(lists + n_),
        clauses_(lists + 2 * n_),
        position_(ws->col_scratch) {}

  int run(int *cut_count, int room);

 private:
  int code_of(int r, int j, double a) const {
    const int o = -ctx_->lpdata.row_sense[r];
    return o * a > 0 ? j + 1 : -(j + 1);
  }
  static int column_of(int code) { return std::abs(code) - 1; }
  double value(int code) const {
    const int j = column_of(code);
    return code > 0 ? x_[j] : 1 - x_[j];
  }
  bool is_singleton(int j) const { return clique_column_length(ctx_, j) == 1; }
  bool is_shared(int code) const {
    const int j = column_of(code);
    return (code > 0 ? pos_count_[j] : neg_count_[j]) >= 2;
  }
  bool is_candidate(int r) const;
  void clause_codes(int r, int *codes) const;
  bool qualifies(int r) const;
  void gather(int r);
  void visit_clauses(int j);
  bool covers_every_pair() const;
  bool is_regular() const;
  double singleton_total(int code) const;
  void drop_weak_literals(double *s, double *singleton_sum);
  bool form_cut(double d, double rhs, ClauseCut *cut);
  bool cutgen_clause_family(int hub, ClauseCut *cut);
  void release_family();

  MipBnbContext *ctx_;
  SeparationWorkspace *ws_;
  double min_violation_;
  double *coefs_;
  int *cols_;
  const double *x_;
  int n_, m_;
  int *pos_count_, *neg_count_, *clause_mark_, *gathered_;
  int *hub_count_, *family_, *clauses_;
  int *position_;
  int clause_count_ = 0, family_count_ = 0, gathered_count_ = 0;
  double singleton_sum_ = 0;
};

bool ClauseSeparator::is_candidate(int r) const {
  const BbLpData &lp = ctx_->lpdata;
  const int cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls != kRowSetCovering && cls != kRowMixed && cls != kRowSetCoveringReversed &&
      cls != kRowIntegerManyContinuous)
    return false;
  const int sigma = lp.row_sense[r];
  if ((sigma != kSenseLess && sigma != kSenseGreater) || !(lp.row_flags[r] & kRowIntegralCoefs))
    return false;
  const SparseMatrix *rows = lp.row_matrix;
  if (rows->start[r + 1] - rows->start[r] != kClauseSize) return false;
  int complements = 0, singletons = 0;
  bool ok = true;
  clique_for_row(ctx_, r, [&](int j, double a) {
    const double oa = -sigma * a;
    if (bnb_int_index(ctx_, j) < 0 || ws_->lower[j] != 0 || ws_->upper[j] != 1 ||
        std::fabs(oa) != 1)
      ok = false;
    if (oa < 0) ++complements;
    if (is_singleton(j)) ++singletons;
  });
  const double e = -sigma * ws_->row_rhs[r] + complements;
  return ok && singletons == 1 && std::fabs(e - 1) <= ctx_->settings.zero_tol;
}

void ClauseSeparator::clause_codes(int r, int *codes) const {
  int t = 0;
  clique_for_row(ctx_, r, [&](int j, double a) { codes[t++] = code_of(r, j, a); });
}

// Each literal shared (or on the singleton), and each listed one with its listed orientation.
bool ClauseSeparator::qualifies(int r) const {
  int codes[kClauseSize];
  clause_codes(r, codes);
  for (int code : codes) {
    const int j = column_of(code);
    if (is_singleton(j)) continue;
    if (!is_shared(code)) return false;
    if (position_[j] != 0 && family_[position_[j] - 1] != code) return false;
  }
  return true;
}

void ClauseSeparator::gather(int r) {
  int codes[kClauseSize];
  clause_codes(r, codes);
  for (int code : codes) {
    const int j = column_of(code);
    if (is_singleton(j)) {
      singleton_sum_ += value(code);
      continue;
    }
    ++hub_count_[j];
    if (position_[j] == 0) {
      family_[family_count_++] = code;
      position_[j] = family_count_;
    }
  }
  clause_mark_[r] += 2 * m_;
  gathered_[gathered_count_++] = r;
}

// Gathers the qualifying clauses of column j that are candidates and not yet gathered.
void ClauseSeparator::visit_clauses(int j) {
  clique_for_column(ctx_, j, [&](int r, double a) {
    if (r >= m_ || clause_mark_[r] != 1 || !qualifies(r)) return;
    if (family_count_ == 0) {
      family_[family_count_++] = code_of(r, j, a);
      position_[j] = 1;
    }
    gather(r);
  });
}

// Whether the gathered clauses give every pair of listed literals a clause of its own.
bool ClauseSeparator::covers_every_pair() const {
  std::vector<int64_t> pairs;
  for (int t = 0; t < gathered_count_; ++t) {
    int codes[kClauseSize], listed[2], c = 0;
    clause_codes(gathered_[t], codes);
    for (int code : codes)
      if (!is_singleton(column_of(code)) && c < 2) listed[c++] = position_[column_of(code)];
    if (c != 2) return false;
    const int64_t lo = std::min(listed[0], listed[1]), hi = std::max(listed[0], listed[1]);
    pairs.push_back(lo * (static_cast<int64_t>(n_) + 1) + hi);
  }
  std::sort(pairs.begin(), pairs.end());
  const auto distinct = std::unique(pairs.begin(), pairs.end()) - pairs.begin();
  const int64_t k = family_count_;
  return distinct == k * (k - 1) / 2;
}

bool ClauseSeparator::is_regular() const {
  const int h = hub_count_[column_of(family_[0])];
  if (family_count_ != h + 1) return false;
  for (int p = 1; p < family_count_; ++p)
    if (hub_count_[column_of(family_[p])] != h) return false;
  return covers_every_pair();
}

// The singleton values of the gathered, not excluded clauses of the literal's column.
double ClauseSeparator::singleton_total(int code) const {
  double total = 0;
  clique_for_column(ctx_, column_of(code), [&](int r, double) {
    if (r >= m_ || clause_mark_[r] <= 1) return;
    int codes[kClauseSize];
    clause_codes(r, codes);
    for (int c : codes)
      if (is_singleton(column_of(c))) total += value(c);
  });
  return total;
}

// Drops the listed literals worth less than the singletons of their clauses, excluding those
// clauses: the rest still meet pairwise in clauses that stay.
void ClauseSeparator::drop_weak_literals(double *s, double *singleton_sum) {
  int kept = 0;
  for (int p = 0; p < family_count_; ++p) {
    const int code = family_[p];
    const double total = singleton_total(code);
    if (value(code) < total) {
      clique_for_column(ctx_, column_of(code), [&](int r, double) {
        if (r < m_ && clause_mark_[r] > 1) clause_mark_[r] = -1;
      });
      *s -= 1 - value(code);
      *singleton_sum -= total;
      position_[column_of(code)] = 0;
      continue;
    }
    family_[kept++] = code;
    position_[column_of(code)] = kept;
  }
  family_count_ = kept;
}

// d (listed literals) + (singleton literals) >= rhs, written in the columns and sorted; true when
// violated by more than the minimum violation (per unit of d).
bool ClauseSeparator::form_cut(double d, double rhs, ClauseCut *cut) {
  std::vector<std::pair<int, double>> terms;
  auto add = [&](int code, double c) {
    if (code > 0) {
      terms.push_back({column_of(code), c});
    } else {
      terms.push_back({column_of(code), -c});
      rhs -= c;
    }
  };
  for (int p = 0; p < family_count_; ++p) add(family_[p], d);
  for (int t = 0; t < gathered_count_; ++t) {
    const int r = gathered_[t];
    if (clause_mark_[r] <= 1) continue;
    int codes[kClauseSize];
    clause_codes(r, codes);
    for (int c : codes)
      if (is_singleton(column_of(c))) add(c, 1);
  }
  std::sort(terms.begin(), terms.end());
  double lhs = 0;
  for (size_t t = 0; t < terms.size(); ++t) {
    cols_[t] = terms[t].first;
    coefs_[t] = terms[t].second;
    lhs += coefs_[t] * x_[cols_[t]];
  }
  cut->nnz = static_cast<int>(terms.size());
  cut->rhs = rhs;
  if (!((rhs - lhs) / d > min_violation_)) return false;
  for (int t = 0; t < gathered_count_; ++t)
    if (clause_mark_[gathered_[t]] > 1) ws_->row_used[gathered_[t]] = 1;
  return true;
}

void ClauseSeparator::release_family() {
  for (int t = 0; t < gathered_count_; ++t) clause_mark_[gathered_[t]] = -1;
  for (int p = 0; p < family_count_; ++p) position_[column_of(family_[p])] = 0;
  family_count_ = gathered_count_ = 0;
  singleton_sum_ = 0;
}

bool ClauseSeparator::cutgen_clause_family(int hub, ClauseCut *cut) {
  visit_clauses(hub);
  bool found = false;
  if (gathered_count_ >= 2) {
    for (int p = 1; p < family_count_; ++p) visit_clauses(column_of(family_[p]));
    if (is_regular()) {
      double s = 0;
      for (int p = 0; p < family_count_; ++p) s += 1 - value(family_[p]);
      const double d = std::floor(s), v = std::fabs(s - std::round(s));
      const double k = family_count_;
      if (d > 0 && v / d > min_violation_) {
        found = form_cut(d, d * k - d * (d + 1) / 2, cut);
      } else {
        double singleton_sum = singleton_sum_;
        drop_weak_literals(&s, &singleton_sum);
        if (family_count_ >= 2 && singleton_sum < s - min_violation_)
          found = form_cut(1, family_count_ - 1, cut);
      }
    }
  }
  release_family();
  return found;
}

int ClauseSeparator::run(int *cut_count, int room) {
  std::fill(pos_count_, pos_count_ + 2 * n_, 0);
  std::fill(clause_mark_, clause_mark_ + m_, 0);
  std::fill(hub_count_, hub_count_ + n_, 0);
  for (int r = 0; r < m_; ++r) {
    if (!is_candidate(r)) continue;
    int codes[kClauseSize];
    clause_codes(r, codes);
    for (int code : codes)
      if (!is_singleton(column_of(code))) ++(code > 0 ? pos_count_ : neg_count_)[column_of(code)];
    clause_mark_[r] = 1;
    clauses_[clause_count_++] = r;
  }
  int added = 0;
  if (clause_count_ > 2) {
    for (int j = 0; j < n_; ++j) {
      if (hub_count_[j] != 0 || (pos_count_[j] < 2 && neg_count_[j] < 2)) continue;
      ClauseCut cut;
      if (!cutgen_clause_family(j, &cut)) continue;
      if (divbandb_add_cut(ctx_, room, -1, ctx_->settings.zero_tol, cut.rhs, cut.nnz, cols_, coefs_,
                           cut_count, 0, nullptr, 0, "GLB") != 1)
        break;
      ++added;
    }
  }
  for (int t = 0; t < clause_count_; ++t) clause_mark_[clauses_[t]] = 0;
  return added;
}

}  // namespace

int cutgen_clause_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, int *cut_count, int room,
                       double min_violation, double *coefs, int *cols, const double *x, int *marks,
                       int marks_capacity, int *lists, int lists_capacity) {
  const long long n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  if (marks_capacity < 2 * n + 2 * m || lists_capacity < m + 2 * n || !ctx->lpdata.row_matrix ||
      !ctx->lpdata.col_matrix || ctx->lpdata.row_class.empty())
    return 0;
  ClauseSeparator separator(ctx, ws, min_violation, coefs, cols, x, marks, lists);
  return separator.run(cut_count, room);
}

int cutgen_clause_run(const MipView &view, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  SeparationScratch *s = c.scratch;
  const int before = *c.round_cuts;
  if (cutgen_clause_cuts(view.records, c.ws, c.round_cuts, *c.room, c.sep_tol,
                         s->clique_coefs.data(), s->clique_cols.data(), c.x, s->clause_marks.data(),
                         static_cast<int>(s->clause_marks.size()), s->clause_lists.data(),
                         static_cast<int>(s->clause_lists.size())) != 0)
    c.stats->gub_cuts += *c.round_cuts - before;
  return 0;
}
