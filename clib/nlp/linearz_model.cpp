// The model linearization driver (see linearz_model.h).
#include "nlp/linearz_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/code_snapshot.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_expand.h"
#include "nlp/linearz_ops.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// Models with fewer variables are linearized under the default setting.
constexpr int32_t kSmallModelVars = 13;

// ---- The row scan.

struct ScanSlot {
  int32_t start;
  int32_t kind;
};

// Mode 1 asks only whether the variable is binary: 1 for 'B', 0 for the rest. In the other modes
// every variable gets a nonzero class, 1 for continuous and 2 for any other type, so 0 is left for
// constants. An index outside the table counts as continuous.
int32_t scan_class(const NlpVarTable *vars, int mode, int32_t j) {
  const char type = j >= 0 && j < vars->count ? vars->types[j] : 'C';
  if (mode == 1) return type == 'B' ? 1 : 0;
  return type == 'C' ? 1 : 2;
}

// The last word of [from, to) that is not blank, -1 for none.
int32_t last_word(const int32_t *code, int32_t from, int32_t to) {
  // Stepping by whole instructions keeps an operand word, such as a variable index, from being
  // taken for an opcode. The result is the position of the last opcode, not of its last operand
  // word.
  int32_t last = -1;
  for (int32_t at = from; at < to; at += linearz_instruction_words(code, at, to))
    if (code[at] != EP_NO_OP) last = at;
  return last;
}

// An operand [from, to) that is a sum: at least three words up to its last operator, EP_PLUS or
// EP_MINUS.
bool is_sum(const int32_t *code, int32_t from, int32_t to) {
  // For x + y the code is a push of x at 0, a push of y at 2 and EP_PLUS at 4, so last - from + 1
  // is 5 and the operand is a sum. A negated sum ends in EP_NEGATE and does not count as one.
  const int32_t last = last_word(code, from, to);
  return last >= 0 && last - from + 1 >= 3 && (code[last] == EP_PLUS || code[last] == EP_MINUS);
}

}  // namespace

// Runs the postfix code on a stack without computing values: each slot keeps where its code starts
// and the class of what it holds. The classes live in origin.second, which the row walk later
// reuses for its own counts, so nothing survives in `work` from one row to the next.
int linearz_scan_row(const int32_t *code, int32_t begin, int32_t end, int mode,
                     const NlpVarTable *vars, TermModel *work, int *flags) {
  *flags = 0;
  SlotOrigin &slots = work->origin;
  int32_t &top = work->stack.top;
  top = -1;
  for (int32_t at = begin; at < end; at += linearz_instruction_words(code, at, end)) {
    const int32_t word = code[at];
    if (word == EP_NO_OP) continue;
    if (word < kFirstOpcode || word > kLastOpcode) {
      *flags = 0;
      return 0;
    }
    if (linearz_is_push(word)) {
      const int32_t kind = word == EP_PUSH_VAR ? scan_class(vars, mode, code[at + 1]) : 0;
      ZK_CALL(linearz_push_sum_slot(work, 0, at, kind));
      continue;
    }
    // Each number of the vector gets a slot of its own, starting at its operand word, so that a
    // later operator finds as many operands as it pops.
    if (linearz_is_vector_push(word)) {
      for (int32_t k = 0; k < code[at + 1]; ++k)
        ZK_CALL(linearz_push_sum_slot(work, 0, at + 2 + k, 0));
      continue;
    }
    // These leave the stack height and the class as they are. EP_USRCOD has to be caught here
    // because its operand count is 0, which the check below takes for a malformed row.
    if (word == EP_POSATE || word == EP_NEGATE || word == EP_USRCOD) continue;
    const int32_t count = linearz_operator_operands(code, at);
    if (count < 1 || count > top + 1) return 0;  // a malformed row: nothing to expand
    if (word == EP_PLUS || word == EP_MINUS || word == EP_MULTIPLY) {
      // Operands lie side by side in postfix code, so the left one ends where the right one starts
      // and the right one ends at the operator. For b * (x + y) with b binary, the starts are 0
      // and 2, EP_PLUS is at 6 and EP_MULTIPLY at 7: the range [2, 7) is a sum, and in mode 1 the
      // class of b alone is enough to flag the row.
      const int32_t a = slots.second[top - 1], b = slots.second[top];
      if (word == EP_MULTIPLY && *flags == 0 && (mode == 1 ? a || b : a && b) &&
          (is_sum(code, slots.start[top - 1], slots.start[top]) ||
           is_sum(code, slots.start[top], at)))
        *flags = kScanExpand;
      // The merged slot keeps the start of the left operand and so spans the code of both.
      --top;
      slots.second[top] = std::max(a, b);
      continue;
    }
    // Any other operator over a classed operand gives class 3. As 3 outranks 1 and 2 in the
    // maximum taken above, a row containing such an operator cannot end with class 2 and pass for
    // an integer sum.
    const int32_t lowest = top - count + 1;
    int32_t any = 0;
    for (int32_t s = lowest; s <= top; ++s) any |= slots.second[s];
    top = lowest;
    slots.second[top] = any ? 3 : 0;
  }
  if (mode == 0 && top == 0 && slots.second[0] == 2) *flags |= kScanIntegerSum;
  return 0;
}

namespace {

// ---- The operator walk of one row.

class RowWalk {
 public:
  RowWalk(SolverModel *model, int list, int32_t row, TermModel *work, int mode)
      : model_(model), list_(list), row_(row), work_(work), mode_(mode) {}

  // Visits the row's operators in postfix order, so operands are already linearized when their
  // operator is reached. A row that does not leave exactly one value, an empty one included, is a
  // syntax error. Code may have been rewritten by then; undoing that is left to linearize_copies.
  int run() {
    top() = -1;
    // The row's end is read afresh: the constraint list's arrays move as rows are appended.
    for (int32_t at = list()->row_begin[row_]; at < list()->row_end[row_];) {
      const int32_t word = list()->code[at];
      if (word != EP_NO_OP) {
        // The scan accepts vector pushes, but the walk has no slot handling for them and rejects
        // the row.
        if (word < kFirstOpcode || word > kLastOpcode || linearz_is_vector_push(word))
          return ZKERR_INSTRUCT_SYNTAX_ERROR;
        ZK_CALL(step(at, word));
      }
      // The length is taken after the step, from the code as the step left it, and through list()
      // again because the arrays may have moved.
      at += linearz_instruction_words(list()->code, at, list()->row_end[row_]);
    }
    return top() == 0 ? 0 : ZKERR_INSTRUCT_SYNTAX_ERROR;
  }

 private:
  InstructionList *list() const { return model_->nlp_code->lists[list_]; }
  int32_t &top() { return work_->stack.top; }
  // Counts the variable pushes under a slot; 0 makes the walk treat the slot as constant. A slot
  // whose operator has been linearized away is set to 1, since it then stands for a variable
  // result.
  int32_t &count(int32_t slot) { return work_->origin.second[slot]; }
  // The site carries pointers to the slot origins and the stack top, not copies, so a linearizing
  // function can move the walk's own stack. Where no pop follows such a call (relations, minimum
  // and maximum, and/or, EP_IF), the walk relies on the function having lowered the top itself.
  OperatorSite site(int32_t at) {
    return {model_, list_, row_, at, &work_->origin, &work_->stack.top};
  }
  bool logic() const { return mode_ == kLinearizeLogic; }

  // The top `n` slots become the lowest of them, with the sum of their counts when `add`.
  void pop(int32_t n, bool add) {
    // The lowest slot keeps its start, so it now covers the code of all n operands. With counts 1,
    // 0, 2 the result is 3 when adding and 1 otherwise.
    const int32_t lowest = top() - n + 1;
    int32_t sum = 0;
    for (int32_t s = lowest; s <= top(); ++s) sum += count(s);
    top() = lowest;
    if (add) count(lowest) = sum;
  }
  // Rejects operand counts of 0 and -1 as well as an operator that would pop more slots than the
  // stack holds.
  bool needs(int32_t operands) const { return operands >= 1 && operands <= work_->stack.top + 1; }
  int32_t counts(int32_t n) {
    int32_t sum = 0;
    for (int32_t s = top() - n + 1; s <= top(); ++s) sum += count(s);
    return sum;
  }

  // The opcode is read again before each stage because the stage before may have replaced the
  // multiplication. The stack is popped here in every case, whatever became of the operator.
  int product(int32_t at) {
    if (list_ == 1) ZK_CALL(linearz_lin_complementarity(site(at)));
    if (list()->code[at] == EP_MULTIPLY) ZK_CALL(linearz_order_factor_chain(site(at)));
    if (list()->code[at] == EP_MULTIPLY) ZK_CALL(linearz_lin_binary_product(site(at)));
    pop(2, true);
    return 0;
  }

  // A comparison or equality: linearized in the logic mode when an operand depends on a
  // variable; otherwise one operand goes and the other keeps its count.
  int relation(int32_t at, int (*linearize)(const OperatorSite &)) {
    if (logic() && (count(top() - 1) || count(top()))) {
      ZK_CALL(linearize(site(at)));
      count(top()) = 1;
    } else {
      pop(2, false);
    }
    return 0;
  }

  int and_or(int32_t at, int32_t n, bool conjunction) {
    // A single operand is left as it stands: there is nothing to combine it with.
    if (!logic() || n < 2) {
      pop(n, false);
      return 0;
    }
    // With no variable below any operand the operator is constant and stays in the code as it is.
    const int32_t sum = counts(n);
    if (sum == 0) {
      pop(n, false);
      count(top()) = 0;
      return 0;
    }
    // The operands are combined in pairs from here on, so the count word of the vector form no
    // longer holds and is blanked first.
    if (list()->code[at] == EP_VAND || list()->code[at] == EP_VOR)
      linearz_blank_code(list(), at + 1, at + 2);
    // The last two operands first, then each result with the operand below it.
    for (int32_t k = 0; k < n - 1; ++k) {
      // Each call is expected to lower the top by one. With operands starting at 0, 2 and 4 and
      // the operator at 6, the first pair is closed at 6; the top is then 1, so the second is
      // closed at start[2] = 4, where the former last operand began.
      const int32_t end = k == 0 ? at : work_->origin.start[top() + 1];
      ZK_CALL(linearz_lin_and_or(site(end), conjunction));
    }
    count(top()) = 1;
    return 0;
  }

  // An EP_IF whose condition holds no variable is decided at the start point: the remaining
  // slot counts as the branch the condition picks.
  int constant_if() {
    // The slots are condition, first branch, second branch. Only the condition's code, up to the
    // start of the first branch, is run. A NaN picks the first branch, like any nonzero value. The
    // code itself is not changed: the choice only decides which count the slot carries on.
    const int32_t c = top() - 2;
    const int32_t begin = work_->origin.start[c], end = work_->origin.start[c + 1];
    double value = 0;
    const LoadedForEvaluation loaded(model_);
    ZK_CALL(executenlp_run(model_, 1, list_, -1, 0, begin, end, model_->nlp_code->vars.start,
                           nullptr, nullptr, &value, nullptr, nullptr, nullptr));
    const int32_t branch = value != 0 || std::isnan(value) ? count(c + 1) : count(c + 2);
    top() = c;
    count(c) = branch;
    return 0;
  }

  int step(int32_t at, int32_t word) {
    if (linearz_is_push(word)) {
      const int32_t is_var = word == EP_PUSH_VAR ? 1 : 0;
      return linearz_push_sum_slot(work_, 0, at, is_var);
    }
    // Has to come before the operand check, which would reject its count of 0.
    if (word == EP_USRCOD) return 0;
    const int32_t n = linearz_operator_operands(list()->code, at);
    if (!needs(n)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    switch (word) {
      case EP_MULTIPLY:
        return product(at);
      case EP_POWER:
        ZK_CALL(linearz_lin_binary_power(site(at)));
        pop(2, true);
        return 0;
      case EP_ABS:
        // A unary operator works on its slot in place, so the count stays and nothing is popped.
        if (count(top())) ZK_CALL(linearz_lin_abs(site(at)));
        return 0;
      case EP_MIN:
      case EP_MAX:
        // Minimum and maximum are linearized in every mode, unlike the comparisons and logical
        // operators below, which need the logic mode.
        if (counts(n)) {
          ZK_CALL(linearz_lin_min_max(site(at), word == EP_MIN));
          count(top()) = 1;
        } else {
          pop(n, false);
          count(top()) = 0;
        }
        return 0;
      case EP_EQUAL:
      case EP_NOT_EQUAL:
        return relation(at, linearz_lin_equal);
      case EP_LTOREQ:
      case EP_GTOREQ:
      case EP_LTHAN:
      case EP_GTHAN:
        return relation(at, linearz_lin_compare);
      case EP_AND:
      case EP_OR:
      case EP_VAND:
      case EP_VOR:
        return and_or(at, n, word == EP_AND || word == EP_VAND);
      case EP_NOT:
        if (logic() && count(top())) ZK_CALL(linearz_lin_not(site(at)));
        return 0;
      case EP_SIGN:
        if (logic() && count(top())) ZK_CALL(linearz_lin_sign(site(at)));
        return 0;
      case EP_FLOOR:
        if (logic() && count(top())) ZK_CALL(linearz_lin_floor(site(at)));
        return 0;
      case EP_IF:
        if (!logic()) {
          pop(3, false);
        } else if (count(top() - 2)) {
          ZK_CALL(linearz_lin_if(site(at)));
          count(top()) = 1;
        } else {
          ZK_CALL(constant_if());
        }
        return 0;
      // Operators without a linear form stay in the code, but their counts are added up so that an
      // enclosing operator such as EP_ABS still sees that its operand depends on a variable.
      default:
        pop(n, true);
        return 0;
    }
  }

  SolverModel *model_;
  int list_;
  int32_t row_;
  TermModel *work_;
  int mode_;
};

// ---- The stages.

// Rebuilds the list row by row: the rows the scan flags are expanded, the others copied.
int expand_products(NlpCode *c, int program, TermModel *work) {
  InstructionList *list = c->lists[program];
  // The old code must be copied out before the length is reset, because the new rows are written
  // over it from position 0.
  ZK_CALL(linearz_load_work_code(work, list));
  list->code_len = 0;
  const SlotWriteContext context{&c->numbers, c->constants, &c->vars, nullptr};
  for (int32_t i = 0; i < list->num_rows; ++i) {
    int flags = 0;
    // Taken before the row is rewritten, since both the expansion and the copy set new bounds for
    // it.
    const int32_t begin = list->row_begin[i], end = list->row_end[i];
    // In mode 1 the scan can set no flag but kScanExpand, so a nonzero value can be handed on
    // directly as the expansion flags. Linear rows are not scanned, only copied.
    if (list->row_kind[i] != kRowKindLinear)
      ZK_CALL(linearz_scan_row(work->work.words, begin, end, 1, &c->vars, work, &flags));
    if (flags) {
      ZK_CALL(linearz_expand_row(work, context, list, i, flags));
      continue;
    }
    ZK_CALL(linearz_copy_work_row(work, list, i));
  }
  // The entry after the last row marks the end of the code and has to follow the new length.
  list->row_begin[list->num_rows] = list->code_len;
  return 0;
}

// Room in the model's linearization list `k` for `more` further rows.
int reserve_record(SolverModel *model, int k, int32_t more) {
  // The extra element keeps the request above zero even for an empty list. With 2 rows recorded
  // and 5 more possible, 8 ints are reserved. The model takes the new pointer only after success.
  int32_t *array = model->linearz_arrays[k];
  if (!array) model->linearz_counts[k] = 0;  // released with the model's earlier lists
  if (mem_realloc_ints(&array, static_cast<uint64_t>(model->linearz_counts[k]) + more + 1, nullptr,
                       0))
    return ZKERR_OUT_OF_MEMORY;
  model->linearz_arrays[k] = array;
  return 0;
}

// Walks the nonlinear rows of list `program` below `rows`, recording those that added rows.
int walk_rows(SolverModel *model, int program, int32_t rows, TermModel *work, int mode) {
  // Added rows go to the constraint list even when an objective is walked, so its row count before
  // and after tells whether row i added any. Each row is recorded at most once, which is why one
  // reserved entry per row suffices.
  NlpCode *c = model->nlp_code;
  for (int32_t i = 0; i < rows; ++i) {
    if (c->lists[program]->row_kind[i] == kRowKindLinear) continue;
    const int32_t before = c->lists[1]->num_rows;
    ZK_CALL(RowWalk(model, program, i, work, mode).run());
    for (int32_t r = before; r < c->lists[1]->num_rows; ++r) {
      c->lists[1]->row_origin[r] = 0;
      c->lists[1]->row_nonlinear[r] = 0;
      c->lists[1]->row_rhs[r] = 0;
    }
    if (c->lists[1]->num_rows > before)
      model->linearz_arrays[program][model->linearz_counts[program]++] = i;
  }
  return 0;
}

int linearize(SolverModel *model, int mode, TermModel *work) {
  NlpCode *c = model->nlp_code;
  ZK_CALL(expand_products(c, 0, work));
  ZK_CALL(expand_products(c, 1, work));
  // The row counts are fixed before the walks: constraints appended while linearizing objectives
  // or constraints are not walked themselves.
  const int32_t objectives = c->lists[0]->num_rows, constraints = c->lists[1]->num_rows;
  ZK_CALL(reserve_record(model, 0, objectives));
  ZK_CALL(reserve_record(model, 1, constraints));
  // Read only after reserve_record, which may reset the counts to 0.
  const int32_t recorded[2] = {model->linearz_counts[0], model->linearz_counts[1]};
  ZK_CALL(walk_rows(model, 0, objectives, work, mode));
  ZK_CALL(walk_rows(model, 1, constraints, work, mode));
  // A list is compacted only if one of its own rows was recorded; constraints added on behalf of
  // an objective do not trigger it for the constraint list.
  if (model->linearz_counts[0] > recorded[0]) ZK_CALL(linearz_compact_list(c->lists[0]));
  if (model->linearz_counts[1] > recorded[1]) ZK_CALL(linearz_compact_list(c->lists[1]));
  return 0;
}

// The linearization on copies of the lists and tables: the copies replace the originals when it
// succeeds, and the originals stay when it fails.
int linearize_copies(SolverModel *model, int mode) {
  NlpCode *c = model->nlp_code;
  CodeSnapshot kept{};
  TermModel work{};
  int rc = linearz_make_term_model(linearz_longest_row(c), c->lists[1]->code_len, &work);
  if (!rc) rc = code_snapshot_take(c, &kept);
  const int32_t counts[2] = {model->linearz_counts[0], model->linearz_counts[1]};
  if (!rc) {
    rc = linearize(model, mode, &work);
    if (rc) {
      // The snapshot covers the NLP code only, so the model's record counts are put back
      // separately.
      code_snapshot_restore(c, &kept);
      model->linearz_counts[0] = counts[0];
      model->linearz_counts[1] = counts[1];
    }
  }
  // Reached on every path, including a failed allocation, which is why both structures start out
  // zeroed.
  linearz_free_term_model(&work);
  code_snapshot_release(&kept);
  return rc;
}

}  // namespace

int ZKlinearizeModel(SolverModel *model, int mode) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  return linearize_copies(model, mode);
}

// Whatever lies beyond the model's own rows and variables counts as added. With 3 own rows of 7
// and 10 own variables of 15, the answer is 4 rows and 5 columns, and the integer count looks at
// variables 10 to 14. A valid model without loaded instructions reports zeros rather than an
// error, and any output pointer may be null.
extern "C" ZK_API int ZKgetLinearizationCounts(SolverModel *model, int *rows, int *columns,
                                               int *integers) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  int32_t added[3] = {0, 0, 0};
  const NlpCode *c = model->nlp_code;
  if (model->instr_loaded && c) {
    const InstructionList *cons = c->lists[1];
    added[0] = std::max(cons->num_rows - cons->own_rows, 0);
    added[1] = std::max(c->vars.count - cons->own_vars, 0);
    for (int32_t j = std::max(cons->own_vars, 0); j < c->vars.count; ++j)
      added[2] += linearz_is_int_type(c->vars.types[j]);
  }
  if (rows) *rows = added[0];
  if (columns) *columns = added[1];
  if (integers) *integers = added[2];
  return 0;
}

// Setting 0 decides by size: 12 variables give the logic mode, 13 give mode 0. Setting 1 gives
// mode 0 at any size, and from 2 upwards the mode is the setting less one, capped at the logic
// mode. When the parameter cannot be read, *mode is left untouched.
int linearz_load_mode(SolverModel *model, int32_t num_vars, int *mode) {
  int setting = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_LINEARZ, &setting));
  *mode = setting >= 2                                 ? std::min(setting - 1, kLinearizeLogic)
          : setting == 0 && num_vars < kSmallModelVars ? kLinearizeLogic
                                                       : 0;
  return 0;
}
