// The parameters of the MIP search (presolve, branch and bound, cuts, heuristics): their block,
// its defaults and the rows that the parameter index (api/param_index.cpp) joins into the table
// of every id. A new parameter of the MIP search is a field here, its default in mip_params.cpp
// and its row below.
#ifndef MIP_MIP_PARAMS_H
#define MIP_MIP_PARAMS_H

#include <cstdint>

#include "core/param_rows.h"

/* Settings of the MIP search (branch and bound, cuts, heuristics, presolve). */
struct MipParamBlock {
  // Integer row 300 and double row 370 share this field, so the later setting wins whichever id it
  // came through. Both rows carry kNegativeToMinusOne, so -7 ends as -1. A value such as 2.5 set
  // through 370 cannot come back unchanged through the integer row. Members of this block must
  // stay plain numbers, because the block is released with free(), which runs no destructors.
  double mip_timlim;                  /* 300 / 370 */
  // Row 303 sets a floor of 0 and no cap below kIntMax. Tree nodes have their own level in
  // mip_prelevel_tree, so changing this field leaves that one as it is.
  int32_t mip_prelevel;               /* 303 */
  int32_t mip_pre_elim_fill;          /* 368 */
  // The node preprocessing in node_work.cpp tests settings.prelevel_tree as a bit mask, not as a
  // rising scale: there 4 to 7 contain the bit 0x4, while 8 does not.
  int32_t mip_prelevel_tree;          /* 351 */
  // A code from 0 to 6. A further rule needs the upper limit raised in both Between and Range of
  // row 304, as well as support in the code that reads the code.
  int32_t mip_nodeselrule;            /* 304 */
  // Row 305 shuts out both 0 and 0.5. No number lies further than 0.5 from its nearest integer, so
  // a tolerance of 0.5 would let even 2.5 pass as integral.
  double mip_inttol;                  /* 305 */
  // Has the same open interval as mip_inttol but a slightly lower reported top, 0.4999999999, so
  // the two rows cannot share one Range.
  double mip_relinttol;               /* 306 */
  double mip_relopttol;               /* 307 */
  // An absolute gap is measured in the units of the objective: scaling the objective by 1000
  // changes what this tolerance means, while a relative gap keeps its meaning. Hence row 347 has
  // no cap at 1.
  double mip_absopttol;               /* 347 */
  // Any sign is valid, since an objective can be negative. Row 380 is the only one in this table
  // marked ModelOnly.
  double mip_obj_threshold;           /* 380 */
  double mip_minabsobjstep;           /* 348 */
  // The message speaks of a percentage, yet row 308 takes Between(0, 1), so 5 is outside the rule.
  double mip_peropttol;               /* 308 */
  // Row 337 demands a value above 0, so zero cannot be used to switch the weight off. The spelling
  // matches the parameter's name, and row 337 refers to the field by it.
  double mip_pseudocost_weigt;        /* 337 */
  // Limited to 0.99, so a factor of 1 or more is never valid. The tree nodes read their own
  // factor, mip_redcostfix_cutoff_tree, under the same limits.
  double mip_redcostfix_cutoff;       /* 332 */
  double mip_redcostfix_cutoff_tree;  /* 352 */
  // Must be strictly positive, like mip_pseudocost_weigt; the smallest value in the Range of row
  // 355 is 1e-32, not 0.
  double mip_bigm_for_inttol;         /* 355 */
  int32_t mip_pseudocost_rule;        /* 349 */
  // Shared by integer row 301 and double row 371 in the same way as mip_timlim, with -1 standing
  // for every negative setting.
  double mip_aopttimlim;              /* 301 / 371 */
  // Shared by rows 302 and 372. The field is a double so that the double id keeps fractions of a
  // second, which an integer field would lose.
  double mip_lsoltimlim;              /* 302 / 372 */
  // Zero is valid here and in mip_maxcutpass_tree, but -1 is not: unlike the aggregation limits,
  // these rows have no negative special value.
  int32_t mip_maxcutpass_top;         /* 309 */
  int32_t mip_maxcutpass_tree;        /* 310 */
  int32_t mip_makecut_inactive_count; /* 367 */
  // A percentage of the constraints, not a fraction: with 400 constraints, 5 means 20 cuts. Row
  // 311 stops at 100.
  double mip_addcutper;               /* 311 */
  // Row 312 has no cap at 100, so 250 is valid for tree nodes although the same number is outside
  // the rule for the top node.
  double mip_addcutper_tree;          /* 312 */
  double mip_addcutobjtol;            /* 333 */
  int32_t mip_topopt;                 /* 327 */
  // Codes 0 to 2. Rows 385 and 386 stand right after 327 and 328 in the table, so the table is not
  // in order of id and a position in it says nothing about the id.
  int32_t mip_concurrent_topoptmode;  /* 385 */
  int32_t mip_reopt;                  /* 328 */
  int32_t mip_concurrent_reoptmode;   /* 386 */
  // The top node and the tree have separate cut levels, so turning cuts down in one place needs
  // only one of the two fields changed.
  int32_t mip_cutlevel_top;           /* 314 */
  int32_t mip_cutlevel_tree;          /* 315 */
  int32_t mip_cutdepth;               /* 317 */
  int32_t mip_cutfreq;                /* 318 */
  // Accepts -1 besides the counts from 0 up, as does mip_aggcutlim_tree. Code using either limit
  // must handle -1 before comparing a count with it, since no count is below it.
  int32_t mip_aggcutlim_top;          /* 343 */
  int32_t mip_aggcutlim_tree;         /* 344 */
  // Means something only together with mip_usecutoffobj: row 322 hands that flag to the hook
  // kMipCutoff. Any value is accepted, 0 included, so no value of this field can itself say that
  // no cutoff is set.
  double mip_cutoffobj;               /* 322 */
  // Row 323 stores with kClearOnly, so this id is for switching the cutoff off; setting
  // mip_cutoffobj is the route that involves the flag through its hook. The row passes no message
  // text.
  int32_t mip_usecutoffobj;           /* 323 */
  int32_t mip_branchdir;              /* 326 */
  int32_t mip_strongbranchlevel;      /* 324 */
  // A count of variables, separate from mip_strongbranchlevel; row 366 accepts 0.
  int32_t mip_strongbranchdonum;      /* 366 */
  int32_t mip_treereorderlevel;       /* 325 */
  int32_t mip_localbranchnum;         /* 381 */
  int32_t mip_heulevel;               /* 319 */
  int32_t mip_heu_mode;               /* 369 */
  int32_t mip_enum_heumode;           /* 350 */
  // Not a plain flag despite its name: row 354 accepts -1, 0 and every larger integer, so a test
  // for nonzero would treat -1 as on.
  int32_t mip_use_cuts_heu;           /* 354 */
  int32_t mip_fp_mode;                /* 375 */
  // A weight within 0 and 1, both ends included. As with mip_pseudocost_weigt, the row uses this
  // exact spelling.
  double mip_fp_weigth;               /* 376 */
  int32_t mip_fp_opt_method;          /* 377 */
  // The one time limit here without an integer id. Row 378 takes AtLeast(-1) and turns negatives
  // into -1, so -0.5 ends as -1.
  double mip_fp_timlim;               /* 378 */
  // An integer with AtLeast(-1) has -1 as its only negative value, so row 379 needs no store rule
  // to normalize negatives.
  int32_t mip_fp_itrlim;              /* 379 */
  int32_t mip_maxnum_mip_sol_storage; /* 384 */
  int32_t mip_branchrule;             /* 331 */
  int32_t mip_printlevel;             /* 320 */
  int32_t mip_preprintlevel;          /* 321 */
  int32_t mip_solvertype;             /* 329 */
  // Shared by rows 334 and 374, which both require at least 0. With no -1 to preserve, the integer
  // row reads with plain kTrunc where the other time fields use kTruncOrMinusOne.
  double mip_heumintimlim;            /* 334 / 374 */
  int32_t mip_maxnonimp_cutpass;      /* 313 */
  // Shared by rows 316 and 373, with negatives kept as -1. It limits time, while
  // mip_maxnonimp_cutpass limits passes; the two are set independently.
  double mip_cuttimlim;               /* 316 / 373 */
  int32_t mip_branch_prio;            /* 335 */
  // Row 341 accepts -1 as well as 0, so the two must be kept apart: a check such as "limit <= 0"
  // would merge them.
  int32_t mip_branch_limit;           /* 341 */
  // A double although it holds a count, so that row 383 can take limits beyond an int32_t, such as
  // 3e9. That row needs kNegativeToMinusOne because -0.5 passes AtLeast(-1); integer row 342
  // cannot receive such a value. Row 342 also names a separate read rule, kTrunc, for EnvRead.
  double mip_itrlim;                  /* 342 / 383 */
  // Goes down to -1, and its row passes no message text, as do those of mip_usecutoffobj and
  // mip_dual_solution. Code that prints messages from the table must allow for a null one.
  int32_t mip_scaling_bound;          /* 336 */
  int32_t mip_keepinmem;              /* 330 */
  // Row 338 has two rules: the ordinary one includes 0 and 1e30, while EnvRule is open and shuts
  // both out. mip_delta follows the same pattern, so a change to one rule must consider the other.
  double mip_lbigm;                   /* 338 */
  double mip_delta;                   /* 339 */
  // Strictly 0 or 1, unlike fields such as mip_keepinmem, whose names suggest a switch but whose
  // rows accept larger integers.
  int32_t mip_dual_solution;          /* 340 */
  // This factor and mip_switchfac_sim_ipm_time belong to one switch, measured by iterations here
  // and by time there. Both store -1 for any accepted negative, so test for a negative value
  // before multiplying by the factor.
  double mip_switchfac_sim_ipm_iter;  /* 345 */
  double mip_switchfac_sim_ipm_time;  /* 382 */
  int32_t mip_anodes_switch_df;       /* 346 */
  // Row 353 accepts every integer from 0 up, so code should test for nonzero and not compare with
  // 1.
  int32_t mip_use_int_zero_tol;       /* 353 */
};

// Shared and read-only; a caller that wants other values changes its own block. A new field must
// get its default explicitly: a member left out of an aggregate initializer becomes zero, which
// rows such as 305, with Open(0, 0.5), do not accept.
extern const MipParamBlock kMipParamDefaults;

// A new block holding the defaults; returns 0, or 2001 with NULL stored. The caller owns the
// block and frees it with free().
int bnbsolve_param_defaults(MipParamBlock **block);

namespace param_rows {

// Binds a row to its field by name, so reordering the struct leaves the rows right and a
// misspelled field should fail to compile. It is undefined after the table to keep so short a
// macro name out of the including files.
#define MIP(f) ZK_PARAM_FIELD(ParamHolder::kMip, MipParamBlock, f)

// clang-format off
inline constexpr ParamEntry kMipParamRows[] = {
    Int(300, "ZK_IPARAM_MIP_TIMLIM", "Using MIP time limit (secs)",
        MIP(mip_timlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(301, "ZK_IPARAM_MIP_AOPTTIMLIM", "Using MIP time limit after an optimal solution (secs)",
        MIP(mip_aopttimlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(302, "ZK_IPARAM_MIP_LSOLTIMLIM", "Using MIP time limit after last solution (secs)",
        MIP(mip_lsoltimlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(303, "ZK_IPARAM_MIP_PRELEVEL", "Using MIP presolve level",
        MIP(mip_prelevel), AtLeast(0), Range(0, kIntMax)),
    Int(304, "ZK_IPARAM_MIP_NODESELRULE", "Using MIP node selection rule",
        MIP(mip_nodeselrule), Between(0, 6), Range(0, 6)),
    Dbl(305, "ZK_DPARAM_MIP_INTTOL", "Using MIP integrality tolerance",
        MIP(mip_inttol), Open(0, 0.5), Range(1e-32, 0.49999999999999)),
    Dbl(306, "ZK_DPARAM_MIP_RELINTTOL", "Using MIP relative integrality tolerance",
        MIP(mip_relinttol), Open(0, 0.5), Range(1e-32, 0.4999999999)),
    Dbl(307, "ZK_DPARAM_MIP_RELOPTTOL", "Using MIP relative optimality tolerance",
        MIP(mip_relopttol), Between(0, 1), Range(1e-32, 0.999999999)),
    Dbl(308, "ZK_DPARAM_MIP_PEROPTTOL", "Using MIP percentage optimality tolerance",
        MIP(mip_peropttol), Between(0, 1), Range(1e-32, 1)),
    Int(309, "ZK_IPARAM_MIP_MAXCUTPASS_TOP", "Using MIP maximum cut passes at top node",
        MIP(mip_maxcutpass_top), AtLeast(0), Range(0, kIntMax)),
    Int(310, "ZK_IPARAM_MIP_MAXCUTPASS_TREE", "Using MIP maximum cut passes at tree nodes",
        MIP(mip_maxcutpass_tree), AtLeast(0), Range(0, kIntMax)),
    Dbl(311, "ZK_DPARAM_MIP_ADDCUTPER",
        "Using MIP cut limit as a percentage of constraints at top node",
        MIP(mip_addcutper), Between(0, 100), Range(0, 100)),
    Dbl(312, "ZK_DPARAM_MIP_ADDCUTPER_TREE",
        "Using MIP cut limit as a percentage of constraints at tree nodes",
        MIP(mip_addcutper_tree), AtLeast(0), Range(0, 1e30)),
    Int(313, "ZK_IPARAM_MIP_MAXNONIMP_CUTPASS", "Using MIP maximum cut passes without improvement",
        MIP(mip_maxnonimp_cutpass), AtLeast(0), Range(0, kIntMax)),
    Int(314, "ZK_IPARAM_MIP_CUTLEVEL_TOP", "Using MIP cut level at top node",
        MIP(mip_cutlevel_top), AtLeast(0), Range(0, kIntMax)),
    Int(315, "ZK_IPARAM_MIP_CUTLEVEL_TREE", "Using MIP cut level at tree nodes",
        MIP(mip_cutlevel_tree), AtLeast(0), Range(0, kIntMax)),
    Int(316, "ZK_IPARAM_MIP_CUTTIMLIM", "Using MIP cut time limit (secs)",
        MIP(mip_cuttimlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(317, "ZK_IPARAM_MIP_CUTDEPTH", "Using MIP cut depth",
        MIP(mip_cutdepth), AtLeast(0), Range(0, kIntMax)),
    Int(318, "ZK_IPARAM_MIP_CUTFREQ", "Using MIP cut frequency",
        MIP(mip_cutfreq), AtLeast(0), Range(0, kIntMax)),
    Int(319, "ZK_IPARAM_MIP_HEULEVEL", "Using MIP heuristic level",
        MIP(mip_heulevel), AtLeast(0), Range(0, kIntMax)),
    Int(320, "ZK_IPARAM_MIP_PRINTLEVEL", "Using MIP print level",
        MIP(mip_printlevel), AtLeast(0), Range(0, kIntMax)),
    Int(321, "ZK_IPARAM_MIP_PREPRINTLEVEL", "Using MIP presolve print level",
        MIP(mip_preprintlevel), AtLeast(0), Range(0, kIntMax)),
    Int(323, "ZK_IPARAM_MIP_USECUTOFFOBJ", nullptr,
        MIP(mip_usecutoffobj), Any(), Range(0, 1)).Store(StoreRule::kClearOnly),
    Dbl(322, "ZK_DPARAM_MIP_CUTOFFOBJ", "Using MIP cutoff objective value:",
        MIP(mip_cutoffobj), Any(), Range(-1e30, 1e30))
            .Hook(ParamHook::kMipCutoff, MIP(mip_usecutoffobj)),
    Int(324, "ZK_IPARAM_MIP_STRONGBRANCHLEVEL", "Using MIP strong branching level",
        MIP(mip_strongbranchlevel), AtLeast(0), Range(0, kIntMax)),
    Int(325, "ZK_IPARAM_MIP_TREEREORDERLEVEL", "Using MIP tree reordering level",
        MIP(mip_treereorderlevel), AtLeast(0), Range(0, kIntMax)),
    Int(326, "ZK_IPARAM_MIP_BRANCHDIR", "Using MIP branching direction",
        MIP(mip_branchdir), Between(0, 3), Range(0, 3)),
    Int(327, "ZK_IPARAM_MIP_TOPOPT", "Using MIP method at top node",
        MIP(mip_topopt), Between(0, 4), Range(0, 3)),
    Int(328, "ZK_IPARAM_MIP_REOPT", "Using MIP method for reoptimization",
        MIP(mip_reopt), Between(0, 4), Range(0, 4)),
    Int(385, "ZK_IPARAM_MIP_CONCURRENT_TOPOPTMODE", "Using MIP concurrent mode at top node",
        MIP(mip_concurrent_topoptmode), Between(0, 2), Range(0, 2)),
    Int(386, "ZK_IPARAM_MIP_CONCURRENT_REOPTMODE", "Using MIP concurrent mode for reoptimization",
        MIP(mip_concurrent_reoptmode), Between(0, 2), Range(0, 2)),
    Int(329, "ZK_IPARAM_MIP_SOLVERTYPE", "Using MIP solver type",
        MIP(mip_solvertype), Between(0, 3), Range(0, 3)),
    Int(330, "ZK_IPARAM_MIP_KEEPINMEM", "Using MIP keep tree in memory",
        MIP(mip_keepinmem), AtLeast(0), Range(0, kIntMax)),
    Int(331, "ZK_IPARAM_MIP_BRANCHRULE", "Using MIP branching rule",
        MIP(mip_branchrule), Between(0, 3), Range(0, 3)),
    Dbl(332, "ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF", "Using MIP reduced cost fixing cutoff at top node",
        MIP(mip_redcostfix_cutoff), Between(0, 0.99), Range(0, 0.99)),
    Dbl(333, "ZK_DPARAM_MIP_ADDCUTOBJTOL", "Using MIP objective tolerance for adding cuts",
        MIP(mip_addcutobjtol), Between(0, 1), Range(0, 1)),
    Int(334, "ZK_IPARAM_MIP_HEUMINTIMLIM", "Using MIP minimum heuristic time (secs)",
        MIP(mip_heumintimlim), AtLeast(0), Range(0, kIntMax)).Read(ReadRule::kTrunc),
    Int(335, "ZK_IPARAM_MIP_BRANCH_PRIO", "Using MIP branching priority",
        MIP(mip_branch_prio), Between(0, 4), Range(0, 4)),
    Int(336, "ZK_IPARAM_MIP_SCALING_BOUND", nullptr,
        MIP(mip_scaling_bound), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(337, "ZK_DPARAM_MIP_PSEUDOCOST_WEIGT", "Using MIP pseudocost weight",
        MIP(mip_pseudocost_weigt), Above(0), Range(1e-32, 1e30)),
    Dbl(338, "ZK_DPARAM_MIP_LBIGM", "Using MIP big M for linearization",
        MIP(mip_lbigm), Between(0, 1e30), Range(0, 1e30)).EnvRule(Open(0, 1e30)),
    Dbl(339, "ZK_DPARAM_MIP_DELTA", "Using MIP delta for linearization",
        MIP(mip_delta), Between(0, 1e30), Range(0, 1e30)).EnvRule(Open(0, 1e30)),
    Int(340, "ZK_IPARAM_MIP_DUAL_SOLUTION", nullptr,
        MIP(mip_dual_solution), Between(0, 1), Range(0, 1)),
    Int(341, "ZK_IPARAM_MIP_BRANCH_LIMIT", "Using MIP branch limit",
        MIP(mip_branch_limit), AtLeast(-1), Range(-1, kIntMax)),
    Int(342, "ZK_IPARAM_MIP_ITRLIM", "Using MIP iteration limit",
        MIP(mip_itrlim), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMinusOne)
            .EnvRead(ReadRule::kTrunc),
    Int(343, "ZK_IPARAM_MIP_AGGCUTLIM_TOP",
        "Using MIP limit for constraint aggregation to obtain a cut at top node",
        MIP(mip_aggcutlim_top), AtLeast(-1), Range(-1, kIntMax)),
    Int(344, "ZK_IPARAM_MIP_AGGCUTLIM_TREE",
        "Using MIP limit for constraint aggregatation to obtain a cut at leaf nodes",
        MIP(mip_aggcutlim_tree), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(345, "ZK_DPARAM_MIP_SWITCHFAC_SIM_IPM_ITER",
        "Using MIP iteration factor to switch simplex and barrier",
        MIP(mip_switchfac_sim_ipm_iter), AtLeast(-1), Range(-1, 1e30))
            .Store(StoreRule::kNegativeToMinusOne),
    Int(346, "ZK_IPARAM_MIP_ANODES_SWITCH_DF",
        "Using MIP active node limit to switch to depth-first search",
        MIP(mip_anodes_switch_df), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(347, "ZK_DPARAM_MIP_ABSOPTTOL", "Using MIP absolute optimality tolerance:",
        MIP(mip_absopttol), AtLeast(0), Range(0, 1e30)),
    Dbl(348, "ZK_DPARAM_MIP_MINABSOBJSTEP", "Using MIP minimum absolute objective step:",
        MIP(mip_minabsobjstep), AtLeast(0), Range(1e-32, 1e30)),
    Int(349, "ZK_IPARAM_MIP_PSEUDOCOST_RULE", "Using MIP pseudocost rule",
        MIP(mip_pseudocost_rule), Between(0, 4), Range(0, 4)),
    Int(350, "ZK_IPARAM_MIP_ENUM_HEUMODE", "Using MIP enumeration heuristic level  ",
        MIP(mip_enum_heumode), Between(0, 4), Range(0, 4)),
    Int(351, "ZK_IPARAM_MIP_PRELEVEL_TREE", "Using MIP presolve level at tree nodes",
        MIP(mip_prelevel_tree), AtLeast(0), Range(0, kIntMax)),
    Dbl(352, "ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE",
        "Using MIP reduced cost fixing cutoff at tree nodes",
        MIP(mip_redcostfix_cutoff_tree), Between(0, 0.99), Range(0, 0.99)),
    Int(353, "ZK_IPARAM_MIP_USE_INT_ZERO_TOL", "Using MIP integer zero tolerance",
        MIP(mip_use_int_zero_tol), AtLeast(0), Range(0, kIntMax)),
    Int(354, "ZK_IPARAM_MIP_USE_CUTS_HEU", "Using MIP cuts in heuristics",
        MIP(mip_use_cuts_heu), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(355, "ZK_DPARAM_MIP_BIGM_FOR_INTTOL", "Using MIP big M for integrality tolerance",
        MIP(mip_bigm_for_inttol), Above(0), Range(1e-32, 1e30)),
    Int(366, "ZK_IPARAM_MIP_STRONGBRANCHDONUM", "Using MIP strong branching variable count",
        MIP(mip_strongbranchdonum), AtLeast(0), Range(0, kIntMax)),
    Int(367, "ZK_IPARAM_MIP_MAKECUT_INACTIVE_COUNT",
        "Using MIP inactive count before a cut is removed",
        MIP(mip_makecut_inactive_count), AtLeast(0), Range(0, kIntMax)),
    Int(368, "ZK_IPARAM_MIP_PRE_ELIM_FILL", "Using MIP presolve elimination fill limit",
        MIP(mip_pre_elim_fill), AtLeast(0), Range(0, kIntMax)),
    Int(369, "ZK_IPARAM_MIP_HEU_MODE", "Using MIP heuristic mode",
        MIP(mip_heu_mode), AtLeast(0), Range(0, kIntMax)),
    Dbl(370, "ZK_DPARAM_MIP_TIMLIM", "Using MIP time limit (secs)",
        MIP(mip_timlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(371, "ZK_DPARAM_MIP_AOPTTIMLIM", "Using MIP time limit after an optimal solution (secs)",
        MIP(mip_aopttimlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(372, "ZK_DPARAM_MIP_LSOLTIMLIM", "Using MIP time limit after last solution (secs)",
        MIP(mip_lsoltimlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(373, "ZK_DPARAM_MIP_CUTTIMLIM", "Using MIP cut time limit (secs)",
        MIP(mip_cuttimlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(374, "ZK_DPARAM_MIP_HEUMINTIMLIM", "Using MIP minimum heuristic time (secs)",
        MIP(mip_heumintimlim), AtLeast(0), Range(-1, 1e30)),
    Int(375, "ZK_IPARAM_MIP_FP_MODE", "Using MIP feasibility pump mode",
        MIP(mip_fp_mode), Between(0, 3), Range(0, 3)),
    Dbl(376, "ZK_DPARAM_MIP_FP_WEIGTH", "Using MIP feasibility pump weight",
        MIP(mip_fp_weigth), Between(0, 1), Range(0, 1)),
    Int(377, "ZK_IPARAM_MIP_FP_OPT_METHOD", "Using MIP feasibility pump optimization method",
        MIP(mip_fp_opt_method), Between(0, 4), Range(0, 4)),
    Dbl(378, "ZK_DPARAM_MIP_FP_TIMLIM", "Using MIP feasibility pump time limit (secs)",
        MIP(mip_fp_timlim), AtLeast(-1), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Int(379, "ZK_IPARAM_MIP_FP_ITRLIM", "Using MIP feasibility pump iteration limit",
        MIP(mip_fp_itrlim), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(380, "ZK_DPARAM_MIP_OBJ_THRESHOLD", "Using MIP objective threshold:",
        MIP(mip_obj_threshold), Any(), Range(-1e30, 1e30)).ModelOnly(),
    Int(381, "ZK_IPARAM_MIP_LOCALBRANCHNUM", "Using MIP local branching number",
        MIP(mip_localbranchnum), AtLeast(0), Range(0, kIntMax)),
    Dbl(382, "ZK_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME",
        "Using MIP time factor to switch simplex and barrier",
        MIP(mip_switchfac_sim_ipm_time), AtLeast(-1), Range(-1, 1e30))
            .Store(StoreRule::kNegativeToMinusOne),
    Dbl(383, "ZK_DPARAM_MIP_ITRLIM", "Using MIP iteration limit",
        MIP(mip_itrlim), AtLeast(-1), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Int(384, "ZK_IPARAM_MIP_MAXNUM_MIP_SOL_STORAGE", "Using MIP maximum number of stored solutions",
        MIP(mip_maxnum_mip_sol_storage), AtLeast(0), Range(0, kIntMax)),
};
// clang-format on

#undef MIP

}  // namespace param_rows

#endif
