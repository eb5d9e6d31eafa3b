// The bounds of a defined variable by a global sub-solve (see gop_var_bounds_subsolve.h).
#include "global/gop_var_bounds_subsolve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "global/global_params.h"
#include "global/gop_model_bounds.h"
#include "global/gop_relax_copy.h"
#include "global/gop_search.h"
#include "global/gop_setup.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_slots.h"
#include "nlp/linearz_write.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr double kNoBound = 1e30;
// A side whose bound lies beyond this has nothing a sub-solve could start from.
constexpr double kSolvedSideLimit = 1e20;
constexpr int kSubBranchLimit = 200;
// The search closes a narrow box whose floor lies within this many optimality tolerances of the
// incumbent.
constexpr double kClosedBoxGaps = 10;
// The default level 1022 without the nested-run attempts (bits 32 and 64): a sub-solve starts no
// searches of its own.
constexpr int kSubPrelevel = 926;
constexpr int kSubOptMode = -1;
constexpr int kMinimize = 1;
constexpr int kMaximize = -1;

// The sub-model's code, PUSH_VAR v, v's definition in the model's own variables, PUSH_VAR v,
// MINUS, in a list and a number table of its own: the model's lists are being evaluated while
// the call runs (the interpreter reads their code in place), so they must not grow.
class DefinitionCode {
 public:
  DefinitionCode() = default;
  DefinitionCode(const DefinitionCode &) = delete;
  DefinitionCode &operator=(const DefinitionCode &) = delete;
  ~DefinitionCode() {
    loadnlp_free_instruction_list(&list_);
    std::free(numbers_.values);
  }

  // Returns 0; 2001; 2015 when v has no definition row; 2067.
  int write(const NlpCode *code, int32_t v) {
    ZK_CALL(copy_numbers(code->numbers));
    ZK_CALL(loadnlp_init_instruction_list(&list_, 1));
    ZK_CALL(linearz_push_op(list_, EP_PUSH_VAR, v));
    ZK_CALL(linearz_expand_definition(code->lists[1], list_, &numbers_, v, kDefinitionsOfModel));
    ZK_CALL(linearz_push_op(list_, EP_PUSH_VAR, v));
    return linearz_push_op(list_, EP_MINUS, 0);
  }
  const int32_t *words() const { return list_->code; }
  int32_t length() const { return list_->code_len; }
  const NumberTable &numbers() const { return numbers_; }

 private:
  int copy_numbers(const NumberTable &from) {
    if (from.count <= 0) return 0;
    ZK_CALL(mem_detail::resize_block(&numbers_.values, static_cast<uint64_t>(from.count)));
    std::copy(from.values, from.values + from.count, numbers_.values);
    numbers_.count = numbers_.capacity = from.count;
    return 0;
  }

  InstructionList *list_ = nullptr;
  NumberTable numbers_{};
};

struct SubModel {
  SolverModel *model = nullptr;
  SubModel() = default;
  SubModel(const SubModel &) = delete;
  SubModel &operator=(const SubModel &) = delete;
  ~SubModel() {
    if (model) model_delete(&model);
  }
};

// The variables that the code of `code`'s lists reads.
std::vector<char> read_variables(const NlpCode *code) {
  const int32_t n = code->vars.count;
  std::vector<char> read(static_cast<size_t>(std::max(n, 0)), 0);
  const auto mark = [&](int32_t j) {
    if (j >= 0 && j < n) read[static_cast<size_t>(j)] = 1;
  };
  for (const InstructionList *list : code->lists) {
    if (!list) continue;
    for (int32_t at = 0; at < list->code_len;) {
      const int32_t words = linearz_instruction_words(list->code, at, list->code_len);
      if (list->code[at] == EP_PUSH_VAR && words == 2) mark(list->code[at + 1]);
      if (list->code[at] == EP_VPUSH_VAR)
        for (int32_t k = 2; k < words; ++k) mark(list->code[at + k]);
      at += std::max(words, 1);
    }
  }
  return read;
}

// A variable v's definition does not read plays no part in the sub-solve: it is fixed at its
// start value, or at the midpoint of its bounds when the start lies outside them. A variable the
// definition reads keeps its range, also when it has no linear entry in the row: fixing it would
// take the minimum and the maximum at a single point of its range.
void fix_unread_variables(SolverModel *sub) {
  NlpVarTable &vars = sub->nlp_code->vars;
  const std::vector<char> read = read_variables(sub->nlp_code);
  for (int32_t j = 0; j < vars.count; ++j) {
    if (read[static_cast<size_t>(j)]) continue;
    const double lo = vars.lower[j], hi = vars.upper[j], start = vars.start[j];
    const double x = start >= lo && start <= hi ? start : (lo + hi) / 2;
    gopbbman_set_var_bounds(sub, j, x, x);
  }
}

// Integer variables become continuous: the sub-solve then bounds v over a superset of the
// model's points, which keeps its bounds valid.
int relax_integers(SolverModel *sub) {
  NlpVarTable &vars = sub->nlp_code->vars;
  std::vector<int> cols;
  for (int32_t j = 0; j < vars.count; ++j) {
    if (vars.types[j] == 'C') continue;
    vars.types[j] = 'C';
    if (j < sub->num_cols) cols.push_back(j);
  }
  vars.n_intvar = 0;
  if (cols.empty()) return 0;
  const std::vector<char> continuous(cols.size(), 'C');
  return modify_variable_types(sub, static_cast<int>(cols.size()), cols.data(), continuous.data());
}

// The nested runs' local solves keep to the search's NLP iteration cap of local solves: on a
// definition far from 0 the local solver can stall short of a corner, where the values are too
// large for its tolerances, and spend its whole iteration limit there (twice: once more in the
// presolve retry) for one bound of one variable.
int cap_nlp_iterations(SolverModel *sub) {
  const double own = sub->nlp_params->nlp_itrlmt;
  const double cap = gopbbman_nlp_iteration_cap(own < 0 ? HUGE_VAL : own, sub->num_cols);
  return model_set_double_param(sub, ZK_DPARAM_NLP_ITRLMT, cap);
}

// The settings of the sub-model's runs: the environment's default global settings, no relaxation
// stages of the source, quiet, at most 200 branches, no nested runs of its own.
int prepare_sub_model(SolverModel *sub, const SolverModel *model) {
  *sub->gop_params = *model->env->gop_params;
  sub->nlp_params->internal_use = model->nlp_params->internal_use;
  sub->relax_base_rows = sub->relax_done_rows = 0;
  sub->gop_params->gop_printlevel = 0;
  ZK_CALL(model_set_int_param(sub, ZK_IPARAM_GOP_BRANCH_LIMIT, kSubBranchLimit));
  ZK_CALL(model_set_int_param(sub, ZK_IPARAM_GOP_SUBOUT_MODE, 0));
  ZK_CALL(model_set_int_param(sub, ZK_IPARAM_GOP_PRELEVEL, kSubPrelevel));
  ZK_CALL(model_set_int_param(sub, ZK_IPARAM_GOP_PRINTLEVEL, 0));
  ZK_CALL(cap_nlp_iterations(sub));
  ZK_CALL(relax_integers(sub));
  fix_unread_variables(sub);
  sub->nlp_params->gop_opt_mode = kSubOptMode;
  return 0;
}

// What is left of the model's time limit, counted from its creation (a relaxation copy's limit is
// what was left of its source's when it was made), becomes the sub-model's; 2017 when nothing is.
int pass_time_limit(SolverModel *sub, const SolverModel *model) {
  const double limit = model->time_limit ? *model->time_limit : -1;
  if (limit <= -1) return model_set_double_param(sub, ZK_DPARAM_GOP_TIMLIM, -1);
  const PackedTimeStamp now = tstamp_now();
  const int elapsed = tstamp_whole_seconds(tstamp_diff(&now, &model->create_stamp));
  if (elapsed >= limit) return ZKERR_TIME_LIMIT;
  return model_set_double_param(sub, ZK_DPARAM_GOP_TIMLIM, limit - elapsed);
}

// The search reads the sense from the objective row's type, the solvers from the model's sense.
int set_objective_sense(SolverModel *sub, int sense) {
  ZK_CALL(model_set_int_param(sub, ZK_IPARAM_OBJSENSE, sense));
  sub->nlp_code->lists[0]->row_type[0] = sense == kMaximize ? 'G' : 'L';
  return 0;
}

// The best bound of a run in its sense, when the run proved one: an optimum (1, 2), or a point
// (5, 8) after the search itself ran (its floor is the least of its open boxes'; the continuous
// route of a linear sub-model reports its last objective in that place). Moved outward by what
// the run leaves unproven: a search closes a box whose floor comes within its optimality
// tolerance of the incumbent (within ten times that for a narrow box) and then reports the
// incumbent as its bound, and the relaxations' solvers stop within the feasibility tolerance.
bool proven_bound(SolverModel *sub, int sense, double *bound) {
  const GopSolution *g = sub->gop_solution;
  const bool optimum = g->status == kSolStatusOptimal || g->status == kSolStatusBasicOptimal;
  const bool searched = (g->status == kSolStatusFeasible || g->status == kSolStatusLocalOptimum) &&
                        !model_is_linear(sub);
  if (!(optimum || searched) || !(std::fabs(g->best_bound) < kSolvedSideLimit)) return false;
  double feastol = 0, opttol = 0;
  if (model_get_double_param(sub, ZK_DPARAM_SOLVER_FEASTOL, &feastol) != 0 ||
      model_get_double_param(sub, ZK_DPARAM_GOP_OPTTOL, &opttol) != 0)
    return false;
  const double margin =
      (feastol + kClosedBoxGaps * opttol) * std::max(1.0, std::fabs(g->best_bound));
  *bound = sense == kMinimize ? g->best_bound - margin : g->best_bound + margin;
  return true;
}

struct BoundSolve {
  SolverModel *model;
  SolverModel *sub;
  int32_t v;
  const MipModelEdits &edits;
  double lower, upper;  // the bounds reached so far
  bool ended = false;   // a run left no global record: nothing more is solved
};

// One run of the sub-model in `sense` with v in [lower, upper]; the side's bound moves to the
// run's proven bound when that is tighter. Returns 0, or the code that ends the call.
int solve_side(BoundSolve *s, int sense) {
  SolverModel *sub = s->sub;
  model_free_solver_memory(sub);
  ZK_CALL(model_free_lpsolution(&sub->lp_solution));
  if (sub->gop_solution) sub->gop_solution->status = kSolStatusUnknown;
  gopbbman_set_var_bounds(sub, s->v, s->lower, s->upper);
  NlpVarTable &vars = sub->nlp_code->vars;
  std::free(vars.start_lower);
  std::free(vars.start_upper);
  vars.start_lower = vars.start_upper = nullptr;
  sub->nlp_params->internal_use = 1;
  ZK_CALL(pass_time_limit(sub, s->model));
  ZK_CALL(set_objective_sense(sub, sense));
  int status = kSolStatusUnknown;
  const int rc = ZKsolvGOP_main(sub, &status, s->edits);
  if (!sub->gop_solution) {
    s->ended = true;
    return rc;
  }
  if (!linearz_is_soft_stop(rc)) return rc;
  double bound = 0;
  if (!proven_bound(sub, sense, &bound)) return 0;
  if (sense == kMinimize) s->lower = std::max(s->lower, bound);
  if (sense == kMaximize) s->upper = std::min(s->upper, bound);
  return 0;
}

int solve_sides(BoundSolve *s) {
  if (s->lower > -kSolvedSideLimit) ZK_CALL(solve_side(s, kMinimize));
  if (!s->ended && s->upper < kSolvedSideLimit) ZK_CALL(solve_side(s, kMaximize));
  return 0;
}

int bounds_by_subsolve(SolverModel *model, int32_t v, double *lower, double *upper,
                       const MipModelEdits &edits) {
  DefinitionCode code;
  ZK_CALL(code.write(model->nlp_code, v));
  SubModel sub;
  ZK_CALL(convexr_build_row_model(&sub.model, model, code.words(), code.length(), code.numbers()));
  ZK_CALL(prepare_sub_model(sub.model, model));
  BoundSolve s{model, sub.model, v, edits, *lower, *upper};
  const int rc = solve_sides(&s);
  *lower = s.lower;
  *upper = s.upper;
  ZK_CALL(rc);
  ZK_CALL(model_delete(&sub.model));
  return *lower > *upper ? ZKERR_INTERNAL_ERROR : 0;
}

}  // namespace

int linearz_var_bounds_by_subsolve(SolverModel *model, int v, double *lower, double *upper,
                                   const MipModelEdits &edits) {
  if (!model || !lower || !upper) return ZKERR_INTERNAL_ERROR;
  const NlpCode *code = model->nlp_code;
  if (!code || !code->lists[1] || v < 0 || v >= code->vars.count) {
    *lower = *upper = 0;
    return ZKERR_INTERNAL_ERROR;
  }
  *lower = std::clamp(*lower, -kNoBound, kNoBound);
  *upper = std::clamp(*upper, -kNoBound, kNoBound);
  if (!(*lower <= *upper)) return ZKERR_INTERNAL_ERROR;
  try {
    return bounds_by_subsolve(model, v, lower, upper, edits);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}
