// The advanced basis of the implicit deterministic equivalent: each node's columns and rows take
// the statuses that the first scenario through the node left in its wait-and-see solve, and the
// count of basic statuses is then brought to the equivalent's row count by moving row slacks in
// or out of the basis, last stages first.
#include <vector>

#include "core/error_path.h"
#include "dispatch/basis_install.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr int kUnfilled = -99;
constexpr int kBasicSlack = 9;
constexpr int kAtLower = -1;

bool is_basic(int status) {
  return status >= 0;
}

struct AdvancedBasis {
  StocData *sd = nullptr;
  int stages = 0, scenarios = 0, nodes = 0, cols = 0, rows = 0, n = 0, m = 0;
  std::vector<int> status;  // the equivalent's columns, then its rows
  int basic = 0;
};

int read_sizes(AdvancedBasis *a) {
  StocData *sd = a->sd;
  ZK_CALL(spex_get_info(sd, ZK_IINFO_STOC_NUM_STAGES, -1, &a->stages));
  ZK_CALL(spex_get_info(sd, 2220, -1, &a->scenarios));
  ZK_CALL(spex_get_info(sd, 2223, -1, &a->nodes));
  ZK_CALL(spex_get_info(sd, 2230, -1, &a->cols));
  ZK_CALL(spex_get_info(sd, 2232, -1, &a->rows));
  a->n = sd->owner_model->num_cols;
  a->m = sd->owner_model->num_rows;
  const size_t expected = static_cast<size_t>(a->scenarios) * static_cast<size_t>(a->n + a->m);
  if (sd->solve.scen_basis.size() != expected) return ZKERR_INTERNAL_ERROR;
  a->status.assign(static_cast<size_t>(a->cols + a->rows), kUnfilled);
  return 0;
}

// Copies `count` statuses from `from` into the still unfilled entries at `to`.
void fill_unfilled(AdvancedBasis *a, int to, const int *from, int count) {
  for (int k = 0; k < count; ++k) {
    int &entry = a->status[static_cast<size_t>(to + k)];
    if (entry != kUnfilled) continue;
    entry = from[k];
    if (is_basic(entry)) ++a->basic;
  }
}

// Every scenario's path, root first: the node's unfilled columns and rows take the scenario's
// statuses of the stage's core columns and rows.
int copy_scenario_statuses(AdvancedBasis *a) {
  StocData *sd = a->sd;
  const StocStructure &s = sd->structure;
  const std::vector<int> &store = sd->solve.scen_basis;
  std::vector<int> path(static_cast<size_t>(a->stages));
  for (int k = 0; k < a->scenarios; ++k) {
    int length = 0;
    ZK_CALL(spex_node_list_by_scenario(&sd->structure, &sd->event_tree, k, path.data(), &length));
    const int *col_status = store.data() + static_cast<size_t>(k) * static_cast<size_t>(a->n);
    const int *row_status = store.data() + static_cast<size_t>(a->scenarios) * a->n +
                            static_cast<size_t>(k) * static_cast<size_t>(a->m);
    for (int i = length - 1; i >= 0; --i) {
      const int u = path[static_cast<size_t>(i)];
      int t = 0, first_col = 0, first_row = 0;
      ZK_CALL(spex_stage_of_node(&sd->event_tree, u, &t));
      ZK_CALL(spex_node_col_offset(sd, u, &first_col));
      ZK_CALL(spex_node_first_row(sd, u, &first_row));
      fill_unfilled(a, first_col, col_status + s.col_stage_start[t], s.cols_in_stage[t]);
      fill_unfilled(a, a->cols + first_row, row_status + s.row_stage_start[t], s.rows_in_stage[t]);
    }
  }
  for (int entry : a->status)
    if (entry == kUnfilled) return ZKERR_INTERNAL_ERROR;
  return 0;
}

// One walk over the nodes of stages T-1 down to `last_stage`: in each node one row slack whose
// basic state is `from_basic` changes state, at the position that succeeded in the previous
// node of the stage when it can. Stops when the count of basic statuses is the row count.
// *changed tells whether any row changed.
int walk_rows(AdvancedBasis *a, bool from_basic, int last_stage, bool *changed) {
  StocData *sd = a->sd;
  const StocStructure &s = sd->structure;
  *changed = false;
  for (int t = a->stages - 1; t >= last_stage && a->basic != a->rows; --t) {
    int position = -1;
    bool found_any = false;
    for (int v = 0; v < a->nodes && a->basic != a->rows; ++v) {
      int stage = 0, first_row = 0;
      ZK_CALL(spex_stage_of_node(&sd->event_tree, v, &stage));
      if (stage != t) continue;
      ZK_CALL(spex_node_first_row(sd, v, &first_row));
      int *row = a->status.data() + a->cols + first_row;
      const int count = s.rows_in_stage[t];
      int pick = position >= 0 && position < count && is_basic(row[position]) == from_basic
                     ? position
                     : -1;
      for (int k = 0; pick < 0 && k < count; ++k) {
        if (row[k] == kUnfilled) return ZKERR_INTERNAL_ERROR;
        if (is_basic(row[k]) == from_basic) pick = k;
      }
      if (pick < 0) continue;
      row[pick] = from_basic ? kAtLower : kBasicSlack;
      a->basic += from_basic ? -1 : 1;
      position = pick;
      found_any = *changed = true;
    }
    if (!found_any)
      spex_log(sd, 4, "\n***Warning: search for nonbasic slack failed in deteqi (stage: %d)\n", t);
  }
  return 0;
}

// Too few basic statuses: slacks of the later stages' rows become basic. Too many (the root's
// statuses come from the first scenario alone, the leaves' from their own): basic slacks
// leave the basis, the root's rows last.
int balance(AdvancedBasis *a) {
  bool changed = true;
  while (a->basic < a->rows && changed) ZK_CALL(walk_rows(a, false, 1, &changed));
  changed = true;
  while (a->basic > a->rows && changed) ZK_CALL(walk_rows(a, true, 0, &changed));
  return 0;
}

void load(AdvancedBasis *a, SolverModel *deteq) {
  const int rc = load_install_basis(deteq, a->status.data(), a->status.data() + a->cols);
  spex_log(a->sd, 2,
           rc == 0 ? "\nLoaded advanced basis (deteqi) ...\n"
                   : "\nFailed to load advanced basis (deteqi) ...\n");
}

}  // namespace

int spex_deteq_advanced_basis(StocData *sd) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (sd->owner_model->lp_params->solver_restart != 0) return 0;
  SolverModel *deteq = sd->deteq_models[kDeteqImplicit];
  if (!deteq) return ZKERR_NULL_POINTER;
  const StocStructure &s = sd->structure;
  if (sd->solve.scen_basis.empty() || s.row_stage_start.empty() || s.col_stage_start.empty())
    return ZKERR_INFO_NOT_AVAILABLE;
  AdvancedBasis a;
  a.sd = sd;
  int rc = read_sizes(&a);
  if (rc == 0) rc = copy_scenario_statuses(&a);
  if (rc == 0) rc = balance(&a);
  if (rc == 0) load(&a, deteq);
  return a.basic != a.rows ? ZKERR_INTERNAL_ERROR : rc;
}
