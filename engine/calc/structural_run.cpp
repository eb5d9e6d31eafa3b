// The structural run of the engine's services (see structural_run.h).
#include "engine/calc/structural_run.h"

#include "engine/calc/statement_executor.h"

void structuralRun(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
                   const int32_t *calc, const int32_t *pass, int32_t *marks, int32_t *list,
                   int32_t *listed, int32_t *unfinished, int32_t *objective_row,
                   int32_t *another_round, int32_t *row_name, int32_t *status) {
  // Cleared before the run, so a position left by an earlier run can't be copied into MSGINT[3]
  // below.
  tpo->MSGINT[1] = 0;
  double result = 0.0;
  XECUTES(work, tpo, first, last, calc, pass, &tpo->NROWS, row_name, marks, list, listed,
          unfinished, another_round, objective_row, &result, status);
  // A run that ends with a nonzero status leaves MSGINT[3] as it was, even if values stayed
  // undetermined.
  if (*unfinished != 0 && *status == 0) tpo->MSGINT[3] = tpo->MSGINT[1];
}
