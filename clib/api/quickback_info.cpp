// ZKgetQuickbackInfo (and its second name ZKgetProgressInfo): a small set of progress items
// (current objective, bound, iterations, status and counts) that means the same whatever solver
// is running, mapped onto the items of that solver; and query_best_solution_info, the same set
// answered from the best result a model holds when no solver runs on it.
//
// Both mappings are tables: one row per progress item, one column per solver (or result), each
// cell saying how to answer it. The running solver is chosen in a fixed order: an infeasibility
// analysis, an unboundedness analysis, the global optimizer, then branch and bound when a MIP
// search runs, else the local searches of the global or multistart solver, else the continuous
// solve.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "api/model_edits.h"
#include "core/error_path.h"
#include "dispatch/callback_info.h"
#include "model/callback_info.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/param_access.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/stoc_progress.h"
#include "zunka.h"

namespace {

constexpr int kFirstItem = ZK_DINFO_SUB_OBJ;  // 1700
constexpr int kLastItem = kInfoCurIterTotal;  // 1712
constexpr int kNumItems = kLastItem - kFirstItem + 1;
constexpr int kDualSimplexLocation = 1;
// A part that stands for the primal objective, or the dual one at the dual simplex's location.
constexpr int kObjectiveOfLocation = -1;

// One item read as part of an answer, with its type.
struct Part {
  int item;
  bool is_double;
};

enum class AnswerKind : uint8_t {
  kUnmapped,     // answered as the item itself
  kUnavailable,  // 2009
  kConstant,     // the constant, result 0
  kSum,          // the sum of the parts
  kPrefilled,    // the constant, then overwritten by the first part when it answers
  kParamMinus,   // the integer parameter `param` minus the first part
};

struct Answer {
  AnswerKind kind;
  Part parts[3];
  int num_parts;
  double constant;
  int param;
};

constexpr Part I(int item) {
  return {item, false};
}
constexpr Part D(int item) {
  return {item, true};
}
constexpr Answer unmapped() {
  return {AnswerKind::kUnmapped, {}, 0, 0.0, 0};
}
constexpr Answer none() {
  return {AnswerKind::kUnavailable, {}, 0, 0.0, 0};
}
constexpr Answer constant(double value) {
  return {AnswerKind::kConstant, {}, 0, value, 0};
}
constexpr Answer item(Part a) {
  return {AnswerKind::kSum, {a}, 1, 0.0, 0};
}
constexpr Answer sum(Part a, Part b) {
  return {AnswerKind::kSum, {a, b}, 2, 0.0, 0};
}
constexpr Answer sum(Part a, Part b, Part c) {
  return {AnswerKind::kSum, {a, b, c}, 3, 0.0, 0};
}
constexpr Answer prefilled(double value, Part a) {
  return {AnswerKind::kPrefilled, {a}, 1, value, 0};
}
constexpr Answer param_minus(int param, Part a) {
  return {AnswerKind::kParamMinus, {a}, 1, 0.0, param};
}

// Parts used in several cells.
constexpr Part kObjective = D(kObjectiveOfLocation);
constexpr Part kPinfeas = D(ZK_DINFO_PINFEAS);
constexpr Part kIisRows = I(ZK_IINFO_NUM_IIS_ROWS);
constexpr Part kIisBounds = I(ZK_IINFO_NUM_IIS_BNDS);
constexpr Part kIusCols = I(ZK_IINFO_NUM_IUS_COLS);
constexpr Part kMswPass = I(ZK_IINFO_MSW_PASS);
constexpr Answer kIisIters = sum(I(ZK_IINFO_IIS_SIM_ITER), I(ZK_IINFO_IIS_BAR_ITER));
constexpr Answer kIusIters = sum(I(ZK_IINFO_IUS_SIM_ITER), I(ZK_IINFO_IUS_BAR_ITER));
constexpr Answer kGopIters =
    sum(I(ZK_IINFO_GOP_SIM_ITER), I(ZK_IINFO_GOP_BAR_ITER), I(ZK_IINFO_GOP_NLP_ITER));
constexpr Answer kLocalIters =
    sum(I(kInfoLocalSimIters), I(kInfoLocalBarIters), I(kInfoLocalNlpIters));
constexpr Answer kLpIters = sum(I(ZK_IINFO_SIM_ITER), I(ZK_IINFO_BAR_ITER), I(ZK_IINFO_NLP_ITER));
constexpr Answer kMipIters = sum(D(kInfoMipSimIters), D(kInfoMipBarIters), D(kInfoMipNlpIters));
constexpr Answer kSearchesLeft = param_minus(ZK_IPARAM_NLP_MAXLOCALSEARCH, kMswPass);

// Whether progress item `item` is a double (the others are ints).
bool is_double_item(int item) {
  return item == ZK_DINFO_SUB_OBJ || item == ZK_DINFO_SUB_PINF || item == ZK_DINFO_CUR_OBJ ||
         item == ZK_DINFO_CUR_BEST_BOUND || item == kInfoCurIterTotal;
}

// ---- The running solver's items ---------------------------------------------------------

enum RunningSolver { kIis, kIus, kGop, kLocal, kContinuous, kMip, kNumRunning };

// Item 1712 is the iteration total of 1703, as a double; for branch and bound not capped.
constexpr Answer kRunningAnswers[kNumItems][kNumRunning] = {
    /* 1700 */ {item(kObjective), item(kObjective), item(kObjective), item(kObjective),
                item(kObjective), item(kObjective)},
    /* 1701 */
    {item(kPinfeas), item(kPinfeas), item(kPinfeas), item(kPinfeas), item(kPinfeas),
     item(kPinfeas)},
    /* 1702 */
    {sum(kIisRows, kIisBounds), item(kObjective), item(D(ZK_DINFO_GOP_OBJ)),
     item(D(ZK_DINFO_MSW_POBJ)), item(kObjective), item(D(ZK_DINFO_MIP_OBJ))},
    /* 1703 */ {kIisIters, kIusIters, kGopIters, kLocalIters, kLpIters, kMipIters},
    /* 1704 */
    {sum(kIisRows, kIisBounds, I(ZK_IINFO_IIS_ACT_NODE)), item(kIusCols),
     item(D(ZK_DINFO_GOP_BESTBOUND)), none(), none(), item(D(ZK_DINFO_MIP_BESTBOUND))},
    /* 1705 */
    {constant(3), constant(4), item(I(ZK_IINFO_GOP_STATUS)), item(I(kInfoLocalModelStatus)),
     item(I(ZK_IINFO_MODEL_STATUS)), item(I(ZK_IINFO_MIP_STATUS))},
    /* 1706 */
    {item(I(ZK_IINFO_IIS_LPCOUNT)), item(I(ZK_IINFO_IUS_LPCOUNT)), item(I(ZK_IINFO_GOP_LPCOUNT)),
     none(), none(), item(I(ZK_IINFO_MIP_LPCOUNT))},
    /* 1707 */
    {sum(I(ZK_IINFO_IIS_LPCOUNT), I(ZK_IINFO_IIS_NLPCOUNT), I(ZK_IINFO_IIS_MIPCOUNT)),
     sum(I(ZK_IINFO_IUS_LPCOUNT), I(ZK_IINFO_IUS_NLPCOUNT), I(ZK_IINFO_IUS_MIPCOUNT)),
     item(I(ZK_IINFO_GOP_BBITER)), item(kMswPass), item(kMswPass),
     item(I(ZK_IINFO_MIP_BRANCHCOUNT))},
    /* 1708 */
    {item(I(ZK_IINFO_IIS_ACT_NODE)), item(I(ZK_IINFO_IUS_ACT_NODE)),
     item(I(ZK_IINFO_GOP_ACTIVEBOXES)), kSearchesLeft, constant(0),
     item(I(ZK_IINFO_MIP_ACTIVENODES))},
    /* 1709 */
    {item(I(ZK_IINFO_IIS_NLPCOUNT)), item(I(ZK_IINFO_IUS_NLPCOUNT)), item(I(ZK_IINFO_GOP_NLPCOUNT)),
     item(kMswPass), item(kMswPass), item(I(ZK_IINFO_MIP_LPCOUNT))},
    /* 1710 */
    {item(I(ZK_IINFO_IIS_MIPCOUNT)), item(I(ZK_IINFO_IUS_MIPCOUNT)), item(I(ZK_IINFO_GOP_MIPCOUNT)),
     none(), none(), none()},
    /* 1711 */ {none(), none(), none(), none(), none(), item(I(ZK_IINFO_MIP_NUM_TOTAL_CUTS))},
    /* 1712 */ {kIisIters, kIusIters, kGopIters, kLocalIters, kLpIters, kMipIters},
};

// ---- The best stored result's items -----------------------------------------------------

enum StoredResult {
  kGopResult,
  kMipResult,
  kMswResult,
  kIisResult,
  kIusResult,
  kOther,
  kNumStored
};

constexpr Answer kStoredAnswers[kNumItems][kNumStored] = {
    /* 1700 */
    {item(D(ZK_DINFO_GOP_OBJ)), item(D(ZK_DINFO_MIP_OBJ)), item(D(ZK_DINFO_MSW_POBJ)),
     sum(kIisRows, kIisBounds), item(kIusCols), item(D(ZK_DINFO_POBJ))},
    /* 1701 */
    {prefilled(1.0, D(kInfoGopPinfeas)), prefilled(1.0, D(ZK_DINFO_MIP_PFEAS)),
     prefilled(1.0, kPinfeas), constant(1.0), constant(0.0), prefilled(1.0, kPinfeas)},
    /* 1702 */
    {item(D(ZK_DINFO_GOP_OBJ)), item(D(ZK_DINFO_MIP_OBJ)), item(D(ZK_DINFO_MSW_POBJ)),
     sum(kIisRows, kIisBounds), item(kIusCols), item(D(ZK_DINFO_POBJ))},
    /* 1703 */ {kGopIters, kMipIters, kLpIters, kIisIters, kIusIters, kLpIters},
    /* 1704 */
    {item(D(ZK_DINFO_GOP_BESTBOUND)), item(D(ZK_DINFO_MIP_BESTBOUND)), none(),
     sum(kIisRows, kIisBounds, I(ZK_IINFO_IIS_ACT_NODE)), item(kIusCols), none()},
    /* 1705 */
    {item(I(ZK_IINFO_GOP_STATUS)), item(I(ZK_IINFO_MIP_STATUS)), item(I(kInfoLocalModelStatus)),
     constant(3), constant(4), item(I(ZK_IINFO_MODEL_STATUS))},
    /* 1706 */
    {item(I(ZK_IINFO_GOP_LPCOUNT)), item(I(ZK_IINFO_MIP_LPCOUNT)), none(),
     item(I(ZK_IINFO_IIS_LPCOUNT)), item(I(ZK_IINFO_IUS_LPCOUNT)), none()},
    /* 1707 */
    {item(I(ZK_IINFO_GOP_BBITER)), item(I(ZK_IINFO_MIP_BRANCHCOUNT)), item(kMswPass),
     item(I(ZK_IINFO_IIS_LPCOUNT)), item(I(ZK_IINFO_IUS_LPCOUNT)), item(kMswPass)},
    /* 1708 */
    {item(I(ZK_IINFO_GOP_ACTIVEBOXES)), item(I(ZK_IINFO_MIP_ACTIVENODES)), kSearchesLeft,
     item(I(ZK_IINFO_IIS_ACT_NODE)), item(I(ZK_IINFO_IUS_ACT_NODE)), constant(0)},
    /* 1709 */
    {item(I(ZK_IINFO_GOP_NLPCOUNT)), item(I(ZK_IINFO_MIP_LPCOUNT)), item(kMswPass),
     item(I(ZK_IINFO_IIS_NLPCOUNT)), item(I(ZK_IINFO_IUS_NLPCOUNT)), item(kMswPass)},
    /* 1710 */
    {item(I(ZK_IINFO_GOP_MIPCOUNT)), unmapped(), unmapped(), item(I(ZK_IINFO_IIS_MIPCOUNT)),
     item(I(ZK_IINFO_IUS_MIPCOUNT)), unmapped()},
    /* 1711 */
    {unmapped(), item(I(ZK_IINFO_MIP_NUM_TOTAL_CUTS)), none(), none(), none(), none()},
    /* 1712 */ {kGopIters, kMipIters, kLpIters, kIisIters, kIusIters, kLpIters},
};

// ---- Answering ----------------------------------------------------------------------------

// Reads an item for an answer: at the callback's location, or from the stored results.
struct Reader {
  SolverModel *model;
  int location;
  bool in_callback;

  int read(int item, void *result) const {
    if (item == kObjectiveOfLocation)
      item = in_callback && location == kDualSimplexLocation ? ZK_DINFO_DOBJ : ZK_DINFO_POBJ;
    return in_callback ? callback_info_get(model, location, item, result)
                       : model_get_info(model, item, result);
  }
  int read_as_double(const Part &part, double *value) const {
    if (part.is_double) return read(part.item, value);
    int32_t i = 0;
    const int rc = read(part.item, &i);
    *value = i;
    return rc;
  }
};

// Writes a number as the progress item's type; an int is truncated into the int range.
void put_number(void *result, bool as_double, double value) {
  if (as_double) {
    *static_cast<double *>(result) = value;
    return;
  }
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  *static_cast<int32_t *>(result) =
      static_cast<int32_t>(std::isnan(value) ? 0.0 : std::clamp(std::trunc(value), kMin, kMax));
}

// Every part is read, also after one fails; the answer is the smallest of their codes.
int sum_parts(const Answer &a, const Reader &r, bool as_double, void *result) {
  if (a.num_parts == 1 && a.parts[0].is_double == as_double) return r.read(a.parts[0].item, result);
  double total = 0.0;
  int rc = std::numeric_limits<int>::max();
  for (int k = 0; k < a.num_parts; ++k) {
    double value = 0.0;
    rc = std::min(rc, r.read_as_double(a.parts[k], &value));
    total += value;
  }
  put_number(result, as_double, total);
  return rc;
}

int answer(const Answer &a, const Reader &r, int item, void *result) {
  const bool as_double = is_double_item(item);
  switch (a.kind) {
    case AnswerKind::kUnmapped:
      return model_get_info(r.model, item, result);
    case AnswerKind::kUnavailable:
      return ZKERR_INFO_NOT_AVAILABLE;
    case AnswerKind::kConstant:
      put_number(result, as_double, a.constant);
      return 0;
    case AnswerKind::kPrefilled:
      put_number(result, as_double, a.constant);
      return r.read(a.parts[0].item, result);
    case AnswerKind::kParamMinus: {
      int32_t limit = 0;
      double done = 0.0;
      const int rc_param = model_get_int_param(r.model, a.param, &limit);
      const int rc_part = r.read_as_double(a.parts[0], &done);
      put_number(result, as_double, limit - done);
      return std::min(rc_param, rc_part);
    }
    case AnswerKind::kSum:
      break;
  }
  return sum_parts(a, r, as_double, result);
}

bool is_progress_item(int item) {
  return item >= kFirstItem && item <= kLastItem;
}

// The solver running on the model, in the order of the columns.
RunningSolver running_solver(const SolverModel *model) {
  if (iis_in_progress(model)) return kIis;
  if (ius_in_progress(model)) return kIus;
  if (model->relax_active) return kGop;
  if (model->mip_active) return kMip;
  return model->global_work ? kLocal : kContinuous;
}

bool any_solver_runs(const SolverModel *model) {
  return model->relax_active || iis_in_progress(model) || ius_in_progress(model) ||
         model->mip_active || model->nlp_active || model->global_work || model->dual_route_active;
}

StoredResult stored_result(const SolverModel *model) {
  if (model->gop_solution) return kGopResult;
  if (model->mip_solution) return kMipResult;
  if (model->lp_solution && model->lp_solution->msw_mark) return kMswResult;
  if (model->iis_result) return kIisResult;
  if (model->ius_result) return kIusResult;
  return kOther;
}

}  // namespace

int query_best_solution_info(SolverModel *model, int item, void *result) {
  if (!model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  int32_t model_class = 0;
  ZK_CALL(model_get_info(model, kInfoModelClass, &model_class));
  if (!is_progress_item(item)) return model_get_info(model, item, result);
  const Answer &a = kStoredAnswers[item - kFirstItem][stored_result(model)];
  return answer(a, Reader{model, 0, false}, item, result);
}

int quickback_info_get(SolverModel *model, int location, int item, void *result) {
  if (!model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  if (StocData *record = spex_running_record(model))
    return spex_progress_summary(record, model, location, item, result, quickback_info_get);
  // The summary is of the solve, answered by the model a user's routine runs for.
  model = routine_answering_model(model);
  if (!any_solver_runs(model)) return query_best_solution_info(model, item, result);
  if (!is_progress_item(item)) return ZKERR_INFO_NOT_AVAILABLE;
  const Answer &a = kRunningAnswers[item - kFirstItem][running_solver(model)];
  return answer(a, Reader{model, location, true}, item, result);
}

extern "C" ZK_API int ZKgetQuickbackInfo(SolverModel *model, int location, int item, void *result) {
  return zk_boundary([&]() -> int { return quickback_info_get(model, location, item, result); });
}

extern "C" ZK_API int ZKgetProgressInfo(SolverModel *model, int location, int item, void *result) {
  return zk_boundary([&]() -> int { return quickback_info_get(model, location, item, result); });
}
