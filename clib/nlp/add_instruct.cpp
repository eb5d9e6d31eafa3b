// ZKaddInstruct: appending constraints, variables and an objective term to a model loaded from
// instruction lists.
//
// The model is rebuilt from its lists: the old lists are copied into a new NlpCode, the new rows
// and variables appended (a new objective is joined to the old one by EP_PLUS), and the whole is
// loaded again as ZKloadNLPCode loads it. The names, the start point and the priorities of the
// existing rows and variables are carried over (new rows and variables get empty names); solutions
// and solver work are dropped, as after any change of the rows. Sets and semicontinuous variables
// cannot be carried over this way, so a model holding them is refused with 2029. A failure after
// the checks, a stop by the progress callback included, loads the old lists again, so the model
// is as it was.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/model_stats.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/code_loader.h"
#include "nlp/convexr_model.h"
#include "nlp/loader_progress.h"
#include "zunka.h"

namespace {

// What the rebuild must give back to the existing rows and variables.
struct KeptExtras {
  std::vector<std::string> singles;  // title and the four vector names; "\x01" for none
  std::vector<std::string> row_names, col_names;
  std::vector<double> start;
  std::vector<int32_t> priorities;
  int32_t strings_built = 0;
};

constexpr const char *kNoName = "\x01";

void keep_extras(const SolverModel *model, KeptExtras *k) {
  for (const char *text :
       {model->title, model->obj_name, model->rhs_name, model->range_name, model->bound_name})
    k->singles.push_back(text ? text : kNoName);
  if (model->conname_text && model->conname_offsets)
    for (int32_t i = 0; i < model->num_rows; ++i)
      k->row_names.push_back(model->conname_text + model->conname_offsets[i]);
  if (model->varname_text && model->varname_offsets)
    for (int32_t j = 0; j < model->num_cols; ++j)
      k->col_names.push_back(model->varname_text + model->varname_offsets[j]);
  if (model->start_point) k->start.assign(model->start_point, model->start_point + model->num_cols);
  if (model->var_priorities)
    k->priorities.assign(model->var_priorities, model->var_priorities + model->num_cols);
  k->strings_built = model->string_values_built;
}

std::vector<char *> name_pointers(std::vector<std::string> *names, int32_t count) {
  std::vector<char *> pointers;
  if (names->empty()) return pointers;
  names->resize(count);
  for (std::string &name : *names) pointers.push_back(name.data());
  return pointers;
}

const char *single(const std::vector<std::string> &singles, int k) {
  return singles[k] == kNoName ? nullptr : singles[k].c_str();
}

int restore_extras(SolverModel *model, KeptExtras *k) {
  model->string_values_built = k->strings_built;
  std::vector<char *> rows = name_pointers(&k->row_names, model->num_rows);
  std::vector<char *> cols = name_pointers(&k->col_names, model->num_cols);
  ZK_CALL(load_name_data(model, single(k->singles, 0), single(k->singles, 1), single(k->singles, 2),
                         single(k->singles, 3), single(k->singles, 4),
                         rows.empty() ? nullptr : rows.data(), cols.empty() ? nullptr : cols.data(),
                         nullptr));
  if (!k->start.empty()) {
    if (mem_calloc_doubles(&model->start_point, model->col_capacity, nullptr, 0))
      return ZKERR_OUT_OF_MEMORY;
    std::memcpy(model->start_point, k->start.data(), sizeof(double) * k->start.size());
  }
  if (!k->priorities.empty()) {
    if (mem_calloc_ints(&model->var_priorities, model->col_capacity, nullptr, 0))
      return ZKERR_OUT_OF_MEMORY;
    std::memcpy(model->var_priorities, k->priorities.data(),
                sizeof(int32_t) * k->priorities.size());
  }
  return 0;
}

int copy_list(const InstructionList &from, InstructionList *to) {
  if (loadnlp_reserve_list(to, from.num_rows, from.code_len)) return ZKERR_OUT_OF_MEMORY;
  for (int32_t i = 0; i < from.num_rows; ++i) {
    loadnlp_append_row(to, from.row_type[i], from.code + from.row_begin[i], from.row_len[i]);
    to->row_flags[i] = from.row_flags[i];
    to->row_origin[i] = from.row_origin[i];
  }
  to->own_rows = from.own_rows;
  to->own_vars = from.own_vars;
  return 0;
}

template <typename T>
int copy_array(T **to, const T *from, int32_t count) {
  if (!from || count == 0) return 0;
  if (mem_detail::new_block(to, count, MemInit::kUninitialised)) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(*to, from, sizeof(T) * count);
  return 0;
}

int copy_tables(const NlpCode &from, NlpCode *to) {
  const NlpVarTable &v = from.vars;
  NlpVarTable &w = to->vars;
  if (copy_array(&w.index_map, v.index_map, v.count) || copy_array(&w.lower, v.lower, v.count) ||
      copy_array(&w.upper, v.upper, v.count) || copy_array(&w.start, v.start, v.count) ||
      copy_array(&w.types, v.types, v.count) ||
      copy_array(&w.start_lower, v.start_lower, v.count) ||
      copy_array(&w.start_upper, v.start_upper, v.count) ||
      copy_array(&to->numbers.values, from.numbers.values, from.numbers.count))
    return ZKERR_OUT_OF_MEMORY;
  w.count = w.capacity = v.count;
  w.n_intvar = v.n_intvar;
  w.num_aux = v.num_aux;
  to->numbers.count = to->numbers.capacity = from.numbers.count;
  return 0;
}

// The stochastic references and the string list move to the new code (the references' positions
// are found again by the analysis); `back` moves them home again.
void move_shared(NlpCode *from, NlpCode *to) {
  loadnlp_move_strings(from, to);
  to->stoc_refs = from->stoc_refs;
  from->stoc_refs = nullptr;
  StocParamRefTable *t = to->stoc_refs;
  for (int32_t i = 0; t && i < t->count; ++i) t->entries[i].pos_count[0] = 0;
  for (int32_t i = 0; t && i < t->count; ++i) t->entries[i].pos_count[1] = 0;
}

// The objective list holds the old objective and the new one: one row of both joined by EP_PLUS.
int join_objectives(InstructionList *list) {
  if (list->num_rows < 2) return 0;
  std::vector<int32_t> code(list->code + list->row_begin[0], list->code + list->row_end[0]);
  code.insert(code.end(), list->code + list->row_begin[1], list->code + list->row_end[1]);
  code.push_back(EP_PLUS);
  const char type = list->row_type[0];
  const int32_t flags = list->row_flags[0];
  list->num_rows = list->code_len = list->num_blank = 0;
  if (loadnlp_reserve_list(list, 1, static_cast<int64_t>(code.size()))) return ZKERR_OUT_OF_MEMORY;
  loadnlp_append_row(list, type, code.data(), static_cast<int32_t>(code.size()));
  list->row_flags[0] = flags;
  return 0;
}

// The new program: the old lists and tables with the arguments appended.
int extended_code(SolverModel *model, NlpCode *old, const CodeArgs &a, NlpCode **result) {
  NlpCode *c = nullptr;
  int rc = loadnlp_create_code(model, &c);
  if (!rc) rc = copy_list(*old->lists[0], c->lists[0]);
  if (!rc) rc = copy_list(*old->lists[1], c->lists[1]);
  if (!rc) rc = copy_tables(*old, c);
  if (!rc) rc = loadnlp_append_args(c, a);
  if (!rc) rc = join_objectives(c->lists[0]);
  if (rc) {
    loadnlp_free_code(&c);
    return rc;
  }
  *result = c;
  return 0;
}

// Rebuilds the detached model from `old` extended by `a`, with its start and end reports; on
// failure (a stop at a report included) from `old` alone, without reports.
int rebuild(SolverModel *model, NlpCode **old, const CodeArgs &a, KeptExtras *kept) {
  NlpCode *c = nullptr;
  int rc = extended_code(model, *old, a, &c);
  if (!rc) {
    move_shared(*old, c);
    model_clear(model, 1);
    model->instr_loading = 1;
    rc = loadnlp_install_code(model, &c, true);
    if (!rc) rc = convexr_relax_on_load(model);
    if (!rc) rc = loadnlp_report_progress(model, kLocationLoadEnd, 1);
    if (rc) {
      move_shared(c ? c : model->nlp_code, *old);
      loadnlp_free_code(&c);
    }
  }
  if (rc) {
    model_clear(model, 1);
    model->instr_loading = 1;
    if (loadnlp_install_code(model, old, false) == 0) restore_extras(model, kept);
    return rc;
  }
  loadnlp_free_code(old);
  return restore_extras(model, kept);
}

int add_code(SolverModel *model, const CodeArgs &a) {
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  ZK_CALL(loadnlp_check_args(a, true));
  if (a.num_cons == 0 && a.num_objs == 0 && a.num_vars == 0) return 0;
  if (model->num_sets > 0 || model->num_semicont > 0) return ZKERR_NOT_SUPPORTED;
  model->instr_loading = 1;
  loadnlp_set_progress(model, 0, a.num_cons + a.num_objs, 0, 0);
  ZK_CALL(loadnlp_report_progress(model, kLocationLoadStart, 1));
  KeptExtras kept;
  keep_extras(model, &kept);
  NlpCode *old = model->nlp_code;
  model->nlp_code = nullptr;
  int rc = rebuild(model, &old, a, &kept);
  loadnlp_free_code(&old);
  return rc;
}

}  // namespace

int loadnlp_add_code(SolverModel *model, const CodeArgs &args) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  const int rc = add_code(model, args);
  model->instr_loading = 0;
  return rc ? rc : model_report_statistics(model);
}

extern "C" ZK_API int ZKaddInstruct(SolverModel *model, int nCons, int nObjs, int nVars, int nNums,
                                    const int *objSense, const char *conTypes, const char *varTypes,
                                    const int *code, int codeLen, const int *varIndexMap,
                                    const double *numbers, const double *start, const int *objBeg,
                                    const int *objLen, const int *conBeg, const int *conLen,
                                    const double *lower, const double *upper) {
  return zk_boundary([&]() -> int {
    const CodeArgs args{nCons,    nObjs,  nVars,   nNums,       objSense, conTypes,
                        varTypes, code,   codeLen, varIndexMap, numbers,  start,
                        objBeg,   objLen, conBeg,  conLen,      lower,    upper};
    try {
      return loadnlp_add_code(model, args);
    } catch (...) {
      model->instr_loading = 0;
      return zk_exception_code();
    }
  });
}
