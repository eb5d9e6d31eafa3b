// The relaxation walker (see convexr_dispatch.h): the operand stack, the choice between merging
// operands and calling an operator's routine, the constant condition of EP_IF and the list of
// relaxed operators.
#include "nlp/convexr_dispatch.h"

#include <algorithm>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_code.h"

namespace {

// This is the capacity set by convexr_stack_init and also the restart size in Walk::grow when the
// capacity is 0, as it is after convexr_stack_free.
constexpr int32_t kStackStart = 100;

// When an operator is handed to its routine.
enum class CallRule : uint8_t {
  kNever,
  kBothAtSumLevel,  // EP_PLUS, EP_MINUS: both operands depend, level -1 only
  kBoth,            // EP_MULTIPLY: both operands depend
  kDivisor,         // EP_DIVIDE: the divisor depends
  kAny,             // any operand depends
  kCondition,       // EP_IF: the condition depends (a constant one chooses a branch)
  kAlways,          // EP_NORMPDF, EP_NORMCDF: every occurrence, at any nonzero level
};

struct OperatorRule {
  CallRule rule;
  bool recorded;  // noted in the relaxed-operator list at level 2 or more
};

// An opcode without a case here gets kNever, so its operands are only merged and no routine is
// looked up for it. A new nonlinear operator therefore needs a case here as well as a routine.
OperatorRule rule_of(int32_t op) {
  switch (op) {
    case EP_PLUS:
    case EP_MINUS:
      return {CallRule::kBothAtSumLevel, false};
    case EP_MULTIPLY:
      return {CallRule::kBoth, false};
    case EP_DIVIDE:
      return {CallRule::kDivisor, true};
    case EP_IF:
      return {CallRule::kCondition, true};
    case EP_NORMPDF:
    case EP_NORMCDF:
      return {CallRule::kAlways, false};
    case EP_POWER:
    case EP_EQUAL:
    case EP_NOT_EQUAL:
    case EP_LTOREQ:
    case EP_GTOREQ:
    case EP_LTHAN:
    case EP_GTHAN:
    case EP_ATAN2:
    case EP_LOGB:
    case EP_TRUNC:
    case EP_MOD:
    case EP_WRAP:
    case EP_FPA:
    case EP_FPL:
    case EP_PEL:
    case EP_PEB:
    case EP_PPS:
    case EP_AND:
    case EP_OR:
    case EP_VAND:
    case EP_VOR:
    case EP_MIN:
    case EP_MAX:
    case EP_NOT:
    case EP_PSN:
    case EP_PSL:
    case EP_NORMDENS:
    case EP_NORMSINV:
    case EP_SIGN:
    case EP_FLOOR:
    case EP_INT:
    case EP_ABS:
    case EP_EXP:
    case EP_SQRT:
    case EP_SQR:
    case EP_LOG:
    case EP_LN:
    case EP_LGM:
    case EP_LOGX:
    case EP_LNX:
    case EP_SIN:
    case EP_COS:
    case EP_TAN:
    case EP_ASIN:
    case EP_ACOS:
    case EP_ATAN:
    case EP_SINH:
    case EP_COSH:
    case EP_TANH:
    case EP_ASINH:
    case EP_ACOSH:
    case EP_ATANH:
      return {CallRule::kAny, true};
    default:
      return {CallRule::kNever, false};
  }
}

// The counted opcodes whose routine is given the count word's position.
bool passes_count_word(int32_t op) {
  return op == EP_MIN || op == EP_MAX || op == EP_VAND || op == EP_VOR;
}

// One walk over a code range. first_ keeps the top index at entry: the slots up to it belong to
// the caller and must not be consumed, and a complete expression ends with top_ at first_ + 1.
class Walk {
 public:
  Walk(SolverModel *model, int list, int32_t row, RelaxStack *stack, int32_t top, int level)
      : model_(model),
        list_(list),
        row_(row),
        stack_(stack),
        top_(top),
        first_(top),
        level_(level) {}

  // The range is held as indices and code() is read afresh at each step, so no code pointer is
  // kept across a routine that appends rows to the list being walked.
  int run(int32_t begin, int32_t end) {
    bool any = false;
    for (int32_t p = begin; p < end;) {
      const int32_t w = code()[p];
      if (w == EP_NO_OP) {
        ++p;
        continue;
      }
      const OpcodeInfo *info = loadnlp_opcode_info(w);
      if (!info) return ZKERR_INSTRUCT_SYNTAX_ERROR;
      any = true;
      // The length is taken before act, because a routine may overwrite this instruction with a
      // push or EP_NO_OP words and the step to the next one would then be wrong.
      const int32_t words = linearz_instruction_words(code(), p, end);
      ZK_CALL(act(w, *info, p, words));
      p += words;
    }
    // Two pushes without an operator end at first_ + 2 and are rejected, while a range of EP_NO_OP
    // words leaves any false and the stack unchanged.
    if (any && top_ != first_ + 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    return 0;
  }

 private:
  const int32_t *code() const { return model_->nlp_code->lists[list_]->code; }
  int32_t word(int32_t at) const { return code()[at]; }

  int push(int32_t start, int32_t dependence) {
    // Growing this early leaves at least one slot free above the new top: with capacity 100, a
    // push from top 97 fits, and one from top 98 first grows the stack to 200.
    if (stack_->capacity <= top_ + 2) ZK_CALL(grow());
    ++top_;
    stack_->code_start[top_] = start;
    stack_->dependence[top_] = dependence;
    return 0;
  }
  int grow() {
    const int32_t capacity = stack_->capacity > 0 ? 2 * stack_->capacity : kStackStart;
    ZK_CALL(mem_realloc_ints(&stack_->code_start, capacity, __FILE__, __LINE__));
    ZK_CALL(mem_realloc_ints(&stack_->dependence, capacity, __FILE__, __LINE__));
    // The capacity rises only after both arrays have grown, so it never promises slots that one of
    // them lacks when the second reallocation fails.
    stack_->capacity = capacity;
    return 0;
  }
  bool depends(int32_t slot) const { return stack_->dependence[slot] != 0; }
  RelaxRoutine routine_of(int32_t op) const {
    return stack_->routine_of ? stack_->routine_of(op) : convexr_routine_of(op);
  }
  bool any_depends(int32_t k) const {
    for (int32_t s = top_ - k + 1; s <= top_; ++s)
      if (depends(s)) return true;
    return false;
  }

  // The slots an opcode takes (0 for a push); -1 for the vector pushes, which push instead.
  int32_t operands(const OpcodeInfo &info, int32_t p) const {
    switch (info.stack_use) {
      case StackUse::kFixed:
        return info.operands;
      case StackUse::kCounted:
        return word(p + 1);
      case StackUse::kSumProd:
        // Both dimensions are in the code: 3 and 4 take 12 slots.
        return word(p + 1) * word(p + 2);
      case StackUse::kTable:
        // A count word of 3 takes 7 slots.
        return 2 * word(p + 1) + 1;
      case StackUse::kVectorPush:
        return -1;
      case StackUse::kNoEffect:
        return 0;
    }
    return 0;
  }

  int act(int32_t w, const OpcodeInfo &info, int32_t p, int32_t words) {
    if (info.stack_use == StackUse::kNoEffect) return 0;
    if (info.stack_use == StackUse::kVectorPush) {
      const int32_t count = words - 2;
      // Each element gets a slot of its own whose code start is the element's word inside this one
      // instruction: 5 words give 3 slots, starting at p + 2, p + 3 and p + 4.
      for (int32_t k = 0; k < count; ++k) ZK_CALL(push(p + 2 + k, w == EP_VPUSH_VAR));
      return 0;
    }
    const int32_t k = operands(info, p);
    // A counted opcode with a count of 0 also comes this way and leaves one constant slot.
    if (k == 0) return push(p, w == EP_PUSH_VAR);
    // The lowest operand must lie above first_. With first_ = -1 and top_ = 0, a binary operator
    // would reach slot -1 and is refused; a negative count read from the code is refused too.
    if (k < 0 || top_ - k + 1 <= first_) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    return operate(w, p, k);
  }

  // Must be asked while the operands are still on the stack, since it reads their slots relative
  // to top_. At level -1 only kBothAtSumLevel and kAlways can answer true; at positive levels sums
  // stay in the code.
  bool calls_routine(CallRule rule, int32_t k) const {
    switch (rule) {
      case CallRule::kNever:
        return false;
      case CallRule::kBothAtSumLevel:
        return level_ == -1 && depends(top_ - 1) && depends(top_);
      case CallRule::kBoth:
        return level_ > 0 && depends(top_ - 1) && depends(top_);
      case CallRule::kDivisor:
        return level_ > 0 && depends(top_);
      case CallRule::kAny:
        return level_ > 0 && any_depends(k);
      case CallRule::kCondition:
        return level_ > 0 && depends(top_ - 2);
      case CallRule::kAlways:
        return true;
    }
    return false;
  }

  int operate(int32_t w, int32_t p, int32_t k) {
    const OperatorRule rule = rule_of(w);
    if (w == EP_IF && !calls_routine(rule.rule, k)) return constant_condition();
    const RelaxRoutine routine = calls_routine(rule.rule, k) ? routine_of(w) : nullptr;
    // Reached with no routine either because the rule declined or because the table has none for
    // the opcode; in both cases the code stays as it is and only the slots are merged.
    if (!routine) {
      convexr_merge_slots(stack_, &top_, k);
      return 0;
    }
    const bool counted = passes_count_word(w);
    const int32_t count = counted ? k : (w == EP_AND || w == EP_OR ? 2 : k);
    // The routine receives top_ by address and lowers it itself, so nothing is merged after the
    // call.
    ZK_CALL(routine(model_, w, list_, row_, counted ? p + 1 : p, count, stack_, &top_, level_));
    // Noted only after the routine has succeeded; an operator whose slots were just merged is not
    // listed.
    if (level_ >= 2 && rule.recorded) convexr_note_relaxed_op(model_, w);
    return 0;
  }

  // EP_IF with a constant condition (or at a negative level): the condition's code is evaluated
  // at the start values; 0 takes the else-value's dependence, anything else (NaN too) the
  // then-value's.
  int constant_condition() {
    // The slots are c for the condition, c + 1 for the then-value and c + 2 for the else-value, so
    // the condition's code ends where the then-value's begins.
    const int32_t c = top_ - 2;
    const NlpVarTable &vars = model_->nlp_code->vars;
    double value = 0;
    const int rc =
        executenlp_run(model_, 1, list_, -1, 0, stack_->code_start[c], stack_->code_start[c + 1],
                       vars.start, nullptr, nullptr, &value, nullptr, nullptr, nullptr);
    if (rc != 0 && rc != kDomainFault) return rc;
    const int32_t chosen = value == 0.0 ? stack_->dependence[c + 2] : stack_->dependence[c + 1];
    top_ = c;
    // Only the dependence follows the chosen branch. Both branches stay in the code, and slot c
    // keeps the condition's code start, so it still spans the whole EP_IF.
    stack_->dependence[c] = chosen;
    return 0;
  }

  // The interpreter's result for a value that passed through a domain fault (still written).
  static constexpr int kDomainFault = 11;

  SolverModel *model_;
  int list_;
  int32_t row_;
  RelaxStack *stack_;
  int32_t top_;
  int32_t first_;
  int level_;
};

// Rows appended while a flagged row was walked carry its flags too.
void propagate_row_flags(SolverModel *model, int list, int32_t row, int32_t rows_before) {
  InstructionList *walked = model->nlp_code->lists[list];
  InstructionList *constraints = model->nlp_code->lists[1];
  const int32_t flags = walked->row_flags ? walked->row_flags[row] : 0;
  if (flags == 0 || !constraints->row_flags) return;
  // Starting at rows_before leaves the walked row itself untouched when the constraint list is the
  // one walked.
  for (int32_t r = rows_before; r < constraints->num_rows; ++r) constraints->row_flags[r] += flags;
}

}  // namespace

int convexr_stack_init(RelaxStack *stack) {
  *stack = RelaxStack{};
  if (mem_calloc_ints(&stack->code_start, kStackStart, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&stack->dependence, kStackStart, __FILE__, __LINE__) != 0) {
    convexr_stack_free(stack);
    return ZKERR_OUT_OF_MEMORY;
  }
  stack->capacity = kStackStart;
  return 0;
}

void convexr_stack_free(RelaxStack *stack) {
  mem_free_and_null(&stack->code_start);
  mem_free_and_null(&stack->dependence);
  stack->capacity = 0;
}

// For row >= 0 the passed begin and end are ignored. The top goes in by value, so the caller has
// to advance its own: from -1, the result is in slot 0.
int convexr_relax_expr(SolverModel *model, int list, int32_t row, int32_t begin, int32_t end,
                       RelaxStack *stack, int32_t top, int level) {
  const InstructionList *walked = model->nlp_code->lists[list];
  if (row >= 0) {
    begin = walked->row_begin[row];
    end = walked->row_end[row];
  }
  // Counted before the walk, as the rows that the routines append are recognised by their index
  // alone.
  const int32_t rows_before = model->nlp_code->lists[1]->num_rows;
  if (level == 0) return 0;
  Walk walk(model, list, row, stack, top, level);
  ZK_CALL(walk.run(begin, end));
  if (row >= 0 && model->nlp_code->lists[1]->num_rows > rows_before)
    propagate_row_flags(model, list, row, rows_before);
  return 0;
}

// With *top = 5, k = 3 and dependences 1, 0 and -1, slot 3 becomes the top with dependence 2. Even
// k = 1 has an effect: a marker of -1 turns into 1.
void convexr_merge_slots(RelaxStack *stack, int32_t *top, int32_t k) {
  if (k <= 0) return;
  int32_t dependent = 0;
  for (int32_t s = *top - k + 1; s <= *top; ++s) dependent += stack->dependence[s] != 0;
  *top -= k - 1;
  stack->dependence[*top] = dependent;
}

// Opcodes are kept in the order they were first relaxed; once the list is full, further ones are
// dropped without an error.
void convexr_note_relaxed_op(SolverModel *model, int32_t opcode) {
  int32_t *ops = model->relaxed_ops;
  if (!ops || model->num_relaxed_ops >= model->relaxed_op_capacity) return;
  if (std::find(ops, ops + model->num_relaxed_ops, opcode) != ops + model->num_relaxed_ops) return;
  ops[model->num_relaxed_ops++] = opcode;
}
