// The load-time rewriting of rows (see linearz_rewrite.h). One pass over the source words keeps
// a slot per operand on the RowSlotStack with the output position where its code starts, so an
// operator sees its operands' code in the list being written and can drop, move or expand it.
//
// Where a rewrite would not keep the row's value it is not made: a double EP_NOT goes only
// around a logical value (NOT NOT 2 is 1); a divisor that evaluates to 0
// (or whose reciprocal overflows), or that reads a stochastic parameter or a random number,
// keeps EP_DIVIDE; EP_ATAN2 is written as it is (the quotient form atan(B/A) + ... has no value
// at A = 0 and the wrong one at A < 0, B = 0); EP_TRUNC of an integer variable drops its digits
// only for a constant count of at least 0 (TRUNC(123, -1) is 120), and the expanded form clamps
// the digits to [-14, 14] as the operator does.
#include "nlp/linearz_rewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"
#include "nlp/term_chains.h"
#include "zunka.h"

namespace {

// A variable whose bounds lie this close (relatively) is fixed.
constexpr double kFixedWidth = 2.220446049250313e-15;
constexpr double kTruncDigits = 14;
// The word of EP_VPUSH_VAR that pushes the number 0 instead of a variable.
constexpr int32_t kVectorZero = kNumZero;

int value_of_range(SolverModel *model, int program, int32_t begin, int32_t end, double *value) {
  const LoadedForEvaluation mark(model);
  return executenlp_run(model, 1, program, -1, 0, begin, end, model->nlp_code->vars.start, nullptr,
                        nullptr, value, nullptr, nullptr, nullptr);
}

struct Settings {
  int convex;  // ZK_IPARAM_NLP_CONVEXRELAX
  int reform;  // ZK_IPARAM_NLP_CR_ALG_REFORM
  int subout;  // ZK_IPARAM_GOP_SUBOUT_MODE
  double tol;  // ZK_DPARAM_GOP_FLTTOL
  bool substitutes() const { return convex == 1 || convex < 0; }
};

int read_settings(SolverModel *model, Settings *s) {
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CONVEXRELAX, &s->convex));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_CR_ALG_REFORM, &s->reform));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_GOP_SUBOUT_MODE, &s->subout));
  return model_get_double_param(model, ZK_DPARAM_GOP_FLTTOL, &s->tol);
}

int grow_stack(RowSlotStack *s) {
  if (s->capacity > s->top + 4) return 0;
  const int64_t capacity = std::max<int64_t>(2 * static_cast<int64_t>(s->capacity), 8);
  if (capacity > INT32_MAX || mem_realloc_ints(&s->source_pos, capacity, nullptr, 0) ||
      mem_realloc_ints(&s->slot_class, capacity, nullptr, 0) ||
      mem_realloc_ints(&s->out_pos, capacity, nullptr, 0))
    return ZKERR_OUT_OF_MEMORY;
  s->capacity = static_cast<int32_t>(capacity);
  return 0;
}

int32_t complement(int32_t op) {
  switch (op) {
    case EP_EQUAL:
      return EP_NOT_EQUAL;
    case EP_NOT_EQUAL:
      return EP_EQUAL;
    case EP_LTOREQ:
      return EP_GTHAN;
    case EP_GTOREQ:
      return EP_LTHAN;
    case EP_LTHAN:
      return EP_GTOREQ;
    default:
      return EP_LTOREQ;
  }
}

class Rewriter {
 public:
  Rewriter(SolverModel *model, int program, const int32_t *src, int32_t end, RowSlotStack *stack,
           RowScratch *scratch, const Settings &settings)
      : model_(model),
        code_(model->nlp_code),
        out_(model->nlp_code->lists[program]),
        program_(program),
        src_(src),
        end_(end),
        stack_(stack),
        scratch_(scratch),
        set_(settings) {}

  int run(int32_t begin) {
    stack_->top = -1;
    for (int32_t pc = begin; pc < end_;) {
      const int32_t op = src_[pc];
      if (op == EP_NO_OP) {
        ++pc;
        continue;
      }
      const OpcodeInfo *info = loadnlp_opcode_info(op);
      if (!info) return ZKERR_INSTRUCT_SYNTAX_ERROR;
      ZK_CALL(rewrite(op, *info, &pc));
    }
    return 0;
  }

 private:
  int32_t len() const { return out_->code_len; }
  int push(int32_t word) { return linearz_push_word(out_, word); }
  int push(int32_t op, int32_t operand) {
    ZK_CALL(push(op));
    return push(operand);
  }
  int push_new_number(double value) {
    int32_t index = code_->numbers.count;
    ZK_CALL(linearz_add_number(&code_->numbers, value, nullptr));
    return push(EP_PUSH_NUM, index);
  }
  int push_number(double value) {
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&code_->numbers, value, &operand));
    return push(EP_PUSH_NUM, operand);
  }
  double number(int32_t operand) const {
    return linearz_table_number(&code_->numbers, code_->constants, operand);
  }

  // Slot k from the top (0 the top): where its code starts and ends, its class.
  int32_t depth() const { return stack_->top + 1; }
  int32_t start(int32_t k) const { return stack_->out_pos[stack_->top - k]; }
  int32_t stop(int32_t k) const { return k == 0 ? len() : start(k - 1); }
  int32_t words(int32_t k) const { return stop(k) - start(k); }
  int32_t cls(int32_t k) const { return stack_->slot_class[stack_->top - k]; }
  bool is_number(int32_t k, double *value) const {
    if (words(k) != 2 || out_->code[start(k)] != EP_PUSH_NUM) return false;
    *value = number(out_->code[start(k) + 1]);
    return true;
  }
  bool is_zero(int32_t k) const {
    double v = 1;
    return is_number(k, &v) && v == 0;
  }
  bool is_variable(int32_t k, int32_t *var) const {
    if (words(k) != 2 || out_->code[start(k)] != EP_PUSH_VAR) return false;
    *var = out_->code[start(k) + 1];
    return true;
  }
  // True when slot k's value is 0 or 1 by construction (its last instruction is a comparison,
  // a logical operator or a truth value), so that a double EP_NOT gives it back unchanged; of
  // any other value it gives 1 for nonzero.
  bool is_logical(int32_t k) const {
    if (depth() <= k || words(k) < 1) return false;
    int32_t last = start(k);
    for (int32_t at = start(k); at < stop(k);
         at += linearz_instruction_words(out_->code, at, len()))
      last = at;
    const int32_t op = out_->code[last];
    return (op >= EP_EQUAL && op <= EP_NOT) || op == EP_TRUE || op == EP_FALSE || op == EP_VAND ||
           op == EP_VOR;
  }
  // True when slot k's code reads a value that changes after the load.
  bool reads_changing_value(int32_t k) const {
    for (int32_t at = start(k); at < stop(k);
         at += linearz_instruction_words(out_->code, at, len()))
      if (out_->code[at] == EP_PUSH_SVAR || out_->code[at] == EP_RAND || out_->code[at] == EP_USER)
        return true;
    return false;
  }

  int open(int32_t source_pos, int32_t slot_class) {
    return linearz_push_slot(stack_, source_pos, slot_class, len());
  }
  // The top n slots become one, at the first one's position, of the largest class.
  void merge(int32_t n) {
    n = std::min(n, depth());
    if (n < 1) return;
    const int32_t first = stack_->top - n + 1;
    for (int32_t s = first + 1; s <= stack_->top; ++s)
      stack_->slot_class[first] = std::max(stack_->slot_class[first], stack_->slot_class[s]);
    stack_->top = first;
  }

  // The code of the top n slots moves to the scratch (the list is cut back to the first one's
  // start); *offsets receives each slot's start in it and the end.
  int stash(int32_t n, std::vector<int32_t> *offsets) {
    const int32_t base = start(n - 1), length = len() - base;
    if (scratch_->capacity <= length + 2) {
      if (mem_realloc_ints(&scratch_->words, static_cast<uint64_t>(length) + 2, nullptr, 0))
        return ZKERR_OUT_OF_MEMORY;
      scratch_->capacity = length + 2;
    }
    std::copy(out_->code + base, out_->code + len(), scratch_->words);
    offsets->clear();
    for (int32_t k = n - 1; k >= 0; --k) offsets->push_back(start(k) - base);
    offsets->push_back(length);
    out_->code_len = base;
    return 0;
  }
  int write(const std::vector<int32_t> &offsets, size_t slot) {
    for (int32_t at = offsets[slot]; at < offsets[slot + 1]; ++at)
      ZK_CALL(push(scratch_->words[at]));
    return 0;
  }

  int rewrite(int32_t op, const OpcodeInfo &info, int32_t *pc);
  int rewrite_push(int32_t op, int32_t *pc);
  int rewrite_plus_minus(int32_t op);
  int rewrite_multiply();
  int rewrite_divide();
  int rewrite_log(int32_t op, int32_t *pc);
  int expand_logb();
  int expand_trunc();
  int expand_sumprod(int32_t n, int32_t m);
  int expand_sumif(int32_t k);
  int expand_vlookup(int32_t k, int32_t flag);
  int expand_vector_push(int32_t op, int32_t *pc);
  int expand_vmult(int32_t k);
  int write_generic(const OpcodeInfo &info, int32_t *pc);
  CodeTables tables() const { return {&code_->numbers, code_->constants, &code_->strings}; }

  SolverModel *model_;
  NlpCode *code_;
  InstructionList *out_;
  int program_;
  const int32_t *src_;
  int32_t end_;
  RowSlotStack *stack_;
  RowScratch *scratch_;
  Settings set_;
};

int Rewriter::rewrite(int32_t op, const OpcodeInfo &info, int32_t *pc) {
  const bool relax = set_.convex >= 1;
  const int32_t next = *pc + 1 < end_ ? src_[*pc + 1] : EP_NO_OP;
  switch (op) {
    case EP_PUSH_NUM:
    case EP_PUSH_VAR:
    case EP_PUSH_STR:
    case EP_PUSH_SVAR:
      return rewrite_push(op, pc);
    case EP_PLUS:
    case EP_MINUS:
      ++*pc;
      return rewrite_plus_minus(op);
    case EP_MULTIPLY:
      ++*pc;
      return relax && depth() >= 2 ? rewrite_multiply() : (merge(2), push(op));
    case EP_DIVIDE:
      ++*pc;
      return relax && depth() >= 2 ? rewrite_divide() : (merge(2), push(op));
    case EP_NOT:
      if (relax && next == EP_NOT && is_logical(0)) {
        *pc += 2;
        return 0;
      }
      break;
    case EP_NEGATE:
      if (relax && set_.reform != 0) {
        ++*pc;
        ZK_CALL(push(EP_PUSH_NUM, kNumMinusOne));
        return push(EP_MULTIPLY);
      }
      break;
    case EP_LOG:
    case EP_LN:
      if (relax) return rewrite_log(op, pc);
      break;
    case EP_LOGB:
      if (relax && depth() >= 2) {
        ++*pc;
        return expand_logb();
      }
      break;
    case EP_TRUNC:
      if (relax && depth() >= 2) {
        ++*pc;
        return expand_trunc();
      }
      break;
    case EP_SUMPROD:
    case EP_VLOOKUP:
    case EP_SUMIF:
    case EP_VMULT: {
      if (*pc + (info.inline_words == InlineWords::kTwo ? 2 : 1) >= end_) break;
      const int32_t a = src_[*pc + 1], b = op == EP_SUMPROD || op == EP_VLOOKUP ? src_[*pc + 2] : 0;
      const int64_t slots = op == EP_SUMPROD ? static_cast<int64_t>(a) * b
                            : op == EP_VMULT ? a
                                             : 2 * static_cast<int64_t>(a) + 1;
      if (a < 1 || slots > depth() || (op == EP_SUMPROD && b < 1) ||
          (op == EP_VLOOKUP && b != 0 && b != 1))
        break;
      *pc += op == EP_SUMPROD || op == EP_VLOOKUP ? 3 : 2;
      if (op == EP_SUMPROD) return expand_sumprod(a, b);
      if (op == EP_VLOOKUP) return expand_vlookup(a, b);
      return op == EP_SUMIF ? expand_sumif(a) : expand_vmult(a);
    }
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VPUSH_STR:
      return expand_vector_push(op, pc);
    default:
      if (relax && linearz_is_comparison(op) && next == EP_NOT) {
        *pc += 2;
        merge(2);
        return push(complement(op));
      }
      break;
  }
  return write_generic(info, pc);
}

// The opcode with its operand words as it stands; the stack follows its operand count.
int Rewriter::write_generic(const OpcodeInfo &info, int32_t *pc) {
  const int32_t words = linearz_instruction_words(src_, *pc, end_);
  if (info.stack_use == StackUse::kFixed && info.operands == 0) ZK_CALL(open(*pc, 0));
  for (int32_t k = 0; k < words; ++k) ZK_CALL(push(src_[*pc + k]));
  switch (info.stack_use) {
    case StackUse::kFixed:
      merge(info.operands);
      break;
    case StackUse::kCounted:
      if (words > 1) merge(src_[*pc + 1]);
      break;
    case StackUse::kSumProd:
      if (words > 2) merge(src_[*pc + 1] * src_[*pc + 2]);
      break;
    case StackUse::kTable:
      if (words > 1) merge(2 * src_[*pc + 1] + 1);
      break;
    default:
      break;
  }
  *pc += words;
  return 0;
}

int Rewriter::rewrite_push(int32_t op, int32_t *pc) {
  if (*pc + 1 >= end_) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t operand = src_[*pc + 1];
  *pc += 2;
  ZK_CALL(open(*pc - 2, op == EP_PUSH_VAR ? 1 : 0));
  if (op == EP_PUSH_VAR && set_.substitutes() && operand >= 0 && operand < code_->vars.count) {
    const double lo = code_->vars.lower[operand], up = code_->vars.upper[operand];
    const double width = std::fabs(gopbbman_reldiff(2, up, lo, set_.tol));
    if (width <= kFixedWidth || (set_.subout != 0 && width < set_.tol))
      return push_new_number((lo + up) / 2);
  }
  if (op == EP_PUSH_STR && set_.substitutes() && code_->strings.values && operand >= 0 &&
      operand < code_->strings.count)
    return push_new_number(code_->strings.values[operand]);
  return push(op, operand);
}

int Rewriter::rewrite_plus_minus(int32_t op) {
  if (depth() < 2) return push(op);
  if (is_zero(0)) {
    out_->code_len = start(0);
    merge(2);
    return 0;
  }
  if (is_zero(1)) {
    const int32_t a = start(1), b = start(0), n = len() - b;
    std::copy(out_->code + b, out_->code + b + n, out_->code + a);
    out_->code_len = a + n;
    stack_->slot_class[stack_->top - 1] = cls(0);
    --stack_->top;
    if (op == EP_PLUS) return 0;
    ZK_CALL(push(EP_PUSH_NUM, kNumMinusOne));
    return push(EP_MULTIPLY);
  }
  merge(2);
  return push(op);
}

int Rewriter::rewrite_multiply() {
  double q = 0;
  if (words(0) >= 5 && words(1) >= 5) {
    const bool same =
        convexr_same_code(tables(), out_->code, start(1), stop(1), out_->code, start(0), stop(0));
    if (same ||
        linearz_proportional_linear(model_, program_, start(1), stop(1), start(0), stop(0), &q)) {
      if (same) q = 1;
      if (q == 0) {
        out_->code_len = start(1);
        merge(2);
        return push(EP_PUSH_NUM, kNumZero);
      }
      out_->code_len = start(0);
      merge(2);
      ZK_CALL(push(EP_SQR));
      if (q == 1) return 0;
      if (q == -1) return push(EP_NEGATE);
      ZK_CALL(push_number(q));
      return push(EP_MULTIPLY);
    }
  }
  merge(2);
  return push(EP_MULTIPLY);
}

int Rewriter::rewrite_divide() {
  if (cls(1) != 0 && cls(0) == 0 && !reads_changing_value(0)) {
    double value = 0;
    const int rc = value_of_range(model_, program_, start(0), stop(0), &value);
    if (rc != 0 && rc != 11) return rc;
    // A divisor of 0, or one so small that its reciprocal overflows, keeps the division: the
    // reciprocal would be an infinite number in the table.
    const double inverse = 1 / value;
    if (rc == 0 && std::fabs(value) > code_->zero_threshold && std::isfinite(inverse)) {
      out_->code_len = start(0);
      merge(2);
      ZK_CALL(push_number(inverse));
      return push(EP_MULTIPLY);
    }
  }
  merge(2);
  return push(EP_DIVIDE);
}

int Rewriter::rewrite_log(int32_t op, int32_t *pc) {
  const int32_t x_op = op == EP_LN ? EP_LNX : EP_LOGX;
  int32_t v = -1, w = -1;
  const bool times_next = *pc + 1 < end_ && src_[*pc + 1] == EP_MULTIPLY;
  if (times_next && depth() >= 2 && is_variable(0, &v) && is_variable(1, &w) && v == w) {
    *pc += 2;
    out_->code_len = start(0);
    merge(2);
    return push(x_op);
  }
  if (*pc + 3 < end_ && depth() >= 1 && is_variable(0, &v) && src_[*pc + 1] == EP_PUSH_VAR &&
      src_[*pc + 2] == v && src_[*pc + 3] == EP_MULTIPLY) {
    *pc += 4;
    return push(x_op);
  }
  ++*pc;
  return push(op);
}

int Rewriter::expand_logb() {
  std::vector<int32_t> at;
  ZK_CALL(stash(2, &at));
  merge(2);
  ZK_CALL(write(at, 0));
  ZK_CALL(push(EP_LOG));
  ZK_CALL(write(at, 1));
  ZK_CALL(push(EP_LOG));
  return push(EP_DIVIDE);
}

int Rewriter::expand_trunc() {
  int32_t var = -1;
  double digits = -1;
  if (is_variable(1, &var) && var >= 0 && var < code_->vars.count &&
      linearz_is_int_type(code_->vars.types[var]) && cls(0) == 0 && !reads_changing_value(0)) {
    const int rc = value_of_range(model_, program_, start(0), stop(0), &digits);
    if (rc != 0 && rc != 11) return rc;
    if (rc == 0 && digits >= 0) {
      out_->code_len = start(0);
      merge(2);
      return 0;
    }
  }
  // floor(A 10^d) / 10^d with d the integer part of B clamped to [-14, 14], as the operator
  // computes it.
  std::vector<int32_t> at;
  ZK_CALL(stash(2, &at));
  merge(2);
  auto scale = [&]() -> int {
    ZK_CALL(push_new_number(10));
    ZK_CALL(write(at, 1));
    ZK_CALL(push_new_number(kTruncDigits));
    ZK_CALL(push(EP_MIN, 2));
    ZK_CALL(push_new_number(-kTruncDigits));
    ZK_CALL(push(EP_MAX, 2));
    ZK_CALL(push(EP_FLOOR));
    return push(EP_POWER);
  };
  ZK_CALL(write(at, 0));
  ZK_CALL(scale());
  ZK_CALL(push(EP_MULTIPLY));
  ZK_CALL(push(EP_FLOOR));
  ZK_CALL(scale());
  return push(EP_DIVIDE);
}

// Slots are vectors of n values, m of them: the products of their i-th values, summed.
int Rewriter::expand_sumprod(int32_t n, int32_t m) {
  std::vector<int32_t> at;
  ZK_CALL(stash(n * m, &at));
  merge(n * m);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < m; ++j) {
      ZK_CALL(write(at, static_cast<size_t>(i + j * n)));
      if (j > 0) ZK_CALL(push(EP_MULTIPLY));
    }
    if (i > 0) ZK_CALL(push(EP_PLUS));
  }
  return 0;
}

// Slots e, a1..ak, b1..bk: the sum of the (ai = e) bi.
int Rewriter::expand_sumif(int32_t k) {
  std::vector<int32_t> at;
  ZK_CALL(stash(2 * k + 1, &at));
  merge(2 * k + 1);
  for (int32_t i = 1; i <= k; ++i) {
    ZK_CALL(write(at, static_cast<size_t>(i)));
    ZK_CALL(write(at, 0));
    ZK_CALL(push(EP_EQUAL));
    ZK_CALL(write(at, static_cast<size_t>(k + i)));
    ZK_CALL(push(EP_MULTIPLY));
  }
  return push(EP_SUM, k);
}

// Slots e, a1..ak, b1..bk as a chain of EP_IF: flag 0 the first bi whose ai equals e; flag 1
// 1e30 below a1, else the b of the last ai not above e; 1e30 when nothing is chosen.
int Rewriter::expand_vlookup(int32_t k, int32_t flag) {
  std::vector<int32_t> at;
  ZK_CALL(stash(2 * k + 1, &at));
  merge(2 * k + 1);
  for (int32_t i = 1; i <= k; ++i) {
    ZK_CALL(write(at, 0));
    ZK_CALL(write(at, static_cast<size_t>(i)));
    ZK_CALL(push(flag == 0 ? EP_EQUAL : EP_LTHAN));
    if (flag == 0) {
      ZK_CALL(write(at, static_cast<size_t>(k + i)));
    } else if (i == 1) {
      ZK_CALL(push(EP_PUSH_NUM, kNumInfinity));
    } else {
      ZK_CALL(write(at, static_cast<size_t>(k + i - 1)));
    }
  }
  if (flag == 0) {
    ZK_CALL(push(EP_PUSH_NUM, kNumInfinity));
  } else {
    ZK_CALL(write(at, static_cast<size_t>(2 * k)));
  }
  for (int32_t i = 0; i < k; ++i) ZK_CALL(push(EP_IF));
  return 0;
}

int Rewriter::expand_vector_push(int32_t op, int32_t *pc) {
  const int32_t n = *pc + 1 < end_ ? src_[*pc + 1] : 0;
  const int32_t first = *pc + 2;
  *pc = std::min(end_, first + std::max(n, 0));
  for (int32_t at = first; at < *pc; ++at) {
    const int32_t word = src_[at];
    if (op == EP_VPUSH_NUM || (op == EP_VPUSH_VAR && word == kVectorZero)) {
      ZK_CALL(open(at, 0));
      ZK_CALL(push(EP_PUSH_NUM, word));
    } else if (op == EP_VPUSH_VAR) {
      ZK_CALL(open(at, 1));
      ZK_CALL(push(EP_PUSH_VAR, word));
    } else if (set_.substitutes() && code_->strings.values && word >= 0 &&
               word < code_->strings.count) {
      ZK_CALL(open(at, 0));
      ZK_CALL(push_new_number(code_->strings.values[word]));
    } else {
      ZK_CALL(open(at, 0));
      ZK_CALL(push(EP_PUSH_STR, word));
    }
  }
  return 0;
}

int Rewriter::expand_vmult(int32_t k) {
  std::vector<int32_t> at;
  ZK_CALL(stash(k, &at));
  merge(k);
  for (int32_t i = 0; i < k; ++i) {
    ZK_CALL(write(at, static_cast<size_t>(i)));
    if (i > 0) ZK_CALL(push(EP_MULTIPLY));
  }
  return 0;
}

bool within_ratio(double ratio, double q, double tol) {
  return std::fabs(gopbbman_reldiff(2, ratio, q, tol)) <= tol;
}

}  // namespace

bool linearz_linear_terms(SolverModel *model, int program, int32_t begin, int32_t end,
                          std::vector<std::pair<int32_t, double>> *terms, double *constant) {
  NlpCode *c = model->nlp_code;
  int rc = 0;
  {
    const LoadedForEvaluation mark(model);
    rc = executenlp_run(model, 0, program, -1, 0, begin, end, c->vars.start, nullptr, nullptr,
                        constant, nullptr, nullptr, nullptr);
  }
  // A failed pass leaves its chains to the interpreter, as every caller of the pass does.
  if (rc != 0) return false;
  DerivTermPool *pool = &c->term_pool;
  bool linear = true;
  terms->clear();
  for (int32_t node = c->linear_head.data[0]; node >= 0; node = pool->next[node]) {
    if (pool->inner[node]) linear = false;
    terms->push_back({pool->var[node], pool->coef[node]});
  }
  executenlp_release_chain(c->linear_head.data[0], pool);
  c->linear_head.data[0] = -1;
  executenlp_release_slot_chains(c->quad_head.data, 0, pool);
  return linear;
}

int linearz_make_row_work(int32_t capacity, int32_t words, RowSlotStack *stack,
                          RowScratch *scratch) {
  *stack = RowSlotStack{};
  *scratch = RowScratch{};
  capacity = std::max(capacity, 1);
  words = std::max(words, 1);
  if (mem_alloc_ints(&stack->source_pos, capacity, nullptr, 0) ||
      mem_alloc_ints(&stack->slot_class, capacity, nullptr, 0) ||
      mem_alloc_ints(&stack->out_pos, capacity, nullptr, 0) ||
      mem_alloc_ints(&scratch->words, words, nullptr, 0)) {
    linearz_free_row_work(stack, scratch);
    return ZKERR_OUT_OF_MEMORY;
  }
  stack->capacity = capacity;
  stack->top = -1;
  scratch->capacity = words;
  return 0;
}

void linearz_free_row_work(RowSlotStack *stack, RowScratch *scratch) {
  std::free(stack->source_pos);
  std::free(stack->slot_class);
  std::free(stack->out_pos);
  std::free(scratch->words);
  *stack = RowSlotStack{};
  *scratch = RowScratch{};
}

int linearz_push_slot(RowSlotStack *stack, int32_t source_pos, int32_t slot_class,
                      int32_t out_pos) {
  ZK_CALL(grow_stack(stack));
  const int32_t s = ++stack->top;
  stack->source_pos[s] = source_pos;
  stack->slot_class[s] = slot_class;
  stack->out_pos[s] = out_pos;
  return 0;
}

int linearz_rewrite_row(SolverModel *model, int32_t row, int list, const int32_t *code,
                        int32_t begin, int32_t end, RowSlotStack *stack, RowScratch *scratch) {
  Settings settings{};
  ZK_CALL(read_settings(model, &settings));
  NlpCode *c = model->nlp_code;
  InstructionList *out = c->lists[list];
  const int32_t words = out->code_len, numbers = c->numbers.count, added = c->numbers.count_added;
  out->row_begin[row] = words;
  int rc = 0;
  try {
    rc = Rewriter(model, list, code, end, stack, scratch, settings).run(begin);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  if (rc == 0 || rc == ZKERR_INSTRUCT_SYNTAX_ERROR) {
    out->row_end[row] = out->code_len;
  } else {
    // Nothing of a row that could not be written stays behind: its words and new numbers go.
    out->code_len = words;
    c->numbers.count = numbers;
    c->numbers.count_added = added;
  }
  return rc;
}

int linearz_proportional_linear(SolverModel *model, int list, int32_t begin_a, int32_t end_a,
                                int32_t begin_b, int32_t end_b, double *ratio) {
  double tol = 0, ha = 0, hb = 0;
  if (model_get_double_param(model, ZK_DPARAM_GOP_FLTTOL, &tol)) return 0;
  std::vector<std::pair<int32_t, double>> a, b;
  if (!linearz_linear_terms(model, list, begin_a, end_a, &a, &ha) ||
      !linearz_linear_terms(model, list, begin_b, end_b, &b, &hb))
    return 0;
  if ((a.empty() && ha == 0) || (b.empty() && hb == 0)) {
    *ratio = 0;
    return 1;
  }
  double q = 0;
  if (ha == 0 && hb == 0 && !a.empty() && !b.empty() && a[0].second != 0) {
    q = b[0].second / a[0].second;
  } else if (ha != 0 && hb != 0) {
    q = hb / ha;
  } else {
    return 0;
  }
  if (a.size() != b.size()) return 0;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].first != b[k].first || a[k].second == 0 ||
        !within_ratio(b[k].second / a[k].second, q, tol))
      return 0;
  *ratio = q;
  return 1;
}
