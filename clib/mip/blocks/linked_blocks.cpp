// The linked-block integer solve (see linked_blocks.h).
#include "mip/blocks/linked_blocks.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/block_structure_find.h"
#include "mip/blocks/block_decomposition.h"
#include "mip/context/log_format.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/error_messages.h"
#include "model/load_linear.h"
#include "model/log_callbacks.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Solves a model whose blocks share columns by building a larger model without sharing and copying
// its result back. The path runs from the structure search in bnbdec_solve_linked to
// build_and_solve, which loads each block, appends it to the joint model, adds the tying rows,
// solves, and maps the point back through the blocks' column maps. The order of appending is the
// shared rule: a block's columns start in the joint model at the sum of the earlier blocks' column
// counts, and both the tying rows and the copy back recompute that offset. The block models must
// therefore stay alive until the point is copied.
constexpr int kLinkedDecomposition = 3;
// The number of blocks requested from the structure search. It equals the decomposition type above
// only by value, so the two can change separately.
constexpr int kBlocksAskedFor = 3;

// The builders below copy linear data, types and names only, so a model with any of these parts
// would lose them on the way into the joint model.
bool has_nonlinear_parts(const SolverModel *model) {
  return model->qc_nz > 0 || model->num_cones > 0 || model->num_nlp_cons > 0 ||
         model->num_nlp_vars > 0;
}

// The names of one kind (rows or columns) of a model, or an empty list when it keeps none.
std::vector<char *> all_names(char *text, const int32_t *offsets, int count) {
  // The pointers lead into the model's own text and own nothing, so they hold only while that
  // model keeps its names.
  std::vector<char *> names;
  if (!text || !offsets) return names;
  names.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) names.push_back(text + offsets[k]);
  return names;
}

// Turns the empty list of a model without names into the null argument that stands for no names.
char **or_null(std::vector<char *> &names) {
  return names.empty() ? nullptr : names.data();
}

// The source's column-wise entries turned into rows, with columns shifted by `shift`.
struct RowForm {
  std::vector<int> begin, cols;
  std::vector<double> values;
};

RowForm rows_of(const SolverModel *source, int shift) {
  const int n = source->num_cols, m = source->num_rows;
  RowForm r;
  // A counting sort: each row's entries are counted one slot ahead, so that the running sum turns
  // counts into starts. Rows with 2 and 1 entries give 0, 2, 1 and then 0, 2, 3.
  r.begin.assign(static_cast<size_t>(m) + 1, 0);
  for (int j = 0; j < n; ++j)
    for (int e = source->col_begin[j]; e < source->col_begin[j] + source->col_len[j]; ++e)
      ++r.begin[source->a_rows[e] + 1];
  for (int i = 0; i < m; ++i) r.begin[i + 1] += r.begin[i];
  r.cols.resize(static_cast<size_t>(r.begin[m]));
  r.values.resize(r.cols.size());
  // Separate write positions, one per row, leave begin intact for the result. Columns are scanned
  // in ascending order, so each row's entries come out in that order too.
  std::vector<int> fill(r.begin.begin(), r.begin.end() - 1);
  for (int j = 0; j < n; ++j)
    for (int e = source->col_begin[j]; e < source->col_begin[j] + source->col_len[j]; ++e) {
      const int p = fill[source->a_rows[e]]++;
      r.cols[p] = j + shift;
      r.values[p] = source->a_values[e];
    }
  return r;
}

// The source's entries column by column without gaps, as the loader takes them.
struct ColumnForm {
  std::vector<int> begin, len, rows;
  std::vector<double> values;
};

ColumnForm columns_of(const SolverModel *source) {
  ColumnForm c;
  for (int j = 0; j < source->num_cols; ++j) {
    // The start is the number of entries gathered so far, which closes gaps between the source's
    // columns. Lengths 2, 0, 1 give starts 0, 2, 2 and the closing 3 added after the loop.
    c.begin.push_back(static_cast<int>(c.rows.size()));
    for (int e = source->col_begin[j]; e < source->col_begin[j] + source->col_len[j]; ++e) {
      c.rows.push_back(source->a_rows[e]);
      c.values.push_back(source->a_values[e]);
    }
    c.len.push_back(static_cast<int>(c.rows.size()) - c.begin.back());
  }
  c.begin.push_back(static_cast<int>(c.rows.size()));
  return c;
}

int load_into_empty(SolverModel *target, SolverModel *source) {
  const int n = source->num_cols, m = source->num_rows;
  const ColumnForm c = columns_of(source);
  ZK_CALL(load_lp_data(target, m, n, source->obj_sense, source->obj_const, source->obj_coef,
                       source->rhs, source->con_types, static_cast<int>(c.rows.size()),
                       c.begin.data(), c.len.data(), c.values.data(), c.rows.data(), source->lower,
                       source->upper));
  // A source without a type array leaves the types as load_lp_data set them.
  if (source->var_types) ZK_CALL(load_var_types(target, source->var_types));
  std::vector<char *> rows = all_names(source->conname_text, source->conname_offsets, m);
  std::vector<char *> cols = all_names(source->varname_text, source->varname_offsets, n);
  return load_name_data(target, source->title, source->obj_name, source->rhs_name,
                        source->range_name, source->bound_name, or_null(rows), or_null(cols),
                        nullptr);
}

int append_to(SolverModel *target, SolverModel *source, const MipModelEdits &edits) {
  // The shift must be read before the columns are added, because the addition raises num_cols.
  // With 5 columns in the target, source column 2 becomes column 7 in the rows.
  const int n = source->num_cols, m = source->num_rows, shift = target->num_cols;
  std::vector<char *> col_names = all_names(source->varname_text, source->varname_offsets, n);
  std::vector<char *> row_names = all_names(source->conname_text, source->conname_offsets, m);
  // The columns go in without entries; the rows added next bring the coefficients and refer to
  // these columns, so they have to exist first.
  ZK_CALL(edits.add_cols(target, n, source->var_types, or_null(col_names), nullptr, nullptr,
                         nullptr, nullptr, source->obj_coef, source->lower, source->upper));
  const RowForm r = rows_of(source, shift);
  return edits.add_rows(target, m, source->con_types, or_null(row_names), r.begin.data(),
                        r.values.data(), r.cols.data(), source->rhs);
}

// The number of linking columns of a block model (the complemented entries of its column map,
// which come first), or -1 when the model has no map or they do not come first.
int linking_count(const SolverModel *block) {
  if (!block || !block->block_structure) return -1;
  // A linking column j is stored as ~j, which is negative even for column 0. The map ~4, ~7, 0, 2
  // counts 2, while ~4, 0, ~7 gives -1.
  const int32_t *map = block->block_structure->col_block;
  int d = 0;
  while (d < block->num_cols && map[d] < 0) ++d;
  // The tying rows address the copies as the first d columns of each block, so a linking column
  // further back must be refused.
  for (int k = d; k < block->num_cols; ++k)
    if (map[k] < 0) return -1;
  return d;
}

// The joint model's solution handed to the given model: block columns from their block's
// columns, a linking column from the first block's copy.
void take_joint_solution(SolverModel *model, const SolverModel *joint,
                         const std::vector<SolverModel *> &blocks) {
  const MipSolution *from = joint->mip_solution;
  MipSolution *to = model->mip_solution;
  to->status = from->status;
  to->obj = from->obj;
  to->best_bound = from->best_bound;
  to->lp_count = from->lp_count;
  to->branch_count = from->branch_count;
  to->sim_iters = from->sim_iters;
  to->bar_iters = from->bar_iters;
  to->nlp_iters = from->nlp_iters;
  to->tot_time = from->tot_time;
  to->opt_time = from->opt_time;
  // Only these two statuses bring a point along; for the others the counters and bounds are taken
  // and x stays as it was.
  if (from->status != 1 && from->status != 5) return;
  std::vector<char> set(static_cast<size_t>(model->num_cols), 0);
  int offset = 0;
  for (const SolverModel *b : blocks) {
    const int32_t *map = b->block_structure->col_block;
    for (int k = 0; k < b->num_cols; ++k) {
      // Undoes the complement of a linking column, for example -5 becomes column 4.
      const int j = map[k] < 0 ? ~map[k] : map[k];
      // A linking column turns up in every block; the first copy is kept and the later ones are
      // passed over.
      if (set[j]) continue;
      to->x[j] = from->x[offset + k];
      set[j] = 1;
    }
    // Advances by all the block's columns, skipped copies included, to match how the blocks were
    // appended.
    offset += b->num_cols;
  }
}

// Every model the route made, deleted when it ends.
struct LinkedModels {
  std::vector<SolverModel *> blocks;
  SolverModel *joint = nullptr;
  ~LinkedModels() {
    for (SolverModel *&b : blocks) model_delete(&b);
    if (joint) model_delete(&joint);
  }
};

SolverModel *create_in(SolverModel *model, int *rc) {
  int error = 0;
  SolverModel *made = model_create(model->env, &error);
  // rc is written only on failure, and a failed creation without a code of its own counts as out
  // of memory, so the caller never returns 0 for a missing model.
  if (!made) *rc = error ? error : ZKERR_OUT_OF_MEMORY;
  return made;
}

bool usable_status(int status) {
  return status == 1 || status == 3 || status == 4 || status == 5;
}

int build_and_solve(SolverModel *model, int block_count, const MipModelEdits &edits, bool talk,
                    const PackedTimeStamp &start) {
  LinkedModels made;
  int rc = 0;
  made.joint = create_in(model, &rc);
  if (!made.joint) return rc;
  // Numbering starts at 1 because block 0 stands for the linking columns, so block i ends up in
  // made.blocks[i - 1].
  for (int i = 1; i <= block_count; ++i) {
    SolverModel *block = create_in(model, &rc);
    if (!block) return rc;
    // Stored before loading, so that an early return from either call below still deletes the
    // block.
    made.blocks.push_back(block);
    ZK_CALL(bnbdec_load_block_named(model, block, i, 1));
    ZK_CALL(bnbdec_append_model(made.joint, block, edits));
  }
  ZK_CALL(bnbdec_add_linking_rows(made.joint, made.blocks.data(), block_count, edits));
  bnbdec_hand_over(model, made.joint, start);
  bnbdec_log_line(model, talk, "\nsolving with linking rows\n");
  // The joint solve is the route's last: a limit that stopped it leaves its status to decide,
  // as the last block's does in the block-by-block route.
  const int rc_solve = edits.solve_mip(made.joint, nullptr);
  const MipSolution *joint = made.joint->mip_solution;
  // Other error codes do not end the route here, since a stopped solve may still have left a
  // usable status in the joint solution.
  if (rc_solve == ZKERR_OUT_OF_MEMORY || rc_solve == ZKERR_INTERNAL_ERROR || !joint)
    return rc_solve;
  bnbdec_log_line(model, talk,
                  "k=1, obj=" + log_fixed(joint->obj) + ", stat=" + log_int(joint->status) + "\n");
  // With any other status the given model's solution is untouched, and the solve's code, which may
  // be 0, is the answer.
  if (!usable_status(joint->status)) return rc_solve;
  take_joint_solution(model, made.joint, made.blocks);
  return 0;
}

}  // namespace

int bnbdec_append_model(SolverModel *target, SolverModel *source, const MipModelEdits &edits) {
  if (!target || !source) return ZKERR_NULL_POINTER;
  ZK_CALL(query_model_readable(source));
  // All outputs are null: the call serves only to learn from its code whether the target holds
  // data yet. In the joint build the first block is thus loaded and the later ones are appended.
  const int rc = query_dimensions(target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  if (rc == ZKERR_INFO_NOT_AVAILABLE) return load_into_empty(target, source);
  if (rc != 0) return rc;
  return append_to(target, source, edits);
}

int bnbdec_add_linking_rows(SolverModel *target, SolverModel *const *block_models, int block_count,
                            const MipModelEdits &edits) {
  if (!target || (block_count > 0 && !block_models)) return ZKERR_NULL_POINTER;
  if (block_count < 2) return 0;
  const int d = linking_count(block_models[0]);
  // The first joint column of each block. Blocks of 5, 4 and 6 columns give 0, 5, 9; with d = 2
  // the four rows then tie columns 0 and 5, 1 and 6, 5 and 9, 6 and 10.
  std::vector<int> first(static_cast<size_t>(block_count), 0);
  for (int i = 0; i < block_count; ++i) {
    if (linking_count(block_models[i]) != d || d < 0) return ZKERR_INTERNAL_ERROR;
    if (i > 0) first[i] = first[i - 1] + block_models[i - 1]->num_cols;
  }
  const int rows = d * (block_count - 1);
  if (rows == 0) return 0;
  std::vector<int> begin, cols;
  std::vector<double> values;
  std::vector<std::string> names;
  for (int i = 0; i + 1 < block_count; ++i)
    for (int k = 0; k < d; ++k) {
      begin.push_back(static_cast<int>(cols.size()));
      cols.insert(cols.end(), {first[i] + k, first[i + 1] + k});
      values.insert(values.end(), {1.0, -1.0});
      char name[16];
      std::snprintf(name, sizeof name, "L%07d", static_cast<int>(names.size()));
      names.emplace_back(name);
    }
  begin.push_back(static_cast<int>(cols.size()));
  std::vector<char *> name_ptrs;
  // Pointers are taken only once the list is complete, since a growing vector moves its strings
  // and short ones keep their characters inside the object.
  for (std::string &s : names) name_ptrs.push_back(s.data());
  const std::string types(static_cast<size_t>(rows), 'E');
  const std::vector<double> rhs(static_cast<size_t>(rows), 0.0);
  const int rows_before = target->num_rows, entries_before = target->num_nz;
  ZK_CALL(edits.add_rows(target, rows, types.c_str(), name_ptrs.data(), begin.data(), values.data(),
                         cols.data(), rhs.data()));
  // Both counts are compared as well as the return code, because a missing row or entry would let
  // two copies take different values.
  if (target->num_rows - rows_before != rows || target->num_nz - entries_before != 2 * rows)
    return ZKERR_INTERNAL_ERROR;
  // Every copy arrived with the full cost. With three blocks, a cost of 3 at value 2 would add 18
  // instead of 6.
  std::vector<int> copies;
  for (int i = 1; i < block_count; ++i)
    for (int k = 0; k < d; ++k) copies.push_back(first[i] + k);
  const std::vector<double> zeros(copies.size(), 0.0);
  return modify_objective(target, static_cast<int>(copies.size()), copies.data(), zeros.data());
}

int bnbdec_solve_linked(SolverModel *model, const MipModelEdits &edits) {
  if (!model) return ZKERR_NULL_POINTER;
  if (has_nonlinear_parts(model)) return 0;
  const PackedTimeStamp start = tstamp_now();
  const bool talk = model->mip_params->mip_printlevel >= 1;
  int rc = block_structure_find(model, kBlocksAskedFor, kLinkedDecomposition);
  int blocks = 0, type = 0;
  if (rc == 0) rc = query_block_structure(model, &blocks, nullptr, nullptr, &type);
  // The copy back writes through mip_solution without a check, so the record must exist before the
  // joint solve starts.
  if (rc == 0 && !model->mip_solution) rc = model_alloc_mipsolution(model);
  // The block count includes block 0, the linking columns.
  if (rc == 0 && blocks > 2) rc = build_and_solve(model, blocks - 1, edits, talk, start);
  if (rc != 0 && model->log_cb) {
    char text[256] = {};
    model_error_message(nullptr, rc, text);
    model_forward_log_line(model, text);
  }
  // Reached after success, failure and too few blocks alike; only the null and nonlinear returns
  // above skip it.
  bnbdec_report(model, talk, rc);
  return rc;
}
