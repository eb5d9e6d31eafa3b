// A core held as instruction lists, prepared for stochastic work: one code of its objectives
// and constraints in which every stochastic-parameter reference pushes a number of the value
// table, so that pointing a reference at another table entry gives the core with another
// outcome; its stage blocks hold the stage sizes and bounds only.
#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/callback_info.h"
#include "model/info_items.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "nlp/code_loader.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// The value the preparation puts into the value table besides the parameters' core values: it
// marks a reference in a probe and is never a model's number by chance.
constexpr double kProbeMarker = 9.8765432154321;
// The three words appended to the objective code: the objective times 1.0.
constexpr int kObjectiveTailWords = 3;
// The model classes whose parameters are mapped onto the matrix: linear, mixed-integer linear.
constexpr int kClassLinear = 10;
constexpr int kClassIntegerLinear = 15;

int block_index(int row_stage, int col_stage) {
  return row_stage * (row_stage + 1) / 2 + col_stage;
}

int take_code(StocStructure *s, const NlpCode &c) {
  const InstructionList &obj = *c.lists[0];
  const InstructionList &con = *c.lists[1];
  s->objective_count = obj.num_rows;
  s->row_count = con.num_rows;
  s->col_count = c.vars.count;
  s->constraint_code_length = con.code_len;
  s->objective_code_length = obj.code_len + kObjectiveTailWords;
  s->code.assign(obj.code, obj.code + obj.code_len);
  s->code.insert(s->code.end(), {EP_PUSH_NUM, -1, EP_MULTIPLY});
  s->code.insert(s->code.end(), con.code, con.code + con.code_len);
  s->obj_starts.assign(obj.row_begin, obj.row_begin + obj.num_rows);
  s->obj_lengths.assign(obj.row_len, obj.row_len + obj.num_rows);
  // The tail multiplies the objective that ends the objective code (the only one, mostly), so
  // that no other objective's words are read as its own.
  for (int k = 0; k < obj.num_rows; ++k)
    if (obj.row_begin[k] + obj.row_len[k] == obj.code_len) {
      s->obj_lengths[k] += kObjectiveTailWords;
      break;
    }
  s->row_code_start.resize(static_cast<size_t>(con.num_rows));
  for (int i = 0; i < con.num_rows; ++i)
    s->row_code_start[i] = con.row_begin[i] + s->objective_code_length;
  s->row_code_length.assign(con.row_len, con.row_len + con.num_rows);
  s->value_table.assign(c.numbers.values, c.numbers.values + c.numbers.count);
  s->core_value_count = c.numbers.count;
  s->added_count = s->added_capacity = 0;
  s->added_sorted = false;
  s->lower_bounds.assign(c.vars.lower, c.vars.lower + c.vars.count);
  s->upper_bounds.assign(c.vars.upper, c.vars.upper + c.vars.count);
  return 0;
}

// Turns the reference at operand word p into a number push (of entry 0 until its value is set).
int make_number_push(StocStructure *s, int p) {
  if (p < 1 || p >= static_cast<int>(s->code.size()) || s->code[p - 1] != EP_PUSH_SVAR)
    return ZKERR_INSTRUCT_WRONG_COUNTS;
  s->code[p - 1] = EP_PUSH_NUM;
  s->code[p] = 0;
  return 0;
}

// The records of the instruction lists' parameters, each numbered 0 .. count-1 and of a stage
// of the core. A core without parameters has an empty list.
int take_stocpar_list(StocStructure *s, const StocParamRefTable *refs) {
  const int count = refs ? refs->count : 0;
  s->stocpar_list.assign(static_cast<size_t>(count), StocParRecord{});
  for (int k = 0; k < count; ++k) {
    const StocParamRef &ref = refs->entries[k];
    if (ref.param < 0 || ref.param >= count || ref.stage < 0 || ref.stage >= s->stage_count)
      return ZKERR_STOC_BAD_PARAM_INDEX;
    StocParRecord &r = s->stocpar_list[k];
    r.index = ref.param;
    r.stage = ref.stage;
    r.value = ref.value;
    r.obj_positions.assign(ref.positions[0], ref.positions[0] + ref.pos_count[0]);
    for (int i = 0; i < ref.pos_count[1]; ++i)
      r.con_positions.push_back(ref.positions[1][i] + s->objective_code_length);
    for (int p : r.obj_positions) ZK_CALL(make_number_push(s, p));
    for (int p : r.con_positions) ZK_CALL(make_number_push(s, p));
  }
  return 0;
}

void make_stage_blocks(StocStructure *s) {
  const int T = s->stage_count;
  s->block_count = T * (T + 1) / 2;
  s->blocks.assign(static_cast<size_t>(s->block_count), StageBlock{});
  s->nonzeros_in_stage.assign(static_cast<size_t>(T), 0);
  s->ints_in_stage.assign(static_cast<size_t>(T), 0);
  s->branching.assign(static_cast<size_t>(T), 0.0);
  s->sample_sizes.assign(static_cast<size_t>(T), -1);
  for (int t = 0; t < T; ++t) {
    StageBlock &b = s->blocks[block_index(t, t)];
    b.cols = s->cols_in_stage[t];
    b.rows = s->rows_in_stage[t];
    b.row_stage = b.col_stage = t;
    s->max_block_rows = std::max(s->max_block_rows, b.rows);
    s->max_block_cols = std::max(s->max_block_cols, b.cols);
    for (int j = 0; j < s->col_count; ++j)
      if (s->col_stage[j] == t) {
        b.lower.push_back(s->lower_bounds[j]);
        b.upper.push_back(s->upper_bounds[j]);
      }
  }
}

void log_stages(StocStructure *s) {
  spex_log(s->owner, 2, "Core model (MPI) has %d time stages.\n", s->stage_count);
  for (int t = 0; t < s->stage_count; ++t)
    spex_log(s->owner, 2, "Stage %d has %d cons, %d vars.\n", t, s->rows_in_stage[t],
             s->cols_in_stage[t]);
}

// The fixed values of the table, then every parameter pointed at its core value.
int add_core_values(StocStructure *s) {
  const double fixed[] = {1.0, 0.0, s->owner->dou_params[ZK_DPARAM_STOC_INFBND - kStocFirstParamId],
                          s->owner->dou_params[ZK_DPARAM_STOC_BIGM - kStocFirstParamId],
                          kProbeMarker};
  for (double x : fixed) ZK_CALL(spex_add_value(s, x));
  int one = 0;
  if (!spex_find_value(s, 1.0, &one)) return ZKERR_STOC_NO_OUTCOME;
  s->code[s->objective_code_length - 2] = one;
  for (const StocParRecord &r : s->stocpar_list) {
    ZK_CALL(spex_add_value(s, r.value));
    ZK_CALL(spex_set_stocpar_value(s, r.index, r.value));
  }
  return 0;
}

// The mapped core becomes a matrix core: its code with the core values, named as the core, cut
// into stage blocks.
int decompose_mapped(StocStructure *s, SolverModel *core) {
  int created = 0;
  SolverModel *image = model_create(core->env, &created);
  if (!image || created != 0) return ZKERR_INTERNAL_ERROR;
  int rc = spex_load_instruction_core(*s, image);
  if (rc == 0) rc = spex_copy_core_names(core, image, core->title);
  if (rc == 0) {
    s->flags &= ~kStocDecomposed;
    rc = spex_decompose_core_matrix(s, image);
  }
  model_copy_discard(&image);
  return rc;
}

// A core of several objectives stays in instruction form: its matrix image holds one.
bool maps_to_matrix(const StocStructure *s) {
  const int core_class = s->owner->core_class;
  return (core_class == kClassLinear || core_class == kClassIntegerLinear) &&
         s->objective_count == 1 &&
         s->owner->int_params[ZK_IPARAM_STOC_MAP_MPI2LP - kStocFirstParamId] != 0;
}

int map_onto_matrix(StocStructure *s, SolverModel *core) {
  bool exact = false;
  ZK_CALL(spex_map_stocpars_to_matrix(s, core, &exact));
  if (exact) return decompose_mapped(s, core);
  spex_log(s->owner, 2, "Falling back to instruction model.\n");
  return 0;
}

int prepare(StocStructure *s, SolverModel *core) {
  const NlpCode *c = core->nlp_code;
  if (!core->instr_loaded || !c || !c->lists[0] || !c->lists[1] || c->lists[0]->num_rows == 0)
    return ZKERR_NULL_POINTER;
  if (s->stage_count <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  if (static_cast<int>(s->row_stage.size()) != c->lists[1]->num_rows ||
      static_cast<int>(s->col_stage.size()) != c->vars.count)
    return ZKERR_STOC_CORE_TIME_MISMATCH;
  s->objective_sense = core->obj_sense;
  s->objective_constant = core->obj_const;
  int rc = 0;
  s->core_copy = model_copy_whole(core, &rc);
  if (!s->core_copy) return rc ? rc : ZKERR_INTERNAL_ERROR;
  spex_detach_work_model(s->core_copy);
  ZK_CALL(model_get_info(core, kInfoModelClass, &s->owner->core_class));
  s->owner->core_objsense = core->obj_sense;
  ZK_CALL(take_code(s, *c));
  ZK_CALL(take_stocpar_list(s, c->stoc_refs));
  make_stage_blocks(s);
  log_stages(s);
  ZK_CALL(add_core_values(s));
  s->flags |= kStocCoreIsInstructions | kStocDecomposed;
  return maps_to_matrix(s) ? map_onto_matrix(s, core) : 0;
}

}  // namespace

const StocParRecord *spex_stocpar_record(const StocStructure *s, int k) {
  for (const StocParRecord &r : s->stocpar_list)
    if (r.index == k) return &r;
  return nullptr;
}

int spex_set_stocpar_value(StocStructure *s, int k, double x) {
  const StocParRecord *r = spex_stocpar_record(s, k);
  if (!r) return ZKERR_STOC_BAD_PARAM_INDEX;
  int index = 0;
  if (!spex_find_value(s, x, &index)) return ZKERR_STOC_NO_OUTCOME;
  for (int p : r->obj_positions) s->code[p] = index;
  for (int p : r->con_positions) s->code[p] = index;
  return 0;
}

int spex_get_stocpar_value(const StocStructure *s, int k, double *x) {
  const StocParRecord *r = spex_stocpar_record(s, k);
  if (!r) return ZKERR_STOC_BAD_PARAM_INDEX;
  const std::vector<int> &refs = r->con_positions.empty() ? r->obj_positions : r->con_positions;
  if (refs.empty()) return ZKERR_INTERNAL_ERROR;
  *x = s->value_table[s->code[refs.front()]];
  return 0;
}

int spex_prepare_inst_core(StocStructure *s, SolverModel *core) {
  if (!s || !core) return ZKERR_NULL_POINTER;
  if (s->flags & kStocDecomposed) return 0;
  return prepare(s, core);
}

int spex_load_instruction_core(const StocStructure &s, SolverModel *target) {
  const NlpCode *c = s.core_copy ? s.core_copy->nlp_code : nullptr;
  if (!c) return ZKERR_INTERNAL_ERROR;
  std::vector<int> senses(static_cast<size_t>(s.objective_count));
  for (int k = 0; k < s.objective_count; ++k) senses[k] = c->lists[0]->row_type[k] == 'G' ? -1 : 1;
  ZK_CALL(model_set_int_param(target, ZK_IPARAM_INSTRUCT_LOADTYPE, 1));
  ZK_CALL(model_set_int_param(target, ZK_IPARAM_NLP_LINEARZ, 1));
  return loadnlp_load_code(
      target, {s.row_count, s.objective_count, s.col_count, s.core_value_count + s.added_count,
               senses.data(), c->lists[1]->row_type, c->vars.types, s.code.data(),
               s.objective_code_length + s.constraint_code_length, nullptr, s.value_table.data(),
               nullptr, s.obj_starts.data(), s.obj_lengths.data(), s.row_code_start.data(),
               s.row_code_length.data(), s.lower_bounds.data(), s.upper_bounds.data()});
}
