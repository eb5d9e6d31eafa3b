// The branching rules' counters over whole searches: every rule has its row in table order, the
// search starts the pseudo-costs once and teaches them before each decision, each branched node
// is split once by the rule that picked its column, and a rule never counts more splits made than
// it proposed. With the branching step's rules switched on, each of them is reached through its
// own row.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mip/branching/branching_family.h"
#include "tests/mip/search_run.h"
#include "tests/support/model_fixture.h"

namespace {

// The bits of the tree presolve level that switch on the branching step's rules before the split
// on the column: the children's presolve, the fixing set, the row dive, the literal set and the
// objective-group row.
constexpr int kStepRules = 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x20000;

struct Seen {
  std::vector<MipComponentRow> rows;  // the branching family's
  double objective = 1e30;
  double wall = 0;
  const MipComponentCounters &of(BranchingId id) const {
    return rows[static_cast<size_t>(id)].counts;
  }
};

Seen search(SolverModel *model, int tree_bits) {
  const auto start = std::chrono::steady_clock::now();
  Seen seen = run_search(
      model, [tree_bits](MipBnbContext &ctx) { ctx.settings.prelevel_tree |= tree_bits; },
      [](const MipBnbContext &ctx) {
        Seen s;
        for (const MipComponentRow &r : ctx.components.rows())
          if (r.family == MipFamily::kBranching) s.rows.push_back(r);
        s.objective = incumbent_objective(ctx);
        return s;
      });
  seen.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return seen;
}

struct BranchingFamilySearch : ModelFixture {};

// A search and what it must show. Which of the step's rules a search reaches depends on its path,
// so that each rule is seen at work on a model whose search reaches them all.
struct SearchCase {
  const char *file;
  double objective;
  int tree_bits;
  bool reaches_every_step_rule;
};

constexpr SearchCase kSearches[] = {
    {"p0033", 3089, 0, false},
    {"p0033", 3089, kStepRules, false},
    {"gt2", 21166, kStepRules, true},
};

TEST_F(BranchingFamilySearch, EveryBranchedNodeIsSplitOnceByTheRuleThatPickedIt) {
  zktest::TempFolder folder;
  for (const SearchCase &c : kSearches) {
    const int bits = c.tree_bits;
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(bits));
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.file));
    const Seen seen = search(model, bits);
    EXPECT_NEAR(seen.objective, c.objective, 1e-6);
    ASSERT_EQ(seen.rows.size(), static_cast<size_t>(BranchingId::kPackingSplit) + 1);
    EXPECT_EQ(std::string(seen.rows.front().name), "pscost start");
    EXPECT_EQ(seen.of(BranchingId::kPseudoCostStart).calls, 1);
    const MipComponentCounters &decision = seen.of(BranchingId::kDecision);
    EXPECT_GT(decision.used, 0);
    EXPECT_GE(seen.of(BranchingId::kPseudoCostUpdate).calls, decision.calls);
    EXPECT_LE(seen.of(BranchingId::kCandidateTightening).calls, decision.calls);
    double seconds = 0;
    for (const MipComponentRow &r : seen.rows) {
      SCOPED_TRACE(r.name);
      EXPECT_LE(r.counts.used, r.counts.found);
      seconds += r.counts.seconds;
    }
    EXPECT_LE(seconds, seen.wall);
    // The column of a branched node was picked by one of the choosing rules at most once.
    const long long picked = seen.of(BranchingId::kStrong).used +
                             seen.of(BranchingId::kPseudoCostStrong).used +
                             seen.of(BranchingId::kPseudoCostPick).used;
    EXPECT_LE(picked, decision.used);
    EXPECT_GT(picked, 0);
    // One split on the column per branched node at most; without the step's rules, exactly one.
    const long long splits = seen.of(BranchingId::kColumnSplit).used;
    EXPECT_EQ(splits, seen.of(BranchingId::kColumnSplit).calls);
    EXPECT_LE(splits, decision.used);
    const long long by_rules =
        seen.of(BranchingId::kObjectiveRow).used + seen.of(BranchingId::kLiteralSet).used +
        seen.of(BranchingId::kFixingSet).used + seen.of(BranchingId::kRowDive).used;
    EXPECT_LE(decision.used, splits + by_rules);
    if (bits == 0) {
      EXPECT_EQ(splits, decision.used);
      EXPECT_EQ(by_rules, 0);
    } else if (c.reaches_every_step_rule) {
      for (const BranchingId id :
           {BranchingId::kObjectiveRow, BranchingId::kLiteralSet, BranchingId::kFixingSet,
            BranchingId::kRowDive, BranchingId::kChildPresolve}) {
        SCOPED_TRACE(seen.rows[static_cast<size_t>(id)].name);
        EXPECT_GT(seen.of(id).calls, 0);
      }
    }
  }
}

}  // namespace
