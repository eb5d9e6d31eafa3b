// The splitting of quadratic rows into linear forms, squares and products.
#include "nlp/molecule_split.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/dense_linalg.h"
#include "core/error_path.h"
#include "core/molecule.h"
#include "model/log_callbacks.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_write.h"
#include "nlp/molecule_rows.h"
#include "nlp/term_chains.h"
#include "zunka.h"

namespace {

constexpr double kTiny = 2.220446049250313e-16;
// Groups from this size on take one product row per term, however dense.
constexpr int kDenseGroupLimit = 200;

using Terms = std::vector<std::pair<int32_t, double>>;

// The row as a polynomial: constant, linear terms and quadratic terms (a <= b), each product of
// two variables once with its full coefficient.
struct RowPolynomial {
  double constant = 0;
  Terms linear;
  std::vector<int> qa, qb;
  std::vector<double> qv;
};

bool counts(double v) {
  return std::fabs(v) >= kTiny;
}

void read_quadratic_chain(DerivTermPool *pool, int32_t head, RowPolynomial *p) {
  for (int32_t r = head; r >= 0; r = pool->next[r]) {
    const int32_t s = pool->var[r];
    for (int32_t c = pool->inner[r]; c >= 0; c = pool->next[c]) {
      const int32_t u = pool->var[c];
      const double v = pool->coef[c];
      if (!counts(v)) continue;
      if (s < 0 && u < 0) {
        p->constant += v;
      } else if (s < 0 || u < 0) {
        p->linear.push_back({std::max(s, u), v});
      } else {
        p->qa.push_back(std::min(s, u));
        p->qb.push_back(std::max(s, u));
        p->qv.push_back(v);
      }
    }
  }
}

// Runs the structure pass on the row and reads its polynomial; *quadratic is false when the
// pass no longer finds the row quadratic.
int read_row(SolverModel *model, int program, int row, RowPolynomial *p, bool *quadratic) {
  NlpCode *c = model->nlp_code;
  const InstructionList *list = c->lists[program];
  double constant = 0;
  int rc = 0;
  {
    const LoadedForEvaluation mark(model);
    rc = executenlp_run(model, 0, program, row, 0, list->row_begin[row], list->row_end[row],
                        c->vars.start, nullptr, nullptr, &constant, nullptr, nullptr, nullptr);
  }
  if (rc != 0) return rc;
  DerivTermPool *pool = &c->term_pool;
  *quadratic = list->row_kind[row] == kRowKindQuadratic;
  if (*quadratic) read_quadratic_chain(pool, c->quad_head.data[0], p);
  executenlp_release_chain(c->linear_head.data[0], pool);
  c->linear_head.data[0] = -1;
  executenlp_release_slot_chains(c->quad_head.data, 0, pool);
  return 0;
}

// Appends EP_PUSH_NUM c0 and, per term that counts, EP_PUSH_NUM coef, EP_PUSH_VAR var,
// EP_MULTIPLY, EP_PLUS to `to`.
int push_linear_form(NlpCode *c, InstructionList *to, double c0, const Terms &terms) {
  int32_t operand = 0;
  ZK_CALL(linearz_add_number(&c->numbers, c0, &operand));
  ZK_CALL(linearz_push_op(to, EP_PUSH_NUM, operand));
  for (const auto &[var, coef] : terms) {
    if (!counts(coef)) continue;
    ZK_CALL(linearz_add_number(&c->numbers, coef, &operand));
    ZK_CALL(linearz_push_op(to, EP_PUSH_NUM, operand));
    ZK_CALL(linearz_push_op(to, EP_PUSH_VAR, var));
    ZK_CALL(linearz_push_op(to, EP_MULTIPLY, 0));
    ZK_CALL(linearz_push_op(to, EP_PLUS, 0));
  }
  return 0;
}

// A new variable w and its row a * b - w = 0.
int append_product_row(NlpCode *c, int32_t a, int32_t b, int32_t *w) {
  InstructionList *con = c->lists[1];
  ZK_CALL(linearz_add_variable(&c->vars, -1e30, 1e30, 'C', w));
  ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, a));
  ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, b));
  ZK_CALL(linearz_push_op(con, EP_MULTIPLY, 0));
  return molecule_close_definition(con, *w, kRowKindQuadratic);
}

// The linear variables y = sum of coefs[k] * members[k], one per row of the j x j row-major
// `rows` (from column `from(r)` on), each with its square s = y^2 entering the row with weight
// weights[r].
int append_squares(NlpCode *c, const std::vector<int> &members, const std::vector<double> &rows,
                   bool triangular, const std::vector<double> &weights, Terms *replacement) {
  const int j = static_cast<int>(members.size());
  InstructionList *con = c->lists[1];
  std::vector<int32_t> ys(static_cast<size_t>(j));
  for (int r = 0; r < j; ++r) {
    Terms form;
    for (int k = triangular ? r : 0; k < j; ++k) form.push_back({members[k], rows[r * j + k]});
    ZK_CALL(linearz_add_variable(&c->vars, -1e30, 1e30, 'C', &ys[r]));
    ZK_CALL(push_linear_form(c, con, 0, form));
    ZK_CALL(molecule_close_definition(con, ys[r], kRowKindLinear));
  }
  for (int r = 0; r < j; ++r) {
    int32_t s = 0;
    ZK_CALL(linearz_add_variable(&c->vars, 0, 1e30, 'C', &s));
    ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, ys[r]));
    ZK_CALL(linearz_push_op(con, EP_SQR, 0));
    ZK_CALL(molecule_close_definition(con, s, kRowKindQuadratic));
    replacement->push_back({s, weights[r]});
  }
  return 0;
}

// A dense group as a weighted sum of squares of linear forms of its members.
int diagonalise_group(NlpCode *c, const std::vector<int> &members, const std::vector<int> &local,
                      const std::vector<int> &beg, const std::vector<int> &idx,
                      const std::vector<double> &val, Terms *replacement) {
  const int j = static_cast<int>(members.size());
  std::vector<double> q(static_cast<size_t>(j) * j, 0.0), vectors(q.size()), lambda(j);
  for (int a : members)
    for (int t = beg[a]; t < beg[a + 1]; ++t) {
      const int p = local[a], r = local[idx[t]];
      if (p == r)
        q[p * j + p] = val[t];
      else
        q[std::min(p, r) * j + std::max(p, r)] = 0.5 * val[t];
    }
  ZK_CALL(hipo_eigen_sym(j, 'U', q.data(), lambda.data(), vectors.data()));
  const bool positive = lambda[0] > kTiny, negative = lambda[j - 1] < -kTiny;
  if (!positive && !negative)
    return append_squares(c, members, vectors, false, lambda, replacement);
  if (negative)
    for (double &x : q) x = -x;
  // Definite by its eigenvalues, so the factorization cannot fail.
  hipo_cholesky_dense(j, 'U', q.data());
  const std::vector<double> weights(static_cast<size_t>(j), negative ? -1.0 : 1.0);
  return append_squares(c, members, q, true, weights, replacement);
}

// One product row per term of the group, reusing a product row the constraints hold.
int products_of_group(NlpCode *c, const std::vector<int> &members, const std::vector<int> &beg,
                      const std::vector<int> &idx, const std::vector<double> &val,
                      Terms *replacement) {
  for (int a : members)
    for (int t = beg[a]; t < beg[a + 1]; ++t) {
      int32_t w = molecule_find_product_row(c->lists[1], a, idx[t]);
      if (w < 0) ZK_CALL(append_product_row(c, a, idx[t], &w));
      replacement->push_back({w, val[t]});
    }
  return 0;
}

// The groups of variables linked by products, each as a weighted sum of new variables.
int split_groups(SolverModel *model, const RowPolynomial &p, Terms *replacement) {
  NlpCode *c = model->nlp_code;
  const int n = c->vars.count, nnz = static_cast<int>(p.qv.size());
  std::vector<int> beg(static_cast<size_t>(n) + 1), idx(p.qv.size());
  std::vector<double> val(p.qv.size());
  molecule_upper_pattern(n, nnz, p.qa.data(), p.qb.data(), p.qv.data(), beg.data(), idx.data(),
                         val.data());
  std::vector<int> work(static_cast<size_t>(n)), group(static_cast<size_t>(n));
  int groups = 0;
  const int rc = molecule_components(n, beg.data(), idx.data(), &groups, work.data(), group.data());
  if (rc == ZKERR_OUT_OF_MEMORY) return rc;
  if (rc != 0) {
    char line[600];
    std::snprintf(line, sizeof line, "%s %d: trouble\n", __FILE__, __LINE__);
    model_forward_log_line(model, line);
    return ZKERR_INTERNAL_ERROR;
  }
  std::vector<std::vector<int>> members(static_cast<size_t>(groups));
  std::vector<int> local(static_cast<size_t>(n), -1);
  for (int v = 0; v < n; ++v)
    if (group[v] >= 0) {
      local[v] = static_cast<int>(members[group[v]].size());
      members[group[v]].push_back(v);
    }
  for (const std::vector<int> &m : members) {
    int terms = 0;
    for (int v : m) terms += beg[v + 1] - beg[v];
    const int j = static_cast<int>(m.size());
    if (j < kDenseGroupLimit && terms > j)
      ZK_CALL(diagonalise_group(c, m, local, beg, idx, val, replacement));
    else
      ZK_CALL(products_of_group(c, m, beg, idx, val, replacement));
  }
  return 0;
}

// Removes a tail "EP_PUSH_VAR z, EP_MINUS" whose z enters the row with coefficient exactly -1
// from the part to split: the tail stays in the row as it is. Returns the part's new end.
int32_t strip_tail(const InstructionList *list, int32_t begin, int32_t end, Terms *linear) {
  if (end - begin < 3 || list->code[end - 3] != EP_PUSH_VAR || list->code[end - 1] != EP_MINUS)
    return end;
  const int32_t z = list->code[end - 2];
  for (size_t k = 0; k < linear->size(); ++k)
    if ((*linear)[k].first == z && (*linear)[k].second == -1.0) {
      linear->erase(linear->begin() + static_cast<std::ptrdiff_t>(k));
      return end - 3;
    }
  return end;
}

bool is_single_product(const InstructionList *list, int32_t begin, int32_t end,
                       const RowPolynomial &p) {
  if (p.qv.size() != 1 || end - begin != 5) return false;
  const int32_t *w = list->code + begin;
  if (w[0] != EP_PUSH_VAR || w[2] != EP_PUSH_VAR || w[4] != EP_MULTIPLY) return false;
  return std::min(w[1], w[3]) == p.qa[0] && std::max(w[1], w[3]) == p.qb[0];
}

// Writes c0 + linear terms + replacement terms over the row's part [begin, end) when it fits,
// else as a new row defining a new variable t that takes the part's place.
int rewrite_row(NlpCode *c, InstructionList *list, int32_t begin, int32_t end,
                const RowPolynomial &p, const Terms &replacement) {
  Terms form = p.linear;
  form.insert(form.end(), replacement.begin(), replacement.end());
  const int64_t words = 6 * static_cast<int64_t>(form.size()) + 2;
  if (words < end - begin) {
    // The form goes to the end of the code and is moved over the row's part.
    const int32_t at = list->code_len;
    ZK_CALL(push_linear_form(c, list, p.constant, form));
    const int32_t written = list->code_len - at;
    std::copy(list->code + at, list->code + list->code_len, list->code + begin);
    list->code_len = at;
    linearz_blank_code(list, begin + written, end);
    return 0;
  }
  if (end - begin <= 2) return ZKERR_INTERNAL_ERROR;
  int32_t t = 0;
  ZK_CALL(linearz_add_variable(&c->vars, -1e30, 1e30, 'C', &t));
  ZK_CALL(push_linear_form(c, c->lists[1], p.constant, form));
  ZK_CALL(molecule_close_definition(c->lists[1], t, kRowKindLinear));
  molecule_write_push(list, begin, end, EP_PUSH_VAR, t);
  return 0;
}

// A split row is a linear form of its variables now.
void mark_linear(InstructionList *list, int row) {
  list->row_kind[row] = kRowKindLinear;
  list->row_nonlinear[row] = 0;
}

}  // namespace

int molecule_find_product_row(const InstructionList *list, int a, int b) {
  for (int32_t r = 0; r < list->num_rows; ++r) {
    // Only an equality defines its variable: a product row of another sense bounds it.
    if (list->row_type[r] != 'E' || list->row_end[r] - list->row_begin[r] != 8) continue;
    const int32_t *w = list->code + list->row_begin[r];
    if (w[0] != EP_PUSH_VAR || w[2] != EP_PUSH_VAR || w[4] != EP_MULTIPLY || w[5] != EP_PUSH_VAR ||
        w[7] != EP_MINUS)
      continue;
    if ((w[1] == a && w[3] == b) || (w[1] == b && w[3] == a)) return w[6];
  }
  return -1;
}

int molecule_split_quadratic_row(SolverModel *model, int list, int row) {
  if (list != 0 && list != 1) return ZKERR_INTERNAL_ERROR;
  NlpCode *c = model->nlp_code;
  InstructionList *l = c->lists[list];
  RowPolynomial p;
  bool quadratic = false;
  ZK_CALL(read_row(model, list, row, &p, &quadratic));
  if (!quadratic || p.qv.empty()) return 0;
  const int32_t begin = l->row_begin[row];
  const int32_t end = strip_tail(l, begin, l->row_end[row], &p.linear);
  if (is_single_product(l, begin, end, p)) {
    int32_t w = 0;
    ZK_CALL(append_product_row(c, p.qa[0], p.qb[0], &w));
    molecule_write_push(c->lists[list], begin, end, EP_PUSH_VAR, w);
    mark_linear(l, row);
    return 0;
  }
  Terms replacement;
  ZK_CALL(split_groups(model, p, &replacement));
  ZK_CALL(rewrite_row(c, c->lists[list], begin, end, p, replacement));
  mark_linear(l, row);
  return 0;
}
