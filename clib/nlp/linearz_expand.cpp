// Product expansion of rows (see linearz_expand.h).
#include "nlp/linearz_expand.h"

#include <initializer_list>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// Operands of the product size rule: multiplied out when one operand has at most this many
// words, or both at most kSmallOperandWords.
constexpr int32_t kTinyOperandWords = 2;
// Sizes count source words: operands of 11 and 11 words are multiplied out, 12 and 2 as well
// through the tiny limit, but 12 and 3 are not.
constexpr int32_t kSmallOperandWords = 11;

}  // namespace

bool linearz_is_push(int32_t opcode) {
  switch (opcode) {
    case EP_PI:
    case EP_FALSE:
    case EP_TRUE:
    case EP_PUSH_NUM:
    case EP_PUSH_VAR:
    case EP_PUSH_STR:
    case EP_PUSH_SVAR:
      return true;
    default:
      return false;
  }
}

// The word at `at` must be a known opcode, since its information is used unchecked. A stated count
// below 1 is taken as 1, a table form with count 4 gives 9, and -1 marks a stack use with no
// operand count here, which the expansion reports as a syntax error.
int32_t linearz_operator_operands(const int32_t *code, int32_t at) {
  const OpcodeInfo *info = loadnlp_opcode_info(code[at]);
  switch (info->stack_use) {
    case StackUse::kFixed:
      return info->operands;
    case StackUse::kCounted:
      return code[at + 1] > 1 ? code[at + 1] : 1;
    case StackUse::kSumProd:
      return code[at + 1] * code[at + 2];
    case StackUse::kTable:
      return 2 * code[at + 1] + 1;
    case StackUse::kNoEffect:
      return 0;
    default:
      return -1;
  }
}

namespace {

// Evaluates a row symbolically: each stack slot stands for a sum of signed terms, and a term is a
// run of entries that mostly are positions in the work code. The terms of neighbouring slots are
// contiguous, so dropping the top index joins two sums without moving anything.
struct RowExpansion {
  TermModel *m;
  const SlotWriteContext &context;
  int flags;

  int32_t &top() { return m->stack.top; }

  int push(int32_t at) {
    ZK_CALL(linearz_add_term(&m->terms, &m->code, kTermSignPlus));
    ZK_CALL(linearz_add_term_entry(&m->code, at));
    return linearz_push_sum_slot(m, m->terms.last, at, 0);
  }

  // Subtraction and negation are sign changes on terms. For a - (b - c) the top slot holds +b and
  // -c, flips to -b and +c, and joining it to a gives a - b + c.
  void flip_top() {
    const int32_t end = linearz_slot_end(&m->stack, &m->terms, top());
    for (int32_t k = m->stack.first_term[top()]; k < end; ++k) m->terms.sign[k] ^= 1;
  }

  // The top `count` slots become one slot of one plus term, whose entries start after `cut`.
  void merge_into_one_term(int32_t count, int32_t cut) {
    // The entries themselves are left alone; the callers decide what stands after `cut`. Terms
    // above the surviving one are discarded by moving terms.last back.
    const int32_t slot = top() - count + 1;
    const int32_t term = m->stack.first_term[slot];
    m->terms.last = term;
    m->terms.first[term] = cut + 1;
    m->terms.sign[term] = kTermSignPlus;
    top() = slot;
  }

  // The operator at `at` with `count` operands as one factor of its own code, operands
  // unexpanded.
  int opaque(int32_t at, int32_t count) {
    // Throws away the entries built for the operands and lists their source instructions again.
    // For (x + y) * z with pushes at 0, 2 and 5, the sum at 4 and the product at 7, the factor's
    // entries are 0, 2, 4, 5, 7.
    const int32_t slot = top() - count + 1;
    const int32_t cut = m->terms.first[m->stack.first_term[slot]] - 1;
    const int32_t from = m->origin.start[slot];
    merge_into_one_term(count, cut);
    m->code.last = cut;
    const int32_t end = at + linearz_instruction_words(m->work.words, at, m->work.count);
    for (int32_t p = from; p < end; p += linearz_instruction_words(m->work.words, p, end))
      if (m->work.words[p] != EP_NO_OP) ZK_CALL(linearz_add_term_entry(&m->code, p));
    return 0;
  }

  // The operator at `at` with `count` operands: its operands written as expanded sums, then the
  // operator, as one factor.
  int function(int32_t at, int32_t count) {
    // An operator without operands has no slot to merge and becomes a new term like a push.
    if (count == 0) return push(at);
    const int32_t slot = top() - count + 1;
    const int32_t cut = m->terms.first[m->stack.first_term[slot]] - 1;
    ZK_CALL(linearz_write_slot_terms(m, context, cut, count, kSlotWriteMerge, nullptr));
    merge_into_one_term(count, cut);
    return linearz_add_term_entry(&m->code, at);
  }

  // Measures both operands in source words, the right one ending at the operator. A power
  // instruction just before the left operand or just before the operator lifts the size limit.
  bool small_product(int32_t at) const {
    const int32_t left = m->origin.start[m->stack.top - 1], right = m->origin.start[m->stack.top];
    const int32_t a = right - left, b = at - right;
    const int32_t *w = m->work.words;
    if ((left > 0 && w[left - 1] == EP_POWER) || (at > 0 && w[at - 1] == EP_POWER)) return true;
    return a <= kTinyOperandWords || b <= kTinyOperandWords ||
           (a <= kSmallOperandWords && b <= kSmallOperandWords);
  }

  int multiply_out() {
    const int32_t left = top() - 1;
    // Both operands are copied aside first, because the new terms are written over the place where
    // the old ones stood.
    ZK_CALL(linearz_copy_slot_terms(m, top(), 1));
    ZK_CALL(linearz_copy_slot_terms(m, left, 0));
    const int32_t first = m->stack.first_term[left];
    m->code.last = m->terms.first[first] - 1;
    m->terms.last = first - 1;
    for (int32_t l = 0; l <= m->operand_terms[0].last; ++l) {
      for (int32_t r = 0; r <= m->operand_terms[1].last; ++r) {
        // Signs add modulo 2, so two minus terms give a plus. For (a - b) * (c + d) the loops
        // produce +ac, +ad, -bc, -bd in that order.
        const int32_t sign = (m->operand_terms[0].sign[l] + m->operand_terms[1].sign[r]) % 2;
        ZK_CALL(linearz_add_term(&m->terms, &m->code, sign));
        ZK_CALL(linearz_multiply_terms(m, context, l, r));
      }
    }
    // The left slot's first term index is unchanged, so it now spans all the new terms.
    --top();
    return 0;
  }

  int product(int32_t at) {
    if (top() < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    // Without kExpandProducts the product stays one opaque factor; with the small-products flag
    // the size rule decides.
    bool expand = (flags & kExpandProducts) != 0;
    if (expand && (flags & kExpandSmallProducts)) expand = small_product(at);
    return expand ? multiply_out() : opaque(at, 2);
  }

  int step(int32_t at) {
    const int32_t opcode = m->work.words[at];
    if (linearz_is_push(opcode)) return push(at);
    if (linearz_is_vector_push(opcode)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    // With products expanded, a negation flips signs regardless of kExpandNegateAsFunction; that
    // flag takes effect when products are kept.
    const bool negate_flips =
        (flags & kExpandProducts) != 0 || (flags & kExpandNegateAsFunction) == 0;
    switch (opcode) {
      case EP_POSATE:
      case EP_USRCOD:
        // Neither instruction adds an entry of its own, so it vanishes from an expanded sum, but
        // an opaque factor spanning it still copies it. EP_USRCOD is accepted even before the
        // first operand.
        return top() >= 0 || opcode == EP_USRCOD ? 0 : ZKERR_INSTRUCT_SYNTAX_ERROR;
      case EP_PLUS:
      case EP_MINUS:
        if (top() < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
        if (opcode == EP_MINUS) flip_top();
        --top();
        return 0;
      case EP_MULTIPLY:
        return product(at);
      case EP_NEGATE:
        if (negate_flips) {
          if (top() < 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
          flip_top();
          return 0;
        }
        break;
      default:
        break;
    }
    const int32_t count = linearz_operator_operands(m->work.words, at);
    // Checked before either branch, as both compute the deepest operand slot from `count` and
    // would index below the stack otherwise.
    if (count < 0 || count > top() + 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    return (flags & kExpandOpaqueOperators) && count > 0 ? opaque(at, count) : function(at, count);
  }

  int walk(int32_t begin, int32_t end) {
    for (int32_t at = begin; at < end;) {
      // Positions from the list's row index the work code here, so the work code must hold the row
      // at the same positions as the list.
      const int32_t word = m->work.words[at];
      if (word == EP_NO_OP) {
        ++at;
        continue;
      }
      if (word < kFirstOpcode || word > kLastOpcode) return ZKERR_INSTRUCT_SYNTAX_ERROR;
      ZK_CALL(step(at));
      at += linearz_instruction_words(m->work.words, at, end);
    }
    return 0;
  }
};

// A factor of `code` from entry `e` (up to the next factor end or `end`): its last entry.
int32_t factor_end(const TermCode &code, int32_t e, int32_t end) {
  while (e + 1 < end && code.entries[e + 1] != kTermFactorEnd) ++e;
  return e;
}

// The end mark is written after the last factor too, so the next factor can be appended without
// looking back.
int append_factor(TermCode *to, const TermCode &from, int32_t first, int32_t last) {
  for (int32_t e = first; e <= last; ++e) ZK_CALL(linearz_add_term_entry(to, from.entries[e]));
  return linearz_add_term_entry(to, kTermFactorEnd);
}

// The factors of a term in the three classes of a product.
enum FactorClass { kVariableFactor, kOpaqueFactor, kConstantFactor };

// A factor of several entries, such as ln(x), is opaque, and so is a single negative entry, which
// is no position in the work code. Any other single entry except a variable push ranks as
// constant.
FactorClass classify(const WorkCode &work, const TermCode &code, int32_t first, int32_t last) {
  if (first != last) return kOpaqueFactor;
  const int32_t entry = code.entries[first];
  if (entry < 0) return kOpaqueFactor;
  return work.words[entry] == EP_PUSH_VAR ? kVariableFactor : kConstantFactor;
}

// Holds a reference, not a copy, so the term code it names must outlive it; `end` is exclusive.
struct FactorList {
  const TermCode &code;
  int32_t begin, end;
};

// Reads the copies made by multiply_out, which lets linearz_multiply_terms append to the model's
// own code while it reads both factors' sources.
FactorList operand_term(const TermModel &m, int k, int32_t term) {
  const TermTable &terms = m.operand_terms[k];
  const TermCode &code = m.operand_code[k];
  return {code, terms.first[term], linearz_term_end(&terms, &code, term)};
}

// The next factor of class `kind` of `list` at or after entry *e; false when there is none.
bool next_factor(const WorkCode &work, const FactorList &list, FactorClass kind, int32_t *e,
                 int32_t *last) {
  // Skips end marks and factors of other classes. On success *e and *last bound the factor, and
  // the caller resumes at *last + 1.
  for (; *e < list.end; ++*e) {
    if (list.code.entries[*e] == kTermFactorEnd) continue;
    *last = factor_end(list.code, *e, list.end);
    if (classify(work, list.code, *e, *last) == kind) return true;
    *e = *last;
  }
  return false;
}

// Valid for a variable factor, where the word after the push is the variable's index.
int32_t pushed_variable(const WorkCode &work, const FactorList &list, int32_t e) {
  return work.words[list.code.entries[e] + 1];
}

}  // namespace

// Appends to the term the caller has just opened, in a fixed order: variables, then opaque
// factors, then constants. Operands whose variables are in index order give a product in index
// order, so x * y and y * x come out with their variables alike.
int linearz_multiply_terms(TermModel *model, const SlotWriteContext &context, int32_t left,
                           int32_t right) {
  const WorkCode &work = model->work;
  TermCode *out = &model->code;
  const int32_t entry_count = out->last;
  const FactorList lists[2] = {operand_term(*model, 0, left), operand_term(*model, 1, right)};
  // Variables, merged by index (the right term's first on equal indices).
  int32_t e[2] = {lists[0].begin, lists[1].begin}, last[2] = {0, 0};
  bool more[2] = {next_factor(work, lists[0], kVariableFactor, &e[0], &last[0]),
                  next_factor(work, lists[1], kVariableFactor, &e[1], &last[1])};
  // A two-way merge: variables 2, 5 on the left and 3, 5 on the right come out as 2, 3, 5, 5, the
  // first 5 being the right term's.
  while (more[0] || more[1]) {
    const int k = !more[0] || (more[1] && pushed_variable(work, lists[1], e[1]) <=
                                              pushed_variable(work, lists[0], e[0]))
                      ? 1
                      : 0;
    ZK_CALL(append_factor(out, lists[k].code, e[k], last[k]));
    e[k] = last[k] + 1;
    more[k] = next_factor(work, lists[k], kVariableFactor, &e[k], &last[k]);
  }
  for (FactorClass kind : {kOpaqueFactor, kConstantFactor}) {
    for (const FactorList &list : lists) {
      for (int32_t f = list.begin, f_last = 0; next_factor(work, list, kind, &f, &f_last);
           f = f_last + 1) {
        const int32_t at = list.code.entries[f];
        if (kind == kConstantFactor && work.words[at] == EP_PUSH_NUM &&
            linearz_table_number(context.numbers, context.constants, work.words[at + 1]) == 0.0) {
          // A literal zero factor makes the product zero, so everything appended for this term is
          // dropped and the zero stays as its sole factor. The term itself remains, with its sign.
          out->last = entry_count;
          return append_factor(out, list.code, f, f_last);
        }
        ZK_CALL(append_factor(out, list.code, f, f_last));
      }
    }
  }
  return 0;
}

int linearz_expand_row(TermModel *model, const SlotWriteContext &context, InstructionList *list,
                       int32_t row, int flags) {
  if ((flags & kExpandSmallProducts) != 0) flags |= kExpandProducts;
  linearz_reset_terms(model);
  RowExpansion expansion{model, context, flags};
  ZK_CALL(expansion.walk(list->row_begin[row], list->row_end[row]));
  const int32_t begin = list->code_len;
  // More than one slot left means the words do not form a single expression. An empty stack is
  // allowed and gives a row of length 0.
  if (model->stack.top > 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  if (model->stack.top == 0) {
    // The tail of the work code serves as scratch space: the expanded row is written there,
    // appended to the list, and the count is set back so the next row reuses the space.
    const int32_t from = model->work.count;
    ZK_CALL(
        linearz_write_slot_terms(model, context, model->code.last, 1, kSlotWriteMerge, nullptr));
    ZK_CALL(linearz_append_code(model->work.words, list, from, model->work.count));
    model->work.count = from;
  }
  // The row moves to its new words after the steps that can fail, so on an error it still points
  // at the old ones. Its former words stay behind in the list as a gap that no row covers.
  list->row_begin[row] = begin;
  list->row_end[row] = list->code_len;
  list->row_len[row] = list->code_len - begin;
  return 0;
}
