// Loading a model given as instruction lists: ZKloadNLPCode and ZKloadInstruct, and the steps
// they share with the other whole-model loaders.
//
// A load runs in this order: the checks (nothing changes on a refusal); the model's loading mark
// and status 13; the start report (location 7); the NlpCode is filled from the arguments; every
// row goes through the structure pass (reports at location 8); the affine parts become the
// model's linear data and the nonlinear variables its nonlinear entries; the NlpCode becomes the
// model's, with its load time stamp; the end report (location 9). With the quadratic check on, a
// model whose nonlinear rows are all exactly quadratic gets linear data and quadratic terms in
// the place of the code's nonlinear entries, as if loaded by ZKloadLPData and ZKloadQCData, and
// keeps the NlpCode only for ZKgetInstruct. A failure after the checks
// leaves the model empty, with its parameters, callbacks and string list.
// Once installed, the code gets the row structure of its derivative passes and the model the
// library's own evaluation routines (instruct_routines.h). Before the structure pass every row
// goes through the row emission (linearz_emit.h), which normalizes the rows the settings ask
// for. The linearization and the convex relaxation steps of a load come with the global
// optimizer.
#include "nlp/code_loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/timestamp.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/model_stats.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/convexr_model.h"
#include "nlp/convexr_sets.h"
#include "nlp/instruct_routines.h"
#include "nlp/lagrangian_hessian.h"
#include "nlp/linear_split.h"
#include "nlp/linearz_emit.h"
#include "nlp/linearz_model.h"
#include "nlp/linearz_write.h"
#include "nlp/loader_progress.h"
#include "nlp/nlp_params.h"
#include "nlp/row_structure.h"
#include "nlp/structure_pass.h"
#include "zunka.h"

namespace {

constexpr int32_t kUsedOpcodePlaces = 100;
// A variable's entries in the table: index map, bounds, start and type.
constexpr uint64_t kBytesPerVar = sizeof(int32_t) + 3 * sizeof(double) + sizeof(char);
constexpr double kInfinity = 1e30;

bool is_row_type(char t) {
  return t == 'E' || t == 'G' || t == 'L' || t == 'N';
}
bool is_var_type(char t) {
  return t == 'C' || t == 'I' || t == 'B';
}

int check_counts(const CodeArgs &a, bool adding) {
  if (adding) {
    if (a.num_objs < 0 || a.num_objs > 1 || a.num_cons < 0 || a.num_vars < 0 || a.num_nums < 0)
      return ZKERR_INSTRUCT_WRONG_COUNTS;
    return 0;
  }
  if (a.num_objs != 1 || a.num_cons < 1 || a.num_vars < 1 || a.code_len < 1 || a.num_nums < 0)
    return ZKERR_INSTRUCT_WRONG_COUNTS;
  return 0;
}

int check_arrays(const CodeArgs &a) {
  if (a.num_objs > 0 && (!a.obj_sense || !a.obj_begin || !a.obj_len)) return ZKERR_NULL_POINTER;
  if (a.num_cons > 0 && (!a.con_types || !a.con_begin || !a.con_len)) return ZKERR_NULL_POINTER;
  if ((a.num_objs > 0 || a.num_cons > 0) && !a.code) return ZKERR_NULL_POINTER;
  if (a.num_nums > 0 && !a.numbers) return ZKERR_NULL_POINTER;
  return 0;
}

bool row_fits(int begin, int len, int code_len) {
  return begin >= 0 && len >= 1 && static_cast<int64_t>(begin) + len <= code_len;
}

int check_rows(const CodeArgs &a) {
  for (int k = 0; k < a.num_objs; ++k)
    if (!row_fits(a.obj_begin[k], a.obj_len[k], a.code_len)) return ZKERR_INSTRUCT_TOO_SHORT;
  for (int i = 0; i < a.num_cons; ++i)
    if (!row_fits(a.con_begin[i], a.con_len[i], a.code_len)) return ZKERR_INSTRUCT_TOO_SHORT;
  return 0;
}

int check_values(const CodeArgs &a) {
  for (int j = 0; j < a.num_vars; ++j) {
    // Values beyond 1e30 are infinite, as the writers put them: a lower bound at +infinity (or
    // an upper one at -infinity) leaves the variable no value whatever the other bound says.
    const double lo = a.lower ? a.lower[j] : -kInfinity;
    const double up = a.upper ? a.upper[j] : kInfinity;
    if (!(lo <= up) || lo >= kInfinity || up <= -kInfinity) return ZKERR_INSTRUCT_BOUND_CONFLICT;
  }
  for (int k = 0; k < a.num_objs; ++k)
    if (a.obj_sense[k] != 1 && a.obj_sense[k] != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  for (int i = 0; i < a.num_cons; ++i)
    if (!is_row_type(a.con_types[i])) return ZKERR_BAD_CONSTRAINT_TYPE;
  for (int j = 0; j < a.num_vars && a.var_types; ++j)
    if (!is_var_type(a.var_types[j])) return ZKERR_BAD_VARIABLE_TYPE;
  return 0;
}

template <typename T>
int grow(T **array, int64_t count) {
  return mem_detail::resize_block(array, static_cast<uint64_t>(count));
}

int grow_vars(NlpVarTable *v, int64_t count) {
  if (count <= v->capacity) return 0;
  if (grow(&v->index_map, count) || grow(&v->lower, count) || grow(&v->upper, count) ||
      grow(&v->start, count) || grow(&v->types, count))
    return ZKERR_OUT_OF_MEMORY;
  v->capacity = static_cast<int32_t>(count);
  return 0;
}

int append_vars(NlpVarTable *v, const CodeArgs &a) {
  if (grow_vars(v, static_cast<int64_t>(v->count) + a.num_vars)) return ZKERR_OUT_OF_MEMORY;
  for (int k = 0; k < a.num_vars; ++k) {
    const int32_t j = v->count + k;
    v->index_map[j] = a.var_index_map ? a.var_index_map[k] : j;
    v->lower[j] = a.lower ? a.lower[k] : -kInfinity;
    v->upper[j] = a.upper ? a.upper[k] : kInfinity;
    v->start[j] = a.start ? a.start[k] : 0.0;
    v->types[j] = a.var_types ? a.var_types[k] : 'C';
    if (v->types[j] != 'C') ++v->n_intvar;
  }
  v->count += a.num_vars;
  return 0;
}

int append_numbers(NumberTable *t, const CodeArgs &a) {
  const int64_t count = static_cast<int64_t>(t->count) + a.num_nums;
  if (count > t->capacity) {
    if (grow(&t->values, count)) return ZKERR_OUT_OF_MEMORY;
    t->capacity = static_cast<int32_t>(count);
  }
  if (a.num_nums > 0) std::memcpy(t->values + t->count, a.numbers, sizeof(double) * a.num_nums);
  t->count = static_cast<int32_t>(count);
  return 0;
}

// Moves the number operands of words [begin, end) of `code` up by `offset` (special codes stay).
// Words that do not parse are left as they are; the structure pass refuses them later.
void shift_number_operands(int32_t *code, int32_t begin, int32_t end, int32_t offset) {
  for (int32_t pc = begin; pc < end; ++pc) {
    const OpcodeInfo *info = loadnlp_opcode_info(code[pc]);
    if (!info) continue;
    if (code[pc] == EP_PUSH_NUM && pc + 1 < end) {
      if (code[pc + 1] >= 0) code[pc + 1] += offset;
    } else if (code[pc] == EP_VPUSH_NUM && pc + 1 < end) {
      const int32_t n = code[pc + 1];
      for (int32_t k = 1; k <= n && pc + 1 + k < end; ++k)
        if (code[pc + 1 + k] >= 0) code[pc + 1 + k] += offset;
      pc += std::max(n, 0) + 1;
      continue;
    } else if (info->inline_words == InlineWords::kCountedList && pc + 1 < end) {
      pc += std::max(code[pc + 1], 0) + 1;
      continue;
    }
    pc += info->inline_words == InlineWords::kOne   ? 1
          : info->inline_words == InlineWords::kTwo ? 2
                                                    : 0;
  }
}

// Appends row k of `a` (the objective when `objective`) to `list`, its number operands moved up
// by `offset`.
void append_row(InstructionList *list, const CodeArgs &a, bool objective, int k, int32_t offset) {
  const int begin = objective ? a.obj_begin[k] : a.con_begin[k];
  const int len = objective ? a.obj_len[k] : a.con_len[k];
  const char type = objective ? (a.obj_sense[k] == -1 ? 'G' : 'L') : a.con_types[k];
  const int32_t at = list->code_len;
  loadnlp_append_row(list, type, a.code + begin, len);
  if (offset > 0) shift_number_operands(list->code, at, at + len, offset);
}

int reserve_lists(NlpCode *c, const CodeArgs &a) {
  int64_t obj_words = c->lists[0]->code_len, con_words = c->lists[1]->code_len;
  for (int k = 0; k < a.num_objs; ++k) obj_words += a.obj_len[k];
  for (int i = 0; i < a.num_cons; ++i) con_words += a.con_len[i];
  if (loadnlp_reserve_list(c->lists[0], c->lists[0]->num_rows + a.num_objs, obj_words) ||
      loadnlp_reserve_list(c->lists[1], c->lists[1]->num_rows + a.num_cons, con_words))
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

// The affine parts of every row into `rows`, with each row's marks written in its list; with
// `pattern` the passes also make the Hessian pattern of the Lagrangian.
int analyse_rows(SolverModel *model, NlpCode *c, StructurePass *pass, LinearRows *rows, bool report,
                 LagrangianPatternRecorder *pattern = nullptr) {
  const int64_t total = c->lists[0]->num_rows + c->lists[1]->num_rows;
  int64_t done = 0, nonzeros = 0, nonlinear = 0;
  RowAnalysis row;
  for (int program = 0; program < 2; ++program) {
    InstructionList *list = c->lists[program];
    for (int32_t i = 0; i < list->num_rows; ++i) {
      if (pattern) pattern->arm(pass, false);
      int rc = pass->run(program, list->code, list->row_begin[i], list->row_end[i], &row);
      if (rc == ZKERR_NUMERIC_INSTABILITY) c->fault_row = program == 0 ? kErrorRowObjective : i;
      if (rc) return rc;
      list->row_kind[i] = row.nonlinear ? kRowKindNonlinear : kRowKindLinear;
      list->row_nonlinear[i] = row.nonlinear && !row.nl_vars.empty();
      list->row_rhs[i] = -row.constant;
      if (pattern) pattern->check(row);
      if (pattern && list->row_nonlinear[i])
        pattern->add(program == 0 ? i : c->lists[0]->num_rows + i, row);
      if (program == 0) {
        rows->add_objective(row);
      } else {
        rows->add_row(list->row_type[i], row);
      }
      nonzeros += static_cast<int64_t>(row.lin_vars.size() + row.nl_vars.size());
      nonlinear += static_cast<int64_t>(row.nl_vars.size());
      loadnlp_set_progress(model, ++done, total, nonzeros, nonlinear);
      if (report && (rc = loadnlp_report_progress(model, kLocationLoadRows, 0)) != 0) return rc;
    }
  }
  return report ? loadnlp_report_progress(model, kLocationLoadRows, 1) : 0;
}

// The entry lists of the derivative routines, made when some row is nonlinear: the objective's
// nonlinear variables marked, and per constraint its variables with 1 for a nonlinear use.
int record_entry_lists(NlpCode *c, const LinearRows &rows) {
  int32_t obj_nl = 0;
  for (uint8_t mark : rows.obj_nonlinear) obj_nl += mark;
  c->obj_nl_vars = obj_nl;
  c->con_nl_entries = static_cast<int32_t>(rows.num_nonlinear);
  c->total_nl = c->obj_nl_vars + c->con_nl_entries;
  if (c->total_nl == 0) return 0;
  const int32_t n = c->vars.count, m = rows.num_rows();
  const int64_t entries = rows.num_entries();
  std::free(c->obj_nl_mark);
  std::free(c->con_entry_count);
  std::free(c->con_entry_var);
  std::free(c->con_entry_mark);
  c->obj_nl_mark = c->con_entry_count = c->con_entry_var = c->con_entry_mark = nullptr;
  if (mem_calloc_ints(&c->obj_nl_mark, n, nullptr, 0) ||
      mem_alloc_ints(&c->con_entry_count, m, nullptr, 0) ||
      mem_alloc_ints(&c->con_entry_var, entries, nullptr, 0) ||
      mem_alloc_ints(&c->con_entry_mark, entries, nullptr, 0))
    return ZKERR_OUT_OF_MEMORY;
  for (int32_t j = 0; j < n && !rows.obj_nonlinear.empty(); ++j)
    c->obj_nl_mark[j] = rows.obj_nonlinear[j];
  for (int32_t i = 0; i < m; ++i)
    c->con_entry_count[i] = static_cast<int32_t>(rows.row_start[i + 1] - rows.row_start[i]);
  for (int64_t k = 0; k < entries; ++k) {
    c->con_entry_var[k] = rows.cols[k];
    c->con_entry_mark[k] = rows.nonlinear.empty() ? 0 : rows.nonlinear[k];
  }
  return 0;
}

// The model's list of opcodes used nonlinearly, sorted.
int store_used_opcodes(SolverModel *model, const std::vector<int32_t> &used) {
  const int32_t places = std::max<int32_t>(kUsedOpcodePlaces, static_cast<int32_t>(used.size()));
  if (places > model->used_opcode_capacity) {
    if (grow(&model->used_opcodes, places)) return ZKERR_OUT_OF_MEMORY;
    model->used_opcode_capacity = places;
  }
  std::copy(used.begin(), used.end(), model->used_opcodes);
  std::sort(model->used_opcodes, model->used_opcodes + used.size());
  model->num_used_opcodes = static_cast<int32_t>(used.size());
  return 0;
}

bool has_nonlinear_row(const NlpCode *c) {
  for (const InstructionList *list : c->lists)
    for (int32_t i = 0; i < list->num_rows; ++i)
      if (list->row_kind[i] != kRowKindLinear) return true;
  return false;
}

// The quadratic data of a model whose every row is exactly quadratic (or affine), as
// ZKloadQCData takes them: the terms' rows (-1 the objective), columns and values, where a
// value is the row's second derivative by the pair of columns.
struct QuadraticTerms {
  std::vector<int32_t> rows, cols1, cols2;
  std::vector<double> values;
};

// Splits row `row`'s quadratic form into its constant and linear part (`out`) and its
// quadratic terms; a square and a product keep their second derivative as the data mean it.
void split_form(const std::vector<QuadFormTerm> &form, int32_t num_vars, int32_t row,
                RowAnalysis *out, QuadraticTerms *terms) {
  *out = RowAnalysis{};
  std::vector<double> linear(static_cast<size_t>(num_vars), 0.0);
  std::vector<std::pair<std::pair<int32_t, int32_t>, double>> second;
  for (const QuadFormTerm &t : form) {
    if (t.first < 0 && t.second < 0) {
      out->constant += t.coef;
    } else if (t.first < 0 || t.second < 0) {
      linear[std::max(t.first, t.second)] += t.coef;
    } else {
      const double value = t.first == t.second ? 2 * t.coef : t.coef;
      second.push_back({{std::max(t.first, t.second), std::min(t.first, t.second)}, value});
    }
  }
  for (int32_t j = 0; j < num_vars; ++j)
    if (linear[j] != 0.0) {
      out->lin_vars.push_back(j);
      out->lin_coefs.push_back(linear[j]);
    }
  std::sort(second.begin(), second.end());
  for (size_t k = 0; k < second.size(); ++k) {
    if (k > 0 && second[k].first == second[k - 1].first) {
      terms->values.back() += second[k].second;
      continue;
    }
    terms->rows.push_back(row);
    terms->cols1.push_back(second[k].first.first);
    terms->cols2.push_back(second[k].first.second);
    terms->values.push_back(second[k].second);
  }
}

// The interpreter runs on the model's installed code: a code being loaded is lent to the model
// for the time of a pass, and the model is given back as it was.
class CodeLoan {
 public:
  CodeLoan(SolverModel *model, NlpCode *c)
      : model_(model), held_(model->nlp_code), loaded_(model->instr_loaded) {
    model->nlp_code = c;
    model->instr_loaded = 1;
  }
  ~CodeLoan() {
    model_->nlp_code = held_;
    model_->instr_loaded = loaded_;
  }
  CodeLoan(const CodeLoan &) = delete;
  CodeLoan &operator=(const CodeLoan &) = delete;

 private:
  SolverModel *model_;
  NlpCode *held_;
  int32_t loaded_;
};

// With the convex relaxation on or the linearization asked for (ZK_IPARAM_NLP_LINEARZ 2 or 3)
// every row of `c` passes through the row emission, which rewrites the rows whose pre-scan finds
// something to normalize. Under the default settings the rows stay as given, also in a small
// model that the linearization's small-model rule would take: what ZKgetInstruct and the model
// files give back is then the code the caller loaded (a written file reads back unchanged).
// Each list is emitted again from a copy of its code. A row the emission erases (its bounds can
// never violate it) keeps the number 0, a row that always holds, so that the model keeps its
// rows.
int emit_list(SolverModel *model, NlpCode *c, int program, RowSlotStack *stack,
              RowScratch *scratch) {
  InstructionList *list = c->lists[program];
  const std::vector<int32_t> source(list->code, list->code + list->code_len);
  std::vector<int32_t> begin(list->row_begin, list->row_begin + list->num_rows),
      end(list->row_end, list->row_end + list->num_rows);
  list->code_len = 0;
  for (int32_t i = 0; i < list->num_rows; ++i) {
    ZK_CALL(linearz_emit_row(model, i, program, source.data(), begin[i], end[i], stack, scratch));
    if (list->row_len[i] == 0) {
      ZK_CALL(linearz_push_op(list, EP_PUSH_NUM, kNumZero));
      list->row_end[i] = list->code_len;
      list->row_len[i] = list->row_end[i] - list->row_begin[i];
    }
  }
  list->row_begin[list->num_rows] = list->code_len;
  return 0;
}

int emit_rows(SolverModel *model, NlpCode *c) {
  int convex = 0, linearz = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CONVEXRELAX, &convex));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_LINEARZ, &linearz));
  if (convex == 0 && linearz != 2 && linearz != 3) return 0;
  const CodeLoan loan(model, c);
  RowSlotStack stack{};
  RowScratch scratch{};
  int rc = linearz_make_row_work(100, 100, &stack, &scratch);
  for (int program = 0; program < 2 && !rc; ++program)
    rc = emit_list(model, c, program, &stack, &scratch);
  linearz_free_row_work(&stack, &scratch);
  return rc;
}

// Reads every row of `c` as a quadratic form into `rows` and `terms`; *quadratic is false when
// some row is not exactly quadratic.
int read_quadratic_rows(SolverModel *model, NlpCode *c, LinearRows *rows, QuadraticTerms *terms,
                        bool *quadratic) {
  const CodeLoan loan(model, c);
  StructurePass pass(c, false);
  RowAnalysis row;
  std::vector<QuadFormTerm> form;
  int rc = 0, is_quadratic = 1;
  for (int program = 0; program < 2 && !rc && is_quadratic; ++program) {
    InstructionList *list = c->lists[program];
    for (int32_t i = 0; i < list->num_rows; ++i) {
      if (list->row_kind[i] == kRowKindLinear) {
        rc = pass.run(program, list->code, list->row_begin[i], list->row_end[i], &row);
      } else {
        // A row the interpreter cannot read as a quadratic form stays in the code.
        rc = devhescal_row_quadratic_form(model, i, program, &form, &is_quadratic);
        if (rc != ZKERR_OUT_OF_MEMORY) rc = 0;
        if (!rc && is_quadratic)
          split_form(form, c->vars.count, program == 0 ? -1 : i, &row, terms);
      }
      if (rc || !is_quadratic) break;
      if (program == 0) {
        rows->add_objective(row);
      } else {
        rows->add_row(list->row_type[i], row);
      }
    }
  }
  *quadratic = !rc && is_quadratic;
  return rc;
}

// With the quadratic check on, a model whose nonlinear rows are all exactly quadratic gets its
// affine parts and quadratic terms as its data, and no instruction lists, so that it is solved
// and reported as the quadratic program it is. *loaded says whether it was.
int load_quadratic_model(SolverModel *model, NlpCode *c, bool *loaded) {
  *loaded = false;
  if (model->nlp_params->nlp_quadchk != 1 || !has_nonlinear_row(c)) return 0;
  if (c->stoc_refs && c->stoc_refs->count > 0) return 0;
  LinearRows rows(c->vars.count);
  QuadraticTerms terms;
  bool quadratic = false;
  ZK_CALL(read_quadratic_rows(model, c, &rows, &terms, &quadratic));
  if (!quadratic) return 0;
  const int sense = c->lists[0]->row_type[0] == 'G' ? -1 : 1;
  ZK_CALL(loadnlp_load_linear_rows(model, &rows, sense, c->vars.lower, c->vars.upper,
                                   c->vars.n_intvar > 0 ? c->vars.types : nullptr));
  ZK_CALL(load_qc_data(model, static_cast<int>(terms.values.size()), terms.rows.data(),
                       terms.cols1.data(), terms.cols2.data(), terms.values.data()));
  *loaded = true;
  return 0;
}

// A model with a nonlinear row is linearized when ZK_IPARAM_NLP_LINEARZ asks for it (by default
// a model of fewer than 13 variables), before its linear data are taken from the rows, so that
// the auxiliary variables and rows become the model's columns and rows. A row the linearization
// cannot read leaves the whole model as it was loaded (the linearization changes nothing then);
// a model with stochastic parameters is not linearized, as their positions in the code would
// move.
int linearize_on_load(SolverModel *model, NlpCode *c) {
  int mode = 0;
  ZK_CALL(linearz_load_mode(model, c->vars.count, &mode));
  if (mode == 0 || (c->stoc_refs && c->stoc_refs->count > 0)) return 0;
  {
    LinearRows kinds(c->vars.count);
    StructurePass pass(c, true);
    ZK_CALL(analyse_rows(model, c, &pass, &kinds, false));
  }
  // The analysis found the lists' first stochastic parameters: the load records their places
  // again, each once, and does not linearize.
  if (c->stoc_refs && c->stoc_refs->count > 0) {
    loadnlp_free_stoc_refs(&c->stoc_refs);
    return 0;
  }
  if (!has_nonlinear_row(c)) return 0;
  const CodeLoan loan(model, c);
  const int rc = ZKlinearizeModel(model, mode);
  return rc == ZKERR_INSTRUCT_SYNTAX_ERROR ? 0 : rc;
}

int install_steps(SolverModel *model, NlpCode *c, bool report, bool *quadratic) {
  ZK_CALL(linearize_on_load(model, c));
  LinearRows rows(c->vars.count);
  StructurePass pass(c, true);
  // With exact second derivatives asked already, the load's passes make the Hessian pattern
  // too (recording costs about as much again as the analysis, which a later pass for the pattern
  // alone would repeat whole).
  const bool hessian = model->nlp_params->nlp_autohess == 1;
  LagrangianPatternRecorder pattern;
  ZK_CALL(analyse_rows(model, c, &pass, &rows, report, hessian ? &pattern : nullptr));
  if (quadratic) {
    ZK_CALL(load_quadratic_model(model, c, quadratic));
    if (*quadratic) return 0;
  }
  if (hessian) pattern.keep(c);
  ZK_CALL(record_entry_lists(c, rows));
  const int sense = c->lists[0]->row_type[0] == 'G' ? -1 : 1;
  ZK_CALL(loadnlp_load_linear_rows(model, &rows, sense, c->vars.lower, c->vars.upper,
                                   c->vars.n_intvar > 0 ? c->vars.types : nullptr));
  return store_used_opcodes(model, pass.used_opcodes());
}

// The work of loadnlp_install_code. With `quadratic` the model may instead be loaded as quadratic
// data (see load_quadratic_model), which *quadratic tells; the code is then the model's, but the
// model does not count as loaded from instruction lists.
int install_code(SolverModel *model, NlpCode **code, bool report, bool *quadratic) {
  NlpCode *c = *code;
  int rc = 0;
  try {
    rc = install_steps(model, c, report, quadratic);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  if (rc) return rc;
  c->load_stamp = tstamp_now();
  loadnlp_free_code(&model->nlp_code);
  model->nlp_code = c;
  *code = nullptr;
  // A model loaded as quadratic data keeps its lists only to give them back to ZKgetInstruct.
  if (quadratic && *quadratic) return 0;
  model->instr_loaded = 1;
  try {
    ZK_CALL(devhescal_build_row_varlists(model));
    ZK_CALL(devhescal_build_linear_lists(model));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return loadnlp_install_routines(model);
}

int load_steps(SolverModel *model, const CodeArgs &a, NlpCode *strings, int32_t *fault_row) {
  loadnlp_set_progress(model, 0, a.num_cons + a.num_objs, 0, 0);
  int rc = loadnlp_report_progress(model, kLocationLoadStart, 1);
  NlpCode *c = nullptr;
  if (!rc) rc = loadnlp_create_code(model, &c);
  if (rc) return rc;
  if (strings) loadnlp_move_strings(strings, c);
  rc = loadnlp_append_args(c, a);
  if (!rc) {
    try {
      rc = emit_rows(model, c);
    } catch (const std::bad_alloc &) {
      rc = ZKERR_OUT_OF_MEMORY;
    }
  }
  bool quadratic = false;
  if (!rc) rc = install_code(model, &c, true, &quadratic);
  if (!rc && !quadratic) rc = convexr_relax_on_load(model);
  if (!rc && !quadratic) rc = convexr_sets_on_load(model);
  if (!rc) rc = loadnlp_report_progress(model, kLocationLoadEnd, 1);
  if (rc) {
    if (c) *fault_row = c->fault_row;
    // The string list goes back to where it was, whoever holds it now.
    NlpCode *holder = c ? c : model->nlp_code;
    if (strings && holder) loadnlp_move_strings(holder, strings);
    loadnlp_free_code(&c);
  }
  return rc;
}

// A load refused for a row without a value leaves that row for ZKgetErrorRowIndex.
void record_fault_row(SolverModel *model, int32_t row) {
  if (model_alloc_lpsolution(model) != 0) return;
  model->lp_solution->model_status = kSolStatusNumericalError;
  model->lp_solution->error_row = row;
}

// A model may hold a string list (in an NlpCode without rows) before its instruction lists are
// loaded: the load takes it over, and a failed load leaves it as it was.
int load_code(SolverModel *model, const CodeArgs &a) {
  if (model->num_rows > 0 || model->num_cols > 0 || model->instr_loaded ||
      (model->nlp_code && model->nlp_code->row_builder))
    return ZKERR_MODEL_ALREADY_LOADED;
  ZK_CALL(loadnlp_check_args(a, false));
  model->instr_loading = 1;
  model->status = kModelStatusNoData;
  NlpCode *strings = model->nlp_code;
  const int32_t built = model->string_values_built;
  model->nlp_code = nullptr;
  int32_t fault_row = kErrorRowUnknown;
  int rc = load_steps(model, a, strings, &fault_row);
  if (rc) {
    model_clear(model, 1);
    if (rc == ZKERR_NUMERIC_INSTABILITY) record_fault_row(model, fault_row);
    model->nlp_code = strings;
    model->string_values_built = built;
  } else {
    loadnlp_free_code(&strings);
  }
  return rc;
}

}  // namespace

int loadnlp_check_args(const CodeArgs &a, bool adding) {
  int rc = check_counts(a, adding);
  // The variables are checked and then stored entry by entry: a count whose table could never
  // be held would first run through them all and then fill memory until it failed.
  if (!rc && !mem_fits_machine(static_cast<uint64_t>(a.num_vars) * kBytesPerVar))
    rc = ZKERR_OUT_OF_MEMORY;
  if (!rc) rc = check_arrays(a);
  if (!rc) rc = check_rows(a);
  if (!rc) rc = check_values(a);
  return rc;
}

int loadnlp_append_args(NlpCode *c, const CodeArgs &a) {
  if (reserve_lists(c, a) || append_vars(&c->vars, a)) return ZKERR_OUT_OF_MEMORY;
  const int32_t offset = c->numbers.count;
  if (append_numbers(&c->numbers, a)) return ZKERR_OUT_OF_MEMORY;
  for (int k = 0; k < a.num_objs; ++k) append_row(c->lists[0], a, true, k, offset);
  for (int i = 0; i < a.num_cons; ++i) append_row(c->lists[1], a, false, i, offset);
  c->lists[1]->own_rows = c->lists[1]->num_rows;
  c->lists[1]->own_vars = c->vars.count;
  return 0;
}

void loadnlp_move_strings(NlpCode *from, NlpCode *to) {
  to->strings = from->strings;
  from->strings = StringTable{};
}

int loadnlp_install_code(SolverModel *model, NlpCode **code, bool report) {
  return install_code(model, code, report, nullptr);
}

int loadnlp_load_code(SolverModel *model, const CodeArgs &args) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  const int rc = load_code(model, args);
  model->instr_loading = 0;
  // The statistics stay quiet while the load runs; the loaded model reports them once.
  return rc ? rc : model_report_statistics(model);
}

extern "C" ZK_API int ZKloadNLPCode(SolverModel *model, int nCons, int nObjs, int nVars, int nNums,
                                    const int *objSense, const char *conTypes, const char *varTypes,
                                    const int *code, int codeLen, const int *varIndexMap,
                                    const double *numbers, const double *start, const int *objBeg,
                                    const int *objLen, const int *conBeg, const int *conLen,
                                    const double *lower, const double *upper) {
  return zk_boundary([&]() -> int {
    return loadnlp_load_code(
        model, {nCons, nObjs, nVars, nNums, objSense, conTypes, varTypes, code, codeLen,
                varIndexMap, numbers, start, objBeg, objLen, conBeg, conLen, lower, upper});
  });
}

extern "C" ZK_API int ZKloadInstruct(SolverModel *model, int nCons, int nObjs, int nVars, int nNums,
                                     const int *objSense, const char *conTypes,
                                     const char *varTypes, const int *code, int codeLen,
                                     const int *varIndexMap, const double *numbers,
                                     const double *start, const int *objBeg, const int *objLen,
                                     const int *conBeg, const int *conLen, const double *lower,
                                     const double *upper) {
  return zk_boundary([&]() -> int {
    return loadnlp_load_code(
        model, {nCons, nObjs, nVars, nNums, objSense, conTypes, varTypes, code, codeLen,
                varIndexMap, numbers, start, objBeg, objLen, conBeg, conLen, lower, upper});
  });
}
