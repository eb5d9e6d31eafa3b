// Single-node flow rows for the flow cover cut tests: a row over flows x_i, each switched on by a
// binary y_i through its own row x_i - u_i y_i <= 0 (its variable upper bound link in the
// workspace), beside plain binaries and continuous columns of the row, and a seeded generator
// of such rows with points for the enumeration oracle.
#ifndef TESTS_MIP_FLOW_COVER_FIXTURE_H
#define TESTS_MIP_FLOW_COVER_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

// One term of the flow row: a flow (kind 'F', switched by a binary of its own, or 'U' unlinked
// continuous), a binary ('B') or an integer ('I').
struct FlowTerm {
  char kind;
  double coef;
  double upper;
  double lower = 0;
};

// The model: the flow row first (type 'L', 'G' or 'E'), then one link row per 'F' term. Columns
// in term order, then the binaries of the 'F' terms in the same order.
struct FlowRowModel {
  FlowRowModel() = default;
  FlowRowModel(std::vector<FlowTerm> t, char row_type, double b, std::vector<int> gub = {})
      : terms(std::move(t)), type(row_type), rhs(b), packing(std::move(gub)) {}

  std::vector<FlowTerm> terms;
  char type = 'L';
  double rhs = 0;
  // 'F' terms whose binaries form one set-packing row (their sum at most 1), last in the model.
  std::vector<int> packing;
  // The right-hand side of every link row x_i - u_i y_i <= link_rhs.
  double link_rhs = 0;

  int flows() const {
    int f = 0;
    for (const FlowTerm &t : terms) f += t.kind == 'F';
    return f;
  }
  DenseLp lp() const {
    const int k = static_cast<int>(terms.size()), n = k + flows();
    DenseLp d;
    d.costs.assign(n, 0);
    d.sense = 1;
    std::vector<double> row(n, 0);
    int b = k;
    for (int j = 0; j < k; ++j) {
      const FlowTerm &t = terms[j];
      row[j] = t.coef;
      d.lower.push_back(t.lower);
      d.upper.push_back(t.upper);
      d.var_types.push_back(t.kind == 'F' || t.kind == 'U' ? 'C' : t.kind);
    }
    d.a.push_back(row);
    d.types.push_back(type);
    d.rhs.push_back(rhs);
    for (int j = 0; j < k; ++j) {
      if (terms[j].kind != 'F') continue;
      std::vector<double> link(n, 0);
      link[j] = 1;
      link[b++] = -terms[j].upper;
      d.a.push_back(link);
      d.types.push_back('L');
      d.rhs.push_back(link_rhs);
    }
    for (int j = k; j < n; ++j) {
      d.lower.push_back(0);
      d.upper.push_back(1);
      d.var_types.push_back('B');
    }
    if (!packing.empty()) {
      std::vector<double> row_gub(n, 0);
      for (int j : packing) row_gub[binary_of(j)] = 1;
      d.a.push_back(row_gub);
      d.types.push_back('L');
      d.rhs.push_back(1);
    }
    return d;
  }
  // The binary column of term j (an 'F' term), -1 for others.
  int binary_of(int j) const {
    if (terms[j].kind != 'F') return -1;
    int b = static_cast<int>(terms.size());
    for (int i = 0; i < j; ++i) b += terms[i].kind == 'F';
    return b;
  }
};

// The fixture with its workspace: links set, bounds the model's, a candidate with room.
struct FlowCutCall {
  FlowRowModel model;
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> lower, upper;
  std::vector<int> cand_cols = std::vector<int>(400, 0);
  std::vector<double> cand_coefs = std::vector<double>(400, 0);
  CutCandidate cand;

  ~FlowCutCall() { divbandb_sepwork_free(&ws); }
  void load(const FlowRowModel &m) {
    model = m;
    const DenseLp lp = m.lp();
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    lower = lp.lower;
    upper = lp.upper;
    ws.lower = lower.data();
    ws.upper = upper.data();
    const std::vector<double> residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
    relink();
    cand.cols = cand_cols.data();
    cand.coefs = cand_coefs.data();
    cand.capacity = 400;
    ws.bound_record = &cand;
    clear_candidate();
  }
  void relink() {
    for (int j = 0; j < static_cast<int>(model.terms.size()); ++j)
      if (model.binary_of(j) >= 0) ws.vub_link[j] = model.binary_of(j) + 1;
  }
  // Every flow linked to its row instead (~r, as the variable bounds mark a row that bounds a
  // column through another column).
  void link_to_rows() {
    const int k = static_cast<int>(model.terms.size());
    for (int j = 0; j < k; ++j)
      if (model.binary_of(j) >= 0) ws.vub_link[j] = ~(1 + model.binary_of(j) - k);
  }
  void clear_candidate() {
    cand.sense = 0;
    cand.score = 0;
    cand.nnz = 0;
    cand.bound_count = 0;
    std::memset(cand.tag, 0, sizeof cand.tag);
  }
  // The flow row's entries.
  std::vector<int> row_cols() const {
    std::vector<int> c;
    for (int j = 0; j < static_cast<int>(model.terms.size()); ++j) c.push_back(j);
    return c;
  }
  std::vector<double> row_coefs() const {
    std::vector<double> c;
    for (const FlowTerm &t : model.terms) c.push_back(t.coef);
    return c;
  }
  OracleCut candidate_cut() const {
    OracleCut c;
    c.cols.assign(cand.cols, cand.cols + cand.nnz);
    c.coefs.assign(cand.coefs, cand.coefs + cand.nnz);
    c.sense = cand.sense < 0 ? 'G' : 'L';
    c.rhs = cand.rhs;
    return c;
  }
  double coef_of(int j) const {
    double a = 0;
    for (int k = 0; k < cand.nnz; ++k)
      if (cand.cols[k] == j) a += cand.coefs[k];
    return a;
  }
};

namespace flow_fuzz {

// A random flow row: 2 to 5 terms, mostly linked flows of both signs, with whole or fractional
// capacities, some columns with lower bounds other than 0; the right-hand side leaves room for
// some but not all flows. Every third row is written as the same row negated, of type 'G'.
inline FlowRowModel random_row(std::mt19937 *gen) {
  FlowRowModel m;
  const int k = 2 + static_cast<int>((*gen)() % 4);
  const bool whole = (*gen)() % 2 == 0;
  double positive = 0;
  for (int j = 0; j < k; ++j) {
    const int kind = static_cast<int>((*gen)() % 10);
    FlowTerm t{'F', 1, 1};
    if (kind == 7) t.kind = 'B';
    if (kind == 8) t.kind = 'U';
    if (kind == 9) t.kind = 'I';
    const double sign = (*gen)() % 4 == 0 ? -1 : 1;
    const double mag = whole ? 1 + static_cast<double>((*gen)() % 3)
                             : std::uniform_real_distribution<double>(0.5, 3)(*gen);
    t.coef = sign * mag;
    t.upper = t.kind == 'B'   ? 1
              : t.kind == 'I' ? 2
              : whole         ? 1 + static_cast<double>((*gen)() % 6)
                              : std::uniform_real_distribution<double>(1, 6)(*gen);
    // Some continuous and integer columns (and now and then a flow) measured from a lower
    // bound other than 0.
    const int shift = static_cast<int>((*gen)() % 12);
    if ((t.kind == 'U' || t.kind == 'I') && shift < 4) t.lower = shift < 2 ? -1 : 1;
    if (t.kind == 'F' && shift == 0) t.lower = -1;
    if (t.coef > 0) positive += t.coef * t.upper;
    m.terms.push_back(t);
  }
  m.rhs = whole ? std::floor(positive * 0.5) : positive * 0.45;
  if ((*gen)() % 3 == 0) {
    m.type = 'G';
    m.rhs = -m.rhs;
    for (FlowTerm &t : m.terms) t.coef = -t.coef;
  }
  return m;
}

// A point of the row's LP relaxation: binaries fractional, flows at their binary's share or
// anywhere below it.
inline std::vector<double> random_point(const FlowRowModel &m, std::mt19937 *gen) {
  const DenseLp lp = m.lp();
  std::vector<double> x(lp.costs.size(), 0);
  std::uniform_real_distribution<double> unit(0, 1);
  for (size_t j = 0; j < m.terms.size(); ++j) {
    const FlowTerm &t = m.terms[j];
    const int b = m.binary_of(static_cast<int>(j));
    if (b >= 0) {
      x[b] = (*gen)() % 4 == 0 ? 1.0 : unit(*gen);
      x[j] = (*gen)() % 2 == 0 ? t.upper * x[b] : t.upper * x[b] * unit(*gen);
    } else {
      x[j] = t.lower + (t.upper - t.lower) * unit(*gen);
    }
  }
  return x;
}

inline std::string describe(const FlowRowModel &m, const OracleCut &cut, const OracleVerdict &v) {
  std::string text = "cut";
  for (size_t k = 0; k < cut.cols.size(); ++k)
    text += " " + std::to_string(cut.coefs[k]) + "*x" + std::to_string(cut.cols[k]);
  text += std::string(" ") + cut.sense + " " + std::to_string(cut.rhs) + " of row";
  for (const FlowTerm &t : m.terms)
    text += std::string(" ") + t.kind + "(" + std::to_string(t.coef) + ", u " +
            std::to_string(t.upper) + ")";
  text += std::string(" ") + m.type + " " + std::to_string(m.rhs) + " cuts off";
  for (double w : v.witness) text += " " + std::to_string(w);
  return text;
}

}  // namespace flow_fuzz

#endif
