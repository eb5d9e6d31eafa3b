// The dispatcher of the backward rules: recognises the row form, sets the operands up (in place,
// as local copies, or in the interpreter's interval stacks for the n-ary operators), applies the
// domain limits that belong to the row, calls the operator's rule and writes the results back.
#include "global/consprop_backward.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/error_path.h"
#include "global/consprop_changed_list.h"
#include "global/consprop_interval.h"
#include "global/consprop_rules.h"
#include "global/gop_box.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"

namespace {

using UnaryRule = int (*)(double, double, double *, double *);
using BinaryRule = int (*)(double, double, double *, double *, double *, double *);
using NaryRule = int (*)(double, double, int, double[], double[]);

// The rule of a one-operand operator, or null when the operator derives nothing here.
UnaryRule unary_rule(int op) {
  // EP_LGM has no case here although is_unary() accepts it, so for that operator unary() records
  // the operand, applies the domain limit and rounds, without learning anything from x.
  switch (op) {
    case EP_ABS:
      return consprop_back_abs;
    case EP_SQRT:
      return consprop_back_sqrt;
    case EP_LOG:
      return consprop_back_log;
    case EP_LN:
      return consprop_back_ln;
    case EP_LOGX:
      return consprop_back_logx;
    case EP_LNX:
      return consprop_back_lnx;
    case EP_EXP:
      return consprop_back_exp;
    case EP_PSN:
      return consprop_back_psn;
    case EP_PSL:
      return consprop_back_psl;
    case EP_NORMDENS:
      return consprop_back_normdens;
    case EP_NORMSINV:
      return consprop_back_normsinv;
    case EP_SQR:
      return consprop_back_sqr;
    case EP_SINH:
      return consprop_back_sinh;
    case EP_COSH:
      return consprop_back_cosh;
    case EP_TANH:
      return consprop_back_tanh;
    case EP_ASINH:
      return consprop_back_asinh;
    case EP_ACOSH:
      return consprop_back_acosh;
    case EP_ATANH:
      return consprop_back_atanh;
    case EP_SIN:
      return consprop_back_sin;
    case EP_COS:
      return consprop_back_cos;
    case EP_TAN:
      return consprop_back_tan;
    case EP_ASIN:
      return consprop_back_asin;
    case EP_ACOS:
      return consprop_back_acos;
    case EP_ATAN:
      return consprop_back_atan;
    case EP_NOT:
      return consprop_back_not;
    case EP_SIGN:
      return consprop_back_sign;
    case EP_FLOOR:
      return consprop_back_floor;
    case EP_INT:
      return consprop_back_int;
    default:
      return nullptr;
  }
}

// run() asks this test before unary_rule() is consulted, so an operator with a rule there must be
// listed here too, or its rows would fall through and change nothing.
bool is_unary(int op) {
  switch (op) {
    case EP_NOT:
    case EP_ABS:
    case EP_SQRT:
    case EP_LOG:
    case EP_LN:
    case EP_LOGX:
    case EP_LNX:
    case EP_LGM:
    case EP_SIN:
    case EP_COS:
    case EP_TAN:
    case EP_ATAN:
    case EP_ASIN:
    case EP_ACOS:
    case EP_EXP:
    case EP_PSN:
    case EP_PSL:
    case EP_NORMDENS:
    case EP_NORMSINV:
    case EP_SIGN:
    case EP_FLOOR:
    case EP_INT:
    case EP_SQR:
    case EP_SINH:
    case EP_COSH:
    case EP_TANH:
    case EP_ASINH:
    case EP_ACOSH:
    case EP_ATANH:
      return true;
    default:
      return false;
  }
}

// Operators whose operand's lower bound is limited to 0 by the row's domain.
bool has_domain_limit(int op) {
  // The answer becomes `limited` in apply_limited(). EP_POWER is absent because power() decides
  // the same question from the exponent.
  return op == EP_SQRT || op == EP_LOG || op == EP_LN || op == EP_LGM || op == EP_LOGX ||
         op == EP_LNX;
}

bool is_binary_of_variables(int op) {
  // EP_PLUS, EP_MINUS and EP_TRUNC pass this test but have no entry in binary_rule(), so binary()
  // records and rounds their operands and narrows nothing else.
  return op == EP_PLUS || op == EP_MINUS || op == EP_MULTIPLY || op == EP_DIVIDE ||
         op == EP_ATAN2 || op == EP_LOGB || op == EP_TRUNC;
}

BinaryRule binary_rule(int op) {
  switch (op) {
    case EP_MULTIPLY:
      return consprop_back_mult;
    case EP_DIVIDE:
      return consprop_back_divide;
    case EP_LOGB:
      return consprop_back_logb;
    case EP_ATAN2:
      return consprop_back_atan2;
    default:
      return nullptr;
  }
}

BinaryRule comparison_rule(int op) {
  switch (op) {
    case EP_EQUAL:
      return consprop_back_equal;
    case EP_NOT_EQUAL:
      return consprop_back_not_equal;
    case EP_LTOREQ:
      return consprop_back_le;
    case EP_GTOREQ:
      return consprop_back_ge;
    case EP_LTHAN:
      return consprop_back_lt;
    case EP_GTHAN:
      return consprop_back_gt;
    default:
      return nullptr;
  }
}

using LogicRule = int (*)(double, double, int, double[], double[], const char[]);
LogicRule logic_rule(int op) {
  // Each rule serves two row forms: pair() calls it with two operands and nary() with the count
  // stored in the row.
  if (op == EP_AND || op == EP_VAND) return consprop_back_and;
  if (op == EP_OR || op == EP_VOR) return consprop_back_or;
  return nullptr;
}

bool is_two_operand_special(int op) {
  return op == EP_MOD || op == EP_FPA || op == EP_FPL || op == EP_PEL || op == EP_PEB ||
         op == EP_PPS || op == EP_WRAP;
}

BinaryRule special_rule(int op) {
  switch (op) {
    case EP_MOD:
      return consprop_back_mod;
    case EP_WRAP:
      return consprop_back_wrap;
    case EP_FPA:
      return consprop_back_fpa;
    case EP_FPL:
      return consprop_back_fpl;
    case EP_PEL:
      return consprop_back_pel;
    case EP_PEB:
      return consprop_back_peb;
    case EP_PPS:
      return consprop_back_pps;
    default:
      return nullptr;
  }
}

// Whether both operands lie where the value pass gives the special function a value: a
// divisor of the modulus and the wrap off (-5e-15, 5e-15), no negative operand of the others.
// A conditional row outside it keeps its operands, as the row need not hold there.
bool special_in_domain(int op, const double lo[2], const double hi[2]) {
  constexpr double kZeroDivisor = 5e-15;
  // A divisor range of [0, 3] fails both tests because it contains zero, while [1, 3] passes the
  // first and [-3, -1] the second.
  if (op == EP_MOD || op == EP_WRAP) return lo[1] >= kZeroDivisor || hi[1] <= -kZeroDivisor;
  return lo[0] >= 0 && lo[1] >= 0;
}

bool is_comparison_or_logic(int op) {
  // This relies on the comparison and logic operators having consecutive codes. An operator
  // inserted between EP_EQUAL and EP_OR would be sent to pair() as well.
  return op >= EP_EQUAL && op <= EP_OR;
}

bool is_nary(int op) {
  return op == EP_MIN || op == EP_MAX || op == EP_VAND || op == EP_VOR;
}

NaryRule nary_rule(int op) {
  switch (op) {
    case EP_MIN:
      return consprop_back_min;
    case EP_MAX:
      return consprop_back_max;
    default:
      return nullptr;
  }
}

bool refuses_syntax(int op) {
  switch (op) {
    case EP_SUMPROD:
    case EP_SUMIF:
    case EP_VLOOKUP:
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VMULT:
    case EP_PUSH_STR:
    case EP_VPUSH_STR:
    case EP_PUSH_SVAR:
      return true;
    default:
      return false;
  }
}

// One run of the dispatcher over a row.
class BackwardRow {
 public:
  // The sign of the row number carries the mode, so row 0 cannot be asked for conditionally: it
  // has no negative form.
  BackwardRow(SolverModel *relax, int signed_row, int nbase, int *last, ChangedVarList *list)
      : relax_(relax),
        code_(relax->nlp_code),
        vars_(relax->nlp_code->vars),
        conditional_(signed_row < 0),
        row_(std::abs(signed_row)),
        nbase_(nbase),
        last_(last),
        list_(list) {}

  // 0, 3 (infeasible) or an error code.
  int run() {
    const InstructionList *cons = code_->lists[1];
    // A missing constraint list or a row past its end is no error; the call changes nothing.
    if (!cons || row_ >= cons->num_rows) return 0;
    w_ = cons->code;
    begin_ = cons->row_begin[row_];
    end_ = cons->row_end[row_];
    const int len = end_ - begin_;
    // A handled row ends in the three words EP_PUSH_VAR, x, EP_MINUS. The operands come first, two
    // words each, followed by the operator, which is why the lengths tested below are fixed per
    // form.
    if (len < 4 || w_[end_ - 1] != EP_MINUS || w_[end_ - 3] != EP_PUSH_VAR) return 0;
    const int x = w_[end_ - 2];
    if (!is_var(x)) return 0;
    a_ = vars_.lower[x];
    b_ = vars_.upper[x];
    int op = len >= 5 ? w_[end_ - 4] : 0;
    int n = 0;
    // A counted operator stores its operand count in the word after it. With three operands the
    // row has 6 operand words, the operator, the count and the 3 closing words: 11 = 2 * 3 + 5.
    // The length test rejects rows whose word in that place is not such a count.
    if (len >= 5 && linearz_takes_operands(w_[end_ - 5]) && len == 2 * w_[end_ - 4] + 5) {
      op = w_[end_ - 5];
      n = w_[end_ - 4];
    }
    // A row too short to hold an operator leaves op at 0 and is skipped quietly; other words
    // outside the operator range are a syntax error.
    if (op < EP_PLUS || op > 1094) return op == 0 ? 0 : ZKERR_INSTRUCT_SYNTAX_ERROR;
    if (refuses_syntax(op)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    // The exact length proves that the operands are plain variables or numbers. A row with a
    // nested expression as an operand is longer and is left alone.
    if (is_unary(op)) return len == 6 ? unary(op) : 0;
    if (is_binary_of_variables(op)) return len == 8 ? binary(op) : 0;
    if (op == EP_POWER) return len == 8 ? power() : 0;
    if (is_comparison_or_logic(op) || is_two_operand_special(op)) return len == 8 ? pair(op) : 0;
    if (op == EP_IF) return len == 10 ? condition() : 0;
    if (is_nary(op) && n > 0) return nary(op, n);
    return 0;
  }

 private:
  bool is_var(int v) const { return v >= 0 && v < vars_.count; }
  int sign() const { return conditional_ ? -1 : 1; }

  // Variables below nbase_ are not recorded. The sign of the entry carries the mode of the later
  // revisit, as it does for the row number given to the constructor.
  int record(int v, int sign) {
    if (v < nbase_ || !list_) return 0;
    return consprop_push_changed(list_, last_, sign * v);
  }

  // Stores [lo, hi] as v's bounds, rounded inward for an integer variable.
  int store(int v, double lo, double hi) {
    // The unrounded bounds are written first, then the rounding overwrites them through the same
    // slots. Its return code goes back to run(), so callers must not drop it.
    vars_.lower[v] = lo;
    vars_.upper[v] = hi;
    return gopbbman_round_int_bounds(lo, hi, &vars_.lower[v], &vars_.upper[v], vars_.types[v]);
  }
  int round_var(int v) { return store(v, vars_.lower[v], vars_.upper[v]); }

  // The operand at word position pos: a variable (with *var set) or a number; false otherwise.
  bool operand(int pos, double *lo, double *hi, int *var) const {
    *var = -1;
    if (w_[pos] == EP_PUSH_VAR && is_var(w_[pos + 1])) {
      *var = w_[pos + 1];
      *lo = vars_.lower[*var];
      *hi = vars_.upper[*var];
      return true;
    }
    // A number is an interval of zero width, which lets the rules treat both kinds of operand
    // alike.
    if (w_[pos] == EP_PUSH_NUM) {
      *lo = *hi = linearz_model_number(relax_, w_[pos + 1]);
      return true;
    }
    return false;
  }

  int variable_at(int pos) const {
    return w_[pos] == EP_PUSH_VAR && is_var(w_[pos + 1]) ? w_[pos + 1] : -1;
  }

  // A one-operand rule (or a power with a number exponent) on y's bounds, with the domain
  // handling of roots and logarithms when `limited`.
  int apply_limited(UnaryRule rule, bool limited, int y, double k, bool with_exponent) {
    // These point into the variable table, so on the direct paths below the rule narrows y in
    // place.
    double *lo = &vars_.lower[y], *hi = &vars_.upper[y];
    auto call = [&](double *l, double *h) {
      if (with_exponent) return consprop_back_power_num(a_, b_, l, h, k);
      return rule ? rule(a_, b_, l, h) : 0;
    };
    if (!limited || *lo >= 0) return call(lo, hi);
    // The row must hold, so a negative operand is impossible: y in [-3, 5] becomes [0, 5] before
    // the rule runs, and y in [-3, -1] leaves nothing.
    if (!conditional_) {
      *lo = 0;
      if (*hi < 0) return kIntervalEmpty;
      return call(lo, hi);
    }
    // In conditional mode a wholly negative operand means that the row need not hold, so nothing
    // can be concluded from it.
    if (*hi < 0) return 0;
    // The rule sees a copy cut at 0, and just a smaller upper end goes back to the table. For y in
    // [-4, 9] and a rule that lowers the copy to [0, 4], y becomes [-4, 4]: the negative values
    // stay possible.
    double tlo = 0, thi = *hi;
    if (call(&tlo, &thi)) return kIntervalEmpty;
    if (thi < *lo) return kIntervalEmpty;
    if (thi < *hi) *hi = thi;
    return 0;
  }

  // Conditional mode keeps the parts of y outside [-1, 1], where asin and acos are not defined.
  int apply_outside_unit_kept(UnaryRule rule, int y) {
    double *lo = &vars_.lower[y], *hi = &vars_.upper[y];
    double tlo = std::max(*lo, -1.0), thi = std::min(*hi, 1.0);
    const bool outside = *lo < -1 || *hi > 1;
    // The operand lies wholly outside the domain, as with [2, 3], where the cut gives 2 > 1. The
    // row then says nothing about it.
    if (tlo > thi) return 0;
    // An empty result rules out the part inside [-1, 1] alone. The row is infeasible only if y has
    // no values outside that part.
    if (rule(a_, b_, &tlo, &thi)) return outside ? 0 : kIntervalEmpty;
    // An end is narrowed only if it was inside the domain. For y in [-0.5, 2] and a rule result of
    // [0.1, 0.6], y becomes [0.1, 2], since values above 1 are still allowed.
    if (*lo >= -1) *lo = tlo;
    if (*hi <= 1) *hi = thi;
    return 0;
  }

  int unary(int op) {
    const int y = variable_at(begin_);
    if (y < 0) return 0;
    // The operand is recorded before the rule runs, whether or not its bounds then move, so an
    // entry in the list means a possible change.
    ZK_CALL(record(y, sign()));
    const bool unit_domain = op == EP_ASIN || op == EP_ACOS;
    const int rc = conditional_ && unit_domain
                       ? apply_outside_unit_kept(unary_rule(op), y)
                       : apply_limited(unary_rule(op), has_domain_limit(op), y, 0, false);
    if (rc) return rc;
    return round_var(y);
  }

  int binary(int op) {
    const int y = variable_at(begin_), z = variable_at(begin_ + 2);
    // Both operands must be variables here; a row with a number operand is left as it is, before
    // anything is recorded.
    if (y < 0 || z < 0) return 0;
    ZK_CALL(record(y, sign()));
    ZK_CALL(record(z, sign()));
    if (BinaryRule rule = binary_rule(op)) {
      const int rc =
          rule(a_, b_, &vars_.lower[y], &vars_.upper[y], &vars_.lower[z], &vars_.upper[z]);
      if (rc) return rc;
    }
    ZK_CALL(round_var(y));
    return round_var(z);
  }

  // Narrows the variable when exactly one of base and exponent is a number. With two variables or
  // two numbers the row is left alone.
  int power() {
    double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
    int v1 = -1, v2 = -1;
    if (!operand(begin_, &lo1, &hi1, &v1) || !operand(begin_ + 2, &lo2, &hi2, &v2)) return 0;
    if (v1 >= 0 && v2 < 0) {
      ZK_CALL(record(v1, sign()));
      const double k = lo2;
      // A fractional exponent needs a base of at least 0, just like a root, so k = 0.5 takes the
      // domain handling and k = 3 does not. The null rule is never called, because with_exponent
      // selects the power rule.
      const int rc = apply_limited(nullptr, k != std::trunc(k), v1, k, true);
      if (rc) return rc;
      return round_var(v1);
    }
    if (v1 < 0 && v2 >= 0) {
      ZK_CALL(record(v2, sign()));
      const int rc = consprop_back_num_power(a_, b_, lo1, &vars_.lower[v2], &vars_.upper[v2]);
      if (rc) return rc;
      return round_var(v2);
    }
    return 0;
  }

  // Comparisons, logic and the two-operand special functions work on local copies; their rules
  // belong to the logical and piecewise family.
  int pair(int op) {
    double lo[2], hi[2];
    int v[2];
    for (int k = 0; k < 2; ++k)
      if (!operand(begin_ + 2 * k, &lo[k], &hi[k], &v[k])) return 0;
    // Operands of the special functions are recorded negated even when this row is not
    // conditional, so the rows defining them are revisited in conditional mode.
    const int s = is_two_operand_special(op) ? -1 : sign();
    for (int k = 0; k < 2; ++k)
      if (v[k] >= 0) ZK_CALL(record(v[k], s));
    // At most one of the three lookups finds a rule. If none does, the copies go back unchanged
    // and the write just rounds them.
    if (BinaryRule rule = comparison_rule(op)) {
      if (rule(a_, b_, &lo[0], &hi[0], &lo[1], &hi[1])) return kIntervalEmpty;
    } else if (LogicRule rule = logic_rule(op)) {
      const char whole[2] = {is_whole(v[0]), is_whole(v[1])};
      if (rule(a_, b_, 2, lo, hi, whole)) return kIntervalEmpty;
    } else if (BinaryRule rule = special_rule(op)) {
      // This test comes after the recording, so the operands may be in the list although their
      // bounds stay untouched.
      if (conditional_ && !special_in_domain(op, lo, hi)) return 0;
      if (rule(a_, b_, &lo[0], &hi[0], &lo[1], &hi[1])) return kIntervalEmpty;
    }
    return write_back(2, lo, hi);
  }

  // A number operand has index -1 and counts as not whole, whatever its value.
  bool is_whole(int v) const { return v >= 0 && vars_.types[v] != 'C'; }

  // Stores the narrowed copies of the operand variables; a number operand the narrowing left
  // outside makes the row infeasible.
  int write_back(int n, const double lo[], const double hi[]) {
    // Operands are stored in row order, and a failure stops the loop: the table then keeps the
    // operands already written. Callers must treat the bounds as partly updated after an
    // infeasible result.
    for (int k = 0; k < n; ++k) {
      const int v = variable_at(begin_ + 2 * k);
      if (v >= 0) {
        ZK_CALL(store(v, lo[k], hi[k]));
        continue;
      }
      // The number is read again from the row because the copy in lo and hi may have been
      // narrowed. A 5 whose copy became [0, 4] cannot satisfy the row.
      const double number = linearz_model_number(relax_, w_[begin_ + 2 * k + 1]);
      if (number < lo[k] || number > hi[k]) return kIntervalEmpty;
    }
    return 0;
  }

  int condition() {
    double lo[3], hi[3];
    int v[3];
    for (int k = 0; k < 3; ++k)
      if (!operand(begin_ + 2 * k, &lo[k], &hi[k], &v[k])) return 0;
    // The condition must be a variable, while either branch may be a number.
    if (v[0] < 0) return 0;
    ZK_CALL(record(v[0], sign()));
    // The row takes its value from one branch, so the other branch's defining row need not hold.
    // Both are therefore recorded for conditional mode.
    for (int k = 1; k < 3; ++k)
      if (v[k] >= 0) ZK_CALL(record(v[k], -1));
    IfOperands ops{lo[0], hi[0], lo[1], hi[1], lo[2], hi[2], is_whole(v[0])};
    if (consprop_back_if(a_, b_, &ops)) return kIntervalEmpty;
    // The results are put back in row order, condition, then, else, because write_back() finds
    // each operand by its position.
    const double nlo[3] = {ops.cond_lo, ops.then_lo, ops.else_lo};
    const double nhi[3] = {ops.cond_hi, ops.then_hi, ops.else_hi};
    return write_back(3, nlo, nhi);
  }

  // The interpreter's interval stacks serve as scratch; a row with more operands than they hold
  // grows them.
  int reserve_scratch(int n) {
    // Each stack is updated as soon as its own realloc succeeds, so a failure on the second leaves
    // both with a capacity that matches their block.
    for (DoubleStack *stack : {&code_->interval_lower, &code_->interval_upper}) {
      if (stack->capacity >= n) continue;
      void *data = std::realloc(stack->data, sizeof(double) * static_cast<size_t>(n));
      if (!data) return ZKERR_OUT_OF_MEMORY;
      stack->data = static_cast<double *>(data);
      stack->capacity = n;
    }
    return 0;
  }

  int nary(int op, int n) {
    ZK_CALL(reserve_scratch(n));
    // The pointers are taken after reserve_scratch(), which may have moved the blocks.
    double *lo = code_->interval_lower.data, *hi = code_->interval_upper.data;
    for (int j = 0; j < n; ++j) {
      int v = -1;
      // An operand of another form ends the row with the table unchanged, though operands before
      // it may already be recorded.
      if (!operand(begin_ + 2 * j, &lo[j], &hi[j], &v)) return 0;
      if (v >= 0) ZK_CALL(record(v, sign()));
    }
    if (NaryRule rule = nary_rule(op)) {
      if (rule(a_, b_, n, lo, hi)) return kIntervalEmpty;
    } else if (LogicRule rule = logic_rule(op)) {
      std::vector<char> whole(static_cast<size_t>(n));
      for (int j = 0; j < n; ++j) whole[j] = is_whole(variable_at(begin_ + 2 * j));
      if (rule(a_, b_, n, lo, hi, whole.data())) return kIntervalEmpty;
    }
    return write_back(n, lo, hi);
  }

  SolverModel *relax_;
  NlpCode *code_;
  NlpVarTable &vars_;
  const bool conditional_;
  const int row_;
  const int nbase_;
  int *last_;
  ChangedVarList *list_;
  // The words of the whole constraint list; this row occupies begin_ up to but not including end_.
  const int32_t *w_ = nullptr;
  int begin_ = 0, end_ = 0;
  // Copies of x's bounds taken in run(), so all rules of the run see the same values whatever is
  // written to the table.
  double a_ = 0, b_ = 0;
};

}  // namespace

int consprop_backward_row(SolverModel *relax, int signed_row, int nbase, int *last,
                          ChangedVarList *list, int *infeasible) {
  if (!relax || !relax->nlp_code) return 0;
  const int rc = BackwardRow(relax, signed_row, nbase, last, list).run();
  // An empty interval is a finding and not an error, so it is turned into the flag. The flag is
  // never cleared here: the caller sets it to 0 beforehand and can then collect the result of
  // several rows.
  if (rc == kIntervalEmpty) {
    if (infeasible) *infeasible = 1;
    return 0;
  }
  return rc;
}
