// The numbers a solve can take (see number_check.h).
#include "model/number_check.h"

#include <cmath>

#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

struct Limits {
  double infinity;

  // A cost, coefficient or range: finite and below infinity in magnitude.
  bool plain(double v) const { return std::fabs(v) < infinity; }
  // A lower bound: anything but NaN and plus infinity; an upper bound the mirror.
  bool lower(double v) const { return !std::isnan(v) && v < infinity; }
  bool upper(double v) const { return !std::isnan(v) && v > -infinity; }
};

bool all_plain(const Limits &l, const double *values, int64_t count) {
  if (!values) return true;
  for (int64_t k = 0; k < count; ++k)
    if (!l.plain(values[k])) return false;
  return true;
}

bool columns_fit(const SolverModel *m, const Limits &l) {
  if (!all_plain(l, m->obj_coef, m->num_cols) || !std::isfinite(m->obj_const)) return false;
  for (int32_t j = 0; j < m->num_cols; ++j) {
    if (m->lower && !l.lower(m->lower[j])) return false;
    if (m->upper && !l.upper(m->upper[j])) return false;
    if (!m->a_values || !m->col_begin || !m->col_len) continue;
    if (!all_plain(l, m->a_values + m->col_begin[j], m->col_len[j])) return false;
  }
  return true;
}

// A row's right-hand side: an L row cannot be met below minus infinity, a G row above plus
// infinity, an equation at either.
bool rows_fit(const SolverModel *m, const Limits &l) {
  if (!m->rhs) return true;
  for (int32_t i = 0; i < m->num_rows; ++i) {
    const double b = m->rhs[i];
    const char type = m->con_types ? m->con_types[i] : 'L';
    if (std::isnan(b)) return false;
    if ((type == 'L' || type == 'E') && !l.upper(b)) return false;
    if ((type == 'G' || type == 'E') && !l.lower(b)) return false;
    if (m->ranges && std::isnan(m->ranges[i])) return false;
  }
  return true;
}

}  // namespace

int model_check_numbers(const SolverModel *model) {
  const Limits limits{model->env ? model->env->infinity : kSolverInfinity};
  return columns_fit(model, limits) && rows_fit(model, limits) ? 0 : ZKERR_ERROR_IN_INPUT;
}

int check_no_nan(const double *values, int64_t first, int64_t end) {
  if (!values) return 0;
  for (int64_t k = first; k < end; ++k)
    if (std::isnan(values[k])) return ZKERR_INPUT_OUT_OF_RANGE;
  return 0;
}
