// The relaxation copies of the global search (see gop_relax_copy.h).
#include "global/gop_relax_copy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/model_copy.h"
#include "global/gop_model_bounds.h"
#include "model/lent_structures.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "model/string_table.h"
#include "nlp/code_loader.h"
#include "nlp/convexr_model.h"
#include "zunka.h"

namespace {

constexpr int kOneOpenRow = -8;
constexpr int kUnrelaxed = -6;
constexpr int kKeepQuadCheck = -7;
// The callback query mode of the optimizer's internal copies: a user routine that receives one
// cannot query it.
constexpr int32_t kQueriesRefused = -1;

// The arguments of ZKloadNLPCode for the copy, gathered from the source's lists and tables.
struct CopyCode {
  std::vector<int> code, obj_begin, obj_len, con_begin, con_len;
  std::string con_types, var_types;
  int num_objs = 0, num_cons = 0;

  void add_row(const InstructionList *list, int32_t r, bool objective) {
    const int32_t b = list->row_begin[r], e = list->row_end[r];
    (objective ? obj_begin : con_begin).push_back(static_cast<int>(code.size()));
    // A row a relaxation emptied binds nothing; the load refuses empty rows, so the copy holds
    // it as the constant 0 and keeps every row at its index.
    const int32_t zero_row[] = {EP_PUSH_NUM, kNumZero};
    const int32_t *from = e > b ? list->code + b : zero_row;
    const int32_t len = e > b ? e - b : 2;
    (objective ? obj_len : con_len).push_back(len);
    code.insert(code.end(), from, from + len);
    if (objective) {
      ++num_objs;
    } else {
      con_types.push_back(list->row_type[r]);
      ++num_cons;
    }
  }
};

// Every row of the source, objectives first.
CopyCode whole_code(const NlpCode *c) {
  CopyCode out;
  for (int32_t r = 0; r < c->lists[0]->num_rows; ++r) out.add_row(c->lists[0], r, true);
  for (int32_t r = 0; r < c->lists[1]->num_rows; ++r) out.add_row(c->lists[1], r, false);
  return out;
}

// A row of `len` words as a model: its first two words are the objective, the rest an equality.
CopyCode row_model_code(const int32_t *row, int32_t len) {
  CopyCode out;
  const int32_t split = std::min(2, len);
  out.code.assign(row, row + len);
  out.obj_begin = {0};
  out.obj_len = {split};
  out.con_begin = {split};
  out.con_len = {len - split};
  out.con_types = "E";
  out.num_objs = out.num_cons = 1;
  return out;
}

// The row the source is building, after its last closed constraint row.
CopyCode open_row_code(const NlpCode *c) {
  const InstructionList *con = c->lists[1];
  const int32_t from = con->num_rows > 0 ? con->row_end[con->num_rows - 1] : 0;
  return row_model_code(con->code + from, con->code_len - from);
}

int load_copy(SolverModel *copy, const SolverModel *src, const CopyCode &k,
              const NumberTable &numbers) {
  const NlpVarTable &vars = src->nlp_code->vars;
  const int sense = src->obj_sense;
  return loadnlp_load_code(
      copy, {k.num_cons, k.num_objs, vars.count, numbers.count, &sense, k.con_types.data(),
             vars.types, k.code.data(), static_cast<int>(k.code.size()), nullptr, numbers.values,
             vars.start, k.obj_begin.data(), k.obj_len.data(), k.con_begin.data(), k.con_len.data(),
             vars.lower, vars.upper});
}

// What a copy takes over from its source before the load. The copy is an internal working
// model: its parent is the user's model (a copy of a copy names the first), in whose place it
// solves, so the user's routines it calls get the user's handle (routine_handle.h); it cannot be
// queried itself, and it stands one deeper than its source, so that its load reports nothing to
// the user's routines. The markers of solves running on the source (a MIP
// search, a nonlinear or global solve) come with the LP block and are cleared: no solve runs on
// the copy yet. The global optimizer's working-copy word comes with the nonlinear block.
int take_settings(SolverModel *copy, SolverModel *src) {
  copy->reform_marker = src->reform_marker;
  copy->relax_base_rows = src->relax_base_rows;
  copy->relax_done_rows = src->relax_done_rows;
  copy->sets_rows_written = src->sets_rows_written;
  copy->related_model1 = src->related_model1 ? src->related_model1 : src;
  copy->relax_source = src;
  copy->parent_model = src->parent_model ? src->parent_model : src;
  copy->hands_parent_handle = 1;
  copy->callback_query_mode = kQueriesRefused;
  copy->submodel_depth = src->submodel_depth + 1;
  ZK_CALL(model_copy_callbacks(src, copy));
  model_copy_parameter_blocks(src, copy);
  copy->mip_active = 0;
  copy->nlp_active = 0;
  *copy->time_limit = *src->time_limit;
  return model_set_int_param(copy, ZK_IPARAM_NLP_CONVEX, 0);
}

// The relaxation mode and the quadratic check of the copy's load.
int set_load_mode(SolverModel *copy, int mode) {
  const bool unrelaxed = mode == kUnrelaxed || mode == kOneOpenRow;
  ZK_CALL(model_set_int_param(copy, ZK_IPARAM_NLP_CONVEXRELAX, unrelaxed ? 0 : mode));
  if (!unrelaxed && mode != kKeepQuadCheck)
    ZK_CALL(model_set_int_param(copy, ZK_IPARAM_NLP_QUADCHK, 0));
  return model_set_int_param(copy, ZK_IPARAM_INSTRUCT_LOADTYPE, 1);
}

// The source's row flags go to the copy's rows before the copy is relaxed, so that the copy's
// relaxation treats the reformulation's copies as the source's would.
void take_row_flags(SolverModel *copy, const SolverModel *src) {
  for (int k = 0; k < 2; ++k) {
    const InstructionList *from = src->nlp_code->lists[k];
    InstructionList *to = copy->nlp_code->lists[k];
    if (!from->row_flags || !to->row_flags) continue;
    std::copy(from->row_flags, from->row_flags + std::min(from->num_rows, to->num_rows),
              to->row_flags);
  }
}

int take_strings(SolverModel *copy, const SolverModel *src) {
  const StringTable &s = src->nlp_code->strings;
  if (s.count == 0 || !s.values) return 0;
  return loadnlp_load_string_values(copy, s.count, s.values);
}

// Integer variables that the search does not keep become continuous in the copy.
int relax_integers(SolverModel *copy, const SolverModel *src) {
  NlpVarTable &vars = copy->nlp_code->vars;
  const NlpVarTable &from = src->nlp_code->vars;
  if (from.n_intvar == 0) return 0;
  for (int j = 0; j < vars.count && j < from.count; ++j) {
    if (vars.types[j] == 'C' || from.types[j] == 'C' || gopbbman_keeps_integer(copy, j)) continue;
    const char continuous = 'C';
    if (j < copy->num_cols) ZK_CALL(modify_variable_types(copy, 1, &j, &continuous));
    vars.types[j] = 'C';
    --vars.n_intvar;
  }
  return 0;
}

// The copy's time limits become what is left of the source's; 2017 when nothing is.
int pass_remaining_time(SolverModel *copy, const SolverModel *src, PackedTimeStamp start) {
  const PackedTimeStamp now = tstamp_now();
  const double spent = tstamp_seconds(tstamp_diff(&now, &start));
  if (*src->time_limit >= 0) {
    if (spent >= *src->time_limit) return ZKERR_TIME_LIMIT;
    *copy->time_limit = *src->time_limit - spent;
  }
  double gop_limit = -1;
  ZK_CALL(model_get_double_param(const_cast<SolverModel *>(src), ZK_DPARAM_GOP_TIMLIM, &gop_limit));
  if (gop_limit < 0) return 0;
  if (spent >= gop_limit) return ZKERR_TIME_LIMIT;
  return model_set_double_param(copy, ZK_DPARAM_GOP_TIMLIM, gop_limit - spent);
}

// The copy is loaded unrelaxed, given the source's row flags and then relaxed as its load
// would have.
int load_relaxed(SolverModel *copy, const SolverModel *src) {
  int asked = 0;
  ZK_CALL(model_get_int_param(copy, ZK_IPARAM_NLP_CONVEXRELAX, &asked));
  ZK_CALL(model_set_int_param(copy, ZK_IPARAM_NLP_CONVEXRELAX, 0));
  ZK_CALL(load_copy(copy, src, whole_code(src->nlp_code), src->nlp_code->numbers));
  take_row_flags(copy, src);
  ZK_CALL(model_set_int_param(copy, ZK_IPARAM_NLP_CONVEXRELAX, asked));
  return convexr_relax_on_load(copy);
}

// The copy loaded with one row as its model, unrelaxed.
int build_row_model(SolverModel *copy, SolverModel *src, const CopyCode &row,
                    const NumberTable &numbers, PackedTimeStamp start) {
  ZK_CALL(take_settings(copy, src));
  ZK_CALL(set_load_mode(copy, kOneOpenRow));
  ZK_CALL(load_copy(copy, src, row, numbers));
  return pass_remaining_time(copy, src, start);
}

int build(SolverModel *copy, SolverModel *src, int mode, PackedTimeStamp start) {
  if (mode == kOneOpenRow)
    return build_row_model(copy, src, open_row_code(src->nlp_code), src->nlp_code->numbers, start);
  ZK_CALL(take_settings(copy, src));
  ZK_CALL(set_load_mode(copy, mode));
  ZK_CALL(take_strings(copy, src));
  ZK_CALL(model_lend_sets_and_semicont(src, copy, src->nlp_code->vars.count));
  int rc = load_relaxed(copy, src);
  // The sets and semicontinuous variables were the copy's for its load only.
  model_free_sets_and_semicont(copy);
  ZK_CALL(rc);
  ZK_CALL(relax_integers(copy, src));
  return pass_remaining_time(copy, src, start);
}

// A new model of the source's environment made by `make`; on failure nothing of it is left.
template <typename Make>
int make_copy(SolverModel **out, SolverModel *src, Make make) {
  *out = nullptr;
  if (!src->instr_loaded || !src->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  const PackedTimeStamp start = tstamp_now();
  int rc = 0;
  SolverModel *copy = model_create(src->env, &rc);
  if (!copy) return ZKERR_OUT_OF_MEMORY;
  rc = make(copy, start);
  if (rc) {
    model_delete(&copy);
    return rc;
  }
  *out = copy;
  return 0;
}

}  // namespace

int convexr_build_relax_model(SolverModel **out, SolverModel *src, int mode) {
  return make_copy(out, src, [&](SolverModel *copy, PackedTimeStamp start) {
    return build(copy, src, mode, start);
  });
}

int convexr_build_row_model(SolverModel **out, SolverModel *src, const int32_t *row, int32_t len,
                            const NumberTable &numbers) {
  if (!row || len < 0) return ZKERR_INTERNAL_ERROR;
  return make_copy(out, src, [&](SolverModel *copy, PackedTimeStamp start) {
    return build_row_model(copy, src, row_model_code(row, len), numbers, start);
  });
}

int convexr_load_lp_data_from_lists(SolverModel **model) {
  SolverModel *m = *model;
  if (!m->nlp_code) return 0;
  const InstructionList *rows = m->nlp_code->lists[1];
  const bool rows_held = !rows || rows->num_rows <= m->num_rows;
  // A relaxation may also rewrite rows in place: the nonlinear entries of a relaxed copy's LP
  // data may be those of its rows before the relaxation. A copy loaded here has no source left,
  // so its data are its lists' own.
  const bool stale_nonlinear = m->relax_source && (m->nlp_nz != 0 || m->nlp_obj_nz != 0);
  if (m->nlp_code->vars.count <= m->num_cols && rows_held && !stale_nonlinear) return 0;
  SolverModel *loaded = nullptr;
  ZK_CALL(convexr_build_relax_model(&loaded, m, 0));
  model_delete(model);
  // The relaxed model it was loaded from is gone: the copy must not keep its link to it.
  loaded->relax_source = nullptr;
  *model = loaded;
  return 0;
}
