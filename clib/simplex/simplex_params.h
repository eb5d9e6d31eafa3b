// The parameters of the simplex: pricing, scaling, refactorization, its iteration limit and
// infinity, the ratio-test and partial-pricing settings and the LU settings. Their block, its
// defaults and the rows that the parameter index (api/param_index.cpp) joins into the table of
// every id. A new parameter of the simplex is a field here, its default in simplex_params.cpp,
// its row below and its id in the index's public order.
//
// The tolerances, the cut-off, the restart flag, the bound infinity (4070) and the matrix zero
// tolerance (4066), which the simplex reads too, stay in the LP block (core/param_blocks.h):
// the presolve, the barrier binding and the model read them as well.
#ifndef SIMPLEX_SIMPLEX_PARAMS_H
#define SIMPLEX_SIMPLEX_PARAMS_H

#include <cstdint>

#include "core/param_rows.h"

/* Settings of the simplex and of its LU factorization. */
struct SimplexParamBlock {
  double lp_itrlmt;         /* 30 / 45 */
  int32_t lp_oprfree;       /* 4080 */
  int32_t lp_palloc;        /* 4078 */
  int32_t splex_refacfrq;   /* 32 */
  int32_t lp_scale;         /* 29 */
  int32_t splex_ppricing;   /* 31 */
  int32_t splex_dpricing;   /* 37 */
  int32_t lp_ppartial;      /* 4072 */
  int32_t lp_dpswitch;      /* 4077 */
  double lp_infinity;       /* 4071 */
  double lp_min_feastol;    /* 4060 */
  double lp_min_opttol;     /* 4062 */
  double lp_max_feastol;    /* 4061 */
  double lp_max_opttol;     /* 4063 */
  double lp_piv_zerotol;    /* 4067 */
  double lp_piv_bigtol;     /* 4068 */
  int32_t lp_ratrange;      /* 4076 */
  int32_t lp_prtfg;         /* 4079 */
  int32_t lp_dratio;        /* 4074 */
  int32_t splex_dual_phase; /* 40 */
  int32_t lu_num_candits;   /* 4800 */
  int32_t lu_max_updates;   /* 4801 */
  int32_t lu_print_level;   /* 4802 */
  int32_t lu_update_type;   /* 4803 */
  int32_t lu_use_pivcol;    /* 4804 */
  int32_t lu_pivmod;        /* 4806 */
  double lu_eps_diag;       /* 4900 */
  double lu_eps_nonz;       /* 4901 */
  double lu_eps_pivabs;     /* 4902 */
  double lu_eps_pivrel;     /* 4903 */
  double lu_ini_rcond;      /* 4904 */
  double lu_spvtol_update;  /* 4905 */
  double lu_spvtol_ftran;   /* 4906 */
  double lu_spvtol_btran;   /* 4907 */
};

extern const SimplexParamBlock kSimplexParamDefaults;

// A new block holding the defaults; returns 0, or 2001 with NULL stored. The caller owns the
// block and frees it with free().
int simplex_create_param_block(SimplexParamBlock **block);

namespace param_rows {

#define SPX(f) ZK_PARAM_FIELD(ParamHolder::kSimplex, SimplexParamBlock, f)

// clang-format off
inline constexpr ParamEntry kSimplexParamRows[] = {
    Int(29, "ZK_IPARAM_LP_SCALE", nullptr,
        SPX(lp_scale), Between(0, 3), Range(0, 3)),
    Int(30, "ZK_IPARAM_LP_ITRLMT", "Using LP iteration limit",
        SPX(lp_itrlmt), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMax),
    Int(31, "ZK_IPARAM_SPLEX_PPRICING", "Using simplex primal pricing method",
        SPX(splex_ppricing), Between(-1, 2), Range(-1, 2)),
    Int(32, "ZK_IPARAM_SPLEX_REFACFRQ", "Using simplex refactorization frequency",
        SPX(splex_refacfrq), AtLeast(0), Range(0, kIntMax)),
    Int(37, "ZK_IPARAM_SPLEX_DPRICING", "Using simplex dual pricing method",
        SPX(splex_dpricing), Between(-1, 5), Range(-1, 5)),
    Int(40, "ZK_IPARAM_SPLEX_DUAL_PHASE", nullptr,
        SPX(splex_dual_phase), AtLeast(0), Range(0, kIntMax)),
    Dbl(4060, "ZK_DPARAM_LP_MIN_FEASTOL", nullptr,
        SPX(lp_min_feastol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4061, "ZK_DPARAM_LP_MAX_FEASTOL", nullptr,
        SPX(lp_max_feastol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4062, "ZK_DPARAM_LP_MIN_OPTTOL", nullptr,
        SPX(lp_min_opttol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4063, "ZK_DPARAM_LP_MAX_OPTTOL", nullptr,
        SPX(lp_max_opttol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4067, "ZK_DPARAM_LP_PIV_ZEROTOL", nullptr,
        SPX(lp_piv_zerotol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4068, "ZK_DPARAM_LP_PIV_BIGTOL", nullptr,
        SPX(lp_piv_bigtol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4071, "ZK_DPARAM_LP_INFINITY", nullptr,
        SPX(lp_infinity), AtLeast(1e10), Range(1e10, 1e30)).ModelOnly(),
    Int(4072, "ZK_IPARAM_LP_PPARTIAL", nullptr,
        SPX(lp_ppartial), Between(0, 3), Range(0, 3)).ModelOnly(),
    Int(4074, "ZK_IPARAM_LP_DRATIO", nullptr,
        SPX(lp_dratio), Between(0, 3), Range(0, 3)).ModelOnly(),
    Int(4076, "ZK_IPARAM_LP_RATRANGE", nullptr,
        SPX(lp_ratrange), AtLeast(1), Range(1, kIntMax)).ModelOnly(),
    Int(4077, "ZK_IPARAM_LP_DPSWITCH", nullptr,
        SPX(lp_dpswitch), AtLeast(0), Range(0, kIntMax)).ModelOnly(),
    Int(4078, "ZK_IPARAM_LP_PALLOC", nullptr,
        SPX(lp_palloc), AtLeast(1), Range(1, kIntMax)).ModelOnly(),
    Int(4079, "ZK_IPARAM_LP_PRTFG", nullptr,
        SPX(lp_prtfg), AtLeast(0), Range(0, kIntMax)).ModelOnly(),
    Int(4080, "ZK_IPARAM_LP_OPRFREE", nullptr,
        SPX(lp_oprfree), Between(0, 1), Range(0, 1)).ModelOnly(),
    Int(4800, "ZK_IPARAM_LU_NUM_CANDITS", "Option number of pivot candidates in LU",
        SPX(lu_num_candits), MinusOneOrAtLeastOne(), NoRange()),
    Int(4801, "ZK_IPARAM_LU_MAX_UPDATES", "Option maximum number of LU updates",
        SPX(lu_max_updates), MinusOneOrAtLeastOne(), NoRange()),
    Int(4802, "ZK_IPARAM_LU_PRINT_LEVEL", "Option print level in LU",
        SPX(lu_print_level), AtLeast(-1), NoRange()),
    Int(4803, "ZK_IPARAM_LU_UPDATE_TYPE", "Option update type in LU",
        SPX(lu_update_type), Between(-1, 2), NoRange()),
    Int(4804, "ZK_IPARAM_LU_USE_PIVCOL", "Option pivot column use in LU",
        SPX(lu_use_pivcol), Between(-1, 1), NoRange()),
    Int(4806, "ZK_IPARAM_LU_PIVMOD", "Option pivot mode in LU",
        SPX(lu_pivmod), Between(-1, 3), NoRange()),
    Dbl(4900, "ZK_DPARAM_LU_EPS_DIAG", "Option diagonal tolerance in LU",
        SPX(lu_eps_diag), NegativeOrOpenUnit(), NoRange()),
    Dbl(4901, "ZK_DPARAM_LU_EPS_NONZ", "Option nonzero tolerance in LU",
        SPX(lu_eps_nonz), NegativeOrOpenUnit(), NoRange()),
    Dbl(4902, "ZK_DPARAM_LU_EPS_PIVABS", "Option absolute pivot tolerance in LU",
        SPX(lu_eps_pivabs), NegativeOrOpenUnit(), NoRange()),
    Dbl(4903, "ZK_DPARAM_LU_EPS_PIVREL", "Option relative pivot tolerance in LU",
        SPX(lu_eps_pivrel), NegativeOrOpenUnit(), NoRange()),
    Dbl(4904, "ZK_DPARAM_LU_INI_RCOND", "Option initial reciprocal condition estimate in LU",
        SPX(lu_ini_rcond), NegativeOrOpenUnit(), NoRange()),
    Dbl(4905, "ZK_DPARAM_LU_SPVTOL_UPDATE", "Option sparsity tolerance for LU updates",
        SPX(lu_spvtol_update), NegativeOrOpenUnit(), NoRange()),
    Dbl(4906, "ZK_DPARAM_LU_SPVTOL_FTRAN", "Option sparsity tolerance for FTRAN in LU",
        SPX(lu_spvtol_ftran), NegativeOrOpenUnit(), NoRange()),
    Dbl(4907, "ZK_DPARAM_LU_SPVTOL_BTRAN", "Option sparsity tolerance for BTRAN in LU",
        SPX(lu_spvtol_btran), NegativeOrOpenUnit(), NoRange()),
};

/* Read and set, never in a parameter file: the double view of the iteration limit. */
inline constexpr ParamEntry kSimplexUnlistedParamRows[] = {
    Dbl(45, "ZK_DPARAM_LP_ITRLMT", nullptr,
        SPX(lp_itrlmt), AtLeast(-1), Range(-1, 1e30)).EnvRule(Above(-2))
            .NotInFile(),
};
// clang-format on

#undef SPX

}  // namespace param_rows

#endif
