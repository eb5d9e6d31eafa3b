// The choice of the variable a box of the global branch and bound is split on, the kind of the
// split and its point. Candidates are scored by a rule (the branching mode): their width, their
// width relative to their size or to the root box, how far the relaxation's point lies from
// their bounds, or how much the relaxation rows they occur in are violated at that point.
// Auxiliaries that stand for an undecided IF, POWER or PEB operation take precedence over every
// other candidate and are split at fixed points.
#ifndef GLOBAL_GOP_BRANCH_SELECT_H
#define GLOBAL_GOP_BRANCH_SELECT_H

struct GopBoxList;
struct SolverModel;

// Split kinds the selection sets (the caller presets the kind, normally 0: split by the point
// mode of the split).
constexpr int kBranchAtPoint = 1;  // split at *point
constexpr int kBranchIf = 5;       // split of an IF condition at 0

// What the choice is made from. `q` holds the relaxation's point over the box's variables, `y`
// over every variable of am's table (both may be NULL when no relaxation point is known);
// `flags` marks the branching candidates (one per box variable). `om` gives the variable types,
// the nonlinear column structure, the constraint rows and the priorities; `am` the relaxation
// rows, the operator each auxiliary stands for and the tolerances.
struct GopBranchQuery {
  const GopBoxList *box;
  int mode;  // -2, -1, 0 to 6
  const GopBoxList *root;
  const double *q;
  const int *flags;
  SolverModel *om;
  SolverModel *am;
  const double *y;
  int impvd;       // the relaxation raised the box's floor in this pass
  int int_option;  // -1 branch on non-integer values, 0 neutral, 1 prefer a non-continuous one
  int keep_mode;   // nonzero: modes 5 and 6 never fall back to mode 2
  double glob_objval;
};

// Chooses the branching variable (*var), the kind (*kind: left as the caller set it, or
// kBranchAtPoint / kBranchIf) and the point (*point, for those kinds). A rule that finds no
// candidate falls back to mode 2, so *var is always a box variable. Returns 0 or 2001.
int gopbbman_select_branch(const GopBranchQuery &query, int *var, int *kind, double *point);

#endif  // GLOBAL_GOP_BRANCH_SELECT_H
