// Row emission at load (see linearz_emit.h). The pre-scan walks the row once on the
// RowSlotStack with a class per slot (0 constant, 1 linear in variables, 2 anything else that
// depends on a variable) and stops at the first construct the rewriting would change.
#include "nlp/linearz_emit.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// With ZK_IPARAM_NLP_LINEARZ 0, a model of fewer variables counts as linearized.
constexpr int32_t kSmallModelVars = 13;

// The sign and size of `convex` both matter: values above 0 switch on the relaxation tests, while
// 1 and negative values switch on the substitution tests, so 2 relaxes without substituting.
struct ScanSettings {
  int convex, reform, subout;
  double tol;
};

int read_scan_settings(SolverModel *model, ScanSettings *s) {
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CONVEXRELAX, &s->convex));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CR_ALG_REFORM, &s->reform));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_GOP_SUBOUT_MODE, &s->subout));
  return model_get_double_param(model, ZK_DPARAM_GOP_FLTTOL, &s->tol);
}

// Walks postfix code without changing it. Each slot of the borrowed stack holds the class of a
// subexpression and the position of its first source word, which is enough to recover an
// operator's operand ranges. Whatever the caller had on that stack is lost.
class PreScan {
 public:
  PreScan(const SolverModel *model, const int32_t *code, int32_t end, RowSlotStack *stack,
          const ScanSettings &s)
      : nlp_(model->nlp_code), code_(code), end_(end), stack_(stack), s_(s) {}

  // Walks from `begin`; *needed tells whether a construct was found.
  int run(int32_t begin, int *needed) {
    stack_->top = -1;
    *needed = 0;
    for (int32_t pc = begin; pc < end_ && !*needed;) {
      const int32_t op = code_[pc];
      if (op == EP_NO_OP) {
        ++pc;
        continue;
      }
      const OpcodeInfo *info = loadnlp_opcode_info(op);
      // A word without opcode information ends the scan with *needed still 0, so linearz_emit_row
      // then copies the row word for word.
      if (!info) return 0;
      // The step runs before `pc` moves on, because the top operand's range ends at the operator's
      // own position.
      ZK_CALL(step(op, *info, pc, needed));
      pc += linearz_instruction_words(code_, pc, end_);
    }
    return 0;
  }

 private:
  bool relaxes() const { return s_.convex > 0; }
  CodeTables tables() const { return {&nlp_->numbers, nlp_->constants, &nlp_->strings}; }
  bool reforms() const { return s_.convex > 0 && s_.reform != 0; }
  bool substitutes() const { return s_.convex == 1 || s_.convex < 0; }
  // Past the end this yields EP_NO_OP, so a lookahead pattern cut off by the row's end fails to
  // match instead of reading on.
  int32_t next(int32_t pc, int32_t k) const { return pc + k < end_ ? code_[pc + k] : EP_NO_OP; }
  int32_t depth() const { return stack_->top + 1; }
  int32_t cls(int32_t k) const { return stack_->slot_class[stack_->top - k]; }
  // Slot k's source range (0 the top) when the operator stands at `pc`.
  int32_t from(int32_t k) const { return stack_->source_pos[stack_->top - k]; }
  // Postfix operands lie side by side, so a slot ends where the one above it starts. With PUSH_VAR
  // at 0 and 2 and the operator at 4, slot 1 covers [0, 2) and slot 0 covers [2, 4).
  int32_t to(int32_t k, int32_t pc) const { return k == 0 ? pc : from(k - 1); }
  // Recognizes a literal zero push of exactly two words. A zero that has to be computed, such as 1
  // - 1, does not count, and the length test comes first so that the two words read belong to the
  // operand.
  bool is_zero(int32_t k, int32_t pc) const {
    return to(k, pc) - from(k) == 2 && code_[from(k)] == EP_PUSH_NUM &&
           linearz_table_number(&nlp_->numbers, nlp_->constants, code_[from(k) + 1]) == 0;
  }
  // The top n slots become one of class `c`.
  void pop_to(int32_t n, int32_t c) {
    // `n` is cut to the slots present, and n below 1 changes nothing. The deepest slot survives,
    // so its source position is still the start of the whole combined expression.
    n = std::min(n, depth());
    if (n < 1) return;
    stack_->top -= n - 1;
    stack_->slot_class[stack_->top] = c;
  }
  int32_t largest(int32_t n) const {
    int32_t c = 0;
    for (int32_t k = 0; k < std::min(n, depth()); ++k) c = std::max(c, cls(k));
    return c;
  }
  bool fixed_variable(int32_t var) const {
    // An index outside the variable table counts as not fixed, which keeps the bound lookups below
    // within the table.
    if (var < 0 || var >= nlp_->vars.count) return false;
    return std::fabs(gopbbman_reldiff(2, nlp_->vars.upper[var], nlp_->vars.lower[var], s_.tol)) <
           s_.tol;
  }
  // Finds x times its own logarithm in both operand orders, with the logarithm at `pc`: PUSH_VAR
  // x, PUSH_VAR x, LN, MULTIPLY, or PUSH_VAR x, LN, PUSH_VAR x, MULTIPLY. The two variable indices
  // must be equal.
  bool x_log_x(int32_t pc) const {
    const bool before = pc >= 4 && code_[pc - 4] == EP_PUSH_VAR && code_[pc - 2] == EP_PUSH_VAR &&
                        code_[pc - 3] == code_[pc - 1] && next(pc, 1) == EP_MULTIPLY;
    const bool around = pc >= 2 && code_[pc - 2] == EP_PUSH_VAR && next(pc, 1) == EP_PUSH_VAR &&
                        next(pc, 2) == code_[pc - 1] && next(pc, 3) == EP_MULTIPLY;
    return before || around;
  }

  int step(int32_t op, const OpcodeInfo &info, int32_t pc, int *needed);

  const NlpCode *nlp_;
  const int32_t *code_;
  int32_t end_;
  RowSlotStack *stack_;
  ScanSettings s_;
};

// Cases that inspect operand ranges or classes set *needed before pop_to, since popping merges the
// slots those ranges are read from.
int PreScan::step(int32_t op, const OpcodeInfo &info, int32_t pc, int *needed) {
  switch (op) {
    case EP_PUSH_VAR:
      *needed = s_.subout != 0 && substitutes() && pc + 1 < end_ && fixed_variable(code_[pc + 1]);
      return linearz_push_slot(stack_, pc, 1, 0);
    case EP_PUSH_STR:
      *needed = substitutes();
      return linearz_push_slot(stack_, pc, 0, 0);
    case EP_PLUS:
    case EP_MINUS:
      *needed = reforms() && depth() >= 2 && (is_zero(0, pc) || is_zero(1, pc));
      pop_to(2, largest(2));
      return 0;
    case EP_MULTIPLY:
      *needed = reforms() && depth() >= 2 &&
                convexr_same_code(tables(), code_, from(1), to(1, pc), code_, from(0), to(0, pc));
      pop_to(2, largest(2));
      return 0;
    // A quotient asks for the rewriting when its numerator depends on a variable and its divisor
    // is constant: x / 4 does, 4 / x does not. A power by itself never does.
    case EP_DIVIDE:
    case EP_POWER:
      *needed = op == EP_DIVIDE && reforms() && depth() >= 2 && cls(1) != 0 && cls(0) == 0;
      if (depth() >= 2) pop_to(2, cls(1));
      return 0;
    case EP_NOT:
      *needed = next(pc, 1) == EP_NOT;
      if (depth() >= 1 && cls(0) != 0) pop_to(1, 2);
      return 0;
    case EP_NEGATE:
      *needed = reforms();
      return 0;
    case EP_POSATE:
    case EP_USRCOD:
      return 0;
    case EP_LOG:
    case EP_LN:
      *needed = relaxes() && x_log_x(pc);
      return 0;
    case EP_ATAN2:
    case EP_LOGB:
    case EP_TRUNC:
      *needed = relaxes();
      if (depth() >= 2) pop_to(2, std::min(cls(0) + cls(1), 2));
      return 0;
    // These constructs call for the rewriting whatever the settings are. The stack is left as it
    // is because run stops as soon as *needed is set.
    case EP_SUMPROD:
    case EP_SUMIF:
    case EP_VLOOKUP:
    case EP_VMULT:
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VPUSH_STR:
      *needed = 1;
      return 0;
    default:
      break;
  }
  if (linearz_is_comparison(op)) {
    *needed = next(pc, 1) == EP_NOT;
    const int32_t c = largest(2);
    pop_to(2, c != 0 ? 2 : 0);
    return 0;
  }
  if (info.stack_use == StackUse::kFixed && info.operands == 0)
    return linearz_push_slot(stack_, pc, 0, 0);
  // A counted operator carries its operand count in the following word. With count 3 and classes
  // 0, 1, 0 the largest is 1, so three slots become one of class 2; with all three constant the
  // result stays 0.
  const int32_t n =
      info.stack_use == StackUse::kCounted && pc + 1 < end_ ? code_[pc + 1] : info.operands;
  const int32_t c = largest(std::max(n, 1));
  pop_to(n, c != 0 ? 2 : 0);
  return 0;
}

// A stored constraint row that the variables' bounds can never violate.
bool never_violated(SolverModel *model, const InstructionList *list, int32_t row, double tol,
                    double feastol) {
  const NlpVarTable &v = model->nlp_code->vars;
  double value = 0, lo = 0, hi = 0;
  int rc = 0;
  {
    // The inner block ends the life of `mark` right after the evaluation, before the result is
    // judged.
    const LoadedForEvaluation mark(model);
    rc = executenlp_run(model, 3, 1, -1, 0, list->row_begin[row], list->row_end[row], v.start,
                        v.lower, v.upper, &value, nullptr, &lo, &hi);
  }
  // A row that cannot be evaluated counts as one that may be violated, so it is kept.
  if (rc != 0) return false;
  switch (list->row_type[row]) {
    // The bound must clear zero by `tol`: with tol 1e-6 a 'G' row ranging over [0.5, 3] qualifies,
    // while one over [0, 3] stays. 'L' mirrors this at the upper end.
    case 'G':
      return lo >= tol;
    case 'L':
      return hi <= -tol;
    // An equality qualifies when its range has shrunk to about a point and that point is zero. The
    // strict sign change misses lo = hi = 0, which the second test picks up through the smaller
    // absolute end.
    case 'E':
      return gopbbman_reldiff(2, hi, lo, tol) < tol &&
             (lo * hi < 0 || std::min(std::fabs(lo), std::fabs(hi)) < feastol);
    default:
      return false;
  }
}

// The row's words are given back: the code ends where the row began. (They are not counted as
// blank words, which would count words past the code's end.)
void erase_row(InstructionList *list, int32_t row) {
  // Valid for the row written last, because cutting code_len back would also cut off the words of
  // a row stored after it.
  list->row_end[row] = list->row_begin[row];
  list->code_len = list->row_begin[row];
}

int copy_row(InstructionList *list, int32_t row, const int32_t *code, int32_t begin, int32_t end) {
  const int32_t words = list->code_len;
  list->row_begin[row] = words;
  // On failure the old length is restored, so words that were partly appended do not count as
  // code.
  if (linearz_append_code(code, list, begin, end)) {
    list->code_len = words;
    return ZKERR_OUT_OF_MEMORY;
  }
  list->row_end[row] = list->code_len;
  return 0;
}

}  // namespace

int linearz_needs_rewrite(SolverModel *model, const int32_t *code, int32_t begin, int32_t end,
                          RowSlotStack *stack, int *needed) {
  ScanSettings s{};
  ZK_CALL(read_scan_settings(model, &s));
  return PreScan(model, code, end, stack, s).run(begin, needed);
}

int linearz_emit_row(SolverModel *model, int32_t row, int list, const int32_t *code, int32_t begin,
                     int32_t end, RowSlotStack *stack, RowScratch *scratch) {
  int linearz = 0, convex = 0, subout = 0;
  double tol = 0, feastol = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_LINEARZ, &linearz));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CONVEXRELAX, &convex));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_GOP_SUBOUT_MODE, &subout));
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_GOP_FLTTOL, &tol));
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_NLP_FEASTOL, &feastol));
  // Caps the feasibility tolerance near the optimizer's own: with tol 1e-6 a setting of 1e-5
  // becomes 1.1e-6. It is used in the equality test of never_violated.
  feastol = std::min(feastol, 1.1 * tol);
  InstructionList *out = model->nlp_code->lists[list];
  // A nonzero relaxation setting of either sign makes a candidate, as do linearization settings 2
  // and 3. With setting 0 a model of 12 variables is scanned and one of 13 is not, unless the
  // row's flag asks for it.
  const bool candidate = convex != 0 || linearz == 2 || linearz == 3 ||
                         (linearz == 0 && model->nlp_code->vars.count < kSmallModelVars) ||
                         (out->row_flags[row] & kRowFlagRewrite) != 0;
  int needed = 0;
  // The scan borrows the same stack that is then handed to the rewriting, so nothing may be kept
  // on it between the two.
  if (candidate) ZK_CALL(linearz_needs_rewrite(model, code, begin, end, stack, &needed));
  if (needed) {
    ZK_CALL(linearz_rewrite_row(model, row, list, code, begin, end, stack, scratch));
  } else {
    ZK_CALL(copy_row(out, row, code, begin, end));
  }
  // This must follow the writing, because the bounds are evaluated on the row as stored in `out`.
  // The objective is exempt, having no relation to violate.
  if (list == 1 && subout != 0 && convex != 0 && never_violated(model, out, row, tol, feastol))
    erase_row(out, row);
  // The length is taken last so that an erased row gets 0.
  out->row_len[row] = out->row_end[row] - out->row_begin[row];
  return 0;
}
