// Rows lent to one sub-MIP (see submip_lent_rows.h).
#include "mip/submip_lent_rows.h"

#include <cstdint>

#include "model/cut_pool.h"
#include "model/model_free.h"
#include "model/solver_model.h"
#include "zunka.h"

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
  if (length <= 0 || !cols || !coefs) return false;
  add(sense ? sense : own_sense, right_hand_side, length, cols, coefs);
  return true;
}

LentRowsScope::LentRowsScope(SolverModel *model, const SubMipLentRows *rows) : model_(model) {
  if (!rows || rows->count() == 0) return;
  // A sub-MIP that ran without rows it must obey would search too much: refuse it.
  if (model->cut_pool || model->cuts_appended) {
    error_ = ZKERR_INTERNAL_ERROR;
    return;
  }
  const int n = rows->count();
  cut_rows_flag_ = model->lp_params->cut_rows_flag;
  error_ = cutpool_reserve_cuts(model, n, static_cast<int>(rows->columns.size()));
  if (error_ == 0)
    error_ = cutpool_add_cuts(model, n, nullptr, rows->senses.data(), rows->begin.data(),
                              rows->coefficients.data(), rows->columns.data(), rows->rhs.data(), 0);
  if (error_ == 0) {
    model->lp_params->cut_rows_flag = 1;
    model->cut_pool_in_sync = 0;
    error_ = cutpool_attach_rows(model);
  }
  model->lp_params->cut_rows_flag = cut_rows_flag_;
  if (error_ != 0 || !model->cuts_appended) {
    cutpool_free(&model->cut_pool);
    model->cuts_appended = 0;
    model->cut_pool_in_sync = 0;
    return;
  }
  // Hidden: the rows count as the model's own, and the sub-MIP's pool starts after them.
  lent_ = model->cut_pool;
  model->cut_pool = nullptr;
  model->cuts_appended = 0;
  model->cut_pool_in_sync = 0;
}

LentRowsScope::~LentRowsScope() {
  if (!lent_) return;
  // Rows lent after ours go first: the pool's rows leave from the end.
  CutPool *own = model_->cut_pool;
  if (own && model_->cuts_appended) cutpool_detach_rows(model_);
  model_->cut_pool = lent_;
  model_->cuts_appended = 1;
  cutpool_detach_rows(model_);
  cutpool_free(&model_->cut_pool);
  model_->cut_pool = own;
  model_->cuts_appended = 0;
  model_->cut_pool_in_sync = 0;
  // The relaxation the sub-MIP left was built with the lent rows.
  model_free_solver_memory(model_);
}
