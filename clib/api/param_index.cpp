// The parameter index, joined at compile time from the general rows and every solver's table.
//
// A solver's parameters live beside the solver (its block, defaults and rows); this file only
// lists the tables in public order and the blocks with their sizes. A new parameter of a
// solver changes nothing here; a new table is one more entry in the lists below.
#include "api/param_index.h"

#include <array>

#include "core/param_blocks.h"
#include "core/param_general_rows.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/mip_params.h"
#include "nlp/nlp_params.h"

namespace {

using namespace param_rows;

/* The public rows in parameter-file order. */
constexpr ParamRows kListed[] = {kGeneralParamRows, kNlpParamRows, kMipParamRows,
                                 kGopParamRows,     kIisParamRows, kStochasticParamRows};
/* Rows that get and set accept but parameter files never carry. */
constexpr ParamRows kUnlisted[] = {kGeneralUnlistedParamRows, kNlpUnlistedParamRows,
                                   kIisUnlistedParamRows};

constexpr ParamBlockKind kBlocks[] = {
    {ParamHolder::kLp, sizeof(LpParamBlock)},   {ParamHolder::kNlp, sizeof(NlpParamBlock)},
    {ParamHolder::kMip, sizeof(MipParamBlock)}, {ParamHolder::kGop, sizeof(GopParamBlock)},
    {ParamHolder::kIis, sizeof(IisParamBlock)}, {ParamHolder::kEnvBlock, sizeof(EnvParamBlock)},
};

constexpr size_t kListedCount = param_rows_total(kListed);
constexpr size_t kRowCount = kListedCount + param_rows_total(kUnlisted);
constexpr std::array<ParamEntry, kRowCount> kRows = param_rows_join<kRowCount>(kListed, kUnlisted);
/* Ids are small, so an id-indexed array finds a row in constant time; the solvers switch
 * parameters on their working models often. */
constexpr std::array<int16_t, param_rows_max_id(kRows) + 1> kRowOfId =
    param_rows_by_id<param_rows_max_id(kRows) + 1>(kRows);
constexpr std::array<ParamDescriptor, kListedCount + 1> kList =
    param_rows_list<kListedCount>(kRows);

static_assert(param_rows_well_formed(kRows, kRowOfId, kListedCount));

}  // namespace

constinit const ParamIndex kParamIndex = {kRows, kList.data(), static_cast<int>(kListedCount),
                                          kRowOfId, kBlocks};

constinit const int kParamTableCount = static_cast<int>(kListedCount);
constinit const std::span<const ParamDescriptor> ParamTable = kList;

const ParamEntry *param_find(int id) {
  return param_find(kParamIndex, id);
}

bool param_is_int_id(int id) {
  return param_is_int_id(kParamIndex, id);
}

bool param_is_double_id(int id) {
  return param_is_double_id(kParamIndex, id);
}

int param_table_measure(int *width) {
  return param_table_measure(kParamIndex, width);
}
