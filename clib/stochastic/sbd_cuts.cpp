// The small machinery of block Benders decomposition: one block's cut from its solution
// (optimality, feasibility and ray cuts), the cut stores in which cuts wait for the master, the
// nodes of the two-level tree, and the pool of candidate first-stage solutions an integer master
// supplies.
//
// A block i optimal at the master's point x̄ with duals π gives the optimality cut
// theta_i >= Q - π' T_i (x - x̄), stored as π' T_i x + theta_i >= Q + π' T_i x̄; a block
// infeasible at x̄ gives, from its phase-1 optimum w > 0 and duals σ, the feasibility cut
// σ' T_i x >= w + σ' T_i x̄. A feasibility cut whose coefficients all vanish cannot be met by
// any master point: the model is infeasible.
#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/sbd.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

int master_columns(const SbdWork *w) {
  return spex_sbd_block(w->sd, 0, 0).cols;
}

// The block's row duals π, solving it again at the master's point when they are not current.
int current_duals(SbdWork *w, SbdNode *node) {
  if (node->flags & kSbdNodeHasDuals) return 0;
  ZK_CALL(spex_sbd_load_node_model(w, node));
  ZK_CALL(spex_sbd_set_node_rhs(w, node));
  return spex_sbd_solve_node(w, node);
}

// cut.coef = T_i' π over the master's columns.
int cut_coefficients(SbdWork *w, SbdNode *node, SbdCut *cut) {
  ZK_CALL(current_duals(w, node));
  std::fill(cut->coef.begin(), cut->coef.end(), 0.0);
  const StageBlock &t = spex_sbd_block(w->sd, node->id, 0);
  for (int c = 0; c < t.cols; ++c)
    for (int k = t.col_start[c]; k < t.col_start[c + 1]; ++k)
      cut->coef[c] += node->duals[t.nz_row[k]] * t.values[k];
  return 0;
}

// The block's dual objective at its own right-hand side and bounds (the constant of a ray cut).
double dual_constant(SbdWork *w, const SbdNode *node) {
  const StageBlock &b = spex_sbd_block(w->sd, node->id, node->id);
  double value = 0;
  for (int r = 0; r < b.rows; ++r) value += node->duals[r] * b.rhs[r];
  for (int j = 0; j < b.cols; ++j) {
    if (node->col_status[j] == -1) value += node->reduced_costs[j] * b.lower[j];
    if (node->col_status[j] == -2) value += node->reduced_costs[j] * b.upper[j];
  }
  return value;
}

int objective_constant(SbdWork *w, SbdNode *node, double *value) {
  if (!(node->flags & kSbdNodeCurrent)) {
    const int rc = spex_sbd_get_node_solution(w, node);
    if (rc != 0) {
      *value = kInf;
      return rc;
    }
  }
  *value = node->objective;
  return 0;
}

// Coefficients and constant of the node's cut into `cut`: the dual constant for a homogenized
// model, the objective otherwise.
int compute_cut(SbdWork *w, SbdNode *node, SbdCut *cut, bool homogenized) {
  ZK_CALL(cut_coefficients(w, node, cut));
  if (homogenized) {
    cut->value = dual_constant(w, node);
    return 0;
  }
  return objective_constant(w, node, &cut->value);
}

void reset_cut(SbdCut *cut, int width) {
  cut->coef.assign(static_cast<size_t>(width), 0.0);
  cut->value = 0;
  cut->flags = 0;
}

void invalidate_upper(SbdNode *node) {
  node->flags &= ~kSbdNodeUpperValid;
  node->upper_value = kInf;
}

bool in_phase1(const SbdNode *node) {
  return node->model && (node->model->flags & kSbdModelPhase1);
}

bool homogenized(const SbdNode *node) {
  return node->model && (node->model->flags & kSbdModelHomogenized);
}

// The ray evaluation of a feasible homogenized block: its duals give the cut
// theta_i >= π'(b - T_i x) + the bound terms, valid for every master point by weak duality, so
// it is always made (a bounded block along an improving master ray is no proof of an unbounded
// model: the cut bounds the master instead); then the block at the master's point, which is
// infeasible there (a feasibility cut in cut_b) or gives nothing more.
int homogenized_block_cut(SbdWork *w, SbdNode *node) {
  ZK_CALL(compute_cut(w, node, &node->cut_a, true));
  invalidate_upper(node);
  node->cut_a.flags |= kSbdCutReady | kSbdCutFinal;
  ZK_CALL(spex_sbd_restore_node_model(w, node));
  ZK_CALL(spex_sbd_set_node_rhs(w, node));
  ZK_CALL(spex_sbd_solve_node(w, node));
  if (node->status != kSbdOptimal)
    return node->status == kSbdUnbounded ? ZKERR_STOC_NODE_UNBOUNDED : 0;
  if (!in_phase1(node)) return 0;
  ZK_CALL(compute_cut(w, node, &node->cut_b, false));
  invalidate_upper(node);
  node->cut_b.flags |= kSbdCutReady | kSbdCutFeasibility;
  return 0;
}

// The optimality cut of a block optimal at the master's point, unless the master's theta value
// already covers the block's cost.
int optimality_cut(SbdWork *w, SbdNode *node) {
  SbdNode *master = node->parent;
  if (!(master->flags & kSbdNodeHasPrimal)) ZK_CALL(spex_sbd_solve_node(w, master));
  if (master->primal.empty()) return ZKERR_INTERNAL_ERROR;
  const int rc = objective_constant(w, master, &master->upper_value);
  if (rc != 0) return rc;
  double q = 0;
  ZK_CALL(objective_constant(w, node, &q));
  if (std::fabs(q - node->upper_value) > kSbdZero) return ZKERR_INTERNAL_ERROR;
  const int index = node->id - 1;
  if (master->theta_active[static_cast<size_t>(index)]) {
    const double theta = master->primal[static_cast<size_t>(master_columns(w) + index)];
    const double margin = 0.25 * w->state.rel_tol * std::max(std::fabs(theta), 1.0);
    if (q <= theta + margin) return 0;
  }
  ZK_CALL(compute_cut(w, node, &node->cut_a, false));
  node->cut_a.flags |= kSbdCutReady;
  return 0;
}

}  // namespace

int spex_sbd_block_cut(SbdWork *w, SbdNode *node) {
  if (!w || !node || !w->sd) return ZKERR_STOC_NOT_LOADED;
  if (!w->sd->owner_model) return ZKERR_INTERNAL_ERROR;
  SbdNode *master = node->parent;
  if (!master) return ZKERR_INTERNAL_ERROR;
  if (master->children.empty()) return ZKERR_STOC_NOT_LOADED;
  if (node->id - 1 >= static_cast<int>(master->children.size())) return ZKERR_INTERNAL_ERROR;
  const int width = master_columns(w);
  reset_cut(&node->cut_a, width);
  reset_cut(&node->cut_b, width);
  ZK_CALL(spex_sbd_solve_node(w, node));
  switch (node->status) {
    case kSbdOptimal:
      break;
    case kSbdInfeasible:
    case 6:
      return ZKERR_INTERNAL_ERROR;
    case kSbdUnbounded:
      return master->status == kSbdOptimal ? ZKERR_STOC_NODE_UNBOUNDED : ZKERR_INTERNAL_ERROR;
    default:
      return 0;
  }
  const bool homog = homogenized(node);
  if (in_phase1(node)) {
    ZK_CALL(compute_cut(w, node, &node->cut_a, homog));
    invalidate_upper(node);
    node->cut_a.flags |= kSbdCutReady | kSbdCutFeasibility | (homog ? kSbdCutFinal : 0);
    return 0;
  }
  if (homog) return homogenized_block_cut(w, node);
  return optimality_cut(w, node);
}

int spex_sbd_store_cut(SbdWork *w, SbdNode *master, SbdCut *cut, int block_index) {
  if (master->primal.empty() || !(master->flags & kSbdNodeSolved) || !master->cut_store)
    return ZKERR_INTERNAL_ERROR;
  const int c0 = master_columns(w);
  int kept = 0;
  for (int j = 0; j < c0; ++j)
    if (std::fabs(cut->coef[j]) > kSbdZero) ++kept;
  int error = 0;
  auto row = spex_sbd_cutstore_create(kept + 1, 1, &error);
  if (error) return error;
  double rhs = cut->value;
  for (int j = 0; j < c0; ++j) {
    if (std::fabs(cut->coef[j]) <= kSbdZero) continue;
    row->col_index[row->nonzeros] = j;
    row->value[row->nonzeros++] = cut->coef[j];
    if (!(cut->flags & kSbdCutFinal)) rhs += master->primal[j] * cut->coef[j];
  }
  if (!(cut->flags & kSbdCutFinal)) cut->value = rhs;
  if (block_index >= 0) {
    row->col_index[row->nonzeros] = c0 + block_index;
    row->value[row->nonzeros++] = 1.0;
  } else if (row->nonzeros == 0 && rhs > w->sd->decomp_feastol) {
    // 0 >= rhs > 0: the block is infeasible whatever the master decides.
    w->state.infeasible = true;
    return 0;
  }
  row->row_start[1] = row->nonzeros;
  row->rhs[0] = rhs;
  row->type[0] = 'G';
  row->block[0] = block_index;
  row->row_flags[0] = static_cast<int>(master->flags);
  row->rows = 1;
  return spex_sbd_cutstore_append(master->cut_store.get(), *row);
}

std::unique_ptr<SbdCutStore> spex_sbd_cutstore_create(int nz_cap, int row_cap, int *error) {
  *error = 0;
  if (nz_cap <= 0 || row_cap <= 0) {
    *error = ZKERR_ERROR_IN_INPUT;
    return nullptr;
  }
  auto store = std::make_unique<SbdCutStore>();
  store->nz_cap = nz_cap;
  store->row_cap = row_cap;
  store->row_start.assign(static_cast<size_t>(row_cap) + 1, 0);
  store->col_index.assign(static_cast<size_t>(nz_cap), 0);
  store->value.assign(static_cast<size_t>(nz_cap), 0.0);
  store->rhs.assign(static_cast<size_t>(row_cap), 0.0);
  store->type.assign(static_cast<size_t>(row_cap), 'G');
  store->block.assign(static_cast<size_t>(row_cap), 0);
  store->row_flags.assign(static_cast<size_t>(row_cap), 0);
  return store;
}

int spex_sbd_cutstore_append(SbdCutStore *dest, const SbdCutStore &source) {
  const int rows = dest->rows + source.rows, nonzeros = dest->nonzeros + source.nonzeros;
  const int row_need = static_cast<int>((source.rows + dest->rows) * 1.2);
  const int nz_need = static_cast<int>((source.nonzeros + dest->nonzeros) * 1.2);
  // Rows without entries are allowed: only a store without rows is no input.
  if (row_need <= 0) return ZKERR_ERROR_IN_INPUT;
  if (dest->nz_cap < nz_need) {
    dest->nz_cap = nz_need;
    dest->col_index.resize(static_cast<size_t>(nz_need));
    dest->value.resize(static_cast<size_t>(nz_need));
  }
  if (dest->row_cap < row_need) {
    dest->row_cap = row_need;
    dest->row_start.resize(static_cast<size_t>(row_need) + 1);
    dest->rhs.resize(static_cast<size_t>(row_need));
    dest->type.resize(static_cast<size_t>(row_need), 'G');
    dest->block.resize(static_cast<size_t>(row_need));
    dest->row_flags.resize(static_cast<size_t>(row_need));
  }
  int nz = dest->nonzeros, r = dest->rows;
  for (int i = 0; i < source.rows; ++i, ++r) {
    dest->type[r] = source.type[i];
    dest->rhs[r] = source.rhs[i];
    dest->block[r] = source.block[i];
    dest->row_flags[r] = source.row_flags[i];
    dest->row_start[r] = nz;
    for (int k = source.row_start[i]; k < source.row_start[i + 1]; ++k, ++nz) {
      dest->col_index[nz] = source.col_index[k];
      dest->value[nz] = source.value[k];
    }
  }
  dest->row_start[r] = nz;
  if (r != rows || nz != nonzeros) return ZKERR_INTERNAL_ERROR;
  dest->rows = rows;
  dest->nonzeros = nonzeros;
  return 0;
}

void spex_sbd_cutstore_clear(SbdCutStore *store) {
  store->rows = 0;
  store->nonzeros = 0;
}

std::unique_ptr<SbdNode> spex_sbd_create_node(int id, int children, int *error) {
  *error = 0;
  auto node = std::make_unique<SbdNode>();
  node->id = id;
  if (children <= 0) return node;
  node->theta_active.assign(static_cast<size_t>(children), 0);
  node->cut_store = spex_sbd_cutstore_create(1, 1, error);
  for (int k = 1; k <= children && *error == 0; ++k) {
    node->children.push_back(spex_sbd_create_node(k, 0, error));
    node->children.back()->parent = node.get();
  }
  return node;
}

std::unique_ptr<SbdCandidatePool> spex_sbd_pool_create(int capacity, int width, int *error) {
  *error = 0;
  if (width <= 0) {
    *error = ZKERR_ERROR_IN_INPUT;
    return nullptr;
  }
  auto pool = std::make_unique<SbdCandidatePool>();
  pool->capacity = capacity;
  pool->width = width;
  pool->entries.assign(static_cast<size_t>(capacity), std::vector<double>());
  pool->status.assign(static_cast<size_t>(capacity), kSbdUnknown);
  pool->objective.assign(static_cast<size_t>(capacity), 0.0);
  return pool;
}

void spex_sbd_pool_push(SbdCandidatePool *pool, int count, const double *values, double objective,
                        int status) {
  if (pool->top >= pool->capacity - 1) return;
  const size_t k = static_cast<size_t>(++pool->top);
  pool->status[k] = status;
  pool->objective[k] = objective;
  pool->entries[k].assign(values, values + std::min(count, pool->width));
}

void spex_sbd_pool_pop(SbdCandidatePool *pool, std::vector<double> *values, double *objective,
                       int *status) {
  if (pool->top < 0) {
    *status = kSbdUnknown;
    return;
  }
  const size_t k = static_cast<size_t>(pool->top--);
  *status = pool->status[k];
  *objective = pool->objective[k];
  *values = pool->entries[k];
}
