// The implicit deterministic equivalent of a matrix core: one copy of a stage's columns and
// rows per node of the tree, the nodes in stage order and within a stage in index order (node
// v's first column and row are information items 2228 and 2229). Node v's rows hold, for every
// node u on its path to the root, the core block of v's row stage and u's column stage in u's
// columns; its columns cost p(v) times the stage's costs. All scenarios through a node share
// its columns, so non-anticipativity holds without rows of its own.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/error_path.h"
#include "model/callback_dispatch.h"
#include "model/load_linear.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

int block_index(int row_stage, int col_stage) {
  return row_stage * (row_stage + 1) / 2 + col_stage;
}

// The equivalent as it grows: its entries as (column, row, value), the data of its columns and
// rows in their order.
struct Implicit : DeteqMatrix {
  int cols = 0;  // of the whole equivalent
};

// Makes every node of v's path current (v first); the path, v first, goes to *path.
int load_path(StocData *sd, int v, std::vector<int> *path, double *p) {
  path->clear();
  for (int u = v; u >= 0; u = sd->event_tree.parent_node[u]) path->push_back(u);
  ZK_CALL(spex_load_node_outcomes(&sd->structure, &sd->event_tree, v, p));
  for (size_t i = 1; i < path->size(); ++i)
    ZK_CALL(spex_load_node_outcomes(&sd->structure, &sd->event_tree, (*path)[i], nullptr));
  return 0;
}

void append_node_data(const StageBlock &d, double p, Implicit *e) {
  for (double c : d.cost) e->cost.push_back(p * c);
  e->lower.insert(e->lower.end(), d.lower.begin(), d.lower.end());
  e->upper.insert(e->upper.end(), d.upper.begin(), d.upper.end());
  for (int k = 0; k < d.cols; ++k)
    e->col_types.push_back(d.col_types.empty() ? 'C' : d.col_types[k]);
  e->rhs.insert(e->rhs.end(), d.rhs.begin(), d.rhs.end());
  e->row_types.append(d.row_types.begin(), d.row_types.end());
}

void append_names(const StocStructure &s, int stage, int v, DeteqNames *names) {
  const SolverModel *core = s.core_copy;
  if (!core->conname_text || !core->varname_text) return;
  const int first_row = s.row_stage_start[stage], first_col = s.col_stage_start[stage];
  for (int i = first_row; i < first_row + s.rows_in_stage[stage]; ++i)
    names->rows.push_back(
        spex_deteq_name(core->conname_text + core->conname_offsets[i], "_ND%06d", v));
  for (int j = first_col; j < first_col + s.cols_in_stage[stage]; ++j)
    names->cols.push_back(
        spex_deteq_name(core->varname_text + core->varname_offsets[j], "_ND%06d", v));
}

int add_node(StocData *sd, int v, Implicit *e, DeteqNames *names, SolverModel *target) {
  const StocStructure &s = sd->structure;
  int stage = -1, first_row = 0;
  ZK_CALL(spex_stage_of_node(&sd->event_tree, v, &stage));
  ZK_CALL(spex_node_first_row(sd, v, &first_row));
  std::vector<int> path;
  double p = 0;
  ZK_CALL(load_path(sd, v, &path, &p));
  const size_t entries_before = e->entries.size();
  for (int u : path) {
    int u_stage = -1, first_col = 0;
    ZK_CALL(spex_stage_of_node(&sd->event_tree, u, &u_stage));
    ZK_CALL(spex_node_col_offset(sd, u, &first_col));
    const StageBlock &b = s.blocks[block_index(stage, u_stage)];
    for (int j = 0; j < b.cols && !b.col_start.empty(); ++j)
      for (int k = b.col_start[j]; k < b.col_start[j + 1]; ++k)
        e->entries.emplace_back(first_col + j, first_row + b.nz_row[k], b.values[k]);
  }
  append_node_data(s.blocks[block_index(stage, stage)], v == 0 ? 1.0 : p, e);
  if (names->wanted) append_names(s, stage, v, names);
  spex_log(sd, 20, "\ndeteqi has %d cons, %d vars, %d (+%d) nonzs after node %d at stage %d,",
           static_cast<int>(e->rhs.size()), e->cols, static_cast<int>(e->entries.size()),
           static_cast<int>(e->entries.size() - entries_before), v, stage);
  if (callback_dispatch(target, sd->build_start, -1, kLocDeteqStep, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}

}  // namespace

int spex_build_deteqi(StocData *sd, DeteqNames *names, SolverModel *target) {
  const StocStructure &s = sd->structure;
  spex_log(sd, 1, "\nBuilding implicit deterministic equivalent (deteqi)...  ");
  if (s.flags & kStocCoreIsInstructions) return ZKERR_NOT_SUPPORTED;
  int nodes = 0, rows = 0, cols = 0;
  ZK_CALL(spex_get_info(sd, 2223, -1, &nodes));
  ZK_CALL(spex_get_info(sd, 2232, -1, &rows));
  ZK_CALL(spex_get_info(sd, 2230, -1, &cols));
  Implicit e;
  e.cols = cols;
  for (int v = 0; v < nodes; ++v) ZK_CALL(add_node(sd, v, &e, names, target));
  if (static_cast<int>(e.rhs.size()) != rows || static_cast<int>(e.cost.size()) != cols)
    return ZKERR_INTERNAL_ERROR;
  return spex_deteq_load_matrix(&e, s.objective_sense, s.objective_constant, target);
}
