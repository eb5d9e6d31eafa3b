// The shared rules of sets (see set_rules.h).
#include "model/set_rules.h"

#include <algorithm>

#include "core/alloc.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

// Checks a set's type and size, reports its limit and sizes the scratch block kept on the model.
int set_check_kind(char type, int64_t members) {
  switch (type) {
    case kSetSos1:
    case kSetSos3:
      return members < 1 ? ZKERR_BAD_COLUMN_LENGTHS : 0;
    case kSetSos2:
      return members < 2 ? ZKERR_BAD_COLUMN_LENGTHS : 0;
    case kSetCardinality:
      return members < 0 ? ZKERR_BAD_COLUMN_LENGTHS : 0;
    default:
      return ZKERR_BAD_CONSTRAINT_TYPE;
  }
}

int32_t set_limit(const SolverModel *model, int32_t set) {
  char type = model->set_types[set];
  if (type == kSetSos1) return 1;
  if (type == kSetCardinality && model->set_card) return model->set_card[set];
  // Also reached by a cardinality set when the model has no `set_card` array.
  return 0;
}

int set_work_ready(SolverModel *model) {
  int64_t needed = 3 * static_cast<int64_t>(model->num_cols);
  // A large enough block is kept as it stands, without zeroing, so marks left in it remain.
  if (model->set_work && model->set_work_capacity >= needed) return 0;
  mem_free_and_null(&model->set_work);
  // Matches the freed block, so after a failed allocation the next call tries again.
  model->set_work_capacity = 0;
  if (mem_calloc_ints(&model->set_work, static_cast<uint64_t>(std::max<int64_t>(needed, 1)),
                      __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  model->set_work_capacity = static_cast<int32_t>(needed);
  return 0;
}
