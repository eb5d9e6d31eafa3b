// The slot term writer and the definition expansion (see linearz_slots.h).
#include "nlp/linearz_slots.h"

#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "nlp/code_compare.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_poly.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr int32_t kTempDefRows = 100;

// Appends the instruction at `at` of the working code to its end with its operand word (read
// before the code grows).
int copy_work_instruction(WorkCode *work, int32_t at) {
  // EP_SUMPROD and EP_VLOOKUP are written and refused with 2067.
  return linearz_push_op_vector(work, work->words[at], work->words[at + 1]);
}

// A factor of one entry that pushes variable `var`: entry `e` of `code` is an EP_PUSH_VAR of it
// and the factor ends right after it.
bool single_var_factor(const WorkCode &work, const TermCode &code, int32_t e, int32_t end,
                       int32_t var) {
  if (e >= end) return false;
  const int32_t entry = code.entries[e];
  if (entry < 0 || work.words[entry] != EP_PUSH_VAR || work.words[entry + 1] != var) return false;
  return e + 1 >= end || code.entries[e + 1] == kTermFactorEnd;
}

// Writes a variable repeated `times` times as EP_SQR or a power (nothing for one).
int write_repeat(WorkCode *work, NumberTable *numbers, int32_t times) {
  if (times == 2) return linearz_push_op_vector(work, EP_SQR, 0);
  if (times < 3) return 0;
  ZK_CALL(linearz_add_number(numbers, times, nullptr));
  ZK_CALL(linearz_push_op_vector(work, EP_PUSH_NUM, numbers->count - 1));
  return linearz_push_op_vector(work, EP_POWER, 0);
}

// The state of one operand while its terms are written.
struct OperandWriter {
  TermModel *m;
  const SlotWriteContext &context;
  int mode;
  int32_t base = -1;  // mode 3: the variable the base became
  bool first_term = true;

  // The entries of term `term`; a factor other than the first is closed by EP_MULTIPLY.
  int write_term(int32_t term) {
    const TermCode &code = m->code;
    const int32_t begin = m->terms.first[term];
    const int32_t end = linearz_term_end(&m->terms, &code, term);
    int32_t factors = 0;
    bool wrote = false;  // the open factor wrote words
    for (int32_t e = begin; e < end; ++e) {
      const int32_t entry = code.entries[e];
      if (entry == kTermFactorEnd) {
        ZK_CALL(close_factor(&factors, &wrote));
      } else if (entry >= 0) {
        ZK_CALL(copy_work_instruction(&m->work, entry));
        wrote = true;
        ZK_CALL(merge_repeats(e == begin || code.entries[e - 1] == kTermFactorEnd, e, end, &e));
      } else if (entry == kTermNumber && e + 1 < end) {
        ZK_CALL(linearz_push_op_vector(&m->work, EP_PUSH_NUM, code.entries[++e]));
        wrote = true;
      } else if (entry == kTermPlus || entry == kTermMinus || entry == kTermMultiply) {
        ZK_CALL(linearz_push_op_vector(&m->work, -entry, 0));
        wrote = true;
      }
    }
    if (wrote) ZK_CALL(close_factor(&factors, &wrote));
    return write_sign(term);
  }

  int close_factor(int32_t *factors, bool *wrote) {
    if (!*wrote) return 0;
    *wrote = false;
    if ((*factors)++ > 0) return linearz_push_op_vector(&m->work, EP_MULTIPLY, 0);
    return 0;
  }

  // After a copied variable push at entry `e` (which starts a factor when `starts_factor`): in
  // the merging modes the single factors of the same variable that follow are written as one
  // square or power; *last is the last entry used.
  int merge_repeats(bool starts_factor, int32_t e, int32_t end, int32_t *last) {
    const WorkCode &work = m->work;
    const TermCode &code = m->code;
    const int32_t at = code.entries[e];
    if (mode == kSlotWritePlain || mode == kSlotWritePolynomial) return 0;
    if (work.words[at] != EP_PUSH_VAR) return 0;
    const int32_t var = work.words[at + 1];
    if (!starts_factor || !single_var_factor(work, code, e, end, var)) return 0;
    int32_t times = 1, k = e + 2;
    while (single_var_factor(work, code, k, end, var)) {
      ++times;
      *last = k;
      k += 2;
    }
    return write_repeat(&m->work, context.numbers, times);
  }

  int write_sign(int32_t term) {
    const int32_t sign = m->terms.sign[term];
    m->terms.sign[term] = kTermSignPlus;
    if (first_term) {
      first_term = false;
      if (sign != kTermSignMinus) return 0;
      ZK_CALL(linearz_push_op_vector(&m->work, EP_PUSH_NUM, kNumMinusOne));
      return linearz_push_op_vector(&m->work, EP_MULTIPLY, 0);
    }
    return linearz_push_op_vector(&m->work, sign == kTermSignMinus ? EP_MINUS : EP_PLUS, 0);
  }

  // Mode 3, exponent: a slot that is one plus term pushing a whole number k >= 1 becomes k - 1
  // products with the base, so that b^k reads b b * ... b *. *done is true when it did.
  int expand_power(int32_t first, int32_t end, bool *done) {
    *done = false;
    if (base < 0 || end - first != 1 || m->terms.sign[first] != kTermSignPlus) return 0;
    const int32_t from = m->terms.first[first];
    const int32_t to = linearz_term_end(&m->terms, &m->code, first);
    int32_t at = -1;
    for (int32_t e = from; e < to; ++e) {
      const int32_t entry = m->code.entries[e];
      if (entry == kTermFactorEnd) continue;
      if (entry < 0 || at >= 0) return 0;
      at = entry;
    }
    if (at < 0 || m->work.words[at] != EP_PUSH_NUM) return 0;
    const double k =
        linearz_table_number(context.numbers, context.constants, m->work.words[at + 1]);
    if (!(k >= 1 && k <= kTempDefRows && k == std::floor(k))) return 0;
    for (int32_t n = 1; n < static_cast<int32_t>(k); ++n) {
      ZK_CALL(linearz_push_op_vector(&m->work, EP_PUSH_VAR, base));
      ZK_CALL(linearz_push_op_vector(&m->work, EP_MULTIPLY, 0));
    }
    *done = true;
    return 0;
  }
};

// Appends the words [u, count) of the working code to the temporaries' list as a new definition
// row and gives its temporary.
int define_temporary(const WorkCode &work, int32_t u, InstructionList *defs, int32_t *t) {
  const int32_t temporary = defs->rows_closed;
  ++defs->rows_closed;
  ZK_CALL(linearz_append_code(work.words, defs, u, work.count));
  ZK_CALL(linearz_push_op(defs, EP_PUSH_VAR, temporary));
  ZK_CALL(linearz_push_op(defs, EP_MINUS, 0));
  ZK_CALL(linearz_end_row(defs, 'E'));
  *t = temporary;
  return 0;
}

// After an operand written from `u`: the base of a power (mode 3) becomes a variable, an operand
// equal to a definition (modes 3 and 4) its temporary.
int replace_operand(TermModel *m, const SlotWriteContext &context, int mode, bool base, int32_t u,
                    OperandWriter *writer) {
  WorkCode &work = m->work;
  const int32_t length = work.count - u;
  if (mode == kSlotWritePower && base && length == 2 && work.words[u] == EP_PUSH_VAR) {
    writer->base = work.words[u + 1];
    return 0;
  }
  if (length < 3 || context.temp_defs == nullptr) return 0;
  if (mode != kSlotWriteReuse && !(mode == kSlotWritePower && base)) return 0;
  int32_t variable = -1;
  const CodeTables tables{context.numbers, context.constants, nullptr};
  convexr_find_same_row(tables, context.temp_defs, work.words, u, work.count, &variable);
  if (variable < 0 && mode == kSlotWriteReuse) return 0;
  if (variable < 0) ZK_CALL(define_temporary(work, u, context.temp_defs, &variable));
  work.count = u;
  if (base) writer->base = variable;
  return linearz_push_op_vector(&work, EP_PUSH_VAR, variable);
}

// The term code from `cut` on: one entry per instruction written since `from`.
int record_written(TermModel *m, int32_t cut, int32_t from) {
  m->code.last = cut;
  for (int32_t at = from; at < m->work.count;
       at += linearz_instruction_words(m->work.words, at, m->work.count))
    ZK_CALL(linearz_add_term_entry(&m->code, at));
  return 0;
}

}  // namespace

int linearz_write_slot_terms(TermModel *model, const SlotWriteContext &context, int32_t cut,
                             int32_t operands, int mode, int *changed) {
  if (changed) *changed = 0;
  const int32_t from = model->work.count;
  OperandWriter writer{model, context, mode};
  for (int32_t n = operands - 1; n >= 0; --n) {
    const int32_t slot = model->stack.top - n;
    int32_t first = model->stack.first_term[slot];
    const int32_t end = linearz_slot_end(&model->stack, &model->terms, slot);
    const int32_t u = model->work.count;
    writer.first_term = true;
    if (mode == kSlotWritePolynomial && first < end) {
      int rewritten = 0;
      ZK_CALL(linearz_rewrite_univariate_poly(&model->work, &model->code, &model->terms, first, end,
                                              context.numbers, context.constants, context.vars,
                                              &rewritten, &first));
      if (rewritten) {
        if (changed) *changed = 1;
        writer.first_term = false;
      }
    }
    bool expanded = false;
    if (mode == kSlotWritePower && n == 0 && operands == 2)
      ZK_CALL(writer.expand_power(first, end, &expanded));
    if (expanded) {
      if (changed) *changed = 1;
      model->terms.sign[first] = kTermSignPlus;
      continue;
    }
    for (int32_t term = first; term < end; ++term) ZK_CALL(writer.write_term(term));
    ZK_CALL(replace_operand(model, context, mode, operands == 2 && n == 1, u, &writer));
  }
  if (model->work.count == from) return 0;
  return record_written(model, cut, from);
}

int linearz_copy_instruction(InstructionList *list, const int32_t *instruction) {
  const int32_t opcode = instruction[0];
  if (!linearz_is_sumprod_vlookup(opcode)) return linearz_push_op(list, opcode, instruction[1]);
  const int32_t first = instruction[1], second = instruction[2];
  ZK_CALL(linearz_push_word(list, opcode));
  ZK_CALL(linearz_push_word(list, first));
  return linearz_push_word(list, second);
}

int linearz_make_temp_defs(int32_t first_temporary, InstructionList **list) {
  ZK_CALL(loadnlp_init_instruction_list(list, kTempDefRows));
  (*list)->num_blank = first_temporary;
  (*list)->rows_closed = first_temporary;
  return 0;
}

namespace {

// Whether `row` is an equality expression - v = 0. A row of another type that ends in "- v" only
// bounds v (a relaxation writes such rows beside v's definition): its expression is not v.
bool defines(const InstructionList *list, int32_t row, int32_t v, int32_t *end) {
  return list->row_type[row] == 'E' && convexr_defined_var(list, row, end) == v;
}

// The definition row of v: the guessed row when it defines v, else the last row that does.
int32_t definition_row(const InstructionList *list, int32_t v, int32_t guess, int32_t *end) {
  if (guess >= 0 && guess < list->num_rows && defines(list, guess, v, end)) return guess;
  for (int32_t row = list->num_rows - 1; row >= 0; --row)
    if (defines(list, row, v, end)) return row;
  return -1;
}

struct Expansion {
  const InstructionList *from;
  InstructionList *to;
  NumberTable *numbers;
  int source;
  int32_t first_defined;  // variables from here on have definitions

  int expand(int32_t v, int32_t depth) {
    if (depth > from->num_rows) return ZKERR_INTERNAL_ERROR;  // cyclic definitions
    // A list of temporaries is searched from the row a dense numbering would give; a model's
    // list from its last row (its definition map has no recorded length to check a guess by).
    const int32_t guess = source == kDefinitionsOfTemporaries ? v - first_defined : -1;
    int32_t end = 0;
    const int32_t row = definition_row(from, v, guess, &end);
    if (row < 0 || end <= from->row_begin[row]) return ZKERR_INTERNAL_ERROR;
    for (int32_t at = from->row_begin[row]; at < end;) {
      const int32_t opcode = from->code[at];
      if (linearz_is_sumprod_vlookup(opcode)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
      const int32_t words = linearz_instruction_words(from->code, at, end);
      int32_t times = 1;
      if (opcode == EP_PUSH_VAR) {
        const int32_t f = from->code[at + 1];
        while (at + words + 3 <= end && from->code[at + words] == EP_PUSH_VAR &&
               from->code[at + words + 1] == f && from->code[at + words + 2] == EP_MULTIPLY) {
          ++times;
          at += 3;
        }
        if (first_defined >= 0 && f >= first_defined) {
          ZK_CALL(expand(f, depth + 1));
        } else {
          ZK_CALL(linearz_push_op(to, EP_PUSH_VAR, f));
        }
      } else {
        ZK_CALL(linearz_copy_code(from, to, at, at + words));
      }
      at += words;
      if (times == 2) ZK_CALL(linearz_push_op(to, EP_SQR, 0));
      if (times >= 3) {
        ZK_CALL(linearz_push_number(to, numbers, times));
        ZK_CALL(linearz_push_op(to, EP_POWER, 0));
      }
    }
    return 0;
  }
};

}  // namespace

int linearz_expand_definition(const InstructionList *from, InstructionList *to,
                              NumberTable *numbers, int32_t v, int source) {
  if (source != kDefinitionsOfModel && source != kDefinitionsOfTemporaries)
    return ZKERR_INTERNAL_ERROR;
  const int32_t first = source == kDefinitionsOfTemporaries ? from->num_blank : from->first_def_var;
  if (first < 0 || v < first) return ZKERR_INTERNAL_ERROR;
  Expansion expansion{from, to, numbers, source, first};
  return expansion.expand(v, 0);
}
