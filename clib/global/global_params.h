// The parameters of the global optimizer: its block, its defaults and the rows that the
// parameter index (api/param_index.cpp) joins into the table of every id. The settings that the
// instruction lists' interval arithmetic reads live in the nonlinear block, below this layer;
// their rows stand here, in the optimizer's place in the public list. A new parameter of the
// optimizer is a field here, its default in global_params.cpp and its row below.
#ifndef GLOBAL_GLOBAL_PARAMS_H
#define GLOBAL_GLOBAL_PARAMS_H

#include <cstdint>

#include "core/param_blocks.h"
#include "core/param_rows.h"
#include "nlp/nlp_params.h"

/* Settings of the global optimizer. */
struct GopParamBlock {
  double gop_opttol;        /* 400 */
  double gop_boxtol;        /* 402 */
  double gop_bndlim;        /* 405 */
  int32_t gop_bndlim_mode;  /* 417 */
  double gop_timlim;        /* 406 / 426 */
  double gop_branch_limit;  /* 418 / 427 */
  int32_t gop_printlevel;   /* 416 */
  int32_t gop_optchkmd;     /* 407 */
  int32_t gop_branchmd;     /* 408 */
  int32_t gop_maxwidmd;     /* 409 */
  int32_t gop_prelevel;     /* 410 */
  int32_t gop_corelevel;    /* 419 */
  int32_t gop_postlevel;    /* 411 */
  int32_t gop_bbsrchmd;     /* 412 */
  int32_t gop_decompptmd;   /* 413 */
  int32_t gop_algreformmd;  /* 414 */
  int32_t gop_relbrndmd;    /* 415 */
  int32_t gop_lpsopt;       /* 425 */
  int32_t gop_heu_mode;     /* 421 */
  int32_t gop_subout_mode;  /* 422 */
  int32_t gop_use_nlpsolve; /* 423 */
  int32_t gop_lsolbranlim;  /* 424 */
  int32_t gop_quadmd;       /* 428 */
  /* Words without parameter id, read by the branch and bound. */
  double gop_rep_rat; /* box repeat ratio of the branching */
  double
      gop_obj_upper_limit; /* the objective is known to stay at most this (1e30: nothing known) */
  double gop_obj_lower_limit; /* ... and at least this (-1e30) */
  int32_t gop_sequence_no;    /* entries into the branch and bound, for its debug file names */
};

extern const GopParamBlock kGopParamDefaults;

// A new block holding the defaults; returns 0, or 2001 with NULL stored. The caller owns the
// block and frees it with free().
int gopbbman_new_param_block(GopParamBlock **block);

namespace param_rows {

#define GOP(f) ZK_PARAM_FIELD(ParamHolder::kGop, GopParamBlock, f)
#define NLP(f) ZK_PARAM_FIELD(ParamHolder::kNlp, NlpParamBlock, f)

// clang-format off
inline constexpr ParamEntry kGopParamRows[] = {
    Dbl(400, "ZK_DPARAM_GOP_OPTTOL", "Using GOP optimality tolerance",
        GOP(gop_opttol), Between(0, 1), Range(0, 1)),
    Dbl(401, "ZK_DPARAM_GOP_FLTTOL", "Using GOP floating point tolerance",
        NLP(gop_flttol), Between(0, 1), Range(0, 1)),
    Dbl(402, "ZK_DPARAM_GOP_BOXTOL", "Using GOP box size tolerance",
        GOP(gop_boxtol), Between(0, 1), Range(0, 1)),
    Dbl(403, "ZK_DPARAM_GOP_WIDTOL", "Using GOP box width tolerance",
        NLP(gop_widtol), Between(0, 1), Range(0, 1)),
    Dbl(404, "ZK_DPARAM_GOP_DELTATOL", "Using GOP delta tolerance",
        NLP(gop_deltatol), Between(0, 1), Range(0, 1)),
    Dbl(405, "ZK_DPARAM_GOP_BNDLIM", "Using GOP variable bound limit",
        GOP(gop_bndlim), Between(0, 1e30), Range(0, 1e30)),
    Int(406, "ZK_IPARAM_GOP_TIMLIM", "Using GOP time limit (secs)",
        GOP(gop_timlim), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTrunc),
    Int(407, "ZK_IPARAM_GOP_OPTCHKMD", "Using GOP optimality check mode",
        GOP(gop_optchkmd), Between(0, 2), Range(0, 2)),
    Int(408, "ZK_IPARAM_GOP_BRANCHMD", "Using GOP branching mode",
        GOP(gop_branchmd), AtLeast(0), Range(0, kIntMax)),
    Int(409, "ZK_IPARAM_GOP_MAXWIDMD", "Using GOP maximum width mode",
        GOP(gop_maxwidmd), Between(0, 1), Range(0, 1)),
    Int(410, "ZK_IPARAM_GOP_PRELEVEL", "Using GOP presolve level",
        GOP(gop_prelevel), AtLeast(0), Range(0, kIntMax)),
    Int(411, "ZK_IPARAM_GOP_POSTLEVEL", "Using GOP postsolve level",
        GOP(gop_postlevel), AtLeast(0), Range(0, kIntMax)),
    Int(412, "ZK_IPARAM_GOP_BBSRCHMD", "Using GOP branch-and-bound search mode",
        GOP(gop_bbsrchmd), AtLeast(0), Range(0, kIntMax)),
    Int(413, "ZK_IPARAM_GOP_DECOMPPTMD", "Using GOP decomposition point mode",
        GOP(gop_decompptmd), AtLeast(0), Range(0, kIntMax)),
    Int(414, "ZK_IPARAM_GOP_ALGREFORMMD", "Using GOP algebraic reformulation mode",
        GOP(gop_algreformmd), AtLeast(0), Range(0, kIntMax)),
    Int(415, "ZK_IPARAM_GOP_RELBRNDMD", "Using GOP relaxation bound mode",
        GOP(gop_relbrndmd), AtLeast(0), Range(0, kIntMax)),
    Int(416, "ZK_IPARAM_GOP_PRINTLEVEL", "Using GOP print level",
        GOP(gop_printlevel), AtLeast(0), Range(0, kIntMax)),
    Int(417, "ZK_IPARAM_GOP_BNDLIM_MODE", "Using GOP bound limit mode",
        GOP(gop_bndlim_mode), AtLeast(0), Range(0, kIntMax)),
    Int(418, "ZK_IPARAM_GOP_BRANCH_LIMIT", "Using GOP branch limit",
        GOP(gop_branch_limit), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMax),
    Int(419, "ZK_IPARAM_GOP_CORELEVEL", "Using GOP core level",
        GOP(gop_corelevel), AtLeast(0), Range(0, kIntMax)),
    Int(420, "ZK_IPARAM_GOP_OPT_MODE", "Using GOP optimization mode",
        NLP(gop_opt_mode), AtLeast(0), Range(0, kIntMax)),
    Int(421, "ZK_IPARAM_GOP_HEU_MODE", "Using GOP heuristic mode",
        GOP(gop_heu_mode), AtLeast(0), Range(0, kIntMax)),
    Int(422, "ZK_IPARAM_GOP_SUBOUT_MODE", "Using GOP substitution mode",
        GOP(gop_subout_mode), AtLeast(0), Range(0, kIntMax)),
    Int(423, "ZK_IPARAM_GOP_USE_NLPSOLVE", "Using GOP NLP solver",
        GOP(gop_use_nlpsolve), AtLeast(0), Range(0, kIntMax)),
    Int(424, "ZK_IPARAM_GOP_LSOLBRANLIM", "Using GOP branch limit for local solutions",
        GOP(gop_lsolbranlim), AtLeast(-1), Range(-1, kIntMax)),
    Int(425, "ZK_IPARAM_GOP_LPSOPT", "Using GOP LP solver options",
        GOP(gop_lpsopt), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(426, "ZK_DPARAM_GOP_TIMLIM", "Using GOP time limit (secs)",
        GOP(gop_timlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(427, "ZK_DPARAM_GOP_BRANCH_LIMIT", nullptr,
        GOP(gop_branch_limit), AtLeast(-1), Range(-1, 1e30)),
    Int(428, "ZK_IPARAM_GOP_QUADMD", "Using GOP quadratic mode",
        GOP(gop_quadmd), AtLeast(-1), Range(0, 1)),
};
// clang-format on

#undef GOP
#undef NLP

}  // namespace param_rows

#endif
