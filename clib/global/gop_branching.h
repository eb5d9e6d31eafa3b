// The end of a pass of the global box loop for a box that stays open: the box is processed once
// more when the last pass shrank it enough (or its linearized relaxation asks for it), finished
// when every branching variable has become narrower than the width tolerance, or split on one
// variable into children that go into the list of open boxes.
#ifndef GLOBAL_GOP_BRANCHING_H
#define GLOBAL_GOP_BRANCHING_H

struct GopBoxList;
struct GopSearchState;
struct SolverModel;

enum class GopBranchResult {
  kRepeat,    // the same box is processed again
  kNextBox,   // the box is settled (split, finished as narrow, put back); the next box follows
  kLoopEnds,  // an unboundedness check settled the search
};

// The bounded repeats of one box: past them the box is split (a split never loses a point), so
// a relaxation that keeps asking for another pass cannot hold the search on one box.
constexpr int kMaxBoxRepeats = 50;

// What the reduction rule of a box that keeps its bounds' size reads.
struct GopRepeatInput {
  double ratio;          // the geometric mean of the box's widths over the relaxation's
  double rep_rat;        // the repeat ratio
  double bounded_ratio;  // min(1.4 rep_rat, 0.95)
  double gap;            // relative gap of the incumbent over the box floor
  int improved;          // the relaxation raised the box floor in this pass
};

// Whether a box is processed again instead of split: its bounds shrank to the repeat ratio, or
// its floor rose, they shrank to the bounded ratio and the gap is within 0.01.
bool gopbbman_reduction_repeat(const GopRepeatInput &in);

// The relaxation's request to split one of its variables (cm's branch request) replaces the
// choice (*var, *kind, *point) when that variable is a box variable wider than `width_tol`; a
// request for a box variable is used up either way. Variable 0 is a variable like any other.
void gopbbman_take_branch_request(SolverModel *cm, const GopBoxList *box, double width_tol,
                                  int *var, int *kind, double *point);

// Branches the current box. Returns 0 or the code of a failing call (2001).
int gopbbman_branch_box(GopSearchState *state, GopBranchResult *result);

#endif  // GLOBAL_GOP_BRANCHING_H
