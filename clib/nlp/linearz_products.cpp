// Row-variable product rows and implied integer variables (see linearz_products.h).
#include "nlp/linearz_products.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_write.h"
#include "nlp/row_structure.h"
#include "zunka.h"

namespace {

// Set on each appended product row, on top of the flags taken over from row k.
constexpr int32_t kProductRowFlag = 0x40;

using Partners = std::vector<std::vector<int32_t>>;

void add_partner(Partners *partners, int32_t of, int32_t partner) {
  // The list is kept free of duplicates because product_pairs counts partners per row: a partner
  // met in two quadratic forms would otherwise count twice and reach the threshold of two alone.
  std::vector<int32_t> &list = (*partners)[static_cast<size_t>(of)];
  if (std::find(list.begin(), list.end(), partner) == list.end()) list.push_back(partner);
}

// The partners that the quadratic form of one row of kind 2 gives.
int add_row_partners(SolverModel *source, int row, int program, Partners *partners) {
  std::vector<QuadFormTerm> terms;
  int quadratic = 0;
  const int rc = devhescal_row_quadratic_form(source, row, program, &terms, &quadratic);
  // Only lack of memory is passed up. After another error, or when the row turns out not to be
  // quadratic, the row simply contributes no partners.
  if (rc == ZKERR_OUT_OF_MEMORY) return rc;
  if (rc != 0 || !quadratic) return 0;
  const int32_t n = static_cast<int32_t>(partners->size());
  for (const QuadFormTerm &t : terms) {
    // The index checks protect the access to partners, which has one list per variable of the
    // source model.
    if (t.coef == 0 || t.first < 0 || t.second < 0 || t.first >= n || t.second >= n) continue;
    add_partner(partners, t.first, t.second);
    // The relation is kept symmetric, so x1 x2 makes each the partner of the other; a square such
    // as x1 x1 makes x1 its own partner.
    if (t.first != t.second) add_partner(partners, t.second, t.first);
  }
  return 0;
}

// Partners from the objective and from the quadratic rows are pooled, so two partners of a
// variable may come from different rows.
int quadratic_partners(SolverModel *source, Partners *partners) {
  const NlpCode *c = source->nlp_code;
  partners->assign(static_cast<size_t>(c->vars.count), {});
  const InstructionList *objective = c->lists[0], *rows = c->lists[1];
  if (objective && objective->num_rows > 0 && objective->row_kind[0] == kRowKindQuadratic)
    ZK_CALL(add_row_partners(source, 0, 0, partners));
  for (int32_t j = 0; rows && j < rows->num_rows; ++j)
    if (rows->row_kind[j] == kRowKindQuadratic) ZK_CALL(add_row_partners(source, j, 1, partners));
  return 0;
}

// The (row, variable) pairs: rows of kind 0 that hold two or more of i's partners, for each i.
std::vector<std::pair<int32_t, int32_t>> product_pairs(const SolverModel *source,
                                                       const Partners &partners) {
  const InstructionList *rows = source->nlp_code->lists[1];
  // Row indices from the column matrix are later used in row_kind, so m stays within both row
  // counts.
  const int32_t m = std::min(rows->num_rows, source->num_rows);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  std::vector<int32_t> counts(static_cast<size_t>(std::max(m, 0)));
  std::vector<int32_t> marked;
  for (int32_t i = 0; i < static_cast<int32_t>(partners.size()); ++i) {
    if (partners[static_cast<size_t>(i)].empty()) continue;
    std::fill(counts.begin(), counts.end(), 0);
    for (int32_t j : partners[static_cast<size_t>(i)]) {
      if (j >= source->num_cols || source->col_len[j] == 0) continue;
      marked.clear();
      for (int32_t e = source->col_begin[j]; e < source->col_begin[j] + source->col_len[j]; ++e) {
        const int32_t r = source->a_rows[e];
        if (r < m && source->a_values[e] != 0 && rows->row_kind[r] == kRowKindLinear)
          marked.push_back(r);
      }
      if (marked.empty()) break;
      // If x5 has partners x1 and x2 and linear row 3 holds both, counts[3] becomes 2 and the pair
      // (3, 5) results; a row with only one of them stays at 1 and is left out.
      for (int32_t r : marked) ++counts[static_cast<size_t>(r)];
    }
    for (int32_t r = 0; r < m; ++r)
      if (counts[static_cast<size_t>(r)] >= 2) pairs.push_back({r, i});
  }
  return pairs;
}

// The type of row k times x_i, or 0 when the product bounds nothing.
char product_type(char type, double lower, double upper) {
  if (type != 'L' && type != 'G') return type;
  // An inequality keeps a definite direction only if x_i cannot change sign, so bounds [-1, 4]
  // give no row. Equalities never get here, since they hold after multiplication by a factor of
  // either sign.
  if (lower < 0 && upper > 0) return 0;
  // After the check above, a negative lower bound means upper <= 0. For example, a row body <= 0
  // times x_i in [-2, 0] becomes a product >= 0, so 'L' turns into 'G'.
  const bool flips = !(lower >= 0);
  if (!flips) return type;
  return type == 'L' ? 'G' : 'L';
}

int append_product_row(SolverModel *relax, const SolverModel *source, int32_t k, int32_t i,
                       char type) {
  const InstructionList *from = source->nlp_code->lists[1];
  InstructionList *to = relax->nlp_code->lists[1];
  // The code is postfix: the copied body leaves its value on the stack, then x_i is pushed and
  // EP_MULTIPLY combines the two.
  ZK_CALL(linearz_copy_code(from, to, from->row_begin[k], from->row_end[k]));
  ZK_CALL(linearz_push_op(to, EP_PUSH_VAR, i));
  ZK_CALL(linearz_push_op(to, EP_MULTIPLY, 0));
  // Read before linearz_end_row raises the row count, so the test on k sees only rows that were
  // there before this one.
  const int32_t flags = k < to->num_rows ? to->row_flags[k] : 0;
  ZK_CALL(linearz_end_row(to, type));
  const int32_t r = to->num_rows - 1;
  to->row_kind[r] = kRowKindNonlinear;
  to->row_flags[r] = flags | kProductRowFlag;
  to->row_origin[r] = k + 2;
  return 0;
}

// The finiteness test is needed because an infinity equals its own truncation.
bool is_whole(double v) {
  return std::isfinite(v) && v == std::trunc(v);
}

}  // namespace

int linearz_add_row_var_products(SolverModel *relax) {
  SolverModel *source = relax->relax_source;
  if (!source || !source->instr_loaded || !source->nlp_code || !relax->nlp_code) return 0;
  Partners partners;
  try {
    ZK_CALL(quadratic_partners(source, &partners));
    const NlpVarTable &v = source->nlp_code->vars;
    // The pairs are worked out in full from the source model before the first row is appended to
    // relax.
    for (const auto &[k, i] : product_pairs(source, partners)) {
      const char type =
          product_type(source->nlp_code->lists[1]->row_type[k], v.lower[i], v.upper[i]);
      if (type) ZK_CALL(append_product_row(relax, source, k, i, type));
    }
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Looks for an equality in which a single non-integer variable has coefficient 1 or -1 and the
// rest is whole. In 3 a - 2 b - y + 4 = 0 with a and b integer, y = 3 a - 2 b + 4 must be integer
// too.
int linearz_implied_integer_var(SolverModel *model, int row, int *variable, char *type) {
  const NlpCode *c = model->nlp_code;
  if (!c || c->vars.n_intvar == 0) return 0;
  const InstructionList *rows = c->lists[1];
  if (!rows || row < 0 || row >= rows->num_rows || rows->row_type[row] != 'E') return 0;
  std::vector<std::pair<int32_t, double>> terms;
  double constant = 0;
  try {
    if (!linearz_linear_terms(model, 1, rows->row_begin[row], rows->row_end[row], &terms,
                              &constant))
      return 0;
  } catch (const std::bad_alloc &) {
    // The return value is a yes or no, so running out of memory reads as no, with the outputs
    // untouched.
    return 0;
  }
  if (!is_whole(constant)) return 0;
  int32_t candidate = -1;
  for (const auto &[j, coef] : terms) {
    const bool integer = linearz_is_int_type(c->vars.types[j]);
    if (coef == 1 || coef == -1) {
      if (integer) continue;
      // With two such variables neither is fixed to whole values: y + z = 3 also allows 1.5 and
      // 1.5.
      if (candidate >= 0) return 0;
      candidate = j;
    } else if (!integer || !is_whole(coef)) {
      // A non-integer variable needs a coefficient of 1 or -1, since a - 2 y = 0 with a = 1 gives
      // y = 0.5.
      return 0;
    }
  }
  if (candidate < 0) return 0;
  if (variable) *variable = candidate;
  // Only bounds of exactly 0 and 1 give 'B'.
  if (type) *type = c->vars.lower[candidate] == 0 && c->vars.upper[candidate] == 1 ? 'B' : 'I';
  return 1;
}
