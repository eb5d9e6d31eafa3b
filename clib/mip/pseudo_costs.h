// Pseudo-costs: per integer column the objective degradation observed per unit of branching
// distance downwards and upwards, learnt after every child relaxation, and the ways the
// branching code turns them into decisions: the pick of a branching candidate, the ranking of a
// group for strong branching, and the split of a node that has no usable relaxation.
//
// The pseudo-costs live in the integer data: ipdata.int_obj_cost (up) and
// ipdata.int_obj_cost_copy (down), single precision, started at the objective coefficient times
// the objective sign. The weights of the larger and the smaller branch score are the context's
// pseudo_cost_down (a) and pseudo_cost_up (b), set from the pseudo-cost rule at set-up.
//
// A candidate is a triple (column, frac, floor): frac the signed fractional part of its
// relaxation value, floor its integer part. Its down distance is frac (1 - |frac| for a
// negative frac), its up distance 1 - frac (|frac|); 0.5 more each for a column flagged 0x800.
#ifndef MIP_PSEUDO_COSTS_H
#define MIP_PSEUDO_COSTS_H

struct MipBnbContext;

// Bits of the per-integer flag byte: an up / a down observation has been made.
constexpr unsigned char kIntUpObserved = 0x01;
constexpr unsigned char kIntDownObserved = 0x02;

float &bnb_pscost_up(MipBnbContext *ctx, int k);
float &bnb_pscost_down(MipBnbContext *ctx, int k);

// Learns from the relaxation of `node` (outcome -1: infeasible or cut off, else solved): the
// pseudo-cost of the direction its integer bound change took, or the side score of its
// set-packing row split. Nodes without a parent and continuous columns teach nothing.
void node_update_branch_scores(int node, MipBnbContext *ctx, int outcome);

// The position of the candidate to branch on (-1 when count <= 0): under branching rule 2 the
// most fractional, else the best pseudo-cost score. `reference` (per column, may be null) makes
// candidates far from it more attractive; z is the relaxation objective (model sense), `depth`
// the node's.
int node_pick_by_pscost(MipBnbContext *ctx, int count, const int *columns, const double *fracs,
                        const int *floors, const double *reference, double z, int depth);

// Writes into order[start, count) the positions start..count-1 best first (positions before
// start keep their places): the full ranking against the incumbent when one exists, `plain` is 0
// and the pseudo-cost rule is 0 or 3, else the basic ranking.
void node_rank_candidates(MipBnbContext *ctx, int count, const int *columns, const double *fracs,
                          const int *floors, double z, int plain, int start, int *order);

// The basic ranking against the gap reference g.
void node_rank_candidates_basic(MipBnbContext *ctx, int count, const int *columns,
                                const double *fracs, const int *floors, double g, int start,
                                int *order);

// Branches `node` without a relaxation: on the unfixed integer column (of the current block)
// with the largest smaller pseudo-cost, split inside its bounds. Returns 0 (also when every
// column is fixed, without branching) or 2001.
int node_pick_branch_by_scores(int node, MipBnbContext *ctx);

// The value a column with integer bounds [lb, ub] is split at (down child x <= value).
int bnb_fallback_split_value(long long lb, long long ub);

#endif
