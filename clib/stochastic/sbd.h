// Block Benders decomposition of a one-scenario stochastic model whose stage 0 links the other
// stages (the blocks): the solve (sbd_solve.cpp), the node models with their status recovery
// (sbd_node_models.cpp), the cuts, cut stores, tree nodes and candidate pool (sbd_cuts.cpp), and
// the solve of a deterministic model by its stages with the copy of the solution back
// (sbd_stages.cpp). Notes in sbd.md.
#ifndef STOCHASTIC_SBD_H
#define STOCHASTIC_SBD_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MipModelEdits;
struct SolverModel;
struct StageBlock;
struct StocData;

// Bits of SbdNode::flags.
constexpr uint32_t kSbdNodePhase1 = 0x4;
constexpr uint32_t kSbdNodeHasBasis = 0x80;
constexpr uint32_t kSbdNodeHasDuals = 0x100;
constexpr uint32_t kSbdNodeHasPrimal = 0x200;
constexpr uint32_t kSbdNodeCurrent = 0x400;
constexpr uint32_t kSbdNodeUpperValid = 0x800;
constexpr uint32_t kSbdNodeSolved = 0x1000;
constexpr uint32_t kSbdNodeNewCuts = 0x2000;
constexpr uint32_t kSbdNodeUnchanged = 0x10000;
constexpr uint32_t kSbdNodeThetaOpen = 0x400000;
constexpr uint32_t kSbdNodeCandidate = 0x2000000;

// Bits of SbdNodeModel::flags.
constexpr uint32_t kSbdModelLoaded = 0x2;
constexpr uint32_t kSbdModelPhase1 = 0x8;
constexpr uint32_t kSbdModelHomogenized = 0x10;
constexpr uint32_t kSbdModelStatusUnknown = 0x800000;

// Bits of SbdCut::flags.
constexpr uint32_t kSbdCutFeasibility = 0x8;
constexpr uint32_t kSbdCutFinal = 0x10;
constexpr uint32_t kSbdCutReady = 0x4000;

// Node statuses.
constexpr int kSbdOptimal = 0;
constexpr int kSbdInfeasible = 3;
constexpr int kSbdUnbounded = 4;
constexpr int kSbdCandidateSolved = 5;
constexpr int kSbdUnknown = 12;

// Block index of the objective-cut row in a cut store.
constexpr int kSbdObjectiveCutBlock = -99;
// Coefficients of this magnitude or less are dropped from cuts.
constexpr double kSbdZero = 2.220446049250313e-16;
// An argument of sbd_optimize_node that keeps the model's value.
constexpr int kSbdKeep = -98765432;

// The block model of a node. The model is a working model of the solve (out of the
// environment's list), deleted with the record.
struct SbdNodeModel {
  int id = 0;
  uint32_t flags = 0;
  SolverModel *model = nullptr;
  std::vector<double> saved_objective;  // every column's cost while in phase-1 form
  ~SbdNodeModel();
};

// One cut of a block over the master's columns.
struct SbdCut {
  double value = 0;
  std::vector<double> coef;
  uint32_t flags = 0;
};

// Cut rows in compressed row form, with their capacities.
struct SbdCutStore {
  std::vector<int> row_start;  // row_cap + 1
  std::vector<int> col_index;  // nz_cap
  std::vector<double> value;   // nz_cap
  std::vector<double> rhs;     // row_cap
  std::string type;            // row_cap
  std::vector<int> block;      // row_cap
  std::vector<int> row_flags;  // row_cap
  int rows = 0;
  int nonzeros = 0;
  int row_cap = 0;
  int nz_cap = 0;
};

// The stack of candidate first-stage solutions an integer master hands over.
struct SbdCandidatePool {
  std::vector<std::vector<double>> entries;
  std::vector<int> status;
  std::vector<double> objective;
  int top = -1;
  int capacity = 0;
  int width = 0;  // values held per entry (the master's columns)
};

// A node of the two-level tree: the root holds the master, each child one block.
struct SbdNode {
  int id = 0;
  uint32_t flags = 0;
  int cut_rows = 0;
  std::unique_ptr<SbdCutStore> cut_store;  // root
  SbdCut cut_a, cut_b;                     // blocks
  std::unique_ptr<SbdCandidatePool> pool;  // root, when candidates are enabled
  std::unique_ptr<SbdNodeModel> model;
  std::vector<std::unique_ptr<SbdNode>> children;
  SbdNode *parent = nullptr;
  std::vector<int> theta_active;  // root
  std::vector<int> col_status, row_status;
  double primal_change = 0;
  double objective = 0;
  double ray_cost = 0;
  double upper_value = 1e30;
  double lower_value = -1e30;
  std::vector<double> primal, duals, ray, reduced_costs;
  int status = kSbdUnknown;
  int solve_count = 0;
};

// Progress of one solve.
struct SbdState {
  int opt_cuts = 0;
  int feas_cuts = 0;
  int pass = 0;
  int log_rows = 0;
  double rel_tol = 0;
  double abs_tol = 0;
  double abs_gap = 0;
  double rel_gap = 0;
  std::unique_ptr<SbdNode> root;
  // Set when a block yields a feasibility cut without coefficients whose right-hand side is
  // positive: no master point makes that block feasible.
  bool infeasible = false;
};

// The work of one solve. Owns the tree and with it every block model.
struct SbdWork {
  StocData *sd = nullptr;
  const MipModelEdits *edits = nullptr;
  std::vector<int> col_list;  // the identity
  std::vector<int> row_list;
  std::vector<double> rhs_work;
  SbdState state;
  std::unique_ptr<SbdCutStore> obj_cut;
  int obj_cut_marker = -99;
  double solve_start = 0;
  long long iterations_at_start = 0;
  int print_lp = 0, print_mip = 0;  // the sub-solves' print levels
};

// The solve (sbd_solve.cpp). *status (may be null) gets 12 when the solve ended early, 3 when
// it proved the model infeasible, otherwise the master's status. 2309 without record; 2015
// without owner; 2329 for an infeasible master; 2328 for an unbounded block; 2331; 2016 / 2017
// when ZK_IPARAM_STOC_ITER_LIM / ZK_DPARAM_STOC_TIME_LIM ran out between passes; 2023 when the
// progress callback stops it; the codes of the node solves and model changes.
int spex_solve_block_benders(StocData *sd, int *status, const MipModelEdits &edits);

// Node models (sbd_node_models.cpp).
int spex_sbd_load_node_model(SbdWork *w, SbdNode *node);
int spex_sbd_set_node_rhs(SbdWork *w, SbdNode *node);
int spex_sbd_solve_node(SbdWork *w, SbdNode *node);
int spex_sbd_restore_node_model(SbdWork *w, SbdNode *node);
int spex_sbd_homogenize(SbdWork *w, SbdNode *node);
int spex_sbd_get_node_solution(SbdWork *w, SbdNode *node);
// One solve of the node's model with scale, presolve level, optimality and pivot zero
// tolerance set for it (kSbdKeep, or a negative value, keeps the model's): the model's
// parameters are the same afterwards on every path.
int spex_sbd_optimize_node(SbdWork *w, SbdNode *node, int method, int presolve, int scale,
                           double opt_tol, double piv_tol);
int spex_sbd_power_solve(SbdWork *w, SbdNode *node);
// The stage block (row stage, column stage) of the record.
const StageBlock &spex_sbd_block(const StocData *sd, int row_stage, int col_stage);
bool spex_sbd_integer_master(const SbdWork *w, const SbdNode *node);

// Cuts, stores, nodes, pool (sbd_cuts.cpp).
int spex_sbd_block_cut(SbdWork *w, SbdNode *node);
int spex_sbd_store_cut(SbdWork *w, SbdNode *master, SbdCut *cut, int block_index);
std::unique_ptr<SbdCutStore> spex_sbd_cutstore_create(int nz_cap, int row_cap, int *error);
int spex_sbd_cutstore_append(SbdCutStore *dest, const SbdCutStore &source);
void spex_sbd_cutstore_clear(SbdCutStore *store);
std::unique_ptr<SbdNode> spex_sbd_create_node(int id, int children, int *error);
std::unique_ptr<SbdCandidatePool> spex_sbd_pool_create(int capacity, int width, int *error);
void spex_sbd_pool_push(SbdCandidatePool *pool, int count, const double *values, double objective,
                        int status);
// The top candidate (status 12 and nothing else from an empty pool).
void spex_sbd_pool_pop(SbdCandidatePool *pool, std::vector<double> *values, double *objective,
                       int *status);

// The solve of a deterministic model by block Benders decomposition over the stages given to
// its rows and columns (sbd_stages.cpp): the model becomes a one-scenario stochastic model for
// the call (a one-outcome event on the first row of every stage from 1 on, no benchmark, no
// wait-and-see models), its solution is copied into the model's own solution record, and its
// stochastic data are released on every path. `outer` (may be null) is the record on whose
// behalf a chance-constrained equivalent is decomposed: its solve counters grow by the call's.
// *status (may be null) gets the status, 12 first. 2010 without model; 2335 for instruction
// lists without stochastic parameters; the codes of the loads, the solve and the copy.
int spex_sbd_solve_stages(StocData *outer, SolverModel *model, int stages, const int *row_stages,
                          const int *col_stages, int *status, const MipModelEdits &edits);
// Writes scenario 0's solution of the model's stochastic solve into the model's continuous (all
// columns continuous) or integer solution record, in the model's own order, with its status
// `status` and the solve's figures; adds the model's record's solve counters to outer's (may be
// null) when all went well.
int spex_copy_scenario_solution(SolverModel *model, int status, StocData *outer);

#endif
