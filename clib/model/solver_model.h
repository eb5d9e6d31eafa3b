// The SolverModel record behind every model handle, and its lifecycle: creation inside an
// environment, default setting, clearing and deletion.
//
// Every export that takes a model handle reads and writes this record directly. Arrays are
// separate heap blocks owned by the model (released with free()) unless a comment says
// otherwise; counts and indices are 32-bit. The fields are grouped as the library's parts use
// them: environment link and callbacks, status, result records, private parameter copies, solver
// work, dimensions, names, sets, linear data, cones, quadratic data, nonlinear data, time
// stamps, analysis records and links.
#ifndef MODEL_SOLVER_MODEL_H
#define MODEL_SOLVER_MODEL_H

#include <cstdint>

#include "core/hashtabl.h"
#include "core/param_blocks.h"
#include "model/solution_records.h"
#include "zunka.h"

struct SolverEnv;
struct SimplexWork;
struct SimplexWorkHooks;
struct PresolveStack;
struct PresolveLink;
struct CutPool;
struct NlpCode;
struct StocData;
struct SparseMatrix;
struct BrtTask;

// Model status word: no data loaded, and data loaded or changed since.
constexpr int32_t kModelStatusNoData = 13;
constexpr int32_t kModelStatusLoaded = 14;

// The user routines a model calls back, each with one opaque user-data pointer passed back
// unchanged. Their shapes are fixed by the setters that install them.
typedef int (*ModelProgressFn)(SolverModel *model, int location, void *user_data);
typedef int (*ModelLogFn)(SolverModel *model, const char *text, void *user_data);
typedef int (*ModelGopSolutionFn)(SolverModel *model, void *user_data, double objective,
                                  const double *primal);
typedef void (*ModelRoutine)();  // evaluation routines of other setters, cast to their shape

// Counts and ranges of the statistics report, made zero-filled with the model.
struct ModelStats {
  int32_t vars_lb;
  int32_t vars_ub;
  int32_t vars_boxed;
  int32_t vars_fixed;
  int32_t vars_free;
  int32_t rows_le;
  int32_t rows_eq;
  int32_t rows_ne;
  int32_t rows_range;
  int32_t rows_ge;
  int32_t nonzeros;
  int32_t vars_bin;
  int32_t vars_int;
  int32_t vars_cont;
  int32_t rows_with_bin;
  int32_t rows_with_int;
  int32_t rows_with_cont;
  int32_t num_sets;
  int32_t card_members;
  int32_t sos1_members;
  int32_t sos2_members;
  int32_t sos3_members;
  int32_t semicont;
  int32_t qc_nonzeros;
  int32_t qc_vars;
  int32_t qc_rows;
  int32_t cone_nonzeros;
  int32_t nlp_rows;
  int32_t nlp_vars;
  int32_t nlp_nonzeros;
  int32_t nlp_obj_nonzeros;
  double a_max, a_min, b_max, b_min, c_max, c_min, u_max, u_min, l_max, l_min;
  double scaled_ranges[10];
  int32_t bad_scale;
  int32_t bad_scale_scaled;
  int32_t complete;
};

// Totals accumulated over the sub-solves of the infeasibility analyses.
struct SolveTotals {
  double sim_iters;
  double bar_iters;
  double nlp_iters;
};

// Text slots the number formatting of the statistics report writes into.
constexpr int kReportTextSlots = 4;
constexpr int kReportTextSize = 32;
// Room of the file name and folder of the file a model was read from.
constexpr int kSourcePathSize = 255;

struct SolverModel {
  // kModelMagic from creation until deletion overwrites it; must stay the first member, so that
  // a handle's kind can be read without knowing its type (see model/handle_check.h).
  uint64_t magic;
  // Environment link and callbacks.
  SolverEnv *env;
  ModelProgressFn progress_cb;
  ModelProgressFn aux_progress_cb;  // installed by the infeasibility analysis while it runs
  void *progress_cb_data;           // user data of both progress routines
  ModelRoutine funcalc_cb;
  void *funcalc_cb_data;
  ModelRoutine gradcalc_cb;
  ModelRoutine gradcalc_fp_cb;
  void *gradcalc_cb_data;
  ModelRoutine user_funcalc_cb;
  void *user_funcalc_cb_data;
  ModelRoutine hessdc_cb;
  void *hessdc_cb_data;
  ModelRoutine usercalc_cb;
  void *usercalc_cb_data;
  // Rows the gradient routines serve: entry row + 1 (0 the objective) is 1 for a served row;
  // no list serves every row. Rows added after the list was made are not served.
  uint8_t *gradcalc_rows;
  int32_t gradcalc_rows_len;
  // Scratch of the function-routine adaptor, kept between evaluations: variable indices and
  // gradient values of one call, and a copy of the point that finite differences move.
  int32_t eval_scratch_capacity;
  int32_t *eval_scratch_index;
  double *eval_scratch_value;
  int32_t eval_point_capacity;
  double *eval_point;
  ModelLogFn log_cb;  // what the library calls: the adaptor while a user routine is installed
  LogCallback user_log_cb;
  void *log_cb_data;
  ModelRoutine mip_cb;
  void *mip_cb_data;
  ModelGopSolutionFn gop_cb;
  void *gop_cb_data;

  // Status words.
  int32_t last_solve_error;
  int32_t status;

  // Result records.
  LpSolution *lp_solution;
  MipSolution *mip_solution;
  GopSolution *gop_solution;

  // Private parameter copies, never empty while the model is live.
  double *time_limit;  // seconds, -1 for none
  LpParamBlock *lp_params;
  MipParamBlock *mip_params;
  NlpParamBlock *nlp_params;
  GopParamBlock *gop_params;
  IisParamBlock *iis_params;

  // Solver work, released by ZKfreeSolverMemory.
  SolverModel *child_model;  // working model a solve route derived from this one
  PresolveStack *presolve_stack;
  void (*release_presolve_stack)(PresolveStack *stack);  // registered with the stack
  SimplexWork *simplex_work;
  const SimplexWorkHooks *simplex_hooks;  // registered with the work (solver_work.h)
  // Set by the simplex when, after scaling, the costs span more than 1e7 with the largest below
  // 1000; the choice of method for relaxations reads it.
  int32_t wide_objective;
  BrtTask *barrier_task;  // task of the barrier library
  void *ext_solver_task;  // deleted through the environment's external solver table

  // Dimensions, sense and capacities.
  char *title;
  int32_t num_rows;  // includes the cut pool's rows while they are appended
  int32_t num_cols;
  int32_t reserved_count;
  int32_t num_stage_names;
  int32_t nz_storage;  // allocated nonzero slots (the begin of column n)
  int32_t row_capacity;
  int32_t col_capacity;
  int32_t conname_capacity;
  int32_t varname_capacity;
  int32_t qc_block_capacity;
  int32_t qc_nz_capacity;
  int32_t nlp_nz_capacity;
  int32_t obj_sense;  // 1 minimize, -1 maximize

  // Names and name tables.
  char *obj_name;
  char *rhs_name;
  char *range_name;
  char *bound_name;
  int32_t *conname_offsets;
  char **conname_ptrs;
  char *conname_text;
  int32_t *varname_offsets;
  char **varname_ptrs;
  char *varname_text;
  int32_t *conename_offsets;
  char **conename_ptrs;
  char *conename_text;
  NameHashTable var_hash;
  int32_t var_hash_built;
  NameHashTable con_hash;
  int32_t con_hash_built;
  NameHashTable cone_hash;
  int32_t cone_hash_built;
  char **stagename_ptrs;
  char *stagename_text;
  int32_t *stagename_offsets;
  int32_t stagename_read_count;
  NameHashTable stage_hash;

  // Sets and semicontinuous variables.
  int32_t sets_rewritten;
  int32_t num_sets;
  int32_t set_capacity;
  char *set_types;
  int32_t *set_card;
  int32_t *set_begin;
  int32_t *set_cols;
  int32_t *set_len;
  int32_t set_nz;
  int32_t set_nz_capacity;
  int32_t set_mark;
  int32_t sc_loading;
  int32_t num_semicont;
  int32_t semicont_capacity;
  int32_t *semicont_cols;
  int32_t *semicont_index;
  double *semicont_lower;
  int32_t set_sc_count1;
  int32_t set_sc_count2;
  int32_t cols_sorted;

  // Column-wise linear data.
  int32_t num_nz;
  double *a_values;
  int32_t *col_begin;
  int32_t *col_len;
  int32_t *a_rows;
  int32_t *col_cursor;    // block of n + m entries made by the row getters
  int32_t *row_nz_count;  // points into col_cursor; not owned
  double *rhs;
  double *ranges;
  double *obj_coef;
  double obj_const;
  double *lower;
  double *upper;
  char *con_types;
  int32_t *var_priorities;
  char *var_types;
  int32_t *set_work;
  int32_t set_work_capacity;
  CutPool *cut_pool;
  int32_t cuts_appended;
  int32_t cut_pool_in_sync;
  int32_t file_error_line;
  char *file_error_text;

  // Cones.
  int32_t num_cones;
  int32_t cone_nz_capacity;
  int32_t cone_nz;
  char *cone_types;
  int32_t *cone_begin;
  int32_t *cone_cols;
  int32_t *cone_len;
  char *col_cone_mark;
  int32_t cone_aux;

  // Quadratic data. qc_block_len owns one block that the other per-block arrays share.
  int32_t qc_block_cursor;
  int32_t qc_num_blocks;
  int32_t qc_has_gaps;
  int32_t *qc_block_len;
  int32_t *qc_block_row;
  int32_t *qc_row_block;
  int32_t *qc_block_start;
  int32_t *qc_block_aux;
  int32_t qc_cone_state;
  int32_t qc_nz;
  int32_t *qc_term_row;
  int32_t *qc_term_col1;
  int32_t *qc_term_col2;
  double *qc_term_coef;
  double *qc_work;

  // Nonlinear structure and instruction lists.
  int32_t nlp_nz;
  int32_t nlp_obj_nz;
  int32_t *nlp_obj_cols;
  int32_t *nlp_col_order;
  int32_t *nlp_col_begin;
  int32_t *nlp_col_len;
  int32_t *nlp_slot_pos;
  int32_t *nlp_row_count;
  double *nlp_work1;
  double *nlp_work2;
  double *nlp_work3;
  int32_t num_nlp_vars;
  int32_t num_nlp_cons;
  int32_t instr_extra_count;
  int32_t *instr_extra;
  NlpCode *nlp_code;
  int32_t instr_loaded;
  int32_t instr_loading;
  int32_t string_lenlmt;  // 20
  int32_t use_namedata;   // 1
  int32_t instr_marker;   // -1
  int32_t instr_coef_flag;
  double instr_coef_min;  // smallest instruction-list coefficient, 1e30 fresh
  int32_t instr_coef_min_var;
  int32_t instr_coef_min_con;
  double instr_coef_max;  // largest, 0 fresh
  int32_t instr_coef_max_var;
  int32_t instr_coef_max_con;
  double instr_load_percent;  // loader progress that callbacks at locations 7 to 9 read
  int32_t instr_load_nz;      // nonzeros found so far
  int32_t instr_load_nlp_nz;  // nonlinear nonzeros found so far
  int32_t num_used_opcodes;   // distinct opcodes the instruction lists use nonlinearly, sorted
  int32_t used_opcode_capacity;
  int32_t *used_opcodes;
  int32_t string_values_built;  // 1 once the string list's values are given
  int32_t linearz_counts[2];    // work of the linearization
  int32_t *linearz_arrays[2];
  int32_t *gop_work_arrays[2];  // work of the global solver
  char *gop_text;
  int32_t gop_text_len;
  SolverModel *related_model1;  // models of the global solver; not owned
  SolverModel *related_model2;

  // Time stamps, scaling and start point.
  PackedTimeStamp create_stamp;         // wall clock at creation
  PackedTimeStamp last_callback_stamp;  // process clock at creation, then per dispatched callback
  // Monotonic clock (milliseconds) at the same moments: the progress dispatcher reads the costly
  // process clock only once this cheap clock says that the callback interval may have passed.
  int64_t last_callback_mono_ms;
  double obj_print_mul;
  double *start_point;
  SparseMatrix *rowwise_matrix1;
  SparseMatrix *rowwise_matrix2;
  SparseMatrix *rowwise_matrix3;

  // Analysis records, queries and links.
  int32_t query_state;          // negative: queries are refused with 2009
  int32_t callback_query_mode;  // the value query_state takes while a user callback runs
  int32_t global_work;
  int32_t block_index;
  BlockStructure *block_structure;
  IisResult *iis_result;
  IusResult *ius_result;
  JavaHandles *java_handles;
  SolveTotals *solve_totals;
  ModelStats *model_stats;
  int32_t sol_report_style;
  int32_t instruct_loadtype;
  SolverModel *parent_model;    // source of a derived working model; not owned
  PresolveLink *presolve_link;  // of a model the MIP presolve reduced: its bounds' way back
  int32_t presolve_report;      // set while the presolve reports its passes
  int32_t presolve_counters[6];
  int32_t instr_scratch_int;
  double instr_scratch[3];  // 1.0 fresh
  char source_file[kSourcePathSize];
  char source_folder[kSourcePathSize];
  char report_text[kReportTextSlots][kReportTextSize];
  StocData *stoc_data;
  StocData *stoc_derived;
  int32_t gop_route_marker;  // -1 fresh
  int32_t class_preset;      // model class set by the caller's side; -1 fresh: computed instead
};

// Node of an environment's model list, newest model first.
struct ModelListNode {
  SolverModel *model;
  ModelListNode *next;
};

// Sets a zero-filled record to the defaults of a new model (status 13, sense 1, empty name
// tables, a new empty cut pool, time stamps of now). Leaves env, the parameter copies and the
// result records alone.
void model_init(SolverModel *model);
// Releases everything the model holds. With `keep_params` 0 the parameter copies and the time
// limit go too and the caller frees the record; with 1 they stay and the record is left as a
// new, empty, usable model of the same environment (callbacks emptied). Returns 0.
int model_clear(SolverModel *model, int keep_params);

#endif
