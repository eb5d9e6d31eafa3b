// The rollback copy of instruction lists and tables (see code_snapshot.h).
#include "nlp/code_snapshot.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/alloc.h"
#include "zunka.h"

namespace {

// Null or empty sources count as success and leave *to null, so a failure is reported only when
// memory runs out. *to is cleared first, which lets a caller free it whatever the result.
template <typename T>
int clone_array(T **to, const T *from, int64_t count) {
  *to = nullptr;
  if (!from || count <= 0) return 0;
  if (mem_detail::new_block(to, static_cast<uint64_t>(count), MemInit::kUninitialised))
    return ZKERR_OUT_OF_MEMORY;
  std::memcpy(*to, from, sizeof(T) * static_cast<size_t>(count));
  return 0;
}

// The arrays the linearization changes are copied; the relaxation's per-variable arrays, which
// it never touches, are shared.
int clone_list(const InstructionList &from, InstructionList **to) {
  InstructionList *l = nullptr;
  if (mem_detail::new_block(&l, 1, MemInit::kZeroed)) return ZKERR_OUT_OF_MEMORY;
  *l = from;
  // The struct copy left these pointers aimed at the source's arrays. They are cleared before the
  // first clone can fail, or releasing a half-built copy would free arrays the source still uses.
  l->code = nullptr;
  l->row_begin = l->row_end = l->row_len = l->row_kind = l->row_nonlinear = l->row_flags =
      l->row_origin = nullptr;
  l->row_type = nullptr;
  l->row_rhs = nullptr;
  *to = l;
  // Whole capacities are copied, not just the used part, because the capacity fields came over
  // with the struct and must stay true when a rewriter appends. row_begin has one entry more than
  // there are rows: capacity 100 gives 101 entries, the last one closing the final row.
  const int64_t rows = from.row_capacity;
  if (clone_array(&l->code, from.code, from.code_capacity) ||
      clone_array(&l->row_begin, from.row_begin, rows + 1) ||
      clone_array(&l->row_end, from.row_end, rows) ||
      clone_array(&l->row_len, from.row_len, rows) ||
      clone_array(&l->row_type, from.row_type, rows) ||
      clone_array(&l->row_kind, from.row_kind, rows) ||
      clone_array(&l->row_nonlinear, from.row_nonlinear, rows) ||
      clone_array(&l->row_flags, from.row_flags, rows) ||
      clone_array(&l->row_rhs, from.row_rhs, rows) ||
      clone_array(&l->row_origin, from.row_origin, rows))
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

// Frees just the arrays clone_list duplicates; the shared ones still belong to the other list of
// the pair. A null list is skipped, as when the first clone failed and the second never began.
void free_cloned_list(InstructionList **list) {
  InstructionList *l = *list;
  if (!l) return;
  for (int32_t *array : {l->code, l->row_begin, l->row_end, l->row_len, l->row_kind,
                         l->row_nonlinear, l->row_flags, l->row_origin})
    std::free(array);
  std::free(l->row_type);
  std::free(l->row_rhs);
  std::free(l);
  *list = nullptr;
}

struct Tables {
  NumberTable numbers;
  NlpVarTable vars;
};

int clone_tables(const NlpCode &c, Tables *t) {
  t->numbers = c.numbers;
  t->vars = c.vars;
  NlpVarTable &v = t->vars;
  // Same precaution as in clone_list: no pointer to a source array may survive into a copy that
  // fails halfway.
  t->numbers.values = v.lower = v.upper = v.start = nullptr;
  v.index_map = nullptr;
  v.types = nullptr;
  const int64_t n = c.vars.capacity;
  if (clone_array(&t->numbers.values, c.numbers.values, c.numbers.capacity) ||
      clone_array(&v.index_map, c.vars.index_map, n) || clone_array(&v.lower, c.vars.lower, n) ||
      clone_array(&v.upper, c.vars.upper, n) || clone_array(&v.start, c.vars.start, n) ||
      clone_array(&v.types, c.vars.types, n))
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

void free_cloned_tables(Tables *t) {
  std::free(t->numbers.values);
  std::free(t->vars.index_map);
  std::free(t->vars.lower);
  std::free(t->vars.upper);
  std::free(t->vars.start);
  std::free(t->vars.types);
  *t = Tables{};
}
}  // namespace

int code_snapshot_take(NlpCode *code, CodeSnapshot *snapshot) {
  *snapshot = CodeSnapshot{};
  Tables tables{};
  int rc = clone_list(*code->lists[0], &snapshot->lists[0]);
  if (!rc) rc = clone_list(*code->lists[1], &snapshot->lists[1]);
  if (!rc) rc = clone_tables(*code, &tables);
  // Stored even after a failure, so that the release below finds the partly cloned tables. `code`
  // is untouched until the swap at the end.
  snapshot->numbers = tables.numbers;
  snapshot->vars = tables.vars;
  if (rc) {
    code_snapshot_release(snapshot);
    return rc;
  }
  code_snapshot_restore(code, snapshot);
  return 0;
}

// A plain exchange, so it serves both to install the copies and to undo that. List pointers or
// array pointers read from `code` before a call refer to the other set afterwards and must be
// fetched again.
void code_snapshot_restore(NlpCode *code, CodeSnapshot *snapshot) {
  std::swap(code->lists[0], snapshot->lists[0]);
  std::swap(code->lists[1], snapshot->lists[1]);
  std::swap(code->numbers, snapshot->numbers);
  std::swap(code->vars, snapshot->vars);
}

void code_snapshot_release(CodeSnapshot *snapshot) {
  free_cloned_list(&snapshot->lists[0]);
  free_cloned_list(&snapshot->lists[1]);
  Tables tables{snapshot->numbers, snapshot->vars};
  free_cloned_tables(&tables);
  *snapshot = CodeSnapshot{};
}
