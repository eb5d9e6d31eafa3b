// The names of a model's stochastic parameters and their export.
#include "model/stoc_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"

void spex_free_stoc_par_names(SolverModel *model) {
  StocData *data = model->stoc_data;
  if (!data) return;
  mem_free_and_null(&data->par_names);
  mem_free_and_null(&data->par_name_offsets);
  data->num_par_names = 0;
  data->par_names_length = 0;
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

int stoc_par_name(SolverModel *model, int index, char *name) {
  if (!model_is_valid(model) || !name) return ZKERR_NULL_POINTER;
  if (index < 0) return ZKERR_INDEX_OUT_OF_RANGE;
  const StocData *data = model->stoc_data;
  if (data && index < data->num_par_names)
    std::strcpy(name, data->par_names + data->par_name_offsets[index]);
  else
    std::sprintf(name, "SP%06d", index);
  return ZKERR_NO_ERROR;
}

extern "C" ZK_API int ZKgetStocParName(SolverModel *model, int index, char *name) {
  return zk_boundary([&]() -> int { return stoc_par_name(model, index, name); });
}
