// Literal-set branching: a set of literals (x_c at its lower bound, or at its upper bound) whose
// move away from their bounds is expensive is branched as a whole. One child holds every literal
// at its bound; the other gets the row "at least one literal leaves its bound", held in its
// subtree only, and, below the root, the bound the node's reduced costs give it: no point of
// the node's box moves a literal by one for less than the literal's reduced cost, the smallest
// of which the set's last one has.
//
// The literals come from the reduced costs of the node's own relaxation (the list the decision
// builds for nodes near the top of the tree) or, at the root, from the costs the root recorded.
// A set is only formed when its literals cost more than the children of the plain split on the
// branching column, by the strong-branching outcome or the pseudo-costs.
#ifndef MIP_LITERAL_SET_BRANCHING_H
#define MIP_LITERAL_SET_BRANCHING_H

#include <vector>

struct BranchingCall;
struct MipView;
struct MipBnbContext;
struct RcCandidateList;
struct SbOutcome;

// The branching at a node as the literal-set steps read it.
struct LiteralSetCall {
  int node = -1;
  int column = -1;                       // the branching column
  double frac = 0;                       // its fractional part
  double objective = 0;                  // the node relaxation's objective, model sense
  const SbOutcome *outcome = nullptr;    // may be null
  const RcCandidateList *list = nullptr; // the node's reduced costs (away from the root)
  bool root = false;                     // the node has no parent
  int frac_count = 0;                    // the children's fractional count
  bool single = false;  // only the row child, branched inside by the caller (a conflict)
};

// The literals (c for x_c at its lower bound, ~c at its upper bound) into *literals, none when
// no set pays, and *bound the bound (internal sense) of the row child. Returns 0 or 2001.
int node_pick_literal_set(MipBnbContext *ctx, const LiteralSetCall &call,
                          std::vector<int> *literals, double *bound);

// What the children creation made.
struct LiteralSetChildren {
  int made = 0;       // the row went to the pool and the children exist
  int cont = 0;       // the caller branches on the column inside the fixed child
  int fixed = -1, row = -1;
};

// The two children of call.node over the literals (see above); the row child's bound rises to
// `bound` below the root. When the branching column is among the literals both children are
// open nodes, else the fixed child is left for the caller's split on the column. In single mode
// (the literals cannot all hold at the node) only the row child is made, with the node's bound,
// and left for the caller's split (out->cont). Returns 0 or 2001.
int node_create_literal_set_children(MipBnbContext *ctx, const LiteralSetCall &call,
                                     const std::vector<int> &literals, double bound,
                                     LiteralSetChildren *out);

// The family's member (branching_family.h): the pick of call.literal_set (found: a set).
int litset_pick_run(const MipView &view, BranchingCall &call);

#endif
