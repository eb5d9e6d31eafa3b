// What ZKsolveSP does around the driver: the sample sizes of a tree too large for an exact solve
// (from ZK_IPARAM_STOC_NSAMPLE_SPAR or ZK_IPARAM_STOC_NSAMPLE_STAGE) and the sampled tree drawn
// with them, and the settings a sampled tree's record takes from the main one.
#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

int param(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

// The stage of stochastic parameter j: its record's in an instruction-list core, else its
// position's.
int stocpar_stage(const StocData *sd, int j) {
  const StocStructure &s = sd->structure;
  if (s.flags & kStocCoreIsInstructions)
    return j < static_cast<int>(s.stocpar_list.size())
               ? s.stocpar_list[static_cast<size_t>(j)].stage
               : -1;
  return j < static_cast<int>(s.pos_stage.size()) ? s.pos_stage[static_cast<size_t>(j)] : -1;
}

}  // namespace

int spex_sample_sizes(StocData *sd, std::vector<int> *sizes) {
  const int T = sd->structure.stage_count;
  sizes->assign(static_cast<size_t>(std::max(T, 0)), 0);
  int parameters = 0;
  ZK_CALL(spex_get_info(sd, ZK_IINFO_NUM_SPARS, -1, &parameters));
  const int per_parameter = param(sd, ZK_IPARAM_STOC_NSAMPLE_SPAR);
  const int per_stage = param(sd, ZK_IPARAM_STOC_NSAMPLE_STAGE);
  const int first = sd->chance_sets.empty() ? 1 : 0;
  if (per_parameter > 0 && per_stage > 0) return ZKERR_STOC_SAMPLE_SIZE_CONFLICT;
  for (int t = first; t < T; ++t) {
    int &size = (*sizes)[static_cast<size_t>(t)];
    if (per_parameter > 0) {
      for (int j = 0; j < parameters; ++j)
        if (stocpar_stage(sd, j) == t) size = size == 0 ? per_parameter : size * per_parameter;
    } else if (per_stage > 0) {
      size = per_stage;
    }
  }
  return 0;
}

int spex_sample_too_large_tree(StocData *sd, int tree_error) {
  std::vector<int> sizes;
  ZK_CALL(spex_sample_sizes(sd, &sizes));
  if (std::all_of(sizes.begin(), sizes.end(), [](int n) { return n == 0; })) return tree_error;
  return spex_load_sample_sizes(sd, sizes.data());
}

void spex_copy_stoc_settings(const StocData *from, StocData *to) {
  std::copy(std::begin(from->int_params), std::end(from->int_params), std::begin(to->int_params));
  std::copy(std::begin(from->dou_params), std::end(from->dou_params), std::begin(to->dou_params));
}
