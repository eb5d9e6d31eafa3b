// The row-writing toolkit (see linearz_write.h). Every growth computes the new capacity in 64
// bits and sets the capacity field only after every array it covers was resized.
#include "nlp/linearz_write.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

// A record made with capacity 0 starts here when it first grows.
constexpr int64_t kFirstCapacity = 16;
// From this many words on, code grows by 10 percent instead of doubling.
constexpr int64_t kGeometricCodeWords = 100000;

// Capacity 0 gives 16, and 16 gives 32. The result may pass INT32_MAX, so callers test it before
// narrowing it to 32 bits.
int64_t doubled(int64_t capacity) {
  return capacity > 0 ? 2 * capacity : kFirstCapacity;
}

template <typename T>
int resize(T **array, int64_t count) {
  return mem_detail::resize_block(array, static_cast<uint64_t>(count));
}

// Resizes the code to `capacity` words (2001 past INT32_MAX).
int set_code_capacity(InstructionList *list, int64_t capacity) {
  if (capacity > INT32_MAX || resize(&list->code, capacity)) return ZKERR_OUT_OF_MEMORY;
  list->code_capacity = static_cast<int32_t>(capacity);
  return 0;
}

// Before an instruction is written: doubles once when fewer than four free words remain.
int grow_code_for_instruction(InstructionList *list) {
  // Four free words cover an opcode and one operand, so linearz_push_op checks once for both. With
  // capacity 100, length 96 passes and length 97 grows the code to 200.
  if (static_cast<int64_t>(list->code_len) + 3 < list->code_capacity) return 0;
  return set_code_capacity(list, doubled(list->code_capacity));
}

// Before a plain word is written: grows until four free words remain, by doubling and from
// 100000 words on by 10 percent.
int grow_code_for_word(InstructionList *list) {
  const int64_t needed = static_cast<int64_t>(list->code_len) + 3;
  int64_t capacity = list->code_capacity;
  // From 100000 words a step gives 110000, where doubling would give 200000. The 10 percent branch
  // starts high enough that truncation to an integer still advances the capacity, so the loop
  // ends.
  while (capacity <= needed)
    capacity =
        capacity < kGeometricCodeWords ? doubled(capacity) : static_cast<int64_t>(capacity * 1.1);
  return capacity == list->code_capacity ? 0 : set_code_capacity(list, capacity);
}

int grow_numbers(NumberTable *table) {
  // One entry stays spare after the addition: with capacity 16, count 14 fits and count 15 grows
  // the table to 32.
  if (static_cast<int64_t>(table->count) + 1 < table->capacity) return 0;
  const int64_t capacity = doubled(table->capacity);
  if (capacity > INT32_MAX || resize(&table->values, capacity)) return ZKERR_OUT_OF_MEMORY;
  table->capacity = static_cast<int32_t>(capacity);
  return 0;
}

// The five arrays share the variable index and grow together. Growth may move them, so pointers
// into them must be read again after a variable is added.
int grow_vars(NlpVarTable *vars) {
  if (static_cast<int64_t>(vars->count) + 2 < vars->capacity) return 0;
  const int64_t capacity = doubled(vars->capacity);
  if (capacity > INT32_MAX || resize(&vars->index_map, capacity) ||
      resize(&vars->lower, capacity) || resize(&vars->upper, capacity) ||
      resize(&vars->start, capacity) || resize(&vars->types, capacity))
    return ZKERR_OUT_OF_MEMORY;
  vars->capacity = static_cast<int32_t>(capacity);
  return 0;
}

int grow_work(WorkCode *work) {
  // Room for four words is kept, more than the opcode and operand that one push writes.
  if (work->capacity >= static_cast<int64_t>(work->count) + 4) return 0;
  const int64_t capacity = doubled(work->capacity);
  if (capacity > INT32_MAX || resize(&work->words, capacity)) return ZKERR_OUT_OF_MEMORY;
  work->capacity = static_cast<int32_t>(capacity);
  return 0;
}

// The words an instruction of `opcode` takes after it at `at` of `code` (0 for EP_SUMPROD and
// EP_VLOOKUP, which the copy refuses).
int32_t operand_words(const int32_t *code, int32_t at, int32_t opcode) {
  if (linearz_takes_one_operand(opcode)) return 1;
  // The word after a vector push is its member count: a count of 3 gives 4 words, the count and
  // three members. A negative count is read as 0, leaving just the count word.
  if (linearz_is_vector_push(opcode)) return 1 + std::max(code[at + 1], 0);
  return 0;
}

}  // namespace

int linearz_push_word(InstructionList *list, int32_t word) {
  if (grow_code_for_word(list)) return ZKERR_OUT_OF_MEMORY;
  list->code[list->code_len++] = word;
  return 0;
}

// An opcode that does not take exactly one operand is written alone, and its further words have to
// follow through linearz_push_word. On the syntax error the code is already one word longer.
int linearz_push_op(InstructionList *list, int32_t opcode, int32_t operand) {
  if (grow_code_for_instruction(list)) return ZKERR_OUT_OF_MEMORY;
  list->code[list->code_len++] = opcode;
  if (linearz_is_sumprod_vlookup(opcode)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  if (linearz_takes_one_operand(opcode)) list->code[list->code_len++] = operand;
  return 0;
}

// The number goes in first because the instruction needs its index. The table is not searched for
// an equal value, so repeated values take separate entries.
int linearz_push_number(InstructionList *list, NumberTable *table, double value) {
  int32_t index = 0;
  if (grow_numbers(table)) return ZKERR_OUT_OF_MEMORY;
  index = table->count;
  table->values[table->count++] = value;
  ++table->count_added;
  return linearz_push_op(list, EP_PUSH_NUM, index);
}

int linearz_add_number(NumberTable *table, double value, int32_t *operand) {
  // Negative zero compares equal to 0.0 and gets the zero code. NaN equals none of the three and
  // is appended like an ordinary value.
  if (operand && (value == 1.0 || value == -1.0 || value == 0.0)) {
    *operand = value == 1.0 ? kNumOne : value == -1.0 ? kNumMinusOne : kNumZero;
    return 0;
  }
  if (grow_numbers(table)) return ZKERR_OUT_OF_MEMORY;
  // The index is the count before the increment: with 7 numbers stored, the operand is 7 and the
  // count becomes 8. It is written after the growth, so a failure leaves it alone.
  if (operand) *operand = table->count;
  table->values[table->count++] = value;
  ++table->count_added;
  return 0;
}

int linearz_add_variable(NlpVarTable *vars, double lower, double upper, char type, int32_t *index) {
  if (grow_vars(vars)) return ZKERR_OUT_OF_MEMORY;
  const int32_t j = vars->count;
  // The added 1 keeps the entry negative even for the first auxiliary variable: none so far gives
  // -1, two so far give -3. It must be computed before `num_aux` rises.
  vars->index_map[j] = -(vars->num_aux + 1);
  vars->lower[j] = lower;
  vars->upper[j] = upper;
  vars->start[j] = (lower + upper) / 2;
  vars->types[j] = type;
  ++vars->count;
  ++vars->num_aux;
  if (linearz_is_int_type(type)) ++vars->n_intvar;
  *index = j;
  return 0;
}

int linearz_end_row(InstructionList *list, char type) {
  // Room is reserved before any write because closing row i also writes the begin of row i + 1.
  ZK_CALL(loadnlp_reserve_list(list, static_cast<int64_t>(list->num_rows) + 3, 0));
  const int32_t i = list->num_rows;
  list->row_end[i] = list->code_len;
  // The next row opens here, so words appended from now on belong to it without a separate call.
  // If row 2 began at 30 and the code length is 37, its length is 7 and row 3 begins at 37.
  list->row_begin[i + 1] = list->code_len;
  list->row_len[i] = list->row_end[i] - list->row_begin[i];
  list->row_type[i] = type;
  list->row_kind[i] = 0;
  list->row_flags[i] = 0;
  ++list->num_rows;
  ++list->rows_closed;
  return 0;
}

// Steps by whole instructions, so `start` must be at an opcode and `end` just past an instruction;
// `end` is not tested inside one.
int linearz_copy_code(const InstructionList *from, InstructionList *to, int32_t start,
                      int32_t end) {
  for (int32_t at = start; at < end;) {
    // Words are read afresh after each growth: `from` may be `to`.
    const int32_t opcode = from->code[at];
    if (linearz_is_sumprod_vlookup(opcode)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    const int32_t words = 1 + operand_words(from->code, at, opcode);
    for (int32_t k = 0; k < words; ++k) {
      // A vector push can carry more words than the opcode's single growth step provides, so its
      // later words use the check that grows until there is room.
      if (k == 0 ? grow_code_for_instruction(to) : grow_code_for_word(to))
        return ZKERR_OUT_OF_MEMORY;
      to->code[to->code_len++] = from->code[at + k];
    }
    at += words;
  }
  return 0;
}

// Words are copied without telling opcodes from operands, so EP_SUMPROD and EP_VLOOKUP pass too.
// `words` must not point into the code of `to`, which may move as it grows.
int linearz_append_code(const int32_t *words, InstructionList *to, int32_t start, int32_t end) {
  for (int32_t at = start; at < end; ++at) ZK_CALL(linearz_push_word(to, words[at]));
  return 0;
}

// The code keeps its length, so row positions stay valid. The blank count rises by the range
// length, 4 for [10, 14), without looking at the old words, so blanking a range twice would count
// it twice.
void linearz_blank_code(InstructionList *list, int32_t start, int32_t end) {
  for (int32_t at = start; at < end; ++at) list->code[at] = EP_NO_OP;
  list->num_blank += end - start;
}

int linearz_push_op_vector(WorkCode *work, int32_t opcode, int32_t operand) {
  if (grow_work(work)) return ZKERR_OUT_OF_MEMORY;
  work->words[work->count++] = opcode;
  if (linearz_is_sumprod_vlookup(opcode)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  if (linearz_takes_one_operand(opcode)) work->words[work->count++] = operand;
  return 0;
}

double linearz_table_number(const NumberTable *table, const double *constants, int32_t operand) {
  if (operand >= 0) return operand < table->count ? table->values[operand] : 0.0;
  // Operands here are negative, so -1 reads constants[0] and -3 reads constants[2]. The test must
  // come after the one for table indices, which would also satisfy it.
  if (operand >= kNumTiny) return constants[-operand - 1];
  switch (operand) {
    case kNumOne:
      return 1.0;
    case kNumMinusOne:
      return -1.0;
    // The zero code and unknown codes both end here.
    default:
      return 0.0;
  }
}

double linearz_model_number(const SolverModel *model, int32_t operand) {
  const NlpCode *code = model->nlp_code;
  return linearz_table_number(&code->numbers, code->constants, operand);
}
