// The parameter index, joined at compile time from the general rows and every solver's table.
//
// A solver's parameters live beside the solver (its block, defaults and rows); this file only
// lists the ids in public order, the tables and the blocks with their sizes. A new parameter of
// a solver is its row in the solver's table and its id in the public order below (the build
// refuses an order that misses a listed row or names one twice); a new table is one more entry
// in the lists below.
#include "api/param_index.h"

#include <array>

#include "barlink/barrier_params.h"
#include "core/param_blocks.h"
#include "core/param_general_rows.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/context/mip_params.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"

namespace {

using namespace param_rows;

/* The ids of the public list in its order, which is the line order of a parameter file and the
 * column order of its companion file. Callers and saved files rely on it, so it is kept here as
 * one list rather than left to the tables, whose rows interleave in it. */
constexpr int16_t kPublicOrder[] = {
    22,   23,   24,   25,   26,   27,   29,   30,   31,   32,   33,   34,   35,   36,   37,   38,
    39,   40,   41,   42,   43,   44,   51,   52,   53,   54,   55,   56,   57,   58,   59,   60,
    61,   4060, 4061, 4062, 4063, 4066, 4067, 4068, 4069, 4070, 4071, 4072, 4074, 4076, 4077, 4078,
    4079, 4080, 4800, 4801, 4802, 4803, 4804, 4806, 4900, 4901, 4902, 4903, 4904, 4905, 4906, 4907,
    150,  162,  151,  152,  163,  153,  154,  155,  164,  156,  157,  165,  158,  159,  160,  161,
    166,  167,  168,  200,  201,  202,  203,  204,  205,  206,  207,  208,  209,  210,  211,  212,
    213,  214,  215,  216,  217,  218,  219,  220,  221,  222,  223,  224,  225,  226,  227,  300,
    301,  302,  303,  304,  305,  306,  307,  308,  309,  310,  311,  312,  313,  314,  315,  316,
    317,  318,  319,  320,  321,  323,  322,  324,  325,  326,  327,  328,  385,  386,  329,  330,
    331,  332,  333,  334,  335,  336,  337,  338,  339,  340,  341,  342,  343,  344,  345,  346,
    347,  348,  349,  350,  351,  352,  353,  354,  355,  366,  367,  368,  369,  370,  371,  372,
    373,  374,  375,  376,  377,  378,  379,  380,  381,  382,  383,  384,  400,  401,  402,  403,
    404,  405,  406,  407,  408,  409,  410,  411,  412,  413,  414,  415,  416,  417,  418,  419,
    420,  421,  422,  423,  424,  425,  426,  427,  428,  550,  551,  552,  553,  554,  555,  556,
    557,  559,  560,  561,  562,  600,  601,  602,  603,  604,  605,  606,  607,  608,  609,  611,
    613,  614,  615,  616,  617,  618,  619,  620,  621,  622,  638,  639,  623,  624,  625,  626,
    627,  628,  629,  632,  633,  634,  635,  636,  637,  640,  641,  642};

/* The tables of the public rows, in any order. */
constexpr ParamRows kListed[] = {kGeneralParamRows, kSimplexParamRows,   kBarrierParamRows,
                                 kNlpParamRows,     kMipParamRows,       kGopParamRows,
                                 kIisParamRows,     kStochasticParamRows};
/* Rows that get and set accept but parameter files never carry. */
constexpr ParamRows kUnlisted[] = {kGeneralUnlistedParamRows, kSimplexUnlistedParamRows,
                                   kBarrierUnlistedParamRows, kNlpUnlistedParamRows,
                                   kIisUnlistedParamRows};

constexpr ParamBlockKind kBlocks[] = {
    {ParamHolder::kLp, sizeof(LpParamBlock)},
    {ParamHolder::kSimplex, sizeof(SimplexParamBlock)},
    {ParamHolder::kBarrier, sizeof(BarrierParamBlock)},
    {ParamHolder::kNlp, sizeof(NlpParamBlock)},
    {ParamHolder::kMip, sizeof(MipParamBlock)},
    {ParamHolder::kGop, sizeof(GopParamBlock)},
    {ParamHolder::kIis, sizeof(IisParamBlock)},
    {ParamHolder::kEnvBlock, sizeof(EnvParamBlock)},
};

constexpr size_t kListedCount = param_rows_total(kListed);
constexpr size_t kRowCount = kListedCount + param_rows_total(kUnlisted);
constexpr std::array<ParamEntry, kRowCount> kRows =
    param_rows_join<kRowCount>(kPublicOrder, kListed, kUnlisted);
/* Ids are small, so an id-indexed array finds a row in constant time; the solvers switch
 * parameters on their working models often. */
constexpr std::array<int16_t, param_rows_max_id(kRows) + 1> kRowOfId =
    param_rows_by_id<param_rows_max_id(kRows) + 1>(kRows);
constexpr std::array<ParamDescriptor, kListedCount + 1> kList =
    param_rows_list<kListedCount>(kRows);

static_assert(param_order_covers(kPublicOrder, kListed));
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
