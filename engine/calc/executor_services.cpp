// The executor's services from higher layers (executor_services.h).
#include "engine/calc/executor_services.h"

#include <vector>

#include "engine/calc/statement_executor.h"
#include "engine/core/workmem.h"
#include "engine/generator/compile_driver.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/language/set_store.h"

namespace {

constexpr int32_t kConditionOtherFailure = 8;

// EVALIL in the set store's shape. The condition's words are copied first: the interpreter
// reads its list through a plain pointer, and a text it makes may move the block the condition
// stands in. Jumps are relative, so the copy runs as the original would.
int32_t evaluateCondition(WORKAREA *work, TPOTYPE *tpo, const int32_t *code_blk,
                          const int32_t *first, const int32_t *last, const int32_t *indices,
                          const int32_t *index_count, const int32_t *int_values,
                          const int32_t *stop_flag, const int32_t *logical_option, int32_t *status,
                          double *guide, double *value) {
  std::vector<int32_t> code;
  for (int32_t p = *first; p <= *last; ++p) code.push_back(getBlkInt(work, tpo, *code_blk, p));
  const int32_t start = 1;
  const auto end = static_cast<int32_t>(code.size());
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
    case kEvalSetNotReady:
      *status = run_status;
      *value = tpo->MSGDBL[1];
      break;
    default:
      *status = kConditionOtherFailure;
      break;
  }
  return uses_variable;
}

// XECUTES in the compile driver's shape. The executor counts new rows in the model's row count
// and leaves the position of an undetermined value in MSGINT(1); the driver's callers find it
// in MSGINT(3). A pending @WARN condition is what asks for another round: it is decided once
// every variable is fixed.
void structuralRun(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
                   const int32_t *calc, const int32_t *pass, int32_t *marks, int32_t *list,
                   int32_t *listed, int32_t *unfinished, int32_t *objective_row,
                   int32_t *another_round, int32_t *row_name, int32_t *status) {
  tpo->MSGINT[1] = 0;
  double result = 0.0;
  XECUTES(work, tpo, first, last, calc, pass, &tpo->NROWS, row_name, marks, list, listed,
          unfinished, another_round, objective_row, &result, status);
  if (*unfinished != 0 && *status == 0) tpo->MSGINT[3] = tpo->MSGINT[1];
}

}  // namespace

void installConditionEvaluator() {
  setConditionEvaluator(evaluateCondition);
}

void installStructuralRun() {
  setStructuralRun(structuralRun);
}
