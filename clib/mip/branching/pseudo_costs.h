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

struct BranchingCall;
struct MipView;
struct MipBnbContext;

// Bits of the per-integer flag byte: an up / a down observation has been made.
constexpr unsigned char kIntUpObserved = 0x01;
constexpr unsigned char kIntDownObserved = 0x02;
// Bit of the same byte: an unobserved direction's pseudo-cost was seeded from a dual ratio-test
// estimate (dual_estimates.h); the first observation replaces it.
constexpr unsigned char kIntSeededByEstimate = 0x08;

float &bnb_pscost_up(MipBnbContext *ctx, int k);
float &bnb_pscost_down(MipBnbContext *ctx, int k);

// The largest value a pseudo-cost takes: 1000 times the gap between the best bound and the
// incumbent (else the user cutoff), 1e20 without either.
float bnb_pscost_cap(const MipBnbContext *ctx);

// The observations of integer k per direction (ipdata.int_stats[0] up, [1] down) that decide
// whether its pseudo-costs are trusted: the strong-branching children and the branch children
// whose degradation was measured, sized by bandb_init_pseudocosts.
int &bnb_sb_count_up(MipBnbContext *ctx, int k);
int &bnb_sb_count_down(MipBnbContext *ctx, int k);

// Records observation t as the last one of integer k's direction (up or down); the last one
// before it, when there was one, becomes the previous one. Nothing when the pairs are not sized.
void bnb_push_last_observation(MipBnbContext *ctx, int k, bool up, float t);

// The starting pseudo-costs of the integer columns before the tree search: with the root's
// reduced-cost data (reduced_cost_state.h) the down pseudo-cost from the up cost and the up
// pseudo-cost from the down cost, else both from the snapshot's reduced cost; no strong-branching
// observation and no last observation yet.
void bandb_init_pseudocosts(MipBnbContext *ctx);

// A candidate's branching distances and pseudo-cost scores: b and c are the down and up
// pseudo-costs times their distances, mx and mn the larger and smaller of them, v the distance
// of the fractional part to the nearer integer and k the integer position. With
// `signed_distances` the distances follow the sign of frac as above; else they are frac and
// 1 - frac as they stand, as the rankings take them.
struct CandidateScores {
  double down_dist, up_dist;
  double b, c;
  double mx, mn, v;
  int k;
};
CandidateScores bnb_candidate_scores(MipBnbContext *ctx, int column, double frac,
                                     bool signed_distances);

// The weights of the larger (a) and the smaller (b) branch score.
double bnb_pscost_weight_max(const MipBnbContext *ctx);
double bnb_pscost_weight_min(const MipBnbContext *ctx);
// Whether column j's class is 3 or 4 (those scores are nudged).
bool bnb_column_class_three_or_four(const MipBnbContext *ctx, int j);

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
// with the largest smaller pseudo-cost, split inside its bounds at the node (the int bounds and
// the node's bounds of the column, which hold it beyond the int range). Returns 0 (also when
// every column is fixed, without branching) or 2001.
int node_pick_branch_by_scores(int node, MipBnbContext *ctx);

// Beyond it in magnitude a bound of the fallback split counts as infinite.
constexpr double kFallbackInfinity = 1e30;

// The value a column with whole bounds [lb, ub] (doubles, beyond the int range too) is split at
// (down child x <= value): the middle of a finite range, however wide; at 0, or twice as far from
// 0 as the finite end, of an infinite one.
double bnb_fallback_split_value(double lb, double ub);

// The family's members (branching_family.h): the starting pseudo-costs, the split of a node
// without a relaxation (found: a split made), the update from a node's relaxation and the pick
// by the pseudo-costs over the call's candidates (found: a candidate picked).
int pscost_start_run(const MipView &view, BranchingCall &call);
int pscost_score_split_run(const MipView &view, BranchingCall &call);
int pscost_update_run(const MipView &view, BranchingCall &call);
int pscost_pick_run(const MipView &view, BranchingCall &call);

#endif
