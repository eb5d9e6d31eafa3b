/*
 * param_blocks.h: the parameter blocks kept in core: the LP block and the environment's own (the
 * MIP block, which the solve request carries, is in core/mip_param_block.h).
 *
 * Every tunable setting is a numbered parameter whose value lives in a plain record: these, or
 * the blocks declared beside their solvers (simplex/simplex_params.h, nlp/nlp_params.h, ...).
 * The environment holds one set (the defaults for new models) and every model a private copy,
 * made by copying the records whole, so they hold no pointers. The comment after each field
 * names the parameter id(s) that reach it; where two ids are given (an integer and a double id),
 * both read and write the one stored double. The parameter table (param_table.h) maps ids to
 * these fields.
 */
#ifndef CORE_PARAM_BLOCKS_H
#define CORE_PARAM_BLOCKS_H

#include <cstdint>

/* "No limit": the value an iteration limit stands at when there is none (a negative one is
 * stored), the largest int32, which is also what such a limit reads as through an integer id. */
inline constexpr double kNoLimit = 2147483647.0;

/* The general solver options and the settings that layers below or beside the simplex and the
 * barrier read as fields (tolerances, cut-off, bound infinity, matrix zero tolerance, barrier
 * solution type), followed by the working markers that tell other parts of the library that a
 * solver is using the model internally. The simplex's own settings are in
 * simplex/simplex_params.h, the barrier's in barlink/barrier_params.h. */
struct LpParamBlock {
  int32_t lp_prelevel;               /* 41 */
  int32_t solver_pre_elim_fill;      /* 59 */
  double lp_bndinf;                  /* 4070 */
  double solver_feastol;             /* 54 */
  double solver_opttol;              /* 57 */
  double lp_aij_zerotol;             /* 4066 */
  double lp_bigm;                    /* 4069 */
  int32_t solver_iusol;              /* 51 */
  int32_t solver_restart;            /* 55 */
  int32_t solver_usecutoffval;       /* 58 */
  double solver_cutoffval;           /* 53 */
  int32_t lp_printlevel;             /* 35 */
  double callbackfreq;               /* 23 */
  int32_t allow_cntrlbreak;          /* 26 */
  int32_t solver_ipmsol;             /* 56 */
  int32_t check_for_errors;          /* 25 */
  int32_t prob_to_solve;             /* 34 */
  int32_t mps_obj_writestyle;        /* 36 */
  int32_t solver_concurrent_optmode; /* 61 */
  int32_t splex_use_external;        /* 44 */
  int32_t stoc_debug_mask;           /* 619 */
  int32_t decomposition_type;        /* 27 */
  int32_t sinfo_altfmt;              /* 590 */
  /* Derived by the model loaders from the data; a setting of the nonlinear solvers, kept here
   * because the loaders below them write it. */
  int32_t nlp_convex; /* 222 */
  /* 1 while the solve keeps the linear sub-solves of the nonlinear solvers away from the barrier
   * method (the global optimizer's solves of equation systems ask for it on their request). */
  int32_t barrier_off;
};

/* Environment-only settings (ids 701-707): no solver reads them, and models do not copy them. */
struct EnvParamBlock {
  int32_t first_integer;  /* 701, default 5 */
  int32_t second_integer; /* 703, default -1 */
  double first_double;    /* 702, default -1e30 */
  double second_double;   /* 704, default 1e-6 */
  int32_t switch_flag;    /* 705, default 0 (0 or 1) */
  int32_t third_integer;  /* 706, default 100 */
  double third_double;    /* 707, default 1e-7 */
};

#endif /* CORE_PARAM_BLOCKS_H */
