// The model lifecycle: creation inside an environment (linked at the head of its model list,
// with private copies of the environment's parameter values), the defaults of a new record,
// clearing and deletion.
#include <cstdlib>
#include <cstring>

#include "core/error_path.h"
#include "core/hashtabl.h"
#include "core/param_blocks.h"
#include "core/param_index.h"
#include "core/timestamp.h"
#include "model/cut_pool.h"
#include "model/handle_check.h"
#include "model/lent_structures.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/presolve_link.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "platform/clock.h"
#include "zunka.h"

namespace {

constexpr int32_t kDefaultStringLenLimit = 20;
constexpr int32_t kNoIndex = -2;  // index of a coefficient statistic not yet seen

// A private copy of one environment block.
template <typename Block>
int copy_block(const Block *source, Block **copy) {
  // On failure nothing has been copied, and the caller gives up the whole model, so no cleanup is
  // needed here. The copy is bytewise: a pointer inside a Block would end up shared by environment
  // and model.
  if (mem_calloc_record(copy) != 0) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(*copy, source, sizeof(Block));
  return 0;
}

// Creation steps that may fail after the model is listed: parameter copies and records.
int fill_new_model(SolverModel *model, const SolverEnv *env) {
  if (env_alloc_time_limit(nullptr, &model->time_limit) != 0) return ZKERR_OUT_OF_MEMORY;
  *model->time_limit = *env->time_limit;
  const ParamIndex &index = *env->params;
  // The chain stops at the first step that fails. Blocks made until then stay in the record and
  // the fields not reached are still null from the zero-filled allocation, so model_clear can
  // release a half-filled model. The cut pool is tested here because model_init, which allocates
  // it, returns nothing.
  if (copy_block(env->lp_params, &model->lp_params) != 0 ||
      param_block_clone(index, ParamHolder::kSimplex, env->simplex_params,
                        &model->simplex_params) != 0 ||
      param_block_clone(index, ParamHolder::kBarrier, env->barrier_params,
                        &model->barrier_params) != 0 ||
      param_block_clone(index, ParamHolder::kMip, env->mip_params, &model->mip_params) != 0 ||
      param_block_clone(index, ParamHolder::kNlp, env->nlp_params, &model->nlp_params) != 0 ||
      param_block_clone(index, ParamHolder::kGop, env->gop_params, &model->gop_params) != 0 ||
      param_block_clone(index, ParamHolder::kIis, env->iis_params, &model->iis_params) != 0 ||
      mem_calloc_record(&model->solve_totals) != 0 || mem_calloc_record(&model->model_stats) != 0 ||
      !model->cut_pool)
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

// Runs only when the parameters are not kept; otherwise restore_state carries these same pointers
// over. The mip_params block is not among them: model_clear frees it itself, after the presolve
// link.
void free_param_copies(SolverModel *model) {
  mem_free_and_null(&model->gop_params);
  mem_free_and_null(&model->time_limit);
  mem_free_and_null(&model->lp_params);
  mem_free_and_null(&model->simplex_params);
  mem_free_and_null(&model->barrier_params);
  mem_free_and_null(&model->nlp_params);
  mem_free_and_null(&model->iis_params);
}

void free_result_records(SolverModel *model) {
  model_free_lpsolution(&model->lp_solution);
  model_free_mipsolution(&model->mip_solution);
  model_free_gopsolution(&model->gop_solution);
  model_free_blockstruct(&model->block_structure);
  model_free_iis(&model->iis_result);
  model_free_ius(&model->ius_result);
  mem_free_and_null(&model->java_handles);
}

void free_names(SolverModel *model) {
  // The result can be dropped: the one error is for an invalid handle, and model_clear still has
  // the magic word in place at this point.
  model_free_name_data(model);
}

// The dimensions num_rows and num_cols are not reset here. A kept model gets them zeroed when
// reinit_kept wipes the record; in a deleted one they no longer matter.
void free_linear_data(SolverModel *model) {
  mem_free_and_null(&model->a_values);
  mem_free_and_null(&model->col_begin);
  mem_free_and_null(&model->col_len);
  mem_free_and_null(&model->a_rows);
  model->num_nz = 0;
  mem_free_and_null(&model->rhs);
  mem_free_and_null(&model->ranges);
  mem_free_and_null(&model->obj_coef);
  model->obj_const = 0.0;
  mem_free_and_null(&model->lower);
  mem_free_and_null(&model->upper);
  mem_free_and_null(&model->con_types);
  mem_free_and_null(&model->var_types);
  mem_free_and_null(&model->set_work);
  mem_free_and_null(&model->file_error_text);
}

void free_structure(SolverModel *model) {
  model_free_qcdata(model);
  // model_free_qcdata nulls the arrays but leaves these counts, which would otherwise describe
  // terms that are gone.
  model->qc_num_blocks = model->qc_nz = model->qc_block_capacity = model->qc_nz_capacity = 0;
  model_free_sets_and_semicont(model);
  mem_free_and_null(&model->cone_types);
  mem_free_and_null(&model->cone_begin);
  mem_free_and_null(&model->cone_cols);
  mem_free_and_null(&model->cone_len);
  mem_free_and_null(&model->col_cone_mark);
  model->num_cones = model->cone_nz = 0;
}

void free_nonlinear_data(SolverModel *model) {
  loadnlp_free_code(&model->nlp_code);
  mem_free_and_null(&model->instr_extra);
  mem_free_and_null(&model->used_opcodes);
  // The loop variable is a reference to the pointer, so the field in the record is nulled and not
  // a local copy of it.
  for (int32_t *&array : model->linearz_arrays) mem_free_and_null(&array);
  for (int32_t *&array : model->gop_work_arrays) mem_free_and_null(&array);
  mem_free_and_null(&model->gop_text);
  mem_free_and_null(&model->relaxed_ops);
  model->num_relaxed_ops = model->relaxed_op_capacity = 0;
  mem_free_and_null(&model->obj_relaxed_rows);
  mem_free_and_null(&model->con_relaxed_rows);
  model->num_obj_relaxed_rows = model->num_con_relaxed_rows = 0;
  mem_free_and_null(&model->nlp_obj_cols);
  mem_free_and_null(&model->nlp_col_order);
  mem_free_and_null(&model->nlp_col_begin);
  mem_free_and_null(&model->nlp_col_len);
  mem_free_and_null(&model->nlp_slot_pos);
  mem_free_and_null(&model->nlp_row_count);
  mem_free_and_null(&model->nlp_work1);
  mem_free_and_null(&model->nlp_work2);
  mem_free_and_null(&model->nlp_work3);
  mem_free_and_null(&model->start_point);
  // These two records exist in every usable model, so reinit_kept has to allocate them again after
  // this release.
  mem_free_and_null(&model->solve_totals);
  mem_free_and_null(&model->model_stats);
  model_free_rowwise_matrices(model);
}

// What a cleared model keeps when it stays usable: its environment, parameter values (the
// blocks and those held in the record), callbacks and its place among working models.
void restore_state(SolverModel *m, const SolverModel &k) {
  // A field survives a clear with kept parameters only if it is assigned here. Anything else comes
  // back as zero or as model_init's default, so a new setting stored in the record needs its own
  // line.
  m->env = k.env;
  m->time_limit = k.time_limit;
  m->lp_params = k.lp_params;
  m->simplex_params = k.simplex_params;
  m->barrier_params = k.barrier_params;
  m->mip_params = k.mip_params;
  m->nlp_params = k.nlp_params;
  m->gop_params = k.gop_params;
  m->iis_params = k.iis_params;
  m->caller_params = k.caller_params;
  // Some of these overwrite defaults that model_init has just written. A maximizing model, for
  // example, holds obj_sense -1, gets 1 from model_init and has -1 put back here.
  m->obj_sense = k.obj_sense;
  m->sol_report_style = k.sol_report_style;
  m->instruct_loadtype = k.instruct_loadtype;
  m->string_lenlmt = k.string_lenlmt;
  m->use_namedata = k.use_namedata;
  m->obj_print_mul = k.obj_print_mul;
  m->callback_query_mode = k.callback_query_mode;
  m->parent_model = k.parent_model;
  m->hands_parent_handle = k.hands_parent_handle;
  m->holds_parent_columns = k.holds_parent_columns;
  m->submodel_depth = k.submodel_depth;
  m->progress_cb = k.progress_cb;
  m->aux_progress_cb = k.aux_progress_cb;
  m->progress_cb_data = k.progress_cb_data;
  m->funcalc_cb = k.funcalc_cb;
  m->gradcalc_cb = k.gradcalc_cb;
  m->gradcalc_fp_cb = k.gradcalc_fp_cb;
  m->user_funcalc_cb = k.user_funcalc_cb;
  m->hessdc_cb = k.hessdc_cb;
  m->usercalc_cb = k.usercalc_cb;
  m->funcalc_cb_data = k.funcalc_cb_data;
  m->gradcalc_cb_data = k.gradcalc_cb_data;
  m->user_funcalc_cb_data = k.user_funcalc_cb_data;
  m->hessdc_cb_data = k.hessdc_cb_data;
  m->usercalc_cb_data = k.usercalc_cb_data;
  // This is an owned heap block. model_clear frees it only when parameters are not kept, so here
  // the record simply takes its ownership back.
  m->gradcalc_rows = k.gradcalc_rows;
  m->gradcalc_rows_len = k.gradcalc_rows_len;
  m->log_cb = k.log_cb;
  m->user_log_cb = k.user_log_cb;
  m->log_cb_data = k.log_cb_data;
  m->mip_cb = k.mip_cb;
  m->mip_cb_data = k.mip_cb_data;
  m->gop_cb = k.gop_cb;
  m->gop_cb_data = k.gop_cb_data;
}

// Leaves the record as a new model of the same environment, with what restore_state keeps.
void reinit_kept(SolverModel *model) {
  // The copy is shallow and must be taken before the wipe. It holds the only pointers to the
  // parameter blocks until restore_state hands them back.
  const SolverModel kept = *model;
  // Wiping loses every pointer in the record, so whatever restore_state does not carry over must
  // have been freed by model_clear beforehand.
  std::memset(static_cast<void *>(model), 0, sizeof *model);
  model_init(model);
  restore_state(model, kept);
  mem_calloc_record(&model->solve_totals);
  mem_calloc_record(&model->model_stats);
}

}  // namespace

// Expects a zero-filled record, as model_create and reinit_kept provide, and sets mainly the
// fields whose default is not zero. It overwrites the hash tables and the cut pool pointer without
// freeing them, so it must not run on a model that still owns any.
void model_init(SolverModel *model) {
  model->magic = kModelMagic;
  model->status = kModelStatusNoData;
  hashtabl_init(&model->var_hash);
  hashtabl_init(&model->con_hash);
  hashtabl_init(&model->cone_hash);
  hashtabl_init(&model->stage_hash);
  model->string_lenlmt = kDefaultStringLenLimit;
  model->use_namedata = 1;
  model->set_mark = -1;
  model->instr_marker = -1;
  model->obj_print_mul = 1.0;
  model->create_stamp = tstamp_now();
  model->last_callback_stamp = tstamp_cpu();
  model->last_callback_mono_ms = platform::monotonic_milliseconds();
  // Start values for a running minimum and maximum: infinity for the smallest, 0 for the largest,
  // with index -2 in place of the variable and constraint.
  model->instr_coef_min = kSolverInfinity;
  model->instr_coef_min_var = kNoIndex;
  model->instr_coef_min_con = kNoIndex;
  model->instr_coef_max = 0.0;
  model->instr_coef_max_var = kNoIndex;
  model->instr_coef_max_con = kNoIndex;
  model->query_state = 0;
  model->callback_query_mode = 0;
  // May be null when memory runs out. fill_new_model checks for that during creation.
  model->cut_pool = cutpool_alloc();
  model->cut_pool_in_sync = 1;
  model->cuts_appended = 0;
  model->gop_route_marker = -1;
  model->class_preset = -1;
  for (double &scratch : model->instr_scratch) scratch = 1.0;
  model->obj_sense = 1;
}

// Empties the model but neither unlinks it from its environment nor frees the record. With
// keep_params the record ends as a usable empty model; without it the magic word is cleared and
// the caller is left to free the memory.
int model_clear(SolverModel *model, int keep_params) {
  model->status = kModelStatusNoData;
  if (!keep_params) {
    model->progress_cb = nullptr;
    model->progress_cb_data = nullptr;
    model_free_gradcalc_rows(model);
  }
  model_free_eval_scratch(model);
  free_result_records(model);
  if (!keep_params) free_param_copies(model);
  mem_free_and_null(&model->var_priorities);
  mippresl_free_link(&model->presolve_link);
  if (!keep_params) mem_free_and_null(&model->mip_params);
  // The external solver's and the barrier library's tasks are released through routines found in
  // model->env, so that pointer must still be set here.
  model_free_solver_memory(model);
  // This call and free_names check the handle and would free nothing on a record without its magic
  // word. That is why the word is cleared only at the very end.
  model_free_hash_memory(model);
  // A kept model does not stay without a pool: model_init allocates a new one in reinit_kept.
  cutpool_free(&model->cut_pool);
  spex_detach_deteq_model(model);
  ZKfreeStocMemory(model);
  // A stage-name table built without stochastic data is released here all the same.
  model_release_name_table(&model->stage_hash, nullptr);
  free_names(model);
  free_linear_data(model);
  free_structure(model);
  free_nonlinear_data(model);
  if (keep_params)
    reinit_kept(model);
  else
    model->magic = 0;  // the record is no model any more, whether or not it is freed at once
  return 0;
}

SolverModel *model_create(SolverEnv *env, int *error) {
  // Without a place for the error code nothing is created, since the caller could not learn why a
  // null came back.
  if (!error) return nullptr;
  if (!env_is_valid(env)) {
    *error = ZKERR_NULL_POINTER;
    return nullptr;
  }
  *error = 0;
  SolverModel *model = nullptr;
  if (mem_calloc_record(&model) != 0) {
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
  // Must come before any step that can fail, because the failure paths call model_clear, which
  // needs the magic word and initialized hash tables.
  model_init(model);
  ModelListNode *node = nullptr;
  if (mem_calloc_record(&node) != 0) {
    // The model is not in the environment's list yet and its env is still null, so there is
    // nothing to unlink. Clearing still matters, as model_init has already allocated the cut pool.
    model_clear(model, 0);
    std::free(model);
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
  node->model = model;
  env_link_model(env, node);
  model->env = env;
  if (fill_new_model(model, env) != 0) {
    *error = ZKERR_OUT_OF_MEMORY;
    // The model is listed by now and has to leave the list before its memory goes, or the
    // environment would keep a node pointing at a freed record.
    ModelListNode *found = env_unlink_model(env, model);
    if (!found) return nullptr;
    model_clear(model, 0);
    std::free(model);
    std::free(found);
    return nullptr;
  }
  return model;
}

extern "C" ZK_API SolverModel *ZKcreateModel(SolverEnv *env, int *error) {
  return zk_boundary(error, [&]() -> SolverModel * { return model_create(env, error); });
}

int model_delete(SolverModel **handle) {
  // A null or invalid handle counts as already deleted and gives 0. Since a successful delete
  // nulls the caller's pointer, a second call through the same handle does nothing.
  if (!handle || !model_is_valid(*handle)) return 0;
  SolverModel *model = *handle;
  // Unlinking comes first because model_clear and the free destroy what the list node refers to.
  // If the model has no environment or is not in its list, the call stops with an error and leaves
  // model and handle untouched.
  ModelListNode *node = model->env ? env_unlink_model(model->env, model) : nullptr;
  if (!node) return ZKERR_INTERNAL_ERROR;
  model_clear(model, 0);
  std::free(model);
  *handle = nullptr;
  // env_unlink_model only takes the node out of the list and returns it; freeing it is up to this
  // function.
  std::free(node);
  return 0;
}

extern "C" ZK_API int ZKdeleteModel(SolverModel **handle) {
  return zk_boundary([&]() -> int { return model_delete(handle); });
}
