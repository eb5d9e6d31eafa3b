// The choice of the quadratic substitutions and the tidying of the terms they write.
#include "presolve/quadratic_substitution_choice.h"

#include <cstdint>
#include <unordered_map>

namespace {

// What the choice knows of a column's quadratic terms.
struct ColumnTerms {
  int objective = 0;     // objective terms (a diagonal one counts 2)
  bool in_rows = false;  // a term of a constraint row
  int partner = -1;      // the other column of its last off-diagonal objective term
  double coef = 0;       // that term's value
};

// Objective terms have a negative row. partner and coef are overwritten by each later term, so
// they describe the column's term only when its objective count is 1.
std::vector<ColumnTerms> census(const QuadSubstitutionModel &model, const QuadEntries &terms) {
  std::vector<ColumnTerms> cols(model.col_count);
  for (int t = 0; t < terms.count(); ++t) {
    const int a = terms.cols1[t], b = terms.cols2[t];
    if (terms.rows[t] >= 0) {
      cols[a].in_rows = cols[b].in_rows = true;
      continue;
    }
    const bool live_a = model.live(a), live_b = model.live(b);
    if (!live_a || !live_b) {
      // A term with one dead column counts for the live one but sets no partner, so a column with
      // only that term keeps partner -1 and is refused.
      if (live_a || live_b) ++cols[live_a ? a : b].objective;
    } else if (a == b) {
      cols[a].objective += 2;
    } else {
      ++cols[a].objective;
      ++cols[b].objective;
      cols[a].partner = b;
      cols[b].partner = a;
      cols[a].coef = cols[b].coef = terms.values[t];
    }
  }
  return cols;
}

}  // namespace

std::vector<QuadSubstitution> genpre_choose_quadratic_substitutions(
    const QuadSubstitutionModel &model, const QuadEntries &terms,
    const std::vector<QuadSubstitutionCandidate> &candidates) {
  std::vector<QuadSubstitution> accepted;
  if (candidates.empty()) return accepted;
  const std::vector<ColumnTerms> cols = census(model, terms);
  std::vector<char> substituted(model.col_count, 0), partner(model.col_count, 0);
  std::vector<char> row_used(model.row_count, 0);
  for (const QuadSubstitutionCandidate &c : candidates) {
    const int j = c.col, r = c.row;
    const ColumnTerms &t = cols[j];
    const int p = t.partner;
    // Greedy in candidate order: if columns 0 and 1 share a term and both are candidates,
    // accepting 0 makes 1 a partner, which the partner[j] test then refuses.
    if (t.objective != 1 || t.in_rows || p < 0 || partner[j] || !model.live(p) || substituted[p] ||
        row_used[r])
      continue;
    const double g = model.coefficient(r, j), o = model.coefficient(r, p);
    // Solving the row for x_j turns q x_j x_p into a diagonal term -o q / g; multiplying by g
    // instead of dividing keeps its sign. With g = 2, o = -1, q = 3 and sense 1 the product is 6:
    // accepted, with u = 1.5.
    if (g == 0 || o == 0 || -o * model.obj_sense * t.coef * g <= 0) continue;
    accepted.push_back({j, p, r, t.coef / g});
    substituted[j] = partner[p] = row_used[r] = 1;
  }
  return accepted;
}

void genpre_tidy_quadratic_terms(QuadTermList *terms) {
  QuadTermList out;
  std::unordered_map<int64_t, size_t> at;
  for (size_t t = 0; t < terms->value.size(); ++t) {
    // The unsigned cast stops a negative second index from spreading its sign into the upper half.
    const int64_t key =
        (static_cast<int64_t>(terms->first[t]) << 32) | static_cast<uint32_t>(terms->second[t]);
    const auto [found, fresh] = at.emplace(key, out.value.size());
    if (!fresh) {
      out.value[found->second] += terms->value[t];
      continue;
    }
    out.first.push_back(terms->first[t]);
    out.second.push_back(terms->second[t]);
    out.value.push_back(terms->value[t]);
  }
  QuadTermList kept;
  kept.substituted = std::move(terms->substituted);
  for (size_t t = 0; t < out.value.size(); ++t) {
    // Tested only after all sums are complete: 2, -2, 5 for one pair must leave 5.
    if (out.value[t] == 0) continue;
    kept.first.push_back(out.first[t]);
    kept.second.push_back(out.second[t]);
    kept.value.push_back(out.value[t]);
  }
  *terms = std::move(kept);
}
