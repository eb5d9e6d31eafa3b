// The primal heuristics and the small solvers as one family of components: the search calls each
// of them through heuristic_run, which hands the member the view of the search at its call place
// and counts the call in the member's row of the solve's component counters (calls, exclusive
// seconds, points offered, points that became the incumbent).
//
// A member offers every point it finds through heuristic_offer_point, the one road to the
// incumbent; whether an offer improved it is read from the cutoff before and after the offer.
#ifndef MIP_HEURISTIC_FAMILY_H
#define MIP_HEURISTIC_FAMILY_H

#include "mip/context/mip_components.h"
#include "mip/context/mip_view.h"
#include "mip/heuristics/heuristic_family.h"

struct CutStatistics;

// The hard general candidates the rounding rounds itself (HeuristicCall::max_hard): 20 at tree
// nodes and in the root node loop, 100 after the root relaxation.
constexpr int kRoundingEffortNodes = 20;
constexpr int kRoundingEffortRoot = 100;

// Fractional unit-range columns at which the fractional enumeration is not tried: the cut round
// loop rounds such a point in its place.
constexpr int kEnumerationFractionalLimit = 15;

// The members in the order of the registration table (heuristic_registry.cpp), which is the
// order in which one solve first meets them.
enum class HeuristicId {
  kFewRow,                 // the few-row solver before the root relaxation
  kLinkingColumns,         // the scan for linking columns when the search goes on
  kEnumeration,            // the enumeration solver: solver type 2, the short root enumeration
  kRounding,               // the rounding of the relaxation point in the snapshot
  kLinkingSolve,           // the block solve over the linking columns after the root
  kBigM,                   // the big-M heuristic, first root heuristic of a linear model
  kRootPump,               // the root pump when the big-M heuristic did not run
  kObjectivePump,          // the objective pump after the root heuristics
  kReducedCostSearch,      // the root's reduced-cost fix-and-solve search
  kShift,                  // the repair heuristic of the root cut rounds
  kFixingDriver,           // the fixing heuristics of the root cut rounds and the tree call
  kFractionalEnumeration,  // the enumeration of the fractional unit-range columns
  kPointRounding,          // the rounding of a point the branching solved beside the node
  kObjectiveLevels,        // the tree search's objective levels from the root
  kSubmipResolve,          // the re-solve in place of the tree search
  kSwitchedSubmip,         // the tree search's sub-MIP with switched settings
  kIncumbentRounding,      // each new incumbent of the tree rounded again; also after a limit
};
constexpr int kHeuristicCount = 17;

// The arguments and results of one call. A member reads the fields the comments below give it
// and leaves the others alone.
struct HeuristicCall {
  // few-row: the search's time limit (-1 none); big-M, root pump, objective pump: their time
  // limit; linking solve: its deadline; objective levels: the tree's time limit.
  double time_limit = -1;
  double soft_limit = 0;  // root pump, objective pump: their soft limit
  // rounding, point rounding: the fractional integer columns (for the rounding the first
  // num_candidates of ipdata.int_fractional_list), the effort (kRoundingEffortRoot or
  // kRoundingEffortNodes).
  int num_candidates = 0;
  const int *candidates = nullptr;
  int max_hard = 0;
  // rounding: the last num_tail candidates are rounded to their nearest integer (the nearly
  // integral ones); tail_count2 further columns listed behind them (the integral ones) also ask
  // for that pass.
  int num_tail = 0;
  int tail_count2 = 0;
  // enumeration at the root: the root's reduced costs (null without them); linking solve: the
  // weights of the columns (null without them).
  const double *costs = nullptr;
  // fractional enumeration: its mode (> 0 from the root of the tree or of the current block) and
  // argument (1: the relaxation is solved again after each cut); switched sub-MIP: its level in
  // mode.
  int mode = 0;
  int arg = 0;
  // reduced-cost search, fixing driver: the cut room and the cuts they add (*cuts: the pool's
  // cuts at the call, the count after it for the reduced-cost search; the cuts added for the
  // fixing driver), the sub-MIP time factor.
  int *cuts = nullptr;
  int room = 0;
  int time_factor = 1;
  // objective pump: the model is far wider than it has integers and rows, with a root point
  // found; one root point was found by the root pump alone, away from the bound.
  int wide_model = 0;
  int after_success = 0;
  // fixing driver: its work array, its switches (with the relaxation, dives allowed, first call),
  // the fractionality tolerance, the cut statistics of the round, its stop code, the round.
  int *work = nullptr;
  int work_len = 0;
  int with_relaxation = 0;
  int allow_dive = 0;
  int first_call = 0;
  double frac_tol = 0;
  CutStatistics *stats = nullptr;
  int *stop = nullptr;
  int cut_round = 0;

  // The member's own result: few-row: 1 when it settled the solve; linking columns: their
  // count (the columns go to relax.link_columns); enumeration: 1 when its search ran to its end;
  // big-M: 1 when it ran; root pump, objective pump, rounding, point rounding, incumbent rounding:
  // 1 when their point became the incumbent; linking solve: 1 when its enumeration settled every
  // assignment; reduced-cost search: its done code (non-zero when it settled the root); shift: 2
  // when it improved the incumbent; fixing driver: its result; fractional enumeration: the cuts it
  // added; objective levels: 1 when the levels proved the incumbent optimal; switched sub-MIP: its
  // stop reason (2 interrupted).
  int result = 0;
  // fractional enumeration: 1 when it settled the node, -1 when it left it unsolved.
  int outcome = 0;
  // The error of the members that report one beside their return value (reduced-cost search,
  // shift, fixing driver, fractional enumeration).
  int error = 0;
};

struct HeuristicEntry {
  const char *name;
  unsigned places;
  int (*run)(const MipView &view, HeuristicCall &call);
};

// Runs member `id` at `place` on point x (null: the member reads the snapshot) with objective
// x_objective and counts the call in its row. Returns what the member returns: 0 or an error.
int heuristic_run(MipBnbContext *ctx, HeuristicId id, MipCallPlace place, HeuristicCall &call,
                  const double *x = nullptr, double x_objective = 0);

// Whether the search should call member `id` at `place` at all: the rounding and the point
// rounding want their switch and a positive heuristic level, at the root and at every node alike
// (no share of the time holds them back at the tree's places); the linking solve wants linking
// columns. Every other member decides inside its run.
bool heuristic_wanted(const MipBnbContext *ctx, HeuristicId id, MipCallPlace place);

// Whether a node rounds a point whose only fractional values lie in fixed columns: as the
// rounding at the nodes, whatever the heuristic level (it repairs the solve, it does not search).
bool heuristic_fixed_point_rounding_wanted(const MipBnbContext *ctx);

// The heuristics' preparation once the row data is refreshed before the root (the column classes
// the rounding reads). Returns 0 or an error.
int heuristic_prepare(MipBnbContext *ctx);

// The offer of point x (the model's columns) with `objective` (the model's sense) found at
// `location`: without a node, with a progress row, no node fixing after it, no time limit.
inline MipPointOffer heuristic_point(const double *x, double objective, int location) {
  MipPointOffer offer;
  offer.x = x;
  offer.objective = objective;
  offer.location = location;
  return offer;
}

// Offers a point a member found as the incumbent (the search's offer_point) and counts it for the
// running member: found, and used when it became the incumbent. Returns what offer_point returns.
int heuristic_offer_point(MipBnbContext *ctx, const MipPointOffer &point, int *error);

// The cut `sense` (the pool's code) `rhs` over nnz columns `cols` with `coefs`, tagged `tag`,
// offered with the round's limit max_cuts and counter *cut_count, the search's zero tolerance
// `drop_tol`, no residual and not counted by the cut statistics.
inline MipCutOffer heuristic_cut(int sense, double rhs, int nnz, const int *cols,
                                 const double *coefs, const char *tag, int max_cuts,
                                 double drop_tol, int *cut_count) {
  MipCutOffer cut;
  cut.sense = sense;
  cut.rhs = rhs;
  cut.nnz = nnz;
  cut.cols = cols;
  cut.coefs = coefs;
  cut.tag = tag;
  cut.max_cuts = max_cuts;
  cut.drop_tol = drop_tol;
  cut.cut_count = cut_count;
  return cut;
}

// Adds a member's cut to the pool (the search's add_cut). Returns what add_cut returns: 1
// stored, 2 nothing to store, -1 refused.
int heuristic_add_cut(MipBnbContext *ctx, const MipCutOffer &cut);

// The row of each member in the solve's counters; called once when the context is made.
void heuristic_declare(MipComponentStats &stats);

// The registration table (heuristic_registry.cpp), in the order of HeuristicId.
const HeuristicEntry *heuristic_members();

#endif
