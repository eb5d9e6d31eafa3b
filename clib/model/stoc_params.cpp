/*
 * stoc_params.cpp: the stochastic parameters of a model, kept in its stochastic data.
 *
 * The record holds one int and one double slot per id from 600 to 642; an id uses the slot of
 * its kind. Ids 43 and 642 share the slot of 642. Ids 630 and 631 are the name formats of
 * default node and scenario names. A value outside its id's accepted values is refused and the
 * field keeps its value.
 */
#include "model/stoc_params.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"

namespace {

constexpr int kNameDataId = 642;
constexpr int kDebugMaskId = 610;
constexpr int kNodeFormatId = 630;
constexpr int kScenarioFormatId = 631;
constexpr int kShareBegStageId = 614;
constexpr size_t kMaxFormatLength = 254;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The accepted values of an id: lo .. hi (either end open when marked), and besides them the
// value `also`; the value `hole` is refused inside the range. NaN marks an unused `also` or
// `hole`; NaN values pass no test.
struct Accepted {
  double lo;
  double hi;
  bool lo_open = false;
  bool hi_open = false;
  double also = kNoValue;
  double hole = kNoValue;
};

constexpr Accepted AtLeast(double lo) {
  return {lo, kInf};
}
constexpr Accepted Between(double lo, double hi) {
  return {lo, hi};
}
constexpr Accepted MinusOneOr(Accepted a) {
  a.also = -1;
  return a;
}
constexpr Accepted kAny{-kInf, kInf};

struct ParamRow {
  int id;
  double default_value;
  Accepted accepted;
};

// 610 and 642 take their defaults from the owner model. 614 also needs the number of stages.
constexpr ParamRow kRows[] = {
    {600, -1, MinusOneOr(AtLeast(1))},
    {601, -1, MinusOneOr(AtLeast(1))},
    {602, 1031, AtLeast(1)},
    {603, -1, Between(-1, 3)},
    {604, 0, Between(0, 4)},
    {605, 0, {0, 7, false, false, kNoValue, 5}},
    {606, -1, AtLeast(-1)},
    {607, 2, AtLeast(0)},
    // 2 builds the chance-constrained equivalent; -1 (let the solve choose) is the default only.
    {608, -1, Between(0, 2)},
    {609, 1, AtLeast(0)},
    {610, 0, AtLeast(0)},
    {611, 0, Between(0, 1)},
    {612, 2, AtLeast(0)},
    {613, 40000, AtLeast(-1)},
    {614, -1, MinusOneOr(AtLeast(1))},
    {615, 0, AtLeast(0)},
    {616, -1.0, MinusOneOr(AtLeast(0))},
    {617, 1e-7, {0, 1, true, true}},
    {618, 1e-7, AtLeast(0)},
    {620, 1, Between(-1, 3)},
    {621, 0, Between(0, 2)},
    {622, -1, Between(-1, 2)},
    {623, 200, AtLeast(1)},
    {624, 1000, AtLeast(1)},
    {625, 1e-4, AtLeast(0)},
    {626, 1e-4, AtLeast(0)},
    {627, 0.9, AtLeast(0)},
    {628, 0.5, AtLeast(0)},
    {629, 1, Between(0, 1)},
    {632, 0, Between(0, 1)},
    {633, 1, Between(0, 1)},
    {634, -2, Between(-5, -1)},
    {635, 1e9, AtLeast(0)},
    {636, 0, Between(0, 1)},
    {637, 1, Between(0, 1)},
    {638, -1e30, {-1e30, 1e30, true, true}},
    {639, 1, Between(0, 1)},
    {640, -1, AtLeast(-1)},
    {641, 1e7, {1, 1e30, false, true}},
    {642, 0, AtLeast(0)},
    {43, 0, kAny},
};

const ParamRow *row_of(int id) {
  for (const ParamRow &r : kRows)
    if (r.id == id) return &r;
  return nullptr;
}

int slot_of(int id) {
  return (id == 43 ? kNameDataId : id) - kStocFirstParamId;
}

bool in_range(const Accepted &a, double x) {
  if (x == a.also) return true;
  if (x == a.hole) return false;
  const bool above_lo = a.lo_open ? x > a.lo : x >= a.lo;
  const bool below_hi = a.hi_open ? x < a.hi : x <= a.hi;
  return above_lo && below_hi;
}

bool accepts(const StocData *data, int id, double x) {
  const ParamRow *row = row_of(id);
  if (!row || !in_range(row->accepted, x)) return false;
  // The first shared stage must be a stage after the first and before the last.
  if (id == kShareBegStageId && x != -1) return x <= data->structure.stage_count - 1;
  return true;
}

// One conversion of the index (%d or %i, with an optional 0 or - flag and width), nothing else
// after a %, and room in a name field of 255 characters.
bool is_index_format(const char *text) {
  // A text without its NUL within the field's room is refused without reading beyond it.
  if (strnlen(text, kMaxFormatLength + 1) > kMaxFormatLength) return false;
  int conversions = 0;
  for (const char *p = text; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '0' || *p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p != 'd' && *p != 'i') return false;
    ++conversions;
  }
  return conversions == 1;
}

std::string *format_field(StocData *data, int id) {
  return id == kNodeFormatId ? &data->node_name_format : &data->scenario_name_format;
}

int make_stoc_data(SolverModel *model) {
  if (model->stoc_data != nullptr) return 0;
  return spex_create_stoc_data(model);
}

}  // namespace

int spex_is_stoc_dou_param(int id) {
  return (id >= 616 && id <= 618) || (id >= 625 && id <= 628) || id == 635 || id == 638 ||
         id == 641;
}

int spex_is_stoc_str_param(int id) {
  return id == kNodeFormatId || id == kScenarioFormatId;
}

int spex_is_stoc_int_param(int id) {
  if (id == 43) return 1;
  return id >= kStocFirstParamId && id <= kStocLastParamId && !spex_is_stoc_str_param(id) &&
         !spex_is_stoc_dou_param(id);
}

int spex_param_defaults(StocData *data) {
  SolverModel *owner = data ? data->owner_model : nullptr;
  if (!owner) return ZKERR_NULL_POINTER;
  for (const ParamRow &r : kRows) {
    if (spex_is_stoc_dou_param(r.id))
      data->dou_params[slot_of(r.id)] = r.default_value;
    else
      data->int_params[slot_of(r.id)] = static_cast<int32_t>(r.default_value);
  }
  data->int_params[slot_of(kDebugMaskId)] = owner->lp_params->stoc_debug_mask;
  data->int_params[slot_of(kNameDataId)] = owner->use_namedata;
  data->decomp_feastol = owner->lp_params->solver_feastol;
  data->node_name_format = "_ND%06d";
  data->scenario_name_format = "_SC%06d";
  data->structure.path_scenario = -1;
  return 0;
}

int spex_set_param(StocData *data, int id, const void *value) {
  if (!data || !value) return ZKERR_NULL_POINTER;
  if (spex_is_stoc_str_param(id)) {
    const char *text = static_cast<const char *>(value);
    if (!is_index_format(text)) return ZKERR_PARAMETER_OUT_OF_RANGE;
    *format_field(data, id) = text;
    return 0;
  }
  if (spex_is_stoc_dou_param(id)) {
    const double x = *static_cast<const double *>(value);
    if (!accepts(data, id, x)) return ZKERR_PARAMETER_OUT_OF_RANGE;
    data->dou_params[slot_of(id)] = x;
    return 0;
  }
  // 619 is the owner model's setting; it is copied into 610 when the record is made.
  if (!spex_is_stoc_int_param(id) || id == 619) return ZKERR_PARAMETER_OUT_OF_RANGE;
  const int32_t v = *static_cast<const int32_t *>(value);
  if (!accepts(data, id, v)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  data->int_params[slot_of(id)] = v;
  return 0;
}

int spex_get_param(const StocData *data, int id, void *value) {
  if (!data || !value) return ZKERR_NULL_POINTER;
  if (spex_is_stoc_str_param(id)) {
    const std::string &text =
        id == kNodeFormatId ? data->node_name_format : data->scenario_name_format;
    std::memcpy(value, text.c_str(), text.size() + 1);
  } else if (spex_is_stoc_dou_param(id)) {
    *static_cast<double *>(value) = data->dou_params[slot_of(id)];
  } else if (spex_is_stoc_int_param(id) && id != 619) {
    *static_cast<int32_t *>(value) = data->int_params[slot_of(id)];
  } else {
    return ZKERR_INFO_NOT_AVAILABLE;
  }
  return 0;
}

int spex_set_int_param(StocData *data, int id, int value) {
  if (!spex_is_stoc_int_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return spex_set_param(data, id, &value);
}

int spex_get_int_param(const StocData *data, int id, int *value) {
  if (!spex_is_stoc_int_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return spex_get_param(data, id, value);
}

int spex_set_dou_param(StocData *data, int id, double value) {
  if (!spex_is_stoc_dou_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return spex_set_param(data, id, &value);
}

int spex_get_dou_param(const StocData *data, int id, double *value) {
  if (!spex_is_stoc_dou_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return spex_get_param(data, id, value);
}

int model_set_stoc_param(SolverModel *model, int id, void *value) {
  if (!model_is_valid(model) || value == nullptr) return ZKERR_NULL_POINTER;
  ZK_CALL(make_stoc_data(model));
  return spex_set_param(model->stoc_data, id, value);
}

int model_get_stoc_param(SolverModel *model, int id, void *value) {
  if (!model_is_valid(model) || value == nullptr) return ZKERR_NULL_POINTER;
  ZK_CALL(make_stoc_data(model));
  return spex_get_param(model->stoc_data, id, value);
}

int model_set_stoc_int_param(SolverModel *model, int id, int value) {
  if (!spex_is_stoc_int_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  ZK_CALL(make_stoc_data(model));
  ZK_CALL(spex_set_int_param(model->stoc_data, id, value));
  // The sampled record follows the integer settings of its model.
  if (model->stoc_derived) return spex_set_int_param(model->stoc_derived, id, value);
  return 0;
}

int model_get_stoc_int_param(SolverModel *model, int id, int *value) {
  if (!spex_is_stoc_int_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (!model_is_valid(model) || !value) return ZKERR_NULL_POINTER;
  ZK_CALL(make_stoc_data(model));
  return spex_get_int_param(model->stoc_data, id, value);
}

int model_set_stoc_dou_param(SolverModel *model, int id, double value) {
  if (!spex_is_stoc_dou_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  ZK_CALL(make_stoc_data(model));
  return spex_set_dou_param(model->stoc_data, id, value);
}

int model_get_stoc_dou_param(SolverModel *model, int id, double *value) {
  if (!spex_is_stoc_dou_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (!model_is_valid(model) || !value) return ZKERR_NULL_POINTER;
  ZK_CALL(make_stoc_data(model));
  return spex_get_dou_param(model->stoc_data, id, value);
}

extern "C" ZK_API int ZKsetModelStocParameter(SolverModel *model, int id, void *value) {
  return zk_boundary([&]() -> int { return model_set_stoc_param(model, id, value); });
}

extern "C" ZK_API int ZKgetModelStocParameter(SolverModel *model, int id, void *value) {
  return zk_boundary([&]() -> int { return model_get_stoc_param(model, id, value); });
}

extern "C" ZK_API int ZKsetModelStocIntParameter(SolverModel *model, int id, int value) {
  return zk_boundary([&]() -> int { return model_set_stoc_int_param(model, id, value); });
}

extern "C" ZK_API int ZKgetModelStocIntParameter(SolverModel *model, int id, int *value) {
  return zk_boundary([&]() -> int { return model_get_stoc_int_param(model, id, value); });
}

extern "C" ZK_API int ZKsetModelStocDouParameter(SolverModel *model, int id, double value) {
  return zk_boundary([&]() -> int { return model_set_stoc_dou_param(model, id, value); });
}

extern "C" ZK_API int ZKgetModelStocDouParameter(SolverModel *model, int id, double *value) {
  return zk_boundary([&]() -> int { return model_get_stoc_dou_param(model, id, value); });
}
