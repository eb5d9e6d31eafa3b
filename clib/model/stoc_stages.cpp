// The stage assignment of a stochastic model's core.
#include "model/stoc_stages.h"

#include <vector>

#include "model/nlp_code.h"
#include "model/stoc_record.h"
#include "zunka.h"

namespace {

// Replaces the array and its per-stage counts before looking at the stages, so a refused load does
// not bring the previous assignment back. With 3 stages, the input {0, 2, -1, 2} gives the counts
// {1, 0, 2} and sets the flag; a row of stage -1 is counted nowhere.
int load_stages(StocStructure *s, int count, const int *stages, std::vector<int> &stage_of,
                std::vector<int> &per_stage, int &stored_count) {
  // A negative count shares the null-pointer code. A count of 0 passes and leaves an empty array,
  // which copy_stages later reports as not loaded.
  if (!s || !stages || count < 0) return ZKERR_NULL_POINTER;
  // The counts are sized by the number of stages, so spex_set_num_stages has to come first.
  if (s->stage_count <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  // Rows after a refused stage stay unassigned.
  stage_of.assign(static_cast<size_t>(count), -1);
  per_stage.assign(static_cast<size_t>(s->stage_count), 0);
  stored_count = count;
  for (int i = 0; i < count; ++i) {
    const int stage = stages[i];
    if (stage < -1 || stage >= s->stage_count) return ZKERR_STOC_BAD_STAGE_INDEX;
    stage_of[i] = stage;
    if (stage == -1)
      s->flags |= kStocStageToDeduce;
    else
      ++per_stage[stage];
  }
  return 0;
}

// After the stage sort the stage array holds the stages of the ordered positions: the caller's
// index i is ordered position from_user[i].
int copy_stages(const StocData *data, const std::vector<int> StocStructure::*field,
                const std::vector<int> StocStructure::*from_user, int StocStructure::*count,
                int *stages) {
  if (!data || !stages) return ZKERR_NULL_POINTER;
  const StocStructure &s = data->structure;
  if (s.stage_count <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  const std::vector<int> &stage_of = s.*field;
  if (stage_of.empty()) return ZKERR_INFO_NOT_AVAILABLE;
  const std::vector<int> &order = s.*from_user;
  // The order is used only when it covers every stored stage; otherwise the array is read as it
  // was loaded.
  const bool reordered = (s.flags & kStocReordered) && order.size() == stage_of.size();
  for (int i = 0; i < s.*count; ++i) stages[i] = stage_of[reordered ? order[i] : i];
  return 0;
}

// Takes the index as a stored position, without the from_user translation that copy_stages makes.
// Stage starts, once present, decide alone, and the loaded stages are not consulted even when no
// range matches.
int stage_of(const std::vector<int> &starts, const std::vector<int> &stage_of_index, int index) {
  if (index < 0) return -1;
  if (!starts.empty()) {
    // The ranges are half-open, so an empty stage matches nothing: with starts {0, 2, 2, 5}, index
    // 2 belongs to stage 2, not 1, and index 5 to none.
    for (size_t t = 0; t + 1 < starts.size(); ++t)
      if (starts[t] <= index && index < starts[t + 1]) return static_cast<int>(t);
    return -1;
  }
  if (static_cast<size_t>(index) >= stage_of_index.size()) return -1;
  return stage_of_index[index];
}

}  // namespace

int spex_set_num_stages(StocStructure *s, int stages) {
  if (!s) return ZKERR_NULL_POINTER;
  if (stages <= 0) return ZKERR_STOC_BAD_CORE_STAGES;
  s->stage_count = stages;
  return 0;
}

int spex_load_row_stages(StocStructure *s, int rows, const int *stages) {
  // Needed before the call, because the arguments bind references to members of *s before
  // load_stages can test the pointer.
  if (!s) return ZKERR_NULL_POINTER;
  return load_stages(s, rows, stages, s->row_stage, s->rows_in_stage, s->row_count);
}

int spex_load_col_stages(StocStructure *s, int cols, const int *stages) {
  if (!s) return ZKERR_NULL_POINTER;
  return load_stages(s, cols, stages, s->col_stage, s->cols_in_stage, s->col_count);
}

int spex_get_row_stages(const StocData *data, int *stages) {
  return copy_stages(data, &StocStructure::row_stage, &StocStructure::row_from_user,
                     &StocStructure::row_count, stages);
}

int spex_get_col_stages(const StocData *data, int *stages) {
  return copy_stages(data, &StocStructure::col_stage, &StocStructure::col_from_user,
                     &StocStructure::col_count, stages);
}

// The structure must not be null here; -1 reports only an index without a stage.
int spex_stage_of_row(const StocStructure *s, int index) {
  return stage_of(s->row_stage_start, s->row_stage, index);
}

int spex_stage_of_col(const StocStructure *s, int index) {
  return stage_of(s->col_stage_start, s->col_stage, index);
}

int spex_get_sample_sizes(const StocData *data, int *sizes) {
  if (!data || !sizes) return ZKERR_NULL_POINTER;
  const StocStructure &s = data->structure;
  if (s.stage_count <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  // The sizes count as available only when there is exactly one per stage, which also keeps the
  // copy loop inside the vector.
  if (s.sample_sizes.size() != static_cast<size_t>(s.stage_count)) return ZKERR_INFO_NOT_AVAILABLE;
  for (int t = 0; t < s.stage_count; ++t) sizes[t] = s.sample_sizes[t];
  return 0;
}

// A caller can ask for the length alone first, then pass an array with room for that many entries.
int spex_get_stage_agg_scheme(const StocData *data, int *scheme, int *length) {
  if (!data) return ZKERR_NULL_POINTER;
  // The flag, not the vector's size, tells an empty scheme that was given from none at all.
  if (!data->agg_set) return ZKERR_INFO_NOT_AVAILABLE;
  if (length) *length = static_cast<int>(data->agg_scheme.size());
  if (scheme)
    for (size_t i = 0; i < data->agg_scheme.size(); ++i) scheme[i] = data->agg_scheme[i];
  return 0;
}

int spex_set_stage_agg_scheme(StocData *data, const int *scheme, int length) {
  if (!data || !scheme) return ZKERR_NULL_POINTER;
  if (length < 0) return ZKERR_ERROR_IN_INPUT;
  data->agg_scheme.assign(scheme, scheme + length);
  data->agg_set = true;
  return 0;
}

namespace {

// The table entry of each parameter number 0 .. count-1; false when a number lies outside.
bool entries_by_number(const StocParamRefTable *list, std::vector<int> *entry_of) {
  entry_of->assign(static_cast<size_t>(list->count), 0);
  for (int i = 0; i < list->count; ++i) {
    const int k = list->entries[i].param;
    if (k < 0 || k >= list->count) return false;
    (*entry_of)[k] = i;
  }
  return true;
}

}  // namespace

int spex_load_stocpar_data(StocParamRefTable *list, int T, const int *stages,
                           const double *values) {
  if (!list || list->count <= 0) return ZKERR_STOC_NO_CORE_PARAMS;
  std::vector<int> entry_of;
  // Every number is checked before the first write, so this error leaves the table unchanged.
  if (!entries_by_number(list, &entry_of)) return ZKERR_STOC_BAD_PARAM_INDEX;
  for (int k = 0; k < list->count; ++k) {
    StocParamRef &par = list->entries[entry_of[k]];
    if (stages) {
      // The stage is tested before either field of parameter k is written, so a refused parameter
      // keeps both its old stage and its old value.
      if (stages[k] < 0 || stages[k] >= T) return ZKERR_STOC_BAD_STAGE_INDEX;
      par.stage = stages[k];
    }
    par.value = values ? values[k] : 0.0;
  }
  return 0;
}

// Unlike the loader, this accepts a table with no entries: it writes nothing and returns 0.
int spex_get_stocpar_data(const StocParamRefTable *list, int *stages, double *values) {
  if (!values) return ZKERR_NULL_POINTER;
  if (!list) return ZKERR_STOC_NO_CORE_PARAMS;
  std::vector<int> entry_of;
  if (!entries_by_number(list, &entry_of)) return ZKERR_STOC_BAD_PARAM_INDEX;
  for (int k = 0; k < list->count; ++k) {
    const StocParamRef &par = list->entries[entry_of[k]];
    if (stages) stages[k] = par.stage;
    values[k] = par.value;
  }
  return 0;
}
