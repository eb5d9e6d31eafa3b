// Row branching on an objective group: before a node is split on its integer column, the signed
// sum R of a group of integer columns whose objective coefficients share (nearly) one magnitude
// is tried as the split instead. Such an R moves in step with the objective and is integral at
// every integer point, so a fractional value v at the node's relaxation splits the node into
// R <= floor(v) and R >= floor(v) + 1. The row goes to the cut pool as a BRANCH row (excluded
// from the pool's passes) and both sides are solved tentatively, as strong branching does for a
// column; the row split is taken when its sides degrade the objective more than the column's.
//
// The group comes from the objective's shape:
//  - two-valued objectives: the columns of one of the two magnitudes, the one whose value part
//    is more fractional;
//  - up to ten objective levels: one accumulator per level (of one magnitude), and in pure 0/1
//    models the columns costing more than twice the gap to the incumbent in one dominant group;
//  - otherwise, with an incumbent, the columns costing more than a threshold tied to the gap.
// A group whose value is integral is tried once per solve as R <= v - 1 / R >= v + 1 (an
// infeasible first side leaves the equality R = v); afterwards its least fractional member is
// dropped so that the value becomes fractional.
//
// The working model is at the node when this is called and is again when it returns, with its
// own basis reloaded; the BRANCH row is the only difference.
#ifndef MIP_OBJECTIVE_GROUP_ROWS_H
#define MIP_OBJECTIVE_GROUP_ROWS_H

struct BranchingCall;
struct MipView;
struct MipBnbContext;
struct SbOutcome;

struct ObjectiveRowCall {
  int node = -1;
  int column = -1;            // the branching column
  double frac = 0;            // its fractional part (negative: see node_create_var_children)
  double objective = 0;       // the node relaxation's objective, model sense
  const double *x = nullptr;  // the node relaxation's point, by column
  const SbOutcome *outcome = nullptr;  // may be null
  bool root = false;                   // the node has no parent
};

// What a row split hands the children creation (node_create_row_children).
struct ObjectiveRowSplit {
  int cut = -1;                      // the BRANCH row's pool index, -1 none
  double rhs_l = 0, rhs_g = 0;       // R <= rhs_l, R >= rhs_g
  double obj_l = 0, obj_g = 0;       // the sides' objectives, model sense
  int consume_l = 0, consume_g = 0;  // the column's split follows inside this side
  int equal_l = 0, equal_g = 0;      // the side holds R at its right-hand side
  int min_activity = 0;              // the L side holds every literal at its bound
};

enum ObjectiveRowResult : int {
  kObjectiveRowNone = 0,     // no row split; the row is gone again
  kObjectiveRowBranch = 1,   // split the node on the row (split->cut, both sides)
  kObjectiveRowTighten = 2,  // one side failed: the row stays active at the node with the other
};

// The test at the node. *err receives 2001, 2016 or 2023 from the tentative solves (with 2001
// the row may still be in the pool; the caller gives up the branching). Returns an
// ObjectiveRowResult.
int node_try_objective_row(MipBnbContext *ctx, const ObjectiveRowCall &call,
                           ObjectiveRowSplit *split, int *err);

// The family's member (branching_family.h): the test of call.objective_row (found: a row split
// or a row held at the node).
int objrow_try_run(const MipView &view, BranchingCall &call);

#endif
