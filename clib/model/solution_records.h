// The result records a model owns: the continuous, integer and global solutions, and the
// analysis records (block structure, infeasible and unbounded sets, Java handles). The solvers
// fill them, the queries read them; this module makes, resizes, resets and frees them.
//
// Status words of the solution records use one scale (kSolStatus...). Every routine that takes
// a model returns 0 or 2001; on 2001 the record concerned has been freed and its field emptied,
// so a model never holds a half-built record.
#ifndef MODEL_SOLUTION_RECORDS_H
#define MODEL_SOLUTION_RECORDS_H

#include <cstdint>

#include "core/alloc.h"
#include "zunka.h"

struct SolverModel;

// The solution status scale.
constexpr int32_t kSolStatusOptimal = 1;
constexpr int32_t kSolStatusBasicOptimal = 2;
constexpr int32_t kSolStatusInfeasible = 3;
constexpr int32_t kSolStatusUnbounded = 4;
constexpr int32_t kSolStatusFeasible = 5;
constexpr int32_t kSolStatusInfeasibleOrUnbounded = 6;  // also: no usable solution held
constexpr int32_t kSolStatusLocalOptimum = 8;
constexpr int32_t kSolStatusLocallyInfeasible = 9;
constexpr int32_t kSolStatusCutoff = 10;          // the objective passed the cut-off value
constexpr int32_t kSolStatusNumericalError = 11;  // the record's error row is valid
constexpr int32_t kSolStatusUnknown = 12;
constexpr int32_t kSolStatusNone = 13;
constexpr int32_t kSolStatusDataChanged = 14;

// The row of a numerical error (LpSolution::error_row) when it is not a model row.
constexpr int32_t kErrorRowObjective = -1;
constexpr int32_t kErrorRowUnknown = -2;

// The continuous solution. Row and column values come in pairs sharing one block of twice the
// capacity: the first array of a pair owns the block, the second points to its second half
// (dj/x, slacks/y, and the same for the second, barrier, pairs). The barrier's pairs exist only
// once a barrier result was to be held (NULL until then; model_alloc_lpsolution_extra).
struct LpSolution {
  double pobj;
  double pinfeas;
  double dinfeas;
  double dobj;
  double ipm_pobj;
  double ipm_pinfeas;
  double ipm_dinfeas;
  double ipm_dobj;
  int32_t *col_basis;
  int32_t *row_basis;
  double *x;            // second half of the column pair
  double *y;            // second half of the row pair
  double *slacks;       // owns the row pair
  double *dj;           // owns the column pair
  double *cone_values;  // only when the model has cones
  double *ipm_x;
  double *ipm_y;
  double *ipm_slacks;  // owns the second row pair
  double *ipm_dj;      // owns the second column pair
  void *row_scratch;   // solver scratch, freed whenever the row count changes
  int32_t col_capacity;
  int32_t row_capacity;
  int32_t model_status;
  int32_t basis_status;
  int32_t ipm_status;
  int32_t primal_status;
  int32_t dual_status;
  double bar_iters;
  double sim_iters;
  double nlp_iters;
  int32_t rows_held;
  int32_t cols_held;
  int32_t error_row;      // with model status 11: the row, kErrorRowObjective or kErrorRowUnknown
  int32_t method;         // solver method used plus 1; 0 after data changes
  PackedTimeStamp start;  // wall clock when the last solve started
  PackedTimeStamp elapsed;
  int32_t msw_passes;
  double msw_pobj;
  int32_t msw_solutions;
  int32_t stat_status;
  int32_t refactor_ok;
  int32_t refactor_stb;
  int32_t refactor_total;
  // Set by the solve routes while they make their closing progress reports, so that callback
  // queries answer from this record.
  int32_t final_report;
  // Sizes of the presolved model the last solve worked on.
  int32_t presolved_rows;
  int32_t presolved_cols;
  int32_t presolved_nz;
  // The word the barrier library's binding keeps: -1 while it works, 1 to 3 after, else 0.
  int32_t barrier_state;
  // Totals of the local searches that the global and multistart solvers run, and the model
  // status they leave.
  double local_sim_iters;
  double local_bar_iters;
  double local_nlp_iters;
  int32_t local_model_status;
  // Kept by the local nonlinear solver while it runs: the nonlinear iterations of its earlier
  // attempts and the simplex and barrier iterations of its sub-solves, not yet in the counters
  // above. The callback queries add them to the counters during its progress reports.
  double nlp_base_iters;
  double nlp_pending_sim_iters;
  double nlp_pending_bar_iters;
  // Set by the multistart solver on the solution it keeps: the summary queries then report
  // its best objective and passes.
  int32_t msw_mark;
  // The dispatch route the last solve took (OptimizeRoute of dispatch/optimize_routes.h).
  int32_t route;
};

// The cut counters of an integer solve, by kind. The two "extra" kinds are the counters that
// only the total reports besides their own items.
enum MipCutKind {
  kCutClique,
  kCutObjective,
  kCutGubCover,
  kCutLift,
  kCutFlowCover,
  kCutGomory,
  kCutGcd,
  kCutCoefReduction,
  kCutDisaggregation,
  kCutPlantLocation,
  kCutLattice,
  kCutContra,
  kCutKnapsackSurrogate,
  kCutCardGub,
  kNumMipCutKinds
};
// Constraint classes counted by the integer solve (GUB, GLB, plant location, disaggregation,
// SB, integer knapsack, knapsack, nonlinear, continuous).
constexpr int kNumMipRowClasses = 9;
// Position of the variable-bound (SB) rows among those counters.
constexpr int kMipRowClassVariableBound = 4;

// One row of an integer solve's statistics: a component of the search, or a pass of the MIP
// presolve, that ran in the solve. Kept in the record, so that the rows outlive the search.
constexpr int kMipStatNameChars = 32;  // the name with its terminating zero
constexpr int kMipStatRowsHeld = 192;  // rows beyond these are not kept
struct MipStatRow {
  char name[kMipStatNameChars];
  int32_t family;  // ZK_MIP_STAT_SEARCH ... ZK_MIP_STAT_PRESOLVE
  double calls;
  double seconds;  // exclusive wall seconds
  double found;
  double used;
};

// The integer solution. row_basis, col_basis, y and dj belong to the LP with the integers fixed
// and are made on demand by the MIP dual queries.
struct MipSolution {
  double alt_obj;
  double obj;
  double best_bound;  // preset to -obj_sense x 1e30
  int32_t *row_basis;
  int32_t *col_basis;
  double *x;
  double *y;
  double *dj;
  double int_pfeas;
  double pfeas;
  double alt_int_pfeas;
  double alt_pfeas;
  int32_t alt_flag;  // when set, alt_status is the reported status
  int32_t alt_status;
  int32_t status;  // primal values are valid for 1, 2, 5 and 8
  int32_t last_branch_status;
  int32_t num_solutions;
  double time_to_stop;
  int32_t cols_held;        // entries of x
  MipSolution *alt_record;  // read by the information queries instead when set; not owned
  // Counters of the search.
  double sim_iters;
  double bar_iters;
  double nlp_iters;
  int32_t branch_count;
  int32_t new_ip_sol;
  int32_t lp_count;
  int32_t active_nodes;
  int32_t ltype;
  int32_t heu_level;
  PackedTimeStamp tot_time;
  PackedTimeStamp opt_time;
  PackedTimeStamp heu_time;
  double last_branch_obj;  // valid for last branch statuses 1, 2 and 8
  int32_t cut_counts[kNumMipCutKinds];
  int32_t row_class_counts[kNumMipRowClasses];
  int32_t refactor_ok;
  int32_t refactor_stb;
  int32_t refactor_total;
  // Sizes of the presolved model the search worked on.
  int32_t presolved_rows;
  int32_t presolved_cols;
  int32_t presolved_nz;
  int32_t presolved_int;
  // Words that tell where the search stands (root, cuts, tree, presolve), read by the
  // information item of the search stage.
  int32_t stage_words[4];
  // Further values the branch and bound keeps for its own information items; their meaning is
  // the search's.
  int32_t extra_ints[3];
  double extra_value;
  PackedTimeStamp extra_times[3];
  // Relaxations solved only to local optimality (nonlinear parts): the flag and the largest
  // relative gap between primal and dual objective among them (1e30 when one gave no gap).
  int32_t local_solve;
  double local_gap;
  int32_t nonconvex;  // the root relaxation turned out not convex
  // Sub-MIP solves nested on this model: each sub-MIP gives its working model's record the
  // caller's depth plus one for its time, so a heuristic can tell how deep it runs.
  int32_t submip_depth;
  PackedTimeStamp relax_time;  // time spent in relaxation solves
  // The statistics of the last solve: the presolve's passes, then the search's components.
  int32_t stat_row_count;
  MipStatRow stat_rows[kMipStatRowsHeld];
};

// The global optimizer's solution.
struct GopSolution {
  double obj;        // valid for statuses 1, 2, 5 and 8
  void *solver_ref;  // belongs to the global solver; not owned
  double *x;
  int32_t cols_held;  // entries of x
  int32_t status;
  double best_bound;
  // Counters of the search, kept as doubles.
  double sim_iters;
  double bar_iters;
  double nlp_iters;
  double lp_count;
  double nlp_count;
  double mip_count;
  double bb_iters;
  double mip_branches;
  int32_t new_sol;
  int32_t boxes;
  int32_t active_boxes;
  int32_t tot_time;
  int32_t max_depth;
  double first_time;  // of the first and the best solution found
  double best_time;
  double extra_values[2];  // further values of the global solver, valid with its solution
  int32_t refactor_ok;
  int32_t refactor_stb;
  int32_t refactor_total;
  // The search's own summary: the gap it ended with, the incumbents it found and kept after its
  // final choice, and the iteration of the best solution.
  double opt_gap;
  int32_t n_incumbent_sol;
  int32_t n_incumbent_final;
  double best_iter;
};

// Per-block arrays made by the block finders (one entry per block in each of block_lists).
constexpr int kBlockListKinds = 2;
constexpr int kBlockTextSize = 255;

// Kinds of block_lists.
constexpr int kBlockRowList = 0;  // the rows of each block, increasing
constexpr int kBlockColList = 1;  // the columns of each block, increasing

// A decomposition of the model into blocks.
struct BlockStructure {
  int32_t *col_block;
  int32_t *row_block;
  int32_t num_blocks;
  int32_t *row_block2;
  int32_t *col_block2;
  int32_t type;
  int32_t **block_lists[kBlockListKinds];  // each: num_blocks arrays (NULL for an empty block)
  // Per block (num_blocks entries; NULL until a loader counts them): rows, columns, and the
  // nonzeros of its columns.
  int32_t *rows_per_block;
  int32_t *cols_per_block;
  int32_t *nz_per_block;
  // Of a structure of time stages: the caller's first row and column of each stage (stages + 1
  // entries); NULL otherwise.
  int32_t *row_stage_begin;
  int32_t *col_stage_begin;
  int32_t *index_map;    // columns + rows
  int32_t source_block;  // of a model built from one block of another: that block's number
  char folder[kBlockTextSize];
  char file_name[kBlockTextSize];
  char title[kBlockTextSize];
};

// The last irreducible infeasible set found for the model.
struct IisResult {
  int32_t status;  // error code of the last search, 0 when complete
  int32_t level;   // analysis level of the last search, set only when it completed
  // The analysis level the last search ran with, also when it stopped early: its report
  // follows it.
  int32_t search_level;
  int32_t busy;  // 1 while a search runs: row additions and deletions keep the record then
  int32_t num_suf_rows;
  int32_t num_iis_rows;
  int32_t *rows;
  int32_t num_suf_bnds;
  int32_t num_iis_bnds;
  int32_t *bnd_cols;
  int32_t *bnd_types;  // negative lower bound, positive upper bound, 0 neither
  int32_t num_dropped_rows;
  int32_t num_dropped_bnds;
  double sim_iters;
  double bar_iters;
  double nlp_iters;
  PackedTimeStamp start;
  PackedTimeStamp elapsed;
  void *work;  // working record of the running search; not owned
  int32_t num_lp_solves;
  int32_t num_nlp_solves;
  int32_t num_mip_solves;
  int32_t num_active;
  int32_t is_lp;
  int32_t is_mip;
  int32_t is_qcp;
  int32_t is_nlp;
  int32_t is_socp;
};

// The last irreducible unbounded set found for the model.
struct IusResult {
  int32_t kind;  // 551 fresh
  int32_t num_suf_cols;
  int32_t num_ius_cols;
  int32_t *cols;
  int32_t status;
  int32_t level;
  int32_t busy;
  double sim_iters;
  double bar_iters;
  double nlp_iters;
  PackedTimeStamp start;
  PackedTimeStamp elapsed;
  int32_t num_lp_solves;
  int32_t num_nlp_solves;
  int32_t num_mip_solves;
  int32_t num_active;
  int32_t is_lp;
  int32_t is_mip;
  int32_t is_qcp;
  int32_t is_nlp;
  int32_t is_socp;
};

constexpr int kNumJavaHandles = 12;

// Opaque handles of the Java binding; the library stores and returns them only.
struct JavaHandles {
  void *slots[kNumJavaHandles];
};

// Spare rows a continuous solution keeps beyond its cut rows, for a pool holding `num_cuts`
// cuts in room for `cut_capacity`: min(capacity - cuts, max(cuts, 1000)), at least 100.
int32_t lpsolution_spare_rows(int32_t num_cuts, int32_t cut_capacity);
// Rows the continuous solution of `model` holds: the model's rows, plus the cut pool's cuts
// while a MIP search works on the model.
int32_t lpsolution_row_count(const SolverModel *model);

int model_alloc_lpsolution(SolverModel *model);
int model_resize_lpsolution(SolverModel *model);

// Gives the continuous solution room for the model's rows and `cut_rows` cut rows, keeping every
// value it holds, so that adding cuts up to that count moves none of its row arrays while a
// separator reads them. 0 or ZKERR_OUT_OF_MEMORY.
int model_reserve_lpsolution_rows(SolverModel *model, int32_t cut_rows);
// Makes the barrier's pairs of the continuous solution where they are missing (each then reads
// zero and the interior-point status is reset); does nothing without a continuous solution.
int model_alloc_lpsolution_extra(SolverModel *model);
int model_free_lpsolution(LpSolution **field);
// Gives a continuous solution record room for exactly `rows` rows and `cols` columns, whatever
// model it belongs to: each array (and each barrier pair and the cone values it holds) keeps
// its first min(old, new) entries, a change of the rows drops the solver's row scratch, and the
// held counts follow. 0 or ZKERR_OUT_OF_MEMORY (the arrays remade so far keep their values).
int lpsolution_resize_to(LpSolution *sol, int32_t rows, int32_t cols);
// A record of its own holding everything `source` holds (values, bases, statuses, counters), for
// a working model that goes on from the solve of another; the solver's row scratch is not
// copied. 0 with *copy set, or ZKERR_OUT_OF_MEMORY with *copy NULL.
int lpsolution_clone(const LpSolution &source, LpSolution **copy);

int model_alloc_mipsolution(SolverModel *model);
int model_reset_mipsolution(SolverModel *model);
int model_free_mipsolution(MipSolution **field);

int model_alloc_gopsolution(SolverModel *model);
int model_resize_gopsolution(SolverModel *model);
int model_free_gopsolution(GopSolution **field);

// Replaces *field by a fresh record for `num_rows` rows and `num_cols` columns.
int model_alloc_blockstruct(BlockStructure **field, int32_t num_rows, int32_t num_cols);
int model_free_blockstruct(BlockStructure **field);

int model_alloc_iis(SolverModel *model);
int model_alloc_ius(SolverModel *model);
int model_free_iis(IisResult **field);
int model_free_ius(IusResult **field);

int model_alloc_javahandles(SolverModel *model);

#endif
