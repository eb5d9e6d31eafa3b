// The block-by-block integer solve (see block_decomposition.h).
#include "mip/blocks/block_decomposition.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "barlink/barrier_params.h"
#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/block_structure_find.h"
#include "mip/blocks/linked_blocks.h"
#include "mip/context/log_format.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "mippresolve/point_checks.h"
#include "model/error_messages.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/log_callbacks.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {

// Unknown doubles as the sign that nothing was solved: bnbsolve_try_decomposition leaves *solved
// at 0 for it, while 3 (infeasible) and 4 (unbounded) count as results.
constexpr int kStatusOptimal = 1;
constexpr int kStatusFeasible = 5;
constexpr int kStatusUnknown = 12;
constexpr int kTotalDecomposition = 2;
constexpr int kLinkedDecomposition = 3;

// The model's block of every row and column and the block count (block 0 included).
struct Blocks {
  // Block 0 holds the linking rows and columns, so a model that splits into two independent blocks
  // has count 3.
  int count = 0;
  std::vector<int> row, col;
};

// The extra element keeps both arrays non-empty, and their pointers real, for a model without rows
// or columns. The stored type is read only because the query hands it out.
int read_blocks(SolverModel *model, Blocks *b) {
  b->row.resize(static_cast<size_t>(model->num_rows) + 1);
  b->col.resize(static_cast<size_t>(model->num_cols) + 1);
  int type = 0;
  return query_block_structure(model, &b->count, b->row.data(), b->col.data(), &type);
}

// BlockData carries linear data only, so a model with one of these parts would lose it on the way
// into a block model.
bool has_nonlinear_parts(const SolverModel *model) {
  return model->qc_nz > 0 || model->num_cones > 0 || model->num_nlp_cons > 0 ||
         model->num_nlp_vars > 0;
}

// A block's columns and rows in the model, and its data laid out for the loader.
struct BlockData {
  std::vector<int> cols, rows;  // the model's indices, in the block's order
  // The complement keeps column 0 apart as well: linking column 0 is stored as -1, linking column
  // 5 as -6, so a negative entry always means linking.
  std::vector<int> col_map;     // per block column: model column, ~column when linking
  // row_index holds positions in `rows`, not the model's row numbers; begin gets a closing entry
  // once the last column is in.
  std::vector<int> begin, len, row_index;
  std::vector<double> values, costs, lower, upper, rhs, start;
  std::string row_types, col_types;
  std::vector<int> priorities;
};

// Appends column j of the model (its entries in the rows of `block`) to the block's data.
void gather_column(const SolverModel *model, const Blocks &b, int block, int j,
                   std::vector<int> *row_pos, BlockData *d) {
  // Block 0 marks a linking column. Its entries in the rows of other blocks are skipped below, so
  // the block sees just its own part of the column.
  const bool linking = b.col[j] == 0;
  d->cols.push_back(j);
  d->col_map.push_back(linking ? ~j : j);
  d->begin.push_back(static_cast<int>(d->values.size()));
  for (int e = model->col_begin[j]; e < model->col_begin[j] + model->col_len[j]; ++e) {
    const int i = model->a_rows[e];
    if (b.row[i] != block) continue;
    // Rows are numbered as they are first met: entries in model rows 7, 2 and 7 get positions 0, 1
    // and 0, and `rows` becomes {7, 2}. A row of the block without an entry in the gathered
    // columns never enters the list.
    if ((*row_pos)[i] < 0) {
      (*row_pos)[i] = static_cast<int>(d->rows.size());
      d->rows.push_back(i);
    }
    d->row_index.push_back((*row_pos)[i]);
    d->values.push_back(model->a_values[e]);
  }
  // Counts the entries kept, which can be fewer than the model's col_len when some lie in rows of
  // another block.
  d->len.push_back(static_cast<int>(d->values.size()) - d->begin.back());
  d->costs.push_back(model->obj_coef[j]);
  d->lower.push_back(model->lower[j]);
  d->upper.push_back(model->upper[j]);
  // A model without a type array is taken as all continuous.
  d->col_types.push_back(model->var_types ? model->var_types[j] : 'C');
  // Priorities and start values stay empty when the model has none, and load_gathered then skips
  // their loads.
  if (model->var_priorities) d->priorities.push_back(model->var_priorities[j]);
  if (model->start_point) d->start.push_back(model->start_point[j]);
}

// The block's columns: with `linking_first` every linking column, then the block's own; else
// both together in the model's column order (linking ones only with keep_linking).
void gather_block(const SolverModel *model, const Blocks &b, int block, int keep_linking,
                  bool linking_first, BlockData *d) {
  // Position of each model row in the block, -1 until a column meets it; shared by both passes
  // below so that a row keeps one number.
  std::vector<int> row_pos(static_cast<size_t>(model->num_rows), -1);
  const auto take = [&](int j) {
    const bool linking = b.col[j] == 0;
    if (linking_first) return linking && keep_linking;
    // For block 0 the linking columns are its own: they are taken here once, with or without
    // keep_linking.
    return b.col[j] == block || (linking && keep_linking);
  };
  for (int j = 0; j < model->num_cols; ++j)
    if (take(j)) gather_column(model, b, block, j, &row_pos, d);
  // With the linking columns gathered first, in model order, the k-th of them has position k in
  // every block's model, whatever columns of its own the block adds.
  if (linking_first)
    for (int j = 0; j < model->num_cols; ++j)
      if (b.col[j] == block) gather_column(model, b, block, j, &row_pos, d);
  // Closes the last column, so begin has one entry more than there are columns.
  d->begin.push_back(static_cast<int>(d->values.size()));
  // Must follow the column passes, since the row list and its order are complete only then.
  for (int i : d->rows) {
    d->rhs.push_back(model->rhs[i]);
    d->row_types.push_back(model->con_types[i]);
  }
}

// The names of the listed rows or columns of the model (pointers into its name text).
std::vector<char *> names_of(char *text, const int32_t *offsets, const std::vector<int> &list) {
  // No text is copied: the pointers hold only while the model's name text stays in place.
  std::vector<char *> names;
  names.reserve(list.size());
  for (int k : list) names.push_back(text + offsets[k]);
  return names;
}

// names_of adds an offset to the text, so both arrays are needed for rows and for columns.
bool has_row_and_column_names(const SolverModel *model) {
  return model->varname_text && model->varname_offsets && model->conname_text &&
         model->conname_offsets;
}

int load_gathered(SolverModel *model, SolverModel *block_model, int block, bool with_names,
                  BlockData *d) {
  const int n = static_cast<int>(d->cols.size()), m = static_cast<int>(d->rows.size());
  // Goes before the other loads, which pass arrays without a length and so rely on the sizes set
  // here.
  ZK_CALL(load_lp_data(block_model, m, n, model->obj_sense, model->obj_const, d->costs.data(),
                       d->rhs.data(), d->row_types.data(), static_cast<int>(d->values.size()),
                       d->begin.data(), d->len.data(), d->values.data(), d->row_index.data(),
                       d->lower.data(), d->upper.data()));
  if (model->var_types) ZK_CALL(load_var_types(block_model, d->col_types.c_str()));
  if (!d->start.empty()) ZK_CALL(load_start_point(block_model, d->start.data()));
  if (!d->priorities.empty()) ZK_CALL(load_var_priorities(block_model, d->priorities.data()));
  // Declared outside the condition because load_name_data reads the pointer arrays after it;
  // without names it gets null instead.
  std::vector<char *> row_names, col_names;
  if (with_names) {
    row_names = names_of(model->conname_text, model->conname_offsets, d->rows);
    col_names = names_of(model->varname_text, model->varname_offsets, d->cols);
  }
  ZK_CALL(load_name_data(block_model, model->title, model->obj_name, model->rhs_name,
                         model->range_name, model->bound_name,
                         with_names ? row_names.data() : nullptr,
                         with_names ? col_names.data() : nullptr, nullptr));
  ZK_CALL(model_alloc_blockstruct(&block_model->block_structure, m, n));
  BlockStructure *s = block_model->block_structure;
  // In this record the two arrays hold indices of the given model, not block numbers. solve_block
  // reads col_block back to place the block's solution, so the order must be that of the loaded
  // columns.
  std::copy(d->col_map.begin(), d->col_map.end(), s->col_block);
  std::copy(d->rows.begin(), d->rows.end(), s->row_block);
  s->num_blocks = 0;
  s->type = 1;
  s->source_block = block;
  return 0;
}

// The checks both loaders share; fills *b with the model's stored structure.
int check_load_args(SolverModel *model, SolverModel *block_model, int block, int keep_linking,
                    Blocks *b) {
  if (!model || !block_model) return ZKERR_NULL_POINTER;
  // Tested before read_blocks, which needs a stored structure to query.
  if (!model->block_structure || has_nonlinear_parts(model)) return ZKERR_INFO_NOT_AVAILABLE;
  ZK_CALL(read_blocks(model, b));
  // The count is known only after the query. Block 0 is accepted, so with count 3 the valid
  // numbers are 0, 1 and 2.
  if (block < 0 || block >= b->count || (keep_linking != 0 && keep_linking != 1))
    return ZKERR_ERROR_IN_INPUT;
  return 0;
}

// The gathered block against the counts of the stored structure (when it keeps them): a
// structure found before the model changed would map the block wrongly, and an entry of one of
// the block's columns outside its rows would be lost. 0 or 2015.
int check_counts(const SolverModel *model, int block, int keep_linking, bool check_rows,
                 const BlockData &d) {
  const BlockStructure *s = model->block_structure;
  if (!s->rows_per_block || !s->cols_per_block) return 0;
  // With 4 linking columns and 10 in block 2, keep_linking makes 14 expected columns for block 2.
  // Block 0 already counts the linking columns as its own, so they are not added twice.
  const int cols =
      s->cols_per_block[block] + (keep_linking && block != 0 ? s->cols_per_block[0] : 0);
  if (static_cast<int>(d.cols.size()) != cols) return ZKERR_INTERNAL_ERROR;
  // bnbdec_load_block_named turns this test off, so there a row that no gathered column meets is
  // left out without an error.
  if (check_rows && static_cast<int>(d.rows.size()) != s->rows_per_block[block])
    return ZKERR_INTERNAL_ERROR;
  int own_entries = 0;
  // Linking columns have a negative col_map entry and stay out of the sum; the stored entry count
  // is compared with the block's own columns alone.
  for (size_t k = 0; k < d.cols.size(); ++k)
    if (d.col_map[k] >= 0) own_entries += d.len[k];
  return s->nz_per_block && own_entries != s->nz_per_block[block] ? ZKERR_INTERNAL_ERROR : 0;
}

}  // namespace

// Callers pass their print-level test as `on`, so a line can also be forced by passing true;
// without a log callback nothing is sent.
void bnbdec_log_line(SolverModel *model, bool on, const std::string &text) {
  if (on && model->log_cb) model_forward_log_line(model, text.c_str());
}

// Prepares a block model to be solved like the given one. The parameter records are copied by
// value, so the changes made after the copies touch the block model alone; made before them, they
// would be overwritten.
void bnbdec_hand_over(SolverModel *model, SolverModel *block_model, const PackedTimeStamp &start) {
  block_model->progress_cb = model->progress_cb;
  block_model->progress_cb_data = model->progress_cb_data;
  block_model->log_cb = model->log_cb;
  block_model->user_log_cb = model->user_log_cb;
  block_model->log_cb_data = model->log_cb_data;
  block_model->parent_model = model;
  block_model->hands_parent_handle = 1;
  *block_model->lp_params = *model->lp_params;
  model_copy_solve_marks(*model, block_model);
  *block_model->simplex_params = *model->simplex_params;
  *block_model->barrier_params = *model->barrier_params;
  *block_model->mip_params = *model->mip_params;
  *block_model->nlp_params = *model->nlp_params;
  // A copied 2 or 3 would ask for a decomposition again inside the block's own solve.
  block_model->lp_params->decomposition_type = 0;
  // A cutoff of the whole model says nothing about one block's objective.
  block_model->mip_params->mip_usecutoffobj = 0;
  const double limit = model->mip_params->mip_timlim;
  // The blocks share one time budget, counted from the start of the route: with a limit of 100
  // seconds and 30 used, the next block gets 70. A used-up budget becomes 0.001 rather than 0 or
  // less, which would read as no limit here. A limit of 0 or less is passed on unchanged.
  if (limit > 0) {
    const PackedTimeStamp now = tstamp_now();
    const double left = limit - tstamp_seconds(tstamp_diff(&now, &start));
    block_model->mip_params->mip_timlim = std::max(left, 1e-3);
  }
}

// Logs the outcome from the model's solution record; a model without a record is reported as
// unknown. rc only chooses between the two texts of that case.
void bnbdec_report(SolverModel *model, bool talk, int rc) {
  MipSolution *mip = model->mip_solution;
  const int status = mip ? mip->status : kStatusUnknown;
  double infeasibility = 0, int_infeasibility = 0;
  // The point is checked against the given model itself, and only for the two statuses that come
  // with a solution.
  const bool checked =
      (status == kStatusOptimal || status == kStatusFeasible) &&
      mippre_check_point(model, &infeasibility, &int_infeasibility, nullptr, 0) != 0;
  const auto infeasibility_lines = [&](bool on) {
    if (!checked) return;
    bnbdec_log_line(model, on, "\nInfeasibility of solution: " + log_short_e(infeasibility));
    bnbdec_log_line(
        model, on,
        "\nInteger infeasibility of solution: " + log_short_e(int_infeasibility) + "\n\n");
  };
  switch (status) {
    case kStatusOptimal:
      bnbdec_log_line(model, talk, "\nSolved the original MIP to optimality.");
      bnbdec_log_line(model, talk, "\nObjective value: " + log_fixed(mip->obj));
      infeasibility_lines(talk);
      bnbdec_log_line(model, talk, "Number of LPs solved      : " + log_int(mip->lp_count) + "\n");
      bnbdec_log_line(model, talk,
                      "Number of Branch's solved : " + log_int(mip->branch_count) + " \n");
      bnbdec_log_line(model, talk,
                      "Number of simplex iter    : " + log_general(mip->sim_iters) + "\n");
      if (model->funcalc_cb)
        bnbdec_log_line(model, talk,
                        "Number of nlp     iter    : " + log_general(mip->nlp_iters) + "\n");
      // The time is converted from hundredths: 1234 is logged as 12.34 seconds.
      bnbdec_log_line(model, talk,
                      "Total time(seconds) used in BB : " +
                          log_fixed(tstamp_centiseconds(mip->tot_time) / 100.0) + "\n");
      break;
    case 3:
      bnbdec_log_line(model, talk, "\nThe original model is infeasible.\n");
      break;
    case 4:
      bnbdec_log_line(model, talk, "\nThe original model is unbounded.\n");
      break;
    case kStatusFeasible:
      bnbdec_log_line(model, talk, "\nBest IP = " + log_fixed(mip->obj));
      bnbdec_log_line(model, talk, "\nGlobal bound = " + log_fixed(mip->best_bound));
      // Passes true, so a solution not proven optimal has its infeasibilities logged at every
      // print level.
      infeasibility_lines(true);
      break;
    case kStatusUnknown:
      bnbdec_log_line(model, talk,
                      rc == ZKERR_USER_INTERRUPT ? "\nCould not solve the subpoblem.\n "
                                                 : "\nCould not decompose the original model.\n ");
      break;
    default:
      break;
  }
}

namespace {

// What the given model's record collects from one solved block.
void add_block(MipSolution *total, const MipSolution &block, const std::vector<int> &col_map) {
  // Everything here accumulates, so split_and_solve must zero these fields before the first block.
  total->obj += block.obj;
  total->lp_count += block.lp_count;
  total->branch_count += block.branch_count;
  total->sim_iters += block.sim_iters;
  total->bar_iters += block.bar_iters;
  total->nlp_iters += block.nlp_iters;
  total->tot_time = tstamp_sum(&total->tot_time, &block.tot_time);
  total->opt_time = tstamp_sum(&total->opt_time, &block.opt_time);
  // Maps positions back: with col_map {4, 9} the block's x[1] goes to the model's x[9]. Linking
  // columns are skipped.
  for (size_t k = 0; k < col_map.size(); ++k)
    if (col_map[k] >= 0) total->x[col_map[k]] = block.x[k];
}

// State carried from block to block during one solve.
struct Route {
  SolverModel *model;
  BlockMipSolve solve;
  bool talk;  // print level 1 or more
  PackedTimeStamp start;
  // -1 for a maximised model, else 1; multiplying by it turns a comparison into one for
  // minimisation.
  double sense;
  // One block that ends feasible but not optimal is enough to make the whole solution merely
  // feasible.
  bool any_feasible_only = false;
  double bound = 0;
};

// Solves block j; returns the code and leaves the given model's status as the block decides.
int solve_block(Route *r, int j, bool last) {
  SolverModel *model = r->model;
  int error = 0;
  // From here on the block model is owned by this function and every path reaches the model_delete
  // below.
  SolverModel *block_model = model_create(model->env, &error);
  if (!block_model) return error ? error : ZKERR_OUT_OF_MEMORY;
  bnbdec_hand_over(model, block_model, r->start);
  int rc = bnbdec_load_block(model, block_model, j, 0);
  if (rc == 0) {
    bnbdec_log_line(model, r->talk, "\nSolving subproblem " + log_int(j) + "\n");
    // The status argument is null because the outcome is read from the block's solution record
    // instead.
    rc = r->solve(block_model, nullptr);
  }
  // Out of memory and internal errors end the route at any block. A time limit or user interrupt
  // ends it only while further blocks wait: at the last block, a solution found before the limit
  // still completes the whole one.
  const bool stop = rc == ZKERR_OUT_OF_MEMORY || rc == ZKERR_INTERNAL_ERROR ||
                    (!last && (rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT));
  const MipSolution *block = block_model->mip_solution;
  MipSolution *total = model->mip_solution;
  if (!stop && block && (block->status == kStatusOptimal || block->status == kStatusFeasible)) {
    // Read from the map that load_gathered stored, before the block model is deleted.
    std::vector<int> col_map(block_model->block_structure->col_block,
                             block_model->block_structure->col_block + block_model->num_cols);
    add_block(total, *block, col_map);
    // The block's bound in the model's own sense: a maximised block's bound lies above its
    // objective, so taking the smaller of the two would claim a gap of 0.
    r->bound += r->sense * std::min(r->sense * block->best_bound, r->sense * block->obj);
    if (block->status == kStatusFeasible) r->any_feasible_only = true;
    // Clears a code such as the time limit of the last block, since its solution has been taken;
    // the model then ends as feasible or optimal with return code 0.
    rc = 0;
  } else if (!stop) {
    // This block decides the whole model: the blocks share no rows or columns, so one infeasible
    // block makes the model infeasible and the rest need not run. An error code from the solve is
    // kept.
    total->status = block ? block->status : kStatusUnknown;
    if (rc == 0) rc = -1;  // ends the route without an error
  }
  model_delete(&block_model);
  return rc;
}

int run_blocks(Route *r, const Blocks &b) {
  SolverModel *model = r->model;
  // Starts at 1 because block 0 is the linking part, which split_and_solve has found to hold no
  // columns and no entries.
  for (int j = 1; j < b.count; ++j) {
    const int rc = solve_block(r, j, j == b.count - 1);
    if (rc != 0) return rc;
  }
  bnbdec_log_line(model, r->talk, "\n\nBuilding solution for the original model.\n\n");
  MipSolution *mip = model->mip_solution;
  // Reached only when every block delivered a solution, so x is complete here.
  mip->status = r->any_feasible_only ? kStatusFeasible : kStatusOptimal;
  mip->best_bound = r->bound;
  return 0;
}

// The route once the model is known to split: blocks checked, the record prepared, blocks run.
int split_and_solve(Route *r, const Blocks &b) {
  SolverModel *model = r->model;
  for (int j = 0; j < model->num_cols; ++j)
    if (b.col[j] == 0) return 0;  // a column in no block: left to the ordinary search
  bool linking_rows = false;
  for (int i = 0; i < model->num_rows; ++i) {
    if (b.row[i] != 0) continue;
    linking_rows = true;
  }
  // Rows in block 0 are accepted only while empty. A single entry would tie a block's column to a
  // row that no block model contains, so the route gives up with 2009.
  if (linking_rows) {
    for (int j = 0; j < model->num_cols; ++j)
      for (int e = model->col_begin[j]; e < model->col_begin[j] + model->col_len[j]; ++e)
        if (b.row[model->a_rows[e]] == 0) return ZKERR_INFO_NOT_AVAILABLE;
    bnbdec_log_line(model, r->talk, "\nWarning: linking rows are empty.\n");
  }
  if (!model->mip_solution) ZK_CALL(model_alloc_mipsolution(model));
  MipSolution *mip = model->mip_solution;
  // A solution held before (an accepted start point) comes back when the route fails.
  const MipSolution kept = *mip;
  // The record copy above takes only the pointer x, and add_block writes into that same array, so
  // the values need a copy of their own.
  const std::vector<double> kept_x(mip->x, mip->x + model->num_cols);
  // add_block adds to these fields. x needs no reset, because every column lies in some block and
  // is written once all of them succeed.
  mip->obj = 0;
  mip->lp_count = mip->branch_count = 0;
  mip->sim_iters = mip->bar_iters = mip->nlp_iters = 0;
  mip->tot_time = mip->opt_time = PackedTimeStamp{};
  const int rc = run_blocks(r, b);
  // Only a real error restores the old record. The -1 of solve_block keeps the status that the
  // deciding block left.
  if (rc > 0) {
    double *x = mip->x;
    *mip = kept;
    // The record copy overwrites the pointer as well; the current array is put back and then
    // refilled with the saved values.
    mip->x = x;
    std::copy(kept_x.begin(), kept_x.end(), x);
  }
  // Turns the internal -1 into success, so callers see only 0 or an error code.
  return rc < 0 ? 0 : rc;
}

}  // namespace

int bnbdec_load_block(SolverModel *model, SolverModel *block_model, int block, int keep_linking) {
  Blocks b;
  ZK_CALL(check_load_args(model, block_model, block, keep_linking, &b));
  BlockData d;
  gather_block(model, b, block, keep_linking, false, &d);
  ZK_CALL(check_counts(model, block, keep_linking, true, d));
  return load_gathered(model, block_model, block, false, &d);
}

// Differs from bnbdec_load_block in three ways: the linking columns come first, rows and columns
// keep the model's names, and a model with any linking row is refused with 2009.
int bnbdec_load_block_named(SolverModel *model, SolverModel *block_model, int block,
                            int keep_linking) {
  Blocks b;
  ZK_CALL(check_load_args(model, block_model, block, keep_linking, &b));
  if (!has_row_and_column_names(model)) return ZKERR_INFO_NOT_AVAILABLE;
  for (int i = 0; i < model->num_rows; ++i)
    if (b.row[i] == 0) return ZKERR_INFO_NOT_AVAILABLE;
  BlockData d;
  gather_block(model, b, block, keep_linking, true, &d);
  // The row count is not compared here, only the columns and, where stored, the entries.
  ZK_CALL(check_counts(model, block, keep_linking, false, d));
  return load_gathered(model, block_model, block, true, &d);
}

int bnbdec_solve_total(SolverModel *model, int type, BlockMipSolve solve) {
  if (!model) return ZKERR_NULL_POINTER;
  Route r{model, solve, model->mip_params->mip_printlevel >= 1, tstamp_now(),
          model->obj_sense < 0 ? -1.0 : 1.0};
  // A wrong type does not return at once: each later step is skipped while rc is nonzero, and the
  // error text and the report still go to the log.
  int rc = type == kTotalDecomposition ? 0 : ZKERR_BAD_DECOMPOSITION_TYPE;
  if (rc == 0 && has_nonlinear_parts(model)) return 0;
  // Stores the structure in the model, where bnbdec_load_block reads it again for each block.
  if (rc == 0) rc = block_structure_find(model, 0, kTotalDecomposition);
  Blocks b;
  if (rc == 0) rc = read_blocks(model, &b);
  // Block 0 is counted, so more than 2 means at least two independent blocks. With fewer, rc stays
  // 0 and the solution record is left as it was.
  if (rc == 0 && b.count > 2) rc = split_and_solve(&r, b);
  // Sent whenever a log callback is set, whatever the print level.
  if (rc != 0 && model->log_cb) {
    char text[256] = {};
    model_error_message(nullptr, rc, text);
    model_forward_log_line(model, text);
  }
  bnbdec_report(model, r.talk, rc);
  return rc;
}

// A failed parameter query counts as not asking.
bool bnbsolve_asks_decomposition(SolverModel *model) {
  int type = 0;
  if (model_get_int_param(model, ZK_IPARAM_DECOMPOSITION_TYPE, &type) != 0) return false;
  return type == kTotalDecomposition || type == kLinkedDecomposition;
}

int bnbsolve_try_decomposition(SolverModel *model, const MipModelEdits &edits, int *solved) {
  *solved = 0;
  int type = 0;
  // A failed query is not passed on: it returns 0 with *solved at 0, and the caller goes on with
  // the ordinary search.
  if (model_get_int_param(model, ZK_IPARAM_DECOMPOSITION_TYPE, &type) != 0) return 0;
  int rc = 0;
  if (type == kTotalDecomposition)
    rc = bnbdec_solve_total(model, type, edits.solve_mip);
  else if (type == kLinkedDecomposition)
    rc = bnbdec_solve_linked(model, edits);
  else
    return 0;
  *solved = rc == 0 && model->mip_solution && model->mip_solution->status != kStatusUnknown;
  // An error of the route is returned with *solved at 0, so the caller has to look at both.
  return rc;
}
