// The rules of implied integrality. A variable is typed only where every value it can take at a
// feasible point is whole: the result of whole operands under sums, products, squares, integer
// parts and the like, or an operand whose whole result forces it to be whole.
#include "global/consprop_implied.h"

#include <cmath>
#include <initializer_list>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_products.h"
#include "nlp/linearz_write.h"

namespace {

// Types change in place, so a variable typed by one row is at once a premise for the rows after
// it. Every change goes through retype, whose counter tells run whether another pass could find
// more.
class ImpliedIntegers {
 public:
  explicit ImpliedIntegers(SolverModel *relax)
      : relax_(relax), vars_(relax->nlp_code->vars), cons_(relax->nlp_code->lists[1]) {}

  int run() {
    if (!cons_) return 0;
    int before = 0;
    // A row may depend on a variable that only a later row types, hence the repeated passes. The
    // loop ends because both callers of retype skip variables that are already integral, so none
    // is counted twice.
    do {
      before = vars_.n_intvar;
      for (int i = 0; i < first_aux_row(); ++i) linear_row(i);
      for (int i = first_aux_row(); i < cons_->num_rows; ++i) ZK_CALL(defining_row(i));
    } while (vars_.n_intvar > before);
    return 0;
  }

 private:
  int first_aux_row() const {
    return cons_->first_def_row >= 0 ? cons_->first_def_row : cons_->num_rows;
  }
  bool is_var(int v) const { return v >= 0 && v < vars_.count; }

  // The variable table can be longer than the model's columns, so the column type is written only
  // for v below num_cols.
  void retype(int v, char type) {
    vars_.types[v] = type;
    if (relax_->var_types && v < relax_->num_cols) relax_->var_types[v] = type;
    ++vars_.n_intvar;
  }

  void linear_row(int i) {
    int v = -1;
    char type = 'I';
    if (linearz_implied_integer_var(relax_, i, &v, &type) && is_var(v) &&
        !linearz_is_int_type(vars_.types[v]))
      retype(v, type);
  }

  // The operand at word position pos is integral: an integer variable or a whole number.
  bool integral(int pos) const {
    if (w_[pos] == EP_PUSH_VAR) return is_var(w_[pos + 1]) && var_integral(w_[pos + 1]);
    if (w_[pos] == EP_PUSH_NUM) {
      const double k = linearz_model_number(relax_, w_[pos + 1]);
      // The finite test is needed because trunc leaves an infinity unchanged, which would then
      // pass as whole.
      return std::isfinite(k) && k == std::trunc(k);
    }
    return false;
  }
  bool var_integral(int v) const { return linearz_is_int_type(vars_.types[v]); }
  int var_at(int pos) const {
    return w_[pos] == EP_PUSH_VAR && is_var(w_[pos + 1]) ? w_[pos + 1] : -1;
  }

  // Types v as `type` when it is a continuous variable.
  void make(int v, char type) {
    if (is_var(v) && !var_integral(v)) retype(v, type);
  }

  int defining_row(int i) {
    w_ = cons_->code;
    const int b = cons_->row_begin[i], e = cons_->row_end[i], len = e - b;
    if ((cons_->row_kind && cons_->row_kind[i] == 0) || len < 5 || w_[e - 1] != EP_MINUS ||
        w_[e - 3] != EP_PUSH_VAR)
      return 0;
    const int x = w_[e - 2];
    if (!is_var(x)) return 0;
    int op = w_[e - 4], n = 0;
    // A row that carries an operand count has 2n words of operands, the operator, n, the push of x
    // and the minus: 11 words for n = 3. That length is odd, so rows of 6, 8 or 10 words never
    // match, even where an operand index equals an operator code.
    if (linearz_takes_operands(w_[e - 5]) && len == 2 * w_[e - 4] + 5) {
      op = w_[e - 5];
      n = w_[e - 4];
    }
    if ((op >= EP_SUMPROD && op <= EP_VMULT) || (op >= EP_PUSH_STR && op <= EP_PUSH_SVAR))
      return ZKERR_INSTRUCT_SYNTAX_ERROR;
    if (op < EP_PLUS || op > EP_NORMCDF) return op == 0 ? 0 : ZKERR_INSTRUCT_SYNTAX_ERROR;
    const bool xi = var_integral(x);
    if (n > 0) return nary(op, b, n, x);
    if (len == 8) binary(op, b, x, xi);
    if (len == 6) unary(op, b, x, xi);
    if (len == 10 && op == EP_IF) condition(b, x);
    return 0;
  }

  // Sums and differences work in all directions, since any two whole terms make the third whole. A
  // product works only forward: 4 * 1.5 = 6 has a whole result and a fractional factor.
  void binary(int op, int b, int x, bool xi) {
    const int a = var_at(b), c = var_at(b + 2);
    const bool ai = integral(b), ci = integral(b + 2);
    if ((op == EP_PLUS || op == EP_MINUS) && a >= 0 && c >= 0) {
      if (ai && ci) make(x, 'I');
      if (ai && xi) make(c, 'I');
      if (ci && xi) make(a, 'I');
    } else if (op == EP_MULTIPLY && a >= 0 && c >= 0) {
      if (ai && ci) make(x, 'I');
    } else if (op == EP_DIVIDE && a >= 0 && c >= 0) {
      // From a / c = x follows a = x * c. Whole operands prove nothing for x, as 3 / 2 = 1.5.
      if (ci && xi) make(a, 'I');
    } else if (op == EP_POWER && w_[b] == EP_PUSH_NUM && c >= 0) {
      // A negative exponent breaks wholeness, 2^-1 = 0.5, so the exponent's present lower bound
      // must be at least 0.
      if (ai && ci && vars_.lower[c] >= 0) make(x, 'I');
    } else if (op == EP_POWER && a >= 0 && w_[b + 2] == EP_PUSH_NUM) {
      const double k = linearz_model_number(relax_, w_[b + 3]);
      if (ai && ci && k >= 0) make(x, 'I');
    } else if (op >= EP_EQUAL && op <= EP_OR) {
      make(x, 'B');
    }
  }

  void unary(int op, int b, int x, bool xi) {
    const int a = var_at(b);
    const bool ai = integral(b);
    switch (op) {
      case EP_NOT:
        make(x, 'B');
        break;
      case EP_ABS:
        if (a >= 0 && ai) make(x, 'I');
        if (a >= 0 && xi) make(a, 'I');
        break;
      case EP_SQRT:
        // The operand is x * x, whole when x is; a whole operand proves nothing for x, as with
        // sqrt(2).
        if (a >= 0 && xi) make(a, 'I');
        break;
      case EP_SIGN:
      case EP_FLOOR:
      case EP_INT:
        make(x, 'I');
        break;
      case EP_SQR:
        if (a >= 0 && ai) make(x, 'I');
        break;
      default:
        break;
    }
  }

  int nary(int op, int b, int n, int x) {
    if (op == EP_VAND || op == EP_VOR) make(x, 'B');
    if (op != EP_MIN && op != EP_MAX) return 0;
    for (int j = 0; j < n; ++j)
      if (!integral(b + 2 * j)) return 0;
    make(x, 'I');
    return 0;
  }

  // A condition becomes binary only where that changes nothing else: its bounds already lie in
  // [0, 1] and no other row reads it. Whole then- and else-values make the result whole.
  void condition(int b, int x) {
    const int c = var_at(b);
    // The one row counted is this IF itself. A condition that has its own defining row is read
    // there as well, which gives 2 and leaves it continuous.
    if (c >= 0 && vars_.lower[c] >= 0 && vars_.upper[c] <= 1 &&
        consprop_rows_reading(relax_, c) == 1)
      make(c, 'B');
    if (integral(b + 2) && integral(b + 4)) make(x, 'I');
  }

  SolverModel *relax_;
  NlpVarTable &vars_;
  const InstructionList *cons_;
  // Instruction words of the constraint list, set by defining_row before the operand helpers read
  // them.
  const int32_t *w_ = nullptr;
};

}  // namespace

int consprop_rows_reading(const SolverModel *relax, int v) {
  int count = 0;
  for (const InstructionList *list : {relax->nlp_code->lists[0], relax->nlp_code->lists[1]}) {
    for (int r = 0; list && r < list->num_rows; ++r) {
      const int32_t end = list->row_end[r];
      for (int32_t at = list->row_begin[r]; at < end;) {
        if (list->code[at] == EP_PUSH_VAR && at + 1 < end && list->code[at + 1] == v) {
          ++count;
          break;
        }
        // Steps by whole instructions, so that an operand equal to EP_PUSH_VAR is not taken for an
        // opcode.
        at += linearz_instruction_words(list->code, at, end);
      }
    }
  }
  return count;
}

int consprop_implied_integers(SolverModel *relax) {
  if (!relax || !relax->nlp_code) return 0;
  return ImpliedIntegers(relax).run();
}
