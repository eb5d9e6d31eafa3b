// Helpers of the tests of quadratic terms, cones, sets, semicontinuous variables and nonlinear
// structure: the inputs of their loaders as vectors, and read-back of what a model stores.
#ifndef TESTS_SUPPORT_STRUCTURE_FIXTURE_H
#define TESTS_SUPPORT_STRUCTURE_FIXTURE_H

#include <string>
#include <tuple>
#include <vector>

#include "model/solver_model.h"
#include "tests/support/lp_fixture.h"
#include "zunka.h"

// A model of rows with the given type letters and n columns, without coefficients; costs 0,
// bounds [0, 1e30].
inline LpData bare_lp(const std::string &types, int n) {
  LpData lp;
  lp.m = static_cast<int>(types.size());
  lp.n = n;
  lp.types = types;
  lp.rhs.assign(lp.m, 0.0);
  lp.costs.assign(n, 0.0);
  lp.begins.assign(n + 1, 0);
  return lp;
}

// Quadratic terms as ZKloadQCData and ZKaddQCterms take them.
struct QcTerms {
  std::vector<int> rows, cols1, cols2;
  std::vector<double> values;

  QcTerms &add(int row, int c1, int c2, double value) {
    rows.push_back(row);
    cols1.push_back(c1);
    cols2.push_back(c2);
    values.push_back(value);
    return *this;
  }
  int count() const { return static_cast<int>(rows.size()); }
  int load(SolverModel *model) const {
    return ZKloadQCData(model, count(), rows.data(), cols1.data(), cols2.data(), values.data());
  }
  int add_to(SolverModel *model) const {
    return ZKaddQCterms(model, count(), rows.data(), cols1.data(), cols2.data(), values.data());
  }
};

// One stored term: row, first column, second column, value.
using QcTerm = std::tuple<int, int, int, double>;

// The model's terms, block after block, as ZKgetQCData gives them.
inline std::vector<QcTerm> stored_terms(SolverModel *model) {
  int nz = 0;
  ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &nz, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr);
  std::vector<int> rows(nz), c1(nz), c2(nz);
  std::vector<double> values(nz);
  EXPECT_EQ(ZKgetQCData(model, rows.data(), c1.data(), c2.data(), values.data()), 0);
  std::vector<QcTerm> terms;
  for (int k = 0; k < nz; ++k) terms.emplace_back(rows[k], c1[k], c2[k], values[k]);
  return terms;
}

// The terms of `row` (-1: the objective) as ZKgetQCDatai gives them.
inline std::vector<QcTerm> stored_row_terms(SolverModel *model, int row) {
  int nz = 0, count = -1;
  ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &nz, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr);
  std::vector<int> c1(nz + 1), c2(nz + 1);
  std::vector<double> v(nz + 1);
  EXPECT_EQ(ZKgetQCDatai(model, row, &count, c1.data(), c2.data(), v.data()), 0);
  std::vector<QcTerm> terms;
  for (int k = 0; k < count; ++k) terms.emplace_back(row, c1[k], c2[k], v[k]);
  return terms;
}

// The rows of the model's blocks in block order.
inline std::vector<int> block_rows(const SolverModel *model) {
  return {model->qc_block_row, model->qc_block_row + model->qc_num_blocks};
}

// Cones as ZKloadConeData and ZKaddCones take them.
struct Cones {
  std::string types;
  std::vector<int> begins{0};
  std::vector<int> cols;

  Cones &add(char type, std::vector<int> members) {
    types.push_back(type);
    cols.insert(cols.end(), members.begin(), members.end());
    begins.push_back(static_cast<int>(cols.size()));
    return *this;
  }
  int count() const { return static_cast<int>(types.size()); }
  // A member array even when no cone has members, so that the call does not see a NULL.
  const int *members() const { return cols.empty() ? &kNoMember : cols.data(); }
  int load(SolverModel *model) const {
    return ZKloadConeData(model, count(), types.data(), begins.data(), members());
  }
  static constexpr int kNoMember = -1;
};

// Sets as ZKloadSETSData and ZKaddSETS take them (type codes 1 to 4).
struct Sets {
  std::string types;
  std::vector<int> card;
  std::vector<int> begins{0};
  std::vector<int> cols;
  bool with_card = false;

  Sets &add(int type, std::vector<int> members, int cardinality = 0) {
    types.push_back(static_cast<char>(type));
    card.push_back(cardinality);
    cols.insert(cols.end(), members.begin(), members.end());
    begins.push_back(static_cast<int>(cols.size()));
    if (type == 4) with_card = true;
    return *this;
  }
  int count() const { return static_cast<int>(types.size()); }
  const int *members() const { return cols.empty() ? &kNoMember : cols.data(); }
  const int *cards() const { return with_card ? card.data() : nullptr; }
  int load(SolverModel *model) const {
    return ZKloadSETSData(model, count(), types.data(), cards(), begins.data(), members());
  }
  static constexpr int kNoMember = -1;
};

// One set as ZKgetSETSDatai gives it: type code, limit and members.
struct StoredSet {
  int type;
  int limit;
  std::vector<int> members;
  bool operator==(const StoredSet &) const = default;
};

inline StoredSet stored_set(SolverModel *model, int set) {
  char type = 0;
  int limit = -1, count = -1;
  std::vector<int> members(model->num_cols + 1);
  EXPECT_EQ(ZKgetSETSDatai(model, set, &type, &limit, &count, members.data()), 0);
  members.resize(count < 0 ? 0 : count);
  return {type, limit, members};
}

inline std::vector<StoredSet> stored_sets(SolverModel *model) {
  std::vector<StoredSet> sets;
  for (int i = 0; i < model->num_sets; ++i) sets.push_back(stored_set(model, i));
  return sets;
}

// One semicontinuous variable: column, activation lower bound, upper bound.
using SemiCont = std::tuple<int, double, double>;

inline std::vector<SemiCont> stored_semicont(SolverModel *model) {
  int count = -1;
  EXPECT_EQ(ZKgetSemiContData(model, &count, nullptr, nullptr, nullptr), 0);
  std::vector<int> cols(count);
  std::vector<double> lower(count), upper(count);
  EXPECT_EQ(ZKgetSemiContData(model, &count, cols.data(), lower.data(), upper.data()), 0);
  std::vector<SemiCont> vars;
  for (int i = 0; i < count; ++i) vars.emplace_back(cols[i], lower[i], upper[i]);
  return vars;
}

// One cone as ZKgetConeDatai gives it.
inline std::pair<char, std::vector<int>> stored_cone(SolverModel *model, int cone) {
  char type = 0;
  int count = -1;
  std::vector<int> cols(model->num_cols + 1);
  EXPECT_EQ(ZKgetConeDatai(model, cone, &type, &count, cols.data()), 0);
  cols.resize(count < 0 ? 0 : count);
  return {type, cols};
}

// The membership marks of the first n columns.
inline std::vector<int> cone_marks(const SolverModel *model) {
  std::vector<int> marks;
  for (int j = 0; j < model->num_cols; ++j)
    marks.push_back(model->col_cone_mark ? model->col_cone_mark[j] : 0);
  return marks;
}

// The model's linear data packed as ZKgetLPData gives it, for before/after comparisons.
struct LpSnapshot {
  std::vector<double> costs, values;
  std::vector<int> begins, rows;
  bool operator==(const LpSnapshot &) const = default;
};

inline LpSnapshot snapshot(SolverModel *model) {
  int n = model->num_cols, nz = model->num_nz;
  LpSnapshot s{std::vector<double>(n), std::vector<double>(nz), std::vector<int>(n + 1),
               std::vector<int>(nz)};
  EXPECT_EQ(ZKgetLPData(model, nullptr, nullptr, s.costs.data(), nullptr, nullptr, s.begins.data(),
                        nullptr, s.values.data(), s.rows.data(), nullptr, nullptr),
            0);
  return s;
}

// A nonlinear structure in the form ZKloadNLPData takes it.
struct NlpData {
  std::vector<int> begins, counts, rows;
  std::vector<double> values;  // empty: none given; else one per row listed
  std::vector<int> obj_cols;
  std::vector<double> obj_values;  // empty: none given

  NlpData &column(std::vector<int> col_rows, std::vector<double> col_values = {}) {
    begins.push_back(static_cast<int>(rows.size()));
    counts.push_back(static_cast<int>(col_rows.size()));
    rows.insert(rows.end(), col_rows.begin(), col_rows.end());
    values.insert(values.end(), col_values.begin(), col_values.end());
    return *this;
  }
  int load(SolverModel *model) const {
    static const int kNone = 0;
    return ZKloadNLPData(model, begins.data(), counts.data(),
                         values.empty() ? nullptr : values.data(),
                         rows.empty() ? &kNone : rows.data(), static_cast<int>(obj_cols.size()),
                         obj_cols.empty() ? nullptr : obj_cols.data(),
                         obj_values.empty() ? nullptr : obj_values.data());
  }
};

#endif
