// The parameters of the local nonlinear solvers: their block, its defaults and the rows that the
// parameter index (api/param_index.cpp) joins into the table of every id. The block also holds
// the global optimizer's settings that the instruction lists' interval arithmetic reads (their
// rows stand among the optimizer's, global/global_params.h). The convexity flag 222, which the
// model loaders derive from the data, lives in the LP block below this layer; its row stands
// here, in its place in the public list. A new parameter of the nonlinear solvers is a field
// here, its default in nlp_params.cpp and its row below.
#ifndef NLP_NLP_PARAMS_H
#define NLP_NLP_PARAMS_H

#include <cstdint>

#include "core/param_blocks.h"
#include "core/param_rows.h"

/* Settings of the local nonlinear solvers. */
struct NlpParamBlock {
  double nlp_itrlmt;           /* 213 / 228 */
  int32_t nlp_solver;          /* 201 */
  int32_t nlp_printlevel;      /* 203 */
  int32_t nlp_solve_as_lp;     /* 200 */
  int32_t nlp_prelevel;        /* 212 */
  double nlp_pstep_finitediff; /* 204 */
  int32_t nlp_deriv_difftype;  /* 205 */
  int32_t nlp_subsolver;       /* 202 */
  int32_t nlp_use_zunka_crash; /* 224 */
  double nlp_feastol;          /* 206 */
  double nlp_redgtol;          /* 207 */
  int32_t nlp_stall_itrlmt;    /* 225 */
  int32_t nlp_use_crash;       /* 208 */
  int32_t nlp_use_steepedge;   /* 209 */
  int32_t nlp_use_slp;         /* 210 */
  int32_t nlp_use_selconeval;  /* 211 */
  int32_t nlp_linearz;         /* 214 */
  int32_t nlp_linearity;       /* 215 */
  int32_t nlp_autoderiv;       /* 220 */
  int32_t nlp_autohess;        /* 226 */
  int32_t nlp_quadchk;         /* 219 */
  int32_t nlp_startpoint;      /* 216 */
  int32_t nlp_convexrelax;     /* 217 */
  int32_t nlp_cr_alg_reform;   /* 218 */
  int32_t nlp_maxlocalsearch;  /* 221 */
  int32_t nlp_feaschk;         /* 227 */
  int32_t nlp_local_ver;       /* 223 */
  int32_t nlp_maxsup;          /* 229 */
  /* Settings of the global optimizer that the instruction lists' interval arithmetic reads; their
   * rows stand among the global optimizer's (global/global_params.h). */
  double gop_flttol;    /* 401 */
  double gop_widtol;    /* 403 */
  double gop_deltatol;  /* 404 */
  int32_t gop_opt_mode; /* 420 */
  /* The global optimizer's working-copy word (no parameter id): 1 while the model is built or
   * used as a working copy of the global optimizer, 0 for a model of the caller. A relaxation
   * copy carries its source's; the instruction-list loader reads it, so it lives below the
   * optimizer with the settings above. */
  int32_t internal_use;
  /* Internal settings without parameter id, read by the local solver's driver and its crash
   * procedure. */
  int32_t nlp_eval_errors_per_row; /* the evaluation error limit is (rows + 1) times this */
  int32_t nlp_option_counter;      /* position of the next local-solver option to hand over */
  int32_t nlp_option_count;        /* local-solver options handed over per solve */
  double nlp_attempts;             /* local-solver attempts of one solve (at least 1) */
  double nlp_elastic_penalty;      /* cost of the crash procedure's elastic variables */
  double nlp_infinite_bound;       /* bound magnitude the crash procedure treats as infinite */
  double nlp_coef_zero_tol;        /* cost magnitudes at or below it count as zero */
  double nlp_rel_obj_tol;          /* relative objective tolerance of the local solver */
};

extern const NlpParamBlock kNlpParamDefaults;

// A new block holding the defaults; returns 0, or 2001 with NULL stored. The caller owns the
// block and frees it with free(). The first argument is not used.
int nlpparam_init_defaults(void *unused, NlpParamBlock **block);

namespace param_rows {

#define NLP(f) ZK_PARAM_FIELD(ParamHolder::kNlp, NlpParamBlock, f)
#define LP(f) ZK_PARAM_FIELD(ParamHolder::kLp, LpParamBlock, f)

// clang-format off
inline constexpr ParamEntry kNlpParamRows[] = {
    Int(200, "ZK_IPARAM_NLP_SOLVE_AS_LP", nullptr,
        NLP(nlp_solve_as_lp), AtLeast(0), Range(0, kIntMax)),
    Int(201, "ZK_IPARAM_NLP_SOLVER", nullptr,
        NLP(nlp_solver), Between(4, 10), Range(4, 10)),
    Int(202, "ZK_IPARAM_NLP_SUBSOLVER", nullptr,
        NLP(nlp_subsolver), Between(0, 3), Range(0, 3)),
    Int(203, "ZK_IPARAM_NLP_PRINTLEVEL", nullptr,
        NLP(nlp_printlevel), AtLeast(0), Range(0, kIntMax)),
    Dbl(204, "ZK_DPARAM_NLP_PSTEP_FINITEDIFF", nullptr,
        NLP(nlp_pstep_finitediff), Above(0), Range(1e-32, 1e30)),
    Int(205, "ZK_IPARAM_NLP_DERIV_DIFFTYPE", nullptr,
        NLP(nlp_deriv_difftype), Between(0, 3), Range(0, 3)),
    Dbl(206, "ZK_DPARAM_NLP_FEASTOL", nullptr,
        NLP(nlp_feastol), Open(0, 1), Range(1e-32, 0.999999999)),
    Dbl(207, "ZK_DPARAM_NLP_REDGTOL", nullptr,
        NLP(nlp_redgtol), Open(0, 1), Range(1e-32, 0.999999999)),
    Int(208, "ZK_IPARAM_NLP_USE_CRASH", nullptr,
        NLP(nlp_use_crash), Between(0, 1), Range(0, 1)),
    Int(209, "ZK_IPARAM_NLP_USE_STEEPEDGE", nullptr,
        NLP(nlp_use_steepedge), Between(0, 1), Range(0, 1)),
    Int(210, "ZK_IPARAM_NLP_USE_SLP", nullptr,
        NLP(nlp_use_slp), Between(0, 1), Range(0, 1)),
    Int(211, "ZK_IPARAM_NLP_USE_SELCONEVAL", nullptr,
        NLP(nlp_use_selconeval), Between(0, 1), Range(0, 1)),
    Int(212, "ZK_IPARAM_NLP_PRELEVEL", nullptr,
        NLP(nlp_prelevel), AtLeast(0), Range(0, kIntMax)),
    Int(213, "ZK_IPARAM_NLP_ITRLMT", nullptr,
        NLP(nlp_itrlmt), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMax),
    Int(214, "ZK_IPARAM_NLP_LINEARZ", nullptr,
        NLP(nlp_linearz), Between(0, 3), Range(0, 3)),
    Int(215, "ZK_IPARAM_NLP_LINEARITY", nullptr,
        NLP(nlp_linearity), Between(0, 1), Range(0, 1)),
    Int(216, "ZK_IPARAM_NLP_STARTPOINT", nullptr,
        NLP(nlp_startpoint), Between(0, 1), Range(0, 1)),
    Int(217, "ZK_IPARAM_NLP_CONVEXRELAX", nullptr,
        NLP(nlp_convexrelax), Any(), Range(kIntMin, kIntMax)),
    Int(218, "ZK_IPARAM_NLP_CR_ALG_REFORM", nullptr,
        NLP(nlp_cr_alg_reform), AtLeast(0), Range(0, kIntMax)),
    Int(219, "ZK_IPARAM_NLP_QUADCHK", nullptr,
        NLP(nlp_quadchk), Between(0, 1), Range(0, 1)),
    Int(220, "ZK_IPARAM_NLP_AUTODERIV", "Using automatic derivatives",
        NLP(nlp_autoderiv), Between(0, 3), Range(0, 3)).Hook(ParamHook::kAutoDeriv),
    Int(221, "ZK_IPARAM_NLP_MAXLOCALSEARCH", nullptr,
        NLP(nlp_maxlocalsearch), AtLeast(0), Range(0, kIntMax)),
    Int(222, "ZK_IPARAM_NLP_CONVEX", nullptr,
        LP(nlp_convex), AtLeast(0), Range(0, kIntMax)).ModelOnly(),
    Int(223, "ZK_IPARAM_NLP_CONOPT_VER", nullptr,
        NLP(nlp_local_ver), Between(2, 3), Range(2, 3)),
    Int(224, "ZK_IPARAM_NLP_USE_ZUNKA_CRASH", nullptr,
        NLP(nlp_use_zunka_crash), Between(0, 2), Range(0, 2)),
    Int(225, "ZK_IPARAM_NLP_STALL_ITRLMT", nullptr,
        NLP(nlp_stall_itrlmt), AtLeast(2), Range(2, kIntMax)),
    Int(226, "ZK_IPARAM_NLP_AUTOHESS", "Using automatic second derivatives",
        NLP(nlp_autohess), Between(0, 1), Range(0, 1)).Hook(ParamHook::kAutoHess),
    Int(227, "ZK_IPARAM_NLP_FEASCHK", nullptr,
        NLP(nlp_feaschk), Between(0, 2), Range(0, 2)),
};

/* Read and set, never in a parameter file: the double view of the iteration limit and the
 * superbasic limit. */
inline constexpr ParamEntry kNlpUnlistedParamRows[] = {
    Dbl(228, "ZK_DPARAM_NLP_ITRLMT", nullptr,
        NLP(nlp_itrlmt), AtLeast(-1), Range(-1, 1e30)).NotInFile(),
    Int(229, "ZK_IPARAM_NLP_MAXSUP", nullptr,
        NLP(nlp_maxsup), AtLeast(-1), Range(-1, kIntMax)).EnvRead(ReadRule::kNegativeAsMax)
            .NotInFile(),
};
// clang-format on

#undef NLP
#undef LP

}  // namespace param_rows

#endif
