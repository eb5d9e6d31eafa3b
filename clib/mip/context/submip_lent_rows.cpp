// Rows lent to one sub-MIP (see submip_lent_rows.h).
#include "mip/context/submip_lent_rows.h"

#include <cstdint>

#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "zunka.h"

// Gathers rows in row-wise arrays and writes them into a sub-MIP's model through a temporary cut
// pool. The record is filled row by row, either from plain arrays or from a cut of an existing
// pool, and submip_lend_rows then passes the whole batch on. Each row closes by pushing the new
// entry total to `begin`, which starts as {0}: rows of 2 and 3 entries give 0, 2, 5.
void SubMipLentRows::add(char sense, double right_hand_side, int n, const int *cols,
                         const double *coefs) {
  senses.push_back(sense);
  rhs.push_back(right_hand_side);
  columns.insert(columns.end(), cols, cols + n);
  coefficients.insert(coefficients.end(), coefs, coefs + n);
  begin.push_back(static_cast<int>(columns.size()));
}

bool SubMipLentRows::add_pool_cut(SolverModel *model, int cut, char sense) {
  char own_sense = 0;
  int length = 0, *cols = nullptr;
  double *coefs = nullptr, right_hand_side = 0;
  cutpool_get_cut(model, cut, nullptr, &own_sense, nullptr, &length, &cols, &coefs,
                  &right_hand_side);
  // The outputs start at 0 and null, so a lookup that fills nothing in is caught here and the
  // record stays unchanged.
  if (length <= 0 || !cols || !coefs) return false;
  add(sense ? sense : own_sense, right_hand_side, length, cols, coefs);
  return true;
}

int submip_lend_rows(SolverModel *model, const SubMipLentRows *rows) {
  if (!rows || rows->count() == 0) return 0;
  // A sub-MIP that ran without rows it must obey would search too much: refuse it.
  if (model->cut_pool || model->cuts_appended) return ZKERR_INTERNAL_ERROR;
  const int n = rows->count();
  // Saved because the flag is raised only for the attach; it goes back on success and on failure
  // alike.
  const int cut_rows_flag = model->cut_rows_flag;
  int error = cutpool_reserve_cuts(model, n, static_cast<int>(rows->columns.size()));
  if (error == 0)
    error = cutpool_add_cuts(model, n, nullptr, rows->senses.data(), rows->begin.data(),
                             rows->coefficients.data(), rows->columns.data(), rows->rhs.data(), 0);
  if (error == 0) {
    model->cut_rows_flag = 1;
    model->cut_pool_in_sync = 0;
    error = cutpool_attach_rows(model);
  }
  model->cut_rows_flag = cut_rows_flag;
  // The rows stay the model's own; the pool record that wrote them goes.
  const bool lent = error == 0 && model->cuts_appended;
  // This runs after a failure too, and `lent` has to be read before cuts_appended is cleared
  // below.
  cutpool_free(&model->cut_pool);
  model->cuts_appended = 0;
  model->cut_pool_in_sync = 0;
  if (error == 0 && !lent) error = ZKERR_INTERNAL_ERROR;
  return error;
}
