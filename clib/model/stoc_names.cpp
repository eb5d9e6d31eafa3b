// The names of a stochastic model: those of its stochastic parameters and explicit scenarios,
// kept in its stochastic data, and those of its stages, kept in the model; their getters and the
// name-to-index lookups with the indices they build on first use.
#include "model/stoc_names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"

namespace {

// Copies at most ZK_STOC_NAME_SIZE - 1 characters and the NUL: a name loaded from a file may be
// longer than the buffer the getters document. Nothing is written past the name's own NUL, so a
// caller's smaller buffer still takes a name that fits it.
void copy_bounded(char *name, const char *text) {
  const size_t length = strnlen(text, ZK_STOC_NAME_SIZE - 1);
  std::memcpy(name, text, length);
  name[length] = '\0';
}

void drop_index(StocNameIndex *index) {
  index->built = false;
  index->positions.clear();
}

// Builds the index over `count` names, name(i) giving name i, unless it is built over as many. A
// name given twice is an error in the input (2025): the index is left unbuilt, so that a later
// lookup tries again once the names are mended.
template <typename NameOf>
int build_index(StocNameIndex *index, int count, NameOf name) {
  if (index->built && index->count == count) return 0;
  drop_index(index);
  for (int i = 0; i < count; ++i) {
    const char *text = name(i);
    if (!text || !*text) continue;
    if (!index->positions.emplace(text, i).second) {
      index->positions.clear();
      return ZKERR_ERROR_IN_INPUT;
    }
  }
  index->built = true;
  index->count = count;
  return 0;
}

int find_in_index(const StocNameIndex &index, const char *name, int *position) {
  const auto found = index.positions.find(name);
  if (found == index.positions.end()) return ZKERR_INDEX_OUT_OF_RANGE;
  *position = found->second;
  return 0;
}

// The model's stochastic data for a lookup: 2009 without it (also for an invalid model).
int lookup_record(SolverModel *model, const char *name, int *index, StocData **sd) {
  if (!index) return ZKERR_NULL_POINTER;
  *index = -1;
  if (!model_is_valid(model) || !model->stoc_data) return ZKERR_INFO_NOT_AVAILABLE;
  if (!name) return ZKERR_NULL_POINTER;
  *sd = model->stoc_data;
  return 0;
}

// Stochastic parameters of the model's instruction lists, -1 without instruction lists.
int instruction_parameter_count(const SolverModel *model) {
  if (!model->instr_loaded || !model->nlp_code) return -1;
  return model->nlp_code->stoc_refs ? model->nlp_code->stoc_refs->count : 0;
}

}  // namespace

void spex_free_stoc_par_names(SolverModel *model) {
  StocData *data = model->stoc_data;
  if (!data) return;
  mem_free_and_null(&data->par_names);
  mem_free_and_null(&data->par_name_offsets);
  data->num_par_names = 0;
  data->par_names_length = 0;
  drop_index(&data->par_index);
}

int spex_set_stoc_par_names(SolverModel *model, const char *names, int64_t length,
                            const int32_t *offsets, int32_t count) {
  if (!model->stoc_data) ZK_CALL(spex_create_stoc_data(model));
  char *text = nullptr;
  int32_t *starts = nullptr;
  int rc = mem_alloc_bytes(&text, static_cast<uint64_t>(length), __FILE__, __LINE__);
  if (rc == ZKERR_NO_ERROR)
    rc = mem_alloc_ints(&starts, static_cast<uint64_t>(count), __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) {
    std::free(text);
    return rc;
  }
  // An empty list of names has no text to copy (its pointers may be null).
  if (length > 0) std::memcpy(text, names, static_cast<size_t>(length));
  if (count > 0) std::memcpy(starts, offsets, static_cast<size_t>(count) * sizeof(int32_t));
  spex_free_stoc_par_names(model);
  StocData *data = model->stoc_data;
  data->par_names = text;
  data->par_name_offsets = starts;
  data->par_names_length = length;
  data->num_par_names = count;
  return ZKERR_NO_ERROR;
}

void spex_set_scenario_names(StocData *data, std::vector<std::string> names) {
  data->scenario_names = std::move(names);
  drop_index(&data->scenario_index);
}

int stoc_par_name(SolverModel *model, int index, char *name) {
  if (!model_is_valid(model) || !name) return ZKERR_NULL_POINTER;
  if (index < 0) return ZKERR_INDEX_OUT_OF_RANGE;
  const StocData *data = model->stoc_data;
  if (data && index < data->num_par_names)
    copy_bounded(name, data->par_names + data->par_name_offsets[index]);
  else
    std::snprintf(name, ZK_STOC_NAME_SIZE, "SP%06d", index);
  return ZKERR_NO_ERROR;
}

int stoc_stage_name(SolverModel *model, int stage, char *name) {
  if (!model_is_valid(model) || !model->stagename_text || !model->stagename_offsets)
    return ZKERR_INFO_NOT_AVAILABLE;
  if (!name) return ZKERR_NULL_POINTER;
  if (stage < 0 || stage >= model->num_stage_names) return ZKERR_INDEX_OUT_OF_RANGE;
  copy_bounded(name, model->stagename_text + model->stagename_offsets[stage]);
  return 0;
}

int stoc_scenario_name(SolverModel *model, int scenario, char *name) {
  if (!model_is_valid(model) || !name) return ZKERR_NULL_POINTER;
  const StocData *data = model->stoc_data;
  if (!data) return ZKERR_STOC_NOT_LOADED;
  name[0] = '\0';
  const std::vector<std::string> &names = data->scenario_names;
  if (names.empty()) {
    // The format holds exactly one integer conversion (checked when it is set).
    std::snprintf(name, ZK_STOC_NAME_SIZE, data->scenario_name_format.c_str(), scenario);
    return 0;
  }
  if (scenario < 0 || scenario >= static_cast<int>(names.size())) return ZKERR_INDEX_OUT_OF_RANGE;
  copy_bounded(name, names[scenario].c_str());
  return 0;
}

int stoc_stage_index(SolverModel *model, const char *name, int *index) {
  StocData *sd = nullptr;
  ZK_CALL(lookup_record(model, name, index, &sd));
  if (!model->stagename_text || !model->stagename_offsets) return ZKERR_INFO_NOT_AVAILABLE;
  auto stage_name = [&](int i) { return model->stagename_text + model->stagename_offsets[i]; };
  std::string text;
  for (int i = 0; i < model->num_stage_names; ++i) text.append(stage_name(i)).push_back('\0');
  if (text != sd->stage_index.stage_text) {
    drop_index(&sd->stage_index);
    sd->stage_index.stage_text = text;
  }
  ZK_CALL(build_index(&sd->stage_index, model->num_stage_names, stage_name));
  return find_in_index(sd->stage_index, name, index);
}

int stoc_par_index(SolverModel *model, const char *name, int *index) {
  StocData *sd = nullptr;
  ZK_CALL(lookup_record(model, name, index, &sd));
  const int parameters = instruction_parameter_count(model);
  if (parameters < 0 || !sd->par_names || !sd->par_name_offsets) return ZKERR_INFO_NOT_AVAILABLE;
  const int count = std::min(parameters, static_cast<int>(sd->num_par_names));
  ZK_CALL(build_index(&sd->par_index, count,
                      [&](int i) { return sd->par_names + sd->par_name_offsets[i]; }));
  return find_in_index(sd->par_index, name, index);
}

int stoc_scenario_index(SolverModel *model, const char *name, int *index) {
  StocData *sd = nullptr;
  ZK_CALL(lookup_record(model, name, index, &sd));
  const std::vector<std::string> &names = sd->scenario_names;
  if (names.empty()) return ZKERR_INFO_NOT_AVAILABLE;
  ZK_CALL(build_index(&sd->scenario_index, static_cast<int>(names.size()),
                      [&](int i) { return names[i].c_str(); }));
  return find_in_index(sd->scenario_index, name, index);
}

extern "C" ZK_API int ZKgetStocParName(SolverModel *model, int index, char *name) {
  return zk_boundary([&]() -> int { return stoc_par_name(model, index, name); });
}

extern "C" ZK_API int ZKgetStageName(SolverModel *model, int stage, char *name) {
  return zk_boundary([&]() -> int { return stoc_stage_name(model, stage, name); });
}

extern "C" ZK_API int ZKgetScenarioName(SolverModel *model, int scenario, char *name) {
  return zk_boundary([&]() -> int { return stoc_scenario_name(model, scenario, name); });
}

extern "C" ZK_API int ZKgetStageIndex(SolverModel *model, const char *name, int *index) {
  return zk_boundary([&]() -> int { return stoc_stage_index(model, name, index); });
}

extern "C" ZK_API int ZKgetStocParIndex(SolverModel *model, const char *name, int *index) {
  return zk_boundary([&]() -> int { return stoc_par_index(model, name, index); });
}

extern "C" ZK_API int ZKgetScenarioIndex(SolverModel *model, const char *name, int *index) {
  return zk_boundary([&]() -> int { return stoc_scenario_index(model, name, index); });
}
