// The condition evaluator of the engine's services (see set_conditions.h).
#include "engine/interpreter/set_conditions.h"

#include <vector>

#include "engine/core/workmem.h"
#include "engine/interpreter/instruction_interpreter.h"

namespace {

constexpr int32_t kConditionOtherFailure = 8;

}  // namespace

int32_t evaluateSetCondition(WORKAREA *work, TPOTYPE *tpo, const int32_t *code_blk,
                             const int32_t *first, const int32_t *last, const int32_t *indices,
                             const int32_t *index_count, const int32_t *int_values,
                             const int32_t *stop_flag, const int32_t *logical_option,
                             int32_t *status, double *guide, double *value) {
  std::vector<int32_t> code;
  // Both ends are included; a last word before the first leaves the copy empty.
  for (int32_t p = *first; p <= *last; ++p) code.push_back(getBlkInt(work, tpo, *code_blk, p));
  // Positions count from 1, so the copy runs from 1 to its size whatever first was.
  const int32_t start = 1;
  const auto end = static_cast<int32_t>(code.size());
  // EVALIL takes the flag through a writable pointer, so it gets a copy and the caller's flag
  // stays unchanged.
  int32_t stop = *stop_flag;
  int32_t run_status = kEvalOk;
  const int32_t uses_variable =
      EVALIL(work, tpo, code.data(), &start, &end, indices, index_count, int_values, &stop,
             logical_option, &run_status, guide, value);
  switch (run_status) {
    case kEvalOk:
    case kEvalIllegalCode:
    case kEvalNoElement:
    case kEvalDomain:
      *status = run_status;
      break;
    // The caller needs to know which set to build, so the set number from MSGDBL[1] replaces the
    // value.
    case kEvalSetNotReady:
      *status = run_status;
      *value = tpo->MSGDBL[1];
      break;
    // Any other status is folded into one code, and *value stays as EVALIL left it.
    default:
      *status = kConditionOtherFailure;
      break;
  }
  return uses_variable;
}
