// The sets and semicontinuous variables of a relaxation copy's load (see lent_structures.h).
#include "model/lent_structures.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/work_array.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The copied arrays, all made before any is installed.
struct LentArrays {
  WorkArray<char> set_types;
  WorkArray<int32_t> set_card, set_begin, set_len, set_cols;
  WorkArray<int32_t> sc_cols, sc_index;
  WorkArray<double> sc_lower;
};

template <typename T>
void copy_into(WorkArray<T> *to, const T *from, int32_t count) {
  if (count > 0) std::memcpy(to->get(), from, sizeof(T) * static_cast<size_t>(count));
}

// Slots of the sets' member array in use: each set owns a range of it, the last ending at the
// begin entry after the last set.
int32_t set_slots(const SolverModel *m) {
  return m->num_sets > 0 && m->set_begin ? m->set_begin[m->num_sets] : 0;
}

int make_sets(const SolverModel *m, LentArrays *a) {
  const int32_t n = m->num_sets, slots = set_slots(m);
  if (n <= 0) return 0;
  if (a->set_types.allocate(n) || a->set_begin.allocate(n + 1) || a->set_len.allocate(n) ||
      a->set_cols.allocate(std::max(slots, 1)) || (m->set_card && a->set_card.allocate(n)))
    return ZKERR_OUT_OF_MEMORY;
  copy_into(&a->set_types, m->set_types, n);
  copy_into(&a->set_begin, m->set_begin, n + 1);
  copy_into(&a->set_len, m->set_len, n);
  copy_into(&a->set_cols, m->set_cols, slots);
  if (m->set_card) copy_into(&a->set_card, m->set_card, n);
  return 0;
}

int make_semicont(const SolverModel *m, int32_t columns, LentArrays *a) {
  const int32_t k = m->num_semicont;
  if (k <= 0) return 0;
  columns = std::max(columns, m->num_cols);
  if (a->sc_cols.allocate(k) || a->sc_lower.allocate(k) || a->sc_index.allocate(columns))
    return ZKERR_OUT_OF_MEMORY;
  copy_into(&a->sc_cols, m->semicont_cols, k);
  copy_into(&a->sc_lower, m->semicont_lower, k);
  for (int32_t i = 0; i < k; ++i)
    if (m->semicont_cols[i] >= 0 && m->semicont_cols[i] < columns)
      a->sc_index.get()[m->semicont_cols[i]] = i + 1;
  return 0;
}

void install(const SolverModel *source, LentArrays *a, SolverModel *target) {
  if (source->num_sets > 0) {
    target->set_types = a->set_types.release();
    target->set_card = a->set_card.release();
    target->set_begin = a->set_begin.release();
    target->set_len = a->set_len.release();
    target->set_cols = a->set_cols.release();
    target->num_sets = target->set_capacity = source->num_sets;
    target->set_nz = source->set_nz;
    target->set_nz_capacity = std::max(set_slots(source), 1);
    target->sets_rewritten = 0;
  }
  if (source->num_semicont > 0) {
    target->semicont_cols = a->sc_cols.release();
    target->semicont_lower = a->sc_lower.release();
    target->semicont_index = a->sc_index.release();
    target->num_semicont = target->semicont_capacity = source->num_semicont;
    target->sc_loading = 0;
  }
}

}  // namespace

int model_lend_sets_and_semicont(const SolverModel *source, SolverModel *target, int32_t columns) {
  LentArrays arrays;
  if (make_sets(source, &arrays) || make_semicont(source, columns, &arrays))
    return ZKERR_OUT_OF_MEMORY;
  install(source, &arrays, target);
  return 0;
}

void model_free_sets_and_semicont(SolverModel *model) {
  mem_free_and_null(&model->set_types);
  mem_free_and_null(&model->set_card);
  mem_free_and_null(&model->set_begin);
  mem_free_and_null(&model->set_cols);
  mem_free_and_null(&model->set_len);
  model->num_sets = model->set_nz = model->set_capacity = model->set_nz_capacity = 0;
  mem_free_and_null(&model->semicont_cols);
  mem_free_and_null(&model->semicont_index);
  mem_free_and_null(&model->semicont_lower);
  model->num_semicont = model->semicont_capacity = 0;
}
