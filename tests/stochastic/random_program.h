// Seeded random two- and three-stage stochastic programs written as SMPS file sets, and the
// EVOBJ of the extensive-form script (tests/tools/smps_extensive.py, an independent SciPy HiGHS
// solve of the same files) on them. The programs mix independent and block events, or explicit
// scenarios branching anywhere (trees of uneven branching), over right-hand sides, costs, matrix
// coefficients and upper bounds, replaced or added, rows reading every earlier stage, and
// integer first-stage columns; every scenario stays feasible at 0.
#ifndef TESTS_STOCHASTIC_RANDOM_PROGRAM_H
#define TESTS_STOCHASTIC_RANDOM_PROGRAM_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace random_smps {

struct Column {
  std::string name;
  int stage;
  double cost, upper;
  bool integer;
};
struct Entry {
  int col;
  double value;
};
struct Row {
  std::string name;
  int stage;
  char type;  // 'L' with a right-hand side >= 0, 'G' with one <= 0: x = 0 always holds
  double rhs;
  std::vector<Entry> entries;
};

class RandomProgram {
 public:
  explicit RandomProgram(unsigned seed) : rng_(seed) {
    stages_ = pick(2, 3);
    for (int t = 0; t < stages_; ++t) {
      for (int j = pick(1, 3); j > 0; --j) {
        const int k = static_cast<int>(cols_.size());
        cols_.push_back({"C" + std::to_string(k), t, double(pick(-6, 4)), double(pick(2, 8)),
                         t == 0 && pick(0, 1) == 1});
      }
      for (int i = pick(1, 2); i > 0; --i) add_row(t);
    }
    if (pick(0, 2) == 0) {
      add_scenarios();
    } else {
      for (int t = 1; t < stages_; ++t) add_events(t);
    }
  }
  std::string core() const {
    std::ostringstream o;
    o << "NAME          RANDOM\nROWS\n N  OBJ\n";
    for (const Row &r : rows_) o << " " << r.type << "  " << r.name << "\n";
    o << "COLUMNS\n";
    bool in_integers = false;
    for (size_t j = 0; j < cols_.size(); ++j) {
      if (cols_[j].integer != in_integers) {
        in_integers = cols_[j].integer;
        o << (in_integers ? "    INT       'MARKER'                 'INTORG'\n"
                          : "    INTEND    'MARKER'                 'INTEND'\n");
      }
      o << line("", cols_[j].name, "OBJ", cols_[j].cost);
      for (const Row &r : rows_)
        for (const Entry &e : r.entries)
          if (e.col == static_cast<int>(j)) o << line("", cols_[j].name, r.name, e.value);
    }
    if (in_integers) o << "    INTEND    'MARKER'                 'INTEND'\n";
    o << "RHS\n";
    for (const Row &r : rows_) o << line("", "RHS", r.name, r.rhs);
    o << "BOUNDS\n";
    for (const Column &c : cols_) o << line("UP", "BND", c.name, c.upper);
    o << "ENDATA\n";
    return o.str();
  }
  // The implicit form: each period by its first column and row.
  std::string time() const {
    std::ostringstream o;
    o << "TIME          RANDOM\nPERIODS       LP\n";
    for (int t = 0; t < stages_; ++t) {
      std::string text = "    " + pad(first_of(cols_, t)->name) + "  " + first_of(rows_, t)->name;
      text.resize(39, ' ');
      o << text << period(t) << "\n";
    }
    o << "ENDATA\n";
    return o.str();
  }
  int stages() const { return stages_; }
  bool has_scenarios() const { return !scenarios_.empty(); }
  std::string stoch() const {
    std::string text = "STOCH         RANDOM\n";
    if (!indep_.empty()) text += "INDEP         DISCRETE\n" + indep_;
    if (!blocks_.empty()) text += "BLOCKS        DISCRETE\n" + blocks_;
    if (!added_.empty()) text += "BLOCKS        DISCRETE                 ADD\n" + added_;
    if (!scenarios_.empty())
      text += std::string("SCENARIOS     DISCRETE") +
              (scenarios_added_ ? "                 ADD" : "") + "\n" + scenarios_;
    return text + "ENDATA\n";
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  static std::string pad(const std::string &s) { return s + std::string(8 - s.size(), ' '); }
  static std::string period(int t) { return "STAGE" + std::to_string(t); }
  static std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  // A data line in the fixed columns of the format: fields at 2, 5, 15, 25 (and 40, 50).
  static std::string line(const std::string &kind, const std::string &a, const std::string &b,
                          double v, const std::string &c = "", const std::string &w = "") {
    std::string text =
        " " + kind + std::string(3 - kind.size(), ' ') + pad(a) + "  " + pad(b) + "  " + number(v);
    if (!c.empty()) {
      text.resize(39, ' ');
      text += pad(c) + "  " + w;
    }
    return text + "\n";
  }
  template <typename T>
  static const T *first_of(const std::vector<T> &items, int t) {
    for (const T &item : items)
      if (item.stage == t) return &item;
    return nullptr;
  }
  void add_row(int t) {
    Row r{"R" + std::to_string(rows_.size()), t, pick(0, 1) ? 'L' : 'G', 0, {}};
    r.rhs = r.type == 'L' ? pick(0, 12) : -pick(0, 12);
    for (size_t j = 0; j < cols_.size(); ++j) {
      const int s = cols_[j].stage;
      // Own stage always, the stage before often, any earlier one now and then.
      const bool reads = s == t ? pick(0, 3) > 0 : s == t - 1 ? pick(0, 1) == 1 : pick(0, 3) == 0;
      if (reads) r.entries.push_back({static_cast<int>(j), double(pick(-3, 3) | 1)});
    }
    if (r.entries.empty() || cols_[r.entries.back().col].stage != t)
      r.entries.push_back({static_cast<int>(cols_.size()) - 1, 1});
    rows_.push_back(r);
  }
  std::vector<int> rows_of(int t) const {
    std::vector<int> rows;
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].stage == t) rows.push_back(static_cast<int>(i));
    return rows;
  }
  std::vector<int> cols_of(int t) const {
    std::vector<int> cols;
    for (size_t j = 0; j < cols_.size(); ++j)
      if (cols_[j].stage == t) cols.push_back(static_cast<int>(j));
    return cols;
  }
  std::vector<double> probabilities() {
    static const std::vector<std::vector<double>> sets = {
        {0.5, 0.5}, {0.25, 0.75}, {0.2, 0.3, 0.5}, {0.25, 0.25, 0.5}};
    return sets[pick(0, 3)];
  }
  // A random place of stage t: kind 0 right-hand side, 1 cost, 2 coefficient, 3 upper bound;
  // the value of an outcome keeps every scenario feasible at 0 (an added one only when its sum
  // with the core value does).
  struct Place {
    int kind, row, col;
  };
  Place place(int t) {
    const std::vector<int> rows = rows_of(t), cols = cols_of(t);
    const int row = rows[pick(0, static_cast<int>(rows.size()) - 1)];
    const int col = cols[pick(0, static_cast<int>(cols.size()) - 1)];
    const int kind = pick(0, 3);
    const Row &r = rows_[row];
    return {kind, row,
            kind == 2 ? r.entries[pick(0, static_cast<int>(r.entries.size()) - 1)].col : col};
  }
  double outcome(const Place &p, bool added) {
    switch (p.kind) {
      case 0: {
        const double v = pick(0, 10);
        return rows_[p.row].type == 'L' ? v : -v;
      }
      case 1:
        return pick(-6, 4);
      case 2:
        return pick(-3, 3) | 1;
      default:
        return added ? pick(0, 3) : pick(1, 8);
    }
  }
  // The line of a random place; an independent one with its period and probability.
  std::string entry(const Place &p, double v, const std::string &c = "", double prob = 0) const {
    const std::string w = c.empty() ? "" : number(prob);
    switch (p.kind) {
      case 0:
        return line("", "RHS", rows_[p.row].name, v, c, w);
      case 1:
        return line("", cols_[p.col].name, "OBJ", v, c, w);
      case 2:
        return line("", cols_[p.col].name, rows_[p.row].name, v, c, w);
      default:
        return line("UP", "BND", cols_[p.col].name, v, c, w);
    }
  }
  // One or two events of stage t (one in three stages): independent places (replaced), or a block
  // of two or three places (replaced or added), each with two or three outcomes.
  void add_events(int t) {
    for (int events = pick(1, stages_ == 2 ? 2 : 1); events > 0; --events) {
      const std::vector<double> probs = probabilities();
      if (pick(0, 1) == 0) {
        const Place p = place(t);
        if (used(p)) continue;
        for (double prob : probs) indep_ += entry(p, outcome(p, false), period(t), prob);
        continue;
      }
      const bool added = pick(0, 1) == 1;
      std::vector<Place> places;
      for (int k = pick(2, 3); k > 0; --k) {
        const Place p = place(t);
        if (!used(p)) places.push_back(p);
      }
      if (places.empty()) continue;
      std::string &section = added ? added_ : blocks_;
      for (size_t o = 0; o < probs.size(); ++o) {
        section += line("BL", "B" + std::to_string(block_count_), period(t), probs[o]);
        for (const Place &p : places) section += entry(p, outcome(p, added));
      }
      ++block_count_;
    }
  }
  // Explicit scenarios, each from a random earlier one (the first from the root) at a random
  // stage, all of probability 1/S: a tree whose nodes have different numbers of children. A
  // scenario gives every place of its stages from its branching stage on.
  void add_scenarios() {
    const int S = std::vector<int>{2, 4, 5, 8}[static_cast<size_t>(pick(0, 3))];
    scenarios_added_ = pick(0, 1) == 1;
    std::vector<std::vector<Place>> places(static_cast<size_t>(stages_));
    for (int t = 1; t < stages_; ++t)
      for (int k = pick(1, 2); k > 0; --k) {
        const Place p = place(t);
        if (!used(p)) places[t].push_back(p);
      }
    for (int k = 0; k < S; ++k) {
      const int parent = k == 0 ? -1 : pick(0, k - 1);
      const int branch = k == 0 ? 1 : pick(1, stages_ - 1);
      std::string text = line("SC", "S" + std::to_string(k),
                              parent < 0 ? "ROOT" : "S" + std::to_string(parent), 1.0 / S);
      text.pop_back();
      text.resize(39, ' ');
      scenarios_ += text + period(branch) + "\n";
      for (int t = branch; t < stages_; ++t)
        for (const Place &p : places[t]) scenarios_ += entry(p, outcome(p, scenarios_added_));
    }
  }
  // A place is random in one event only: a right-hand side by its row, a cost or a bound by its
  // column, a coefficient by both.
  bool used(const Place &p) {
    const int row = p.kind == 1 || p.kind == 3 ? -1 : p.row, col = p.kind == 0 ? -1 : p.col;
    const int key = (p.kind * 100 + row + 1) * 100 + col + 1;
    for (int k : used_)
      if (k == key) return true;
    used_.push_back(key);
    return false;
  }

  std::mt19937 rng_;
  int stages_ = 0;
  std::vector<Column> cols_;
  std::vector<Row> rows_;
  std::string indep_, blocks_, added_, scenarios_;
  bool scenarios_added_ = false;
  int block_count_ = 0;
  std::vector<int> used_;
};

// The EVOBJ line of the extensive-form script on the file set.
inline double script_optimum(const std::string &core, const std::string &time,
                             const std::string &stoch) {
  const std::string command = std::string(ZK_TEST_PYTHON) + " " + ZK_TEST_SOURCE_DIR +
                              "/../tools/smps_extensive.py " + core + " " + time + " " + stoch;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return NAN;
  double evobj = NAN;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "EVOBJ %lf", &evobj);
  return pclose(pipe) == 0 ? evobj : NAN;
}

}  // namespace random_smps

#endif
