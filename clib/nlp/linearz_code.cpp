// Walking and compacting instruction lists (see linearz_code.h). The operand layout of every
// opcode comes from the opcode table, so these agree with the loaders and the interpreter.
#include "nlp/linearz_code.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

InlineWords inline_words(int32_t opcode) {
  const OpcodeInfo *info = loadnlp_opcode_info(opcode);
  return info ? info->inline_words : InlineWords::kNone;
}

// The rows in the order their code lies in the list.
std::vector<int32_t> rows_in_storage_order(const InstructionList *list) {
  std::vector<int32_t> order(static_cast<size_t>(list->num_rows));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [list](int32_t a, int32_t b) {
    return list->row_begin[a] < list->row_begin[b];
  });
  return order;
}

}  // namespace

int linearz_takes_one_operand(int32_t opcode) {
  return inline_words(opcode) == InlineWords::kOne;
}

int linearz_is_sumprod_vlookup(int32_t opcode) {
  return inline_words(opcode) == InlineWords::kTwo;
}

int linearz_is_vector_push(int32_t opcode) {
  return inline_words(opcode) == InlineWords::kCountedList;
}

int32_t linearz_instruction_words(const int32_t *code, int32_t at, int32_t end) {
  int32_t words = 1;
  const int32_t opcode = code[at];
  if (linearz_takes_one_operand(opcode))
    words = 2;
  else if (linearz_is_sumprod_vlookup(opcode))
    words = 3;
  else if (linearz_is_vector_push(opcode))
    words = at + 1 < end ? 2 + std::max(code[at + 1], 0) : 1;
  return std::min(words, end - at);
}

int linearz_compact_list(InstructionList *list) {
  if (!list || !list->code) return 0;
  std::vector<int32_t> order;
  try {
    order = rows_in_storage_order(list);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  int32_t write = 0;
  for (int32_t row : order) {
    const int32_t begin = list->row_begin[row], end = list->row_end[row];
    const int32_t new_begin = write;
    for (int32_t at = begin; at < end;) {
      const int32_t words = linearz_instruction_words(list->code, at, end);
      if (list->code[at] != EP_NO_OP)
        for (int32_t k = 0; k < words; ++k) list->code[write++] = list->code[at + k];
      at += words;
    }
    list->row_begin[row] = new_begin;
    list->row_end[row] = write;
    list->row_len[row] = write - new_begin;
  }
  list->code_len = write;
  list->num_blank = 0;
  list->row_begin[list->num_rows] = write;
  return 0;
}

int linearz_compact_code(SolverModel *model, int mode) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (mode != 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (!model->nlp_code) return 0;
  for (InstructionList *list : model->nlp_code->lists) {
    ZK_CALL(linearz_compact_list(list));
  }
  return 0;
}
