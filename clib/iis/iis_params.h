// The parameters of the infeasibility and unboundedness analyses: their block, its defaults and
// the rows that the parameter index (api/param_index.cpp) joins into the table of every id.
// A new parameter of the analyses is a field here, its default in iis_params.cpp and its row
// below.
#ifndef IIS_IIS_PARAMS_H
#define IIS_IIS_PARAMS_H

#include <cstdint>

#include "core/param_rows.h"

/* Settings of the infeasibility and unboundedness analyses. */
struct IisParamBlock {
  int32_t iis_topopt;        /* 552 */
  int32_t iis_reopt;         /* 553 */
  int32_t iis_print_level;   /* 555 */
  int32_t iis_use_sfilter;   /* 554 */
  int32_t iis_use_efilter;   /* 561 */
  int32_t iis_infeas_norm;   /* 556 */
  double iis_iter_limit;     /* 557 / 558 */
  int32_t iis_time_limit;    /* 559 */
  int32_t iis_analyze_level; /* 550 */
  int32_t ius_analyze_level; /* 551 */
  int32_t iis_method;        /* 560 */
  int32_t iis_use_gop;       /* 562 */
};

extern const IisParamBlock kIisParamDefaults;

// A new block holding the defaults; returns 0, or 2001 with NULL stored. The caller owns the
// block and frees it with free().
int iisius_create_param_block(IisParamBlock **block);

namespace param_rows {

#define IIS(f) ZK_PARAM_FIELD(ParamHolder::kIis, IisParamBlock, f)

// clang-format off
inline constexpr ParamEntry kIisParamRows[] = {
    Int(550, "ZK_IPARAM_IIS_ANALYZE_LEVEL", nullptr,
        IIS(iis_analyze_level), Between(1, 15), Range(1, 15)).ModelOnly(),
    Int(551, "ZK_IPARAM_IUS_ANALYZE_LEVEL", nullptr,
        IIS(ius_analyze_level), Between(1, 15), Range(1, 15)).ModelOnly(),
    Int(552, "ZK_IPARAM_IIS_TOPOPT", "Using IIS method at top",
        IIS(iis_topopt), Between(0, 4), Range(0, 4)),
    Int(553, "ZK_IPARAM_IIS_REOPT", "Using IIS method for reoptimization",
        IIS(iis_reopt), Between(0, 4), Range(0, 4)),
    Int(554, "ZK_IPARAM_IIS_USE_SFILTER", "Using IIS sensitivity filter",
        IIS(iis_use_sfilter), Between(0, 1), Range(0, 1)),
    Int(555, "ZK_IPARAM_IIS_PRINT_LEVEL", nullptr,
        IIS(iis_print_level), Between(0, 3), Range(0, 3)),
    Int(556, "ZK_IPARAM_IIS_INFEAS_NORM", "Using infeasibility norm :",
        IIS(iis_infeas_norm), Between(0, 4), Range(0, 4)),
    Int(557, "ZK_IPARAM_IIS_ITER_LIMIT", nullptr,
        IIS(iis_iter_limit), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTrunc),
    Int(559, "ZK_IPARAM_IIS_TIME_LIMIT", nullptr,
        IIS(iis_time_limit), AtLeast(-1), Range(-1, kIntMax)),
    Int(560, "ZK_IPARAM_IIS_METHOD", "Using IIS method",
        IIS(iis_method), Between(0, 6), Range(0, 6)),
    Int(561, "ZK_IPARAM_IIS_USE_EFILTER", "Using IIS elastic filter",
        IIS(iis_use_efilter), Between(0, 1), Range(0, 1)),
    Int(562, "ZK_IPARAM_IIS_USE_GOP", "Using IIS global optimizer",
        IIS(iis_use_gop), Between(0, 1), Range(0, 1)),
};

/* Read and set, never in a parameter file: the double view of the iteration limit. */
inline constexpr ParamEntry kIisUnlistedParamRows[] = {
    Dbl(558, "ZK_DPARAM_IIS_ITER_LIMIT", nullptr,
        IIS(iis_iter_limit), AtLeast(-1), NoRange()).NotInFile(),
};
// clang-format on

#undef IIS

}  // namespace param_rows

#endif
