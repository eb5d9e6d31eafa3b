/*
 * param_index.cpp: lookups in the parameter index and the copies of the blocks it sizes.
 */
#include "core/param_index.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"

namespace {

bool IsMainId(const ParamEntry *p, ParamKind kind) {
  return p != nullptr && p->kind == kind && p->slot.holder != ParamHolder::kStochastic;
}

}  // namespace

const ParamEntry *param_find(const ParamIndex &index, int id) {
  if (id < 0 || static_cast<size_t>(id) >= index.row_of_id.size()) return nullptr;
  const int16_t row = index.row_of_id[id];
  return row < 0 ? nullptr : &index.rows[row];
}

bool param_is_int_id(const ParamIndex &index, int id) {
  return IsMainId(param_find(index, id), ParamKind::kInt);
}

bool param_is_double_id(const ParamIndex &index, int id) {
  return IsMainId(param_find(index, id), ParamKind::kDouble);
}

int param_table_measure(const ParamIndex &index, int *width) {
  int count = 0;
  int total = 0;
  for (const ParamDescriptor *d = index.list; d->name != nullptr; ++d) {
    ++count;
    total += std::max(12, static_cast<int>(std::strlen(d->name)));
  }
  if (width != nullptr) *width = total;
  return count;
}

size_t param_block_size(const ParamIndex &index, ParamHolder holder) {
  for (const ParamBlockKind &b : index.blocks)
    if (b.holder == holder) return b.size;
  return 0;
}

int param_block_clone_bytes(const ParamIndex &index, ParamHolder holder, const void *source,
                            void **copy) {
  const size_t size = param_block_size(index, holder);
  if (mem_calloc_bytes(copy, size, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(*copy, source, size);
  return 0;
}

void param_block_assign(const ParamIndex &index, ParamHolder holder, void *target,
                        const void *source) {
  std::memcpy(target, source, param_block_size(index, holder));
}
