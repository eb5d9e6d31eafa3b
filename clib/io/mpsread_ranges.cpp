// Ranged rows of a model read from an MPS file, turned into the form the solver model holds:
// the solver model has no ranged row type, so each ranged row becomes an equation with one
// bounded slack column, by the convention the model's own conversion uses (range_slacks.h).
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "io/mpsread.h"
#include "model/range_slacks.h"

namespace {

bool is_ranged(const MpsModel &m, int32_t i) {
  return range_row_is_covered(m.row_types[i], m.ranges[i], m.range_counts[i] > 0);
}

template <typename T>
int resize_array(T **array, int64_t count) {
  void *block = *array;
  int rc = mem_resize_block(&block, static_cast<uint64_t>(count), sizeof(T));
  *array = static_cast<T *>(block);
  return rc;
}

}  // namespace

int mpsmodel_ranges_to_slacks(MpsModel *m, int *num_ranged) {
  *num_ranged = 0;
  if (m->slack_name_text) return ZKERR_INTERNAL_ERROR;  // converted already
  int64_t count = 0;
  int64_t name_bytes = 0;
  for (int32_t i = 0; i < m->num_rows; ++i) {
    if (!is_ranged(*m, i)) continue;
    name_bytes += range_slack_name(count, nullptr, 0) + 1;
    ++count;
  }
  if (count == 0) return ZKERR_NO_ERROR;

  const int64_t n = m->num_cols;
  const int64_t total = n + count;
  const int64_t storage = m->col_begins[n];
  if (total > INT32_MAX - 1 || storage + count > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  // Arrays only grow before anything is written, so a refusal leaves the model as it was.
  char *text = nullptr;
  int rc = mem_alloc_bytes(&text, static_cast<uint64_t>(name_bytes), __FILE__, __LINE__);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->col_begins, total + 1);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->col_lengths, total);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->costs, total);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->lower, total);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->upper, total);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->col_types, total);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->col_names, total);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->row_indices, storage + count);
  if (rc == ZKERR_NO_ERROR) rc = resize_array(&m->values, storage + count);
  if (rc != ZKERR_NO_ERROR) {
    std::free(text);
    return rc;
  }

  m->slack_name_text = text;
  int64_t k = 0;
  for (int32_t i = 0; i < m->num_rows; ++i) {
    if (!is_ranged(*m, i)) continue;
    RangeSlack slack = range_slack_for(m->row_types[i], m->ranges[i]);
    const int64_t j = n + k;
    const int64_t slot = storage + k;
    m->col_begins[j] = static_cast<int32_t>(slot);
    m->col_lengths[j] = 1;
    m->row_indices[slot] = i;
    m->values[slot] = slack.coefficient;
    m->costs[j] = 0.0;
    m->lower[j] = 0.0;
    m->upper[j] = slack.upper;
    m->col_types[j] = 'C';
    m->col_names[j] = text;
    text += range_slack_name(k, text, static_cast<size_t>(range_slack_name(k, nullptr, 0)) + 1) + 1;
    m->row_types[i] = 'E';
    ++k;
  }
  m->col_begins[total] = static_cast<int32_t>(storage + count);
  m->num_cols = static_cast<int>(total);
  m->num_nonzeros += static_cast<int>(count);
  *num_ranged = static_cast<int>(count);
  return ZKERR_NO_ERROR;
}
