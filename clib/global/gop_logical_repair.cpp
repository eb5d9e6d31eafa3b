/*
 * Moves a point onto the IF and comparison rows that the second model holds beyond the first one's
 * row count, writing straight into x. Each row is matched against a fixed word layout; a row of
 * another shape, or one whose variable lies at no expected value, leaves x unchanged. The IF rows
 * go first because they may set a condition to 0 or 1, which the comparison pass then reads as the
 * truth value to enforce.
 */
#include "global/gop_logical_repair.h"

#include <algorithm>
#include <cmath>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr double kEqualTolerance = 5e-15;
constexpr double kOffsetScale = 1e-6;
// Two words push the condition, two push each branch operand, and the last is the operator.
constexpr int kIfWords = 7;
constexpr int kCompareWords = 5;

// A pushed operand: a variable (index) or a number (value).
struct Operand {
  bool is_var = false;
  int var = -1;
  double value = 0;
};

struct Tolerances {
  double flt, wid;
};

// Fails on an index outside the variable table, a number that cannot be loaded, or another opcode.
// The value is a snapshot: later writes to x do not reach it.
bool read_operand(const NlpCode &code, const int32_t *w, const double *x, Operand *out) {
  if (w[0] == EP_PUSH_VAR) {
    if (w[1] < 0 || w[1] >= code.vars.count) return false;
    *out = {true, w[1], x[w[1]]};
    return true;
  }
  if (w[0] != EP_PUSH_NUM) return false;
  bool ok = false;
  const double v = loadnlp_number_value(&code, w[1], &ok);
  *out = {false, -1, v};
  return ok;
}

bool at(double z, double c, const Tolerances &t) {
  return std::fabs(gopbbman_reldiff(2, c, z, t.flt)) <= t.wid;
}

bool equal(double a, double b) {
  return std::fabs(gopbbman_reldiff(2, a, b, kEqualTolerance)) <= kEqualTolerance;
}

// The step past a limit grows with its size: 1e-6 for z = 0.5, 5e-4 for z = 500.
double offset(double z) {
  return std::max(1.0, std::fabs(z)) * kOffsetScale;
}

// The words of row i and the variable it defines (EP_PUSH_VAR v, then one final operator);
// -1 when the row has not that shape.
int defined_var(const InstructionList &rows, int i, int body_words, const int32_t **body,
                const NlpCode &code) {
  const int begin = rows.row_begin[i], end = rows.row_end[i];
  if (end - begin != body_words + 3) return -1;
  const int32_t *w = rows.code + begin;
  if (w[body_words] != EP_PUSH_VAR) return -1;
  const int v = w[body_words + 1];
  if (v < 0 || v >= code.vars.count) return -1;
  *body = w;
  return v;
}

void repair_if_row(const NlpCode &code, const InstructionList &rows, int i, double *x,
                   const Tolerances &t) {
  const int32_t *w = nullptr;
  const int v = defined_var(rows, i, kIfWords, &w, code);
  if (v < 0 || w[0] != EP_PUSH_VAR || w[6] != EP_IF) return;
  const int c = w[1];
  Operand then_value, else_value;
  if (c < 0 || c >= code.vars.count || !read_operand(code, w + 2, x, &then_value) ||
      !read_operand(code, w + 4, x, &else_value))
    return;
  const double g = x[v];
  const bool at_then = at(g, then_value.value, t), at_else = at(g, else_value.value, t);
  // If v is close to both branch values or to neither, the branch is undecided and x stays. With L
  // = 2, M = 5 and v near 5 only, c becomes 0 and v exactly 5.
  if (at_then && !at_else) {
    x[c] = 1;
    x[v] = then_value.value;
  } else if (at_else && !at_then) {
    x[c] = 0;
    x[v] = else_value.value;
  }
}

// Moves the variable operand so that (p op q) holds (`want` true) or fails. Each comparison is
// one of three relations, possibly negated: equality, p <= q (LTOREQ) and p >= q (GTOREQ).
void enforce(int op, bool want, const Operand &p, const Operand &q, double *x) {
  switch (op) {
    case EP_NOT_EQUAL:
      // Negated operators flip `want`: p > 3 wanted true becomes p <= 3 wanted false.
      return enforce(EP_EQUAL, !want, p, q, x);
    case EP_GTHAN:
      return enforce(EP_LTOREQ, !want, p, q, x);
    case EP_LTHAN:
      return enforce(EP_GTOREQ, !want, p, q, x);
    default:
      break;
  }
  const double a = p.value, b = q.value;
  // Needs exactly one variable operand, which repair_compare_row checks before calling.
  double &var = p.is_var ? x[p.var] : x[q.var];
  const double other = p.is_var ? b : a;
  if (op == EP_EQUAL) {
    if (want)
      var = other;
    else if (equal(a, b))
      var = p.is_var ? b + offset(b) : a + offset(a);
    return;
  }
  // LTOREQ raises p above q (or lowers q below p) to fail; GTOREQ the opposite.
  const bool le = op == EP_LTOREQ;
  const bool holds_strictly = le ? a < b : a > b;
  if (want) {
    if (!holds_strictly) var = other;
    return;
  }
  // To break p <= 3 at p = 2, p moves to 3 + 3e-6; a p already clearly above 3 stays.
  if (holds_strictly || a == b || equal(a, b)) {
    const double sign = le ? 1 : -1;
    var = p.is_var ? b + sign * offset(b) : a - sign * offset(a);
  }
}

void repair_compare_row(const NlpCode &code, const InstructionList &rows, int i, double *x,
                        const Tolerances &t) {
  const int32_t *w = nullptr;
  const int v = defined_var(rows, i, kCompareWords, &w, code);
  if (v < 0 || w[4] < EP_EQUAL || w[4] > EP_GTHAN) return;
  Operand p, q;
  if (!read_operand(code, w, x, &p) || !read_operand(code, w + 2, x, &q) || p.is_var == q.is_var)
    return;
  // The truth value is only read here; near neither 1 nor 0, it gives nothing to enforce.
  const bool is_true = at(x[v], 1, t), is_false = at(x[v], 0, t);
  if (!is_true && !is_false) return;
  enforce(w[4], is_true, p, q, x);
}

}  // namespace

int gopbbman_repair_logical_point(const SolverModel *omodel, SolverModel *amodel, double *x) {
  const NlpCode *code = amodel->nlp_code;
  const InstructionList *rows = code ? code->lists[1] : nullptr;
  const InstructionList *own = omodel->nlp_code ? omodel->nlp_code->lists[1] : nullptr;
  if (!rows) return 0;
  // Assumes amodel's list begins with omodel's own rows, which are skipped.
  const int first = own ? own->num_rows : 0;
  const Tolerances t{amodel->nlp_params->gop_flttol, amodel->nlp_params->gop_widtol};
  for (int i = first; i < rows->num_rows; ++i) repair_if_row(*code, *rows, i, x, t);
  for (int i = first; i < rows->num_rows; ++i) repair_compare_row(*code, *rows, i, x, t);
  return 0;
}
