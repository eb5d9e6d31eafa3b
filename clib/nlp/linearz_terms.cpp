// The term model of the row rewriters (see linearz_terms.h).
#include "nlp/linearz_terms.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "zunka.h"

namespace {

// Keeps sums of signed products on a symbolic operand stack through nested index tables: slots
// point to terms, terms point to entries, and each range ends where the next begins. A caller
// makes one model, loads the working code, resets the terms before each row, and adds a term
// before that term's entries. A row is rewritten at the tail of the list, its old words read from
// the working copy. Pushes grow the arrays before writing, so a refused allocation leaves the
// counts as they were.
constexpr int32_t kTableEntries = 100;

// The capacity that leaves two free entries once index `index` is used, or `capacity` when it
// already does; -1 past INT32_MAX.
int64_t capacity_for(int32_t capacity, int32_t index) {
  // Capacity 0 starts from 1, since doubling 0 would never end the loop. With capacity 100, index
  // 97 still leaves two free entries and keeps 100, while index 98 leaves one and gives 200.
  int64_t grown = capacity > 0 ? capacity : 1;
  while (grown - (static_cast<int64_t>(index) + 1) < 2) grown *= 2;
  // A stored capacity is never -1, so the callers do not mistake this for "no growth needed" and
  // reach their failure branch.
  return grown > INT32_MAX ? -1 : grown;
}

template <typename T>
int resize(T **array, int64_t count) {
  return mem_detail::resize_block(array, static_cast<uint64_t>(count));
}

int grow_slots(TermModel *m, int32_t slot) {
  const int64_t capacity = capacity_for(m->stack.capacity, slot);
  if (capacity == m->stack.capacity) return 0;
  if (capacity < 0 || resize(&m->stack.first_term, capacity) ||
      resize(&m->origin.start, capacity) || resize(&m->origin.second, capacity))
    return ZKERR_OUT_OF_MEMORY;
  // Both capacities rise only after all three arrays have grown. If a later resize fails, an
  // earlier array is merely longer than recorded, and the next attempt resizes it again.
  m->stack.capacity = m->origin.capacity = static_cast<int32_t>(capacity);
  return 0;
}

int grow_terms(TermTable *t, int32_t term) {
  const int64_t capacity = capacity_for(t->capacity, term);
  if (capacity == t->capacity) return 0;
  if (capacity < 0 || resize(&t->first, capacity) || resize(&t->sign, capacity))
    return ZKERR_OUT_OF_MEMORY;
  t->capacity = static_cast<int32_t>(capacity);
  return 0;
}

int grow_code(TermCode *c, int32_t entry) {
  const int64_t capacity = capacity_for(c->capacity, entry);
  if (capacity == c->capacity) return 0;
  if (capacity < 0 || resize(&c->entries, capacity)) return ZKERR_OUT_OF_MEMORY;
  c->capacity = static_cast<int32_t>(capacity);
  return 0;
}

int make_terms(TermTable *t) {
  ZK_CALL(mem_alloc_ints(&t->first, kTableEntries, __FILE__, __LINE__));
  ZK_CALL(mem_alloc_ints(&t->sign, kTableEntries, __FILE__, __LINE__));
  t->capacity = kTableEntries;
  return 0;
}

int make_code(TermCode *c, int32_t entries) {
  ZK_CALL(mem_alloc_ints(&c->entries, static_cast<uint64_t>(entries), __FILE__, __LINE__));
  c->capacity = entries;
  return 0;
}

// Stops at the first failure with the earlier arrays still held. linearz_make_term_model then
// frees them, which relies on the model having been zeroed first so that pointers not yet reached
// are null.
int make_records(int32_t longest_row, int32_t work_words, TermModel *m) {
  ZK_CALL(mem_alloc_ints(&m->stack.first_term, kTableEntries, __FILE__, __LINE__));
  ZK_CALL(mem_alloc_ints(&m->origin.start, kTableEntries, __FILE__, __LINE__));
  ZK_CALL(mem_alloc_ints(&m->origin.second, kTableEntries, __FILE__, __LINE__));
  m->stack.capacity = m->origin.capacity = kTableEntries;
  // A longest row of 5 gives 12 entries, and one of 0 or 1 gives 4. The sum is formed in 64 bits
  // because a row above 1073741822 words would pass INT32_MAX.
  const int64_t entries = 2 * static_cast<int64_t>(longest_row > 1 ? longest_row : 1) + 2;
  if (entries > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(make_terms(&m->terms));
  ZK_CALL(make_code(&m->code, static_cast<int32_t>(entries)));
  for (int k = 0; k < 2; ++k) {
    ZK_CALL(make_terms(&m->operand_terms[k]));
    ZK_CALL(make_code(&m->operand_code[k], static_cast<int32_t>(entries)));
  }
  const int32_t words = work_words > 1 ? work_words : 1;
  ZK_CALL(mem_alloc_ints(&m->work.words, static_cast<uint64_t>(words), __FILE__, __LINE__));
  m->work.capacity = words;
  m->work.count = 0;
  return 0;
}

void free_terms(TermTable *t) {
  std::free(t->first);
  std::free(t->sign);
  *t = TermTable{};
}

void free_code(TermCode *c) {
  std::free(c->entries);
  *c = TermCode{};
}

}  // namespace

int linearz_make_term_model(int32_t longest_row, int32_t work_words, TermModel *model) {
  *model = TermModel{};
  const int rc = make_records(longest_row, work_words, model);
  if (rc) {
    linearz_free_term_model(model);
    return rc;
  }
  linearz_reset_terms(model);
  return 0;
}

int32_t linearz_longest_row(const NlpCode *code) {
  int32_t longest = 1;
  const InstructionList *objective = code->lists[0], *cons = code->lists[1];
  // The objective may have no rows, so its row 0 is read only when it exists.
  if (objective->num_rows > 0) longest = std::max(longest, objective->row_len[0]);
  for (int32_t i = 0; i < cons->num_rows; ++i) longest = std::max(longest, cons->row_len[i]);
  return longest;
}

int linearz_load_work_code(TermModel *model, const InstructionList *list) {
  WorkCode &work = model->work;
  if (work.capacity < list->code_len) {
    // The resize works on a local pointer, so the record keeps its old block and capacity if it
    // fails.
    int32_t *words = work.words;
    if (mem_realloc_ints(&words, static_cast<uint64_t>(list->code_len), __FILE__, __LINE__))
      return ZKERR_OUT_OF_MEMORY;
    work.words = words;
    work.capacity = list->code_len;
  }
  if (list->code_len > 0)
    std::memcpy(work.words, list->code, sizeof(int32_t) * static_cast<size_t>(list->code_len));
  work.count = list->code_len;
  return 0;
}

// The row's begin and end must still be the positions it had when the working code was loaded.
// With code length 40, a row at [10, 16) becomes [40, 46) with length 6. Its positions change only
// after the append succeeds, and a second copy of the same row needs a fresh load first.
int linearz_copy_work_row(const TermModel *model, InstructionList *list, int32_t row) {
  const int32_t begin = list->code_len;
  ZK_CALL(linearz_append_code(model->work.words, list, list->row_begin[row], list->row_end[row]));
  list->row_begin[row] = begin;
  list->row_end[row] = list->code_len;
  list->row_len[row] = list->code_len - begin;
  return 0;
}

void linearz_free_term_model(TermModel *model) {
  std::free(model->stack.first_term);
  std::free(model->origin.start);
  std::free(model->origin.second);
  free_terms(&model->terms);
  free_code(&model->code);
  for (int k = 0; k < 2; ++k) {
    free_terms(&model->operand_terms[k]);
    free_code(&model->operand_code[k]);
  }
  std::free(model->work.words);
  *model = TermModel{};
}

// Only the counts are reset; arrays and capacities stay for the next row. Term codes restart at 0
// rather than -1 because their first entry has index 1.
void linearz_reset_terms(TermModel *model) {
  model->stack.top = -1;
  model->terms.last = -1;
  model->code.last = 0;
  for (int k = 0; k < 2; ++k) {
    model->operand_terms[k].last = -1;
    model->operand_code[k].last = 0;
  }
}

// Pushing a slot also fixes the end of the slot below it, which now stops at `first_term`. The top
// is raised last, so a failed growth leaves the stack as it was.
int linearz_push_sum_slot(TermModel *model, int32_t first_term, int32_t start, int32_t second) {
  const int32_t slot = model->stack.top + 1;
  ZK_CALL(grow_slots(model, slot));
  model->stack.first_term[slot] = first_term;
  model->origin.start[slot] = start;
  model->origin.second[slot] = second;
  model->stack.top = slot;
  return 0;
}

// The new term is empty until entries are added to `code`, and it closes the term before it. With
// last entry 4, the term starts at 5 and the previous one ends at 4.
int linearz_add_term(TermTable *terms, const TermCode *code, int32_t sign) {
  const int32_t term = terms->last + 1;
  ZK_CALL(grow_terms(terms, term));
  terms->first[term] = code->last + 1;
  terms->sign[term] = sign;
  terms->last = term;
  return 0;
}

int linearz_add_term_entry(TermCode *code, int32_t entry) {
  const int32_t index = code->last + 1;
  ZK_CALL(grow_code(code, index));
  code->entries[index] = entry;
  code->last = index;
  return 0;
}

// Copied terms are renumbered from 0 and their entries from 1. If the slot's two terms use entries
// 7 to 9 and 10 to 11, the copy has first entries 1 and 4 and last entry 5. The row's own terms
// are only read, so they can be overwritten afterwards while the operand is still needed.
int linearz_copy_slot_terms(TermModel *model, int32_t slot, int k) {
  TermTable &terms = model->operand_terms[k];
  TermCode &code = model->operand_code[k];
  terms.last = -1;
  code.last = 0;
  const int32_t end = linearz_slot_end(&model->stack, &model->terms, slot);
  for (int32_t t = model->stack.first_term[slot]; t < end; ++t) {
    ZK_CALL(linearz_add_term(&terms, &code, model->terms.sign[t]));
    const int32_t term_end = linearz_term_end(&model->terms, &model->code, t);
    for (int32_t e = model->terms.first[t]; e < term_end; ++e)
      ZK_CALL(linearz_add_term_entry(&code, model->code.entries[e]));
  }
  return 0;
}

// With first terms 0 and 3 and last term 4, slot 0 ends at 3 and slot 1 at 5. A slot without terms
// gives its own first term, so loops over it do nothing.
int32_t linearz_slot_end(const SumStack *stack, const TermTable *terms, int32_t slot) {
  return slot < stack->top ? stack->first_term[slot + 1] : terms->last + 1;
}

int32_t linearz_term_end(const TermTable *terms, const TermCode *code, int32_t term) {
  return term < terms->last ? terms->first[term + 1] : code->last + 1;
}
