// The registration of the primal heuristics and the small solvers: one entry per member, in the
// order one solve first meets them, and the driver that runs and counts them.
#include "mip/heuristics/heuristic_family.h"

#include <iterator>

#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/heuristics/bigm_pump.h"
#include "mip/heuristics/enumeration_search.h"
#include "mip/heuristics/few_row_solver.h"
#include "mip/heuristics/fixing_driver.h"
#include "mip/heuristics/fractional_enumeration.h"
#include "mip/heuristics/linking_columns.h"
#include "mip/heuristics/linking_enumeration.h"
#include "mip/heuristics/objective_pump.h"
#include "mip/heuristics/point_rounding.h"
#include "mip/heuristics/pump_driver.h"
#include "mip/heuristics/reduced_cost_search.h"
#include "mip/heuristics/rounding_driver.h"
#include "mip/heuristics/shift_heuristic.h"
#include "mip/heuristics/submip_resolve.h"

namespace {

// Places that several rows share, as bits, so that a row can join them with | into its places
// mask.
constexpr unsigned kRoot = mip_place_bit(MipCallPlace::kRootRelaxation);
constexpr unsigned kRootRound = mip_place_bit(MipCallPlace::kRootCutRound);
constexpr unsigned kTree = mip_place_bit(MipCallPlace::kTreeSearch);

// The position of a row is its identity: heuristic_run indexes the table with the enum value, and
// the counter rows are declared from the same table. A new member therefore goes in at the same
// position here and in HeuristicId, with kHeuristicCount raised and a row_of line added below.
constexpr HeuristicEntry kHeuristicMembers[] = {
    {"few-row", mip_place_bit(MipCallPlace::kBeforeRoot), knapsolve_few_row_run},
    {"linking columns", mip_place_bit(MipCallPlace::kBeforeRoot), knapsolve_linking_columns_run},
    {"enumeration", mip_place_bit(MipCallPlace::kBeforeRoot) | kRoot, knapsolve_enumeration_run},
    {"rounding",
     kRoot | kRootRound | mip_place_bit(MipCallPlace::kNodeCutRound) |
         mip_place_bit(MipCallPlace::kNodeRelaxation),
     bnbround_rounding_run},
    {"linking solve", kRoot, knapsolve_linking_solve_run},
    {"big-m", kRoot, bnbheu_bigm_run},
    {"root pump", kRoot, bnbheu_root_pump_run},
    {"objective pump", kRoot, bnbheu_objective_pump_run},
    {"reduced-cost search", kRoot | kRootRound, bnbheu_reduced_cost_search_run},
    {"shift", kRootRound, bnbheu_shift_run},
    {"fixing driver", kRootRound | mip_place_bit(MipCallPlace::kNodeCutRound),
     bnbheu_fixing_driver_run},
    {"fractional enumeration",
     kRootRound | mip_place_bit(MipCallPlace::kNodeCutRound) |
         mip_place_bit(MipCallPlace::kNodeRelaxation),
     bnbheu_fractional_enumeration_run},
    {"point rounding", mip_place_bit(MipCallPlace::kBesideNode), bnbround_point_rounding_run},
    {"objective levels", kTree, bnbheu_objective_levels_run},
    {"sub-mip resolve", kTree, bnbheu_submip_resolve_run},
    {"switched sub-mip", kTree, bnbheu_switched_submip_run},
    {"incumbent rounding", kTree, bnbround_incumbent_rounding_run},
};

// Catches a row added or dropped without its count; two swapped rows would still pass, which is
// why each row is also checked against its id below.
static_assert(std::size(kHeuristicMembers) == kHeuristicCount);

constexpr int at(HeuristicId id) {
  return static_cast<int>(id);
}
// Compares the function pointer, not the name, so a row moved away from its id stops the build.
// This works at compile time because the table is constexpr.
constexpr bool row_of(HeuristicId id, decltype(HeuristicEntry::run) run) {
  return kHeuristicMembers[at(id)].run == run;
}
static_assert(row_of(HeuristicId::kFewRow, knapsolve_few_row_run) &&
                  row_of(HeuristicId::kLinkingColumns, knapsolve_linking_columns_run) &&
                  row_of(HeuristicId::kEnumeration, knapsolve_enumeration_run) &&
                  row_of(HeuristicId::kRounding, bnbround_rounding_run) &&
                  row_of(HeuristicId::kLinkingSolve, knapsolve_linking_solve_run) &&
                  row_of(HeuristicId::kBigM, bnbheu_bigm_run) &&
                  row_of(HeuristicId::kRootPump, bnbheu_root_pump_run) &&
                  row_of(HeuristicId::kObjectivePump, bnbheu_objective_pump_run) &&
                  row_of(HeuristicId::kReducedCostSearch, bnbheu_reduced_cost_search_run) &&
                  row_of(HeuristicId::kShift, bnbheu_shift_run) &&
                  row_of(HeuristicId::kFixingDriver, bnbheu_fixing_driver_run) &&
                  row_of(HeuristicId::kFractionalEnumeration, bnbheu_fractional_enumeration_run) &&
                  row_of(HeuristicId::kPointRounding, bnbround_point_rounding_run) &&
                  row_of(HeuristicId::kObjectiveLevels, bnbheu_objective_levels_run) &&
                  row_of(HeuristicId::kSubmipResolve, bnbheu_submip_resolve_run) &&
                  row_of(HeuristicId::kSwitchedSubmip, bnbheu_switched_submip_run) &&
                  row_of(HeuristicId::kIncumbentRounding, bnbround_incumbent_rounding_run),
              "each id is its member's row of the table");

// The running member's counters for the offers it makes, nested calls each their own.
class OpenCall {
 public:
  // Saves the call that was open before putting its own in place; outer_ is null when no member
  // was running.
  OpenCall(HeuristicsSeam &seam, MipComponentCall &call) : seam_(seam), outer_(seam.open_call) {
    seam_.open_call = &call;
  }
  // Restores the outer call on every way out of the scope. If member A runs member B, open_call
  // goes from null to A, to B, back to A and then to null, so offers A makes after B returns count
  // for A again.
  ~OpenCall() { seam_.open_call = outer_; }
  // Not copyable, since a second destructor would write outer_ back at the wrong moment.
  OpenCall(const OpenCall &) = delete;
  OpenCall &operator=(const OpenCall &) = delete;

 private:
  HeuristicsSeam &seam_;
  MipComponentCall *outer_;
};

}  // namespace

const HeuristicEntry *heuristic_members() {
  return kHeuristicMembers;
}

// Declares the rows from the built-in table even if the context carries its own members, so a
// replacement table has to keep the order of HeuristicId for its calls to land in the right rows.
void heuristic_declare(MipComponentStats &stats) {
  stats.declare(MipFamily::kHeuristic, kHeuristicMembers);
}

int heuristic_run(MipBnbContext *ctx, HeuristicId id, MipCallPlace place, HeuristicCall &call,
                  const double *x, double x_objective) {
  // A table set in the context takes precedence over the built-in one.
  const HeuristicEntry *members =
      ctx->heuristics.members ? ctx->heuristics.members : kHeuristicMembers;
  const MipView view = mip_view_at(ctx, place, x, x_objective);
  MipComponentCall counted(ctx->components, MipFamily::kHeuristic, at(id));
  // Declared after counted because locals are destroyed in reverse order: open_call is put back
  // before counted ends, so the seam is not left pointing at a dead object.
  const OpenCall open(ctx->heuristics, counted);
  // Neither the entry's places nor heuristic_wanted is checked here; a caller that wants that test
  // makes it before the call.
  return members[at(id)].run(view, call);
}

bool heuristic_wanted(const MipBnbContext *ctx, HeuristicId id, MipCallPlace place) {
  switch (id) {
    case HeuristicId::kRounding:
    case HeuristicId::kPointRounding:
      // At the root and at every node alike: the node work, the strong branching children and
      // the tree's cut rounds round each point they are given.
      (void)place;
      return bnbround_wanted(ctx);
    // Judged from the linking columns held in ctx->relax at this moment, so the scan that fills
    // them has to come first.
    case HeuristicId::kLinkingSolve:
      return knapsolve_linking_enumeration_wanted(
          ctx, static_cast<int>(ctx->relax.link_columns.size()), ctx->relax.link_bin_split);
    default:
      return true;
  }
}

bool heuristic_fixed_point_rounding_wanted(const MipBnbContext *ctx) {
  return bnbround_repair_wanted(ctx);
}

int heuristic_prepare(MipBnbContext *ctx) {
  // With the switch off no columns are classified and the result is 0, the same as success.
  return ctx->settings.relaxation_rounding ? bnbround_classify_columns(ctx) : 0;
}

int heuristic_offer_point(MipBnbContext *ctx, const MipPointOffer &point, int *error) {
  // Read before the offer, which may replace the incumbent. If the objective goes from 10 to 8 the
  // member gets one found and one used; if it stays at 10, only the found.
  const double before = ctx->incumbent.incumbent_obj;
  const int result = ctx->services->offer_point(ctx, point, error);
  // An offer made while no member is running still reaches offer_point and is just not counted.
  // For a running member, found goes up whatever offer_point returned.
  if (MipComponentCall *running = ctx->heuristics.open_call) {
    running->found(1);
    if (ctx->incumbent.incumbent_obj < before) running->used(1);
  }
  return result;
}

int heuristic_add_cut(MipBnbContext *ctx, const MipCutOffer &cut) {
  return ctx->services->add_cut(ctx, cut);
}
