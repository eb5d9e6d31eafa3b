// A small binding of the nonlinear solver layer for its tests: a problem given as linear entries
// plus a function for the nonlinear rows, the callbacks that hand it over, and a record of what
// the layer called back.
#ifndef TESTS_EXT_NLPSOLVER_COI_BINDING_H
#define TESTS_EXT_NLPSOLVER_COI_BINDING_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct CoiTestProblem {
  struct Entry {
    int row;  // library row: 0 the objective
    int col;
    double value;
    bool nonlinear;
  };
  struct Option {
    std::string name;
    char slot;  // 'r', 'i', 'l'
    double value;
  };
  int n = 0;
  int m = 0;  // constraint rows (library rows 1..m)
  int dir = -1;
  std::vector<double> lower, upper, start;  // empty: the layer's defaults
  std::vector<int> type;                    // m + 1 entries
  std::vector<double> rhs;                  // m + 1 entries
  std::vector<Entry> entries;
  // A nonlinear row at x: its value (linear terms included) and, when grad is given, its dense
  // derivatives. Returns false for an evaluation error.
  std::function<bool(int row, const double *x, double *value, double *grad)> eval;
  // Lower triangle of the Lagrangian Hessian: structure and values for the weights u.
  std::vector<std::pair<int, int>> hess_pattern;  // (row >= col)
  std::function<void(const double *x, const double *u, double *values)> hess;
  bool with_hessian = false;
  bool hessian_gives_nothing = false;  // answers NODRV = 1
  std::vector<Option> options;
  int itlim = 1000;
  int errlim = 100;
  int stop_at_iteration = -1;  // PROGRESS answers 1 there
  bool with_progress = true;
  bool with_message = false;

  // Record of the calls.
  std::vector<std::string> calls;  // READMATRIX, STATUS, SOLUTION in their order
  int option_calls = 0;
  std::vector<int> progress_iterations;
  bool hsvl_was_zero = true;
  int modsta = -1, solsta = -1, iter = -1;
  double objval = 0.0;
  std::vector<double> x, dj, yval, ymar;
  std::vector<int> xbas, ybas;
  std::vector<std::string> messages;
  std::vector<std::string> notices;  // the lines passed as notices

  // Defines the problem in a fresh control vector and solves it; returns COI_SOLVE's answer.
  int solve();
};

#endif
