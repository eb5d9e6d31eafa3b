// The walk of the outer-approximation cuts (see convexc_cuts.h): the operand stack over a row's
// code and the choice of the operators that get a cut rule.
#include "nlp/convexc_cuts.h"

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/convexc_rule_aids.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_code.h"
#include "zunka.h"

namespace {

constexpr int kConstraints = 1;

// When an operator's rule is called: never, when its one operand depends on variables, when the
// divisor does, or when either of two operands does.
enum class Calls { kNever, kOperand, kDivisor, kEither };

// The rule is null only together with kNever, and act tests the calls field before it uses the
// rule.
struct RuleOf {
  Calls calls;
  CutRule rule;
};

// Operators left out here get no cut and only have their operand slots merged. The twelve sharing
// convexc_cut_family are told apart there by opcode.
RuleOf rule_of(int32_t op) {
  switch (op) {
    case EP_ABS:
    case EP_EXP:
    case EP_PSL:
    case EP_LGM:
    case EP_SQR:
    case EP_COSH:
    case EP_LOGX:
    case EP_LNX:
    case EP_SQRT:
    case EP_LOG:
    case EP_LN:
    case EP_ACOSH:
      return {Calls::kOperand, convexc_cut_family};
    case EP_SIN:
      return {Calls::kOperand, convexc_cut_sin};
    case EP_COS:
      return {Calls::kOperand, convexc_cut_cos};
    case EP_TAN:
      return {Calls::kOperand, convexc_cut_tan};
    case EP_DIVIDE:
      return {Calls::kDivisor, convexc_cut_divide};
    case EP_POWER:
      return {Calls::kEither, convexc_cut_power};
    case EP_PEB:
      return {Calls::kEither, convexc_cut_peb};
    default:
      return {Calls::kNever, nullptr};
  }
}

// Simulates the evaluation stack over one row: each slot keeps where its code starts and whether
// it depends on a variable. For x, EP_SQR, y, EP_MINUS from an empty stack, x fills slot 0, the
// square calls its rule and stays in slot 0, y fills slot 1, and the minus merges both into slot
// 0. Slots at or below the starting top belong to the caller and are not consumed.
class CutWalk {
 public:
  CutWalk(const CutContext &c, RelaxStack *stack, int32_t top)
      : c_(c), stack_(stack), top_(top), first_(top) {}

  int run(int32_t begin, int32_t end) {
    for (int32_t p = begin; p < end;) {
      const int32_t w = code()[p];
      if (w == EP_NO_OP) {
        ++p;
        continue;
      }
      const OpcodeInfo *info = loadnlp_opcode_info(w);
      if (!info) return ZKERR_INSTRUCT_SYNTAX_ERROR;
      const int32_t words = linearz_instruction_words(code(), p, end);
      ZK_CALL(act(w, *info, p, words));
      p += words;
    }
    // A well-formed row leaves exactly one value above the starting top.
    return top_ == first_ + 1 ? 0 : ZKERR_INSTRUCT_SYNTAX_ERROR;
  }

 private:
  const int32_t *code() const { return c_.relaxed->nlp_code->lists[kConstraints]->code; }
  bool depends(int32_t slot) const { return stack_->dependence[slot] != 0; }

  int push(int32_t start, int32_t dependence) {
    // Room is made before top_ moves, so a failed allocation leaves the stack position unchanged.
    // With capacity 8 and top_ 6 the arrays grow to 16 before slot 7 is written.
    if (stack_->capacity <= top_ + 2) ZK_CALL(grow());
    ++top_;
    stack_->code_start[top_] = start;
    stack_->dependence[top_] = dependence;
    return 0;
  }
  int grow() {
    const int32_t capacity = 2 * stack_->capacity;
    ZK_CALL(mem_realloc_ints(&stack_->code_start, capacity, __FILE__, __LINE__));
    ZK_CALL(mem_realloc_ints(&stack_->dependence, capacity, __FILE__, __LINE__));
    // The capacity is raised only after both arrays have grown; if the second reallocation fails,
    // the old figure still holds for both.
    stack_->capacity = capacity;
    return 0;
  }

  // The operand count may sit in the code itself: words 2 and 3 after a kSumProd operator mean 6
  // slots, and a word 4 after a kTable operator means 9.
  int32_t operands(const OpcodeInfo &info, int32_t p) const {
    switch (info.stack_use) {
      case StackUse::kFixed:
        return info.operands;
      case StackUse::kCounted:
        return code()[p + 1];
      case StackUse::kSumProd:
        return code()[p + 1] * code()[p + 2];
      case StackUse::kTable:
        return 2 * code()[p + 1] + 1;
      case StackUse::kVectorPush:
      case StackUse::kNoEffect:
        return 0;
    }
    return 0;
  }

  int act(int32_t w, const OpcodeInfo &info, int32_t p, int32_t words) {
    if (info.stack_use == StackUse::kNoEffect) return 0;
    if (info.stack_use == StackUse::kVectorPush) {
      // One instruction pushes several slots, each starting at its own word: 5 words give slots at
      // p + 2, p + 3 and p + 4.
      for (int32_t k = 0; k < words - 2; ++k) ZK_CALL(push(p + 2 + k, w == EP_VPUSH_VAR));
      return 0;
    }
    const int32_t k = operands(info, p);
    // An instruction without operands leaves one new value, and only a variable push makes it
    // dependent.
    if (k == 0) return push(p, w == EP_PUSH_VAR);
    // The lowest operand, top_ - k + 1, must lie above the caller's slots. With first_ = -1 and
    // top_ = 0, a two-operand operator would reach slot -1 and is refused.
    if (k < 0 || top_ - k + 1 <= first_) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    if (w == EP_IF) return if_slots();
    const RuleOf r = rule_of(w);
    if (!calls_rule(r.calls)) {
      convexr_merge_slots(stack_, &top_, k);
      return 0;
    }
    // The rule runs before the operands are dropped, because it finds their code through the
    // slots. Afterwards the lowest operand's slot becomes the result; its code start stays, so it
    // now covers the whole subexpression.
    ZK_CALL(r.rule(c_, w, p, stack_, top_));
    top_ -= k - 1;
    stack_->dependence[top_] = 1;
    return 0;
  }

  // The divisor is the top slot, so x / 3 calls no rule while 3 / x does.
  bool calls_rule(Calls calls) const {
    switch (calls) {
      case Calls::kNever:
        return false;
      case Calls::kOperand:
      case Calls::kDivisor:
        return depends(top_);
      case Calls::kEither:
        return depends(top_ - 1) || depends(top_);
    }
    return false;
  }

  // EP_IF: a variable condition merges the three slots; a constant one takes the dependence of
  // the branch its value at the stored point chooses (0 the else-value, anything else, NaN too,
  // the then-value).
  int if_slots() {
    const int32_t cond = top_ - 2;
    if (depends(cond)) {
      convexr_merge_slots(stack_, &top_, 3);
      return 0;
    }
    double value = 0;
    // The condition's code runs from its own start to the start of the then-value in the next
    // slot.
    const int rc = executenlp_run(c_.relaxed, 1, kConstraints, -1, 0, stack_->code_start[cond],
                                  stack_->code_start[cond + 1], c_.relaxed->nlp_code->vars.start,
                                  nullptr, nullptr, &value, nullptr, nullptr, nullptr);
    if (rc != 0 && rc != kEvalDomainFault) return rc;
    const int32_t chosen = stack_->dependence[value == 0.0 ? cond + 2 : cond + 1];
    // The condition's slot becomes the result and keeps its code start, so the result covers the
    // entire EP_IF expression.
    top_ = cond;
    stack_->dependence[cond] = chosen;
    return 0;
  }

  // Held by reference, so the context must outlive the walk.
  const CutContext &c_;
  RelaxStack *stack_;
  int32_t top_;
  int32_t first_;
};

bool holds_lists(const SolverModel *m) {
  return m->instr_loaded && m->nlp_code && m->nlp_code->vars.count > 0 &&
         m->nlp_code->lists[kConstraints] && m->nlp_code->lists[kConstraints]->num_rows > 0;
}

// The LP model's rows appended while a flagged row was walked carry its flags too.
void add_row_flags(SolverModel *lp, const InstructionList *walked, int32_t row, int32_t from) {
  // With 10 rows before the walk and 2 appended, from is 10 and only rows 10 and 11 receive the
  // flags; earlier rows are left alone.
  InstructionList *rows = lp->nlp_code->lists[kConstraints];
  const int32_t flags = walked->row_flags ? walked->row_flags[row] : 0;
  if (flags == 0 || !rows->row_flags) return;
  for (int32_t r = from; r < rows->num_rows; ++r) rows->row_flags[r] += flags;
}

}  // namespace

int convexc_cut_expr(const NlpRowEdits &edits, SolverModel *lp, SolverModel *relaxed, double *trial,
                     const double *previous, int list, int32_t row, RelaxStack *stack, int32_t top,
                     int extra) {
  const InstructionList *walked = relaxed->nlp_code->lists[kConstraints];
  if (list != kConstraints || row < 0 || row >= walked->num_rows ||
      walked->row_begin[row] >= walked->row_end[row])
    return ZKERR_INSTRUCT_SYNTAX_ERROR;
  // The two zeros are the tolerances, filled in by the next two calls before a rule can read them.
  CutContext c{&edits, lp, relaxed, trial, previous, row, extra, 0, 0};
  ZK_CALL(model_get_double_param(relaxed, ZK_DPARAM_GOP_FLTTOL, &c.flttol));
  ZK_CALL(model_get_double_param(relaxed, ZK_DPARAM_GOP_BOXTOL, &c.boxtol));
  // Taken before the walk, since the rules append rows to this list and the flags must reach only
  // those.
  const int32_t lp_rows = lp->nlp_code->lists[kConstraints]->num_rows;
  CutWalk walk(c, stack, top);
  ZK_CALL(walk.run(walked->row_begin[row], walked->row_end[row]));
  add_row_flags(lp, relaxed->nlp_code->lists[kConstraints], row, lp_rows);
  return 0;
}

int convexc_cut_rows(const NlpRowEdits &edits, SolverModel *lp, SolverModel *relaxed, double *trial,
                     const double *previous, int extra) {
  if (!holds_lists(lp) || !holds_lists(relaxed)) return ZKERR_INSTRUCT_NOT_LOADED;
  RelaxStack stack;
  ZK_CALL(convexr_stack_init(&stack));
  int rc = 0;
  const InstructionList *rows = relaxed->nlp_code->lists[kConstraints];
  // Rows before relax_base_rows are not walked, and the first error ends the loop but still
  // reaches the release of the stack.
  for (int32_t row = relaxed->relax_base_rows; rc == 0 && row < rows->num_rows; ++row) {
    rows = relaxed->nlp_code->lists[kConstraints];
    if (rows->row_kind[row] == 0) continue;
    rc =
        convexc_cut_expr(edits, lp, relaxed, trial, previous, kConstraints, row, &stack, -1, extra);
  }
  convexr_stack_free(&stack);
  return rc;
}
