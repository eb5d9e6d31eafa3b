// The MIP search's parameter block. It is declared in core, below the layer of the search,
// because the solve request of the dispatch layer carries it by value: every solve the search
// runs, and the search itself, read the MIP settings from a request they own. Its defaults and
// its rows in the parameter table stay beside the search (mip/context/mip_params.h).
#ifndef CORE_MIP_PARAM_BLOCK_H
#define CORE_MIP_PARAM_BLOCK_H

#include <cstdint>

/* Settings of the MIP search (branch and bound, cuts, heuristics, presolve). */
struct MipParamBlock {
  // Two ids lead to this one double, so a value set through one is what the other reads and there
  // is no second copy to keep in step. None of the fields has an initialiser: a block declared
  // without one holds indeterminate values until a set of defaults is copied over it.
  double mip_timlim;                  /* 300 / 370 */
  // Field order does not follow id order (303 is followed by 368, then 351), so a position here
  // says nothing about an id. A designated initialiser for this record must name the fields in the
  // order declared, so moving a field means moving its initialiser too.
  int32_t mip_prelevel;               /* 303 */
  int32_t mip_pre_elim_fill;          /* 368 */
  int32_t mip_prelevel_tree;          /* 351 */
  int32_t mip_nodeselrule;            /* 304 */
  double mip_inttol;                  /* 305 */
  double mip_relinttol;               /* 306 */
  double mip_relopttol;               /* 307 */
  double mip_absopttol;               /* 347 */
  double mip_obj_threshold;           /* 380 */
  double mip_minabsobjstep;           /* 348 */
  double mip_peropttol;               /* 308 */
  double mip_pseudocost_weigt;        /* 337 */
  double mip_redcostfix_cutoff;       /* 332 */
  double mip_redcostfix_cutoff_tree;  /* 352 */
  double mip_bigm_for_inttol;         /* 355 */
  int32_t mip_pseudocost_rule;        /* 349 */
  double mip_aopttimlim;              /* 301 / 371 */
  double mip_lsoltimlim;              /* 302 / 372 */
  int32_t mip_maxcutpass_top;         /* 309 */
  int32_t mip_maxcutpass_tree;        /* 310 */
  int32_t mip_makecut_inactive_count; /* 367 */
  double mip_addcutper;               /* 311 */
  double mip_addcutper_tree;          /* 312 */
  double mip_addcutobjtol;            /* 333 */
  int32_t mip_topopt;                 /* 327 */
  int32_t mip_concurrent_topoptmode;  /* 385 */
  int32_t mip_reopt;                  /* 328 */
  int32_t mip_concurrent_reoptmode;   /* 386 */
  int32_t mip_cutlevel_top;           /* 314 */
  int32_t mip_cutlevel_tree;          /* 315 */
  int32_t mip_cutdepth;               /* 317 */
  int32_t mip_cutfreq;                /* 318 */
  int32_t mip_aggcutlim_top;          /* 343 */
  int32_t mip_aggcutlim_tree;         /* 344 */
  double mip_cutoffobj;               /* 322 */
  // Nothing in the record ties this flag to mip_cutoffobj. Two blocks that both hold 0 here but
  // different cut-offs still compare unequal.
  int32_t mip_usecutoffobj;           /* 323 */
  int32_t mip_branchdir;              /* 326 */
  int32_t mip_strongbranchlevel;      /* 324 */
  int32_t mip_strongbranchdonum;      /* 366 */
  int32_t mip_treereorderlevel;       /* 325 */
  int32_t mip_localbranchnum;         /* 381 */
  int32_t mip_heulevel;               /* 319 */
  int32_t mip_heu_mode;               /* 369 */
  int32_t mip_enum_heumode;           /* 350 */
  int32_t mip_use_cuts_heu;           /* 354 */
  int32_t mip_fp_mode;                /* 375 */
  double mip_fp_weigth;               /* 376 */
  int32_t mip_fp_opt_method;          /* 377 */
  double mip_fp_timlim;               /* 378 */
  int32_t mip_fp_itrlim;              /* 379 */
  int32_t mip_maxnum_mip_sol_storage; /* 384 */
  int32_t mip_branchrule;             /* 331 */
  int32_t mip_printlevel;             /* 320 */
  int32_t mip_preprintlevel;          /* 321 */
  int32_t mip_solvertype;             /* 329 */
  double mip_heumintimlim;            /* 334 / 374 */
  int32_t mip_maxnonimp_cutpass;      /* 313 */
  double mip_cuttimlim;               /* 316 / 373 */
  int32_t mip_branch_prio;            /* 335 */
  int32_t mip_branch_limit;           /* 341 */
  // A double represents whole numbers exactly up to 2^53, so a limit such as 3000000000 fits here,
  // while an int32 field like mip_fp_itrlim stops at 2147483647.
  double mip_itrlim;                  /* 342 / 383 */
  int32_t mip_scaling_bound;          /* 336 */
  int32_t mip_keepinmem;              /* 330 */
  double mip_lbigm;                   /* 338 */
  double mip_delta;                   /* 339 */
  int32_t mip_dual_solution;          /* 340 */
  double mip_switchfac_sim_ipm_iter;  /* 345 */
  double mip_switchfac_sim_ipm_time;  /* 382 */
  int32_t mip_anodes_switch_df;       /* 346 */
  int32_t mip_use_int_zero_tol;       /* 353 */

  // Compares field by field in declaration order, so a new field is included without a change
  // here. Padding does not count, as it would in a byte compare, for instance the gap an
  // eight-byte aligned double leaves after mip_pseudocost_rule. A NaN in any double makes a block
  // unequal even to its own copy, and 0.0 equals -0.0. A pointer field would be compared by
  // address, not by contents.
  bool operator==(const MipParamBlock &) const = default;
};

#endif
