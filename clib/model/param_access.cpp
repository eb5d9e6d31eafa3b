/*
 * param_access.cpp: reading and writing single parameter values by id, for a model and for an
 * environment.
 *
 * Every operation finds the id's row in the parameter table and follows it: the level that
 * knows the id, the check of a new value, its normalisation, where it is stored and its side
 * effects. Values travel inside as doubles (every int32 is exact as a double) and are converted
 * to the id's kind only where they are stored or handed back.
 *
 * The generic operations take the value through an untyped pointer to an int32 or a double, by
 * the id's kind. The typed ones check the kind first, send the stochastic ids of a model to the
 * stochastic data, and forward the model-level settings an installed external LP solver also
 * keeps. A refused value, an unknown id or an id of the wrong kind changes nothing.
 */
#include <cmath>
#include <cstdint>

#include "core/error_path.h"
#include "core/param_index.h"
#include "core/version.h"
#include "model/callback_dispatch.h"
#include "model/external_solver.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/stoc_params.h"
#include "zunka.h"

namespace {

/* ---- Where a value lives ---------------------------------------------------------------- */

/* The block of a model or environment that holds a row's value; NULL for the holders that
 * are not blocks. */
template <typename Holder>
char *block_of(const Holder *h, ParamHolder holder) {
  void *block = nullptr;
  switch (holder) {
    case ParamHolder::kLp:
      block = h->lp_params;
      break;
    case ParamHolder::kSimplex:
      block = h->simplex_params;
      break;
    case ParamHolder::kBarrier:
      block = h->barrier_params;
      break;
    case ParamHolder::kNlp:
      block = h->nlp_params;
      break;
    case ParamHolder::kMip:
      block = h->mip_params;
      break;
    case ParamHolder::kGop:
      block = h->gop_params;
      break;
    case ParamHolder::kIis:
      block = h->iis_params;
      break;
    default:
      break;
  }
  return static_cast<char *>(block);
}

/* Which blocks an operation reaches: those the model points at (the library's own callers, which
 * read a running solve's copies), or the caller's own (the exported functions: a caller's program
 * calls them, also from a callback while a solve runs on copies of its blocks). While a solve runs
 * on the model a working model came from (a presolved model, a sub-search's, a relaxation copy),
 * the working model, which a callback is handed, answers with the blocks of the outermost such
 * model as its caller owns them. */
enum class View { kSolve, kCaller };

const ModelParams &blocks_in(const SolverModel *model, View view) {
  if (view == View::kSolve) return *model;
  const ModelParams *caller = nullptr;
  for (const SolverModel *m = model; m != nullptr; m = m->parent_model)
    if (m->caller_params != nullptr) caller = m->caller_params;
  return caller ? *caller : *model;
}

char *model_block(const ModelParams &blocks, ParamHolder holder) {
  return block_of(&blocks, holder);
}

char *env_block(const SolverEnv *env, ParamHolder holder) {
  return block_of(env, holder);
}

/* The model-record field of a row stored in the model itself. */
void *model_field(SolverModel *model, ModelParamField field) {
  switch (field) {
    case ModelParamField::kObjSense:
      return &model->obj_sense;
    case ModelParamField::kObjPrintMul:
      return &model->obj_print_mul;
    case ModelParamField::kSolReportStyle:
      return &model->sol_report_style;
    case ModelParamField::kInstructLoadType:
      return &model->instruct_loadtype;
    case ModelParamField::kStringLenLimit:
      return &model->string_lenlmt;
    case ModelParamField::kUseNameData:
      return &model->use_namedata;
    case ModelParamField::kNone:
      break;
  }
  return nullptr;
}

void *model_place(SolverModel *model, const ModelParams &blocks, const ParamSlot &slot) {
  switch (slot.holder) {
    case ParamHolder::kModel:
      return model_field(model, slot.field);
    case ParamHolder::kTimeLimit:
      return blocks.time_limit;
    default: {
      char *block = model_block(blocks, slot.holder);
      return block == nullptr ? nullptr : block + slot.offset;
    }
  }
}

void *env_place(SolverEnv *env, const ParamSlot &slot) {
  switch (slot.holder) {
    case ParamHolder::kTimeLimit:
      return env->time_limit;
    case ParamHolder::kEnvBlock:
      return reinterpret_cast<char *>(env->env_params) + slot.offset;
    default: {
      char *block = env_block(env, slot.holder);
      return block == nullptr ? nullptr : block + slot.offset;
    }
  }
}

/* The flag a cut-off row's set raises, in the block that holds the row's value. */
int32_t *flag_in(char *block, const ParamEntry &p) {
  return reinterpret_cast<int32_t *>(block + p.flag.offset);
}

double load_stored(const void *place, const ParamSlot &slot) {
  return slot.holds_double ? *static_cast<const double *>(place)
                           : *static_cast<const int32_t *>(place);
}

void save_stored(void *place, const ParamSlot &slot, double value) {
  if (slot.holds_double)
    *static_cast<double *>(place) = value;
  else
    *static_cast<int32_t *>(place) = static_cast<int32_t>(value);
}

int version_number(int id) {
  switch (id) {
    case ZK_IPARAM_VER_MAJOR:
      return kVersionMajor;
    case ZK_IPARAM_VER_MINOR:
      return kVersionMinor;
    case ZK_IPARAM_VER_BUILD:
      return kVersionBuild;
    default:
      return kVersionRevision;
  }
}

/* ---- Values in and out ------------------------------------------------------------------ */

double load_argument(const ParamEntry &p, const void *value) {
  return p.kind == ParamKind::kInt ? *static_cast<const int32_t *>(value)
                                   : *static_cast<const double *>(value);
}

/* Truncation towards zero, held inside the int32 range (a double limit may be far larger). */
int32_t truncated(double value) {
  if (!(value > kIntMin)) return std::isnan(value) ? 0 : static_cast<int32_t>(kIntMin);
  if (!(value < kIntMax)) return static_cast<int32_t>(kIntMax);
  return static_cast<int32_t>(value);
}

int32_t int_view(ReadRule rule, double stored) {
  switch (rule) {
    case ReadRule::kTruncOrMax:
    case ReadRule::kNegativeAsMax:
      return stored < 0 ? static_cast<int32_t>(kNoLimit) : truncated(stored);
    case ReadRule::kTruncOrMinusOne:
      return stored < 0 ? -1 : truncated(stored);
    default:
      return truncated(stored);
  }
}

void hand_back(const ParamEntry &p, ReadRule rule, double stored, void *value) {
  if (p.kind == ParamKind::kInt)
    *static_cast<int32_t *>(value) = int_view(rule, stored);
  else
    *static_cast<double *>(value) = stored;
}

/* The value actually stored for an accepted one. */
double normalised(StoreRule rule, double value) {
  switch (rule) {
    case StoreRule::kNegativeToMinusOne:
      return value < 0 ? -1.0 : value;
    case StoreRule::kNegativeToZero:
      return value < 0 ? 0.0 : value;
    default:
      return value;
  }
}

bool is_settable_rule(const ValueRule &rule) {
  return rule.kind == RuleKind::kInterval || rule.kind == RuleKind::kSense ||
         rule.kind == RuleKind::kMinusOneOrAtLeastOne || rule.kind == RuleKind::kNegativeOrOpenUnit;
}

int refusal_code(const ValueRule &rule) {
  return rule.kind == RuleKind::kSense ? ZKERR_BAD_OBJECTIVE_SENSE : ZKERR_PARAMETER_OUT_OF_RANGE;
}

/* ---- Model level ------------------------------------------------------------------------ */

/* Side effects that come before the value is stored. The solvers read their settings from the
 * blocks when a run starts (and hold them inside their own working ranges there), so a set
 * stores the accepted value and leaves the caller's value as it was. */
int before_model_store(SolverModel *model, const ParamEntry &p, double value) {
  if (p.hook == ParamHook::kObjSense && static_cast<int32_t>(value) != model->obj_sense)
    model_free_solver_memory(model);
  /* The automatic derivatives of an instruction-list model change with the setting; the value
   * is not stored when its routine cannot be installed. */
  const NlpCode *code = model->nlp_code;
  if ((p.hook == ParamHook::kAutoDeriv || p.hook == ParamHook::kAutoHess) && model->instr_loaded &&
      code != nullptr && code->set_auto_derivative != nullptr)
    return code->set_auto_derivative(model, p.id, static_cast<int>(value));
  return 0;
}

void after_model_store(SolverModel *model, const ModelParams &blocks, const ParamEntry &p,
                       double value) {
  switch (p.hook) {
    case ParamHook::kCutoffValue:
    case ParamHook::kMipCutoff:
      *flag_in(model_block(blocks, p.slot.holder), p) = 1;
      break;
    case ParamHook::kCtrlBreak:
      if (value == 1) callback_arm_break();
      break;
    case ParamHook::kNameData:
      /* The stochastic data keep their own copy of the name-data level. */
      model_set_stoc_int_param(model, ZK_IPARAM_USE_NAMEDATA, static_cast<int32_t>(value));
      break;
    default:
      break;
  }
}

bool is_readable_at_model(const ParamEntry &p) {
  if (p.level == ParamLevel::kEnvOnly) return false;
  return p.rule.kind == RuleKind::kNotSupported ||
         (p.slot.holder != ParamHolder::kNone && p.slot.holder != ParamHolder::kStochastic);
}

/* The MIP cut-off objective has a value only while its flag is raised; `block` holds the
 * row's value. */
bool has_no_value(const ParamEntry &p, char *block) {
  return p.hook == ParamHook::kMipCutoff && *flag_in(block, p) == 0;
}

/* ---- Environment level ------------------------------------------------------------------ */

void after_env_store(SolverEnv *env, const ParamEntry &p, double value) {
  if (p.RaisesFlag()) *flag_in(env_block(env, p.slot.holder), p) = 1;
  if (p.hook == ParamHook::kCtrlBreak && value == 1) callback_arm_break();
}

bool is_readable_at_env(const ParamEntry &p) {
  return p.level != ParamLevel::kModelOnly && p.slot.holder != ParamHolder::kNone &&
         p.slot.holder != ParamHolder::kStochastic;
}

/* ---- External LP solver ---------------------------------------------------------------- */

/* The settings an installed external LP solver keeps in its own task. */
bool is_external_solver_id(int id) {
  static constexpr int kIds[] = {22, 23, 29, 30, 31, 32, 34, 35, 37, 40, 41,
                                 51, 52, 53, 54, 56, 57, 58, 59, 60, 61};
  for (int known : kIds)
    if (known == id) return true;
  return false;
}

/* The external solver table when the model holds a task of it and `id` is one of its
 * settings, else NULL. */
ExternalSolverTable *external_solver_for(SolverModel *model, int id) {
  if (!model_is_valid(model) || model->ext_solver_task == nullptr || !is_external_solver_id(id))
    return nullptr;
  return model->env->ext_solver;
}

/* The external task hears of a value only when the model will accept it too, so that the two
 * never disagree. Its answer does not change the set. */
bool model_will_accept(const SolverModel *model, int id, double value) {
  const ParamEntry *p = param_find(*model->env->params, id);
  return p != nullptr && param_rule_accepts(p->rule, value);
}

void forward_int(SolverModel *model, int id, int value) {
  ExternalSolverTable *table = external_solver_for(model, id);
  if (table != nullptr && table->set_int_param != nullptr && model_will_accept(model, id, value))
    table->set_int_param(model, model->ext_solver_task, id, value);
}

void forward_double(SolverModel *model, int id, double value) {
  ExternalSolverTable *table = external_solver_for(model, id);
  if (table != nullptr && table->set_dou_param != nullptr && model_will_accept(model, id, value))
    table->set_dou_param(model, model->ext_solver_task, id, value);
}

/* ---- Generic operations ----------------------------------------------------------------- */

int set_param(SolverModel *model, View view, int id, const void *value) {
  if (value == nullptr) return ZKERR_NULL_POINTER;
  const ParamEntry *p = param_find(*model->env->params, id);
  if (p == nullptr || p->level == ParamLevel::kEnvOnly) return ZKERR_PARAMETER_NOT_SETTABLE;
  if (p->rule.kind == RuleKind::kNotSupported) return ZKERR_NOT_SUPPORTED;
  if (!is_settable_rule(p->rule)) return ZKERR_PARAMETER_NOT_SETTABLE;

  double v = load_argument(*p, value);
  if (!param_rule_accepts(p->rule, v)) return refusal_code(p->rule);
  const bool changes = p->store != StoreRule::kClearOnly || v == 0.0;
  if (changes) {
    v = normalised(p->store, v);
    ZK_CALL(before_model_store(model, *p, v));
    const ModelParams &blocks = blocks_in(model, view);
    save_stored(model_place(model, blocks, p->slot), p->slot, v);
    after_model_store(model, blocks, *p, v);
  }
  /* A working model derived from this one follows its settings; it may refuse what does not
   * apply to it. */
  if (model->child_model != nullptr) set_param(model->child_model, view, id, value);
  return 0;
}

int get_param(SolverModel *model, View view, int id, void *value) {
  if (value == nullptr) return ZKERR_NULL_POINTER;
  const ParamEntry *p = param_find(*model->env->params, id);
  if (p == nullptr || !is_readable_at_model(*p)) return ZKERR_INFO_NOT_AVAILABLE;
  if (p->rule.kind == RuleKind::kNotSupported) return ZKERR_NOT_SUPPORTED;
  if (p->slot.holder == ParamHolder::kVersion) {
    *static_cast<int32_t *>(value) = version_number(id);
    return 0;
  }
  const ModelParams &blocks = blocks_in(model, view);
  if (has_no_value(*p, model_block(blocks, p->slot.holder))) return ZKERR_INFO_NOT_AVAILABLE;
  hand_back(*p, p->read, load_stored(model_place(model, blocks, p->slot), p->slot), value);
  return 0;
}

int set_int_param(SolverModel *model, View view, int id, int value) {
  if (param_is_int_id(*model->env->params, id)) {
    forward_int(model, id, value);
    return set_param(model, view, id, &value);
  }
  if (spex_is_stoc_int_param(id)) return model_set_stoc_param(model, id, &value);
  return ZKERR_PARAMETER_OUT_OF_RANGE;
}

int set_double_param(SolverModel *model, View view, int id, double value) {
  if (param_is_double_id(*model->env->params, id)) {
    forward_double(model, id, value);
    return set_param(model, view, id, &value);
  }
  if (spex_is_stoc_dou_param(id)) return model_set_stoc_param(model, id, &value);
  return ZKERR_PARAMETER_OUT_OF_RANGE;
}

int get_int_param(SolverModel *model, View view, int id, int *value) {
  if (param_is_int_id(*model->env->params, id)) return get_param(model, view, id, value);
  if (spex_is_stoc_int_param(id)) return model_get_stoc_param(model, id, value);
  return ZKERR_PARAMETER_OUT_OF_RANGE;
}

int get_double_param(SolverModel *model, View view, int id, double *value) {
  if (param_is_double_id(*model->env->params, id)) return get_param(model, view, id, value);
  if (spex_is_stoc_dou_param(id)) return model_get_stoc_param(model, id, value);
  return ZKERR_PARAMETER_OUT_OF_RANGE;
}

}  // namespace

int model_set_param(SolverModel *model, int id, const void *value) {
  return set_param(model, View::kSolve, id, value);
}

int model_get_param(SolverModel *model, int id, void *value) {
  return get_param(model, View::kSolve, id, value);
}

int model_set_int_param(SolverModel *model, int id, int value) {
  return set_int_param(model, View::kSolve, id, value);
}

int model_set_double_param(SolverModel *model, int id, double value) {
  return set_double_param(model, View::kSolve, id, value);
}

int model_get_int_param(SolverModel *model, int id, int *value) {
  return get_int_param(model, View::kSolve, id, value);
}

int model_get_double_param(SolverModel *model, int id, double *value) {
  return get_double_param(model, View::kSolve, id, value);
}

double model_param_stored(const SolverModel *model, int id) {
  const ParamEntry *p = param_find(*model->env->params, id);
  const char *block = p == nullptr ? nullptr : model_block(*model, p->slot.holder);
  return block == nullptr ? 0.0 : load_stored(block + p->slot.offset, p->slot);
}

extern "C" ZK_API int ZKsetModelParameter(SolverModel *model, int id, void *value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return set_param(model, View::kCaller, id, value);
  });
}

extern "C" ZK_API int ZKgetModelParameter(SolverModel *model, int id, void *value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return get_param(model, View::kCaller, id, value);
  });
}

int env_set_param(SolverEnv *env, int id, void *value) {
  if (!env_is_valid(env) || value == nullptr) return ZKERR_NULL_POINTER;
  const ParamEntry *p = param_find(*env->params, id);
  if (p == nullptr || p->level == ParamLevel::kModelOnly || !is_settable_rule(p->RuleAtEnv()))
    return ZKERR_PARAMETER_NOT_SETTABLE;

  const double v = load_argument(*p, value);
  if (!param_rule_accepts(p->RuleAtEnv(), v)) return refusal_code(p->RuleAtEnv());
  if (p->store == StoreRule::kClearOnly && v != 0.0) return 0;
  save_stored(env_place(env, p->slot), p->slot, normalised(p->store, v));
  after_env_store(env, *p, normalised(p->store, v));
  return 0;
}

extern "C" ZK_API int ZKsetEnvParameter(SolverEnv *env, int id, void *value) {
  return zk_boundary([&]() -> int { return env_set_param(env, id, value); });
}

int env_get_param(SolverEnv *env, int id, void *value) {
  if (!env_is_valid(env) || value == nullptr) return ZKERR_NULL_POINTER;
  const ParamEntry *p = param_find(*env->params, id);
  if (p == nullptr || !is_readable_at_env(*p)) return ZKERR_INFO_NOT_AVAILABLE;
  if (p->slot.holder == ParamHolder::kVersion) {
    *static_cast<int32_t *>(value) = version_number(id);
    return 0;
  }
  if (has_no_value(*p, env_block(env, p->slot.holder))) return ZKERR_INFO_NOT_AVAILABLE;
  hand_back(*p, p->ReadAtEnv(), load_stored(env_place(env, p->slot), p->slot), value);
  return 0;
}

extern "C" ZK_API int ZKgetEnvParameter(SolverEnv *env, int id, void *value) {
  return zk_boundary([&]() -> int { return env_get_param(env, id, value); });
}

/* ---- Typed operations ------------------------------------------------------------------- */

extern "C" ZK_API int ZKsetModelIntParameter(SolverModel *model, int id, int value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return set_int_param(model, View::kCaller, id, value);
  });
}

extern "C" ZK_API int ZKsetModelDouParameter(SolverModel *model, int id, double value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return set_double_param(model, View::kCaller, id, value);
  });
}

extern "C" ZK_API int ZKgetModelIntParameter(SolverModel *model, int id, int *value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return get_int_param(model, View::kCaller, id, value);
  });
}

extern "C" ZK_API int ZKgetModelDouParameter(SolverModel *model, int id, double *value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return get_double_param(model, View::kCaller, id, value);
  });
}

int env_set_int_param(SolverEnv *env, int id, int value) {
  if (!env_is_valid(env)) return ZKERR_NULL_POINTER;
  if (!param_is_int_id(*env->params, id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return env_set_param(env, id, &value);
}

int env_set_double_param(SolverEnv *env, int id, double value) {
  if (!env_is_valid(env)) return ZKERR_NULL_POINTER;
  if (!param_is_double_id(*env->params, id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return env_set_param(env, id, &value);
}

int env_get_int_param(SolverEnv *env, int id, int *value) {
  if (!env_is_valid(env)) return ZKERR_NULL_POINTER;
  if (!param_is_int_id(*env->params, id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return env_get_param(env, id, value);
}

int env_get_double_param(SolverEnv *env, int id, double *value) {
  if (!env_is_valid(env)) return ZKERR_NULL_POINTER;
  if (!param_is_double_id(*env->params, id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return env_get_param(env, id, value);
}
