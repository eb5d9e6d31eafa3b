// Removing entries from one column of the coefficient matrix while its nonlinear positions (slot
// offsets of its nonlinear entries, ascending) follow: the one walk that coefficient deletions
// and row deletions share.
#ifndef MODEL_COLUMN_ENTRIES_H
#define MODEL_COLUMN_ENTRIES_H

#include <cstdint>

#include "model/solver_model.h"

// Walks column j once: an entry for which is_dropped(offset, row) is true goes, a kept one takes
// row rename(row); the others close up in their order (the freed slots stay the column's room). A
// dropped nonlinear entry is reported to dropped_nonlinear(row); nlp_col_len, nlp_nz and num_nz
// follow, and a column left without nonlinear entries that is no nonlinear objective column no
// longer counts in num_nlp_vars.
template <typename Drop, typename Rename, typename DroppedNonlinear>
void column_remove_entries(SolverModel *model, int32_t j, Drop is_dropped, Rename rename,
                           DroppedNonlinear dropped_nonlinear) {
  const int32_t base = model->col_begin[j];
  const bool nonlinear = model->nlp_col_begin && model->nlp_col_len && model->nlp_slot_pos;
  int32_t *pos = nonlinear ? model->nlp_slot_pos + model->nlp_col_begin[j] : nullptr;
  const int32_t num_pos = nonlinear ? model->nlp_col_len[j] : 0;
  int32_t kept = 0, p = 0, kept_pos = 0;
  for (int32_t k = 0; k < model->col_len[j]; ++k) {
    const int32_t row = model->a_rows[base + k];
    const bool removed = is_dropped(k, row);
    if (p < num_pos && pos[p] == k) {
      ++p;
      if (!removed)
        pos[kept_pos++] = kept;
      else
        dropped_nonlinear(row);
    }
    if (removed) continue;
    model->a_rows[base + kept] = rename(row);
    model->a_values[base + kept] = model->a_values[base + k];
    ++kept;
  }
  model->num_nz -= model->col_len[j] - kept;
  model->col_len[j] = kept;
  if (!nonlinear || kept_pos == num_pos) return;
  model->nlp_col_len[j] = kept_pos;
  model->nlp_nz -= num_pos - kept_pos;
  const bool objective_column = model->nlp_col_order && model->nlp_col_order[j] > 0;
  if (kept_pos == 0 && !objective_column) --model->num_nlp_vars;
}

#endif
