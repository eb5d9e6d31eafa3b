// The validity oracle: enumeration of the integer points, an LP over the continuous columns per
// point, the pool reader and the random MIP generator.
#include "tests/mip_aid/validity_oracle.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "zunka.h"

namespace {

// Decides whether cuts hold for a small MIP by trying the integer points of a box of column
// bounds. oracle_check_cuts sizes the box, then steps one shared point x through it, and tests
// each point for a feasible completion before it measures the cuts still open. ContinuousPart
// keeps one LP for all points; its maximise serves both the feasibility test, with an empty cut,
// and the search for the largest violation. oracle_check_pool feeds this from a model's cut pool,
// and two generators make or alter MIPs to test.
constexpr long kMaxPoints = 1L << 16;
constexpr double kInfinity = 1e30;

bool is_integer_type(char t) {
  return t == 'B' || t == 'I';
}

bool is_integer_col(const DenseLp &lp, int j) {
  return j < static_cast<int>(lp.var_types.size()) && is_integer_type(lp.var_types[j]);
}

double row_activity(const DenseLp &lp, int i, const std::vector<double> &x) {
  double s = 0;
  for (size_t j = 0; j < x.size(); ++j) s += lp.a[i][j] * x[j];
  return s;
}

bool row_holds(char type, double activity, double rhs, double tol) {
  switch (type) {
    case 'L':
      return activity <= rhs + tol;
    case 'G':
      return activity >= rhs - tol;
    case 'E':
      return std::fabs(activity - rhs) <= tol;
    default:
      return true;
  }
}

// The continuous part of the MIP as an LP of its own: its columns are the MIP's continuous
// columns, its rows the MIP's rows that have continuous entries, with right-hand sides less the
// integer part of a point. One model serves every point; only the right-hand sides and the
// objective change.
class ContinuousPart {
 public:
  // Keeps a reference to lp, which must outlive this object. The bounds may differ from lp's own,
  // as when a local cut is checked within its node's bounds.
  ContinuousPart(const DenseLp &lp, const std::vector<double> &lower,
                 const std::vector<double> &upper)
      : lp_(lp) {
    for (int j = 0; j < static_cast<int>(lp.costs.size()); ++j)
      if (!is_integer_col(lp, j)) cont_.push_back(j);
    for (int i = 0; i < static_cast<int>(lp.a.size()); ++i)
      for (int j : cont_)
        if (lp.a[i][j] != 0) {
          rows_.push_back(i);
          break;
        }
    // With no continuous columns model_ stays null and maximise must not be called.
    // is_feasible_point returns before it, and check_cut_at calls it only for a cut with a
    // continuous entry.
    if (cont_.empty()) return;
    int error = 0;
    env_ = ZKcreateEnv(&error, nullptr);
    model_ = env_ ? ZKcreateModel(env_, &error) : nullptr;
    if (!model_) return;
    DenseLp sub;
    for (int i : rows_) {
      std::vector<double> row;
      for (int j : cont_) row.push_back(lp.a[i][j]);
      sub.a.push_back(row);
      sub.types.push_back(lp.types[i]);
      sub.rhs.push_back(lp.rhs[i]);
    }
    for (int j : cont_) {
      // Zero will do here, because maximise overwrites the whole objective before each solve.
      sub.costs.push_back(0);
      sub.lower.push_back(lower[j]);
      sub.upper.push_back(upper[j]);
    }
    load_dense_lp(model_, sub);
    loaded_ = !::testing::Test::HasFatalFailure();
  }
  ~ContinuousPart() {
    if (env_) ZKdeleteEnv(&env_);
  }

  bool empty() const { return cont_.empty(); }
  bool ready() const { return loaded_; }
  // Rows the continuous part does not see; the enumeration checks them itself.
  bool covers(int i) const { return std::find(rows_.begin(), rows_.end(), i) != rows_.end(); }

  // The largest value of sum sign * coef x_c over the continuous part at integer point x (whose
  // continuous entries receive the maximiser); false when that part is infeasible. Sets
  // *unbounded when the value has no bound.
  bool maximise(const OracleCut &cut, double sign, std::vector<double> &x, double *best,
                bool *unbounded, std::string *error) {
    std::vector<double> rhs;
    for (int i : rows_) {
      // Moves the integer columns to the right-hand side: for the row 2x + 3y <= 10 at x = 2 the
      // LP sees 3y <= 6. Continuous entries of x may be left over from an earlier point and are
      // not read.
      double r = lp_.rhs[i];
      for (size_t j = 0; j < x.size(); ++j)
        if (is_integer_col(lp_, static_cast<int>(j))) r -= lp_.a[i][j] * x[j];
      rhs.push_back(r);
    }
    std::vector<int> row_index(rows_.size());
    for (size_t k = 0; k < rows_.size(); ++k) row_index[k] = static_cast<int>(k);
    std::vector<double> cost(cont_.size(), 0.0);
    std::vector<int> col_index(cont_.size());
    for (size_t k = 0; k < cont_.size(); ++k) col_index[k] = static_cast<int>(k);
    // The cost is the negated objective, as the LP minimises. For a cut entry 2y and sign 1 the
    // cost is -2, and a minimiser y = 3 gives the value 6 below. Subtracting rather than assigning
    // adds up a column listed twice; integer columns are left to integer_part.
    for (size_t e = 0; e < cut.cols.size(); ++e) {
      const auto at = std::find(cont_.begin(), cont_.end(), cut.cols[e]);
      if (at != cont_.end()) cost[at - cont_.begin()] -= sign * cut.coefs[e];
    }
    if (!rows_.empty())
      ZKmodifyRHS(model_, static_cast<int>(rows_.size()), row_index.data(), rhs.data());
    ZKmodifyObjective(model_, static_cast<int>(cont_.size()), col_index.data(), cost.data());
    int status = 0;
    if (ZKoptimize(model_, 2, &status) != 0) {
      *error = "the LP of the continuous part failed";
      return false;
    }
    *unbounded = false;
    // An infeasible part returns false with *error left empty, which is how callers tell it from a
    // failed solve.
    if (status == kSolStatusInfeasible) return false;
    if (status != kSolStatusOptimal && status != kSolStatusBasicOptimal) {
      *unbounded = true;
      return true;
    }
    std::vector<double> y(cont_.size());
    ZKgetPrimalSolution(model_, y.data());
    double value = 0;
    for (size_t k = 0; k < cont_.size(); ++k) {
      x[cont_[k]] = y[k];
      value -= cost[k] * y[k];
    }
    *best = value;
    return true;
  }

 private:
  const DenseLp &lp_;
  std::vector<int> cont_, rows_;
  SolverEnv *env_ = nullptr;
  SolverModel *model_ = nullptr;
  bool loaded_ = false;
};

// The cut's value over the integer columns of x.
double integer_part(const DenseLp &lp, const OracleCut &cut, const std::vector<double> &x) {
  double s = 0;
  for (size_t e = 0; e < cut.cols.size(); ++e)
    if (is_integer_col(lp, cut.cols[e])) s += cut.coefs[e] * x[cut.cols[e]];
  return s;
}

bool has_continuous_entry(const DenseLp &lp, const OracleCut &cut) {
  for (size_t e = 0; e < cut.cols.size(); ++e)
    if (!is_integer_col(lp, cut.cols[e]) && cut.coefs[e] != 0) return true;
  return false;
}

// The directions in which the cut can be violated: +1 above (a.x > rhs), -1 below.
std::vector<double> violation_signs(char sense) {
  if (sense == 'L') return {1};
  if (sense == 'G') return {-1};
  return {1, -1};
}

void mark_invalid(OracleVerdict *v, const std::vector<double> &x, double excess) {
  v->valid = false;
  v->witness = x;
  v->excess = excess;
}

// One cut at a feasible integer point x (its continuous part feasible); false when the oracle
// must stop for this cut (invalid, or an error).
bool check_cut_at(const DenseLp &lp, const OracleCut &cut, ContinuousPart &part,
                  std::vector<double> x, double tol, OracleVerdict *v) {
  // x is a copy, so maximisers written into it do not reach the caller's point. On entry its
  // continuous entries hold the completion from is_feasible_point, which completes the witness of
  // a cut over integer columns only.
  ++v->feasible_points;
  const bool with_lp = has_continuous_entry(lp, cut);
  for (double sign : violation_signs(cut.sense)) {
    // For the cut x + y >= 5 the sign is -1. At x = 1 this gives -(1 - 5) = 4; if y can reach at
    // most 2 the smallest violation is 2, but with y as low as 0 the LP adds 0 and the excess is
    // 4.
    double excess = sign * (integer_part(lp, cut, x) - cut.rhs);
    if (with_lp) {
      double best = 0;
      bool unbounded = false;
      // is_feasible_point has just solved this LP with the same right-hand sides, so a false
      // return without an error contradicts it and is reported as an error, not as an invalid cut.
      if (!part.maximise(cut, sign, x, &best, &unbounded, &v->error)) {
        if (v->error.empty()) v->error = "the continuous part changed its verdict";
        return false;
      }
      if (unbounded) {
        mark_invalid(v, x, kInfinity);
        return false;
      }
      excess += best;
    }
    if (excess > tol) {
      mark_invalid(v, x, excess);
      return false;
    }
  }
  return true;
}

// Whether integer point x has a feasible completion; an error stops the enumeration.
bool is_feasible_point(const DenseLp &lp, ContinuousPart &part, std::vector<double> &x,
                       std::string *error) {
  // Rows without continuous entries are not in the LP, so they are checked here. Their
  // coefficients on continuous columns are 0, so old values left there do not matter.
  for (int i = 0; i < static_cast<int>(lp.a.size()); ++i)
    if (!part.covers(i) && !row_holds(lp.types[i], row_activity(lp, i, x), lp.rhs[i], 1e-9))
      return false;
  if (part.empty()) return true;
  double best = 0;
  bool unbounded = false;
  // An empty cut gives a zero objective, so this solve only asks whether a completion exists, and
  // writes one into x.
  return part.maximise(OracleCut{}, 1, x, &best, &unbounded, error);
}

// Steps x through the integer points of the box, last integer column fastest; false past the
// last point.
bool next_point(const DenseLp &lp, const std::vector<double> &lower,
                const std::vector<double> &upper, std::vector<double> &x) {
  for (int j = static_cast<int>(x.size()) - 1; j >= 0; --j) {
    if (!is_integer_col(lp, j)) continue;
    if (x[j] + 1 <= upper[j]) {
      x[j] += 1;
      return true;
    }
    // Works like an odometer: a column at its last whole value goes back to its first and the step
    // carries to the integer column before it. Two columns in [0, 1] run 00, 01, 10, 11; after 11
    // both reset and the result is false.
    x[j] = std::ceil(lower[j]);
  }
  return false;
}

// Integer points in the box, or -1 when there are too many to enumerate.
long box_points(const DenseLp &lp, const std::vector<double> &lower,
                const std::vector<double> &upper) {
  long points = 1;
  for (size_t j = 0; j < lower.size(); ++j) {
    if (!is_integer_col(lp, static_cast<int>(j))) continue;
    // Bounds need not be whole: [0.5, 3.2] holds 1, 2 and 3, so the width is 3 - 1 + 1 = 3.
    const double width = std::floor(upper[j]) - std::ceil(lower[j]) + 1;
    if (width <= 0) return 0;
    // The product is formed in double and compared before it is stored, so a wide box cannot
    // overflow points. The limit itself is allowed: 16 binary columns give exactly 65536 points.
    if (width > kMaxPoints || points * width > kMaxPoints) return -1;
    points *= static_cast<long>(width);
  }
  return points;
}

// A generator whose values do not depend on the standard library's distributions.
struct SeededValues {
  explicit SeededValues(uint32_t seed) : engine(seed) {}
  int in(int lo, int hi) {
    // Both ends are included, and hi must not be below lo. For in(-5, 5) an engine value of 25
    // gives 25 % 11 = 3, so the result is -2.
    return lo + static_cast<int>(engine() % static_cast<uint32_t>(hi - lo + 1));
  }
  std::mt19937 engine;
};

}  // namespace

double oracle_violation(const OracleCut &cut, const std::vector<double> &x) {
  double s = 0;
  for (size_t e = 0; e < cut.cols.size(); ++e) s += cut.coefs[e] * x[cut.cols[e]];
  if (cut.sense == 'L') return s - cut.rhs;
  if (cut.sense == 'G') return cut.rhs - s;
  return std::fabs(s - cut.rhs);
}

// Callers must read both valid and error: a cut that could not be decided keeps valid at its
// default of true. An empty box leaves every cut valid with feasible_points at 0.
std::vector<OracleVerdict> oracle_check_cuts(const DenseLp &lp, const std::vector<OracleCut> &cuts,
                                             const std::vector<double> &lower,
                                             const std::vector<double> &upper, double tol) {
  std::vector<OracleVerdict> verdicts(cuts.size());
  const long points = box_points(lp, lower, upper);
  auto fail_all = [&](const char *why) {
    for (OracleVerdict &v : verdicts) v.error = why;
    return verdicts;
  };
  if (points < 0) return fail_all("more than 2^16 integer points");
  if (points == 0 || cuts.empty()) return verdicts;
  ContinuousPart part(lp, lower, upper);
  if (!part.empty() && !part.ready()) return fail_all("the continuous part could not be loaded");
  std::vector<double> x(lower.size(), 0.0);
  for (size_t j = 0; j < x.size(); ++j)
    if (is_integer_col(lp, static_cast<int>(j))) x[j] = std::ceil(lower[j]);
  // A cut is closed at its first violation or error, which keeps that witness and stops its
  // feasible_points count while the other cuts go on.
  std::vector<bool> open(cuts.size(), true);
  do {
    std::string error;
    if (!is_feasible_point(lp, part, x, &error)) {
      if (!error.empty()) return fail_all("the LP of the continuous part failed");
      // In a do-while loop continue jumps to the condition, so next_point still moves x on.
      continue;
    }
    for (size_t k = 0; k < cuts.size(); ++k)
      if (open[k]) open[k] = check_cut_at(lp, cuts[k], part, x, tol, &verdicts[k]);
  } while (next_point(lp, lower, upper, x));
  return verdicts;
}

OracleVerdict oracle_check_cut(const DenseLp &lp, const OracleCut &cut,
                               const std::vector<double> &lower, const std::vector<double> &upper,
                               double tol) {
  return oracle_check_cuts(lp, {cut}, lower, upper, tol)[0];
}

std::vector<OracleCut> oracle_pool_cuts(SolverModel *model) {
  std::vector<OracleCut> cuts;
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  for (int k = 0; k < count; ++k) {
    OracleCut cut;
    int length = 0, *cols = nullptr;
    double *coefs = nullptr;
    cutpool_get_cut(model, k, nullptr, &cut.sense, nullptr, &length, &cols, &coefs, &cut.rhs);
    cut.cols.assign(cols, cols + length);
    cut.coefs.assign(coefs, coefs + length);
    cutpool_get_flags(model, 1, &k, &cut.flags);
    cuts.push_back(cut);
  }
  return cuts;
}

std::string oracle_check_pool(const TinyMip &mip, const std::vector<double> &node_lower,
                              const std::vector<double> &node_upper, double tol) {
  const std::vector<OracleCut> cuts = oracle_pool_cuts(mip.model);
  // Each enumeration has one box, so global cuts (0) and local cuts (1) are checked apart. index
  // leads back to the pool position: if only cut 1 of three is local, index[0] is {0, 2} and a
  // failure of the second global cut is reported as cut 2. Global cuts come first, so the cut
  // named need not be the lowest in the pool.
  std::vector<OracleCut> by_kind[2];
  std::vector<size_t> index[2];
  for (size_t k = 0; k < cuts.size(); ++k) {
    const int local = (cuts[k].flags & kCutFlagLocal) ? 1 : 0;
    by_kind[local].push_back(cuts[k]);
    index[local].push_back(k);
  }
  for (int local = 0; local < 2; ++local) {
    const std::vector<OracleVerdict> verdicts =
        oracle_check_cuts(mip.lp(), by_kind[local], local ? node_lower : mip.lp().lower,
                          local ? node_upper : mip.lp().upper, tol);
    for (size_t k = 0; k < verdicts.size(); ++k) {
      const OracleVerdict &v = verdicts[k];
      if (v.valid && v.error.empty()) continue;
      std::ostringstream out;
      out << "cut " << index[local][k] << (local ? " (local)" : "") << ": ";
      if (!v.error.empty()) {
        out << v.error;
      } else {
        out << "violated by " << v.excess << " at";
        for (double value : v.witness) out << ' ' << value;
      }
      return out.str();
    }
  }
  return "";
}

DenseLp oracle_random_mip(uint32_t seed, int n_int, int n_cont, int m) {
  SeededValues r(seed);
  DenseLp lp;
  const int n = n_int + n_cont;
  std::vector<double> point(n);
  for (int j = 0; j < n; ++j) {
    const bool integer = j < n_int;
    const int upper = integer ? r.in(1, 3) : 4;
    lp.lower.push_back(0);
    lp.upper.push_back(upper);
    lp.costs.push_back(r.in(-4, 4));
    lp.var_types.push_back(integer ? (upper == 1 ? 'B' : 'I') : 'C');
    // Continuous values are multiples of 0.25 up to 4, which are exact in binary, so the row
    // activities built from them carry no rounding.
    point[j] = integer ? r.in(0, upper) : 0.25 * r.in(0, 16);
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j)
      if (r.in(0, 2) != 0) row[j] = r.in(-5, 5);
    double activity = 0;
    for (int j = 0; j < n; ++j) activity += row[j] * point[j];
    const bool less = r.in(0, 3) != 0;
    lp.a.push_back(row);
    lp.types.push_back(less ? 'L' : 'G');
    // The slack goes on the side that keeps the point feasible: with activity 2.5 and a draw of 2,
    // an 'L' row gets 4.5 and a 'G' row 0.5.
    lp.rhs.push_back(less ? activity + r.in(0, 3) : activity - r.in(0, 3));
  }
  return lp;
}

std::vector<int> oracle_half_unit_bounds(DenseLp *lp) {
  std::vector<int> moved;
  for (size_t j = 0; j < lp->costs.size(); ++j) {
    if (lp->var_types[j] != 'C' || !(lp->lower[j] < lp->upper[j])) continue;
    // The parity is that of the column index, not of a count of moved columns. [0, 4] becomes [0,
    // 4.5] or [-0.5, 4], and both still hold just the whole values 0 to 4.
    if (j % 2 == 0)
      lp->upper[j] += 0.5;
    else
      lp->lower[j] -= 0.5;
    moved.push_back(static_cast<int>(j));
  }
  return moved;
}
