// Constant folding of the instruction lists (see molecule_fold.h).
#include "nlp/molecule_fold.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_expand.h"
#include "nlp/linearz_write.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// Rewrites the code of both instruction lists so that constant sub-expressions shrink to single
// number pushes. fold_list saves a copy of a list, empties its code and sends the rows through
// RowFolder, which reads the copy and appends to the list. The operand stack follows the appended
// code: a slot holds where an operand's code starts and whether it blocks folding. When no operand
// of an operator blocks it, the code from the first operand on is run and replaced by its value. A
// failing row ends the pass, and the saved copy goes back.
constexpr int kDomainFault = 11;  // the interpreter's value went through a domain fault
constexpr double kPi = 3.141592653589793;

// Reads `old_` and appends to `to_`; the two must not share an array. Folded code can be longer
// than its source: a vector push of five operands takes 7 words and becomes five two-word pushes,
// 10 words, so writes could overtake reads.
class RowFolder {
 public:
  RowFolder(SolverModel *model, int list, const int32_t *old, OperandStack *stack)
      : model_(model),
        c_(model->nlp_code),
        to_(c_->lists[list]),
        list_(list),
        old_(old),
        stack_(stack) {}

  int fold(int32_t begin, int32_t end) {
    stack_->top = -1;
    int rc = 0;
    for (int32_t pc = begin; pc < end && rc == 0;) {
      const int32_t words = linearz_instruction_words(old_, pc, end);
      rc = step(pc, end);
      pc += words;
    }
    if (rc != 0 && rc != ZKERR_OUT_OF_MEMORY && stack_->top != 0)
      return ZKERR_INSTRUCT_SYNTAX_ERROR;
    return rc;
  }

 private:
  int step(int32_t pc, int32_t end) {
    const int32_t op = old_[pc];
    if (op == EP_NO_OP || op == EP_USRCOD) return 0;
    if (!loadnlp_opcode_info(op)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    if (linearz_is_vector_push(op)) return vector_push(pc, end);
    switch (op) {
      case EP_PUSH_VAR:
        if (pc + 1 >= end) return ZKERR_INSTRUCT_SYNTAX_ERROR;
        return variable(EP_PUSH_VAR, old_[pc + 1]);
      case EP_PUSH_NUM:
      case EP_PUSH_STR:
      case EP_PUSH_SVAR:
        if (pc + 1 >= end) return ZKERR_INSTRUCT_SYNTAX_ERROR;
        // The code length is read before the push is appended, so the slot starts at the push
        // itself.
        stack_->push(to_->code_len, 0);
        return linearz_push_op(to_, op, old_[pc + 1]);
      case EP_PI:
        return constant(kPi);
      case EP_TRUE:
        return constant(1.0);
      case EP_FALSE:
        return constant(0.0);
      default:
        return operation(pc, end);
    }
  }

  int constant(double value) {
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&c_->numbers, value, &operand));
    stack_->push(to_->code_len, 0);
    return linearz_push_op(to_, EP_PUSH_NUM, operand);
  }

  // A variable push, or the number of a fixed variable. `scalar` is the push to write when the
  // variable is not fixed.
  int variable(int32_t scalar, int32_t j) {
    NlpVarTable &vars = c_->vars;
    if (j < 0 || j >= vars.count) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    if (!molecule_is_fixed(model_, j)) {
      stack_->push(to_->code_len, 1);
      return linearz_push_op(to_, scalar, j);
    }
    // The bounds of a fixed variable may still differ slightly, so neither one is preferred.
    const double mid = 0.5 * (vars.lower[j] + vars.upper[j]);
    if (vars.start) vars.start[j] = mid;
    return constant(mid);
  }

  int vector_push(int32_t pc, int32_t end) {
    const int32_t op = old_[pc];
    // The opcode and the count take two words, which leaves end - pc - 2 for operands: with pc 10
    // and end 15 the count may be at most 3.
    if (pc + 1 >= end || old_[pc + 1] < 0 || old_[pc + 1] > end - pc - 2)
      return ZKERR_INSTRUCT_SYNTAX_ERROR;
    for (int32_t k = 0; k < old_[pc + 1]; ++k) {
      const int32_t operand = old_[pc + 2 + k];
      if (op == EP_VPUSH_VAR) {
        ZK_CALL(variable(EP_PUSH_VAR, operand));
        continue;
      }
      // Flag 1 keeps an operator over these operands unfolded, numbers included. Fixed variables
      // of EP_VPUSH_VAR go through variable() instead and stay foldable.
      stack_->push(to_->code_len, 1);
      ZK_CALL(linearz_push_op(to_, op == EP_VPUSH_NUM ? EP_PUSH_NUM : EP_PUSH_STR, operand));
    }
    return 0;
  }

  int operation(int32_t pc, int32_t end) {
    const int32_t op = old_[pc];
    const int32_t words = linearz_takes_one_operand(op)    ? 2
                          : linearz_is_sumprod_vlookup(op) ? 3
                                                           : 1;
    if (pc + words > end) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    const int32_t k = linearz_operator_operands(old_, pc);
    if (k < 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    // Position of the operator before it is appended; it becomes the slot's start when the
    // operator takes no operands.
    const int32_t at = to_->code_len;
    ZK_CALL(linearz_append_code(old_, to_, pc, pc + words));
    if (k == 0) {
      stack_->push(at, 0);
    } else {
      // The k operand slots merge into the first, whose start still marks where the whole
      // sub-expression begins. With top 4 and k 3, slots 2 to 4 become slot 2.
      stack_->top -= k - 1;
      if (stack_->top < 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    }
    const int32_t first = stack_->top;
    bool dependent = false;
    // Slots above the lowered top still hold their flags, because the stack's vectors never
    // shrink.
    for (int32_t s = first; s < first + k; ++s) dependent |= stack_->flag[s] != 0;
    // Set before folding is tried: after a domain fault the slot keeps this 1, so enclosing
    // operators are not folded either. Only a successful fold clears it.
    stack_->flag[first] = 1;
    if (dependent) return 0;
    return fold_slot(first);
  }

  // The slot's code [start, code length) is constant: its value replaces it.
  int fold_slot(int32_t slot) {
    const int32_t from = stack_->start[slot];
    double value = 0;
    // Runs the words just appended to the list, so the operator must already be in place behind
    // its operands.
    const int rc = executenlp_run(model_, 1, list_, -1, 0, from, to_->code_len, c_->vars.start,
                                  nullptr, nullptr, &value, nullptr, nullptr, nullptr);
    // Without a value the code stays: it faults at evaluation as it did before.
    if (rc == kDomainFault) return 0;
    ZK_CALL(rc);
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&c_->numbers, value, &operand));
    // Cuts off the operands and the operator, then the push lands at `from`. For 2 + 3 at words 10
    // to 14, the length drops from 15 to 10 and ends at 12.
    to_->code_len = from;
    stack_->flag[slot] = 0;
    return linearz_push_op(to_, EP_PUSH_NUM, operand);
  }

  SolverModel *model_;
  NlpCode *c_;
  InstructionList *to_;
  int list_;
  const int32_t *old_;
  OperandStack *stack_;
};

// The row layout of a list, to put it back when its folding fails.
struct ListLayout {
  std::vector<int32_t> code, begin, end, len;
  int32_t num_blank;

  explicit ListLayout(const InstructionList *l)
      : code(l->code, l->code + l->code_len),
        begin(l->row_begin, l->row_begin + l->num_rows + 1),
        end(l->row_end, l->row_end + l->num_rows),
        len(l->row_len, l->row_len + l->num_rows),
        num_blank(l->num_blank) {}

  // The list's code array is at least as long as the saved code: the pass only grew it.
  void restore(InstructionList *l) const {
    std::copy(code.begin(), code.end(), l->code);
    l->code_len = static_cast<int32_t>(code.size());
    std::copy(begin.begin(), begin.end(), l->row_begin);
    std::copy(end.begin(), end.end(), l->row_end);
    std::copy(len.begin(), len.end(), l->row_len);
    l->num_blank = num_blank;
  }
};

int fold_list(SolverModel *model, int list, OperandStack *stack) {
  InstructionList *l = model->nlp_code->lists[list];
  if (!l) return 0;
  if (l->num_rows == 0) {
    l->code_len = 0;
    if (l->row_begin) l->row_begin[0] = 0;
    return 0;
  }
  // Taken before the code length is cleared, so a failed allocation here leaves the list
  // untouched.
  const ListLayout old(l);
  l->code_len = 0;
  int rc = 0;
  for (int32_t r = 0; r < l->num_rows && rc == 0; ++r) {
    const int32_t begin = old.begin[static_cast<size_t>(r)];
    const int32_t end = old.end[static_cast<size_t>(r)];
    l->row_begin[r] = l->code_len;
    rc = molecule_fold_row(model, list, old.code.data(), begin, end, stack);
    l->row_end[r] = l->code_len;
    l->row_len[r] = l->row_end[r] - l->row_begin[r];
  }
  if (rc != 0) {
    old.restore(l);
    return rc;
  }
  // row_begin has one entry more than there are rows; the last one marks the end of the code.
  l->row_begin[l->num_rows] = l->code_len;
  l->num_blank = 0;
  return 0;
}

}  // namespace

bool molecule_is_fixed(const SolverModel *model, int32_t j) {
  const NlpVarTable &vars = model->nlp_code->vars;
  return gopbbman_reldiff(2, vars.upper[j], vars.lower[j], model->nlp_params->gop_flttol) <=
         kMoleculeFixedWidth;
}

int molecule_fold_row(SolverModel *model, int list, const int32_t *old, int32_t begin, int32_t end,
                      OperandStack *stack) {
  // An allocation failure must become a return code here: an exception passing through fold_list
  // would skip its restore.
  try {
    RowFolder folder(model, list, old, stack);
    return folder.fold(begin, end);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int molecule_fold_constants(SolverModel *model) {
  if (!model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  try {
    // One stack serves both lists and keeps its grown size; fold() empties it at each row.
    OperandStack stack;
    ZK_CALL(fold_list(model, 0, &stack));
    return fold_list(model, 1, &stack);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}
