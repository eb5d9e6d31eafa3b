// The node models of the nested decomposition: a node's model holds the columns and rows of its
// tree nodes (block by block), its children's theta columns and the cut rows they send. Links to
// the periods before the node's enter its right-hand side, set from its ancestors' decisions
// before each solve. A model that the nodes of a stage share is rewritten for each node, the cut
// rows of the node that leaves it parked aside.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "dispatch/basis_install.h"
#include "dispatch/model_copy.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/modify.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "nlp/nlp_params.h"
#include "stochastic/deteq.h"
#include "stochastic/nbd.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;
constexpr double kCutDropTol = 2.220446049250313e-16;

// Stage blocks are stored as a packed lower triangle, row a starting at a(a + 1) / 2, so this
// holds for a >= b only: block (2, 1) is at 3 + 1 = 4.
int block_index(int a, int b) {
  return (a + a * a) / 2 + b;
}

double infbnd(const StocData *sd) {
  return sd->dou_params[ZK_DPARAM_STOC_INFBND - kStocFirstParamId];
}

// A shared record carries one node's data at a time, so code that reads or edits the solver model
// as node n's checks this first.
bool holds(const NbdNode *n) {
  return n->model && n->model->loaded_node == n->id;
}

// The ancestor of tree node t in period q (t itself in its own period).
int ancestor_in(const StocData *sd, int t, int period_of_t, int q) {
  // Takes one parent step per period: from period 3 to period 1 is two steps. With q at or past
  // t's own period the loop does not run and t comes back.
  for (int p = period_of_t; p > q; --p) t = sd->event_tree.parent_node[static_cast<size_t>(t)];
  return t;
}

// The two vectors run in parallel and their index is the block number b that col_start and
// row_start use; p0 is the node's first period.
struct Layout {
  std::vector<int> tree_nodes, periods;
  int p0 = 0;
};

Layout layout_of(const StocData *sd, const NbdNode *n) {
  Layout l;
  spex_nbd_blocks(sd, n, &l.tree_nodes, &l.periods);
  l.p0 = l.periods.empty() ? 0 : l.periods.front();
  return l;
}

// Model column of column k of period q's block of tree node a within node n's model.
int model_col(const NbdTree *t, const NbdNodeModel &m, int a, int k) {
  // block_of counts blocks within the node that holds tree node a, so m must be that node's model.
  return m.col_start[static_cast<size_t>(t->block_of[static_cast<size_t>(a)])] + k;
}

// A new work model of the record's for a node: the owner's settings and callbacks, quiet.
int new_solver_model(StocData *sd, SolverModel **out) {
  // The owner's print levels are lowered by 1002 and cut off at 0: 1003 becomes 1, and 1002 or
  // less becomes 0.
  const int rc = spex_new_work_model(sd, std::max(0, sd->solve.owner_lp_print - 1002),
                                     std::max(0, sd->solve.owner_mip_print - 1002), out);
  if (*out) spex_detach_work_model(*out);
  return rc;
}

// The node's columns and rows with their data, block by block, from the current stage blocks.
int assemble(StocData *sd, NbdTree *t, NbdNode *n, DeteqMatrix *d) {
  StocStructure &s = sd->structure;
  const NbdNodeModel &m = *n->model;
  const Layout l = layout_of(sd, n);
  const bool successors = m.flags & kNbdModelHasSuccessors;
  const double start_upper = successors ? infbnd(sd) : kInf;
  for (size_t b = 0; b < l.tree_nodes.size(); ++b) {
    const int tn = l.tree_nodes[b], p = l.periods[b];
    double prob = 0;
    // Loads tn's outcomes into the stage blocks that the rest of this pass reads, so it has to
    // come before them.
    ZK_CALL(spex_load_node_outcomes(&s, &sd->event_tree, tn, &prob));
    // Costs are weighed by the probability of tn given the node's first tree node: with 0.5 for
    // the node and 0.125 for tn the weight is 0.25. A node of probability 0 gets zero costs
    // instead of a division by zero.
    const double w = n->prob > 0 ? prob / n->prob : 0;
    // Only links to periods inside the node become matrix entries. Links to earlier periods
    // involve decisions that are fixed for this solve, and rhs_from_ancestor moves them to the
    // right-hand side.
    for (int q = l.p0; q <= p; ++q) {
      const int a = ancestor_in(sd, tn, p, q);
      const StageBlock &blk = s.blocks[static_cast<size_t>(block_index(p, q))];
      for (int k = 0; k < blk.cols && !blk.col_start.empty(); ++k)
        for (int e = blk.col_start[k]; e < blk.col_start[k + 1]; ++e)
          d->entries.emplace_back(model_col(t, m, a, k), m.row_start[b] + blk.nz_row[e],
                                  blk.values[e]);
    }
    const StageBlock &diag = s.blocks[static_cast<size_t>(block_index(p, p))];
    for (int k = 0; k < diag.cols; ++k) {
      // When periods follow, both bounds are clipped to the infinity parameter: with a parameter
      // of 1e6, a free column gets the range -1e6 to 1e6. In a last-stage node only the upper
      // bound is capped, at 1e30.
      double lo = diag.lower[k], up = std::min(start_upper, diag.upper[k]);
      if (successors) {
        up = std::min(up, infbnd(sd));
        lo = std::max(lo, -infbnd(sd));
      }
      d->lower.push_back(lo);
      d->upper.push_back(up);
      // The sense is folded into the costs because a theta column has cost 1 and is held up only
      // by its cuts, which needs a minimization. With sense -1 and weight 0.25, a cost of 5 enters
      // as -1.25.
      d->cost.push_back(s.objective_sense * w * diag.cost[k]);
      d->col_types.push_back(diag.col_types.empty() ? 'C' : diag.col_types[k]);
    }
    d->rhs.insert(d->rhs.end(), diag.rhs.begin(), diag.rhs.end());
    d->row_types.append(diag.row_types.begin(), diag.row_types.end());
  }
  // The entries above were placed with the record's block offsets, so a layout that disagrees with
  // the blocks would put coefficients in the wrong rows and columns.
  if (static_cast<int>(d->cost.size()) != m.core_cols() ||
      static_cast<int>(d->rhs.size()) != m.core_rows())
    return ZKERR_INTERNAL_ERROR;
  return 0;
}

// The node's saved basis as the start of its next solve. A basis the model refuses only costs
// the warm start: the solve then starts from the slacks.
void load_saved_basis(NbdNode *n) {
  SolverModel *m = n->model->solver;
  // The statuses must cover the model exactly as it stands, including thetas, artificials and cut
  // rows. With 10 core rows and 3 parked cuts, a saved basis of 13 rows is passed over here until
  // the cuts are back.
  if (n->col_status.size() != static_cast<size_t>(m->num_cols) ||
      n->row_status.size() != static_cast<size_t>(m->num_rows))
    return;
  load_install_basis(m, n->col_status.data(), n->row_status.data());
}

int free_thetas(NbdNode *n) {
  SolverModel *m = n->model->solver;
  const int C = n->model->core_cols();
  for (int g = 0; g < n->num_groups; ++g) {
    const int col = C + g;
    // A group without a cut stays fixed at 0: a free theta with cost 1 and no row below it would
    // make the model unbounded.
    const double up = n->group_has_cut[g] ? kInf : 0, lo = n->group_has_cut[g] ? -kInf : 0;
    ZK_CALL(modify_upper_bounds(m, 1, &col, &up));
    ZK_CALL(modify_lower_bounds(m, 1, &col, &lo));
  }
  return 0;
}

int build_node_model(StocData *sd, NbdTree *t, NbdNode *n) {
  NbdNodeModel &rec = *n->model;
  int p0 = -1;
  ZK_CALL(spex_nbd_first_period(sd, n, &p0));
  if (p0 < 0) return ZKERR_INTERNAL_ERROR;
  DeteqMatrix d;
  ZK_CALL(assemble(sd, t, n, &d));
  if (!rec.solver) ZK_CALL(new_solver_model(sd, &rec.solver));
  // The objective's constant belongs to the root alone: every node's estimate adds its
  // children's objectives, which would count it once more at every level.
  const double constant =
      n->parent ? 0.0 : sd->structure.objective_sense * sd->structure.objective_constant;
  ZK_CALL(spex_deteq_load_matrix(&d, 1, constant, rec.solver));
  // The thetas are added straight after the core columns so that group g sits at C + g. They start
  // fixed at 0 and are opened by the group's first cut.
  if (n->num_groups > 0) {
    std::vector<double> cost(static_cast<size_t>(n->num_groups), 1.0), zero(cost.size(), 0.0);
    ZK_CALL(t->edits->add_cols(rec.solver, n->num_groups, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, cost.data(), zero.data(), zero.data()));
  }
  rec.flags |= kNbdModelBuilt;
  // The phase-1 form comes after the thetas, since its artificials follow them, and before the
  // basis, whose column count includes the artificials if it was saved in that form.
  if (n->flags & kNbdNodePhase1) ZK_CALL(spex_nbd_enter_phase1(t, n));
  if (n->flags & kNbdNodeHasBasis) load_saved_basis(n);
  return 0;
}

// Rewrites a shared model's costs, bounds and coefficients for node n (its layout is the
// stage's). A deterministic stage keeps its data but for costs that differ between nodes.
int load_shared_model(StocData *sd, NbdTree *t, NbdNode *n) {
  NbdNodeModel &rec = *n->model;
  // The form belongs to the node that used the model last. It must go before the costs are
  // written, because leaving it afterwards would bring back the costs kept aside for that node.
  if (rec.flags & kNbdModelPhase1) ZK_CALL(spex_nbd_leave_phase1(t, n));
  const bool deterministic = rec.flags & kNbdModelDeterministic;
  if (!deterministic || (rec.flags & kNbdModelObjPerNode)) {
    DeteqMatrix d;
    ZK_CALL(assemble(sd, t, n, &d));
    const int C = rec.core_cols();
    std::vector<int> cols(static_cast<size_t>(C));
    for (int j = 0; j < C; ++j) cols[j] = j;
    SolverModel *m = rec.solver;
    ZK_CALL(modify_objective(m, C, cols.data(), d.cost.data()));
    // A deterministic stage that gets here differs in its costs only. The assembled right-hand
    // side is not used in either case: the model keeps the former node's until spex_nbd_update_rhs
    // runs for n.
    if (!deterministic) {
      ZK_CALL(modify_upper_bounds(m, C, cols.data(), d.upper.data()));
      ZK_CALL(modify_lower_bounds(m, C, cols.data(), d.lower.data()));
      for (const auto &[col, row, value] : d.entries)
        ZK_CALL(modify_set_coefficient(m, row, col, value));
    }
  }
  if (n->flags & kNbdNodePhase1) ZK_CALL(spex_nbd_enter_phase1(t, n));
  if (n->flags & kNbdNodeHasBasis) load_saved_basis(n);
  return 0;
}

// One ancestor's share of node n's right-hand side: minus the links of n's rows to the
// ancestor's decisions x, and, for the parent, the rows' own right-hand sides.
int rhs_from_ancestor(StocData *sd, NbdTree *t, NbdNode *n, const NbdNode *anc, double *r) {
  StocStructure &s = sd->structure;
  const Layout l = layout_of(sd, n);
  int pa = 0;
  ZK_CALL(spex_nbd_first_period(sd, anc, &pa));
  const NbdNodeModel &am = *anc->model;
  for (size_t b = 0; b < l.tree_nodes.size(); ++b) {
    const int tn = l.tree_nodes[b], p = l.periods[b];
    ZK_CALL(spex_load_node_outcomes(&s, &sd->event_tree, tn, nullptr));
    double *rows = r + n->model->row_start[b];
    // Covers every period the ancestor spans, since a row can link to more than the period just
    // before it. With a link of 2 and a decision of 3, a row's own value of 10 ends as 10 - 6 = 4.
    for (int q = pa + anc->num_periods - 1; q >= pa; --q) {
      const int a = ancestor_in(sd, tn, p, q);
      spex_stage_block_axpy(&s, anc->primal.data() + model_col(t, am, a, 0), -1.0, p, q, rows);
    }
    // The caller runs this once per ancestor, so the rows' own values are tied to one of them, the
    // parent; otherwise they would be counted once per level.
    if (anc == n->parent) {
      const StageBlock &diag = s.blocks[static_cast<size_t>(block_index(p, p))];
      for (int i = 0; i < diag.rows; ++i) rows[i] += diag.rhs[i];
    }
  }
  return 0;
}

}  // namespace

// A shared model must be free of the former node's cut rows before this is called for another
// node: they are not removed here, and spex_nbd_restore_cuts adds rows only to a model with just
// its core rows.
int spex_nbd_prepare(StocData *sd, NbdTree *t, NbdNode *n) {
  NbdNodeModel &rec = *n->model;
  if (!(rec.flags & kNbdModelBuilt)) {
    ZK_CALL(build_node_model(sd, t, n));
  } else if (rec.loaded_node != n->id && (rec.flags & kNbdModelShared)) {
    ZK_CALL(load_shared_model(sd, t, n));
  }
  rec.loaded_node = n->id;
  if (n->flags & kNbdNodeCutsParked) {
    ZK_CALL(spex_nbd_restore_cuts(t, n));
    // The attempt made while loading the node's data fails on the row count if the basis includes
    // cut rows, so it is repeated now that they are back.
    if (n->flags & kNbdNodeHasBasis) load_saved_basis(n);
  }
  return 0;
}

int spex_nbd_update_rhs(StocData *sd, NbdTree *t, NbdNode *n) {
  if (!holds(n)) return ZKERR_INTERNAL_ERROR;
  const int R = n->model->core_rows();
  std::vector<double> r(static_cast<size_t>(R), 0.0);
  // For a node without a parent this loop does not run and the right-hand side would become all
  // zeros, so the function is meant for nodes below the root.
  for (NbdNode *a = n->parent; a; a = a->parent) {
    // Either flag is enough. After a new cut kNbdNodeHasPrimal is off, but kNbdNodeSolved and the
    // primal values remain, and descendants go on using them.
    if (!(a->flags & (kNbdNodeSolved | kNbdNodeHasPrimal))) {
      int status = 0;
      ZK_CALL(spex_nbd_refresh(sd, t, a, &status));
    }
    if (a->primal.empty()) return ZKERR_INTERNAL_ERROR;
    ZK_CALL(rhs_from_ancestor(sd, t, n, a, r.data()));
  }
  std::vector<int> rows(static_cast<size_t>(R));
  for (int i = 0; i < R; ++i) rows[i] = i;
  ZK_CALL(modify_rhs(n->model->solver, R, rows.data(), r.data()));
  // The stored solution belongs to the old right-hand side. The saved basis is kept, as the
  // model's shape has not changed and it can still start the next solve.
  n->primal.clear();
  n->dual.clear();
  n->flags &= ~(kNbdNodeHasDuals | kNbdNodeHasPrimal | kNbdNodeCurrent | kNbdNodeUpperValid |
                kNbdNodeSolved);
  return 0;
}

int spex_nbd_cut_contribution(StocData *sd, NbdTree *t, NbdNode *c, NbdNode *parent, NbdCut *cut) {
  StocStructure &s = sd->structure;
  const bool phase1 = holds(c) && (c->model->flags & kNbdModelPhase1);
  // An optimality cut bounds an expectation, so a child of probability 0.1 under a parent of 0.4
  // counts with 0.25. A phase-1 objective measures infeasibility and is taken whole.
  const double a = phase1 ? 1.0 : c->prob / parent->prob;
  int status = 0;
  if (!(c->flags & kNbdNodeHasDuals)) ZK_CALL(spex_nbd_refresh(sd, t, c, &status));
  if (!(c->flags & kNbdNodeCurrent)) ZK_CALL(spex_nbd_refresh(sd, t, c, &status));
  if (c->dual.empty()) return ZKERR_INTERNAL_ERROR;
  const Layout l = layout_of(sd, c);
  int pp = 0;
  ZK_CALL(spex_nbd_first_period(sd, parent, &pp));
  const NbdNodeModel &pm = *parent->model;
  for (size_t b = 0; b < l.tree_nodes.size(); ++b) {
    const int tn = l.tree_nodes[b], p = l.periods[b];
    ZK_CALL(spex_load_node_outcomes(&s, &sd->event_tree, tn, nullptr));
    const double *y = c->dual.data() + c->model->row_start[b];
    // Visits the periods from the parent's first up to the child's first. Every block of the child
    // is checked, as its later periods may link to the parent too. A weight of 0.25, a dual of 2
    // and a link of 3 add 1.5 to the coefficient.
    for (int q = pp; q < l.p0; ++q) {
      const int anc = ancestor_in(sd, tn, p, q);
      const StageBlock &blk = s.blocks[static_cast<size_t>(block_index(p, q))];
      double *coef = cut->coef.data() + model_col(t, pm, anc, 0);
      for (int k = 0; k < blk.cols && !blk.col_start.empty(); ++k)
        for (int e = blk.col_start[k]; e < blk.col_start[k + 1]; ++e)
          coef[k] += a * y[blk.nz_row[e]] * blk.values[e];
    }
  }
  // Holds only the child's value at the parent's current decisions; spex_nbd_add_cut adds the
  // coefficients times those decisions.
  cut->rhs += a * c->objective;
  return 0;
}

int spex_nbd_add_cut(NbdTree *t, NbdNode *n, const NbdCut &cut, int group) {
  NbdNodeModel &rec = *n->model;
  // The cut is anchored at the node's stored primal values, and its row goes into the model as it
  // is now, so both must belong to this node.
  if (n->primal.empty() || !(n->flags & kNbdNodeSolved) || !(rec.flags & kNbdModelBuilt) ||
      ((n->flags & kNbdNodeParksCuts) && (n->flags & kNbdNodeCutsParked)) || !holds(n))
    return ZKERR_INTERNAL_ERROR;
  const int C = rec.core_cols();
  std::vector<int> cols;
  std::vector<double> values;
  double rhs = cut.rhs;
  // Moves the anchor point to the right-hand side. With coefficient 1.5, current value 4 and a
  // child share of 2 the row is theta + 1.5 x >= 8, which gives theta >= 2 at x = 4 and 0.5 at x =
  // 5. A dropped coefficient is left out of both sides.
  for (int j = 0; j < C; ++j)
    if (std::fabs(cut.coef[j]) > kCutDropTol) {
      cols.push_back(j);
      values.push_back(cut.coef[j]);
      rhs += cut.coef[j] * n->primal[j];
    }
  SolverModel *m = rec.solver;
  if (group >= 0) {
    cols.push_back(C + group);
    values.push_back(1.0);
    if (!n->group_has_cut[group]) {
      const int col = C + group;
      const double up = kInf, lo = -kInf;
      ZK_CALL(modify_upper_bounds(m, 1, &col, &up));
      ZK_CALL(modify_lower_bounds(m, 1, &col, &lo));
      n->group_has_cut[group] = 1;
    }
  }
  // A cut without entries (all its coefficients dropped) is a row without entries: 0 >= rhs.
  const int begins[2] = {0, static_cast<int>(cols.size())};
  ZK_CALL(t->edits->add_rows(m, 1, "G", nullptr, cols.empty() ? nullptr : begins, values.data(),
                             cols.data(), &rhs));
  // The copy is made at once, so parking only has to delete rows. row_start opens with 0 and gains
  // the running entry count per cut, in the order of the model's rows.
  NbdCutStore &store = n->cuts;
  if (store.row_start.empty()) store.row_start.push_back(0);
  store.cols.insert(store.cols.end(), cols.begin(), cols.end());
  store.values.insert(store.values.end(), values.begin(), values.end());
  store.row_start.push_back(static_cast<int>(store.cols.size()));
  store.rhs.push_back(rhs);
  ++n->num_cut_rows;
  // The extra row outdates the duals and the basis. The primal vector and kNbdNodeSolved stay, so
  // cuts for other groups can be added at the same point before the next solve.
  n->dual.clear();
  n->col_status.clear();
  n->row_status.clear();
  n->flags &= ~(kNbdNodeHasBasis | kNbdNodeHasDuals | kNbdNodeHasPrimal | kNbdNodeCurrent);
  n->flags |= kNbdNodeNewCuts;
  return 0;
}

int spex_nbd_park_cuts(NbdTree *t, NbdNode *n) {
  if (!holds(n)) return ZKERR_INTERNAL_ERROR;
  if (n->num_cut_rows == 0) return 0;
  SolverModel *m = n->model->solver;
  const int R = n->model->core_rows();
  // Set before the row count is looked at, so that cuts already out of the model are also marked
  // for restoring.
  n->flags |= kNbdNodeCutsParked;
  if (m->num_rows == R) return 0;
  // The deletion goes by position: with 10 core rows and 3 cuts it takes rows 10 to 12. Any other
  // row count means the rows past the core are not just this node's cuts.
  if (m->num_rows != R + n->num_cut_rows) return ZKERR_INTERNAL_ERROR;
  std::vector<int> rows(static_cast<size_t>(n->num_cut_rows));
  for (int i = 0; i < n->num_cut_rows; ++i) rows[i] = R + i;
  ZK_CALL(t->edits->delete_rows(m, n->num_cut_rows, rows.data()));
  const int C = n->model->core_cols();
  // The next node may have no cuts, and then nothing resets its thetas when it is loaded; one left
  // free would have no row to bound it.
  for (int g = 0; g < n->num_groups; ++g) {
    const int col = C + g;
    const double zero = 0;
    ZK_CALL(modify_lower_bounds(m, 1, &col, &zero));
    ZK_CALL(modify_upper_bounds(m, 1, &col, &zero));
  }
  return 0;
}

int spex_nbd_restore_cuts(NbdTree *t, NbdNode *n) {
  if (!(n->flags & kNbdNodeCutsParked)) return ZKERR_INTERNAL_ERROR;
  const NbdCutStore &store = n->cuts;
  SolverModel *m = n->model->solver;
  // Rows are added only if they are out of the model; if they are still there, just the theta
  // bounds and the flag are set.
  if (m->num_rows == n->model->core_rows() && n->num_cut_rows > 0) {
    const std::string types(static_cast<size_t>(n->num_cut_rows), 'G');
    const int *begins = store.cols.empty() ? nullptr : store.row_start.data();
    ZK_CALL(t->edits->add_rows(m, n->num_cut_rows, types.c_str(), nullptr, begins,
                               store.values.data(), store.cols.data(), store.rhs.data()));
  }
  ZK_CALL(free_thetas(n));
  n->flags &= ~kNbdNodeCutsParked;
  return 0;
}

int spex_nbd_share_basis(NbdNode *n) {
  NbdNode *m = n->next;
  // Sharing is optional, so each unmet condition answers 0. Phase-1 artificials or cut rows would
  // give this basis a shape that a freshly built neighbour does not have.
  if (!m || !n->model || (n->model->flags & kNbdModelPhase1) || !(n->flags & kNbdNodeHasBasis) ||
      n->num_cut_rows > 0)
    return 0;
  // Nodes that share one record stop here, since the model is already built; the basis passes only
  // between nodes with their own models, and build_node_model then loads it.
  if ((m->flags & kNbdNodeHasBasis) || !m->model || (m->model->flags & kNbdModelBuilt) ||
      m->num_cut_rows > 0)
    return 0;
  if (m->model->core_cols() + m->num_groups != n->model->core_cols() + n->num_groups ||
      m->model->core_rows() != n->model->core_rows())
    return 0;
  const size_t K = static_cast<size_t>(n->model->core_cols() + n->num_groups);
  const size_t R = static_cast<size_t>(n->model->core_rows());
  if (n->col_status.size() < K || n->row_status.size() < R) return 0;
  m->col_status.assign(n->col_status.begin(), n->col_status.begin() + static_cast<long>(K));
  m->row_status.assign(n->row_status.begin(), n->row_status.begin() + static_cast<long>(R));
  m->flags |= kNbdNodeHasBasis;
  return 0;
}
