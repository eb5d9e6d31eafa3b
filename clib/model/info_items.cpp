// ZKgetInfo: one information item of a model by number. The solution records answer through
// their readers (info_solution_items.cpp); this file answers the items of the model itself (its
// dimensions, statistics, presolved sizes, analysis records, instruction lists, file names and
// class) and routes everything else to the stochastic information query.
#include <cstring>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/model_stats.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/stoc_info.h"
#include "zunka.h"

namespace {

constexpr int kNA = ZKERR_INFO_NOT_AVAILABLE;
constexpr int kStocFileName = 2004;
constexpr int kModelClass = 2002;
constexpr int kPresetModelClass = 2006;

// Model classes: continuous linear, quadratic, conic and nonlinear; with integer variables the
// same plus 5.
constexpr int32_t kClassLp = 10;
constexpr int32_t kClassQp = 11;
constexpr int32_t kClassConic = 12;
constexpr int32_t kClassNlp = 14;
constexpr int32_t kClassIntegerShift = 5;

int put_int(void *result, int32_t value) {
  info_put_int(result, value);
  return 0;
}

// The items that are outputs of ZKgetDimensions, by their position among its outputs.
int dimension_item(SolverModel *model, int code, void *result) {
  static const int kCodes[] = {
      ZK_IINFO_NUM_VARS,     ZK_IINFO_NUM_CONS,        ZK_IINFO_NUM_CONES,
      ZK_IINFO_NUM_NONZ,     ZK_IINFO_NUM_QC_NONZ,     ZK_IINFO_NUM_CONE_NONZ,
      ZK_IINFO_NUM_NLP_NONZ, ZK_IINFO_NUM_NLPOBJ_NONZ, ZK_IINFO_LEN_VARNAMES,
      ZK_IINFO_LEN_CONNAMES, ZK_IINFO_LEN_CONENAMES};
  int values[11] = {};
  int at = -1;
  for (int k = 0; k < 11; ++k)
    if (kCodes[k] == code) at = k;
  if (at < 0) return kInfoNotMine;
  int *outputs[11] = {};
  outputs[at] = &values[at];
  int rc =
      query_dimensions(model, outputs[0], outputs[1], outputs[2], outputs[3], outputs[4],
                       outputs[5], outputs[6], outputs[7], outputs[8], outputs[9], outputs[10]);
  if (rc == 0) info_put_int(result, values[at]);
  return rc;
}

// A field of the statistics record, or NULL when the code is not a statistics item.
const int32_t *stats_field(const ModelStats *s, int code) {
  switch (code) {
    case ZK_IINFO_NUM_BIN:
      return &s->vars_bin;
    case ZK_IINFO_NUM_INT:
      return &s->vars_int;
    case ZK_IINFO_NUM_CONT:
      return &s->vars_cont;
    case ZK_IINFO_NUM_VARS_CARD:
      return &s->card_members;
    case ZK_IINFO_NUM_VARS_SOS1:
      return &s->sos1_members;
    case ZK_IINFO_NUM_VARS_SOS2:
      return &s->sos2_members;
    case ZK_IINFO_NUM_VARS_SOS3:
      return &s->sos3_members;
    case ZK_IINFO_NUM_VARS_SCONT:
    case 1192:
      return &s->semicont;
    case ZK_IINFO_NUM_CONS_L:
      return &s->rows_le;
    case ZK_IINFO_NUM_CONS_E:
      return &s->rows_eq;
    case ZK_IINFO_NUM_CONS_G:
      return &s->rows_ge;
    case ZK_IINFO_NUM_CONS_R:
      return &s->rows_range;
    case ZK_IINFO_NUM_CONS_N:
      return &s->rows_ne;
    case ZK_IINFO_NUM_VARS_LB:
      return &s->vars_lb;
    case ZK_IINFO_NUM_VARS_UB:
      return &s->vars_ub;
    case ZK_IINFO_NUM_VARS_LUB:
      return &s->vars_boxed;
    case ZK_IINFO_NUM_VARS_FR:
      return &s->vars_free;
    case ZK_IINFO_NUM_VARS_FX:
      return &s->vars_fixed;
    case 1193:
      return &s->num_sets;
    case 1196:
      return &s->rows_with_cont;
    case 1197:
      return &s->rows_with_int;
    case 1198:
      return &s->rows_with_bin;
    default:
      return nullptr;
  }
}

bool is_stats_item(int code) {
  static const ModelStats kProbe{};
  return code == 1194 || stats_field(&kProbe, code) != nullptr;
}

// Statistics items read the record after completing it.
int stats_item(SolverModel *model, int code, void *result) {
  if (!is_stats_item(code)) return kInfoNotMine;
  ModelStats *s = model->model_stats;
  if (!s) return kNA;
  if (!s->complete) {
    ZK_CALL(model_report_statistics(model));
  }
  if (code == 1194)
    return put_int(result, s->card_members + s->sos1_members + s->sos2_members + s->sos3_members);
  return put_int(result, *stats_field(s, code));
}

// Presolved sizes (constraints, variables, nonzeros, integer variables) of the last solve.
int presolved_size(const SolverModel *model, int k, int32_t *size) {
  if (model->status == kModelStatusNoData || model->query_state < 0) return kNA;
  if (const MipSolution *mip = model->mip_solution) {
    const int32_t sizes[] = {mip->presolved_rows, mip->presolved_cols, mip->presolved_nz,
                             mip->presolved_int};
    *size = sizes[k];
    return 0;
  }
  const LpSolution *lp = model->lp_solution;
  if (!lp) return kNA;
  const int32_t sizes[] = {lp->presolved_rows, lp->presolved_cols, lp->presolved_nz, 0};
  *size = sizes[k];
  return 0;
}

int presolved_item(SolverModel *model, int code, void *result) {
  if (code < ZK_IINFO_NUM_RDCONS || code > ZK_IINFO_NUM_RDINT) return kInfoNotMine;
  int k = code - ZK_IINFO_NUM_RDCONS;
  if (code == ZK_IINFO_NUM_RDINT || model->mip_solution) {
    int32_t size = 0;
    int rc = presolved_size(model, k, &size);
    if (rc == 0) info_put_int(result, size);
    return rc;
  }
  // Without an integer solution the continuous sizes are read as they stand.
  if (const LpSolution *lp = model->lp_solution) {
    const int32_t sizes[] = {lp->presolved_rows, lp->presolved_cols, lp->presolved_nz};
    info_put_int(result, sizes[k]);
  }
  return 0;
}

// Total length of the stage-name text, each NUL counted.
int32_t stage_name_length(const SolverModel *model) {
  int32_t count = model->num_stage_names;
  if (!model->stagename_text || !model->stagename_offsets || count <= 0) return 0;
  int32_t last = model->stagename_offsets[count - 1];
  return last + static_cast<int32_t>(std::strlen(model->stagename_text + last)) + 1;
}

int model_count_item(SolverModel *model, int code, void *result) {
  switch (code) {
    case ZK_IINFO_NUM_NLP_CONS:
      return put_int(result, model->num_nlp_cons);
    case ZK_IINFO_NUM_NLP_VARS:
      return put_int(result, model->num_nlp_vars);
    case 1195:
    case 1199:
      return put_int(result, model->qc_num_blocks);
    case 1275:
      return put_int(result, stage_name_length(model));
    default:
      return kInfoNotMine;
  }
}

// The analysis records: the model's own, else its source model's.
const IisResult *iis_of(const SolverModel *model) {
  if (model->iis_result) return model->iis_result;
  return model->parent_model ? model->parent_model->iis_result : nullptr;
}

const IusResult *ius_of(const SolverModel *model) {
  if (model->ius_result) return model->ius_result;
  return model->parent_model ? model->parent_model->ius_result : nullptr;
}

// The items both analyses keep, by their offset from the first (barrier iterations).
template <typename Record>
int analysis_run_item(const Record *r, int offset, void *result) {
  switch (offset) {
    case 0:
      return put_int(result, info_count(r->bar_iters));
    case 1:
      return put_int(result, info_count(r->sim_iters));
    case 2:
      return put_int(result, info_count(r->nlp_iters));
    case 3:
      info_put_double(result, r->bar_iters);
      return 0;
    case 4:
      info_put_double(result, r->sim_iters);
      return 0;
    case 5:
      info_put_double(result, r->nlp_iters);
      return 0;
    case 6:
      return put_int(result, tstamp_whole_seconds(r->elapsed));
    case 7:
      return put_int(result, r->num_active);
    case 8:
      return put_int(result, r->num_lp_solves);
    case 9:
      return put_int(result, r->num_nlp_solves);
    case 10:
      return put_int(result, r->num_mip_solves);
    default:
      return kInfoNotMine;
  }
}

int iis_item(SolverModel *model, int code, void *result) {
  bool counts = code >= ZK_IINFO_NUM_SUF_ROWS && code <= ZK_IINFO_NUM_IIS_BNDS;
  bool run = code >= ZK_IINFO_IIS_BAR_ITER && code <= ZK_IINFO_IIS_MIPCOUNT;
  if (!counts && !run) return kInfoNotMine;
  const IisResult *iis = iis_of(model);
  if (!iis) return kNA;
  const int32_t count_values[] = {iis->num_suf_rows, iis->num_iis_rows, iis->num_suf_bnds,
                                  iis->num_iis_bnds};
  if (counts) return put_int(result, count_values[code - ZK_IINFO_NUM_SUF_ROWS]);
  return analysis_run_item(iis, code - ZK_IINFO_IIS_BAR_ITER, result);
}

int ius_item(SolverModel *model, int code, void *result) {
  bool counts = code == ZK_IINFO_NUM_SUF_COLS || code == ZK_IINFO_NUM_IUS_COLS;
  bool run = code >= ZK_IINFO_IUS_BAR_ITER && code <= ZK_IINFO_IUS_MIPCOUNT;
  if (!counts && !run) return kInfoNotMine;
  const IusResult *ius = ius_of(model);
  if (!ius) return kNA;
  if (code == ZK_IINFO_NUM_SUF_COLS) return put_int(result, ius->num_suf_cols);
  if (code == ZK_IINFO_NUM_IUS_COLS) return put_int(result, ius->num_ius_cols);
  return analysis_run_item(ius, code - ZK_IINFO_IUS_BAR_ITER, result);
}

// Words of the objective and constraint code, and the numbers, of the instruction lists.
int32_t instruction_length(const NlpCode *code) {
  int32_t total = code->numbers.count;
  for (const InstructionList *list : code->lists)
    if (list) total += list->code_len;
  return total;
}

int instruction_item(SolverModel *model, int code, void *result) {
  const NlpCode *lists = model->nlp_code;
  switch (code) {
    case ZK_DINFO_INST_VAL_MIN_COEF:
    case ZK_DINFO_INST_VAL_MAX_COEF:
      if (!lists) return kNA;
      info_put_double(result, code == ZK_DINFO_INST_VAL_MIN_COEF ? model->instr_coef_min
                                                                 : model->instr_coef_max);
      return 0;
    case ZK_IINFO_INST_VARNDX_MIN_COEF:
      return lists ? put_int(result, model->instr_coef_min_var) : kNA;
    case ZK_IINFO_INST_CONNDX_MIN_COEF:
      return lists ? put_int(result, model->instr_coef_min_con) : kNA;
    case ZK_IINFO_INST_VARNDX_MAX_COEF:
      return lists ? put_int(result, model->instr_coef_max_var) : kNA;
    case ZK_IINFO_INST_CONNDX_MAX_COEF:
      return lists ? put_int(result, model->instr_coef_max_con) : kNA;
    case 1247:
      return lists ? put_int(result, instruction_length(lists)) : kNA;
    case 1248:
      return lists ? put_int(result, lists->vars.count) : kNA;
    case ZK_IINFO_NLP_CALL_FUN:
    case ZK_IINFO_NLP_CALL_DEV:
    case ZK_IINFO_NLP_CALL_HES:
      return lists ? put_int(result, lists->eval_counts[code - ZK_IINFO_NLP_CALL_FUN]) : kNA;
    default:
      return kInfoNotMine;
  }
}

int text_item(SolverModel *model, int code, void *result) {
  char *text = static_cast<char *>(result);
  if (code == ZK_SINFO_MODEL_FILENAME) {
    if (stoc_model_info(model, kStocFileName, -1, result) != kNA) return 0;
    std::strcpy(text, model->source_file);
    return 0;
  }
  if (code == ZK_SINFO_MODEL_SOURCE) {
    std::strcpy(text, model->source_folder);
    return 0;
  }
  return kInfoNotMine;
}

// The model class from its counts, reading the items in a fixed order and stopping at the
// first that fails.
int model_class(SolverModel *model, int32_t *model_class_out) {
  static const int kItems[] = {
      ZK_IINFO_NUM_BIN,         ZK_IINFO_NUM_INT,       ZK_IINFO_NUM_QC_NONZ, ZK_IINFO_NUM_NLP_NONZ,
      ZK_IINFO_NUM_NLPOBJ_NONZ, ZK_IINFO_NUM_CONE_NONZ, ZK_IINFO_NUM_VARS,    ZK_IINFO_NUM_CONS};
  int32_t v[8] = {};
  for (int k = 0; k < 8; ++k) {
    ZK_CALL(model_get_info(model, kItems[k], &v[k]));
  }
  int32_t integers = v[0] + v[1], quadratic = v[2], nonlinear = v[3] + v[4], conic = v[5];
  int32_t cls = kClassLp;
  if (quadratic > 0) cls = kClassQp;
  if (conic > 0) cls = kClassConic;
  if (nonlinear > 0) cls = kClassNlp;
  *model_class_out = integers > 0 ? cls + kClassIntegerShift : cls;
  return 0;
}

int class_item(SolverModel *model, int code, void *result) {
  if (code == kPresetModelClass && model->class_preset != -1)
    return put_int(result, model->class_preset);
  if (code != kModelClass && code != kPresetModelClass) return kInfoNotMine;
  int32_t cls = 0;
  int rc = model_class(model, &cls);
  if (rc == 0) info_put_int(result, cls);
  return rc;
}

// The readers of the items, in the order they are asked. The items of a solve (its records and
// the analyses') are answered by the model a user's routine runs for (routine_handle.h); those of
// the model itself by the model asked.
struct ItemReader {
  int (*read)(SolverModel *, int, void *);
  bool of_solve;
};
constexpr ItemReader kItemReaders[] = {
    {dimension_item, false},   {stats_item, false},   {presolved_item, true},
    {model_count_item, false}, {iis_item, true},      {ius_item, true},
    {instruction_item, false}, {text_item, false},    {class_item, false},
    {info_lp_item, true},      {info_mip_item, true}, {info_gop_item, true},
};

bool is_global_item(int code) {
  return code >= 1650 && code <= 1699;
}

// While the global optimizer works on a relaxation copy without a solution of its own, its
// items are those of the model it came from.
bool answers_from_parent(const SolverModel *model, int code) {
  return is_global_item(code) && model->relax_active && !model->gop_solution && model->parent_model;
}

bool is_parameter_item(int code) {
  return code == ZK_IINFO_OBJSENSE || (code >= ZK_IINFO_VER_MAJOR && code <= ZK_IINFO_VER_REVISION);
}

}  // namespace

int model_get_info(SolverModel *model, int code, void *result) {
  if (!result) return ZKERR_NULL_POINTER;
  // Decided on the model asked: the model answering for it may be a working model below it,
  // whose parent link leads back to it.
  if (answers_from_parent(model, code)) return model_get_info(model->parent_model, code, result);
  SolverModel *solve = routine_answering_model(model);
  if (is_parameter_item(code)) return model_get_int_param(model, code, static_cast<int *>(result));
  for (const ItemReader &reader : kItemReaders) {
    int rc = reader.read(reader.of_solve ? solve : model, code, result);
    if (rc != kInfoNotMine) return rc;
  }
  return stoc_model_info(model, code, -1, result);
}

extern "C" ZK_API int ZKgetInfo(SolverModel *model, int code, void *result) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return model_get_info(model, code, result);
  });
}
