// Random MIPs of every kind, their enumerated answer and the judge of a whole integer solve
// (see random_mip_models.h). Each model is drawn around a point that holds its rows, so the
// feasible kinds stay feasible; the infeasible kinds add a row without an integer point.
#include "tests/mip/random_mip_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>

#include "tests/presolve/mip_replay.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kEveryBit = std::numeric_limits<int>::max();
// Every bit of the tree presolve level but those that switch a search step off.
constexpr int kEveryTreeStep =
    kEveryBit & ~(ZK_MIP_TREE_NO_NODE_VUB_ROWS | ZK_MIP_TREE_NO_SUBTREE_REDCOST |
                  ZK_MIP_TREE_NO_FIXING_DRIVER | ZK_MIP_TREE_NO_RESTART);

// Columns and sparse rows of a model under construction, with the point its rows are drawn
// around.
struct Builder {
  struct Row {
    std::vector<std::pair<int, double>> terms;
    char type;
    double rhs;
  };
  RandomMip mip;
  std::vector<Row> rows;
  std::vector<double> point;
  std::mt19937 &gen;

  explicit Builder(std::mt19937 &g) : gen(g) {}

  int draw(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }

  // A column whose box is its bounds (the caller narrows it for huge or infinite bounds).
  int column(char type, double lo, double up, double cost, double value) {
    DenseLp &lp = mip.lp;
    lp.var_types += type;
    lp.lower.push_back(lo);
    lp.upper.push_back(up);
    lp.costs.push_back(cost);
    mip.box_lower.push_back(lo);
    mip.box_upper.push_back(up);
    point.push_back(value);
    return static_cast<int>(point.size()) - 1;
  }
  int binary(double cost) { return column('B', 0, 1, cost, draw(0, 1)); }
  int integer(int lo, int up, double cost) { return column('I', lo, up, cost, draw(lo, up)); }
  // A continuous column at a multiple of 0.5 inside finite bounds.
  int continuous(double lo, double up, double cost) {
    const int steps = static_cast<int>(std::floor(2 * (up - lo)));
    return column('C', lo, up, cost, lo + 0.5 * draw(0, steps));
  }
  int cost() { return draw(-5, 5); }

  double activity(const std::vector<std::pair<int, double>> &terms) const {
    double act = 0;
    for (const auto &[j, a] : terms) act += a * point[j];
    return act;
  }
  void row(std::vector<std::pair<int, double>> terms, char type, double rhs) {
    rows.push_back({std::move(terms), type, rhs});
  }
  // A row through the point's activity, moved by a slack of 0 to 2 to the feasible side.
  void row_at_point(std::vector<std::pair<int, double>> terms, char type) {
    const double act = activity(terms), slack = type == 'E' ? 0 : draw(0, 2);
    row(std::move(terms), type, type == 'L' ? act + slack : act - slack);
  }
  // `count` rows over 2 to 4 of `cols` with coefficients up to `coef` in magnitude; `types`
  // lists the row types to draw from.
  void random_rows(const std::vector<int> &cols, int count, int coef, const std::string &types) {
    for (int r = 0; r < count; ++r) {
      std::vector<int> pick = cols;
      std::shuffle(pick.begin(), pick.end(), gen);
      pick.resize(std::min<size_t>(pick.size(), draw(2, 4)));
      std::vector<std::pair<int, double>> terms;
      for (int j : pick) {
        const int a = draw(1, coef);
        terms.push_back({j, draw(0, 1) ? a : -a});
      }
      row_at_point(std::move(terms), types[draw(0, static_cast<int>(types.size()) - 1)]);
    }
  }
  // Holds integer column x within `half` of `center` by the rows x - y >= center - half and
  // x + y <= center + half over the binary y, and moves x's point value inside them.
  void window(int x, int y, double center, double half) {
    RandomMip &m = mip;
    m.box_lower[x] = std::max(m.lp.lower[x], center - half);
    m.box_upper[x] = std::min(m.lp.upper[x], center + half);
    const double lo = std::max(m.box_lower[x], center - half + point[y]);
    const double up = std::min(m.box_upper[x], center + half - point[y]);
    point[x] = lo + draw(0, static_cast<int>(up - lo));
    row({{x, 1}, {y, -1}}, 'G', center - half);
    row({{x, 1}, {y, 1}}, 'L', center + half);
  }
  void semicontinuous(int col, double lower) {
    mip.semicont.push_back({col, lower, mip.lp.upper[col]});
  }

  RandomMip finish() {
    DenseLp &lp = mip.lp;
    const size_t n = point.size();
    for (const Row &r : rows) {
      std::vector<double> dense(n, 0.0);
      for (const auto &[j, a] : r.terms) dense[j] += a;
      lp.a.push_back(dense);
      lp.types += r.type;
      lp.rhs.push_back(r.rhs);
    }
    if (rows.empty()) {  // the loader takes a model with a row
      lp.a.push_back(std::vector<double>(n, 0.0));
      lp.types += 'N';
      lp.rhs.push_back(0);
    }
    return mip;
  }
};

std::vector<int> all_columns(const Builder &b) {
  std::vector<int> cols(b.point.size());
  for (size_t j = 0; j < cols.size(); ++j) cols[j] = static_cast<int>(j);
  return cols;
}

// A value in [lo, up] chosen to sit at a bound now and then.
double center_in(Builder &b, double lo, double up) {
  const int pick = b.draw(0, 3);
  if (pick == 0) return lo;
  if (pick == 1) return up;
  return std::round(lo + (up - lo) * std::uniform_real_distribution<double>(0, 1)(b.gen));
}

void binary_model(Builder &b, int scale) {
  for (int j = 0; j < 4 + 2 * scale; ++j) b.binary(b.cost());
  b.random_rows(all_columns(b), 2 + scale, 5, "LLGGE");
}

void general_integer_model(Builder &b, int scale) {
  static const double kBounds[][2] = {{-1e6, 1e6}, {-1e6, 0}, {0, 1e6}, {-1e6, -1e5}};
  const int y = b.binary(b.cost());
  b.integer(-3 + b.draw(0, 1), b.draw(-1, 1) + 1, b.cost());
  for (int k = 0; k < 1 + scale; ++k) {
    const double *bound = kBounds[b.draw(0, 3)];
    const int x = b.column('I', bound[0], bound[1], b.cost(), 0);
    b.window(x, y, center_in(b, bound[0], bound[1]), 1);
  }
  b.continuous(-2, 3, b.cost());
  b.random_rows(all_columns(b), 2, 3, "LGE");
}

void huge_bounds_model(Builder &b, int scale) {
  static const double kBounds[][2] = {{0, 1e10},    {-1e10, 1e10},  {-1e12, 0},
                                      {1e10, 3e10}, {-3e10, -1e10}, {-kInf, 1e11}};
  const int y = b.binary(b.cost());
  b.binary(b.cost());
  b.integer(0, 3, b.cost());
  for (int k = 0; k < 1 + scale; ++k) {
    const double *bound = kBounds[b.draw(0, 5)];
    const double lo = std::max(bound[0], -1e11);
    // Costs that pull the column to its window's edge.
    const int x = b.column('I', bound[0], bound[1], b.draw(0, 1) ? 1 : -1, 0);
    b.window(x, y, center_in(b, lo, bound[1]), b.draw(1, 2));
  }
  b.random_rows(all_columns(b), scale, 3, "LG");
}

void equality_model(Builder &b, int scale) {
  std::vector<int> ints;
  for (int j = 0; j < 3 + scale; ++j) ints.push_back(b.integer(-2, 2, b.cost()));
  const int c = b.continuous(0, 3, b.cost());
  b.random_rows(ints, 2, 3, "E");
  std::vector<std::pair<int, double>> terms = {{c, 1}};
  for (int j : ints)
    if (b.draw(0, 1)) terms.push_back({j, b.draw(-2, 2)});
  b.row_at_point(terms, 'E');
  b.random_rows(all_columns(b), 1, 3, "LG");
}

// Open binaries y_k pay a fixed cost for the continuous x_k <= M y_k that earn a profit, with
// M far above the reach of x_k, so that a binary just off 0 opens a little of x_k.
void big_m_model(Builder &b, int scale) {
  static const double kBigM[] = {10, 1e3, 1e4, 1e6};
  std::vector<int> open;
  for (int k = 0; k < 2 + scale; ++k) {
    const int y = b.binary(b.draw(1, 20));
    const int x = b.column('C', 0, b.draw(1, 5), -b.draw(2, 10), 0);
    b.point[y] = 0;
    b.row({{x, 1}, {y, -kBigM[b.draw(0, 3)]}}, 'L', 0);
    open.push_back(y);
  }
  std::vector<std::pair<int, double>> terms;
  for (int y : open) terms.push_back({y, 1});
  b.row(terms, 'L', b.draw(1, static_cast<int>(open.size()) - 1));
}

void free_columns_model(Builder &b, int scale) {
  const int y = b.binary(b.cost());
  const int z = b.integer(0, 2, b.cost());
  for (int k = 0; k < scale; ++k) {
    const int g = b.column('I', -kInf, kInf, b.cost(), 0);
    b.window(g, y, b.draw(-20, 20), b.draw(1, 2));
  }
  // Free continuous columns held on both sides by rows with the integers.
  int previous = z;
  for (int k = 0; k < 1 + scale; ++k) {
    const int f = b.column('C', -kInf, kInf, b.cost(), 0.5 * b.draw(-10, 10));
    const std::vector<std::pair<int, double>> terms = {{f, 1}, {previous, b.draw(-3, 3)}};
    b.row_at_point(terms, 'L');
    b.row_at_point(terms, 'G');
    previous = f;
  }
  b.random_rows(all_columns(b), 1, 3, "LG");
}

// Columns that are 0 or in [lower, upper]; integer ones are semi-integer.
void semicontinuous_model(Builder &b, int scale, bool integer) {
  std::vector<int> sc;
  for (int k = 0; k < 2 + scale; ++k) {
    const int lower = b.draw(1, 3), upper = lower + (integer ? b.draw(1, 3) : b.draw(2, 6));
    const int j =
        integer ? b.integer(0, upper, b.draw(-4, 3)) : b.continuous(0, upper, b.draw(-4, 3));
    if (b.draw(0, 2) == 0)
      b.point[j] = 0;
    else if (b.point[j] < lower)
      b.point[j] = lower + (integer ? 0 : 0.5 * b.draw(0, 2));
    b.semicontinuous(j, lower);
    sc.push_back(j);
  }
  b.binary(b.cost());
  b.integer(0, 2, b.cost());
  b.random_rows(all_columns(b), 2 + scale, 3, "LGG");
}

// A set of four to six continuous members, at most one (SOS1) or two neighbours (SOS2) off 0.
void sos1_model(Builder &b, int scale) {
  for (int s = 0; s < scale; ++s) {
    SosSet set{1, {}};
    for (int k = 0; k < 4; ++k) set.members.push_back(b.continuous(0, b.draw(2, 6), -b.draw(1, 5)));
    const int on = b.draw(0, 3);
    for (int k = 0; k < 4; ++k)
      if (k != on) b.point[set.members[k]] = 0;
    std::vector<std::pair<int, double>> weights;
    for (int j : set.members) weights.push_back({j, b.draw(1, 4)});
    b.row_at_point(weights, 'L');
    b.mip.sets.push_back(set);
  }
  b.binary(b.cost());
  b.binary(b.cost());
  b.random_rows(all_columns(b), 2, 3, "LG");
}

// A piecewise linear cost of x in [0, 10] through weights on five break points.
void sos2_model(Builder &b, int scale) {
  for (int s = 0; s < scale; ++s) {
    SosSet set{2, {}};
    std::vector<int> breaks = {0, 10};
    while (breaks.size() < 5) {
      const int p = b.draw(1, 9);
      if (std::find(breaks.begin(), breaks.end(), p) == breaks.end()) breaks.push_back(p);
    }
    std::sort(breaks.begin(), breaks.end());
    for (int k = 0; k < 5; ++k) set.members.push_back(b.column('C', 0, 1, b.cost(), 0));
    const int seg = b.draw(0, 3);
    const double t = 0.5 * b.draw(0, 2);
    b.point[set.members[seg]] = 1 - t;
    b.point[set.members[seg + 1]] = t;
    const int x = b.column('C', 0, 10, b.cost(), breaks[seg] + t * (breaks[seg + 1] - breaks[seg]));
    std::vector<std::pair<int, double>> sum, link = {{x, 1}};
    for (int k = 0; k < 5; ++k) {
      sum.push_back({set.members[k], 1});
      link.push_back({set.members[k], -breaks[k]});
    }
    b.row(sum, 'E', 1);
    b.row(link, 'E', 0);
    const int z = b.integer(0, 3, b.cost());
    b.row_at_point({{x, 1}, {z, 2}}, 'L');
    b.row_at_point({{x, 1}, {z, -1}}, 'G');
    b.mip.sets.push_back(set);
  }
}

void knapsack_model(Builder &b, int scale) {
  std::vector<int> cols;
  for (int j = 0; j < 4 + 2 * scale; ++j) cols.push_back(b.binary(-b.draw(1, 10)));
  cols.push_back(b.integer(0, 2, -b.draw(1, 10)));
  for (int r = 0; r < 1 + b.draw(0, 1); ++r) {
    std::vector<std::pair<int, double>> terms;
    double total = 0;
    for (int j : cols) {
      terms.push_back({j, b.draw(1, 20)});
      total += terms.back().second * b.mip.lp.upper[j];
    }
    b.row(terms, 'L', std::floor(total / 2));
  }
}

void set_cover_model(Builder &b, int scale) {
  const int n = 4 + 2 * scale;
  for (int j = 0; j < n; ++j) b.binary(b.draw(1, 10));
  for (int e = 0; e < 3 + 2 * scale; ++e) {
    std::vector<int> sets = all_columns(b);
    std::shuffle(sets.begin(), sets.end(), b.gen);
    std::vector<std::pair<int, double>> terms;
    const int covering = b.draw(2, 3);
    for (int k = 0; k < covering; ++k) terms.push_back({sets[k], 1});
    b.row(terms, 'G', 1);
  }
}

// Flows from a source to three demand nodes over arcs that pay a fixed charge when used.
void fixed_charge_model(Builder &b, int scale) {
  static const int kArcs[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {1, 3}, {3, 1}, {2, 1}};
  const int num_arcs = std::min(8, 4 + 2 * scale);
  int demand[4] = {0, b.draw(1, 4), b.draw(1, 4), b.draw(1, 4)};
  std::vector<std::pair<int, double>> balance[4];
  for (int a = 0; a < num_arcs; ++a) {
    const int to = kArcs[a][1];
    const int cap = kArcs[a][0] == 0 ? demand[to] + b.draw(0, 6) : b.draw(1, 8);
    const int x = b.column('C', 0, cap, b.draw(1, 4), 0);
    const int y = b.binary(b.draw(3, 12));
    b.row({{x, 1}, {y, -cap}}, 'L', 0);
    balance[to].push_back({x, 1});
    balance[kArcs[a][0]].push_back({x, -1});
  }
  for (int node = 1; node <= 3; ++node) b.row(balance[node], 'E', demand[node]);
}

void blocks_model(Builder &b, int scale) {
  for (int block = 0; block < 2 + scale; ++block) {
    std::vector<int> cols;
    for (int j = 0; j < 3; ++j) cols.push_back(b.binary(b.cost()));
    b.random_rows(cols, 2, 4, "LG");
  }
}

// A row over integers that no integer point meets: an even sum equal to an odd number, or a
// multiple of 3 strictly between two multiples of 3.
void integer_gap_row(Builder &b, const std::vector<int> &ints) {
  std::vector<std::pair<int, double>> terms;
  for (int j : ints) terms.push_back({j, 2 * b.draw(1, 2) * (b.draw(0, 1) ? 1 : -1)});
  if (b.draw(0, 1)) {
    b.row(terms, 'E', 2 * b.draw(-1, 1) + 1);
    return;
  }
  for (auto &term : terms) term.second = 1.5 * term.second;
  const int k = b.draw(-1, 1);
  b.row(terms, 'G', 3 * k + 1);
  b.row(terms, 'L', 3 * k + 2);
}

void infeasible_model(Builder &b, int scale) {
  std::vector<int> ints;
  for (int j = 0; j < 3 + scale; ++j) ints.push_back(b.binary(b.cost()));
  ints.push_back(b.integer(-2, 2, b.cost()));
  b.continuous(0, 5, b.cost());
  b.random_rows(all_columns(b), 2, 3, "LG");
  if (b.draw(0, 3) == 0) {
    // Two binaries asked to reach 3 together: no point, not even of the relaxation.
    b.row({{ints[0], 1}, {ints[1], 1}}, 'G', 3);
    return;
  }
  integer_gap_row(b, {ints[0], ints[1], ints.back()});
}

// A feasible model with a direction of falling objective: a continuous column, an integer one
// tied to a continuous one, or a free integer one.
void unbounded_model(Builder &b, int scale) {
  std::vector<int> cols;
  for (int j = 0; j < 2 + scale; ++j) cols.push_back(b.binary(b.cost()));
  b.random_rows(cols, 2, 3, "LG");
  const size_t before = b.point.size();
  const int variant = b.draw(0, 2);
  if (variant == 0) {
    const int r = b.column('C', 0, kInf, -2, 1);
    b.row_at_point({{r, 1}, {cols[0], 1}}, 'G');
  } else if (variant == 1) {
    const int r = b.column('I', 0, kInf, 1, 1), s = b.column('C', 0, kInf, -1, 2);
    b.mip.box_upper[r] = 1;
    b.row({{s, 1}, {r, -2}}, 'E', 0);
    b.row_at_point({{r, 1}, {cols[0], 1}, {cols[1], 1}}, 'G');
  } else {
    const int r = b.column('I', -kInf, kInf, 1, 0);
    b.mip.box_lower[r] = -1;
    b.mip.box_upper[r] = 1;
    b.row({{r, 1}, {cols[0], -1}}, 'L', 3);
  }
  b.mip.ray.assign(b.point.size(), 0.0);
  if (variant == 0) b.mip.ray[before] = 1;
  if (variant == 1) b.mip.ray[before] = 1, b.mip.ray[before + 1] = 2;
  if (variant == 2) b.mip.ray[before] = -1;
}

// No integer point, but a relaxation that falls without end along a continuous or integer
// column.
void integer_infeasible_unbounded_model(Builder &b, int scale) {
  std::vector<int> ints;
  for (int j = 0; j < 1 + scale; ++j) ints.push_back(b.integer(0, 3, b.cost()));
  ints.push_back(b.binary(b.cost()));
  const bool integer_ray = b.draw(0, 1);
  const int r = b.column(integer_ray ? 'I' : 'C', 0, kInf, -1, 0);
  if (integer_ray) b.mip.box_upper[r] = 1;
  b.row_at_point({{r, 1}, {ints[0], 1}}, 'G');
  integer_gap_row(b, ints);
}

void build(Builder &b, MipKind kind, int scale) {
  switch (kind) {
    case MipKind::kBinary:
      return binary_model(b, scale);
    case MipKind::kGeneralInteger:
      return general_integer_model(b, scale);
    case MipKind::kHugeBounds:
      return huge_bounds_model(b, scale);
    case MipKind::kEquality:
      return equality_model(b, scale);
    case MipKind::kBigM:
      return big_m_model(b, scale);
    case MipKind::kFreeColumns:
      return free_columns_model(b, scale);
    case MipKind::kSemicontinuous:
      return semicontinuous_model(b, scale, false);
    case MipKind::kSemiInteger:
      return semicontinuous_model(b, scale, true);
    case MipKind::kSos1:
      return sos1_model(b, scale);
    case MipKind::kSos2:
      return sos2_model(b, scale);
    case MipKind::kKnapsack:
      return knapsack_model(b, scale);
    case MipKind::kSetCover:
      return set_cover_model(b, scale);
    case MipKind::kFixedCharge:
      return fixed_charge_model(b, scale);
    case MipKind::kBlocks:
      return blocks_model(b, scale);
    case MipKind::kInfeasible:
      return infeasible_model(b, scale);
    case MipKind::kUnbounded:
      return unbounded_model(b, scale);
    case MipKind::kIntegerInfeasibleUnboundedRelaxation:
      return integer_infeasible_unbounded_model(b, scale);
  }
}

// ---- Exact rows ----------------------------------------------------------------------------

// Whole numbers up to 2^53 in magnitude: a product of two fits 106 bits, a row's sum of them the
// 128 of the activity.
constexpr double kExactLimit = 9007199254740992.0;

bool exact_whole(double v) {
  return std::fabs(v) <= kExactLimit && v == std::trunc(v);
}

// Whether row i of a model whose coefficients and right-hand side are whole numbers holds at x,
// whose values in the row are whole too, decided in integer arithmetic; nullopt when some of
// these is no whole number (a tolerance then decides). Rows of such data have an exact answer: a
// tolerance scaled by terms of 1e10 would accept a row broken by a whole unit.
std::optional<bool> exact_row_holds(const DenseLp &lp, size_t i, const std::vector<double> &x) {
  if (!exact_whole(lp.rhs[i])) return std::nullopt;
  __int128 act = 0;
  for (size_t j = 0; j < x.size(); ++j) {
    const double a = lp.a[i][j];
    if (a == 0) continue;
    if (!exact_whole(a) || !exact_whole(x[j])) return std::nullopt;
    act += static_cast<__int128>(static_cast<long long>(a)) * static_cast<long long>(x[j]);
  }
  const __int128 rhs = static_cast<long long>(lp.rhs[i]);
  const char t = lp.types[i];
  return (t != 'L' || act <= rhs) && (t != 'G' || act >= rhs) && (t != 'E' || act == rhs);
}

// The activity of row i at x in doubles, and the largest of its terms |a_ij x_j| and its
// right-hand side.
double row_activity(const DenseLp &lp, size_t i, const std::vector<double> &x, double *size) {
  double act = 0;
  *size = std::fabs(lp.rhs[i]);
  for (size_t j = 0; j < x.size(); ++j) {
    act += lp.a[i][j] * x[j];
    *size = std::max(*size, std::fabs(lp.a[i][j] * x[j]));
  }
  return act;
}

bool side_holds(char type, double act, double rhs, double tol) {
  return (type != 'L' || act <= rhs + tol) && (type != 'G' || act >= rhs - tol) &&
         (type != 'E' || std::fabs(act - rhs) <= tol);
}

std::string row_break(const DenseLp &lp, size_t i, double act) {
  char text[96];
  std::snprintf(text, sizeof text, "row %zu at %.17g breaks its side %.17g", i, act, lp.rhs[i]);
  return text;
}

// The first row that does not hold, "" when all do: in integer arithmetic at `whole` (x with its
// integer columns at their integers) where the row's data and whole's values in it are whole
// numbers, else at x within `abs_tol` plus `rel_tol` times the largest of its terms and its
// right-hand side.
std::string first_broken_row(const DenseLp &lp, const std::vector<double> &x,
                             const std::vector<double> &whole, double abs_tol, double rel_tol) {
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double size = 0;
    const double act = row_activity(lp, i, x, &size);
    const std::optional<bool> exact = exact_row_holds(lp, i, whole);
    if (exact ? !*exact : !side_holds(lp.types[i], act, lp.rhs[i], abs_tol + rel_tol * size))
      return row_break(lp, i, exact ? row_activity(lp, i, whole, &size) : act);
  }
  return "";
}

// ---- Enumeration ---------------------------------------------------------------------------

struct BoundSet {
  int col;
  double lower, upper;
};
// One choice of a group: the bounds it gives its columns.
using Option = std::vector<BoundSet>;

const SemicontColumn *semicont_of(const RandomMip &mip, int j) {
  for (const SemicontColumn &sc : mip.semicont)
    if (sc.col == j) return &sc;
  return nullptr;
}

bool is_integer(const RandomMip &mip, int j) {
  return !mip.lp.var_types.empty() && mip.lp.var_types[j] != 'C';
}

std::vector<Option> integer_options(int j, double lo, double up) {
  std::vector<Option> options;
  for (double v = lo; v <= up; ++v) options.push_back({{j, v, v}});
  return options;
}

// The groups of choices: each integer column's values, each semicontinuous column's activity
// (its values when it is integer), each set's window.
std::vector<std::vector<Option>> choice_groups(const RandomMip &mip) {
  std::vector<std::vector<Option>> groups;
  std::vector<bool> in_set(mip.lp.costs.size(), false);
  for (const SosSet &set : mip.sets) {
    std::vector<Option> windows;
    const int m = static_cast<int>(set.members.size());
    for (int k = 0; k + set.type <= m; ++k) {
      Option option;
      for (int i = 0; i < m; ++i) {
        const int j = set.members[i];
        const bool on = i >= k && i < k + set.type;
        option.push_back({j, on ? mip.lp.lower[j] : 0, on ? mip.lp.upper[j] : 0});
        in_set[j] = true;
      }
      windows.push_back(option);
    }
    groups.push_back(windows);
  }
  for (size_t j = 0; j < mip.lp.costs.size(); ++j) {
    const int col = static_cast<int>(j);
    if (in_set[j]) continue;
    if (const SemicontColumn *sc = semicont_of(mip, col)) {
      std::vector<Option> options = {{{col, 0, 0}}};
      if (is_integer(mip, col)) {
        for (Option &o : integer_options(col, std::ceil(sc->lower), sc->upper))
          options.push_back(o);
      } else {
        options.push_back({{col, sc->lower, sc->upper}});
      }
      groups.push_back(options);
    } else if (is_integer(mip, col)) {
      groups.push_back(integer_options(col, std::ceil(mip.box_lower[j]), mip.box_upper[j]));
    }
  }
  return groups;
}

// False when a row cannot hold for any values of the columns within [lower, upper].
bool rows_reachable(const DenseLp &lp, const std::vector<double> &lower,
                    const std::vector<double> &upper) {
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double lo = 0, up = 0;
    for (size_t j = 0; j < lp.costs.size(); ++j) {
      const double a = lp.a[i][j];
      if (a == 0) continue;
      lo += a > 0 ? a * lower[j] : a * upper[j];
      up += a > 0 ? a * upper[j] : a * lower[j];
    }
    const double tol = 1e-9 * (1 + std::fabs(lp.rhs[i]));
    const char t = lp.types[i];
    if ((t == 'L' || t == 'E') && lo > lp.rhs[i] + tol) return false;
    if ((t == 'G' || t == 'E') && up < lp.rhs[i] - tol) return false;
  }
  return true;
}

// The LP of the continuous columns under the bounds of one choice, in a model of its own.
struct ChoiceLp {
  SolverModel *model = nullptr;
  std::string error;

  ChoiceLp(const ChoiceLp &) = delete;
  ChoiceLp &operator=(const ChoiceLp &) = delete;
  ChoiceLp(SolverEnv *env, const RandomMip &mip) {
    int code = 0;
    model = ZKcreateModel(env, &code);
    if (model == nullptr) {
      error = "cannot create the LP model: " + std::to_string(code);
      return;
    }
    DenseLp lp = mip.lp;
    lp.var_types.clear();
    load_dense_lp(model, lp);
    if (::testing::Test::HasFatalFailure()) error = "cannot load the LP";
    ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0);
  }
  ~ChoiceLp() {
    if (model) ZKdeleteModel(&model);
  }
  // Solves under the bounds; returns the LP status (1 optimal, 3 infeasible, 4 unbounded, other
  // values an error) and the point of an optimal one.
  int solve(const std::vector<double> &lower, const std::vector<double> &upper,
            std::vector<double> *x) {
    const int n = static_cast<int>(lower.size());
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    const std::vector<double> open(n, kInf);
    int status = 0;
    if (ZKmodifyUpperBounds(model, n, cols.data(), open.data()) != 0 ||
        ZKmodifyLowerBounds(model, n, cols.data(), lower.data()) != 0 ||
        ZKmodifyUpperBounds(model, n, cols.data(), upper.data()) != 0 ||
        ZKoptimize(model, 0, &status) != 0)
      return -1;
    if (status == 2) status = 1;
    if (status == 1 && ZKgetPrimalSolution(model, x->data()) != 0) return -1;
    return status;
  }
};

// "" when the ray holds every row and bound, is integral on the integer columns and lowers the
// objective.
std::string ray_fault(const RandomMip &mip) {
  const DenseLp &lp = mip.lp;
  const std::vector<double> &d = mip.ray;
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double ad = 0;
    for (size_t j = 0; j < d.size(); ++j) ad += lp.a[i][j] * d[j];
    const char t = lp.types[i];
    if ((t == 'L' && ad > 0) || (t == 'G' && ad < 0) || (t == 'E' && ad != 0))
      return "the ray breaks row " + std::to_string(i);
  }
  double slope = 0;
  for (size_t j = 0; j < d.size(); ++j) {
    if ((d[j] > 0 && lp.upper[j] < kInf) || (d[j] < 0 && lp.lower[j] > -kInf))
      return "the ray meets a bound of column " + std::to_string(j);
    if (is_integer(mip, static_cast<int>(j)) && d[j] != std::round(d[j]))
      return "the ray is not integral";
    slope += lp.sense * lp.costs[j] * d[j];
  }
  return slope < 0 ? "" : "the ray does not lower the objective";
}

// The best objective of the choices in the minimising sense, or why none was found.
struct Walk {
  double best = std::numeric_limits<double>::infinity();
  bool unbounded = false;
  std::string error;
};

Walk walk_choices(SolverEnv *env, const RandomMip &mip) {
  const DenseLp &lp = mip.lp;
  const int n = static_cast<int>(lp.costs.size());
  const std::vector<std::vector<Option>> groups = choice_groups(mip);
  Walk walk;
  std::optional<ChoiceLp> choice_lp;
  std::vector<size_t> at(groups.size(), 0);
  std::vector<double> lower = lp.lower, upper = lp.upper, x(n);
  for (;;) {
    for (size_t g = 0; g < groups.size(); ++g)
      for (const BoundSet &s : groups[g][at[g]]) lower[s.col] = s.lower, upper[s.col] = s.upper;
    if (rows_reachable(lp, lower, upper)) {
      // A choice that fixes every column is its own point; else its continuous rest is an LP.
      const bool has_lp = lower != upper;
      if (has_lp && !choice_lp && !choice_lp.emplace(env, mip).error.empty()) {
        walk.error = choice_lp->error;
        return walk;
      }
      int status = 1;
      if (has_lp)
        status = choice_lp->solve(lower, upper, &x);
      else
        x = lower;
      if (status == 4) {
        walk.unbounded = true;
        return walk;
      }
      if (status == 1) {
        // A choice that fixes every column holds whole values: its rows are decided exactly.
        const std::string fault =
            has_lp ? mip_point_violation(lp, x, 1e-6) : first_broken_row(lp, x, x, 1e-6, 0);
        if (!fault.empty() && has_lp) {
          walk.error = "the reference LP's point: " + fault;
          return walk;
        }
        if (fault.empty()) walk.best = std::min(walk.best, lp.sense * mip_objective(lp, x));
      } else if (status != 3) {
        walk.error = "reference LP status " + std::to_string(status);
        return walk;
      }
    }
    size_t g = 0;
    while (g < groups.size() && ++at[g] == groups[g].size()) at[g++] = 0;
    if (g == groups.size()) return walk;
  }
}

std::string verdict_name(MipVerdict v) {
  return v == MipVerdict::kOptimal      ? "optimal"
         : v == MipVerdict::kInfeasible ? "infeasible"
                                        : "unbounded";
}

int expected_status(MipVerdict v) {
  return v == MipVerdict::kOptimal ? 1 : v == MipVerdict::kInfeasible ? 3 : 4;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", v);
  return text;
}

// A set of bits among `bits`, each taken one time in two.
int random_bits(std::mt19937 &gen, const std::vector<int> &bits) {
  int value = 0;
  for (int bit : bits)
    if (gen() % 2) value |= bit;
  return value;
}

template <typename T>
T pick(std::mt19937 &gen, const std::vector<T> &values) {
  return values[gen() % values.size()];
}

// Every bit of a 31-bit level.
std::vector<int> level_bits() {
  std::vector<int> bits;
  for (int k = 0; k < 31; ++k) bits.push_back(1 << k);
  return bits;
}

// How much better than the optimum a point may be for its integer columns lying within the
// integrality tolerance of whole values: each such column's cost times its distance. Only a
// point whose rounding keeps the model (rows, bounds, sets) earns it, since the solve accepts a
// point only then.
double integrality_gain(const RandomMip &mip, const std::vector<double> &x) {
  std::vector<double> rounded = x;
  double gain = 0;
  for (size_t j = 0; j < x.size(); ++j) {
    if (!is_integer(mip, static_cast<int>(j))) continue;
    rounded[j] = std::round(x[j]);
    gain += std::fabs(mip.lp.costs[j] * (x[j] - rounded[j]));
  }
  return random_mip_point_violation(mip, rounded).empty() ? gain : 0;
}

std::string judge_point(const RandomMip &mip, const MipAnswer &answer, SolverModel *model) {
  const DenseLp &lp = mip.lp;
  double objective = 0;
  std::vector<double> x(lp.costs.size());
  if (ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective) != 0 ||
      ZKgetMIPPrimalSolution(model, x.data()) != 0)
    return "no MIP solution to read";
  std::string fault;
  const double scale = 1 + std::fabs(answer.objective);
  const double gap = lp.sense * (objective - answer.objective);
  if (gap < -1e-6 * scale - integrality_gain(mip, x) || gap > 2e-5 * scale)
    fault = "objective " + number(objective) + ", optimum " + number(answer.objective);
  const std::string point = random_mip_point_violation(mip, x);
  if (!point.empty()) fault += (fault.empty() ? "" : "; ") + point;
  const double value = mip_objective(lp, x);
  if (std::fabs(value - objective) > 1e-6 * (1 + std::fabs(objective)))
    fault += (fault.empty() ? "" : "; ") + std::string("the point's objective ") + number(value) +
             ", reported " + number(objective);
  return fault;
}

// A free-format MPS file (every digit of huge bounds kept) with the objective sense in its
// OBJSENSE section, and beside it (".settings") the parameters as zk_mipcheck takes them.
void write_free_mps(SolverModel *model, const std::string &path, const MipSetting &setting) {
  ZKsetModelIntParameter(model, ZK_IPARAM_MPS_OBJ_WRITESTYLE, 1);
  ZKwriteMPSFile(model, path.c_str(), 0);
  if (FILE *out = std::fopen((path + ".settings").c_str(), "w")) {
    std::fprintf(out, "%s\n", describe_setting(setting).c_str());
    std::fclose(out);
  }
}

}  // namespace

const char *mip_kind_name(MipKind kind) {
  static const char *const kNames[] = {"Binary",
                                       "GeneralInteger",
                                       "HugeBounds",
                                       "Equality",
                                       "BigM",
                                       "FreeColumns",
                                       "Semicontinuous",
                                       "SemiInteger",
                                       "Sos1",
                                       "Sos2",
                                       "Knapsack",
                                       "SetCover",
                                       "FixedCharge",
                                       "Blocks",
                                       "Infeasible",
                                       "Unbounded",
                                       "IntegerInfeasibleUnboundedRelaxation"};
  return kNames[static_cast<int>(kind)];
}

RandomMip random_mip(std::mt19937 &gen, MipKind kind, int scale) {
  Builder b(gen);
  b.mip.kind = kind;
  build(b, kind, scale);
  RandomMip mip = b.finish();
  // The twin of the other sense: maximise the negated objective.
  if (gen() % 2) {
    mip.lp.sense = -1;
    for (double &c : mip.lp.costs) c = -c;
  }
  return mip;
}

std::string load_random_mip(SolverModel *model, const RandomMip &mip) {
  load_dense_lp(model, mip.lp);
  if (::testing::Test::HasFatalFailure()) return "the model did not load";
  if (!mip.semicont.empty()) {
    std::vector<int> cols;
    std::vector<double> lower, upper;
    for (const SemicontColumn &sc : mip.semicont) {
      cols.push_back(sc.col);
      lower.push_back(sc.lower);
      upper.push_back(sc.upper);
    }
    const int rc = ZKloadSemiContData(model, static_cast<int>(cols.size()), cols.data(),
                                      lower.data(), upper.data());
    if (rc != 0) return "ZKloadSemiContData: " + std::to_string(rc);
  }
  if (!mip.sets.empty()) {
    std::vector<char> types;
    std::vector<int> begins = {0}, cols;
    for (const SosSet &set : mip.sets) {
      types.push_back(static_cast<char>(set.type));
      cols.insert(cols.end(), set.members.begin(), set.members.end());
      begins.push_back(static_cast<int>(cols.size()));
    }
    const int rc = ZKloadSETSData(model, static_cast<int>(types.size()), types.data(), nullptr,
                                  begins.data(), cols.data());
    if (rc != 0) return "ZKloadSETSData: " + std::to_string(rc);
  }
  return "";
}

double enumeration_size(const RandomMip &mip) {
  double size = 1;
  for (const auto &group : choice_groups(mip)) size *= static_cast<double>(group.size());
  return size;
}

MipAnswer enumerated_answer(SolverEnv *env, const RandomMip &mip) {
  MipAnswer answer;
  const Walk walk = walk_choices(env, mip);
  answer.error = walk.error;
  if (walk.unbounded) {
    answer.verdict = MipVerdict::kUnbounded;
  } else if (std::isinf(walk.best)) {
    answer.verdict = MipVerdict::kInfeasible;
  } else if (!mip.ray.empty()) {
    answer.error = ray_fault(mip);
    answer.verdict = MipVerdict::kUnbounded;
  } else {
    answer.verdict = MipVerdict::kOptimal;
    answer.objective = mip.lp.sense * walk.best;
  }
  return answer;
}

std::string random_mip_point_violation(const RandomMip &mip, const std::vector<double> &x) {
  const DenseLp &lp = mip.lp;
  constexpr double kTol = 1e-6;
  for (size_t j = 0; j < x.size(); ++j) {
    const std::string col = "column " + std::to_string(j) + " = " + number(x[j]);
    if (x[j] < lp.lower[j] - kTol * (1 + std::fabs(lp.lower[j])) ||
        x[j] > lp.upper[j] + kTol * (1 + std::fabs(lp.upper[j])))
      return col + " outside its bounds";
    // A whole number this large is exact in a double; allow its last bits.
    if (is_integer(mip, static_cast<int>(j)) &&
        std::fabs(x[j] - std::round(x[j])) > kTol + 1e-15 * std::fabs(x[j]))
      return col + " not integral";
  }
  // A point is a solution when its rows hold with its integer columns at their integers: exactly
  // where the rows' data are whole, else within the tolerance relative to the rows' terms.
  std::vector<double> whole = x;
  for (size_t j = 0; j < x.size(); ++j)
    if (is_integer(mip, static_cast<int>(j))) whole[j] = std::round(x[j]);
  const std::string row = first_broken_row(lp, x, whole, kTol, kTol);
  if (!row.empty()) return row;
  // A semicontinuous column's lower bound is a bound: it is held within the same relative
  // tolerance as the others.
  for (const SemicontColumn &sc : mip.semicont)
    if (std::fabs(x[sc.col]) > kTol && x[sc.col] < sc.lower - kTol * (1 + std::fabs(sc.lower)))
      return "semicontinuous column " + std::to_string(sc.col) + " = " + number(x[sc.col]);
  for (const SosSet &set : mip.sets) {
    int first = -1, last = -1, count = 0;
    for (size_t k = 0; k < set.members.size(); ++k) {
      if (std::fabs(x[set.members[k]]) <= kTol) continue;
      if (first < 0) first = static_cast<int>(k);
      last = static_cast<int>(k);
      ++count;
    }
    if (count > set.type || (count == 2 && last != first + 1))
      return "SOS" + std::to_string(set.type) + " set of column " + std::to_string(set.members[0]) +
             " has " + std::to_string(count) + " members on";
  }
  return "";
}

MipSetting default_mip_setting() {
  return {"Default", {}, {}};
}

MipSetting every_feature_mip_setting() {
  return {"EveryFeature",
          {{ZK_IPARAM_MIP_PRELEVEL, 0x7FFFFFFE},
           {ZK_IPARAM_MIP_CUTLEVEL_TOP, kEveryBit},
           {ZK_IPARAM_MIP_CUTLEVEL_TREE, kEveryBit},
           {ZK_IPARAM_MIP_HEULEVEL, 12},
           {ZK_IPARAM_MIP_STRONGBRANCHLEVEL, 30},
           {ZK_IPARAM_MIP_STRONGBRANCHDONUM, 10},
           {ZK_IPARAM_MIP_PRELEVEL_TREE, kEveryTreeStep}},
          {}};
}

MipSetting random_mip_setting(std::mt19937 &gen) {
  MipSetting s{"Random", {}, {}};
  const std::vector<int> bits = level_bits();
  auto level = [&](int id, int default_value) {
    const int kind = static_cast<int>(gen() % 4);
    if (kind == 0) return;  // the default
    s.ints.push_back({id, kind == 1   ? 0
                          : kind == 2 ? (default_value | random_bits(gen, bits))
                                      : random_bits(gen, bits)});
  };
  level(ZK_IPARAM_MIP_PRELEVEL, 1022);
  level(ZK_IPARAM_MIP_PRELEVEL_TREE, 686);
  level(ZK_IPARAM_MIP_CUTLEVEL_TOP, 22526);
  level(ZK_IPARAM_MIP_CUTLEVEL_TREE, 20478);
  s.ints.push_back({ZK_IPARAM_MIP_HEULEVEL, static_cast<int>(gen() % 13)});
  s.ints.push_back({ZK_IPARAM_MIP_NODESELRULE, static_cast<int>(gen() % 7)});
  s.ints.push_back({ZK_IPARAM_MIP_BRANCHRULE, static_cast<int>(gen() % 4)});
  s.ints.push_back({ZK_IPARAM_MIP_BRANCHDIR, static_cast<int>(gen() % 4)});
  s.ints.push_back({ZK_IPARAM_MIP_STRONGBRANCHLEVEL, pick(gen, std::vector<int>{0, 10, 30})});
  s.ints.push_back({ZK_IPARAM_MIP_STRONGBRANCHDONUM, static_cast<int>(gen() % 11)});
  s.ints.push_back({ZK_IPARAM_MIP_PSEUDOCOST_RULE, static_cast<int>(gen() % 5)});
  s.ints.push_back({ZK_IPARAM_MIP_TOPOPT, static_cast<int>(gen() % 4)});
  s.ints.push_back({ZK_IPARAM_MIP_REOPT, static_cast<int>(gen() % 5)});
  s.doubles.push_back({ZK_DPARAM_MIP_INTTOL, pick(gen, std::vector<double>{1e-9, 1e-7, 1e-6})});
  s.doubles.push_back({ZK_DPARAM_MIP_RELINTTOL, pick(gen, std::vector<double>{1e-9, 1e-6, 8e-6})});
  s.doubles.push_back({ZK_DPARAM_MIP_RELOPTTOL, pick(gen, std::vector<double>{1e-9, 1e-7, 1e-6})});
  s.doubles.push_back({ZK_DPARAM_MIP_PEROPTTOL, pick(gen, std::vector<double>{1e-9, 1e-6, 1e-5})});
  return s;
}

std::string describe_setting(const MipSetting &setting) {
  std::ostringstream out;
  for (const auto &[id, value] : setting.ints) out << " i" << id << "=" << value;
  for (const auto &[id, value] : setting.doubles) out << " d" << id << "=" << value;
  return out.str().empty() ? "" : out.str().substr(1);
}

std::string solve_and_judge(SolverEnv *env, const RandomMip &mip, const MipAnswer &answer,
                            const MipSetting &setting, const std::string &mps_path) {
  int code = 0;
  SolverModel *model = ZKcreateModel(env, &code);
  if (model == nullptr) return "cannot create a model: " + std::to_string(code);
  std::string fault = load_random_mip(model, mip);
  ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 0);
  for (const auto &[id, value] : setting.ints)
    if (fault.empty() && ZKsetModelIntParameter(model, id, value) != 0)
      fault = "cannot set " + std::to_string(id);
  for (const auto &[id, value] : setting.doubles)
    if (fault.empty() && ZKsetModelDouParameter(model, id, value) != 0)
      fault = "cannot set " + std::to_string(id);
  // Written before the solve, so that a run that never ends leaves its model behind.
  if (fault.empty() && !mps_path.empty()) write_free_mps(model, mps_path, setting);
  int status = 0, rc = 0;
  if (fault.empty()) rc = ZKsolveMIP(model, &status);
  if (fault.empty() && rc != 0) fault = "ZKsolveMIP returned " + std::to_string(rc);
  if (fault.empty() && status != expected_status(answer.verdict))
    fault = "status " + std::to_string(status) + ", expected " + verdict_name(answer.verdict) +
            (answer.verdict == MipVerdict::kOptimal ? " at " + number(answer.objective) : "");
  if (fault.empty() && answer.verdict == MipVerdict::kOptimal)
    fault = judge_point(mip, answer, model);
  if (fault.empty() && !mps_path.empty()) {
    std::remove(mps_path.c_str());
    std::remove((mps_path + ".settings").c_str());
  }
  ZKdeleteModel(&model);
  return fault;
}
