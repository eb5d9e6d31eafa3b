// Test problems of Hock and Schittkowski written as instruction lists, and their published
// optima (fixture nlp/hock_schittkowski_optima.txt): the nonlinear models of the test set.
#ifndef TESTS_DISPATCH_HOCK_SCHITTKOWSKI_MODELS_H
#define TESTS_DISPATCH_HOCK_SCHITTKOWSKI_MODELS_H

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"

using Build = std::function<void(CodeModel &, const NlpWriter &)>;

// Problem number -> the model: variables, bounds, start, objective, constraints (expr <= 0,
// >= 0 or = 0 by type).
inline std::map<int, Build> hs_problems() {
  // Each entry is a stored function, not a model: nothing is written until the caller runs it with
  // a CodeModel and a writer. Variables are zero-based, so w.x(0) is the first one, and lower,
  // upper and start each need num_vars entries in that same order. Right-hand sides are folded
  // into the expression, since a constraint is compared with zero.
  std::map<int, Build> p;
  p[1] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1.5};
    m.upper = {1e30, 1e30};
    m.start = {-2, 1};
    m.objective((w.c(100) * sq(w.x(1) - sq(w.x(0))) + sq(w.c(1) - w.x(0))).words());
  };
  p[3] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, 0};
    m.upper = {1e30, 1e30};
    m.start = {10, 1};
    // The weight 1e-5 leaves the objective almost flat in x(0): at the start it is 1 + 1e-5 * 81 =
    // 1.00081, of which x(0) can remove only the last part.
    m.objective((w.x(1) + w.c(1e-5) * sq(w.x(1) - w.x(0))).words());
  };
  p[4] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {1, 0};
    m.upper = {1e30, 1e30};
    m.start = {1.125, 0.125};
    // The objective grows in both variables over the box, so the optimum sits at the lower bounds
    // (1, 0), with value 2^3 / 3 = 8/3.
    m.objective((pow(w.x(0) + w.c(1), w.c(3)) / w.c(3) + w.x(1)).words());
  };
  p[5] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1.5, -3};
    m.upper = {4, 3};
    m.start = {0, 0};
    m.objective((sin(w.x(0) + w.x(1)) + sq(w.x(0) - w.x(1)) - w.c(1.5) * w.x(0) +
                 w.c(2.5) * w.x(1) + w.c(1))
                    .words());
  };
  p[6] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1e30};
    m.upper = {1e30, 1e30};
    m.start = {-1.2, 1};
    m.objective(sq(w.c(1) - w.x(0)).words());
    // The start violates this equation: 10 * (1 - 1.44) = -4.4. At (1, 1) it holds and the
    // objective reaches 0.
    m.constraint('E', (w.c(10) * (w.x(1) - sq(w.x(0)))).words());
  };
  p[7] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1e30};
    m.upper = {1e30, 1e30};
    m.start = {2, 2};
    // The argument of ln is at least 1 whatever x(0) is, so the objective is defined at every
    // point an iteration may visit.
    m.objective((ln(w.c(1) + sq(w.x(0))) - w.x(1)).words());
    m.constraint('E', (sq(w.c(1) + sq(w.x(0))) + sq(w.x(1)) - w.c(4)).words());
  };
  p[10] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1e30};
    m.upper = {1e30, 1e30};
    m.start = {-10, 10};
    m.objective((w.x(0) - w.x(1)).words());
    // The expression equals 1 - 2 x0^2 - (x0 - x1)^2, so x0 - x1 cannot fall below -1; the point
    // (0, 1) attains that. The start (-10, 10) is far outside, at -599.
    m.constraint('G',
                 (w.c(-3) * sq(w.x(0)) + w.c(2) * w.x(0) * w.x(1) - sq(w.x(1)) + w.c(1)).words());
  };
  p[11] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1e30};
    m.upper = {1e30, 1e30};
    m.start = {4.9, 0.1};
    m.objective((sq(w.x(0) - w.c(5)) + sq(w.x(1)) - w.c(25)).words());
    m.constraint('G', (w.x(1) - sq(w.x(0))).words());
  };
  p[12] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1e30};
    m.upper = {1e30, 1e30};
    m.start = {0, 0};
    m.objective(
        (w.c(0.5) * sq(w.x(0)) + sq(w.x(1)) - w.x(0) * w.x(1) - w.c(7) * w.x(0) - w.c(7) * w.x(1))
            .words());
    // The start (0, 0) is feasible with 25 to spare, while the constraint is tight at the optimum
    // (2, 3): 25 - 16 - 9 = 0, objective -30.
    m.constraint('G', (w.c(25) - w.c(4) * sq(w.x(0)) - sq(w.x(1))).words());
  };
  p[14] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1e30};
    m.upper = {1e30, 1e30};
    m.start = {2, 2};
    m.objective((sq(w.x(0) - w.c(2)) + sq(w.x(1) - w.c(1))).words());
    m.constraint('E', (w.x(0) - w.c(2) * w.x(1) + w.c(1)).words());
    m.constraint('G', (w.c(1) - w.c(0.25) * sq(w.x(0)) - sq(w.x(1))).words());
  };
  // The place in the list does not matter, because the map orders the problems by number.
  p[48] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 5;
    m.lower.assign(5, -1e30);
    m.upper.assign(5, 1e30);
    m.start = {3, 5, -3, 2, -2};
    m.objective((sq(w.x(0) - w.c(1)) + sq(w.x(1) - w.x(2)) + sq(w.x(3) - w.x(4))).words());
    m.constraint('E', (w.x(0) + w.x(1) + w.x(2) + w.x(3) + w.x(4) - w.c(5)).words());
    m.constraint('E', (w.x(2) - w.c(2) * (w.x(3) + w.x(4)) + w.c(3)).words());
  };
  p[21] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {2, -50};
    m.upper = {50, 50};
    // The start lies outside the problem's own bounds: x(0) = -1 is below its lower bound 2. Code
    // that reads a start must not assume it is within the box.
    m.start = {-1, -1};
    m.objective((w.c(0.01) * sq(w.x(0)) + sq(w.x(1)) - w.c(100)).words());
    m.constraint('G', (w.c(10) * w.x(0) - w.x(1) - w.c(10)).words());
  };
  p[22] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 2;
    m.lower = {-1e30, -1e30};
    m.upper = {1e30, 1e30};
    m.start = {2, 2};
    m.objective((sq(w.x(0) - w.c(2)) + sq(w.x(1) - w.c(1))).words());
    // Both constraints are violated at the start, each by 2, and both are tight at the optimum (1,
    // 1), where the objective is 1.
    m.constraint('G', (w.c(2) - w.x(0) - w.x(1)).words());
    m.constraint('G', (w.x(1) - sq(w.x(0))).words());
  };
  p[28] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 3;
    m.lower = {-1e30, -1e30, -1e30};
    m.upper = {1e30, 1e30, 1e30};
    m.start = {-4, 1, 1};
    m.objective((sq(w.x(0) + w.x(1)) + sq(w.x(1) + w.x(2))).words());
    m.constraint('E', (w.x(0) + w.c(2) * w.x(1) + w.c(3) * w.x(2) - w.c(1)).words());
  };
  p[35] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 3;
    m.lower = {0, 0, 0};
    m.upper = {1e30, 1e30, 1e30};
    m.start = {0.5, 0.5, 0.5};
    m.objective((w.c(9) - w.c(8) * w.x(0) - w.c(6) * w.x(1) - w.c(4) * w.x(2) +
                 w.c(2) * sq(w.x(0)) + w.c(2) * sq(w.x(1)) + sq(w.x(2)) + w.c(2) * w.x(0) * w.x(1) +
                 w.c(2) * w.x(0) * w.x(2))
                    .words());
    m.constraint('L', (w.x(0) + w.x(1) + w.c(2) * w.x(2) - w.c(3)).words());
  };
  p[38] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 4;
    m.lower = {-10, -10, -10, -10};
    m.upper = {10, 10, 10, 10};
    m.start = {-3, -1, -3, -1};
    const NlpExpr one = w.c(1);
    // The cross term can be negative, yet the sum cannot: 19.8 is below 2 * 10.1, so the two
    // squares outweigh it. The minimum is therefore 0, with all four variables at 1.
    m.objective((w.c(100) * sq(w.x(1) - sq(w.x(0))) + sq(one - w.x(0)) +
                 w.c(90) * sq(w.x(3) - sq(w.x(2))) + sq(one - w.x(2)) +
                 w.c(10.1) * (sq(w.x(1) - one) + sq(w.x(3) - one)) +
                 w.c(19.8) * (w.x(1) - one) * (w.x(3) - one))
                    .words());
  };
  p[43] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 4;
    m.lower = {-1e30, -1e30, -1e30, -1e30};
    m.upper = {1e30, 1e30, 1e30, 1e30};
    m.start = {0, 0, 0, 0};
    // Shorthand that refers to the writer by reference, so it is used only while the builder runs.
    const auto x = [&](int j) { return w.x(j); };
    m.objective((sq(x(0)) + sq(x(1)) + w.c(2) * sq(x(2)) + sq(x(3)) - w.c(5) * x(0) -
                 w.c(5) * x(1) - w.c(21) * x(2) + w.c(7) * x(3))
                    .words());
    m.constraint(
        'G',
        (w.c(8) - sq(x(0)) - sq(x(1)) - sq(x(2)) - sq(x(3)) - x(0) + x(1) - x(2) + x(3)).words());
    m.constraint(
        'G', (w.c(10) - sq(x(0)) - w.c(2) * sq(x(1)) - sq(x(2)) - w.c(2) * sq(x(3)) + x(0) + x(3))
                 .words());
    m.constraint(
        'G',
        (w.c(5) - w.c(2) * sq(x(0)) - sq(x(1)) - sq(x(2)) - w.c(2) * x(0) + x(1) + x(3)).words());
  };
  p[71] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 4;
    m.lower = {1, 1, 1, 1};
    m.upper = {5, 5, 5, 5};
    m.start = {1, 5, 5, 1};
    const auto x = [&](int j) { return w.x(j); };
    m.objective((x(0) * x(3) * (x(0) + x(1) + x(2)) + x(2)).words());
    // At the start (1, 5, 5, 1) this product is exactly 25, so the constraint is tight, while the
    // equation below is off by 52 - 40 = 12.
    m.constraint('G', (x(0) * x(1) * x(2) * x(3) - w.c(25)).words());
    m.constraint('E', (sq(x(0)) + sq(x(1)) + sq(x(2)) + sq(x(3)) - w.c(40)).words());
  };
  p[76] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 4;
    m.lower = {0, 0, 0, 0};
    m.upper = {1e30, 1e30, 1e30, 1e30};
    m.start = {0.5, 0.5, 0.5, 0.5};
    const auto x = [&](int j) { return w.x(j); };
    m.objective((sq(x(0)) + w.c(0.5) * sq(x(1)) + sq(x(2)) + w.c(0.5) * sq(x(3)) - x(0) * x(2) +
                 x(2) * x(3) - x(0) - w.c(3) * x(1) + x(2) - x(3))
                    .words());
    m.constraint('L', (x(0) + w.c(2) * x(1) + x(2) + x(3) - w.c(5)).words());
    m.constraint('L', (w.c(3) * x(0) + x(1) + w.c(2) * x(2) - x(3) - w.c(4)).words());
    m.constraint('G', (x(1) + w.c(4) * x(2) - w.c(1.5)).words());
  };
  p[118] = [](CodeModel &m, const NlpWriter &w) {
    m.num_vars = 15;
    m.lower = {8, 43, 3};
    m.upper = {21, 57, 16};
    // The variables come in five groups of three. The first group has its own bounds above; the
    // other four share theirs, which brings both vectors to 3 + 4 * 3 = 15 entries.
    for (int k = 1; k < 5; ++k) {
      m.lower.insert(m.lower.end(), {0, 0, 0});
      m.upper.insert(m.upper.end(), {90, 120, 60});
    }
    m.start = {20, 55, 15, 20, 60, 20, 20, 60, 20, 20, 60, 20, 20, 60, 20};
    NlpExpr f;
    for (int k = 0; k < 5; ++k) {
      const NlpExpr term = w.c(2.3) * w.x(3 * k) + w.c(1e-4) * sq(w.x(3 * k)) +
                           w.c(1.7) * w.x(3 * k + 1) + w.c(1e-4) * sq(w.x(3 * k + 1)) +
                           w.c(2.2) * w.x(3 * k + 2) + w.c(1.5e-4) * sq(w.x(3 * k + 2));
      // The first term is taken as it is, so no expression is built on the default-constructed f.
      f = k == 0 ? term : f + term;
    }
    m.objective(f.words());
    // Limits on d, which already includes the shift of 7: 0 <= d <= 13 lets a variable change by
    // -7 to +6 from one group to the next, and 14 lets the middle one rise by 7.
    const double upper_ends[3] = {13, 14, 13};
    for (int j = 1; j < 5; ++j) {
      for (int t = 0; t < 3; ++t) {
        const NlpExpr d = w.x(3 * j + t) - w.x(3 * j - 3 + t) + w.c(7);
        // A constraint has a single type, so the range takes two of them: 4 steps * 3 variables *
        // 2 = 24, before the five demands.
        m.constraint('G', d.words());
        m.constraint('L', (d - w.c(upper_ends[t])).words());
      }
    }
    // The least sum of each group of three. The start meets the last one exactly: 20 + 60 + 20 =
    // 100.
    const double demand[5] = {60, 50, 70, 85, 100};
    for (int k = 0; k < 5; ++k)
      m.constraint('G', (w.x(3 * k) + w.x(3 * k + 1) + w.x(3 * k + 2) - w.c(demand[k])).words());
  };
  return p;
}

// Writes problem `id` into `code`. The loader wants at least one constraint: an unconstrained
// problem gets a free row.
inline void write_hs_problem(int id, CodeModel *code) {
  const NlpWriter writer(code);
  // The whole map is built for each call and lives until the builder returns. A number without an
  // entry, such as 2, makes at() throw std::out_of_range.
  hs_problems().at(id)(*code, writer);
  // This test must follow the builder, since an empty con_len then means that it added no
  // constraint, as with problems 1 and 38. The row on x(0) has type 'N' and restricts nothing.
  if (code->con_len.empty()) code->constraint('N', writer.x(0).words());
}

// Reads one problem number and value per line into a map. A file that cannot be opened gives an
// empty map and no error, so a caller has to check that its problem is present.
inline std::map<int, double> published_optima() {
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/nlp/hock_schittkowski_optima.txt");
  std::map<int, double> optima;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int id = 0;
    double value = 0;
    // A line that does not begin with an integer and a number is dropped silently, text after the
    // two is ignored, and a repeated number keeps its last value.
    if (fields >> id >> value) optima[id] = value;
  }
  return optima;
}

#endif
