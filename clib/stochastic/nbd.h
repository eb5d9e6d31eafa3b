// Nested Benders decomposition (ZK_IPARAM_STOC_METHOD 1): the tree of node models it works on
// (nbd_tree.cpp), the node models and their cuts (nbd_node_model.cpp), the node solve with its
// status recovery (nbd_node_solve.cpp), the rounds (nbd_solve.cpp) and the release of the tree
// with the stage-block product the decomposition solvers share (nbd_release.cpp).
//
// The event tree's periods are grouped into aggregate stages; every tree node that starts an
// aggregate stage is an NbdNode covering its descendants to the end of that stage, solved as one
// linear model in which each group of its children is one free column theta bounded below by
// the children's optimality cuts.
#ifndef STOCHASTIC_NBD_H
#define STOCHASTIC_NBD_H

#include <cstdint>
#include <vector>

struct MipModelEdits;
struct SolverModel;
struct StocData;
struct StocStructure;

// Stage flags (NbdTree::stage_flags), ORed into the flags of every node of the stage.
constexpr uint32_t kNbdStageShared = 0x20;         // the stage's nodes share one node model
constexpr uint32_t kNbdStageParksCuts = 0x100000;  // shared stages other than the last

// Node flags (NbdNode::flags).
constexpr uint32_t kNbdNodePhase1 = 0x4;          // the last solve ended in phase-1 form
constexpr uint32_t kNbdNodeHasBasis = 0x80;       // col_status and row_status hold a basis
constexpr uint32_t kNbdNodeHasDuals = 0x100;      // dual belongs to the current data
constexpr uint32_t kNbdNodeHasPrimal = 0x200;     // primal belongs to the current data
constexpr uint32_t kNbdNodeCurrent = 0x400;       // objective belongs to the current data
constexpr uint32_t kNbdNodeUpperValid = 0x800;    // upper is a finite estimate
constexpr uint32_t kNbdNodeSolved = 0x1000;       // a solution was stored since the last rhs change
constexpr uint32_t kNbdNodeNewCuts = 0x2000;      // cut rows were added since the last solve
constexpr uint32_t kNbdNodeUnchanged = 0x10000;   // the last solve left the primal values
constexpr uint32_t kNbdNodeStable = 0x20000;      // no new cut, or the re-solve was unchanged
constexpr uint32_t kNbdNodeCutsParked = 0x40000;  // the cut rows are in parked_cuts
constexpr uint32_t kNbdNodeParksCuts = 0x100000;  // the node parks its cuts when it is done
constexpr uint32_t kNbdNodeOwnsModel = 0x200000;  // the node releases its model record
constexpr uint32_t kNbdNodeThetaOpen = 0x400000;  // some group has no optimality cut yet

// Model record flags (NbdNodeModel::flags).
constexpr uint32_t kNbdModelHasSuccessors = 0x1;  // periods follow: theta columns, clipped bounds
constexpr uint32_t kNbdModelBuilt = 0x2;
constexpr uint32_t kNbdModelPhase1 = 0x8;
constexpr uint32_t kNbdModelShared = 0x20;
constexpr uint32_t kNbdModelDeterministic = 0x40;  // no stochastic entry in the node's periods
constexpr uint32_t kNbdModelObjPerNode = 0x8000;   // costs differ between the stage's nodes

// The solver model of one node, or of all nodes of a shared stage. Block b (a tree node of the
// node's periods, period by period) holds the model columns from col_start[b] and rows from
// row_start[b]; the last entries are the core columns C and core rows R of the model. Theta
// columns follow at C, C + 1, ..., then in phase-1 form 2R artificials; cut rows follow at R.
struct NbdNodeModel {
  int loaded_node = 0;  // id of the node whose data the solver model holds
  uint32_t flags = 0;
  int num_blocks = 0;
  std::vector<int> col_start, row_start;
  SolverModel *solver = nullptr;        // a work model of the record's (freed with the record)
  std::vector<double> saved_objective;  // the costs while in phase-1 form
  int core_cols() const { return col_start.empty() ? 0 : col_start.back(); }
  int core_rows() const { return row_start.empty() ? 0 : row_start.back(); }
};

// The cut rows of a node while they are out of its shared model, in row form.
struct NbdCutStore {
  std::vector<int> row_start, cols;
  std::vector<double> values, rhs;
};

// A cut being assembled for a node: theta_g + sum coef_j x_j >= rhs over its core columns.
struct NbdCut {
  double rhs = 0;
  std::vector<double> coef;
};

struct NbdNode {
  int id = 0;                    // the tree node at which the node starts
  int num_periods = 0;           // periods spanned
  double prob = 0;               // probability of tree node id
  int num_groups = 0;            // theta columns
  std::vector<int> group_start;  // num_groups + 1 entries; the last the number of children
  uint32_t flags = 0;
  int num_cut_rows = 0;
  NbdCutStore cuts;  // its cut rows as added, kept while they are parked out of the model
  NbdNodeModel *model = nullptr;  // owned by the node with kNbdNodeOwnsModel at release
  NbdNode *next = nullptr;        // next node of the same aggregate stage
  NbdNode *parent = nullptr;
  std::vector<NbdNode *> children;  // owned
  std::vector<int> group_has_cut;
  std::vector<int> col_status, row_status;
  double objective = 0;
  double upper = 1e30;
  double lower = -1e30;
  std::vector<double> primal, dual;
  int num_solves = 0;
  int stage = 0;  // its aggregate stage
};

struct NbdTree {
  int num_stages = 0;
  std::vector<uint32_t> stage_flags;  // T + 1
  std::vector<int> group_size;        // T
  std::vector<int> stage_start;       // T + 1; entry num_stages is T
  std::vector<NbdNode *> stage_first_node;
  NbdNode *root = nullptr;    // owned
  std::vector<int> block_of;  // per tree node, its block within the node that holds it
  int num_opt_cuts = 0;
  int num_feas_cuts = 0;
  int round = 0;
  int log_rows = 0;
  int solve_all = 1;
  double rel_tol = 1e-7;
  double abs_tol = 1e-7;
  double abs_gap = 0, rel_gap = 0;
  const MipModelEdits *edits = nullptr;  // the exported layer's row and column changes
};

// What the record keeps of the last run (StocData::nbd_work).
struct NbdWork {
  NbdTree *tree = nullptr;  // owned
};

// Decomposition node helpers. Freeing a node tree is two passes: the owner marks, then the
// release, so that a model record that several nodes share is freed once, by the node whose id
// it carries.
void spex_node_mark_owner(NbdNode *node);
// Frees what the node holds: its model record when it owns it, its children (each released,
// then freed) and its arrays. The node itself is freed by its parent or owner.
void spex_node_free(NbdNode *node);
// Releases the record's nested decomposition tree and the workspace; *work becomes null. A
// null workspace is ignored.
void spex_free_decomp_workspace(NbdWork **work);
// y[r] += v[k] * x * w for every entry (row r, column k, value w) of stage block (a, b), a >= b.
void spex_stage_block_axpy(const StocStructure *s, const double *v, double x, int a, int b,
                           double *y);

// The tree (nbd_tree.cpp): the aggregate stages of the record's scheme (every period its own
// stage without one), a node per tree node that starts an aggregate stage, its children in
// groups of parameter 612 (at least 1), the stages' lists and model records. The tree is
// returned also with *error set, so that its release frees what was made. *error: 2001; 2015
// when the scheme's spans pass the last period (before any report); the tree queries' codes.
NbdTree *spex_nbd_build_tree(StocData *sd, int *error);
// The tree record alone: aggregation, group sizes, stage flags and the stage report.
NbdTree *spex_nbd_create_tree_record(StocData *sd, int *error);

// Node models and cuts (nbd_node_model.cpp). Each returns 0, 2015 where the node's model record
// does not hold the node (or the node has no stored solution for a cut), 2001, or the code of
// a model change or a node load.
// Brings the node's model to its data: built on first use, a shared one rewritten for it, its
// parked cuts and saved basis back.
int spex_nbd_prepare(StocData *sd, NbdTree *tree, NbdNode *node);
// Sets the right-hand side of the node's core rows from the core and its ancestors' decisions
// (an ancestor without a solution is solved first); the node's solution becomes stale.
int spex_nbd_update_rhs(StocData *sd, NbdTree *tree, NbdNode *node);
// Adds child's share to a cut over its parent's columns: its duals times its links to the
// parent's periods, weighed by its conditional probability (1 in phase-1 form), and its
// objective to the right-hand side.
int spex_nbd_cut_contribution(StocData *sd, NbdTree *tree, NbdNode *child, NbdNode *parent,
                              NbdCut *cut);
// Appends the cut as a row 'G' at the node's current primal values, with theta of `group` (-1:
// a feasibility cut without theta); a group's first cut frees its theta column.
int spex_nbd_add_cut(NbdTree *tree, NbdNode *node, const NbdCut &cut, int group);
// Takes the node's cut rows out of its shared model (its thetas fixed at 0), and puts them back
// (the thetas of groups with a cut free again). Restoring without parked cuts answers 2015.
int spex_nbd_park_cuts(NbdTree *tree, NbdNode *node);
int spex_nbd_restore_cuts(NbdTree *tree, NbdNode *node);
// Gives the node's saved basis to the next node of its stage when that one has no basis, no
// built model and no cuts yet and its model has the same shape.
int spex_nbd_share_basis(NbdNode *node);
// The period of a node's first tree node.
int spex_nbd_first_period(const StocData *sd, const NbdNode *node, int *period);
// The tree nodes of each of the node's periods, in block order (period by period), and their
// periods.
void spex_nbd_blocks(const StocData *sd, const NbdNode *node, std::vector<int> *tree_nodes,
                     std::vector<int> *periods);

// Node solve (nbd_node_solve.cpp). *status gets the node status: 0 solved, 3 infeasible
// (confirmed in phase-1 form), 6 unbounded, 12 not classified (nothing stored). 2015 for a
// model not built or holding another node; 2331 when the power solve classifies nothing (status
// 6 or 12); the codes of the phase switches, the solution fetches and the information queries.
// refresh: prepare, the right-hand side for a node with a parent, then the solve.
int spex_nbd_refresh(StocData *sd, NbdTree *tree, NbdNode *node, int *status);
int spex_nbd_solve_node(StocData *sd, NbdTree *tree, NbdNode *node, int *status);
// The phase-1 form: 2R artificial columns (+1 and -1 in each core row) that alone cost 1, the
// other costs kept aside. Entering twice, or leaving a model not in that form, answers 2015.
int spex_nbd_enter_phase1(NbdTree *tree, NbdNode *node);
int spex_nbd_leave_phase1(NbdTree *tree, NbdNode *node);
// A test's stand-in for the solver statuses of the node solves (null: the solver's): it gets
// the node's solve count and the solver's status and answers the status to act on.
using NbdStatusProbe = int (*)(int attempt, int solver_status);
extern NbdStatusProbe spex_nbd_status_probe;

// The method (nbd_solve.cpp): rounds until the gap test holds. *status (may be null) and the
// record's status get 2 when the gap test was met, 12 otherwise; EVOBJ, the bounds, the cut
// counts and the node-wise solution go to the record. 2309 without record; 2015 without owner;
// 2006 for a node method ZK_IPARAM_STOC_REOPT of 8 to 11 (the last tree stays); 2016 / 2017
// when ZK_IPARAM_STOC_ITER_LIM / ZK_DPARAM_STOC_TIME_LIM is used up at the end of a round; 2023
// when the progress callback asks to stop after a round or at the end; 2328 for an unbounded
// node, 2329 for an infeasible root, 2331 for two rounds in a row without a cut or an
// unclassified root; the codes of the node operations.
int spex_solve_nested_benders(StocData *sd, int *status, const MipModelEdits &edits);
// One pass over aggregate stage `stage` and all below, from `first` along `next`: null when done,
// or the node found infeasible (the caller cuts its parent). *error: 0 or the code that ended it.
NbdNode *spex_nbd_pass(StocData *sd, NbdTree *tree, NbdNode *first, int stage, int *error);

#endif
