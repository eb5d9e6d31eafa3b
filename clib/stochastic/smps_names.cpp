// The row and column names the SMPS writers use, with their stand-ins for a model without names
// and for the right-hand-side, objective and bound positions.
#include <cstdio>

#include "model/handle_check.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/smps_read.h"
#include "zunka.h"

namespace {

// An empty string counts as missing, just as null does, so the fallback is written for both. A
// name that does not fit is cut to ZK_STOC_NAME_SIZE - 1 characters and still terminated.
void name_or(char *name, const char *given, const char *fallback) {
  std::snprintf(name, ZK_STOC_NAME_SIZE, "%s", given && *given ? given : fallback);
}

}  // namespace

int spexio_column_name(SolverModel *model, int col, char *name) {
  if (!model_is_valid(model) || !name) return ZKERR_NULL_POINTER;
  if (col == kStocPosRhs) {
    name_or(name, model->rhs_name, "RHS1");
    return 0;
  }
  if (col < 0) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
  const int rc = query_variable_name(model, col, name);
  // Only this code selects a generated name: column 12 becomes "C0000012". Every other result,
  // success included, goes to the caller unchanged.
  if (rc == ZKERR_INFO_NOT_AVAILABLE) {
    std::snprintf(name, ZK_STOC_NAME_SIZE, "C%07d", col);
    return 0;
  }
  return rc;
}

int spexio_row_name(SolverModel *model, int row, char *name) {
  if (!model_is_valid(model) || !name) return ZKERR_NULL_POINTER;
  if (row == kStocPosObjective) {
    name_or(name, model->obj_name, "OBJ1");
    return 0;
  }
  // The positions from kStocPosUpper to -1 share the one bound set name. A negative row below that
  // range, the objective position aside, falls through to the range error.
  if (row >= kStocPosUpper && row < 0) {
    name_or(name, model->bound_name, "BND1");
    return 0;
  }
  if (row < 0) return ZKERR_ROW_INDEX_OUT_OF_RANGE;
  const int rc = query_constraint_name(model, row, name);
  if (rc == ZKERR_INFO_NOT_AVAILABLE) {
    std::snprintf(name, ZK_STOC_NAME_SIZE, "R%07d", row);
    return 0;
  }
  return rc;
}
