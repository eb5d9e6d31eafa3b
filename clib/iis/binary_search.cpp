// The row passes of the binary search filters: each test relaxes a whole half of a candidate set
// and asks whether the sub-model stays infeasible, so that a half not needed is dropped in one
// solve. The depth-first search (method 4) bisects one candidate set and collects the rows found
// needed; the generalized search (method 3) keeps groups of rows, each known to hold a needed row,
// and narrows the largest one at a time. Rows dropped for good stay relaxed; the rows found are
// left enforced for the bound and sufficiency passes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "iis/iis_work.h"
#include "model/query_solution.h"
#include "zunka.h"

namespace {

// Rows by descending index, the order in which the searches walk and split their sets.
using RowSet = std::set<int, std::greater<int>>;

int progress(SolverModel *model, IisWork *work, int force) {
  const IisResult *iis = model->iis_result;
  if (!iis) return ZKERR_USER_INTERRUPT;
  return iis_progress_code(
      iisius_print_progress(model, work, -1, work->m - iis->num_dropped_rows - iis->num_iis_rows,
                            work->n - iis->num_iis_bnds - iis->num_dropped_bnds, force));
}

int open_search(SolverModel *model, IisWork *work) {
  work->phase = 1;
  work->line_count = 0;
  work->tag = "BF";
  model->iis_result->num_iis_rows = 0;
  return progress(model, work, 1);
}

// Splits `t` by walk position: even positions to `even`, odd ones to `odd`.
void split(const RowSet &t, RowSet *odd, RowSet *even) {
  odd->clear();
  even->clear();
  int position = 0;
  for (int r : t) (position++ % 2 == 0 ? even : odd)->insert(r);
}

int switch_rows(SolverModel *model, IisWork *work, const RowSet &rows, bool relax) {
  for (int r : rows) {
    const int rc = relax ? iisius_relax_row(model, work, r) : iisius_enforce_row(model, work, r);
    if (rc != 0) return rc;
  }
  return 0;
}

// Rows dropped for good: they stay relaxed.
void drop_rows(IisResult *iis, const RowSet &rows, RowSet *from) {
  for (int r : rows) {
    from->erase(r);
    ++iis->num_dropped_rows;
    --iis->num_active;
  }
}

// Under norm 1 a test that stays infeasible ends at an optimum of the elastic model whose dual
// proves the infeasibility: a row priced 0 there can go without losing it. Other norms leave
// an infeasible sub-model, whose prices prove nothing; an integer solve leaves none (the prices
// the model holds then are those of an earlier continuous solve).
int sensitivity_drop(SolverModel *model, IisWork *work, const std::vector<RowSet *> &sets) {
  if (work->norm != 1 || work->is_mip || !work->use_sfilter || work->m <= 0) return 0;
  std::vector<double> y(static_cast<size_t>(work->aug_m));
  if (query_dual_solution(model, y.data()) != 0) return 0;
  bool any_priced = false;
  for (int i = 0; i < work->m; ++i) any_priced = any_priced || std::fabs(y[i]) > work->feas_tol;
  if (!any_priced) return 0;
  IisResult *iis = model->iis_result;
  for (int i = 0; i < work->m; ++i) {
    if (std::fabs(y[i]) > work->feas_tol) continue;
    for (RowSet *set : sets) {
      if (!set->count(i)) continue;
      if (iisius_relax_row(model, work, i) != 0) return ZKERR_INTERNAL_ERROR;
      set->erase(i);
      ++iis->num_dropped_rows;
      --iis->num_active;
      break;
    }
  }
  return 0;
}

void set_result(IisResult *iis, const RowSet &rows) {
  iis->num_iis_rows = 0;
  for (int r : rows) iis->rows[iis->num_iis_rows++] = r;
}

}  // namespace

int iisius_depth_first_search(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  RowSet t, t1, t2, m_set, d0;
  for (int i = 0; i < work->m; ++i) t.insert(i);
  int rc = open_search(model, work);
  if (rc != 0) return rc;
  int verdict = 0;
  // Whether t is known to hold a row that the enforced rows need: after a test made feasible by
  // relaxing it, and still after dropping a half that was not needed. Rows taken over from the
  // set-aside ones are not known to, so a lone one of them is tested before it joins the result.
  bool needed_inside = false;
  for (;;) {
    if ((rc = progress(model, work, 0)) != 0) return rc;
    if (verdict == 0) sensitivity_drop(model, work, {&m_set, &t, &d0});
    if (t.size() < 2) {
      if (t.size() == 1 && needed_inside) {
        d0.insert(*t.begin());
        t.clear();
      }
      if (t.empty()) {
        t.swap(m_set);
        needed_inside = false;
        iis->num_iis_rows = static_cast<int>(d0.size());
      }
      if (t.empty()) break;  // every row not dropped is in the result
    }
    split(t, &t1, &t2);
    if ((rc = switch_rows(model, work, t2, true)) != 0) return rc;
    if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
    if (verdict == 0) {
      drop_rows(iis, t2, &t);
    } else {
      for (int r : t1) {
        t.erase(r);
        m_set.insert(r);
      }
      if ((rc = switch_rows(model, work, t2, false)) != 0) return rc;
      needed_inside = true;
    }
  }
  if ((rc = progress(model, work, 1)) != 0) return rc;
  set_result(iis, d0);
  iis->num_active -= iis->num_iis_rows;
  return 0;
}

namespace {

// The rows of `t1` that the feasible solution of a test violates (their elastic columns carry a
// value), or, when none does, its first row.
int violated_rows(SolverModel *model, IisWork *work, const RowSet &t1, RowSet *v) {
  std::vector<double> x(static_cast<size_t>(work->aug_n));
  if (iisius_query_point(model, *work, x.data()) != 0) return ZKERR_INTERNAL_ERROR;
  v->clear();
  for (int r : t1) {
    double value = std::fabs(x[work->elastic_cols[r]]);
    auto it = std::lower_bound(work->eq_rows.begin(), work->eq_rows.end(), r);
    if (value <= work->feas_tol && it != work->eq_rows.end() && *it == r)
      value = std::fabs(x[work->elastic_cols[work->m + (it - work->eq_rows.begin())]]);
    if (value > work->feas_tol) v->insert(r);
  }
  if (v->empty() && !t1.empty()) v->insert(*t1.begin());
  return 0;
}

}  // namespace

int iisius_generalized_search(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  std::vector<RowSet> groups(1);
  RowSet m_set, t1, t2, v;
  for (int i = 0; i < work->m; ++i) groups[0].insert(i);
  int rc = open_search(model, work);
  if (rc != 0) return rc;
  int verdict = 0;
  for (;;) {
    if ((rc = progress(model, work, 0)) != 0) return rc;
    if (verdict == 0) {
      std::vector<RowSet *> sets = {&m_set};
      for (RowSet &group : groups) sets.push_back(&group);
      sensitivity_drop(model, work, sets);
    }
    // The largest of the set-aside rows and the groups of two rows or more; ties go to the
    // set-aside rows, then to the older group.
    size_t chosen_size = m_set.size();
    int chosen = m_set.empty() ? -2 : -1;
    for (size_t k = 0; k < groups.size(); ++k)
      if (groups[k].size() > chosen_size && groups[k].size() > 1) {
        chosen_size = groups[k].size();
        chosen = static_cast<int>(k);
      }
    iis->num_iis_rows = static_cast<int>(groups.size());
    if (chosen_size == 0) break;
    RowSet &t = chosen == -1 ? m_set : groups[static_cast<size_t>(chosen)];
    if (chosen == -1 && chosen_size == 1) {
      t1 = t;
      t2.clear();
    } else {
      split(t, &t1, &t2);
    }
    if ((rc = switch_rows(model, work, t1, true)) != 0) return rc;
    if ((rc = iisius_solve_submodel(model, work, &verdict)) != 0) return rc;
    if (verdict == 0) {
      drop_rows(iis, t1, &t);
      continue;
    }
    if ((rc = violated_rows(model, work, t1, &v)) != 0) return rc;
    if ((rc = switch_rows(model, work, t1, false)) != 0) return rc;
    if (chosen == -1) {
      for (int r : v) m_set.erase(r);
      groups.push_back(v);
    } else {
      for (int r : t)
        if (!v.count(r)) m_set.insert(r);
      t = v;
    }
  }
  if ((rc = progress(model, work, 1)) != 0) return rc;
  iis->num_iis_rows = 0;
  for (const RowSet &group : groups)
    if (!group.empty()) iis->rows[iis->num_iis_rows++] = *group.begin();
  iis->num_active -= iis->num_iis_rows;
  return 0;
}
