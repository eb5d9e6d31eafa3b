// Creation, growth and release of a model's instruction-list program and its records.
#include "model/nlp_code.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/alloc.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kCodeWordsPerRow = 10;
constexpr int32_t kFirstStocEntries = 10;
// With 2 places, a fresh position list already meets the test for two free places in
// loadnlp_reserve_stoc_refs, which returns right after the first table allocation without
// checking. It must stay above 0, because the lists grow by doubling.
constexpr int32_t kFirstPositionCapacity = 2;
// The threshold below which the relaxations treat an instruction-list value as zero.
constexpr double kZeroThreshold = 5e-15;

// Non-zero means failure. The cast to unsigned requires a count that is not negative.
template <typename T>
int grow_array(T **array, int64_t count) {
  return mem_detail::resize_block(array, static_cast<uint64_t>(count));
}

// Leaves the pointers in the record dangling, so a caller has to zero the record or free it
// straight afterwards, as both callers here do. Arrays that were not made yet are null, which
// free() ignores.
void free_list_arrays(InstructionList *list) {
  std::free(list->code);
  std::free(list->row_begin);
  std::free(list->row_end);
  std::free(list->row_len);
  std::free(list->row_type);
  std::free(list->row_kind);
  std::free(list->row_nonlinear);
  std::free(list->row_flags);
  std::free(list->row_rhs);
  std::free(list->row_origin);
  std::free(list->def_map);
  std::free(list->aux_operator);
  std::free(list->aux_uses);
  std::free(list->var_op_kind);
}

// Grows every per-row array to `rows` entries (row_begin to rows + 1). A failure leaves the
// arrays grown so far larger, which is harmless: the capacity is raised only on success.
int grow_rows(InstructionList *list, int64_t rows) {
  // The chain stops at the first array that fails. New entries are not given values here;
  // loadnlp_append_row writes every per-row field when it takes a row.
  if (grow_array(&list->row_begin, rows + 1) || grow_array(&list->row_end, rows) ||
      grow_array(&list->row_len, rows) || grow_array(&list->row_type, rows) ||
      grow_array(&list->row_kind, rows) || grow_array(&list->row_nonlinear, rows) ||
      grow_array(&list->row_flags, rows) || grow_array(&list->row_rhs, rows) ||
      grow_array(&list->row_origin, rows))
    return ZKERR_OUT_OF_MEMORY;
  list->row_capacity = static_cast<int32_t>(rows);
  return 0;
}

// Computed in 64 bits so that doubling a 32-bit capacity cannot overflow. Capacity 100 with 150
// needed gives 200, with 500 needed gives 500; capacity 0 gives exactly what is needed.
int64_t doubled(int64_t capacity, int64_t needed) {
  int64_t grown = capacity * 2;
  return grown > needed ? grown : needed;
}

template <typename Stack>
int make_stack(Stack *stack, int32_t capacity) {
  if (mem_detail::new_block(&stack->data, capacity, MemInit::kZeroed)) return ZKERR_OUT_OF_MEMORY;
  stack->capacity = capacity;
  return 0;
}

// Stops at the first failure and leaves the stacks made so far in place; loadnlp_create_code then
// releases them through loadnlp_free_code.
int make_stacks(NlpCode *code) {
  if (make_stack(&code->value_stack, kEvalStackCapacity) ||
      make_stack(&code->deriv_stack, kEvalStackCapacity) ||
      make_stack(&code->lower_stack, kEvalStackCapacity) ||
      make_stack(&code->upper_stack, kEvalStackCapacity) ||
      make_stack(&code->fault_count, kEvalStackCapacity) ||
      make_stack(&code->operand_kind, kEvalStackCapacity) ||
      make_stack(&code->linear_head, kEvalStackCapacity) ||
      make_stack(&code->quad_head, kEvalStackCapacity) ||
      make_stack(&code->interval_lower, kIntervalStackCapacity) ||
      make_stack(&code->interval_upper, kIntervalStackCapacity))
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

void free_stacks(NlpCode *code) {
  for (DoubleStack *s : {&code->value_stack, &code->deriv_stack, &code->lower_stack,
                         &code->upper_stack, &code->interval_lower, &code->interval_upper})
    std::free(s->data);
  for (IntStack *s :
       {&code->fault_count, &code->operand_kind, &code->linear_head, &code->quad_head})
    std::free(s->data);
  // make_stacks does not allocate the term pool, so these are null until something else fills it.
  std::free(code->term_pool.var);
  std::free(code->term_pool.coef);
  std::free(code->term_pool.inner);
  std::free(code->term_pool.next);
}

void free_tables(NlpCode *code) {
  std::free(code->numbers.values);
  std::free(code->strings.text_offset);
  std::free(code->strings.text);
  std::free(code->strings.values);
  NlpVarTable &v = code->vars;
  std::free(v.index_map);
  std::free(v.lower);
  std::free(v.upper);
  std::free(v.start_lower);
  std::free(v.start_upper);
  std::free(v.start);
  std::free(v.types);
  std::free(code->obj_nl_mark);
  std::free(code->con_entry_count);
  std::free(code->con_entry_var);
  std::free(code->con_entry_mark);
}

// The entry comes from a resized block with undefined contents, so every field is written. The
// index and stage get -1 because 0 would read as a real one.
void init_stoc_entry(StocParamRef *entry) {
  std::memset(entry, 0, sizeof *entry);
  entry->param = -1;
  entry->stage = -1;
}

// Gives entries [from, to) of `entries` their empty position lists.
int init_stoc_entries(StocParamRef *entries, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    init_stoc_entry(&entries[i]);
    for (int p = 0; p < 2; ++p) {
      if (mem_alloc_ints(&entries[i].positions[p], kFirstPositionCapacity, nullptr, 0)) {
        // Undoes only the entries of this call; those below `from` keep their lists. Entry i was
        // zeroed before its first list was requested, so a list not reached yet is null and can be
        // freed like the others.
        for (int32_t k = from; k <= i; ++k) {
          std::free(entries[k].positions[0]);
          std::free(entries[k].positions[1]);
        }
        return ZKERR_OUT_OF_MEMORY;
      }
      entries[i].pos_capacity[p] = kFirstPositionCapacity;
    }
  }
  return 0;
}

int grow_stoc_table(StocParamRefTable *table, int32_t capacity) {
  StocParamRef *entries = table->entries;
  if (grow_array(&entries, capacity)) return ZKERR_OUT_OF_MEMORY;
  // Resizing may have moved the block, so the new address is stored before the next step can fail.
  // The capacity is raised only after the new entries have their lists: if growing from 10 to 20
  // fails at entry 13, the lists of 10 to 13 are freed and the capacity stays 10, so
  // loadnlp_free_stoc_refs never walks the unfinished entries.
  table->entries = entries;
  if (init_stoc_entries(entries, table->capacity, capacity)) return ZKERR_OUT_OF_MEMORY;
  table->capacity = capacity;
  return 0;
}

// The EP_NO_OP words among the opcodes of `code` (operand words that happen to be 0 are not
// blanks).
int32_t count_blank_words(const int32_t *code, int32_t len) {
  int32_t blanks = 0;
  for (int32_t pc = 0; pc < len; ++pc) {
    if (code[pc] == EP_NO_OP) {
      ++blanks;
      continue;
    }
    // Operand words have to be skipped, or an operand would be read as an opcode. A word without
    // opcode information is passed over as a single word.
    const OpcodeInfo *info = loadnlp_opcode_info(code[pc]);
    if (!info) continue;
    switch (info->inline_words) {
      case InlineWords::kNone:
        break;
      case InlineWords::kOne:
        pc += 1;
        break;
      case InlineWords::kTwo:
        pc += 2;
        break;
      case InlineWords::kCountedList:
        // Skips the count word and the operands it announces: with a count of 3, pc moves by 4
        // here and by 1 in the loop, landing on the next opcode. A negative count is taken as 0,
        // and a count word beyond the end is not read.
        pc += 1 + (pc + 1 < len ? std::max(code[pc + 1], 0) : 0);
        break;
    }
  }
  return blanks;
}

}  // namespace

int loadnlp_init_instruction_list(InstructionList **list, int n) {
  // An existing list keeps its record, so its address stays the same, while its arrays are freed
  // and its fields zeroed. Both branches therefore continue with null arrays and zero counts.
  if (*list) {
    free_list_arrays(*list);
    std::memset(*list, 0, sizeof **list);
  } else if (mem_calloc_record(list)) {
    return ZKERR_OUT_OF_MEMORY;
  }
  InstructionList *l = *list;
  // Zero would be a valid row or variable number, so the unset state needs -1.
  l->first_def_row = l->first_def_var = -1;
  l->relax_first_aux = l->relax_count = -1;
  int rc = grow_rows(l, n);
  if (!rc) rc = grow_array(&l->code, static_cast<int64_t>(n) * kCodeWordsPerRow);
  if (rc) {
    loadnlp_free_instruction_list(list);
    return ZKERR_OUT_OF_MEMORY;
  }
  l->code_capacity = n * kCodeWordsPerRow;
  // Keeps the rule that row_begin[num_rows] equals code_len for a list without rows; this is why
  // row_begin has one entry even when n is 0.
  l->row_begin[0] = 0;
  return 0;
}

void loadnlp_free_instruction_list(InstructionList **list) {
  if (!*list) return;
  free_list_arrays(*list);
  std::free(*list);
  *list = nullptr;
}

int loadnlp_reserve_list(InstructionList *list, int64_t rows, int64_t words) {
  if (rows > INT32_MAX || words > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  if (rows > list->row_capacity && grow_rows(list, doubled(list->row_capacity, rows)))
    return ZKERR_OUT_OF_MEMORY;
  if (words > list->code_capacity) {
    int64_t capacity = doubled(list->code_capacity, words);
    // Doubling may pass the 32-bit range although the request fits. Falling back to the exact
    // request keeps the capacity storable, since `words` was checked on entry.
    if (capacity > INT32_MAX) capacity = words;
    if (grow_array(&list->code, capacity)) return ZKERR_OUT_OF_MEMORY;
    list->code_capacity = static_cast<int32_t>(capacity);
  }
  return 0;
}

// Neither capacity is checked here. `code` must not overlap the free room at the end of the list,
// because the words are copied with memcpy.
void loadnlp_append_row(InstructionList *list, char type, const int32_t *code, int32_t len) {
  const int32_t row = list->num_rows;
  const int32_t begin = list->code_len;
  if (len > 0) std::memcpy(list->code + begin, code, sizeof(int32_t) * len);
  list->num_blank += count_blank_words(code, len);
  list->row_begin[row] = begin;
  list->row_end[row] = begin + len;
  list->row_len[row] = len;
  list->row_type[row] = type;
  list->row_kind[row] = kRowKindLinear;
  list->row_nonlinear[row] = 0;
  list->row_flags[row] = 0;
  list->row_rhs[row] = 0.0;
  list->row_origin[row] = 0;
  list->code_len = begin + len;
  list->num_rows = row + 1;
  ++list->rows_closed;
  // Closes the row for the next append: with code_len 12 and 5 new words, the row spans 12 to 17
  // and the following entry of row_begin becomes 17.
  list->row_begin[row + 1] = list->code_len;
}

int loadnlp_create_code(const SolverModel *model, NlpCode **code) {
  *code = nullptr;
  NlpCode *c = nullptr;
  // The record starts zeroed, so loadnlp_free_code can release it after a failure at any later
  // step.
  if (mem_calloc_record(&c)) return ZKERR_OUT_OF_MEMORY;
  int rc = loadnlp_init_instruction_list(&c->lists[0], 0);
  if (!rc) rc = loadnlp_init_instruction_list(&c->lists[1], 0);
  if (!rc) rc = make_stacks(c);
  if (rc) {
    loadnlp_free_code(&c);
    return ZKERR_OUT_OF_MEMORY;
  }
  // The linearization's big M and delta are the MIP search's settings, read by id here.
  c->constants[0] = model_param_stored(model, ZK_DPARAM_MIP_LBIGM);
  c->constants[1] = model_param_stored(model, ZK_DPARAM_MIP_DELTA);
  c->constants[2] = 1e30;
  c->constants[3] = 1e15;
  c->constants[4] = 5e-15;
  c->zero_threshold = kZeroThreshold;
  c->row_list_key = kRowListKeyNone;
  c->fault_row = kErrorRowUnknown;
  *code = c;
  return 0;
}

void loadnlp_free_code(NlpCode **code) {
  if (!*code) return;
  NlpCode *c = *code;
  loadnlp_free_instruction_list(&c->lists[0]);
  loadnlp_free_instruction_list(&c->lists[1]);
  free_tables(c);
  free_stacks(c);
  loadnlp_free_stoc_refs(&c->stoc_refs);
  // The builder's release function is called without a test of its own, so whoever sets
  // row_builder must also register it.
  if (c->row_builder) c->release_row_builder(&c->row_builder);
  // Runs after the lists, tables and stacks have been freed but before the record itself, so the
  // registered routine may read its own records in `c` but none of those arrays.
  if (c->release_deriv_records) c->release_deriv_records(c);
  std::free(c);
  *code = nullptr;
}

int loadnlp_reserve_stoc_refs(StocParamRefTable **table, int program, int entry) {
  if (!*table && mem_calloc_record(table)) return ZKERR_OUT_OF_MEMORY;
  StocParamRefTable *t = *table;
  if (t->capacity == 0) return grow_stoc_table(t, kFirstStocEntries);
  // Ensures room without raising the count. With capacity 10, a count of 8 returns at once and a
  // count of 9 doubles the table to 20. Doubling may move the entries, so pointers to them must be
  // fetched again afterwards.
  if (entry < 0) {
    if (t->capacity - t->count >= 2) return 0;
    return grow_stoc_table(t, t->capacity * 2);
  }
  StocParamRef &e = t->entries[entry];
  if (e.pos_capacity[program] - e.pos_count[program] >= 2) return 0;
  int32_t capacity = e.pos_capacity[program] * 2;
  if (grow_array(&e.positions[program], capacity)) return ZKERR_OUT_OF_MEMORY;
  e.pos_capacity[program] = capacity;
  return 0;
}

void loadnlp_free_stoc_refs(StocParamRefTable **table) {
  if (!*table) return;
  StocParamRefTable *t = *table;
  // Runs to the capacity, not the count, because unused entries own position lists too.
  for (int32_t i = 0; i < t->capacity; ++i) {
    std::free(t->entries[i].positions[0]);
    std::free(t->entries[i].positions[1]);
  }
  std::free(t->entries);
  std::free(t);
  *table = nullptr;
}

double loadnlp_number_value(const NlpCode *code, int32_t operand, bool *ok) {
  *ok = true;
  if (operand >= 0 && operand < code->numbers.count) return code->numbers.values[operand];
  switch (operand) {
    case kNumBigM:
    case kNumDelta:
    case kNumInfinity:
    case kNumHuge:
    case kNumTiny:
      // Special codes count down from -1, so -1 reads constants[0] and -5 reads constants[4].
      return code->constants[-operand - 1];
    case kNumOne:
      return 1.0;
    case kNumMinusOne:
      return -1.0;
    case kNumZero:
      return 0.0;
    default:
      *ok = false;
      return 0.0;
  }
}

bool model_has_nonlinear_code(const SolverModel *model) {
  if (!model->instr_loaded) return false;
  const NlpCode *code = model->nlp_code;
  // Without both lists linearity cannot be shown, so the answer is the cautious one. This test
  // also protects the loop below, which dereferences both.
  if (!code || !code->lists[0] || !code->lists[1]) return true;
  if (code->stoc_refs && code->stoc_refs->count > 0) return true;
  for (const InstructionList *list : code->lists)
    for (int32_t i = 0; i < list->num_rows; ++i)
      if (list->row_kind[i] != kRowKindLinear) return true;
  return false;
}
