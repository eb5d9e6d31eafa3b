/*
 * zunka.h: the public C interface of the solver library libzunka64_6_1.
 *
 * Every function returns an error code (0 on success, otherwise one of the ZKERR_... codes,
 * whose text ZKgetErrorMessage gives) unless it says otherwise. Arrays are zero-based,
 * strings NUL-terminated; no C++ exception ever leaves the library.
 */
#ifndef ZUNKA_H
#define ZUNKA_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZK_API __attribute__((visibility("default")))
#else
#define ZK_API
#endif

/* ---- Handles ----------------------------------------------------------------------------- */

/* An environment (parameters, error texts, its models) and a model. Callers hold them only
 * through pointers. */
typedef struct SolverEnv SolverEnv;
typedef struct SolverModel SolverModel;

/* ---- Error codes ------------------------------------------------------------------------- */

/* The codes every function returns; ZKgetErrorMessage gives their texts. Codes are never
 * renumbered or reused. 2062 and 2063 are returned by the quadratic and nonlinear term calls
 * but have no text. */
#define ZKERR_NO_ERROR                       0
#define ZKERR_OUT_OF_MEMORY                  2001
#define ZKERR_CANNOT_OPEN_FILE               2002
#define ZKERR_MPS_FILE_ERROR                 2003
#define ZKERR_BAD_CONSTRAINT_TYPE            2004
#define ZKERR_INCONSISTENT_MODEL             2005
#define ZKERR_UNKNOWN_SOLVER                 2006
#define ZKERR_BAD_OBJECTIVE_SENSE            2007
#define ZKERR_MPI_FILE_ERROR                 2008
#define ZKERR_INFO_NOT_AVAILABLE             2009
#define ZKERR_NULL_POINTER                   2010
#define ZKERR_PARAMETER_NOT_SETTABLE         2011
#define ZKERR_INDEX_OUT_OF_RANGE             2012
#define ZKERR_ERROR_FILE_NOT_FOUND           2013
#define ZKERR_VARIABLE_NOT_FOUND             2014
#define ZKERR_INTERNAL_ERROR                 2015
#define ZKERR_ITERATION_LIMIT                2016
#define ZKERR_TIME_LIMIT                     2017
#define ZKERR_NOT_CONVEX                     2018
#define ZKERR_NUMERIC_INSTABILITY            2019
#define ZKERR_STEP_TOO_SMALL                 2021
#define ZKERR_USER_INTERRUPT                 2023
#define ZKERR_PARAMETER_OUT_OF_RANGE         2024
#define ZKERR_ERROR_IN_INPUT                 2025
#define ZKERR_NOT_SUPPORTED                  2029
#define ZKERR_MODEL_ALREADY_LOADED           2030
#define ZKERR_MODEL_NOT_LOADED               2031
#define ZKERR_INDEX_DUPLICATE                2032
#define ZKERR_INSTRUCT_NOT_LOADED            2033
#define ZKERR_BRANCH_LIMIT                   2037
#define ZKERR_GOP_FUNC_NOT_SUPPORTED         2038
#define ZKERR_GOP_BRANCH_LIMIT               2039
#define ZKERR_BAD_DECOMPOSITION_TYPE         2040
#define ZKERR_BAD_VARIABLE_TYPE              2041
#define ZKERR_BASIC_BOUND_MISMATCH           2042
#define ZKERR_BAD_COLUMN_BASIS_STATUS        2043
#define ZKERR_BAD_BASIS                      2044
#define ZKERR_BAD_ROW_BASIS_STATUS           2045
#define ZKERR_ALREADY_A_BLOCK                2046
#define ZKERR_INPUT_OUT_OF_RANGE             2047
#define ZKERR_BAD_COLUMN_BEGINS              2048
#define ZKERR_COLUMN_INDEX_OUT_OF_RANGE      2049
#define ZKERR_BAD_COLUMN_LENGTHS             2050
#define ZKERR_INVALID_ERRCODE                2051
#define ZKERR_ROW_INDEX_OUT_OF_RANGE         2052
#define ZKERR_BAD_TOTAL_NONZEROS             2053
#define ZKERR_MODEL_NOT_LINEAR               2054
#define ZKERR_USER_FUNCTION_MISSING          2056
#define ZKERR_NAME_TOO_LONG                  2057
#define ZKERR_BAD_STRING_OPERATION           2058
#define ZKERR_STRINGS_ALREADY_LOADED         2059
#define ZKERR_STRINGS_NOT_LOADED             2060
#define ZKERR_ROW_HAS_QC_TERMS               2062
#define ZKERR_INDEX_NOT_ASCENDING            2063
#define ZKERR_INSTRUCT_WRONG_COUNTS          2064
#define ZKERR_INSTRUCT_TOO_SHORT             2065
#define ZKERR_INSTRUCT_BOUND_CONFLICT        2066
#define ZKERR_INSTRUCT_SYNTAX_ERROR          2067
#define ZKERR_COLUMN_TOKEN_NOT_FOUND         2068
#define ZKERR_ROW_TOKEN_NOT_FOUND            2069
#define ZKERR_NAME_TOKEN_NOT_FOUND           2070
#define ZKERR_STOC_CORE_MPS_ERROR            2301
#define ZKERR_STOC_TIME_ERROR                2302
#define ZKERR_STOC_STOC_ERROR                2303
#define ZKERR_STOC_CORE_MPI_ERROR            2304
#define ZKERR_STOC_MPI_STOC_ERROR            2305
#define ZKERR_STOC_CANNOT_OPEN_CORE          2306
#define ZKERR_STOC_CANNOT_OPEN_TIME          2307
#define ZKERR_STOC_CANNOT_OPEN_STOC          2308
#define ZKERR_STOC_NOT_LOADED                2309
#define ZKERR_STOC_PARAM_NOT_IN_STOC         2310
#define ZKERR_STOC_PARAM_NOT_IN_TIME         2311
#define ZKERR_STOC_SCENARIO_SEQUENCE         2312
#define ZKERR_STOC_ALREADY_LOADED            2313
#define ZKERR_STOC_BAD_SCENARIO_CDF          2314
#define ZKERR_STOC_NO_CORE_PARAMS            2315
#define ZKERR_STOC_CORE_TIME_MISMATCH        2316
#define ZKERR_STOC_BAD_PARAM_INDEX           2317
#define ZKERR_STOC_UNEXPECTED_TIME_PARAM     2318
#define ZKERR_STOC_TIME_STOC_MISMATCH        2319
#define ZKERR_STOC_NO_OUTCOME                2320
#define ZKERR_STOC_INFO_UNAVAILABLE          2321
#define ZKERR_STOC_BAD_BOUND_NAME            2322
#define ZKERR_STOC_BAD_OBJECTIVE_NAME        2323
#define ZKERR_STOC_BAD_RHS_NAME              2324
#define ZKERR_STOC_BAD_RANGE_NAME            2325
#define ZKERR_STOC_MISSING_TOKEN             2326
#define ZKERR_STOC_MISSING_ROOT              2327
#define ZKERR_STOC_NODE_UNBOUNDED            2328
#define ZKERR_STOC_NODE_INFEASIBLE           2329
#define ZKERR_STOC_TOO_MANY_SCENARIOS        2330
#define ZKERR_STOC_NODE_NUMERIC              2331
#define ZKERR_STOC_BAD_AGGREGATION           2332
#define ZKERR_STOC_NO_EVENT_TREE             2333
#define ZKERR_STOC_BAD_STAGE_INDEX           2334
#define ZKERR_STOC_BAD_METHOD                2335
#define ZKERR_STOC_BAD_CORE_STAGES           2336
#define ZKERR_STOC_BAD_TEMPORAL_ORDER        2337
#define ZKERR_STOC_BAD_TIME_STAGES           2338
#define ZKERR_STOC_CORE_TIME_INCONSISTENT    2339
#define ZKERR_STOC_BAD_CDF                   2340
#define ZKERR_DIST_BAD_TYPE                  2341
#define ZKERR_DIST_SCALE_OUT_OF_RANGE        2342
#define ZKERR_DIST_SHAPE_OUT_OF_RANGE        2343
#define ZKERR_DIST_BAD_PROBABILITY           2344
#define ZKERR_DIST_NO_DERIVATIVE             2345
#define ZKERR_DIST_BAD_STD_DEVIATION         2346
#define ZKERR_DIST_BAD_VALUE                 2347
#define ZKERR_DIST_BAD_PARAMETERS            2348
#define ZKERR_DIST_ROOT_ITERATION_LIMIT      2349
#define ZKERR_ARRAY_OUT_OF_BOUNDS            2350
#define ZKERR_DIST_NO_LIMITING_PDF           2351
#define ZKERR_RANDOM_GENERATOR_NOT_SET       2352
#define ZKERR_DIST_VALUE_TRUNCATED           2353
#define ZKERR_STOC_MISSING_PARAM_VALUE       2354
#define ZKERR_DIST_BAD_PARAMETER_COUNT       2355
#define ZKERR_STOC_CORE_NOT_TEMPORAL         2357
#define ZKERR_STOC_BAD_SAMPLE_SIZE           2358
#define ZKERR_STOC_NODE_PROB_CONTINUOUS      2359
#define ZKERR_STOC_TREE_TOO_LARGE            2360
#define ZKERR_STOC_BAD_CORRELATION_TYPE      2361
#define ZKERR_STOC_STAGES_NOT_SET            2362
#define ZKERR_STOC_ALREADY_SAMPLED           2363
#define ZKERR_STOC_EVENTS_NOT_LOADED         2364
#define ZKERR_STOC_TREE_ALREADY_INIT         2365
#define ZKERR_RANDOM_SEED_NOT_SET            2366
#define ZKERR_STOC_SAMPLE_EXHAUSTED          2367
#define ZKERR_STOC_SAMPLING_EXPLICIT         2368
#define ZKERR_STOC_SAMPLE_NOT_GENERATED      2369
#define ZKERR_STOC_SAMPLE_ALREADY_GENERATED  2370
#define ZKERR_STOC_SAMPLE_TOO_SMALL          2371
#define ZKERR_RANDOM_GENERATOR_ALREADY_SET   2372
#define ZKERR_STOC_SAMPLING_JOINT            2373
#define ZKERR_STOC_STAGE_NO_PARAMS           2374
#define ZKERR_STOC_STAGE_NO_ROWS             2375
#define ZKERR_STOC_STAGE_NO_COLUMNS          2376
#define ZKERR_STOC_SAMPLE_SIZE_CONFLICT      2377
#define ZKERR_STOC_EMPTY_SCENARIO            2378
#define ZKERR_STOC_NO_CORRELATION            2379
#define ZKERR_STOC_NO_DISCRETE_TABLE         2380
#define ZKERR_STOC_NO_CONTINUOUS_PARAMS      2381
#define ZKERR_STOC_ROW_IN_OTHER_CHANCE       2382
#define ZKERR_STOC_NO_CHANCE_CONSTRAINTS     2383

/* ---- Error messages ---------------------------------------------------------------------- */

/* Writes the text of error `code` into `message`, which must hold at least 140 bytes. `env` may
 * be NULL. Returns 0 with the code's text (empty for a code from 1 to 2383 that has none);
 * 2051 (ZKERR_INVALID_ERRCODE) for code 0, with "No errors.", and for a code outside 1 to 2383,
 * with "Unknown error."; 2010 when `message` is NULL. */
ZK_API int ZKgetErrorMessage(SolverEnv *env, int code, char *message);

/* Bytes the text buffer of ZKgetFileError must hold; longer stored texts are cut to fit. */
#define ZK_FILE_ERROR_TEXT_SIZE 256

/* Copies the line number and the text of the input line that the last model-file read of `model`
 * rejected into `line` and `text` (ZK_FILE_ERROR_TEXT_SIZE bytes). A NULL model, or one without
 * a file error, gives line 0 and an empty text. Returns 0, or 2010 when `line` or `text` is
 * NULL. */
ZK_API int ZKgetFileError(SolverModel *model, int *line, char *text);

/* ---- Time stamps ------------------------------------------------------------------------- */

/* A point in time or an interval: whole seconds and milliseconds. Every stamp the library makes
 * has milliseconds from 0 to 999; a negative interval keeps the sign in the seconds (half a
 * second before is {-1, 500}). Passed by value it is one 64-bit word, seconds in the low half. */
typedef struct PackedTimeStamp {
  int seconds;
  int milliseconds;
} PackedTimeStamp;

/* ---- Version ---------------------------------------------------------------------------- */

/* Fills `version` (if not NULL) with the library's version "6.1.1.522" and `build` (if not
 * NULL) with its build text: date and time, the barrier and nonlinear solver versions and the
 * platform, on three lines. A buffer of 256 bytes is always large enough. */
ZK_API void ZKgetVersionInfo(char *version, char *build);

/* ---- Parameters ------------------------------------------------------------------------- */

/* Parameter ids. ZK_IPARAM_... parameters hold a 32-bit int, ZK_DPARAM_... parameters a double.
 * An environment holds the defaults for new models; each model works on its own copies. */
#define ZK_IPARAM_OBJSENSE                       22
#define ZK_DPARAM_CALLBACKFREQ                   23
#define ZK_DPARAM_OBJPRINTMUL                    24
#define ZK_IPARAM_CHECK_FOR_ERRORS               25
#define ZK_IPARAM_ALLOW_CNTRLBREAK               26
#define ZK_IPARAM_DECOMPOSITION_TYPE             27
#define ZK_IPARAM_LP_SCALE                       29
#define ZK_IPARAM_LP_ITRLMT                      30
#define ZK_IPARAM_SPLEX_PPRICING                 31
#define ZK_IPARAM_SPLEX_REFACFRQ                 32
#define ZK_IPARAM_BARRIER_SOLVER                 33
#define ZK_IPARAM_PROB_TO_SOLVE                  34
#define ZK_IPARAM_LP_PRINTLEVEL                  35
#define ZK_IPARAM_MPS_OBJ_WRITESTYLE             36
#define ZK_IPARAM_SPLEX_DPRICING                 37
#define ZK_IPARAM_SOL_REPORT_STYLE               38
#define ZK_IPARAM_INSTRUCT_LOADTYPE              39
#define ZK_IPARAM_SPLEX_DUAL_PHASE               40
#define ZK_IPARAM_LP_PRELEVEL                    41
#define ZK_IPARAM_STRING_LENLMT                  42
#define ZK_IPARAM_USE_NAMEDATA                   43
#define ZK_IPARAM_SPLEX_USE_EXTERNAL             44
#define ZK_DPARAM_LP_ITRLMT                      45
#define ZK_IPARAM_SOLVER_IUSOL                   51
#define ZK_IPARAM_SOLVER_TIMLMT                  52
#define ZK_DPARAM_SOLVER_CUTOFFVAL               53
#define ZK_DPARAM_SOLVER_FEASTOL                 54
#define ZK_IPARAM_SOLVER_RESTART                 55
#define ZK_IPARAM_SOLVER_IPMSOL                  56
#define ZK_DPARAM_SOLVER_OPTTOL                  57
#define ZK_IPARAM_SOLVER_USECUTOFFVAL            58
#define ZK_IPARAM_SOLVER_PRE_ELIM_FILL           59
#define ZK_DPARAM_SOLVER_TIMLMT                  60
#define ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE      61
#define ZK_DPARAM_IPM_TOL_INFEAS                 150
#define ZK_DPARAM_IPM_TOL_PATH                   151
#define ZK_DPARAM_IPM_TOL_PFEAS                  152
#define ZK_DPARAM_IPM_TOL_REL_STEP               153
#define ZK_DPARAM_IPM_TOL_PSAFE                  154
#define ZK_DPARAM_IPM_TOL_DFEAS                  155
#define ZK_DPARAM_IPM_TOL_DSAFE                  156
#define ZK_DPARAM_IPM_TOL_MU_RED                 157
#define ZK_DPARAM_IPM_BASIS_REL_TOL_S            158
#define ZK_DPARAM_IPM_BASIS_TOL_S                159
#define ZK_DPARAM_IPM_BASIS_TOL_X                160
#define ZK_DPARAM_IPM_BI_LU_TOL_REL_PIV          161
#define ZK_DPARAM_IPM_CO_TOL_INFEAS              162
#define ZK_DPARAM_IPM_CO_TOL_PFEAS               163
#define ZK_DPARAM_IPM_CO_TOL_DFEAS               164
#define ZK_DPARAM_IPM_CO_TOL_MU_RED              165
#define ZK_IPARAM_IPM_MAX_ITERATIONS             166
#define ZK_IPARAM_IPM_OFF_COL_TRH                167
#define ZK_IPARAM_IPM_NUM_THREADS                168
#define ZK_IPARAM_IPM_CHECK_CONVEXITY            169
#define ZK_IPARAM_NLP_SOLVE_AS_LP                200
#define ZK_IPARAM_NLP_SOLVER                     201
#define ZK_IPARAM_NLP_SUBSOLVER                  202
#define ZK_IPARAM_NLP_PRINTLEVEL                 203
#define ZK_DPARAM_NLP_PSTEP_FINITEDIFF           204
#define ZK_IPARAM_NLP_DERIV_DIFFTYPE             205
#define ZK_DPARAM_NLP_FEASTOL                    206
#define ZK_DPARAM_NLP_REDGTOL                    207
#define ZK_IPARAM_NLP_USE_CRASH                  208
#define ZK_IPARAM_NLP_USE_STEEPEDGE              209
#define ZK_IPARAM_NLP_USE_SLP                    210
#define ZK_IPARAM_NLP_USE_SELCONEVAL             211
#define ZK_IPARAM_NLP_PRELEVEL                   212
#define ZK_IPARAM_NLP_ITRLMT                     213
#define ZK_IPARAM_NLP_LINEARZ                    214
#define ZK_IPARAM_NLP_LINEARITY                  215
#define ZK_IPARAM_NLP_STARTPOINT                 216
#define ZK_IPARAM_NLP_CONVEXRELAX                217
#define ZK_IPARAM_NLP_CR_ALG_REFORM              218
#define ZK_IPARAM_NLP_QUADCHK                    219
#define ZK_IPARAM_NLP_AUTODERIV                  220
#define ZK_IPARAM_NLP_MAXLOCALSEARCH             221
#define ZK_IPARAM_NLP_CONVEX                     222
#define ZK_IPARAM_NLP_CONOPT_VER                 223
#define ZK_IPARAM_NLP_LOCAL_VER                  ZK_IPARAM_NLP_CONOPT_VER /* our name for it */
#define ZK_IPARAM_NLP_USE_ZUNKA_CRASH            224
#define ZK_IPARAM_NLP_STALL_ITRLMT               225
#define ZK_IPARAM_NLP_AUTOHESS                   226
#define ZK_IPARAM_NLP_FEASCHK                    227
#define ZK_DPARAM_NLP_ITRLMT                     228
#define ZK_IPARAM_NLP_MAXSUP                     229
#define ZK_IPARAM_MIP_TIMLIM                     300
#define ZK_IPARAM_MIP_AOPTTIMLIM                 301
#define ZK_IPARAM_MIP_LSOLTIMLIM                 302
#define ZK_IPARAM_MIP_PRELEVEL                   303
#define ZK_IPARAM_MIP_NODESELRULE                304
#define ZK_DPARAM_MIP_INTTOL                     305
#define ZK_DPARAM_MIP_RELINTTOL                  306
#define ZK_DPARAM_MIP_RELOPTTOL                  307
#define ZK_DPARAM_MIP_PEROPTTOL                  308
#define ZK_IPARAM_MIP_MAXCUTPASS_TOP             309
#define ZK_IPARAM_MIP_MAXCUTPASS_TREE            310
#define ZK_DPARAM_MIP_ADDCUTPER                  311
#define ZK_DPARAM_MIP_ADDCUTPER_TREE             312
#define ZK_IPARAM_MIP_MAXNONIMP_CUTPASS          313
#define ZK_IPARAM_MIP_CUTLEVEL_TOP               314
#define ZK_IPARAM_MIP_CUTLEVEL_TREE              315
#define ZK_IPARAM_MIP_CUTTIMLIM                  316
#define ZK_IPARAM_MIP_CUTDEPTH                   317
#define ZK_IPARAM_MIP_CUTFREQ                    318
#define ZK_IPARAM_MIP_HEULEVEL                   319
#define ZK_IPARAM_MIP_PRINTLEVEL                 320
#define ZK_IPARAM_MIP_PREPRINTLEVEL              321
#define ZK_DPARAM_MIP_CUTOFFOBJ                  322
#define ZK_IPARAM_MIP_USECUTOFFOBJ               323
#define ZK_IPARAM_MIP_STRONGBRANCHLEVEL          324
#define ZK_IPARAM_MIP_TREEREORDERLEVEL           325
#define ZK_IPARAM_MIP_BRANCHDIR                  326
#define ZK_IPARAM_MIP_TOPOPT                     327
#define ZK_IPARAM_MIP_REOPT                      328
#define ZK_IPARAM_MIP_SOLVERTYPE                 329
#define ZK_IPARAM_MIP_KEEPINMEM                  330
#define ZK_IPARAM_MIP_BRANCHRULE                 331
#define ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF          332
#define ZK_DPARAM_MIP_ADDCUTOBJTOL               333
#define ZK_IPARAM_MIP_HEUMINTIMLIM               334
#define ZK_IPARAM_MIP_BRANCH_PRIO                335
#define ZK_IPARAM_MIP_SCALING_BOUND              336
#define ZK_DPARAM_MIP_PSEUDOCOST_WEIGT           337
#define ZK_DPARAM_MIP_LBIGM                      338
#define ZK_DPARAM_MIP_DELTA                      339
#define ZK_IPARAM_MIP_DUAL_SOLUTION              340
#define ZK_IPARAM_MIP_BRANCH_LIMIT               341
#define ZK_IPARAM_MIP_ITRLIM                     342
#define ZK_IPARAM_MIP_AGGCUTLIM_TOP              343
#define ZK_IPARAM_MIP_AGGCUTLIM_TREE             344
#define ZK_DPARAM_MIP_SWITCHFAC_SIM_IPM_ITER     345
#define ZK_IPARAM_MIP_ANODES_SWITCH_DF           346
#define ZK_DPARAM_MIP_ABSOPTTOL                  347
#define ZK_DPARAM_MIP_MINABSOBJSTEP              348
#define ZK_IPARAM_MIP_PSEUDOCOST_RULE            349
#define ZK_IPARAM_MIP_ENUM_HEUMODE               350
#define ZK_IPARAM_MIP_PRELEVEL_TREE              351
/* Bits of ZK_IPARAM_MIP_PRELEVEL_TREE, default 686 (0x2 | 0x4 | 0x8 | 0x20 | 0x80 | 0x200).
 * The tree presolve steps, each on while its bit is set:
 *   0x2 integer bound tightening, 0x4 node preprocessing (probing) at the root, 0x8 coefficient
 *   tightening at the root, 0x20 dual reductions, 0x80 following the implications of a fixed
 *   binary, 0x200 disaggregation, 0x400 node probing without its work limits.
 * Search steps off by default, each switched on by its bit (ZK_MIP_TREE_ and the name):
 *   NODE_PROPAGATION   bound propagation before each tree node's relaxation (with 0x2, 0x20 or
 *                      0x80)
 *   NODE_PROBING       node preprocessing below the root too (with 0x4)
 *   GRAPH_WALK         the implication walk reads the conflict graph (with 0x80)
 *   CHILD_PRESOLVE     presolve of the children of a split whose bound rose
 *   FIXING_SETS        tentative fixing-set branches
 *   ROW_DIVES          tentative row dives
 *   OBJECTIVE_BRANCHING the root's strong-branching child bounds as an objective cut (with bit
 *                      0x800 of ZK_IPARAM_MIP_CUTLEVEL_TREE)
 *   LITERAL_SETS       literal-set branching
 *   OBJECTIVE_ROWS     objective-group row branching
 *   INT_COMPACTION     compaction of the integer positions after node fixing
 *   SLACK_CUT_DROP     pool cuts of large slack leave the relaxation after a node's work
 *   GRAPH_CUTS         clique cuts over the conflict graph
 *   REDCOST_SEARCH     the reduced-cost fix-and-solve heuristic at the root (heuristic level 2 and
 *                      above)
 *   FIXING_IMPLICATIONS the fixing heuristics follow a fixed binary's set-row implications
 *   SB_HOT_START       strong-branching children start from the node's kept factorization
 *   SB_FEWEST_FRACTIONAL below the root, the candidate whose children are closest to integral may
 *                      take strong branching's choice
 *   ROOT_STRUCTURE     the search reads more of the root structure analysis (what follows
 *                      from the column classes, which it reads always)
 * Search steps on by default, each switched off by its bit:
 *   NO_NODE_VUB_ROWS   the variable-bound rows at tree nodes
 *   NO_SUBTREE_REDCOST reduced-cost fixing for the subtree of each branched node
 *   NO_FIXING_DRIVER   the fixing heuristic driver of the root cut rounds
 *   NO_RELAX_ROUNDING  the rounding heuristic on relaxations
 *   NO_RESTART         the restart once most integer columns are fixed for good
 *   NO_SB_DUAL_ESTIMATES the dual ratio-test estimates that may settle strong branching before
 *                      its walk
 *   NO_ROOT_TIGHTENING tightening of the global bounds after the root relaxation (with 0x2) */
#define ZK_MIP_TREE_INT_TIGHTENING               0x2
#define ZK_MIP_TREE_NODE_PREPROCESS              0x4
#define ZK_MIP_TREE_COEF_TIGHTENING              0x8
#define ZK_MIP_TREE_DUAL_REDUCTIONS              0x20
#define ZK_MIP_TREE_IMPLICATIONS                 0x80
#define ZK_MIP_TREE_DISAGGREGATION               0x200
#define ZK_MIP_TREE_NO_PROBING_LIMITS            0x400
#define ZK_MIP_TREE_NODE_PROPAGATION             0x1
#define ZK_MIP_TREE_NODE_PROBING                 0x10
#define ZK_MIP_TREE_GRAPH_WALK                   0x100
#define ZK_MIP_TREE_CHILD_PRESOLVE               0x1000
#define ZK_MIP_TREE_FIXING_SETS                  0x2000
#define ZK_MIP_TREE_ROW_DIVES                    0x4000
#define ZK_MIP_TREE_OBJECTIVE_BRANCHING          0x8000
#define ZK_MIP_TREE_LITERAL_SETS                 0x10000
#define ZK_MIP_TREE_OBJECTIVE_ROWS               0x20000
#define ZK_MIP_TREE_INT_COMPACTION               0x80000
#define ZK_MIP_TREE_SLACK_CUT_DROP               0x100000
#define ZK_MIP_TREE_GRAPH_CUTS                   0x200000
#define ZK_MIP_TREE_REDCOST_SEARCH               0x800000
#define ZK_MIP_TREE_FIXING_IMPLICATIONS          0x2000000
#define ZK_MIP_TREE_SB_HOT_START                 0x8000000
#define ZK_MIP_TREE_NO_SB_DUAL_ESTIMATES         0x10000000
#define ZK_MIP_TREE_SB_FEWEST_FRACTIONAL         0x20000000
#define ZK_MIP_TREE_ROOT_STRUCTURE               0x40000000
#define ZK_MIP_TREE_NO_NODE_VUB_ROWS             0x800
#define ZK_MIP_TREE_NO_SUBTREE_REDCOST           0x40000
#define ZK_MIP_TREE_NO_FIXING_DRIVER             0x1000000
#define ZK_MIP_TREE_NO_RELAX_ROUNDING            0x400000
#define ZK_MIP_TREE_NO_RESTART                   0x4000000
#define ZK_MIP_TREE_NO_ROOT_TIGHTENING           0x40
#define ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE     352
#define ZK_IPARAM_MIP_USE_INT_ZERO_TOL           353
#define ZK_IPARAM_MIP_USE_CUTS_HEU               354
#define ZK_DPARAM_MIP_BIGM_FOR_INTTOL            355
#define ZK_IPARAM_MIP_STRONGBRANCHDONUM          366
#define ZK_IPARAM_MIP_MAKECUT_INACTIVE_COUNT     367
#define ZK_IPARAM_MIP_PRE_ELIM_FILL              368
#define ZK_IPARAM_MIP_HEU_MODE                   369
#define ZK_DPARAM_MIP_TIMLIM                     370
#define ZK_DPARAM_MIP_AOPTTIMLIM                 371
#define ZK_DPARAM_MIP_LSOLTIMLIM                 372
#define ZK_DPARAM_MIP_CUTTIMLIM                  373
#define ZK_DPARAM_MIP_HEUMINTIMLIM               374
#define ZK_IPARAM_MIP_FP_MODE                    375
#define ZK_DPARAM_MIP_FP_WEIGTH                  376
#define ZK_IPARAM_MIP_FP_OPT_METHOD              377
#define ZK_DPARAM_MIP_FP_TIMLIM                  378
#define ZK_IPARAM_MIP_FP_ITRLIM                  379
#define ZK_DPARAM_MIP_OBJ_THRESHOLD              380
#define ZK_IPARAM_MIP_LOCALBRANCHNUM             381
#define ZK_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME     382
#define ZK_DPARAM_MIP_ITRLIM                     383
#define ZK_IPARAM_MIP_MAXNUM_MIP_SOL_STORAGE     384
#define ZK_IPARAM_MIP_CONCURRENT_TOPOPTMODE      385
#define ZK_IPARAM_MIP_CONCURRENT_REOPTMODE       386
#define ZK_DPARAM_GOP_OPTTOL                     400
#define ZK_DPARAM_GOP_FLTTOL                     401
#define ZK_DPARAM_GOP_BOXTOL                     402
#define ZK_DPARAM_GOP_WIDTOL                     403
#define ZK_DPARAM_GOP_DELTATOL                   404
#define ZK_DPARAM_GOP_BNDLIM                     405
#define ZK_IPARAM_GOP_TIMLIM                     406
#define ZK_IPARAM_GOP_OPTCHKMD                   407
#define ZK_IPARAM_GOP_BRANCHMD                   408
#define ZK_IPARAM_GOP_MAXWIDMD                   409
#define ZK_IPARAM_GOP_PRELEVEL                   410
#define ZK_IPARAM_GOP_POSTLEVEL                  411
#define ZK_IPARAM_GOP_BBSRCHMD                   412
#define ZK_IPARAM_GOP_DECOMPPTMD                 413
#define ZK_IPARAM_GOP_ALGREFORMMD                414
#define ZK_IPARAM_GOP_RELBRNDMD                  415
#define ZK_IPARAM_GOP_PRINTLEVEL                 416
#define ZK_IPARAM_GOP_BNDLIM_MODE                417
#define ZK_IPARAM_GOP_BRANCH_LIMIT               418
#define ZK_IPARAM_GOP_CORELEVEL                  419
#define ZK_IPARAM_GOP_OPT_MODE                   420
#define ZK_IPARAM_GOP_HEU_MODE                   421
#define ZK_IPARAM_GOP_SUBOUT_MODE                422
#define ZK_IPARAM_GOP_USE_NLPSOLVE               423
#define ZK_IPARAM_GOP_LSOLBRANLIM                424
#define ZK_IPARAM_GOP_LPSOPT                     425
#define ZK_DPARAM_GOP_TIMLIM                     426
#define ZK_DPARAM_GOP_BRANCH_LIMIT               427
#define ZK_IPARAM_GOP_QUADMD                     428
#define ZK_IPARAM_IIS_ANALYZE_LEVEL              550
#define ZK_IPARAM_IUS_ANALYZE_LEVEL              551
#define ZK_IPARAM_IIS_TOPOPT                     552
#define ZK_IPARAM_IIS_REOPT                      553
#define ZK_IPARAM_IIS_USE_SFILTER                554
#define ZK_IPARAM_IIS_PRINT_LEVEL                555
#define ZK_IPARAM_IIS_INFEAS_NORM                556
#define ZK_IPARAM_IIS_ITER_LIMIT                 557
#define ZK_DPARAM_IIS_ITER_LIMIT                 558
#define ZK_IPARAM_IIS_TIME_LIMIT                 559
#define ZK_IPARAM_IIS_METHOD                     560
#define ZK_IPARAM_IIS_USE_EFILTER                561
#define ZK_IPARAM_IIS_USE_GOP                    562
#define ZK_IPARAM_SINFO_ALTFMT                   590
#define ZK_IPARAM_STOC_NSAMPLE_SPAR              600
#define ZK_IPARAM_STOC_NSAMPLE_STAGE             601
#define ZK_IPARAM_STOC_RG_SEED                   602
#define ZK_IPARAM_STOC_METHOD                    603
#define ZK_IPARAM_STOC_REOPT                     604
#define ZK_IPARAM_STOC_TOPOPT                    605
#define ZK_IPARAM_STOC_ITER_LIM                  606
#define ZK_IPARAM_STOC_PRINT_LEVEL               607
#define ZK_IPARAM_STOC_DETEQ_TYPE                608
#define ZK_IPARAM_STOC_CALC_EVPI                 609
#define ZK_IPARAM_STOC_SAMP_CONT_ONLY            611
#define ZK_IPARAM_STOC_MAX_NUMSCENS              613
#define ZK_IPARAM_STOC_SHARE_BEGSTAGE            614
#define ZK_IPARAM_STOC_NODELP_PRELEVEL           615
#define ZK_DPARAM_STOC_TIME_LIM                  616
#define ZK_DPARAM_STOC_RELOPTTOL                 617
#define ZK_DPARAM_STOC_ABSOPTTOL                 618
#define ZK_IPARAM_STOC_DEBUG_MASK                619
#define ZK_IPARAM_STOC_VARCONTROL_METHOD         620
#define ZK_IPARAM_STOC_CORRELATION_TYPE          621
#define ZK_IPARAM_STOC_WSBAS                     622
#define ZK_IPARAM_STOC_ALD_OUTER_ITER_LIM        623
#define ZK_IPARAM_STOC_ALD_INNER_ITER_LIM        624
#define ZK_DPARAM_STOC_ALD_DUAL_FEASTOL          625
#define ZK_DPARAM_STOC_ALD_PRIMAL_FEASTOL        626
#define ZK_DPARAM_STOC_ALD_DUAL_STEPLEN          627
#define ZK_DPARAM_STOC_ALD_PRIMAL_STEPLEN        628
#define ZK_IPARAM_CORE_ORDER_BY_STAGE            629
#define ZK_IPARAM_STOC_MAP_MPI2LP                632
#define ZK_IPARAM_STOC_AUTOAGGR                  633
#define ZK_IPARAM_STOC_BENCHMARK_SCEN            634
#define ZK_DPARAM_STOC_INFBND                    635
#define ZK_IPARAM_STOC_ADD_MPI                   636
#define ZK_IPARAM_STOC_ELIM_FXVAR                637
#define ZK_DPARAM_STOC_SBD_OBJCUTVAL             638
#define ZK_IPARAM_STOC_SBD_OBJCUTFLAG            639
#define ZK_IPARAM_STOC_SBD_NUMCANDID             640
#define ZK_DPARAM_STOC_BIGM                      641
#define ZK_IPARAM_STOC_NAMEDATA_LEVEL            642
#define ZK_IPARAM_VER_MAJOR                      990
#define ZK_IPARAM_VER_MINOR                      991
#define ZK_IPARAM_VER_BUILD                      992
#define ZK_IPARAM_VER_REVISION                   993
#define ZK_DPARAM_LP_MIN_FEASTOL                 4060
#define ZK_DPARAM_LP_MAX_FEASTOL                 4061
#define ZK_DPARAM_LP_MIN_OPTTOL                  4062
#define ZK_DPARAM_LP_MAX_OPTTOL                  4063
#define ZK_DPARAM_LP_AIJ_ZEROTOL                 4066
#define ZK_DPARAM_LP_PIV_ZEROTOL                 4067
#define ZK_DPARAM_LP_PIV_BIGTOL                  4068
#define ZK_DPARAM_LP_BIGM                        4069
#define ZK_DPARAM_LP_BNDINF                      4070
#define ZK_DPARAM_LP_INFINITY                    4071
#define ZK_IPARAM_LP_PPARTIAL                    4072
#define ZK_IPARAM_LP_DRATIO                      4074
#define ZK_IPARAM_LP_RATRANGE                    4076
#define ZK_IPARAM_LP_DPSWITCH                    4077
#define ZK_IPARAM_LP_PALLOC                      4078
#define ZK_IPARAM_LP_PRTFG                       4079
#define ZK_IPARAM_LP_OPRFREE                     4080
#define ZK_IPARAM_LU_NUM_CANDITS                 4800
#define ZK_IPARAM_LU_MAX_UPDATES                 4801
#define ZK_IPARAM_LU_PRINT_LEVEL                 4802
#define ZK_IPARAM_LU_UPDATE_TYPE                 4803
#define ZK_IPARAM_LU_USE_PIVCOL                  4804
#define ZK_IPARAM_LU_PIVMOD                      4806
#define ZK_DPARAM_LU_EPS_DIAG                    4900
#define ZK_DPARAM_LU_EPS_NONZ                    4901
#define ZK_DPARAM_LU_EPS_PIVABS                  4902
#define ZK_DPARAM_LU_EPS_PIVREL                  4903
#define ZK_DPARAM_LU_INI_RCOND                   4904
#define ZK_DPARAM_LU_SPVTOL_UPDATE               4905
#define ZK_DPARAM_LU_SPVTOL_FTRAN                4906
#define ZK_DPARAM_LU_SPVTOL_BTRAN                4907

/* One record of the list of public parameters (the ones parameter files carry): the id, the
 * name, a one-line description or NULL, and the value size: 4 for an int, 8 for a double. A
 * list ends with a record whose id is 0 and whose name is NULL. */
typedef struct ParamDescriptor {
  int id;
  const char *name;
  const char *description;
  int size;
} ParamDescriptor;

/* Copies the one-line description of parameter `id` into `text`, or "NULL" when the id is not a
 * public parameter or has no description; the buffer must hold 75 bytes. `handle` is an
 * environment or a model; it is only tested for presence. Returns 0, or ZKERR_NULL_POINTER
 * when `handle` or `text` is NULL. An unknown id is not an error. */
ZK_API int ZKgetParamDescription(void *handle, int id, char *text);

/* The range of values of an int parameter, bounds inclusive. Both outputs (each may be NULL)
 * are first set to 0; an id that is no int parameter then returns 0 with both at 0. Otherwise
 * ZKERR_NULL_POINTER without a handle (an environment or a model, only tested for presence),
 * ZKERR_INTERNAL_ERROR for a parameter without a reported range, else 0. The set operations
 * make their own checks, which differ from this range for a few parameters. */
ZK_API int ZKgetIntParameterRange(void *handle, int id, int *lo, int *hi);

/* The same for a double parameter, except that the outputs are written only when a range is
 * reported: an id that is no double parameter returns 0 and leaves them as they were. */
ZK_API int ZKgetDouParameterRange(void *handle, int id, double *lo, double *hi);
/* ---- Environments and models ------------------------------------------------------------ */

/* An environment (SolverEnv) is the root object a program creates first; it holds the
 * parameter defaults for new models, the error texts and the list of its models. A model
 * (SolverModel) holds one optimization model with its data, parameters, solutions and solver
 * work; it belongs to the environment it was created in and becomes invalid when that is
 * deleted. */

/* A log routine: receives one report line `text` of the model or environment `handle`, with the
 * user data given when it was installed. For a model, what it returns is passed back to the
 * solver that reported the line. */
typedef int (*LogCallback)(void *handle, const char *text, void *user_data);

/* An exit routine for fatal errors of the barrier library: (the data given with it, source file
 * text, line number, message text). */
typedef void (*ExitCallback)(void *data, const char *file, int line, const char *message);

/* Creates an environment. `error` (mandatory; without it nothing is created and NULL returned)
 * receives 0 or 2001 (out of memory, nothing is left allocated). The texts and the number do
 * not change the environment built and may be NULL. Returns the environment or NULL. */
ZK_API SolverEnv *ZKcreateEnvProdCode(int *error, const char *text, const char *text2,
                                      float *number);
/* The same environment as ZKcreateEnvProdCode builds. */
ZK_API SolverEnv *ZKcreateEnv(int *error, const char *text);
/* Releases the solver work of every model of *env, deletes the models newest first, then the
 * environment, and sets *env to NULL. Returns 0; 2010 when `env` or *env is NULL (nothing
 * changes); or the first error of a model deletion (the environment and the models not yet
 * deleted then stay). */
ZK_API int ZKdeleteEnv(SolverEnv **env);
/* Stores the routine (NULL clears it) called with `data` on a fatal error of the barrier
 * library, and hands it on to an installed external LP solver. Returns 0, or 2010 for a NULL
 * environment. */
ZK_API int ZKsetEnvExitFunc(SolverEnv *env, ExitCallback routine, void *data);

/* ---- External LP solver ------------------------------------------------------------------ */

/* The routine table through which an environment hands LP work to an installed external
 * solver; the environment owns its copy once installed. Every slot may be NULL. The
 * modification slots are called after the model itself was changed, with the model's task of
 * the solver, and are expected to apply the same change to the task; their result becomes the
 * modifier's result. A modifier whose slot is NULL deletes the task instead (the solver builds
 * it anew when it next solves). */
typedef struct ExternalSolverTable {
  /* Called by ZKdeleteEnv, or when another table replaces this one, with the address of
   * `user_data` before the table is freed. */
  void (*release)(void **user_data);
  /* Deletes the task in *task and stores NULL there; reached when a model's solver memory is
   * released or the model is cleared. */
  void (*delete_task)(void **task, struct ExternalSolverTable *table);
  int (*modify_lower)(SolverModel *model, void *task, int count, const int *cols,
                      const double *values);
  int (*modify_upper)(SolverModel *model, void *task, int count, const int *cols,
                      const double *values);
  int (*modify_rhs)(SolverModel *model, void *task, int count, const int *rows,
                    const double *values);
  /* `values` NULL: the entries of the listed rows are set to zero. */
  int (*modify_column)(SolverModel *model, void *task, int col, int count, const int *rows,
                       const double *values);
  int (*delete_column_entries)(SolverModel *model, void *task, int col, int count,
                               const int *rows);
  int (*modify_objective)(SolverModel *model, void *task, int count, const int *cols,
                          const double *values);
  int (*modify_obj_constant)(SolverModel *model, void *task, double constant);
  int (*modify_con_types)(SolverModel *model, void *task, int count, const int *rows,
                          const char *types);
  int (*add_constraints)(SolverModel *model, void *task, int count, const char *types,
                         const int *row_begins, const double *values, const int *cols,
                         const double *rhs);
  int (*add_variables)(SolverModel *model, void *task, int count, const int *col_begins,
                       const int *col_lens, const double *values, const int *rows,
                       const double *costs, const double *lower, const double *upper);
  int (*delete_constraints)(SolverModel *model, void *task, int count, const int *rows);
  int (*delete_variables)(SolverModel *model, void *task, int count, const int *cols);
  /* Installs a basis the library accepted; the model's row count is the basis row count for
   * the call. Its result becomes the basis loader's result. */
  int (*load_basis)(SolverModel *model, void *task, const int *col_status, const int *row_status);
  /* Hand on a model-level solver parameter before the model stores it; results are not used. */
  int (*set_int_param)(SolverModel *model, void *task, int id, int value);
  int (*set_dou_param)(SolverModel *model, void *task, int id, double value);
  /* Answers a progress query (objective values, infeasibilities, simplex iterations) of a
   * running solve. */
  int (*get_info)(SolverModel *model, void *task, int item, void *result);
  /* Hands on the environment's exit routine; its result is ignored. */
  int (*set_exit)(SolverEnv *env, void *user_data, ExitCallback routine, void *data);
  void *user_data;
} ExternalSolverTable;

/* Installs a copy of the routine slots of `slots` (its `user_data` field is not read) with
 * `user_data` as the external LP solver of `env`. A table installed before is replaced: the
 * tasks the models hold of it are deleted through it, then it is released. When the environment
 * holds an exit routine, it is handed on through the new table's exit slot. No external solver
 * is installed by default. Returns 0; 2010 when `env` or `slots` is NULL; 2001 when out of
 * memory (the old table then stays). */
ZK_API int ZKinstalExternalSolver(SolverEnv *env, void *user_data,
                                  const ExternalSolverTable *slots);

/* Creates a model in `env` with private copies of the environment's parameter values; the
 * model starts with status 13 (no data) and minimizes. `error` (mandatory; without it nothing
 * is created) receives 0, 2010 (no environment) or 2001 (out of memory, nothing created).
 * Returns the model or NULL. Models of one environment may be created and deleted from several
 * threads at once. */
ZK_API SolverModel *ZKcreateModel(SolverEnv *env, int *error);
/* Deletes *model with everything it owns and sets *model to NULL. Returns 0, also when `model`
 * or *model is NULL; 2015 when the model is not listed in its environment (nothing is freed). */
ZK_API int ZKdeleteModel(SolverModel **model);

/* Release of a model's derived data; the model data stay. Each does nothing for NULL and
 * nothing when there is nothing to release, so calling it twice is harmless.
 * ZKfreeSolverMemory: warm-start records, presolve record, child working model (deleted and
 * unlisted), barrier and external solver tasks, row-wise matrix copies, the constraint-name
 * table. ZKfreeSolutionMemory, ZKfreeMIPSolutionMemory, ZKfreeGOPSolutionMemory: the
 * continuous, integer and global solutions. ZKfreeHashMemory: the name lookup tables, which are
 * built again on the next lookup by name. */
ZK_API void ZKfreeSolverMemory(SolverModel *model);
ZK_API void ZKfreeSolutionMemory(SolverModel *model);
ZK_API void ZKfreeMIPSolutionMemory(SolverModel *model);
ZK_API void ZKfreeGOPSolutionMemory(SolverModel *model);
ZK_API void ZKfreeHashMemory(SolverModel *model);
/* Frees the model's title, vector names and row, column, cone and stage names; counts, name
 * tables and all other data stay. Returns 0, or 2010 for a NULL model. */
ZK_API int ZKfreeNameData(SolverModel *model);

/* ---- Log routines and Java handles ------------------------------------------------------ */

/* Installs `routine` (NULL removes it) as the model's log routine, called with (model, line,
 * `user_data`) for every report line of the model. Returns 0, or 2010 for a NULL model. */
ZK_API int ZKsetModelLogfunc(SolverModel *model, LogCallback routine, void *user_data);
/* Installs the environment's log routine, called with (environment, line, `user_data`).
 * Returns 0, or 2010 for a NULL environment. */
ZK_API int ZKsetEnvLogfunc(SolverEnv *env, LogCallback routine, void *user_data);
/* Stores *handle at `index` (0 to 99) of the environment's table of kind 0, 1 or 2; other
 * kinds store nothing. Returns 2010 for a NULL environment, 0 without storing for a NULL
 * `handle`, 2012 for an index out of range, else 0. */
ZK_API int ZKsetJavaHandle(SolverEnv *env, int kind, int index, void **handle);
/* Writes the handle stored at `index` of table `kind` (NULL if none) to *handle; other kinds
 * leave *handle alone. The same checks and results as ZKsetJavaHandle. */
ZK_API int ZKgetJavaHandle(SolverEnv *env, int kind, int index, void **handle);
/* Stores the twelve handles the arguments point to (a NULL argument leaves its slot) in the
 * record of the model's root (its parent when it has one). Returns 0, 2010 for a NULL model or
 * 2001. */
ZK_API int ZKsetModelJavaHandles(SolverModel *model, void **h1, void **h2, void **h3, void **h4,
                                 void **h5, void **h6, void **h7, void **h8, void **h9,
                                 void **h10, void **h11, void **h12);
/* Writes the root model's twelve handles through the arguments that are not NULL. Returns 0,
 * 2010 for a NULL model, or 2009 when no handles were ever set. */
ZK_API int ZKgetModelJavaHandles(SolverModel *model, void **h1, void **h2, void **h3, void **h4,
                                 void **h5, void **h6, void **h7, void **h8, void **h9,
                                 void **h10, void **h11, void **h12);

/* Model parameters. A model works on its own copies of the parameter values, taken from its
 * environment when it was created; a set never reaches the environment or other models, but a
 * working model a solve derived from this one follows it.
 *
 * ZKsetModelParameter and ZKgetModelParameter pass the value through a pointer to an int or a
 * double, by the id's kind. The set returns 0; ZKERR_NULL_POINTER without model or value;
 * ZKERR_PARAMETER_NOT_SETTABLE for an id it does not know (environment-only, read-only and
 * stochastic ids among them); ZKERR_NOT_SUPPORTED for ids 4073 and 4075; ZKERR_BAD_OBJECTIVE_SENSE
 * for a sense other than 1 or -1; ZKERR_PARAMETER_OUT_OF_RANGE for any other refused value.
 * A refused set changes nothing. Some values are normalised (a negative time limit is stored as
 * -1); `value` is only read. The simplex holds the tolerances ZK_DPARAM_SOLVER_FEASTOL and
 * ZK_DPARAM_SOLVER_OPTTOL inside 1e-11 .. 1e-4 when it runs; the stored values stay as set.
 * The get returns 0, ZKERR_NULL_POINTER, ZKERR_INFO_NOT_AVAILABLE for an id it
 * does not know (or ZK_DPARAM_MIP_CUTOFFOBJ while no cut-off objective is set) or
 * ZKERR_NOT_SUPPORTED. An integer view of a value stored as a double (an iteration or time
 * limit) is truncated; a negative limit reads as -1 or 2147483647 ("none").
 *
 * The typed forms check the id's kind first (ZKERR_PARAMETER_OUT_OF_RANGE for the other kind)
 * and also reach the stochastic parameters (ids 600 to 642). */
ZK_API int ZKsetModelParameter(SolverModel *model, int id, void *value);
ZK_API int ZKgetModelParameter(SolverModel *model, int id, void *value);
ZK_API int ZKsetModelIntParameter(SolverModel *model, int id, int value);
ZK_API int ZKsetModelDouParameter(SolverModel *model, int id, double value);
ZK_API int ZKgetModelIntParameter(SolverModel *model, int id, int *value);
ZK_API int ZKgetModelDouParameter(SolverModel *model, int id, double *value);

/* The stochastic-programming parameters (ids 600 to 642, and 43 which is also the name-data
 * level 642), kept in the model's stochastic data, which these make when the model has none.
 * The generic pair passes an int, a double or, for ids 630 and 631 (the formats of default node
 * and scenario names; the getter's buffer holds 255 characters), a text by the id's kind; the
 * typed forms refuse an id of the other kind with ZKERR_PARAMETER_OUT_OF_RANGE. A value the id
 * does not accept is refused with ZKERR_PARAMETER_OUT_OF_RANGE and changes nothing; a name
 * format must hold exactly one conversion of the index (%d or %i, an optional 0 or - flag and a
 * width), no other, and at most 254 characters. ZK_IPARAM_STOC_DEBUG_MASK (619) is a general
 * parameter: refused here (the getters answer ZKERR_INFO_NOT_AVAILABLE). The integer setter also
 * sets the sampled copy of the stochastic data when one exists; the other setters do not.
 * Returns 0, ZKERR_NULL_POINTER without model or value, or ZKERR_OUT_OF_MEMORY. */
ZK_API int ZKsetModelStocParameter(SolverModel *model, int id, void *value);
ZK_API int ZKgetModelStocParameter(SolverModel *model, int id, void *value);
ZK_API int ZKsetModelStocIntParameter(SolverModel *model, int id, int value);
ZK_API int ZKgetModelStocIntParameter(SolverModel *model, int id, int *value);
ZK_API int ZKsetModelStocDouParameter(SolverModel *model, int id, double value);
ZK_API int ZKgetModelStocDouParameter(SolverModel *model, int id, double *value);

/* Environment parameters: the defaults of models created later (and the environment-only ids
 * 701 to 707). The same codes as the model operations; ids that exist only in a model (the
 * objective sense, the cut-off value and others) are unknown here, and the typed forms refuse
 * stochastic ids with ZKERR_PARAMETER_OUT_OF_RANGE. */
ZK_API int ZKsetEnvParameter(SolverEnv *env, int id, void *value);
ZK_API int ZKgetEnvParameter(SolverEnv *env, int id, void *value);
ZK_API int ZKsetEnvIntParameter(SolverEnv *env, int id, int value);
ZK_API int ZKsetEnvDouParameter(SolverEnv *env, int id, double value);
ZK_API int ZKgetEnvIntParameter(SolverEnv *env, int id, int *value);
ZK_API int ZKgetEnvDouParameter(SolverEnv *env, int id, double *value);

/* Writes every public parameter of the model (one "name = value" line each, the name padded to
 * 42 characters) to `file_name`, and the same names and values as two comma-separated rows to
 * the companion file: `file_name` up to the last "." of its last path component followed by
 * "_param.csv" (run.par gives run._param.csv, settings gives settings_param.csv). A value that
 * cannot be read has no line (ZK_DPARAM_MIP_CUTOFFOBJ while no cut-off objective is set).
 * Returns ZKERR_NULL_POINTER, ZKERR_CANNOT_OPEN_FILE when a file cannot be created or written,
 * ZKERR_OUT_OF_MEMORY, else the result of reading the last parameter (normally 0). */
ZK_API int ZKwriteModelParameter(SolverModel *model, const char *file_name);

/* Loads a parameter file into a model or an environment: every public parameter named by a
 * "name = value" line is set through the typed set operations (the first line for a name wins;
 * other lines are ignored). Lines are logged through the log routine when one is installed.
 * Returns ZKERR_NULL_POINTER without handle or file name, else the result of the last set made
 * (0 when the file sets nothing or cannot be opened). */
ZK_API int ZKreadModelParameter(SolverModel *model, const char *file_name);
ZK_API int ZKreadEnvParameter(SolverEnv *env, const char *file_name);

/* The loaders behind them, for a list of `count` descriptors (NULL file name: "zunka.par").
 * A descriptor whose size is neither 4 nor 8 stops the load with ZKERR_INDEX_OUT_OF_RANGE; one
 * without a name is skipped. */
ZK_API int ZKloadModelParameter(SolverModel *model, const char *file_name, int count,
                                const ParamDescriptor *table);
ZK_API int ZKloadEnvParameter(SolverEnv *env, const char *file_name, int count,
                              const ParamDescriptor *table);

/* ---- Loading linear data ----------------------------------------------------------------- */

/* Loads the linear model into an empty model: m constraints, n variables, the objective sense
 * (1 minimize, -1 maximize) and constant, n costs, m right-hand sides, m row types ('E', 'G',
 * 'L' or 'N'), and the matrix column-wise: column j owns the slots begins[j] .. begins[j] +
 * lengths[j] - 1 of `values` and `rows` (without `lengths`, up to begins[j+1] - 1), nnz entries
 * in all. Entries of one row repeated in a column are summed into the first of them. Lower
 * bounds default to 0 and are stored no lower than -1e30; upper bounds default to 1e30 and are
 * stored no higher. `costs` may be NULL when n is 0, `rhs` and `types` when m is 0, `values`
 * and `rows` when nnz is 0; `begins` is mandatory. Returns 0; 2030 when the model already holds
 * rows or columns (nothing changes); otherwise every refusal leaves the model empty (status 13)
 * with its parameters kept: 2010 for a missing array, 2012 for a negative m or n or a row index
 * outside 0..m-1, 2053 for a total of entries that disagrees with nnz, 2007 for a bad sense,
 * 2004 for a bad row type, 2050 for a bad column length, 2048 for begins that are negative or
 * decrease, 2001 when out of memory. */
ZK_API int ZKloadLPData(SolverModel *model, int m, int n, int sense, double constant,
                        const double *costs, const double *rhs, const char *types, int nnz,
                        const int *begins, const int *lengths, const double *values,
                        const int *rows, const double *lower, const double *upper);
/* Loads the variable types: n letters 'C' continuous, 'B' binary (its bounds are clipped to
 * 0..1) or 'I' integer; NULL makes every variable continuous. The integer solution is dropped.
 * Returns 0, 2010, 2041 for another letter, 2047 for a binary whose bounds exclude both 0 and 1,
 * or 2001; a refused call changes no bound and leaves every variable continuous. */
ZK_API int ZKloadVarType(SolverModel *model, const char *types);
/* Loads names: the title and the objective, right-hand side, range and bound vector names,
 * then m constraint names, n variable names and one name per cone. A NULL argument leaves
 * those names as they are; row, column and cone names are taken only when the model has rows,
 * columns or cones. Returns 0, 2010 (also a NULL entry in a names array taken, refused before
 * any change) or 2001 (the names stored before the failure stay). */
ZK_API int ZKloadNameData(SolverModel *model, const char *title, const char *obj_name,
                          const char *rhs_name, const char *range_name, const char *bound_name,
                          char **row_names, char **col_names, char **cone_names);

/* ---- Changing models -------------------------------------------------------------------- */

/* The exports below change a loaded model in place. Each checks every index and value of a call
 * before its first change, so a refused call leaves the model as it was (where a description
 * says otherwise, it says so). They keep whatever solve state stays valid: bound, right-hand
 * side, objective and row-type changes are written into the simplex work of the last solve, and
 * added rows, added columns, deleted rows whose slacks were basic and deleted nonbasic columns
 * keep the stored basis, so that the next ZKoptimize starts warm; anything else is dropped.
 * Every change marks the stored solutions as of data changed since (status 14 and its
 * companions), drops what was derived from the old data and tells an installed external LP
 * solver's task (whose result is then returned, after the model was changed completely). */

/* Appends `count` rows: types ('E', 'G', 'L', 'N'; NULL: all 'E'), names (NULL: none; rows of a
 * model with names get the empty name), the rows' entries (row k owns positions
 * row_begins[k] .. row_begins[k+1] - 1 of `values` and `cols`; NULL row_begins: rows without
 * entries) and right-hand sides (NULL: 0). A usable basis stays, the new rows' slacks basic.
 * Returns 0, 2010 (no model, row_begins without values or columns, or a NULL entry in names),
 * 2004 (a bad type), 2048 (row begins that are negative or decrease), 2012 (a column outside
 * 0..n-1), 2032 (a column twice in one new row), 2047 (a NaN value), 2001. */
ZK_API int ZKaddConstraints(SolverModel *model, int count, const char *types, char **names,
                            const int *row_begins, const double *values, const int *cols,
                            const double *rhs);
/* Appends `count` columns: types ('C', 'I', 'B'; NULL: none given), names, the columns' entries
 * (column k owns positions col_begins[k] .. col_begins[k] + col_lens[k] - 1 of `values` and
 * `rows`, without lengths up to col_begins[k+1] - 1; NULL col_begins: no entries), costs (NULL:
 * 0), lower bounds (NULL: 0) and upper bounds (NULL: 1e31), stored as given (a binary column's
 * brought into [0, 1], as a file marking it binary gives them back). A usable basis
 * stays, the new columns nonbasic at a bound. Returns 0, 2010 (also a NULL entry in names),
 * 2024 (a bad type), 2047 (a binary column with a lower bound above 1 or an upper bound below
 * 0; or a NaN value), 2048 or 2050 (bad begins or lengths), 2012 (a row outside 0..m-1), 2032
 * (a row twice in one new column), 2001. */
ZK_API int ZKaddVariables(SolverModel *model, int count, const char *types, char **names,
                          const int *col_begins, const int *col_lens, const double *values,
                          const int *rows, const double *costs, const double *lower,
                          const double *upper);
/* Deletes the listed rows; later rows move down. The basis stays unless a deleted row's slack
 * was nonbasic; an optimal integer solution becomes feasible (status 5). Returns 0, 2010, 2012
 * (a row outside 0..m-1), 2032 (a row listed twice), 2001. */
ZK_API int ZKdeleteConstraints(SolverModel *model, int count, const int *rows);
/* Deletes the listed columns (indices out of range and repeats are skipped); later columns move
 * down. Columns that enter the nonlinear parts of a model loaded as instruction lists stay. The
 * basis stays unless a deleted column was basic. Returns 0, 2010, 2001, or an error of the
 * instruction-list rewrite. */
ZK_API int ZKdeleteVariables(SolverModel *model, int count, const int *cols);
/* Deletes the listed cones (indices out of range and repeats are ignored); later cones move
 * down with their names. Returns 0, 2010, 2001, or the result of the model's quadratic and
 * conic statistics report. */
ZK_API int ZKdeleteCones(SolverModel *model, int count, const int *cones);
/* Deletes the listed special ordered and cardinality sets, in the same way. Returns 0, 2010,
 * 2001, or the result of the set statistics report. */
ZK_API int ZKdeleteSETS(SolverModel *model, int count, const int *sets);
/* Closes the free room between the columns of the coefficient matrix (the room after the last
 * column stays allocated), frees the row-wise copies of the matrix and cuts the per-row arrays
 * down to the model's rows. The model's data do not change. Returns 0, 2010 or 2001. */
ZK_API int ZKcompressModel(SolverModel *model);
/* Sets the room of the model's arrays for columns, rows, quadratic blocks, nonzeros, quadratic
 * terms and nonlinear positions (in this order of arguments); a negative size leaves that room
 * alone, and no room falls below what is in use. Returns 0, 2010 or 2001 (the room set so far
 * stays). */
ZK_API int ZKsetProbAllocSizes(SolverModel *model, int num_cols, int num_rows, int num_qc_blocks,
                               int num_nz, int num_qc_nz, int num_nlp_nz);
/* Makes every column j hold at least extra[j] free coefficient slots (n entries), so that later
 * insertions into it move no other column. The model's data do not change. Returns 0, 2010 or
 * 2001. */
ZK_API int ZKaddEmptySpacesAcolumns(SolverModel *model, const int *extra);

/* New lower (upper) bounds of the listed columns, stored no lower than -1e30 (no higher than
 * 1e30) and, for a binary column, within [0, 1]; an instruction-list model's variable table
 * receives them as given. The nonbasic
 * statuses of the stored basis move to the bounds that still exist. A call whose values all
 * equal the current bounds changes nothing. Returns 0, 2010, 2012 (a column outside 0..n-1),
 * 2047 (a semicontinuous column, a NaN value, or a binary column's lower bound above 1 or upper
 * bound below 0). */
ZK_API int ZKmodifyLowerBounds(SolverModel *model, int count, const int *cols,
                               const double *values);
ZK_API int ZKmodifyUpperBounds(SolverModel *model, int count, const int *cols,
                               const double *values);
/* New right-hand sides of the listed rows. Returns 0, 2010, 2012, 2047 (a NaN value). */
ZK_API int ZKmodifyRHS(SolverModel *model, int count, const int *rows, const double *values);
/* New objective coefficients of the listed columns (a count of 0 still marks the solutions as
 * changed). Returns 0, 2010, 2012, 2047 (a NaN value). */
ZK_API int ZKmodifyObjective(SolverModel *model, int count, const int *cols, const double *values);
/* A new objective constant: the objective values of the stored solutions move with it and no
 * status changes. Returns 0, 2010 or 2047 (a constant that is not a finite number). */
ZK_API int ZKmodifyObjConstant(SolverModel *model, double constant);
/* New types ('E', 'G', 'L', 'N') of the listed rows. Returns 0, 2010, 2012, 2024. */
ZK_API int ZKmodifyConstraintType(SolverModel *model, int count, const int *rows,
                                  const char *types);
/* New types ('C', 'I', 'B') of the listed columns; a binary column's bounds are brought into
 * [0, 1] (outside a MIP search). Returns 0, 2010, 2012, 2024, 2047 (a binary column whose
 * bounds do not contain [0, 1]), 2001, or an error of the bound changes (the entries before it
 * then stay changed). */
ZK_API int ZKmodifyVariableType(SolverModel *model, int count, const int *cols, const char *types);
/* Sets the coefficients of column `col` in the listed rows (values NULL: 0, kept as entries),
 * inserting the rows the column lacks in ascending row order. Returns 0, 2010, 2012, 2032 (a
 * row the column lacks listed twice), 2047 (a NaN value), 2001 (the model unchanged). */
ZK_API int ZKmodifyAj(SolverModel *model, int col, int count, const int *rows,
                      const double *values);
/* Removes the entries of column `col` in the listed rows (rows the column lacks and repeats are
 * ignored). Returns 0, 2010, 2012, 2001. */
ZK_API int ZKdeleteAj(SolverModel *model, int col, int count, const int *rows);

/* The m range values of the rows as a model file gave them (0 where none was given) into
 * `ranges` (may be NULL). Returns 0, 2010, or 2009 while no data is loaded, queries are refused
 * or the model holds no range values. */
ZK_API int ZKgetRangeData(SolverModel *model, double *ranges);

/* ---- Quadratic, conic, set, semicontinuous and nonlinear data ---------------------------- */

/* Structures loaded after the linear data. Quadratic terms, cones and a nonlinear structure
 * exclude one another: a model holds at most one of the three kinds (2030 otherwise); sets and
 * semicontinuous variables combine with all. A refused load changes nothing. A successful load
 * marks the continuous solution as belonging to changed data, drops the integer solution
 * (outside a MIP search) and the solver work, and refreshes the statistics, whose result it
 * returns. A negative count gives 2050. */

/* Quadratic terms: term k adds values[k] x[cols1[k]] x[cols2[k]] to row rows[k] (-1 the
 * objective). Terms repeated for one row and column pair, in either column order, become one
 * term with the mean of their values; terms with value 0 are dropped. The terms replace those
 * loaded before. ZK_IPARAM_NLP_CONVEX becomes 0 when a term lies in an equality row, else 1.
 * count 0 returns 0 at once. Returns 0; 2010; 2030 (cones or a nonlinear structure loaded);
 * 2052 (a row outside -1..m-1, whatever the value); 2049 (a column outside 0..n-1); 2047 (a NaN
 * or infinite value); 2001. */
ZK_API int ZKloadQCData(SolverModel *model, int count, const int *rows, const int *cols1,
                        const int *cols2, const double *values);
/* Cones: cone i has type types[i] ('Q' quadratic, at least one member; 'R' rotated, at least
 * two) and the member columns cols[begins[i]] .. cols[begins[i+1] - 1]. A column belongs to one
 * cone at most. The cones replace those loaded before, whose names are dropped. cones 0 returns
 * 0 at once. Returns 0; 2010; 2030 (quadratic terms or a nonlinear structure loaded); 2004 (a
 * bad type); 2050 (too few members); 2048 (a negative first begin); 2049 (a column outside
 * 0..n-1, in two cones or twice in one); 2001. */
ZK_API int ZKloadConeData(SolverModel *model, int cones, const char *types, const int *begins,
                          const int *cols);

/* Sets: set i has type types[i] (the byte value 1, 2 or 3 for a special ordered set of that
 * type, needing 1, 2 and 1 members at least; 4 for a cardinality set, any number of members,
 * whose bound card[i] must be 0 or more; card may be NULL without type-4 sets) and the member
 * columns cols[begins[i]] .. cols[begins[i+1] - 1], each once. Sets are loaded once: with sets
 * loaded the call returns 2030 (the modifiers below change them). sets 0 returns 0 at once.
 * Returns 0; 2010 (also a type-4 set without card); 2004 (a bad type); 2050 (too few members);
 * 2047 (a negative cardinality); 2048 (a negative first begin); 2049 (a column outside 0..n-1
 * or twice in one set); 2001. */
ZK_API int ZKloadSETSData(SolverModel *model, int sets, const char *types, const int *card,
                          const int *begins, const int *cols);
/* Semicontinuous variables: column cols[i] is 0 or lies between its activation lower bound
 * lower[i] and upper[i]. The activation bound is kept aside; the column's bounds become 0 and
 * upper[i] (through ZKmodifyLowerBounds and ZKmodifyUpperBounds). Loaded once: 2030 when
 * semicontinuous variables exist. count 0 returns 0 at once. Returns 0; 2010; 2049 (a column
 * outside 0..n-1); 2032 (a column listed twice); 2047 (a negative or NaN activation or upper
 * bound); 2001; or the result of the bound changes (the variables are then stored). */
ZK_API int ZKloadSemiContData(SolverModel *model, int count, const int *cols, const double *lower,
                              const double *upper);

/* Quadratic terms, block after block (rows in the order their blocks were loaded or added),
 * each output qc_nz values (ZKgetDimensions). Returns 0, 2010, 2009 (no data; a callback
 * forbids queries) or 2015 (the blocks disagree with the term count). */
ZK_API int ZKgetQCData(SolverModel *model, int *rows, int *cols1, int *cols2, double *values);
/* The terms of one row (-1 the objective): their count (0 for a row without terms, also for a
 * row outside the model), first columns, second columns and values. Returns 0, 2010 or 2009. */
ZK_API int ZKgetQCDatai(SolverModel *model, int row, int *count, int *cols1, int *cols2,
                        double *values);
/* Classifies the quadratic terms of each of the n rows rows[k] (-1 the objective) into
 * codes[k]: 0 no terms, 1 indefinite, 2 positive definite (convex), 3 negative definite
 * (concave), 4 positive semidefinite and singular (convex), 5 negative semidefinite and singular
 * (concave). A term (i, j, v) stands for the entries (i, j) and (j, i) of the row's symmetric
 * matrix. Returns 0; 2010; 2031 (no data loaded); 2012 (a row outside -1..m-1, nothing written);
 * 2001 (the codes of earlier rows stay). */
ZK_API int ZKcheckQterms(SolverModel *model, int n, const int *rows, int *codes);
/* One cone: its type letter, member count and member columns. Returns 0, 2010, 2009 or 2012
 * (no such cone). */
ZK_API int ZKgetConeDatai(SolverModel *model, int cone, char *type, int *count, int *cols);
/* The sets, answered in every state of the model: their number, their members in all, then
 * per set its type code (one byte), its limit (1 for type 1, the cardinality for type 4, 0
 * otherwise), its member count and its begin in `members`, where the members are packed set
 * after set (every begin is 0 when `members` is NULL; no closing begin is written). Returns 0
 * or 2010. */
ZK_API int ZKgetSETSData(SolverModel *model, int *num_sets, int *num_members, char *types,
                         int *limits, int *counts, int *begins, int *members);
/* One set, answered in every state: type code, limit, member count and members. Returns 0,
 * 2010 or 2012 (no such set). */
ZK_API int ZKgetSETSDatai(SolverModel *model, int set, char *type, int *limit, int *count,
                          int *members);
/* The semicontinuous variables, answered in every state: their count, columns, activation
 * lower bounds and upper bounds (the columns' current upper bounds). Returns 0 or 2010. */
ZK_API int ZKgetSemiContData(SolverModel *model, int *count, int *cols, double *lower,
                             double *upper);
/* The nonlinear structure: per column its begin (n + 1 begins) and count, the rows and
 * coefficients of the nonlinear entries column after column (nlp_nz of each, ZKgetDimensions),
 * the number of nonlinear objective columns, those columns ascending with their cost
 * coefficients (written only with the columns), and per row a flag, 1 for a row with nonlinear
 * entries. Returns 0, 2010 or 2009. */
ZK_API int ZKgetNLPData(SolverModel *model, int *col_begin, int *col_count, double *values,
                        int *rows, int *obj_count, int *obj_cols, double *obj_values,
                        char *row_flags);
/* The nonlinear entries of one column: their count (mandatory), rows and coefficients. Returns
 * 0, 2010, 2009 or 2012. */
ZK_API int ZKgetNLPVariableDataj(SolverModel *model, int col, int *count, int *rows,
                                 double *values);
/* The nonlinear entries of one row: their count, columns (ascending) and coefficients. Returns
 * 0, 2010, 2009, 2012 or 2001. */
ZK_API int ZKgetNLPConstraintDatai(SolverModel *model, int row, int *count, int *cols,
                                   double *values);
/* The nonlinear objective columns: their count (mandatory), the columns ascending and their
 * cost coefficients. Returns 0, 2010 or 2009. */
ZK_API int ZKgetNLPObjectiveData(SolverModel *model, int *count, int *cols, double *values);

/* Changing quadratic terms, cones, sets and semicontinuous variables in place. Every index and
 * value of a call is checked before its first change, so a refused call changes nothing. */

/* Terms for rows that have none yet (the arguments of ZKloadQCData); on a model without terms
 * this is ZKloadQCData. The new rows' blocks follow the existing ones. A term in an equality row
 * sets ZK_IPARAM_NLP_CONVEX to 0. Returns 0; 2010; 2030; 2052; 2062 (the row, or the objective,
 * has terms already); 2049; 2047 (a NaN or infinite value); 2001; or the error of resizing the
 * continuous solution. */
ZK_API int ZKaddQCterms(SolverModel *model, int count, const int *rows, const int *cols1,
                        const int *cols2, const double *values);
/* Removes all terms of the listed rows (-1 the objective); rows without terms and repeats are
 * ignored. Returns 0, 2010, 2001, or the result of the statistics report. */
ZK_API int ZKdeleteQCterms(SolverModel *model, int count, const int *rows);
/* Appends cones (the arguments of ZKloadConeData) with their names (NULL: empty names, or no
 * names when the model keeps none). Returns 0; 2010 (also a NULL entry in names); 2030; 2004; 2050; 2048; 2049 (a column
 * outside 0..n-1 or in a cone already); 2001; or the error of resizing the continuous solution. */
ZK_API int ZKaddCones(SolverModel *model, int count, const char *types, char *const *names,
                      const int *begins, const int *cols);
/* Replaces the members of cone `index` by `count` columns. `type` ('Q' or 'R') gives the least
 * member count (1 or 2); the cone keeps its stored type, so a rotated cone keeps at least two
 * members whatever `type` says. Returns 0; 2010; 2049 (no such cone, or a column outside 0..n-1,
 * in another cone or listed twice); 2050 (too few members); 2004; 2001. */
ZK_API int ZKmodifyCone(SolverModel *model, char type, int index, int count, const int *cols);
/* Appends sets (the arguments of ZKloadSETSData; card may be NULL without type-4 sets, the new
 * sets' cardinalities being 0 when the model keeps cardinalities). A column may be a member of
 * sets added by several calls. Returns 0, 2010, 2004, 2050, 2047, 2048, 2049, 2001, or the
 * result of the statistics report. */
ZK_API int ZKaddSETS(SolverModel *model, int count, const char *types, const int *card,
                     const int *begins, const int *cols);
/* Replaces the members of set `index` by `count` columns. `type` (1 to 4) gives the least member
 * count; the set keeps its stored type. Returns 0; 2010; 2049 (no such set, or a column outside
 * 0..n-1); 2032 (a column listed twice); 2050; 2004; 2001; or the statistics report's result. */
ZK_API int ZKmodifySET(SolverModel *model, char type, int index, int count, const int *cols);
/* Makes the listed columns semicontinuous with the given activation lower bounds and upper
 * bounds (columns that are semicontinuous already take the new values). The model must hold
 * semicontinuous variables. Returns 0; 2010; 2049 (none held, or a column outside 0..n-1); 2047
 * (a negative or NaN activation or upper bound); 2001; the first error of the bound
 * changes; or the statistics report's result. */
ZK_API int ZKmodifySemiContVars(SolverModel *model, int count, const int *cols,
                                const double *lower, const double *upper);
/* Removes the semicontinuous variables at the listed positions of ZKgetSemiContData's list (not
 * column indices; positions out of range and repeats are ignored); they become ordinary columns
 * with their bounds as they are. Returns 0, 2010, 2001, or the statistics report's result. */
ZK_API int ZKdeleteSemiContVars(SolverModel *model, int count, const int *positions);

/* The structure of a nonlinear part whose values the caller's evaluation routines compute.
 * Column j's nonlinear entries are the counts[j] rows listed from rows[begins[j]] (each once),
 * with their coefficients from values[begins[j]] when values is given; every one of them is also
 * an entry of the matrix: a pair the matrix lacks is added with value 0 (in row order). The nobj
 * columns of obj_cols (each once; obj_cols may be NULL when nobj is 0) enter the objective
 * nonlinearly, with their cost coefficients from obj_values when given. The structure replaces
 * the one loaded before; ZK_IPARAM_NLP_CONVEX becomes 0. Returns 0; 2010; 2030 (quadratic terms
 * or cones loaded); 2012 (a row or objective column out of range); 2032 (a row listed twice for a
 * column, an objective column listed twice); 2050 (a negative count); 2048 (a negative begin);
 * 2001. A refused load changes nothing. */
ZK_API int ZKloadNLPData(SolverModel *model, const int *begins, const int *counts,
                         const double *values, const int *rows, int nobj, const int *obj_cols,
                         const double *obj_values);
/* Makes the listed rows (strictly ascending) of column `col` nonlinear entries: their matrix
 * coefficients are set to `values` (NULL: 0) through ZKmodifyAj, which adds the entries the
 * column lacks; rows that are nonlinear entries already stay so. Returns 0; 2010; 2030
 * (quadratic terms or cones loaded); 2012 (the column or a row out of range); 2032 (a row equal
 * to the one before); 2063 (a row below the one before); 2001; or an error of ZKmodifyAj. */
ZK_API int ZKaddNLPAj(SolverModel *model, int col, int count, const int *rows,
                      const double *values);
/* Makes every column j hold at least extra[j] free nonlinear positions (n entries), so that
 * later entries move no other column. The model's data do not change. Returns 0, 2010, 2001. */
ZK_API int ZKaddEmptySpacesNLPAcolumns(SolverModel *model, const int *extra);
/* Adds the listed columns (strictly ascending) to the nonlinear objective; with `values` given
 * every listed column's cost coefficient takes its value. Returns 0, 2010, 2030, 2012, 2032,
 * 2063 or 2001. */
ZK_API int ZKaddNLPobj(SolverModel *model, int count, const int *cols, const double *values);
/* Removes the listed columns from the nonlinear objective (others and repeats are ignored; the
 * cost coefficients stay). Nothing happens on a model with quadratic terms or cones. Returns 0,
 * 2010 or 2012 (a column outside 0..n-1, before any change). */
ZK_API int ZKdeleteNLPobj(SolverModel *model, int count, const int *cols);

/* ---- Model data queries ----------------------------------------------------------------- */

/* The queries copy into buffers the caller sizes by the model's dimensions; any output may be
 * NULL and is then skipped unless it is called mandatory. They return 0, 2010 for a NULL model
 * (or mandatory output), 2009 while the model holds no data or a callback forbids queries, and
 * 2012 for an index out of range. */

/* The whole linear model: sense, constant, n costs, m right-hand sides, m row types (no NUL),
 * the matrix packed column after column (n + 1 begins, n lengths, then the values and row
 * indices of the nonzeros), n lower and n upper bounds. The begins count entries only while
 * values or row indices are requested (all 0 otherwise). */
ZK_API int ZKgetLPData(SolverModel *model, int *sense, double *constant, double *costs,
                       double *rhs, char *row_types, int *col_begin, int *col_len,
                       double *values, int *row_index, double *lower, double *upper);
/* The right-hand side, type letter and nonlinear mark (1 when the row has nonlinear entries)
 * of one constraint. Inside a callback, rows not yet final are refused with 2009. */
ZK_API int ZKgetConstraintDatai(SolverModel *model, int row, char *type, char *is_nonlinear,
                                double *rhs);
/* One variable: its type letter, cost, bounds and its column (count, row indices, values). */
ZK_API int ZKgetLPVariableDataj(SolverModel *model, int col, char *type, double *cost,
                                double *lower, double *upper, int *count, int *rows,
                                double *values);
/* One constraint: its type, right-hand side and its row (count, column indices ascending,
 * values). Sweeping the rows in increasing order costs time linear in the nonzeros. */
ZK_API int ZKgetLPConstraintDatai(SolverModel *model, int row, char *type, double *rhs,
                                  int *count, int *cols, double *values);
/* The n type letters (no NUL); 'C' for every variable of a model without types. */
ZK_API int ZKgetVarType(SolverModel *model, char *types);
/* The title and the four vector names (empty texts when absent; each buffer takes the whole
 * name), then, when `row_text` is given, every constraint name one after another with its NUL,
 * `row_names[i]` (when also given) pointing at name i in `row_text`; the same for the variable
 * names. 2009 when a name text is asked of a model without names of that kind (the single
 * names are written first). */
ZK_API int ZKgetNameData(SolverModel *model, char *title, char *obj_name, char *rhs_name,
                         char *range_name, char *bound_name, char **row_names, char *row_text,
                         char **col_names, char *col_text);
/* One name into `name` (mandatory; set to "" first). 2009 for a NULL model, a model without
 * names of the kind or a refused query; 2012 for an index out of range. */
ZK_API int ZKgetVariableNamej(SolverModel *model, int col, char *name);
ZK_API int ZKgetConstraintNamei(SolverModel *model, int row, char *name);
ZK_API int ZKgetConeNamei(SolverModel *model, int cone, char *name);
/* The index of a named variable, constraint or cone into *index (-1 first). 2010 for a NULL
 * argument, 2009 without names of the kind; an unknown name gives 2068 (variables), 2069
 * (constraints) or 2012 (cones). A name given twice finds its first index. */
ZK_API int ZKgetVariableIndex(SolverModel *model, const char *name, int *index);
ZK_API int ZKgetConstraintIndex(SolverModel *model, const char *name, int *index);
ZK_API int ZKgetConeIndex(SolverModel *model, const char *name, int *index);
/* Variables, constraints, cones, nonzeros, quadratic terms, cone members, nonlinear nonzeros of
 * the rows and of the objective, and the sizes in bytes of the variable, constraint and cone
 * name texts (every NUL counted; 0 without names). */
ZK_API int ZKgetDimensions(SolverModel *model, int *n, int *m, int *num_cones, int *num_nz,
                           int *qc_nz, int *cone_nz, int *nlp_nz, int *nlp_obj_nz,
                           int *varname_len, int *conname_len, int *conename_len);
/* The model's environment. 2009 for a NULL model. */
ZK_API int ZKgetModelEnv(SolverModel *model, SolverEnv **env);
/* The environment's models, newest first, into `models` (room for ZKgetEnvModelCount of them),
 * and their number. 2009 for a NULL environment, 2010 for a NULL output. */
ZK_API int ZKgetEnvModelList(SolverEnv *env, SolverModel **models);
ZK_API int ZKgetEnvModelCount(SolverEnv *env, int *count);

/* ---- Model copies ------------------------------------------------------------------------ */

/* A new model in the source's environment (listed before it) holding the same model, rebuilt
 * through the load calls: the parameters (the time limit is the environment's default), the
 * linear data, types and start point, or the instruction lists of a model loaded as such, the
 * nonlinear structure, quadratic terms, cones, sets, semicontinuous variables, every name, and
 * the log, progress, evaluation, gradient, Hessian and user-function routines with their data.
 * It owns all its data; solutions, bases, the range vector, priorities, block structures and
 * stochastic data are not copied.
 * `error` (mandatory; NULL returns NULL) receives 0, 2010 for a NULL source, or the first error
 * of a load (2010 for a model without data); on an error nothing is left in the environment
 * and NULL is returned. */
ZK_API SolverModel *ZKcopyModel(SolverModel *source, int *error);
/* A copy whose row j is the source's row row_perm[j] and column i the source's column
 * col_perm[i] (m and n entries, each a permutation). Coefficients (sorted by row in each
 * column), right-hand sides, types (all 'C' when the source has none), bounds, names, quadratic
 * terms, cone members, set members and semicontinuous columns follow; cone and stage names
 * stay. No nonlinear structure, instruction lists (the evaluation routines number rows and
 * columns in the source's order), start point or solutions are copied. A non-zero `stoc_flag` copies the
 * stochastic data as well (a model without any copies without). `stoc_structure` is for the
 * stochastic core (2029 when given). `error` receives 0, 2010, 2052 for a row entry out of
 * range, 2049 for a column entry out of range, 2032 for an entry given twice, 2015, 2001 or the
 * first error of a load; on an error nothing is left in the environment and NULL is
 * returned. */
ZK_API SolverModel *ZKcopyPermutedModel(SolverModel *source, int stoc_flag, const int *row_perm,
                                        const int *col_perm, int *error, void *stoc_structure);

/* ---- Bases, priorities and start points ------------------------------------------------- */

/* Basis status codes, one per column and one per row (a row takes the status of its slack):
 * 0 or more basic (the value is not used), at the lower or upper bound (not for rows), free at
 * zero, superbasic. */
#define ZK_BASTYPE_BAS   0
#define ZK_BASTYPE_ATLO -1
#define ZK_BASTYPE_ATUP -2
#define ZK_BASTYPE_FNUL -3
#define ZK_BASTYPE_SBAS -4

/* Gives the model a starting basis for its next simplex run: n column and m row statuses
 * (m counts the cut rows while a MIP search has them appended). Either array NULL (where there
 * are columns, or rows) discards the basis loaded before and returns 0. The basis is kept in
 * the model's continuous solution and, when the model keeps simplex work from an earlier
 * solve, installed there as the next run's start. Returns 0; 2010 for a NULL model; 2043 or
 * 2045 for a column or row status no variable can take (rows take -2 neither); 2042 for a
 * status the variable's bounds do not allow; 2015 for a status below -4 or a row status -2 on
 * a model without simplex work; 2044 when the basic statuses do not number m (quadratic and
 * nonlinear models accept any number while ZK_IPARAM_NLP_SOLVE_AS_LP is 0); 2001. A refused
 * basis leaves no loaded basis, and the next run starts from the slacks. */
ZK_API int ZKloadBasis(SolverModel *model, int *col_status, int *row_status);
/* Reads a basis from a binary basis file (format 1 or -1: n then m 32-bit little-endian ints)
 * and loads it as ZKloadBasis does. Returns 2010, 2024 for another format, 2002 when the file
 * cannot be opened, 2015 when it holds fewer than n + m values, 2001, or the load's result. */
ZK_API int ZKreadBasis(SolverModel *model, const char *file_name, int format);
/* Writes the model's basis: format 1 the binary basis file, 2 the basis matrix as an MPS
 * model, 3 the typed basis text (name and ZK_BASTYPE_ token per column and row). A negative
 * format writes the current basis of the model's simplex work (and writes nothing, returning
 * the basis query's result, when the model keeps none). Returns 0; 2010 for a NULL model or
 * file name; the basis query's code (2009 without a basis); 2024 for a format outside 1 to 3
 * in magnitude; 2002; 2015 for a short write, or for the typed text of a model that is not
 * purely linear; 2005 for the MPS form of a model with a row of type 'N'. */
ZK_API int ZKwriteBasis(SolverModel *model, const char *file_name, int format);

/* Branching priorities, one per column (higher first; 0 none). NULL drops them. A negative
 * priority refuses the whole array with 2012, the earlier priorities staying as they were.
 * Returns 0, 2010, 2012 or 2001. */
ZK_API int ZKloadVarPriorities(SolverModel *model, int *priorities);
/* Reads priorities from a text file of lines "name priority" (other lines are ignored). The
 * priorities are set to 0 once the file is open, then a positive priority is stored for each
 * named variable; an unknown name stops the reading with 2068 (2009 when the model has no
 * variable names), the priorities read so far staying. Returns 0, 2010, 2002, 2001 or that
 * code. */
ZK_API int ZKreadVarPriorities(SolverModel *model, const char *file_name);
/* Initial values of the variables for the nonlinear solvers (n values); NULL drops them.
 * Returns 0, 2010 or 2001. */
ZK_API int ZKloadVarStartPoint(SolverModel *model, double *x);
/* Copies the n start values into `x`. Returns 0, 2010, or 2009 when the model has none. */
ZK_API int ZKgetVarStartPoint(SolverModel *model, double *x);
/* Reads a start point, and optionally a basis, from a text file: lines "name value [unused
 * status]" (lines starting with '!' or '*' are comments), the first n data lines naming
 * variables and the later ones constraints; a status is one of the ZK_BASTYPE_ names. The start
 * values are set to 0 once the file is open; an unknown name is skipped (and logged). When lines
 * carry statuses, the basis they give is loaded as ZKloadBasis does and its result returned
 * (2044 when a column or row has none); otherwise the result of the last name look-up (2068,
 * 2069, 2009 or 0). Returns 2010, 2002 or 2001 too. */
ZK_API int ZKreadVarStartPoint(SolverModel *model, const char *file_name);

/* ---- Loading solutions and block structures --------------------------------------------- */

/* Stores a model status (1 to 7, 10, 11, 12 or 14) and an error code (0 or 2001 to 2383) of a
 * solve made elsewhere, as if the library had solved the model. Returns 0, 2010, or 2025 for
 * a value outside those (the error code is stored before the status is checked). */
ZK_API int ZKloadModelStatus(SolverModel *model, int *status, int *error);
/* Replaces the model's continuous solution by a primal solution made elsewhere: its status (1
 * to 7, 10 to 13; 13 stores the status alone), the objective (computed at x when NULL), the n
 * values x, the m slacks b - a x (computed when NULL) and the primal infeasibility (computed
 * from the slacks when NULL). Returns 0, 2010, 2025 or 2001. */
ZK_API int ZKloadPrimalSolution(SolverModel *model, int *status, double *objective, double *x,
                                double *slacks, double *infeasibility);
/* Adds a dual solution to the continuous solution: its status (1 to 6, 10 to 13; 13 stores the
 * status alone), the dual objective, the m duals y, the n reduced costs and the dual
 * infeasibility (each optional but y). Returns 0, 2010, 2025, 2001, or 2015 inside a
 * callback. */
ZK_API int ZKloadDualSolution(SolverModel *model, int *status, double *dual_objective, double *y,
                              double *reduced_costs, double *dual_infeasibility);
/* Stores the solve information of a solution made elsewhere: the method word (the method plus
 * 1, as ZK_IINFO_METHOD reports it minus 1), simplex, barrier and nonlinear iterations, primal,
 * dual and basis statuses, primal and dual objectives and infeasibilities. Every pointer may be
 * NULL (that value is left); `unused` is not read. Returns 0, 2010, 2001, or 2015 inside a
 * callback. */
ZK_API int ZKloadSolutionInfo(SolverModel *model, int *method, void *unused, int *sim_iters,
                              int *bar_iters, int *nlp_iters, int *primal_status,
                              int *dual_status, int *basis_status, double *primal_objective,
                              double *dual_objective, double *primal_infeasibility,
                              double *dual_infeasibility);
/* Gives the model a block structure: `blocks` blocks, the block of every row (m) and column (n),
 * and a link type 0 to 6. Returns 0, 2010, 2025 for blocks below 1 or another type, 2012 for a
 * block index outside 0 to blocks - 1, 2001; a refusal leaves the model without block
 * structure. */
ZK_API int ZKloadBlockStructure(SolverModel *model, int blocks, int *row_block, int *col_block,
                                int type);
/* Finds a block structure of the given type in the constraint matrix and stores it as
 * ZKloadBlockStructure does: blocks numbered from 1 in the order of their first row, block 0
 * holding the linking rows and columns and the rows and columns that touch no block; the stored
 * count includes block 0. Types: 2 independent blocks; 3 blocks joined by linking columns; 4
 * blocks joined by linking rows; 6 stages (as 3, the first stage in block 0). `blocks` asks for
 * that many blocks numbered from 1 (more found are merged; fewer found are kept); 0 or less takes
 * as many as can be found. At most half of the rows (columns) are linking. Returns 0, 2010, 2009
 * (no data), 2040 (another type), 2001. */
ZK_API int ZKfindBlockStructure(SolverModel *model, int blocks, int type);
/* Gives the model a block structure of time stages: rows row_begin[s] .. row_begin[s+1] - 1 and
 * columns col_begin[s] .. col_begin[s+1] - 1 form stage s (stages + 1 entries each; a row in
 * several ranges takes the last). The same codes as ZKloadBlockStructure, a row or column in no
 * range giving 2012. */
ZK_API int ZKloadTemporalBlockStructure(SolverModel *model, int stages, int *row_begin,
                                        int *col_begin, int type);
/* ---- Instruction lists ------------------------------------------------------------------ */

/* A model can be given as instruction lists: each row is a program for a stack machine, a run
 * of 32-bit words, each an opcode followed by its inline operand words. A row leaves one value,
 * its expression: a constraint of type 'L' says expression <= 0, 'G' >= 0, 'E' = 0, 'N' is free;
 * the objective is minimized or maximized. Inline operands: one word after EP_PUSH_NUM (an index
 * into the model's numbers, or a negative special code: -1 big M, -2 delta, -3 1e30, -4 1e15,
 * -5 5e-15, -6 1, -7 -1, -8 0), EP_PUSH_VAR (a variable index), EP_PUSH_STR (a string index),
 * EP_PUSH_SVAR (a stochastic parameter index), EP_SUMIF and EP_USRCOD; one count after EP_USER,
 * EP_SUM, EP_AVG, EP_MIN, EP_MAX, EP_NPV, EP_VAND, EP_VOR, EP_VMULT and EP_MULTINV; two words
 * after EP_SUMPROD and EP_VLOOKUP; a count and that many words after EP_VPUSH_NUM, EP_VPUSH_VAR
 * and EP_VPUSH_STR. EP_NO_OP is a single word that is skipped. */
typedef enum InstructionOpcode {
  EP_NO_OP = 0,
  EP_PLUS = 1001,
  EP_MINUS = 1002,
  EP_MULTIPLY = 1003,
  EP_DIVIDE = 1004,
  EP_POWER = 1005,
  EP_EQUAL = 1006,
  EP_NOT_EQUAL = 1007,
  EP_LTOREQ = 1008,
  EP_GTOREQ = 1009,
  EP_LTHAN = 1010,
  EP_GTHAN = 1011,
  EP_AND = 1012,
  EP_OR = 1013,
  EP_NOT = 1014,
  EP_PERCENT = 1015,
  EP_POSATE = 1016,
  EP_NEGATE = 1017,
  EP_ABS = 1018,
  EP_SQRT = 1019,
  EP_LOG = 1020,
  EP_LN = 1021,
  EP_PI = 1022,
  EP_SIN = 1023,
  EP_COS = 1024,
  EP_TAN = 1025,
  EP_ATAN2 = 1026,
  EP_ATAN = 1027,
  EP_ASIN = 1028,
  EP_ACOS = 1029,
  EP_EXP = 1030,
  EP_MOD = 1031,
  EP_FALSE = 1032,
  EP_TRUE = 1033,
  EP_IF = 1034,
  EP_PSN = 1035,
  EP_PSL = 1036,
  EP_LGM = 1037,
  EP_SIGN = 1038,
  EP_FLOOR = 1039,
  EP_FPA = 1040,
  EP_FPL = 1041,
  EP_PEL = 1042,
  EP_PEB = 1043,
  EP_PPS = 1044,
  EP_PPL = 1045,
  EP_PTD = 1046,
  EP_PCX = 1047,
  EP_WRAP = 1048,
  EP_PBN = 1049,
  EP_PFS = 1050,
  EP_PFD = 1051,
  EP_PHG = 1052,
  EP_RAND = 1053,
  EP_USER = 1054,
  EP_SUM = 1055,
  EP_AVG = 1056,
  EP_MIN = 1057,
  EP_MAX = 1058,
  EP_NPV = 1059,
  EP_VAND = 1060,
  EP_VOR = 1061,
  EP_PUSH_NUM = 1062,
  EP_PUSH_VAR = 1063,
  EP_NORMDENS = 1064,
  EP_NORMINV = 1065,
  EP_TRIAINV = 1066,
  EP_EXPOINV = 1067,
  EP_UNIFINV = 1068,
  EP_MULTINV = 1069,
  EP_USRCOD = 1070,
  EP_SUMPROD = 1071,
  EP_SUMIF = 1072,
  EP_VLOOKUP = 1073,
  EP_VPUSH_NUM = 1074,
  EP_VPUSH_VAR = 1075,
  EP_VMULT = 1076,
  EP_SQR = 1077,
  EP_SINH = 1078,
  EP_COSH = 1079,
  EP_TANH = 1080,
  EP_ASINH = 1081,
  EP_ACOSH = 1082,
  EP_ATANH = 1083,
  EP_LOGB = 1084,
  EP_LOGX = 1085,
  EP_LNX = 1086,
  EP_TRUNC = 1087,
  EP_NORMSINV = 1088,
  EP_INT = 1089,
  EP_PUSH_STR = 1090,
  EP_VPUSH_STR = 1091,
  EP_PUSH_SVAR = 1092,
  EP_PUSH_SPAR = 1092, /* a second name of EP_PUSH_SVAR */
  EP_NORMPDF = 1093,
  EP_NORMCDF = 1094,
} InstructionOpcode;

/* Objective senses of ZKloadInstruct's objSense. */
#define ZK_MIN 1
#define ZK_MAX -1

/* Loads a model given as instruction lists into an empty model: nCons constraint rows and
 * exactly one objective (nObjs 1) over nVars variables, with nNums numbers. `code` holds
 * codeLen words; the objective's program is the objLen[0] words from objBeg[0], constraint i's
 * the conLen[i] words from conBeg[i]. objSense[0] is 1 to minimize or -1 to maximize; conTypes
 * holds nCons letters 'E', 'G', 'L', 'N'; varTypes nVars letters 'C', 'I', 'B' (NULL: all 'C');
 * varIndexMap (may be NULL) nVars indices kept with the variables; numbers nNums values (NULL when
 * nNums is 0); start nVars start values (NULL: 0); lower and upper the bounds (NULL: minus and
 * plus infinity). Each row is analysed: its affine part is loaded as the model's linear data
 * (coefficients, and minus its constant as right-hand side), the variables it uses in a
 * nonlinear way as its nonlinear entries. With ZK_IPARAM_NLP_QUADCHK 1 on the model and every
 * row exactly quadratic or affine (and no stochastic parameter), the model instead holds the
 * rows' affine parts and their quadratic terms, as ZKloadLPData and ZKloadQCData would load them,
 * and does not count as loaded from instruction lists (ZKgetInstruct still gives them back),
 * so it is solved as a quadratic program. Returns 0; 2010 (NULL model
 * or mandatory array), 2030
 * (the model holds data), 2064 (counts: not exactly one objective, no constraint, no variable,
 * no code), 2065 (a row that is empty or reaches past the code), 2066 (a lower bound above its
 * upper bound), 2067 (a word that is no opcode, a missing or bad operand, a row that does not
 * leave exactly one value), 2007 (bad sense), 2004 (bad row type), 2041 (bad variable type),
 * 2058 (a row whose value is a string), 2060 (strings used before their values are built),
 * 2023 (stopped by the progress callback), 2001. On failure the model is left empty. */
ZK_API int ZKloadNLPCode(SolverModel *model, int nCons, int nObjs, int nVars, int nNums,
                         const int *objSense, const char *conTypes, const char *varTypes,
                         const int *code, int codeLen, const int *varIndexMap,
                         const double *numbers, const double *start, const int *objBeg,
                         const int *objLen, const int *conBeg, const int *conLen,
                         const double *lower, const double *upper);
/* The rows, columns and integer columns that the load's linearization added to a model loaded
 * from instruction lists (each may be NULL). With ZK_IPARAM_NLP_LINEARZ 2 (abs, min, max,
 * products and powers of binary variables) or 3 (also floor, sign, logic, comparisons and if),
 * and by default for a model of fewer than 13 variables, the load replaces those operators in
 * the nonlinear rows by auxiliary columns tied to their values by mixed-integer rows (with big M
 * ZK_DPARAM_MIP_LBIGM and delta ZK_DPARAM_MIP_DELTA), appended after the model's own columns and
 * rows, which the model holds from then on like its own (ZKgetInstruct and the model files give
 * them back); a model whose rows all become linear is solved as a mixed-integer program. Values
 * within delta of a threshold (a comparison's, or 0 for sign, not, and, or and if) and operands
 * beyond big M are outside what the rows represent. Returns 0, or
 * 2010 for a NULL model; a model not loaded from instruction lists has 0 of each. */
ZK_API int ZKgetLinearizationCounts(SolverModel *model, int *rows, int *columns, int *integers);
/* Reformulates the rows of a model loaded from instruction lists so that the convex relaxation of
 * the global optimizer sees fewer and simpler nonlinear terms. Every nonlinear row is multiplied
 * out as ZK_IPARAM_NLP_CR_ALG_REFORM's option bits ask (4 products of sums, 16 only small ones,
 * 8 other operators kept as their own code, 2 negation as an operator; 0 copies every row);
 * constraint rows the relaxation appended are rewritten instead with their common factors pulled
 * out (x*y + x*z becomes x*(y + z)). Rows the relaxation flagged become the number 0, and rows
 * left empty are dropped. Each row keeps its value at every point where it had one. Returns 0;
 * 2010 for a NULL model; 2033 when no instruction lists are loaded; 2001; 2067 for a row that
 * cannot be read; 2017 or 2023 when the global optimizer's time limit or an interrupt stops it.
 * On any error the model is left exactly as it was. */
ZK_API int ZKReformModel(SolverModel *model);
/* Turns the instruction lists of a model into a convex relaxation of it, in place: every
 * nonlinear operator whose operands depend on variables is replaced by an auxiliary variable that
 * appended rows bound. Mode 1 relaxes the model's rows (and, once per model, reformulates them
 * first when bit 0x20 of ZK_IPARAM_NLP_CR_ALG_REFORM is set), then replaces sums that the
 * relaxation defined by their auxiliary variables; modes 2 and 3 relax further the rows a mode-1
 * run appended. Mode 0 only removes blank words. The negative modes rewrite the objective: -4
 * makes it 0; -5 a variable in [0, 1e30]; -1 a free variable defined by a new row, or, when the
 * objective is a constant within ZK_DPARAM_GOP_BOXTOL of 0, the violation of the nonlinear
 * equality rows, minimized; -3 the objective 0 and then -1; -2 the objective 0. Operators the
 * relaxation has no rule for stay in the rows. Returns 0; 2010 for a NULL model; 2033 when no
 * instruction lists are loaded; 2001; 2067 for a row that cannot be read; 2017 or 2023 when the
 * global optimizer's time limit or an interrupt stops it. On any error the model is left exactly
 * as it was. */
ZK_API int ZKconvexrelaxModel(SolverModel *model, int mode);
/* The same load as ZKloadNLPCode, with the same arguments and results. */
ZK_API int ZKloadInstruct(SolverModel *model, int nCons, int nObjs, int nVars, int nNums,
                          const int *objSense, const char *conTypes, const char *varTypes,
                          const int *code, int codeLen, const int *varIndexMap,
                          const double *numbers, const double *start, const int *objBeg,
                          const int *objLen, const int *conBeg, const int *conLen,
                          const double *lower, const double *upper);
/* Appends nCons constraints, nVars variables and at most one objective (nObjs 0 or 1) to a
 * model loaded from instruction lists, with the arguments of ZKloadNLPCode. Variable operands
 * count over the model's variables followed by the new ones; number operands index `numbers`.
 * An appended objective is added to the existing one (its sense is kept). Names, types and
 * bounds of the existing rows and variables stay. Returns 0 (also when there is nothing to
 * add); 2033 (no instruction lists), 2064 (more than one objective or a negative count) and the
 * errors of ZKloadNLPCode, and 2029 for a model holding sets or semicontinuous variables (they
 * would not survive the rebuild); on failure, a stop by the progress callback included, the
 * model is as it was. */
ZK_API int ZKaddInstruct(SolverModel *model, int nCons, int nObjs, int nVars, int nNums,
                         const int *objSense, const char *conTypes, const char *varTypes,
                         const int *code, int codeLen, const int *varIndexMap,
                         const double *numbers, const double *start, const int *objBeg,
                         const int *objLen, const int *conBeg, const int *conLen,
                         const double *lower, const double *upper);
/* Writes a model's instruction lists, each output only when it is not NULL: the sense (-1
 * maximize, 1 minimize), the constraint type letters and the variable type letters (no NUL),
 * the code (the objective's program from word 0, then all constraint programs), the numbers,
 * the variables' start values, the objective's begin (0) and length, each constraint's begin
 * and length in the written code, and the bounds. Returns 0, 2010 (NULL model) or 2009 (the
 * model was not loaded from instruction lists, nor by ZKloadNLPCode as quadratic data). */
ZK_API int ZKgetInstruct(SolverModel *model, int *objSense, char *conTypes, char *varTypes,
                         int *code, double *numbers, double *start, int *objBeg, int *objLen,
                         int *conBeg, int *conLen, double *lower, double *upper);
/* Turns the loaded linear and quadratic data of a model into instruction lists; the model then
 * counts as loaded from instruction lists, its data unchanged. Returns 0, 2010, 2009 (no data
 * loaded), 2030 (the model holds instruction lists already), 2029 (range constraints or cones,
 * which have no single-row form) or 2001. */
ZK_API int ZKloadData2Inst(SolverModel *model);

/* The string list of a model: `count` texts that EP_PUSH_STR and EP_VPUSH_STR refer to by index,
 * loaded before the instruction lists. ZKbuildStringData gives each string its value, its rank
 * (from 1) among the distinct strings in byte order, equal strings sharing one value; strings
 * can be used only once their values are built. ZKdeleteStringData removes the list.
 * Returns 0; 2010; 2059 (a list is loaded, or its values are built, already); 2030 (model data
 * are loaded); 2060 (ZKbuildStringData without a list); 2001. */
ZK_API int ZKloadStringData(SolverModel *model, int count, char **texts);
ZK_API int ZKbuildStringData(SolverModel *model);
ZK_API int ZKdeleteStringData(SolverModel *model);

/* The row-wise builder: loads a linear model row by row from instruction lists, as a modelling
 * system generates it, without keeping the programs. Open it with ZKloadLPInstRowWise (nCons
 * constraints, exactly one objective, nVars variables; `types` NULL: all 'C', varIndexMap and
 * start may be NULL, lower NULL: minus infinity, upper NULL: plus infinity), give the numbers
 * with ZKaddLRWNumbers (they take the next indices, counted over all calls; `indices`, when not
 * NULL, receives them), the objective with ZKaddLRWobjective (sense 1 minimize, -1 maximize;
 * `output` receives -1, the objective's row index) and each constraint with ZKaddLRWconstraint
 * (`rowIndex` receives its 0-based index), then ZKbuildLRWModel loads the model and closes the
 * builder. Each row must be affine in the variables. Returns 0; 2010; 2030 (the model holds
 * data); 2031 (the builder is not open); 2064 (counts: nCons or nVars below 1, nObjs not 1, a
 * count below 1, a second objective, a row past the announced number, or ZKbuildLRWModel before
 * all rows were given); 2065 (an empty row); 2066 (a lower bound above its upper bound); 2067
 * (syntax, as for ZKloadNLPCode); 2054 (a row that is not affine, or that uses a stochastic
 * parameter: the row is not taken and the builder stays open); 2007, 2004, 2041 (bad sense, row
 * type or variable type); 2023 (stopped by the progress callback: the builder is closed and the
 * model left empty); 2001. A refused row or number leaves the builder as it was. */
ZK_API int ZKloadLPInstRowWise(SolverModel *model, int nCons, int nObjs, int nVars,
                               const char *types, const int *varIndexMap, const double *start,
                               const double *lower, const double *upper);
ZK_API int ZKaddLRWNumbers(SolverModel *model, int count, const double *numbers, int *indices);
ZK_API int ZKaddLRWobjective(SolverModel *model, int sense, int codeLen, const int *code,
                             int *output);
ZK_API int ZKaddLRWconstraint(SolverModel *model, char type, int codeLen, const int *code,
                              int *rowIndex);
ZK_API int ZKbuildLRWModel(SolverModel *model);

/* ---- Solution statuses ------------------------------------------------------------------ */

/* The status scale of the solution records: the model status that ZKoptimize and ZKsolveMIP
 * give back, and what ZK_IINFO_MODEL_STATUS, ZK_IINFO_PRIMAL_STATUS, ZK_IINFO_DUAL_STATUS,
 * ZK_IINFO_MIP_STATUS and the other status items report. Values are never renumbered. */
#define ZK_STATUS_OPTIMAL                    1
#define ZK_STATUS_BASIC_OPTIMAL              2
#define ZK_STATUS_INFEASIBLE                 3
#define ZK_STATUS_UNBOUNDED                  4
#define ZK_STATUS_FEASIBLE                   5  /* stopped early at a feasible point */
#define ZK_STATUS_INFORUNB                   6  /* infeasible or unbounded */
#define ZK_STATUS_NEAR_OPTIMAL               7
#define ZK_STATUS_LOCAL_OPTIMAL              8
#define ZK_STATUS_LOCAL_INFEASIBLE           9
#define ZK_STATUS_CUTOFF                     10 /* cut off by ZK_DPARAM_SOLVER_CUTOFFVAL */
#define ZK_STATUS_NUMERICAL_ERROR            11
#define ZK_STATUS_UNKNOWN                    12
#define ZK_STATUS_UNLOADED                   13 /* no value of this kind yet */
#define ZK_STATUS_DATA_CHANGED               14 /* the model changed after the solution */

/* ---- Optimization ----------------------------------------------------------------------- */

/* Solves the continuous model `model` in its current state (integer column types are ignored)
 * by `method` and leaves the solution, its statuses and counts in the model; the status pointer
 * (may be NULL) receives the model status: 1 optimal, 2 basic optimal, 3 infeasible, 4
 * unbounded, 5 feasible (stopped early at a feasible point), 6 infeasible or unbounded, 10 cut
 * off by ZK_DPARAM_SOLVER_CUTOFFVAL, 11 numerical error, 12 unknown. The route: a linear model
 * without rows or columns by the bound rule; a linear model (or any model while
 * ZK_IPARAM_NLP_SOLVE_AS_LP is 1) through its explicit dual when ZK_IPARAM_PROB_TO_SOLVE is 2,
 * else concurrently when ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE is 1 or 2 (the dual simplex, the
 * primal simplex and the barrier on copies of the model at once; the first to answer wins and
 * stops the others, and its method is the one reported), else through the block decomposition
 * when ZK_IPARAM_DECOMPOSITION_TYPE is 2 or 3, else through the LP presolve when
 * ZK_IPARAM_LP_PRELEVEL is above 0, each solving by the primal simplex (method 1), the barrier
 * (3) or the dual simplex (0, 2, 4), warm from the basis of the last solve or a loaded basis;
 * quadratic and conic models by the barrier (a quadratic model with method 4 by the nonlinear
 * route), nonlinear models by the nonlinear route. On numerical trouble (2019 or status 11) a
 * linear route is retried by the other simplex method, then by the method asked for with the
 * scaling switched. The user's progress callback runs every ZK_DPARAM_CALLBACKFREQ seconds at
 * location 0 (primal), 1 (dual) or 2 (barrier) and, forced, at the end (the same location,
 * then 11). Returns 0; 2010 for a NULL model; 2006 for a method outside 0 to 4 or a nonlinear
 * solver choice the route does not know; 2031 when no data is loaded; 2029, before anything is
 * changed, for a route whose solver is not built; 2025 for a cost of 1e25 or more in magnitude
 * on a simplex route; 2016, 2017 or 2023 when the iteration limit, the time limit or the user
 * (callback or Ctrl-C, when ZK_IPARAM_ALLOW_CNTRLBREAK is 1) stopped the solve, the point
 * reached being stored; 2019 for numerical trouble, and for a verdict of
 * infeasibility or unboundedness that no certificate checked on the model backs (status 11);
 * 2001. A linear model's status 3 (infeasible) or 4 (unbounded) is reported only with its
 * certificate checked on the model's own data. */
ZK_API int ZKoptimize(SolverModel *model, int method, int *status);

/* Solves the loaded model as a mixed-integer program and leaves the result in its MIP solution
 * (ZKgetMIPSolution and the MIP information items); `status` (may be NULL) receives the MIP
 * status: 1 optimal, 8 locally optimal, 5 feasible (optimality not proven), 3 infeasible, 4
 * unbounded, 11 numerical errors found by the MIP presolve, 12 unknown (no result). The model's
 * parameter blocks, solver time limit and continuous solution are as they were on every return.
 * ZK_IPARAM_MIP_PRINTLEVEL above 0 writes the sizes, the progress table and the summary to the
 * model's log routine. Returns 0; 2010 for a NULL model; 2031 when no data is loaded; 2015 when
 * the objective sense cannot be read (these three before anything is changed); 2001; 2016, 2017
 * or 2023 when the iteration limit, the time limit (ZK_DPARAM_MIP_TIMLIM) or the user stopped
 * the search, the best solution found being kept; 2018 and 2019 when the root relaxation is not
 * convex or failed numerically (status 12); 2006 when the root method cannot solve the model.
 * A MIP solution already held, or a feasible start point, is the first incumbent and the
 * cutoff; every incumbent is checked against the model (bounds, integrality, rows) before it is
 * accepted. Sets and semicontinuous
 * variables are solved as rows and binary columns appended for the time of the call (SOS3
 * members stay 0/1 columns). With ZK_IPARAM_DECOMPOSITION_TYPE 2 a model made of independent
 * blocks is solved block by block, each block as a model of its own. */
ZK_API int ZKsolveMIP(SolverModel *model, int *status);
/* Solves the model globally. A linear program goes to ZKoptimize, a mixed-integer linear one to
 * ZKsolveMIP, a model whose nonlinear operators all have an exact mixed-integer linear form to a
 * linearized copy, a convex quadratic or second-order cone model (with ZK_IPARAM_GOP_QUADMD or
 * ZK_IPARAM_NLP_QUADCHK set and bit value 2 of ZK_IPARAM_GOP_PRELEVEL) to the barrier method, and
 * any other model to the global branch and bound on a working copy. The answer stands in the
 * model's global solution (and, by route, its continuous or integer one); *status (may be NULL)
 * receives the global solution's status. The parameter blocks are left as they were. Returns 0;
 * 2010; 2031 (no data loaded); 2033 (no instruction lists can be made); the code of the route's
 * solver, kept as the model's last error (a limit, an interrupt; 2038 with status 12 for a model
 * that needs the branch and bound, whose search is not available yet); 2001. */
ZK_API int ZKsolveGOP(SolverModel *model, int *status);
/* Writes the model as ZKwriteMPSFile does (format as there), with its sets and semicontinuous
 * variables as the rows and binary columns the integer solve uses, and takes those back: the
 * model is as before apart from SOS3 members made 0/1 columns and an integer solution reset to
 * status 12. Returns 0, 2010, 2001, or the code of the rewriting or of the writer. */
ZK_API int ZKwriteWithSetsAndSC(SolverModel *model, const char *path, int format);
/* Rounds x (n values; NULL: the model's MIP solution, which must have status 1, 5 or 8) to a MIP
 * point: integer columns below 1e8 in magnitude to the nearest integer (halves up), moved one
 * unit inward when outside a bound; x receives the rounded values. With `resolve` set, the
 * integer columns are then fixed around the point and the continuous ones re-optimised by
 * ZKoptimize (ZK_IPARAM_MIP_TOPOPT); x receives the re-solved values when a point was found.
 * objective and violation (may be NULL) receive the objective and the largest row violation at
 * the final point; status (may be NULL) 5 without re-solve, else the LP status (12 when nothing
 * needed solving). The model is left as it was. `reserved` is not read. Returns 0; 2010; 2009
 * (no usable MIP solution); 2019 (the evaluation failed: status 11; or no usable re-solved
 * point); 2029 (a re-solve of a model with quadratic or nonlinear rows); 2001. */
ZK_API int ZKgetRoundMIPsolution(SolverModel *model, double *x, void *reserved, double *objective,
                                 double *violation, int *status, int resolve);

/* Solves the model as ZKsolveMIP does (no status output) and, when that returns 0, writes its
 * solution file to `path` as ZKwriteSolution does. Returns 2010 for a NULL model or path (before
 * solving), the code of the solve, or the writer's. */
ZK_API int ZKbnbSolve(SolverModel *model, const char *path);

/* Routine of the K-best run: called with the model, the user data and the objective and primal
 * values (one per variable) of each further solution found. A non-zero result stops the run. */
typedef int (*KBestCallback)(SolverModel *model, void *user_data, double objective,
                             const double *primal);

/* Enumerates up to `k` further integer solutions after the model's MIP solution (status 1 or 5):
 * the 0/1 assignment of the current solution (the columns of type I or B with bounds exactly 0
 * and 1) is cut off by a row (type G, +1 on each such column at 0 and -1 on each at 1, right-hand
 * side 1 minus the number at 1) and the MIP is solved again, until no such column exists, a solve
 * finds no solution of status 1 or 5, or `k` were found; at least one further solve takes place.
 * Solution k of the run is written as the integer solution report to "<base>_<k>.sol" when
 * `file_base` is not NULL, <base> being `file_base` without the extension of its last path
 * component (a file that cannot be written is passed over), and handed to `callback` when it is
 * not NULL. The rows are deleted again on every path. The first solution is put back (status,
 * objective and values) unless it had status 5 and the last solution found is at least as good;
 * then that one stays. Returns 0; 2010 for a NULL model; 2031 when no data is loaded; 2009
 * without a MIP solution of status 1 or 5; 2057 when a file name would exceed 254 characters
 * (before anything is solved); 2023 when the callback stopped the run; 2001; or the code of a row
 * change or of a solve, which ends the run. ZKsolveNextBestMIPsols is the same routine. */
ZK_API int ZKgetKBestMIPSols(SolverModel *model, const char *file_base, KBestCallback callback,
                             void *user_data, int k);
ZK_API int ZKsolveNextBestMIPsols(SolverModel *model, const char *file_base,
                                  KBestCallback callback, void *user_data, int k);

/* One step of the same walk: appends the row that cuts off the 0/1 assignment of the model's MIP
 * solution (status 1 or 5) and solves the MIP again; the row stays in the model, so that repeated
 * calls give the solutions one by one. Without such a solution the MIP is solved as ZKsolveMIP
 * does; a model without 0/1 columns is left alone (nothing added or solved, the status output
 * 12). `status` (may be NULL) receives 12 first, then the MIP status. Returns 0; 2010 for a NULL
 * model; 2031 when no data is loaded; 2001; or the code of the row change or of the solve. */
ZK_API int ZKgetNextBestMIPSol(SolverModel *model, int *status);

/* ---- Basis algebra, sensitivity ranges, rays and the explicit dual ---------------------- */

/* With ZK_IPARAM_PROB_TO_SOLVE set to 2 ZKoptimize solves a linear model with rows and columns
 * through its explicit dual (the one ZKgetDualModel builds, solved by `method`) and gives back
 * the model's own solution: from an optimal dual, the model's optimal basis is confirmed by a
 * primal simplex run from the complementary basis; an unbounded dual makes the model
 * infeasible (status 3), an infeasible dual infeasible or unbounded (6). 0 lets the optimizer
 * choose (it solves the model as it stands) and 1 solves the model itself. */

/* Solves with the basis matrix B that the last simplex solve left factorized: the basis of
 * [A I] in the model's unscaled rows, where a basic column contributes its matrix column and a
 * basic slack of row i (b - a x) the unit vector e_i. Basis positions are the solver's pivot
 * rows (the order of the basic variables); while a MIP search has its cut rows appended,
 * indices at or beyond the model's rows name cut rows. ZKdoBTRAN solves y'B = r' for r given
 * over basis positions and returns y over the rows; ZKdoFTRAN solves B x = r for r given over
 * the rows and returns x over the basis positions. The input holds *inCount entries (index,
 * value; entries of one index add up); the output, sized for one entry per basis row, receives
 * the entries of magnitude above 1e-14 in increasing index order and their number in
 * *outCount. Returns 0; 2010 for a NULL model, count or output (or input arrays while *inCount
 * is positive); 2009 when the model holds no factorized basis (none kept, the data changed its
 * shape, the solution held is not basic, as an interior point without a basic solution, or a
 * solve runs); 2012 for a count below 0 or above the basis size or an index outside
 * it; 2001. */
ZK_API int ZKdoBTRAN(SolverModel *model, int *inCount, int *inIndex, double *inValue,
                     int *outCount, int *outIndex, double *outValue);
ZK_API int ZKdoFTRAN(SolverModel *model, int *inCount, int *inIndex, double *inValue,
                     int *outCount, int *outIndex, double *outValue);
/* Pivots each listed column that is basic out of the factorized basis, in list order (columns
 * that are not basic are passed over): the nonbasic slack with the largest entry in the
 * column's row of B^-1 enters, and the column rests at its lower bound when that is finite,
 * else at its upper bound, else free at zero. The continuous solution then holds the new basis
 * (basis status 14, the start of the next solve) and its basic solution, with model, primal
 * and dual status 12. Returns 0; 2010 for a NULL model (or NULL `columns` with a positive
 * count); 2012 for a negative count or a column outside 0..n-1 (nothing changes); 2009 without
 * a factorized basis; 2001. */
ZK_API int ZKdoPivotOut(SolverModel *model, int *columns, int count);

/* After a continuous solve that ended unbounded (status 4): a primal ray r over the n columns
 * (`columnRay`), along which every point x + t r, t >= 0, of the solution stays feasible while
 * the objective improves without limit. `rowRay` receives A r over the m rows (each row's
 * direction: never up for a 'L' row, never down for a 'G' row, zero for an 'E' row) and
 * *objectiveSlope the objective's rate c r along the ray (negative when minimising, positive
 * when maximising). The simplex's ray has largest entry 1 among the nonbasic variables it
 * moves; a model without rows moves each column whose cost prefers an infinite bound one unit
 * towards it. Each output may be NULL. Returns 0; 2010 for a NULL model; 2009 when the last
 * solve did not end unbounded, the data changed since, or no ray was kept (the explicit-dual
 * route keeps none). */
ZK_API int ZKgetExtremeRay(SolverModel *model, double *rowRay, double *columnRay,
                           double *objectiveSlope);

/* The row of the numerical error that a continuous solve ending with status 11 met: a model row
 * (0-based), or -1 for the objective. Returns 0; 2010 for a NULL model or `row`; 2009 when the
 * last solve did not end with status 11 or the row is not known. */
ZK_API int ZKgetErrorRowIndex(SolverModel *model, int *row);

/* Sensitivity ranges at the optimal basis of the last continuous solve: for each item the
 * allowable decrease and increase (both 0 or more, 1e30 for no limit) within which, all other
 * data fixed, the basis stays optimal. ZKgetObjectiveRanges: the n objective coefficients (in
 * the model's sense; a nonbasic column may move towards its reduced cost's side without limit
 * and by its reduced cost the other way). ZKgetConstraintRanges: the m right-hand sides (the
 * basic variables stay within their bounds; a row that does not hold with equality may move
 * until it does). ZKgetBoundRanges: for each of the n columns the bound at which it rests (the
 * column moves with it; the bound may not pass the column's other bound); 1e30 both for a basic
 * column or a free one at zero, which rest at no bound. Returns 0; 2010 for a NULL argument;
 * 2009 unless the last solve ended basic optimal (status 2) with its basis still factorized (no
 * data changed since); 2001. */
ZK_API int ZKgetObjectiveRanges(SolverModel *model, double *decrease, double *increase);
ZK_API int ZKgetConstraintRanges(SolverModel *model, double *decrease, double *increase);
ZK_API int ZKgetBoundRanges(SolverModel *model, double *decrease, double *increase);
/* The same ranges for a model with nonlinear parts, as far as its last solve left an optimal
 * basis (a model solved as its linear part through ZK_IPARAM_NLP_SOLVE_AS_LP; the nonlinear
 * solvers keep none, and the result is then 2009). The three pairs, in this order: objective
 * coefficients (n each), right-hand sides (m each), bounds (n each); a pair given as two NULLs
 * is not computed, a pair with one NULL gives 2010. `reserved` is not read. Returns as the
 * functions above (0 when no pair is asked for). */
ZK_API int ZKgetNLPRanges(SolverModel *model, void *reserved, double *objDecrease,
                          double *objIncrease, double *rhsDecrease, double *rhsIncrease,
                          double *bndDecrease, double *bndIncrease);

/* Builds into the empty model `dual` the explicit dual of the linear model `model` (integer
 * types are not looked at): the opposite sense; first one column per row of the model, in row
 * order (cost the right-hand side; bounds by the row's type: for a minimization <= 0 for 'L',
 * >= 0 for 'G', free for 'E', fixed at 0 for 'N', the opposite signs for a maximization), then,
 * column by column, one column for each finite lower bound and one for each finite upper bound
 * (cost the bound, one entry 1 in the column's dual row; >= 0 for a lower and <= 0 for an upper
 * bound of a minimization, the opposite for a maximization; a bound at or beyond
 * ZK_DPARAM_LP_BNDINF is infinite); one 'E' row per column of the model, right-hand side its
 * cost; the same objective constant. Each dual variable is the change of the model's optimal
 * objective per unit increase of its datum, the optima of both models agree, and the model's
 * primal values are the duals of the dual's rows. With row and column names in the model, the
 * dual's columns take the row names (bound columns the column's name with "_LB" or "_UB") and
 * its rows the column names. Returns 0; 2010 for a NULL model; 2009 when `model` holds no data
 * or may not be read now; 2029 for a model with quadratic, conic or nonlinear parts; 2030 when
 * `dual` holds data; otherwise the error of loading the dual (2001). */
ZK_API int ZKgetDualModel(SolverModel *model, SolverModel *dual);

/* ---- Model files -------------------------------------------------------------------------- */

/* Reads the MPS file at `path` into `model`, which must hold no rows or columns. `format`: 0 free
 * (blank-separated), 1 fixed columns, 2 and 3 the same with integer-marked columns binary unless
 * a bound says otherwise, any other value fixed. The first N row is the objective; the other N
 * rows are dropped. Ranged rows become equations with bounded slack columns named "slk00000",
 * "slk00001", ...; the range values stay available. Returns 0; 2010 for a NULL model or path;
 * 2030 when the model holds data; 2002 when the file cannot be opened or read; 2003 for an
 * error in the file, whose line number and text ZKgetFileError then gives; 2001 when memory runs
 * out; the error of a structure's loader (2030 for quadratic terms in a file with cones). Quadratic
 * sections (QSECTION, QMATRIX, QUADS, QUADOBJ: each line one term, as ZKloadQCData takes it),
 * cone sections (CSECTION), set markers (S1, S2 'MARKER' 'SOSORG' / 'SOSEND') and SC bounds are
 * read. After a failed read the model holds no data and can be read into again. */
ZK_API int ZKreadMPSFile(SolverModel *model, const char *path, int format);
/* ZKreadMPSFile with the choice of the objective: the N row at position `objective_row` among
 * the file's N rows (counted from 0) is the objective; with `keep_n_rows` non-zero the other N
 * rows become constraints of type 'N' instead of being dropped. */
ZK_API int ZKreadMPSFileFR(SolverModel *model, const char *path, int format, int objective_row,
                           int keep_n_rows);
/* Writes the model as an MPS file that ZKreadMPSFile reads back as the same model: `format` 0
 * and 2 free (blank-separated), any other value fixed columns (names of at most 8 characters).
 * Numbers keep every digit that the layout has room for (free format: all of them). A
 * maximization is written by ZK_IPARAM_MPS_OBJ_WRITESTYLE: 0 with its OBJSENSE section
 * commented out (read back, it is a minimization), 2 as the minimization of the negated
 * objective, 1 and 3 with an OBJSENSE section. Sets go in as markers around their members
 * (cardinality sets and sets sharing a column cannot, and are left out with a line in the model's
 * log), semicontinuous columns as SC bounds, quadratic terms in QSECTION sections and cones in
 * CSECTION sections. Names the layout cannot carry are replaced by
 * default names ("R0000000", "C0000000", "CONE0000", "OBJ") for their whole kind. Returns 0;
 * 2010 for a NULL model or path; 2009 when the model holds no data or a callback forbids
 * queries; 2002 when the file cannot be made or written; 2001. */
ZK_API int ZKwriteMPSFile(SolverModel *model, const char *path, int format);
/* Writes nothing and returns 2025. */
ZK_API int ZKwriteReducedMPSFile(SolverModel *model, const char *path, int format);

/* Instruction-list (MPI) files: a model whose objective and constraints are instruction lists,
 * one instruction per line with its opcode by name (EP_PUSH_SPAR is a second name of
 * EP_PUSH_SVAR), its variables with bounds, start values and types, and its names.
 * ZKreadMPIFile reads one into a model that holds no rows or columns and loads it as
 * ZKloadNLPCode does; columns and rows that the load adds are named "AUXC%04d" and "AUXR%04d".
 * Stochastic parameters named in the file are numbered by first appearance and their names kept
 * with the model. Returns 0 ("Processed %d instructions in MPI format." goes to the log); 2010;
 * 2030 when the model holds data; 2002 when the file cannot be read; 2008 for a line that breaks
 * the format (its number and text go to the log and to ZKgetFileError), a line longer than 255
 * characters, a declared NUMOBJS, NUMVARS or NUMCONS count the file does not hold, or a file
 * that ends before its first objective; the errors of ZKloadStringData and ZKloadNLPCode; 2001.
 * After a failure the model holds no data. */
ZK_API int ZKreadMPIFile(SolverModel *model, const char *path);
/* Writes the instruction lists the model holds now, with its bounds, start values, types and
 * names, as an MPI file that ZKreadMPIFile reads back (bounds and start values with six
 * significant digits, numbers with sixteen in the objective and twenty in the constraints).
 * Names are the model's when ZK_IPARAM_USE_NAMEDATA is not 0, else "C%07d", "R%07d" and
 * "SP%06d"; objectives are named "OBJ%05d". Returns 0; 2010 for a NULL model or path; 2009 when
 * the model holds no instruction lists; 2002 when the file cannot be made or written; 2057 for a
 * name longer than 256 characters, or a name or string whose line does not fit the 255
 * characters the reader keeps even with its items one blank apart (the rest of the file is
 * written all the same); 2008 for a model without bounds. A line too long for its usual layout is
 * written with its items one blank apart. */
ZK_API int ZKwriteMPIFile(SolverModel *model, const char *path);
/* The names of a stochastic model are copied into the caller's buffer of ZK_STOC_NAME_SIZE
 * bytes: at most ZK_STOC_NAME_SIZE - 1 characters and the terminating NUL (a longer name is
 * cut). */
#define ZK_STOC_NAME_SIZE 256
/* The name of the model's stochastic parameter `index`: the name its MPI file gave it, else
 * "SP%06d" with the index. Returns 0; 2010 for a NULL model or name; 2012 for a negative index. */
ZK_API int ZKgetStocParName(SolverModel *model, int index, char *name);
/* The name of stage `stage`: 2009 for a NULL model or one without stage names, 2010 for a NULL
 * name, 2012 for a stage without a name. */
ZK_API int ZKgetStageName(SolverModel *model, int stage, char *name);
/* The name of explicit scenario `scenario`: the name loaded for it, else the default name made
 * by the format of stochastic setting 631 ("_SC%06d") with any index. 2010; 2309;
 * 2012 for a scenario without a name when names are loaded. */
ZK_API int ZKgetScenarioName(SolverModel *model, int scenario, char *name);
/* The index of the stage, instruction-list stochastic parameter or explicit scenario named
 * `name` into *index (-1 first). 2009 for a NULL or invalid model, a model without stochastic
 * data or without such names (the parameter lookup also without instruction lists); 2010 for a
 * NULL name or index; 2012 for a name not loaded; 2025 when two of the names are the same. The
 * lookups always see the names loaded last. */
ZK_API int ZKgetStageIndex(SolverModel *model, const char *name, int *index);
ZK_API int ZKgetStocParIndex(SolverModel *model, const char *name, int *index);
ZK_API int ZKgetScenarioIndex(SolverModel *model, const char *name, int *index);
/* SMPS and SMPI file sets: a core file (MPS for ZKreadSMPSFile, read as ZKreadMPSFileFR reads it
 * with format `mpsType`; MPI for ZKreadSMPIFile), a TIME file (the periods and the stage of
 * every row, column and stochastic parameter) and a STOCH file (INDEP, BLOCKS, SCENARIOS,
 * DISTRIB and CHANCE sections; modify words REPLACE, ADD and MULTIPLY). The model gets its
 * stochastic data when it has none; the core goes into the model, which must hold no rows or
 * columns. Without a TIME file only the core is read; without a STOCH file no events are read.
 * Each file is read only when the one before succeeded; a failure keeps what was read before
 * it, and for a TIME or STOCH file ZKgetFileError gives the number and text of the line where
 * the read stopped. Data lines hold at most 255 characters and block names 15. Returns 0; 2010
 * for a NULL model or core file; 2301 (MPS) / 2304 (MPI) for an error in the core file; 2306,
 * 2307, 2308 when the core, TIME or STOCH file cannot be opened; 2302 for an error in the TIME
 * file; 2303 for an error in the STOCH file; 2337 for TIME periods that do not own rows and
 * columns in the core's order; 2338 for a TIME file without periods; 2315 for an MPI core
 * without stochastic parameters; 2311, 2316, 2318 for stochastic parameters of an MPI core that
 * the TIME file does not match; 2015 for a scenario or chance-constraint name given twice or a
 * model that holds stage names already; 2326, 2327, 2322, 2305, 2317, 2341, 2354, 2029, 2068,
 * 2069, 2012, 2009 and the codes of the event, scenario and chance-constraint adds. The result is
 * kept as the stochastic data's last error. */
ZK_API int ZKreadSMPSFile(SolverModel *model, const char *coreFile, const char *timeFile,
                          const char *stocFile, int mpsType);
ZK_API int ZKreadSMPIFile(SolverModel *model, const char *coreFile, const char *timeFile,
                          const char *stocFile);
/* Writes the model's stochastic model as a file set that the readers above read back: the core
 * (ZKwriteMPSFile with `mpsType`, or ZKwriteMPIFile), the TIME file and the STOCH file; a NULL
 * name skips its file, and the first file that fails ends the set. Outcomes given as additions
 * or multipliers that the event tree has not yet turned into values are written with their
 * modify word. ZKwriteSMPIFile also writes the STOCH file of a sampled tree, named by the STOCH
 * file's name with "_<sample number>" before the extension of its last path component. Returns
 * 0; 2010; 2309 without stochastic data, or a STOCH file asked for a model without events or
 * scenarios; 2362 before the stages; 2002 for a file that cannot be opened; the codes of the
 * model writers and of the name lookups. */
ZK_API int ZKwriteSMPSFile(SolverModel *model, const char *coreFile, const char *timeFile,
                           const char *stocFile, int mpsType);
ZK_API int ZKwriteSMPIFile(SolverModel *model, const char *coreFile, const char *timeFile,
                           const char *stocFile);
/* Writes scenario `scenario` as a model file: MPI, MPS of `mpsType` (a negative type writes the
 * library's text format) or the library's text format. A NULL file name gives
 * "<folder>/<core file>_<scenario>.<mpi|mps|ztx>" from the folder the model was read from and
 * the core file's name ("<core file>_<scenario>.<ext>" without folder, "scen_<scenario>.<ext>"
 * without core file). Returns 0; 2010; 2309; 2012 for a scenario outside the tree; the codes of
 * the tree set-up and of the writers. */
ZK_API int ZKwriteScenarioMPIFile(SolverModel *model, int scenario, const char *file);
ZK_API int ZKwriteScenarioMPSFile(SolverModel *model, int scenario, const char *file, int mpsType);
ZK_API int ZKwriteScenarioZUNKAFile(SolverModel *model, int scenario, const char *file);
/* Writes a deterministic equivalent that ZKgetDeteqModel or ZKsolveSP built (neither export
 * builds one): ZKwriteDeteqMPSFile the implicit (kind 0), explicit (1) or chance-constrained (2)
 * one of the sampled tree when there is one, else of the model, in MPS format `mpsType`;
 * ZKwriteDeteqZUNKAFile the model's implicit (kind 0) or explicit (any other kind) one in the
 * library's text format. Returns 0; 2010 (also for a kind outside 0 .. 2 of the MPS export);
 * 2309; 2009 when that equivalent was not built; the writers' codes. */
ZK_API int ZKwriteDeteqMPSFile(SolverModel *model, const char *file, int mpsType, int kind);
ZK_API int ZKwriteDeteqZUNKAFile(SolverModel *model, const char *file, int kind);

/* Text model files: the library's own text format (.ztx), the LP format (read only) and the
 * modelling-language text. The readers take a model that holds no rows or columns; a read either
 * loads the whole model (status 14) or leaves the model empty, with the line where the text is
 * wrong kept for ZKgetFileError ("Error at line %d."). Notices go to the model's log when
 * ZK_IPARAM_LP_PRINTLEVEL or ZK_IPARAM_MIP_PRINTLEVEL is above 1. Reader results: 0; 2010 for a
 * NULL model or text; 2030 when the model holds data (it stays unchanged); 2002 when a file
 * cannot be read; 2003 for an empty text, a line over 1024 characters or a row name met twice;
 * 2025 for a token the format does not accept (a name or label over 255 characters, a number
 * out of range, two numbers or a name and a number separated only by blanks, text after a
 * right-hand side, a row left open at the end); 2001. A number standing alone at the end of the
 * objective is the objective constant, and one before a constraint's relation moves to its
 * right-hand side. */
/* Reads the .ztx file at `path`; the model is titled with the path unless the file names one. */
ZK_API int ZKreadZUNKAFile(SolverModel *model, const char *path);
/* Reads the first `length` characters of `text` (no NUL needed) in .ztx format; the model is
 * titled "stream_" and hexadecimal digits unless the text names one. */
ZK_API int ZKreadZUNKAStream(SolverModel *model, const char *text, int length);
/* Writes the model's linear and integer part in .ztx format so that ZKreadZUNKAFile reads it
 * back as the same model (names that the format cannot carry are replaced, for their whole
 * kind, by "R%07d" and "C%07d"; numbers are written exactly). Quadratic, conic, nonlinear,
 * semicontinuous and set data are not written. Returns 0; 2010 for a NULL model or path; 2031
 * when the model holds no data; 2009 when a callback forbids queries; 2002 when the file cannot
 * be made or written; 2007 for a sense other than 1 or -1; 2004 for a row type other than L, E,
 * G; 2001. */
ZK_API int ZKwriteZUNKAFile(SolverModel *model, const char *path);
/* Builds the model's explicit dual (ZKgetDualModel) and writes it in .ztx format (or as an MPS
 * file: `format` 0 free, any other value fixed), as a minimization for `sense` 1 and a
 * maximization for -1 (the objective negated where the dual's own sense differs). Returns 0;
 * 2010; 2009 when the model holds no data; 2007 for a sense other than 1 or -1 (nothing is
 * written); the error of building or writing the dual. */
ZK_API int ZKwriteDualZUNKAFile(SolverModel *model, const char *path, int sense);
ZK_API int ZKwriteDualMPSFile(SolverModel *model, const char *path, int format, int sense);
/* Reads the first `length` characters of `text` (no NUL needed) in LP format; the model is
 * titled "stream_" and hexadecimal digits. */
ZK_API int ZKreadLPStream(SolverModel *model, const char *text, int length);
/* Reads the LP file at `path` whole, then as ZKreadLPStream does. */
ZK_API int ZKreadLPFile(SolverModel *model, const char *path);
/* Writes the model's linear and quadratic objective and constraints, bounds and integer and
 * binary declarations as modelling-language text ("model:" ... "end"). Names are written whole
 * in legal form; a kind whose names cannot all be written so, distinct, falls back to "R%07d" or
 * "C%07d". Numbers are written exactly. Returns 0 (and writes nothing for a NULL path); 2010 for
 * a NULL model; 2009 when the model holds no data or a callback forbids queries; 2002 when the
 * file cannot be made or written; 2007; 2004; 2001. */
ZK_API int ZKwriteTARPOFile(SolverModel *model, const char *path);

/* ---- Callbacks and user evaluation routines --------------------------------------------- */

/* Routines a caller installs on a model. Each receives the user data given when it was
 * installed, unchanged. They run on the thread of the solver that calls them, while that solver
 * waits; from inside them the callback queries below read the state of the running solve. */

/* Progress routine: called by every long-running solver loop with a location code that tells
 * where the solve is (0 primal simplex, 1 dual simplex, 2 and 3 barrier, 4 local nonlinear
 * solver, 5 integer solve, 6 and 13 multistart, 7 to 9 loading instruction lists, 10 global
 * optimizer, 11 end of a solve, 12 presolve, 14 evaluation routines, 15 infeasibility
 * analysis, 16 to 20 stochastic solvers). A non-zero result stops the solve, which then reports
 * ZKERR_USER_INTERRUPT. */
typedef int (*ProgressCallback)(SolverModel *model, int location, void *user_data);
/* New-integer-solution routine: called by the integer solve after each new incumbent with its
 * objective value and its primal values (one per variable). A non-zero result stops the
 * integer solve with ZKERR_USER_INTERRUPT. */
typedef int (*MipCallback)(SolverModel *model, void *user_data, double objective,
                           const double *primal);
/* New-global-solution routine: called by the global optimizer with the caller's model at each
 * new global solution, with its objective value and primal values. Its result is not used. */
typedef int (*GopSolutionCallback)(SolverModel *model, void *user_data, double objective,
                                   const double *primal);

/* Each stores the routine (NULL removes it) and its user data in the model. Returns 0, or
 * ZKERR_NULL_POINTER for a NULL model. */
ZK_API int ZKsetCallback(SolverModel *model, ProgressCallback routine, void *user_data);
ZK_API int ZKsetMIPCallback(SolverModel *model, MipCallback routine, void *user_data);
ZK_API int ZKsetGOPCallback(SolverModel *model, GopSolutionCallback routine, void *user_data);

/* Queries from inside a callback about the solve that called it. `location` is the code the
 * callback received; `result` points at an int, a double or a text buffer by the item's type
 * (the information items of ZKgetInfo). The answers are those of ZKgetInfo, with the running
 * solver's work added to the totals of the solver that runs it: at locations 0 and 1 the
 * objectives, infeasibilities and iterations are the running simplex's (the stored ones during
 * the closing report of a solve); at 2 and 3 the barrier solve's; integer, global,
 * infeasibility-analysis and local-search iteration totals include the iterations of the
 * solve running inside them. Locations 7 to 9 (loading instruction lists) answer only
 * ZK_DINFO_GEN_PERCENT, ZK_IINFO_GEN_NONZ_TTL, ZK_IINFO_GEN_NONZ_NL, ZK_IINFO_GEN_ROW_NL and
 * ZK_IINFO_GEN_VAR_NL; location 12 (presolve) only the presolve counters 1900 to 1905 while the
 * presolve reports. Returns 0; 2010 for a NULL model or result; 2009 for an item the location
 * does not answer; or the error of an item read. */
ZK_API int ZKgetCallbackInfo(SolverModel *model, int location, int item, void *result);
/* ZKgetCallbackInfo at location 5 (the integer solve) for the items ZK_DINFO_PINFEAS,
 * ZK_IINFO_MIP_STATUS to ZK_IINFO_MIP_NUM_TOTAL_CUTS, ZK_IINFO_MIP_SOLSTATUS_LAST_BRANCH,
 * ZK_DINFO_MIP_SOLOBJVAL_LAST_BRANCH and the iteration counts 1362 to 1364 (doubles); 2009 for
 * any other item. */
ZK_API int ZKgetMIPCallbackInfo(SolverModel *model, int item, void *result);
/* The progress summary of whatever solver runs on the model: ZK_DINFO_SUB_OBJ (objective),
 * ZK_DINFO_SUB_PINF (primal infeasibility), ZK_DINFO_CUR_OBJ (current best objective),
 * ZK_IINFO_CUR_ITER (iterations), ZK_DINFO_CUR_BEST_BOUND, ZK_IINFO_CUR_STATUS,
 * ZK_IINFO_CUR_LP_COUNT, ZK_IINFO_CUR_BRANCH_COUNT, ZK_IINFO_CUR_ACTIVE_COUNT,
 * ZK_IINFO_CUR_NLP_COUNT, ZK_IINFO_CUR_MIP_COUNT, ZK_IINFO_CUR_CUT_COUNT, and 1712 (the
 * iteration count as a double). Outside a solve it summarizes the best result the model holds.
 * Returns 0; 2010 for a NULL model or result; 2009 for an item the running solver does not
 * have; or the error of an item read (for a sum of items, the smallest of their codes). */
ZK_API int ZKgetQuickbackInfo(SolverModel *model, int location, int item, void *result);
/* The same as ZKgetQuickbackInfo. */
ZK_API int ZKgetProgressInfo(SolverModel *model, int location, int item, void *result);

/* Function routine of a model whose nonlinear rows the caller evaluates: writes to *value the
 * value of row `row` (-1 the objective, without its constant; a constraint row without its
 * right-hand side) at the point x. `changed` is -1 when x is a new point, the number of
 * variables when it is the point of the previous call, or j when only variable j was moved
 * from `base_value`; `reserved` is NULL. A non-zero result marks a failed evaluation. */
typedef int (*FuncalcRoutine)(SolverModel *model, void *user_data, int row, const double *x,
                              int changed, double base_value, double *value, void *reserved);
/* Gradient routine: the partial derivatives of row `row` (-1 the objective) at x with respect
 * to the `count` variables listed (zero-based) in `vars`. For ZKsetGradcalc it writes
 * values[k] for vars[k]; for ZKsetGradcalcFullPartial it writes into the solver's gradient
 * array, values[vars[k] + b] where b is the index base the solver asked with (0 for the
 * library's own solvers). `new_point` is 1 when x differs from the previous call. The result
 * counts as failed evaluations (0 for success). */
typedef int (*GradcalcRoutine)(SolverModel *model, void *user_data, int row, const double *x,
                               const double *lower, const double *upper, int new_point,
                               int count, const int *vars, double *values);
/* Second-derivative routine, called by the local nonlinear solver for row `row` (zero-based)
 * at x along `direction` (one value per variable); the solver fixes the use of the remaining
 * arguments. Returns 0 or an error code. */
typedef int (*HessdccalcRoutine)(SolverModel *model, void *user_data, int row, const double *x,
                                 const double *direction, const double *lower,
                                 const double *upper, int new_point, int count,
                                 const int *index, double *values);
/* User function of the EP_USER instruction: writes to *result the value for the `count`
 * arguments. Returns 0 for success. */
typedef int (*UsercalcRoutine)(SolverModel *model, int count, double *arguments, void *user_data,
                               double *result);
/* Evaluation routine the nonlinear solvers call for a model (ZKsetFDECallback). Rows and
 * variables are numbered from `base`; row - base = -1 is the objective. `mode` 1 asks for the
 * value in *value, 2 for the derivatives with respect to the `count` variables listed in
 * `vars`, written into gradient[vars[k]], 3 for both. `new_point` is 1 when x differs from the
 * previous call. Each failed evaluation adds 1 to *failed; the result is 0. */
typedef int (*FdeRoutine)(SolverModel *model, void *user_data, int base, int row, int mode,
                          const double *x, int new_point, const int *vars, int count,
                          double *value, double *gradient, int *failed);

/* Installs the caller's function routine (NULL removes it, and with it whatever routine the
 * solvers call to evaluate the model). The solvers then evaluate the model through the
 * library, which asks the gradient routines below for derivatives where they are given and
 * takes finite differences of the function routine elsewhere. Returns 0, or
 * ZKERR_NULL_POINTER for a NULL model. */
ZK_API int ZKsetFuncalc(SolverModel *model, FuncalcRoutine routine, void *user_data);
/* Installs `routine` as the one evaluation routine the solvers call, in place of the function
 * routine and gradients above (which stay stored but are not called). Returns 0, or
 * ZKERR_NULL_POINTER for a NULL model. */
ZK_API int ZKsetFDECallback(SolverModel *model, FdeRoutine routine, void *user_data);
/* Install a gradient routine of either form (NULL removes that form; the other form stays).
 * Both forms share one user data pointer and one list of the rows they serve: `rows` holds
 * `count` row numbers (-1 the objective; other numbers outside the model's rows are ignored).
 * Without a list every row is served. ZKsetGradcalc makes no list for a negative count or NULL
 * rows (count 0 with rows gives an empty list: no row served); ZKsetGradcalcFullPartial makes
 * none for count 0 or NULL rows (a negative count with rows gives an empty list). Rows not
 * served get finite differences. When both forms serve a row, the full/partial form is asked.
 * Returns 0, ZKERR_NULL_POINTER for a NULL model, or ZKERR_OUT_OF_MEMORY when the list cannot
 * be made (nothing is changed then). */
ZK_API int ZKsetGradcalc(SolverModel *model, GradcalcRoutine routine, void *user_data, int count,
                         int *rows);
ZK_API int ZKsetGradcalcFullPartial(SolverModel *model, GradcalcRoutine routine, void *user_data,
                                    int count, int *rows);
/* Installs the second-derivative routine (NULL removes it together with its user data).
 * Returns 0, or ZKERR_NULL_POINTER for a NULL model. */
ZK_API int ZKsetHessdccalc(SolverModel *model, HessdccalcRoutine routine, void *user_data);
/* Installs the user function of the EP_USER instruction. Returns 0, or ZKERR_NULL_POINTER for a
 * NULL model. */
ZK_API int ZKsetUsercalc(SolverModel *model, UsercalcRoutine routine, void *user_data);

/* The calculation exports: values and first derivatives of a model at the point x (n values)
 * as the solvers see it. Parts with nonlinear terms are computed by the caller's routines where
 * installed (ZKsetFuncalc, ZKsetGradcalc), else by the model's evaluation routine (instruction
 * lists or ZKsetFDECallback). A failed evaluation is reported with 2019, the values found still
 * being written. */
/* The objective value at x: the constant, the costs and the quadratic terms, or the constant and
 * the evaluation routine's value when the objective has nonlinear parts. *value is 0 on a
 * refusal. Returns 0, 2010 for a NULL model, x or value, or 2019. */
ZK_API int ZKcalcObjFunc(SolverModel *model, const double *x, double *value);
/* For 0 <= row < m, *value receives the value of that row at x without its right-hand side. For
 * a negative row, `value` must hold m doubles and receives every row's residual (right-hand side
 * minus the row's value). Returns 0; 2010 for a NULL model, x or value; 2052 for row >= m
 * (checked before x); 2009 when a nonlinear row has no routine to evaluate it; 2019. */
ZK_API int ZKcalcConFunc(SolverModel *model, int row, const double *x, double *value);
/* gradient[k] receives the partial derivative of row `row` at x in column columns[k], for the
 * `count` columns listed (zero-based). With a gradient routine installed (ZKsetGradcalc) it is
 * asked; otherwise linear entries give their coefficients, quadratic terms Q x, and nonlinear
 * ones the model's evaluation routine. Returns 0; 2010 for a NULL model, x, columns or gradient;
 * 2052 for count <= 0 or a row outside 0..m-1; 2049 for a listed column outside 0..n-1; 2009 when
 * a nonlinear row has no routine to evaluate it; 2019. */
ZK_API int ZKcalcConGrad(SolverModel *model, int row, const double *x, int count,
                         const int *columns, double *gradient);
/* The same for the objective (the gradient routine is asked for row -1); 2047 for count <= 0. */
ZK_API int ZKcalcObjGrad(SolverModel *model, const double *x, int count, const int *columns,
                         double *gradient);

/* ---- Solution queries ------------------------------------------------------------------- */

/* The results the solvers left in a model, copied into buffers the caller sizes by the model's
 * dimensions. Each returns 0; 2010 for a NULL model or mandatory output; 2009 when the result
 * does not exist, is marked absent by its status (an infeasible-or-unbounded continuous
 * solution, no primal solution) or may not be read while a callback forbids queries. Row
 * vectors of the continuous solution hold m values; while a MIP search has its cut rows
 * appended to the solution, the cut rows follow (ZK_IINFO_NUM_CONS counts them then too). */
ZK_API int ZKgetPrimalSolution(SolverModel *model, double *x);
/* The primal objective; answered also while the solution holds no primal values. */
ZK_API int ZKgetObjective(SolverModel *model, double *value);
ZK_API int ZKgetDualSolution(SolverModel *model, double *y);
/* The slacks of the model's m rows. */
ZK_API int ZKgetSlacks(SolverModel *model, double *s);
ZK_API int ZKgetReducedCosts(SolverModel *model, double *d);
/* The reduced costs of the conic solution: n zeros for a model without cones. */
ZK_API int ZKgetReducedCostsCone(SolverModel *model, double *d);
/* The primal status of the continuous solution (`status` may be NULL). */
ZK_API int ZKgetSolutionStatus(SolverModel *model, int *status);
/* The basis statuses of the columns and rows (each output may be NULL): 0 or more basic, -1 at
 * the lower bound, -2 at the upper bound, -3 free at zero, -4 superbasic. */
ZK_API int ZKgetBasis(SolverModel *model, int *col_status, int *row_status);
/* A solution vector by kind: 11 to 14 primal values, duals, slacks and reduced costs of the
 * basic solution, 15 to 18 the same of the interior-point solution (for quadratic models, or
 * when the barrier solution is asked for, the main values); another kind writes nothing. */
ZK_API int ZKgetSolution(SolverModel *model, int kind, double *values);
/* The status of the integer solution: 5 (feasible) when more than one solution was found
 * without proof; `status` may be NULL. */
ZK_API int ZKgetMIPSolutionStatus(SolverModel *model, int *status);
/* The integer solution's primal values and objective (each output may be NULL); 2009 unless
 * its status is optimal, basic optimal, feasible or locally optimal. */
ZK_API int ZKgetMIPPrimalSolution(SolverModel *model, double *x);
ZK_API int ZKgetMIPSolution(SolverModel *model, double *objective, double *x);
/* The duals (m), reduced costs (n) and basis of the LP with the integer variables fixed at the
 * integer solution, solved on the first request and kept with the solution. The error of that
 * solve is returned when it fails; 2001 when out of memory. */
ZK_API int ZKgetMIPDualSolution(SolverModel *model, double *y);
ZK_API int ZKgetMIPReducedCosts(SolverModel *model, double *d);
ZK_API int ZKgetMIPBasis(SolverModel *model, int *col_status, int *row_status);
/* The row slacks of the integer solution (m): right-hand side minus activity at its primal
 * values; 2009 unless its status is optimal, basic optimal, feasible or locally optimal. */
ZK_API int ZKgetMIPSlacks(SolverModel *model, double *slacks);
/* The statistics of the last integer solve: one row per pass of the MIP presolve and per
 * component of the search that ran (a row never called is left out), presolve passes first.
 * ZKgetMIPStatisticsCount writes the number of rows; ZKgetMIPStatisticsRow writes row `row`
 * (0 to the count less one): its name (at most ZK_MIP_STAT_NAME_LENGTH characters with the
 * terminating zero), its family (ZK_MIP_STAT_...), its calls, its wall seconds exclusive of the
 * other rows' (the search's rows add up to the search's time), what it found and what of that
 * the solve used: cuts offered and stored, points offered and made the incumbent, bound changes
 * found and applied, children proposed and made; for a presolve pass the runs that reduced and
 * the rows and columns it removed. Each output may be NULL. Both return 2009 before an integer
 * solve, 2010 for a NULL model, 2012 for a row out of range. */
#define ZK_MIP_STAT_NAME_LENGTH 32
#define ZK_MIP_STAT_SEARCH      0 /* the search's own: relaxation solves, tree and bookkeeping */
#define ZK_MIP_STAT_SEPARATOR   1
#define ZK_MIP_STAT_HEURISTIC   2
#define ZK_MIP_STAT_PROPAGATOR  3
#define ZK_MIP_STAT_BRANCHING   4
#define ZK_MIP_STAT_PRESOLVE    5
ZK_API int ZKgetMIPStatisticsCount(SolverModel *model, int *count);
ZK_API int ZKgetMIPStatisticsRow(SolverModel *model, int row, char *name, int *family,
                                 double *calls, double *seconds, double *found, double *used);
/* Solves the LP left when the integer columns are fixed at the integer solution (and the set
 * members and semicontinuous columns it switched off are fixed at 0) and writes its primal
 * values (n), duals (m), reduced costs (n) and, only when both arrays are given, its column and
 * row basis statuses; each output may be NULL. The model's bounds, settings and solutions are
 * the same afterwards. Returns 0 (also when the solve stops at the cutoff, writing nothing),
 * 2009 without an integer solution of status optimal, feasible or locally optimal, 2019 when the
 * fixed LP has no usable solution, 2001, 2015, or the error of the solve. */
ZK_API int ZKgetDualMIPsolution(SolverModel *model, double *primal, double *duals,
                                double *reduced_costs, int *col_status, int *row_status);
/* The last irreducible infeasible set: the lengths of its row and column lists (necessary) and
 * how many leading entries of each form the sufficient set, the row list, the column list and
 * per listed column which bound belongs to the set (negative lower, positive upper, 0 neither).
 * Each output may be NULL. */
ZK_API int ZKgetIIS(SolverModel *model, int *suf_rows, int *nec_rows, int *rows, int *suf_cols,
                    int *nec_cols, int *cols, int *bound_types);
/* The last irreducible unbounded set: sufficient count, necessary count and the column list. */
ZK_API int ZKgetIUS(SolverModel *model, int *suf_cols, int *nec_cols, int *cols);
/* The block structure: number of blocks, the block of each row and column, and its type. */
ZK_API int ZKgetBlockStructure(SolverModel *model, int *num_blocks, int *row_block,
                               int *col_block, int *type);

/* ---- Information items ------------------------------------------------------------------ */

/* Information items: single results of a model asked by number. ZK_IINFO_... items are ints,
 * ZK_DINFO_... doubles and ZK_SINFO_... texts. */
#define ZK_IINFO_NUM_CONS                        1200
#define ZK_IINFO_NUM_VARS                        1201
#define ZK_IINFO_NUM_NONZ                        1202
#define ZK_IINFO_NUM_BIN                         1203
#define ZK_IINFO_NUM_INT                         1204
#define ZK_IINFO_NUM_CONT                        1205
#define ZK_IINFO_NUM_QC_NONZ                     1206
#define ZK_IINFO_NUM_NLP_NONZ                    1207
#define ZK_IINFO_NUM_NLPOBJ_NONZ                 1208
#define ZK_IINFO_NUM_RDCONS                      1209
#define ZK_IINFO_NUM_RDVARS                      1210
#define ZK_IINFO_NUM_RDNONZ                      1211
#define ZK_IINFO_NUM_RDINT                       1212
#define ZK_IINFO_LEN_VARNAMES                    1213
#define ZK_IINFO_LEN_CONNAMES                    1214
#define ZK_IINFO_NUM_NLP_CONS                    1215
#define ZK_IINFO_NUM_NLP_VARS                    1216
#define ZK_IINFO_NUM_SUF_ROWS                    1217
#define ZK_IINFO_NUM_IIS_ROWS                    1218
#define ZK_IINFO_NUM_SUF_BNDS                    1219
#define ZK_IINFO_NUM_IIS_BNDS                    1220
#define ZK_IINFO_NUM_SUF_COLS                    1221
#define ZK_IINFO_NUM_IUS_COLS                    1222
#define ZK_IINFO_NUM_CONES                       1223
#define ZK_IINFO_NUM_CONE_NONZ                   1224
#define ZK_IINFO_LEN_CONENAMES                   1225
#define ZK_DINFO_INST_VAL_MIN_COEF               1226
#define ZK_IINFO_INST_VARNDX_MIN_COEF            1227
#define ZK_IINFO_INST_CONNDX_MIN_COEF            1228
#define ZK_DINFO_INST_VAL_MAX_COEF               1229
#define ZK_IINFO_INST_VARNDX_MAX_COEF            1230
#define ZK_IINFO_INST_CONNDX_MAX_COEF            1231
#define ZK_IINFO_NLP_CALL_FUN                    1271
#define ZK_IINFO_NLP_CALL_DEV                    1272
#define ZK_IINFO_NLP_CALL_HES                    1273
#define ZK_IINFO_METHOD                          1250
#define ZK_DINFO_POBJ                            1251
#define ZK_DINFO_DOBJ                            1252
#define ZK_DINFO_PINFEAS                         1253
#define ZK_DINFO_DINFEAS                         1254
#define ZK_IINFO_MODEL_STATUS                    1255
#define ZK_IINFO_PRIMAL_STATUS                   1256
#define ZK_IINFO_DUAL_STATUS                     1257
#define ZK_IINFO_BASIC_STATUS                    1258
#define ZK_IINFO_BAR_ITER                        1259
#define ZK_IINFO_SIM_ITER                        1260
#define ZK_IINFO_NLP_ITER                        1261
#define ZK_IINFO_ELAPSED_TIME                    1262
#define ZK_DINFO_MSW_POBJ                        1263
#define ZK_IINFO_MSW_PASS                        1264
#define ZK_IINFO_MSW_NSOL                        1265
#define ZK_IINFO_IPM_STATUS                      1266
#define ZK_DINFO_IPM_POBJ                        1267
#define ZK_DINFO_IPM_DOBJ                        1268
#define ZK_DINFO_IPM_PINFEAS                     1269
#define ZK_DINFO_IPM_DINFEAS                     1270
#define ZK_IINFO_MIP_STATUS                      1300
#define ZK_DINFO_MIP_OBJ                         1301
#define ZK_DINFO_MIP_BESTBOUND                   1302
#define ZK_IINFO_MIP_SIM_ITER                    1303
#define ZK_IINFO_MIP_BAR_ITER                    1304
#define ZK_IINFO_MIP_NLP_ITER                    1305
#define ZK_IINFO_MIP_BRANCHCOUNT                 1306
#define ZK_IINFO_MIP_NEWIPSOL                    1307
#define ZK_IINFO_MIP_LPCOUNT                     1308
#define ZK_IINFO_MIP_ACTIVENODES                 1309
#define ZK_IINFO_MIP_LTYPE                       1310
#define ZK_IINFO_MIP_AOPTTIMETOSTOP              1311
#define ZK_IINFO_MIP_NUM_TOTAL_CUTS              1312
#define ZK_IINFO_MIP_GUB_COVER_CUTS              1313
#define ZK_IINFO_MIP_FLOW_COVER_CUTS             1314
#define ZK_IINFO_MIP_LIFT_CUTS                   1315
#define ZK_IINFO_MIP_PLAN_LOC_CUTS               1316
#define ZK_IINFO_MIP_DISAGG_CUTS                 1317
#define ZK_IINFO_MIP_KNAPSUR_COVER_CUTS          1318
#define ZK_IINFO_MIP_LATTICE_CUTS                1319
#define ZK_IINFO_MIP_GOMORY_CUTS                 1320
#define ZK_IINFO_MIP_COEF_REDC_CUTS              1321
#define ZK_IINFO_MIP_GCD_CUTS                    1322
#define ZK_IINFO_MIP_OBJ_CUT                     1323
#define ZK_IINFO_MIP_BASIS_CUTS                  1324
#define ZK_IINFO_MIP_CARDGUB_CUTS                1325
#define ZK_IINFO_MIP_CLIQUE_CUTS                 1326
#define ZK_IINFO_MIP_CONTRA_CUTS                 1327
#define ZK_IINFO_MIP_GUB_CONS                    1328
#define ZK_IINFO_MIP_GLB_CONS                    1329
#define ZK_IINFO_MIP_PLANTLOC_CONS               1330
#define ZK_IINFO_MIP_DISAGG_CONS                 1331
#define ZK_IINFO_MIP_SB_CONS                     1332
#define ZK_IINFO_MIP_IKNAP_CONS                  1333
#define ZK_IINFO_MIP_KNAP_CONS                   1334
#define ZK_IINFO_MIP_NLP_CONS                    1335
#define ZK_IINFO_MIP_CONT_CONS                   1336
#define ZK_DINFO_MIP_TOT_TIME                    1347
#define ZK_DINFO_MIP_OPT_TIME                    1348
#define ZK_DINFO_MIP_HEU_TIME                    1349
#define ZK_IINFO_MIP_SOLSTATUS_LAST_BRANCH       1350
#define ZK_DINFO_MIP_SOLOBJVAL_LAST_BRANCH       1351
#define ZK_IINFO_MIP_HEU_LEVEL                   1352
#define ZK_DINFO_MIP_PFEAS                       1353
#define ZK_DINFO_MIP_INTPFEAS                    1354
#define ZK_DINFO_GOP_OBJ                         1650
#define ZK_IINFO_GOP_SIM_ITER                    1651
#define ZK_IINFO_GOP_BAR_ITER                    1652
#define ZK_IINFO_GOP_NLP_ITER                    1653
#define ZK_DINFO_GOP_BESTBOUND                   1654
#define ZK_IINFO_GOP_STATUS                      1655
#define ZK_IINFO_GOP_LPCOUNT                     1656
#define ZK_IINFO_GOP_NLPCOUNT                    1657
#define ZK_IINFO_GOP_MIPCOUNT                    1658
#define ZK_IINFO_GOP_NEWSOL                      1659
#define ZK_IINFO_GOP_BOX                         1660
#define ZK_IINFO_GOP_BBITER                      1661
#define ZK_IINFO_GOP_SUBITER                     1662
#define ZK_IINFO_GOP_MIPBRANCH                   1663
#define ZK_IINFO_GOP_ACTIVEBOXES                 1664
#define ZK_IINFO_GOP_TOT_TIME                    1665
#define ZK_IINFO_GOP_MAXDEPTH                    1666
#define ZK_DINFO_GOP_SIM_ITER                    1669
#define ZK_DINFO_GOP_BAR_ITER                    1670
#define ZK_DINFO_GOP_NLP_ITER                    1671
#define ZK_DINFO_GOP_LPCOUNT                     1672
#define ZK_DINFO_GOP_NLPCOUNT                    1673
#define ZK_DINFO_GOP_MIPCOUNT                    1674
#define ZK_DINFO_GOP_BBITER                      1675
#define ZK_DINFO_GOP_SUBITER                     1676
#define ZK_DINFO_GOP_MIPBRANCH                   1677
#define ZK_DINFO_GOP_FIRST_TIME                  1678
#define ZK_DINFO_GOP_BEST_TIME                   1679
#define ZK_DINFO_SUB_OBJ                         1700
#define ZK_DINFO_SUB_PINF                        1701
#define ZK_DINFO_CUR_OBJ                         1702
#define ZK_IINFO_CUR_ITER                        1703
#define ZK_DINFO_CUR_BEST_BOUND                  1704
#define ZK_IINFO_CUR_STATUS                      1705
#define ZK_IINFO_CUR_LP_COUNT                    1706
#define ZK_IINFO_CUR_BRANCH_COUNT                1707
#define ZK_IINFO_CUR_ACTIVE_COUNT                1708
#define ZK_IINFO_CUR_NLP_COUNT                   1709
#define ZK_IINFO_CUR_MIP_COUNT                   1710
#define ZK_IINFO_CUR_CUT_COUNT                   1711
#define ZK_DINFO_GEN_PERCENT                     1800
#define ZK_IINFO_GEN_NONZ_TTL                    1801
#define ZK_IINFO_GEN_NONZ_NL                     1802
#define ZK_IINFO_GEN_ROW_NL                      1803
#define ZK_IINFO_GEN_VAR_NL                      1804
#define ZK_IINFO_IIS_BAR_ITER                    1850
#define ZK_IINFO_IIS_SIM_ITER                    1851
#define ZK_IINFO_IIS_TOT_TIME                    1856
#define ZK_IINFO_IIS_ACT_NODE                    1857
#define ZK_IINFO_IIS_LPCOUNT                     1858
#define ZK_IINFO_IIS_NLPCOUNT                    1859
#define ZK_IINFO_IIS_MIPCOUNT                    1860
#define ZK_IINFO_IUS_BAR_ITER                    1861
#define ZK_IINFO_IUS_SIM_ITER                    1862
#define ZK_IINFO_IUS_TOT_TIME                    1867
#define ZK_IINFO_IUS_ACT_NODE                    1868
#define ZK_IINFO_IUS_LPCOUNT                     1869
#define ZK_IINFO_IUS_NLPCOUNT                    1870
#define ZK_IINFO_IUS_MIPCOUNT                    1871
#define ZK_IINFO_OBJSENSE                        22
#define ZK_IINFO_VER_MAJOR                       990
#define ZK_IINFO_VER_MINOR                       991
#define ZK_IINFO_VER_BUILD                       992
#define ZK_IINFO_VER_REVISION                    993
#define ZK_IINFO_ERR_OPTIM                       1999
#define ZK_IINFO_NUM_SPARS                       1249
#define ZK_IINFO_STOC_NUM_STAGES                 2222
#define ZK_DINFO_STOC_EVOBJ                      2201
#define ZK_DINFO_STOC_EVPI                       2202
#define ZK_DINFO_STOC_NUM_SCENARIOS              2221
#define ZK_DINFO_STOC_NUM_COLS_DETEQI            2231
#define ZK_DINFO_STOC_NUM_ROWS_DETEQI            2233
#define ZK_IINFO_NUM_VARS_CARD                   1232
#define ZK_IINFO_NUM_VARS_SOS1                   1233
#define ZK_IINFO_NUM_VARS_SOS2                   1234
#define ZK_IINFO_NUM_VARS_SOS3                   1235
#define ZK_IINFO_NUM_VARS_SCONT                  1236
#define ZK_IINFO_NUM_CONS_L                      1237
#define ZK_IINFO_NUM_CONS_E                      1238
#define ZK_IINFO_NUM_CONS_G                      1239
#define ZK_IINFO_NUM_CONS_R                      1240
#define ZK_IINFO_NUM_CONS_N                      1241
#define ZK_IINFO_NUM_VARS_LB                     1242
#define ZK_IINFO_NUM_VARS_UB                     1243
#define ZK_IINFO_NUM_VARS_LUB                    1244
#define ZK_IINFO_NUM_VARS_FR                     1245
#define ZK_IINFO_NUM_VARS_FX                     1246
#define ZK_IINFO_IIS_NLP_ITER                    1852
#define ZK_IINFO_IUS_NLP_ITER                    1863
#define ZK_SINFO_MODEL_FILENAME                  2000
#define ZK_SINFO_MODEL_SOURCE                    2001
#define ZK_SINFO_STOC_FILENAME                   2004
#define ZK_DINFO_STOC_PINFEAS                    2203
#define ZK_DINFO_STOC_DINFEAS                    2204
#define ZK_IINFO_STOC_SIM_ITER                   2207
#define ZK_IINFO_STOC_BAR_ITER                   2208
#define ZK_IINFO_STOC_NLP_ITER                   2209
#define ZK_DINFO_STOC_TOTAL_TIME                 2217
#define ZK_IINFO_STOC_STATUS                     2218
#define ZK_IINFO_STOC_NUM_NBF_CUTS               2244
#define ZK_IINFO_STOC_NUM_NBO_CUTS               2245
#define ZK_DINFO_STOC_EVMU                       2287

/* Writes information item `code` of the model into `result`, which points at an int, a double
 * or a text buffer by the item's type. Returns 0; 2010 for a NULL model or result; 2009 when
 * the item is not available in the model's state (an objective item then writes the worst value
 * of the objective's direction, 1e30 for a minimization); or the error of the query it reads
 * through. Asking a count of the model's statistics completes the statistics first, which also
 * prints them when the print level asks for it. */
ZK_API int ZKgetInfo(SolverModel *model, int code, void *result);
/* The summary of the last continuous solve; each output may be NULL. Returns 0; 2010 for a NULL
 * model; 2009 without a continuous solution or while it holds no primal solution. A solve that
 * was started but left nothing reports method -1, zero counts and values, and statuses 13. */
ZK_API int ZKgetSolutionInfo(SolverModel *model, int *method, int *elapsed, int *sim_iters,
                             int *bar_iters, int *nlp_iters, int *primal_status,
                             int *dual_status, int *basic_status, double *pobj, double *dobj,
                             double *pinfeas, double *dinfeas);
/* The summary of the current integer solution: status, objective, best bound, the simplex,
 * barrier and nonlinear iterations, LP count, branch count, active nodes, the presolved
 * constraint, variable, nonzero and integer counts, and twelve cut counters (a counter only the
 * cut total includes, objective, GUB cover, lift, flow cover, Gomory, GCD, coefficient
 * reduction, disaggregation, plant location and lattice cuts, and a second counter only the
 * total includes). Each output may be NULL. Returns 0, 2010, or 2009 for a model without data
 * or without an integer solution. */
ZK_API int ZKgetCurrentMIPSolutionInfo(
    SolverModel *model, int *status, double *objective, double *best_bound, double *sim_iters,
    double *bar_iters, double *nlp_iters, int *lp_count, int *branch_count, int *active_nodes,
    int *presolved_rows, int *presolved_cols, int *presolved_nz, int *presolved_int,
    int *cuts_extra1, int *obj_cuts, int *gub_cover_cuts, int *lift_cuts, int *flow_cover_cuts,
    int *gomory_cuts, int *gcd_cuts, int *coef_reduction_cuts, int *disagg_cuts,
    int *plant_location_cuts, int *lattice_cuts, int *cuts_extra2);

/* ---- Formatted information reports ------------------------------------------------------ */

/* Room, in bytes with the closing NUL, that ZKgetFormattedInfo may fill in each of its two
 * output buffers. */
#define ZK_FORMATTED_INFO_SIZE 65536

/* Prints a list of information items and model parameters of the model as two comma-separated
 * lines: column labels into `labels` and the matching values into `values` (each column padded
 * to its value's width). With `list_file` NULL, `report` selects a built-in list: 0 continuous
 * solve, 1 nonlinear solve, 2 global optimizer, 3 and 4 integer solve summaries, 5 and 6
 * continuous result rows, 7 global result row, 8 and 9 integer result rows, 10 the model's
 * parameter values (name and value of 121 parameters), 11 and 12 model statistics, 13
 * infeasibility analysis, 14 unboundedness analysis, 15 stochastic result row. Otherwise the
 * list is read from the text file `list_file` (the report number is not used): one column a
 * line, "label format name" separated by blanks, tabs, commas or semicolons, where the name of
 * an information item or parameter (ZK_DINFO_POBJ, ...) tells what is printed and the format is
 * one printf conversion of the value's kind (d, i or u; e, f or g; s) with flags, width and
 * precision, and text around it (another format prints with "%d,", "%g," or "%s,"); an empty
 * line ends the list. A value that cannot be read prints as -1 (or as the value its query
 * gives then, such as 1e30 for an objective that is not available). Each line stops before it
 * would pass ZK_FORMATTED_INFO_SIZE bytes, which each buffer must hold. Returns the code of the
 * last item read (0 when none is read); 2010 for a NULL model or buffer; 2024 for a report
 * number outside 0 to 15; 2002 when the list file cannot be opened; 2015 for a list-file line of
 * more than three tokens; 2001. */
ZK_API int ZKgetFormattedInfo(SolverModel *model, const char *list_file, char *labels, char *values,
                              int report);

/* ---- Instruction interpreter ------------------------------------------------------------ */

/* Runs one row of the objective (program 0) or constraint (program 1) instruction list, or with
 * row -1 the code words start .. end-1 of the program, on the model's evaluation stacks.
 * mode 0: structure pass: *value_out receives the row's constant, the row's kind is recorded
 * (linear, nonlinear, quadratic) and the row's linear term chain stays in the interpreter for
 * the caller. mode 1 or 3 (and -3): the value at `point` into *value_out. mode 2: with grad_out,
 * the derivative by variable `extra` into *grad_out (and the value). mode -2: the dense gradient
 * over all variables into grad_out. mode 4 with extra 1: the dense gradient (higher orders are
 * not available yet). With `lower`, `upper` (a box of variable bounds) and lower_out or
 * upper_out, an enclosure of the row over the box is written too (every mode but 0).
 * Returns 0; 11 when the result went through a domain fault (the outputs are still written);
 * 2033 without instruction lists; 2025 for a bad program, row, range or `extra`; 2010 when
 * nothing is asked for; 2067 for a syntax error in the code; 2058 for a string result; 2060 for
 * a string without string list; 2001; 2015 for an instruction or mode this interpreter cannot
 * run yet. Not for two calls on one model at the same time. */
ZK_API int ZKexecuteInstruct(SolverModel *model, int mode, int program, int row, int extra,
                             int start, int end, const double *point, const double *lower,
                             const double *upper, double *value_out, double *grad_out,
                             double *lower_out, double *upper_out);

/* ---- Distribution functions ----------------------------------------------------------------
 * Densities (probability masses), distribution functions, inverses, density derivatives and
 * limiting x values of the library's distributions. Plain functions: no handle, no allocation,
 * no state between calls (except a caller-held CdfArray), safe on any number of threads.
 * Parameters follow the point (x, k) or probability p in the order of each declaration; the
 * result is written through the last argument and the return value is the code. Checks come
 * first (parameters in argument order, then p or the point) and a failed check writes nothing
 * unless stated; 2010 for a NULL result pointer.
 * Codes: 2342 scale out of range, 2343 shape out of range, 2344 p outside [0, 1], 2345 no
 * derivative at a kink, 2346 standard deviation invalid, 2347 point outside the support, 2348
 * other invalid parameters, 2349 root search ended after 2000 rounds, 2350 CdfArray too small.
 * Truncation: where the density falls below 1e-15 a point counts as outside the distribution;
 * such a point gets density 0 and distribution value 0 (below) or 1 (above) with code 2353, the
 * value written. An inverse at p = 0 or 1 gives the limit there (code 2353 unless it is the
 * edge of the support). A location-scale member with scale 0 is the point mass at the
 * location: density 1e30 there and 0 elsewhere. */

/* Prepares a CdfArray of `size` slots (at least 6; else 2350, the array untouched) for the
 * ZKcalcMultiple... functions: slot 1 = size, slot 0 = 0 (no table). Call it before the first
 * use of an array and whenever it is handed to another purpose. */
ZK_API int ZKinitializeCdfArray(double *array, int size);

/* Normal(mean, sd >= 0); limits ±8.199980227013494 of the standard form (map x = mean + sd*z).
 * The inverse is Acklam's approximation (relative error about 1e-9). */
ZK_API int ZKcalcPdfNormal(double x, double mean, double sd, double *result);
ZK_API int ZKcalcCdfNormal(double x, double mean, double sd, double *result);
ZK_API int ZKcalcCdfInverseNormal(double p, double mean, double sd, double *result);
ZK_API int ZKcalcLimitingXNormal(double *lower, double *upper);

/* LogNormal(mu, sigma > 0) of ln x; x <= 0 gives 2347 before sigma is checked. */
ZK_API int ZKcalcPdfLogNormal(double x, double mu, double sigma, double *pdf);
ZK_API int ZKcalcCdfLogNormal(double x, double mu, double sigma, double *cdf);
ZK_API int ZKcalcCdfInverseLogNormal(double p, double mu, double sigma, double *x);
ZK_API int ZKcalcFirstPdfDerivativeLogNormal(double x, double mu, double sigma, double *d);

/* Cauchy(location, scale >= 0; the derivative needs scale > 0); standard limits
 * ±17841241.161529936. */
ZK_API int ZKcalcPdfCauchy(double x, double location, double scale, double *result);
ZK_API int ZKcalcCdfCauchy(double x, double location, double scale, double *result);
ZK_API int ZKcalcCdfInverseCauchy(double p, double location, double scale, double *result);
ZK_API int ZKcalcFirstPdfDerivativeCauchy(double x, double location, double scale,
                                          double *result);
ZK_API int ZKcalcLimitingXCauchy(double *lower, double *upper);

/* Geometric(0 < q <= 1): k failures before the first success. k < 0 writes 0 with 2347. The
 * inverse is floor(ln(1-p)/ln(1-q)), so at p = F(j) it gives j + 1; p = 1 (or a quantile beyond
 * the int range) gives INT_MAX with 2353. */
ZK_API int ZKcalcPdfGeometric(int k, double q, double *pmf);
ZK_API int ZKcalcCdfGeometric(int k, double q, double *cdf);
ZK_API int ZKcalcCdfInverseGeometric(double p, double q, int *k);

/* Gumbel(mu, beta >= 0; the derivative needs beta > 0); standard limits -3.643261368614092
 * and 34.35820154965546 (the limit function finds them by the root search). */
ZK_API int ZKcalcPdfGumbel(double x, double mu, double beta, double *out);
ZK_API int ZKcalcCdfGumbel(double x, double mu, double beta, double *out);
ZK_API int ZKcalcCdfInverseGumbel(double p, double mu, double beta, double *x);
ZK_API int ZKcalcFirstPdfDerivativeGumbel(double x, double mu, double beta, double *d);
ZK_API int ZKcalcLimitingXGumbel(double *lower, double *upper);

/* Laplace(mu, b >= 0; the derivative needs b > 0 and x != mu, else 2345); standard limits
 * ±35.23192357547063, the positive one written first. */
ZK_API int ZKcalcPdfLaplace(double x, double mu, double b, double *out);
ZK_API int ZKcalcCdfLaplace(double x, double mu, double b, double *out);
ZK_API int ZKcalcCdfInverseLaplace(double p, double mu, double b, double *x);
ZK_API int ZKcalcFirstPdfDerivativeLaplace(double x, double mu, double b, double *d);
ZK_API int ZKcalcLimitingXLaplace(double *first, double *second);

/* Logarithmic (log-series) with 0 < q < 1 on k = 1, 2, ... The plain inverse and the limit
 * (the first k whose mass falls below 1e-15) accept only q <= 0.9999, and so does the plain
 * distribution function once its value passes 0.9 (2348). The Multiple variants keep the
 * cumulative table in a CdfArray and rebuild it when q changes; their inverse refuses p = 1. */
ZK_API int ZKcalcPdfLogarithmic(int k, double q, double *pmf);
ZK_API int ZKcalcCdfLogarithmic(int k, double q, double *cdf);
ZK_API int ZKcalcCdfInverseLogarithmic(double p, double q, int *k);
ZK_API int ZKcalcLimitingXLogarithmic(double q, int *upper);
ZK_API int ZKcalcMultiplePdfLogarithmic(int k, double q, double *array, double *pmf);
ZK_API int ZKcalcMultipleCdfLogarithmic(int k, double q, double *array, double *cdf);
ZK_API int ZKcalcMultipleCdfInverseLogarithmic(double p, double q, double *array, int *k);

/* Logistic(mu, s >= 0; the derivative needs s > 0); standard limits ±34.538776394910684. */
ZK_API int ZKcalcPdfLogistic(double x, double mu, double s, double *out);
ZK_API int ZKcalcCdfLogistic(double x, double mu, double s, double *out);
ZK_API int ZKcalcCdfInverseLogistic(double p, double mu, double s, double *x);
ZK_API int ZKcalcFirstPdfDerivativeLogistic(double x, double mu, double s, double *d);
ZK_API int ZKcalcLimitingXLogistic(double *lower, double *upper);

/* Pareto(scale > 0, shape > 0) on x >= scale (below: 0 with code 0); the upper limit is where
 * the density equals 1e-15. */
ZK_API int ZKcalcPdfPareto(double x, double scale, double shape, double *result);
ZK_API int ZKcalcCdfPareto(double x, double scale, double shape, double *result);
ZK_API int ZKcalcCdfInversePareto(double p, double scale, double shape, double *result);
ZK_API int ZKcalcLimitingXPareto(double scale, double shape, double *upper);

/* Triangular(low <= mode <= high, else 2348), argument order low, high, mode; low = mode =
 * high is the point mass at the mode. The derivative at the mode writes 0 with 2345. */
ZK_API int ZKcalcPdfTriangular(double x, double low, double high, double mode, double *result);
ZK_API int ZKcalcCdfTriangular(double x, double low, double high, double mode, double *result);
ZK_API int ZKcalcCdfInverseTriangular(double p, double low, double high, double mode,
                                      double *result);
ZK_API int ZKcalcFirstPdfDerivativeTriangular(double x, double low, double high, double mode,
                                              double *result);

/* Uniform(low <= high, else 2348); low = high is the point mass at low. */
ZK_API int ZKcalcPdfUniform(double x, double low, double high, double *result);
ZK_API int ZKcalcCdfUniform(double x, double low, double high, double *result);
ZK_API int ZKcalcCdfInverseUniform(double p, double low, double high, double *result);

/* Weibull(scale >= 0, shape > 0; the derivative and the limit need scale > 0); scale 0 is the
 * point mass at 0. The upper limit U (density 1e-15) is found by the root search, which the
 * density, distribution function and inverse also run when a truncation test needs it (its
 * 2349 is then returned with nothing written; the limit function writes the last iterate). */
ZK_API int ZKcalcPdfWeibull(double x, double scale, double shape, double *result);
ZK_API int ZKcalcCdfWeibull(double x, double scale, double shape, double *result);
ZK_API int ZKcalcCdfInverseWeibull(double p, double scale, double shape, double *result);
ZK_API int ZKcalcFirstPdfDerivativeWeibull(double x, double scale, double shape, double *result);
ZK_API int ZKcalcLimitingXWeibull(double scale, double shape, double *upper);

/* Gamma kernel members: Gamma(scale > 0 (2342), shape > 0 (2343)), ChiSquare(degrees > 0)
 * = Gamma(2, degrees/2) and Exponential(rate > 0) = Gamma(1/rate, 1); their other parameter
 * errors are 2348. x <= 0 writes 0 with 2347. The limits are where the density falls to 1e-15,
 * found by the root search (2349 after 2000 rounds); a shape <= 1 has no lower limit (2351
 * "Limiting PDF does not exist."). `which` 1 asks for the upper limit; with shape <= 1 every
 * value but 2 does, with shape > 1 every value but 1 asks for the lower limit.
 * ZKcalcLimitingXChiSquare writes 0 on its errors; ZKcalcLimitingXExponential is the closed
 * form -ln(1e-15/rate)/rate. An inverse at p = 0 gives 0 for shape <= 1 (code 0), else the
 * lower limit (2353); at p = 1 the upper limit (2353). */
ZK_API int ZKcalcPdfGamma(double x, double scale, double shape, double *pdf);
ZK_API int ZKcalcCdfGamma(double x, double scale, double shape, double *cdf);
ZK_API int ZKcalcCdfInverseGamma(double p, double scale, double shape, double *x);
ZK_API int ZKcalcLimitingXGamma(double scale, double shape, double which, double *limit);
ZK_API int ZKcalcPdfChiSquare(double x, double degrees, double *result);
ZK_API int ZKcalcCdfChiSquare(double x, double degrees, double *result);
ZK_API int ZKcalcCdfInverseChiSquare(double p, double degrees, double *result);
ZK_API int ZKcalcLimitingXChiSquare(double degrees, double which, double *limit);
ZK_API int ZKcalcPdfExponential(double x, double rate, double *result);
ZK_API int ZKcalcCdfExponential(double x, double rate, double *result);
ZK_API int ZKcalcCdfInverseExponential(double p, double rate, double *result);
ZK_API int ZKcalcLimitingXExponential(double rate, double *upper);

/* Beta(alpha > 0, beta > 0, else 2343) on [0, 1]; x outside [0, 1] gives 2347. The density at
 * an end is 1e30 for a shape below 1 there, the other shape for a shape of 1, else 0. The
 * inverse is a modified Newton iteration (2349 with its last iterate should it not settle in
 * 1000 steps). */
ZK_API int ZKcalcPdfBeta(double x, double alpha, double beta, double *result);
ZK_API int ZKcalcCdfBeta(double x, double alpha, double beta, double *result);
ZK_API int ZKcalcCdfInverseBeta(double p, double alpha, double beta, double *result);

/* Binomial(n >= 0 trials, 0 <= q <= 1, else 2348). The members read a cumulative table whose
 * tails stop at masses of 1e-15 (2353 beyond). The plain members build it on each call in a
 * table of 20,000 slots: distributions whose significant range is wider (n·q·(1-q) above about
 * 1.5e6) give 2350; the Multiple variants take a CdfArray of the caller's size. The plain
 * inverse flags a cut tail at p = 0 or 1 with 2353; the Multiple inverse gives n for p = 1. */
ZK_API int ZKcalcPdfBinomial(int k, int n, double q, double *result);
ZK_API int ZKcalcCdfBinomial(int k, int n, double q, double *result);
ZK_API int ZKcalcCdfInverseBinomial(double p, int n, double q, int *result);
ZK_API int ZKcalcMultiplePdfBinomial(int k, int n, double q, double *array, double *result);
ZK_API int ZKcalcMultipleCdfBinomial(int k, int n, double q, double *array, double *result);
ZK_API int ZKcalcMultipleCdfInverseBinomial(double p, int n, double q, double *array,
                                            int *result);

/* NegativeBinomial(r > 0 successes, 0 < q < 1, else 2348): k >= 0 failures before the r-th
 * success. No truncation in the mass and distribution value. The plain inverse needs r >= 0.1
 * and q <= 0.9999 (2348). Limits: `which` 1 the first k above the mean with mass below 1e-15,
 * any other value the last k below the mean with mass below 1e-15 (0 when none). */
ZK_API int ZKcalcPdfNegativeBinomial(int k, double r, double q, double *pmf);
ZK_API int ZKcalcCdfNegativeBinomial(int k, double r, double q, double *cdf);
ZK_API int ZKcalcCdfInverseNegativeBinomial(double p, double r, double q, int *k);
ZK_API int ZKcalcLimitingXNegativeBinomial(double r, double q, int which, int *limit);
ZK_API int ZKcalcMultiplePdfNegativeBinomial(int k, double r, double q, double *array,
                                             double *out);
ZK_API int ZKcalcMultipleCdfNegativeBinomial(int k, double r, double q, double *array,
                                             double *out);
ZK_API int ZKcalcMultipleCdfInverseNegativeBinomial(double p, double r, double q, double *array,
                                                    int *k);

/* FDist(d1 > 0, d2 > 0, else 2348); x <= 0 gives 2347 with nothing written. Limits by the root
 * search; `which` 1 upper, 2 lower (2351 when d1 <= 2, where the density has none). */
ZK_API int ZKcalcPdfFDist(double x, double d1, double d2, double *result);
ZK_API int ZKcalcCdfFDist(double x, double d1, double d2, double *result);
ZK_API int ZKcalcCdfInverseFDist(double p, double d1, double d2, double *result);
ZK_API int ZKcalcLimitingXFDist(double d1, double d2, int which, double *limit);

/* StudentsT(degrees > 0, else 2348); limits ±t_lim where the density is 1e-15 (closed form). */
ZK_API int ZKcalcPdfStudentsT(double x, double degrees, double *result);
ZK_API int ZKcalcCdfStudentsT(double x, double degrees, double *result);
ZK_API int ZKcalcCdfInverseStudentsT(double p, double degrees, double *result);
ZK_API int ZKcalcLimitingXStudentsT(double degrees, double *lower, double *upper);

/* HyperGeometric(population N, marked K <= N, sample n <= N, all >= 0, else 2348): support
 * max(0, K + n - N) .. min(K, n); a k outside writes 0 with 2347. Tables as for Binomial. */
ZK_API int ZKcalcPdfHyperGeometric(int k, int N, int K, int n, double *pmf);
ZK_API int ZKcalcCdfHyperGeometric(int k, int N, int K, int n, double *cdf);
ZK_API int ZKcalcCdfInverseHyperGeometric(double p, int N, int K, int n, int *k);
ZK_API int ZKcalcMultiplePdfHyperGeometric(int k, int N, int K, int n, double *array,
                                           double *pmf);
ZK_API int ZKcalcMultipleCdfHyperGeometric(int k, int N, int K, int n, double *array,
                                           double *cdf);
ZK_API int ZKcalcMultipleCdfInverseHyperGeometric(double p, int N, int K, int n, double *array,
                                                  int *k);

/* Poisson(0 <= mean <= 2e9, else 2348); a mean of 0 is the point mass at 0. The plain members
 * sweep the range where masses reach 1e-15 (limits L and U; 2353 outside); the plain inverse
 * needs a mean of at least 0.01. UsingLog and UsingGamma are closed forms without truncation. */
ZK_API int ZKcalcPdfPoisson(int k, double mean, double *result);
ZK_API int ZKcalcCdfPoisson(int k, double mean, double *result);
ZK_API int ZKcalcCdfInversePoisson(double p, double mean, int *result);
ZK_API int ZKcalcLimitingXPoisson(double mean, int which, int *limit);
ZK_API int ZKcalcPdfPoissonUsingLog(int k, double mean, double *result);
ZK_API int ZKcalcCdfPoissonUsingGamma(int k, double mean, double *result);
ZK_API int ZKcalcMultiplePdfPoisson(int k, double mean, double *array, double *result);
ZK_API int ZKcalcMultipleCdfPoisson(int k, double mean, double *array, double *result);
ZK_API int ZKcalcMultipleCdfInversePoisson(double p, double mean, double *array, int *result);

/* Auxiliaries. ln Γ(x) and ln B(a, b) by the Stirling evaluation the distribution functions
 * use (absolute error about 2e-11 for small arguments; x <= 0 gives an infinite or NaN value);
 * both return 0 (2010 for a NULL result). */
ZK_API int ZKI_calcLogGama(double x, double *result);
ZK_API int ZKI_calcLogBetaFunction(double a, double b, double *result);
/* n! for n <= 12, 1 for n <= 0, INT_MAX for n >= 13 (too large for an int). */
ZK_API int ZKI_getFactorial(int n);
/* 1 when floor(x) = x or x lies within 1e-14·x of the nearest integer, else 0. */
ZK_API int ZKI_isNumberInteger(double x);
/* Appends `text` and a line end to "LogFile.csv" in the current folder; nothing when the file
 * cannot be opened or text is NULL. */
ZK_API void ZKI_writeToLogFile(const char *text);
/* I_x(a, b), the regularised incomplete beta function: a, b > 0 (else 2348), 0 <= x <= 1
 * (else 2347); nothing written on an error. */
ZK_API int ZKI_calcRegIncompleteBetaFunction(double x, double a, double b, double *value);
/* The gamma kernel density x^(k-1)·e^(-x/θ)/(Γ(k)·θ^k) without checks or truncation (x <= 0 or
 * non-positive parameters give 0, infinite or NaN values); returns 0. */
ZK_API int ZKI_calcPdfGammaForLimit(double x, double scale, double shape, double *pdf);

/* ---- Random generators and samplers --------------------------------------------------------
 * A RandomGenerator is a stream of uniform numbers of one kind: 0 the standard library's
 * process-wide rand() (15 bits, u in [0, 1]), 1 MRG32k3a (u in (0, 1]; also every value outside
 * 0 to 5), 2 two multiplicative congruential steps modulo 2^31 - 1 (u in [0, 1)), 3 L'Ecuyer's
 * combined generator with a Bays-Durham shuffle (u at most 0.99999988), 4 Knuth's subtractive
 * generator (u in [0, 1)), 5 MT19937 (u = word * 2^-32; unseeded it runs as seed 5489). The
 * generator functions ignore a NULL handle and then return 0. A generator is used by one thread
 * at a time. */
typedef struct RandomGenerator RandomGenerator;
/* A Sampler holds one univariate distribution, draws samples of it with an attached generator
 * and caches statistics of the last sample. One thread at a time. */
typedef struct Sampler Sampler;
/* The distribution of code 712: function 1 density, 2 distribution value, 3 inverse, 4 density
 * derivative at x into *result; returns an error code. */
typedef int (*SamplerUserDistr)(Sampler *sampler, int function, double x, double *result,
                                void *user_data);

/* A new unseeded generator (last seed 0) of `kind`; NULL when memory runs out. `env` may be
 * NULL; it is handed to the sampler that ZKsetDistrRG attaches. */
ZK_API RandomGenerator *ZKcreateRG(SolverEnv *env, int kind);
/* Frees the generator and its attached sampler and sets *rg to NULL; NULL is ignored. */
ZK_API void ZKdisposeRG(RandomGenerator **rg);
/* Restarts the stream from `seed` and records it as the last seed. */
ZK_API void ZKsetRGSeed(RandomGenerator *rg, int seed);
/* The last seed given (0 before the first ZKsetRGSeed). */
ZK_API int ZKgetInitSeed(RandomGenerator *rg);
ZK_API double ZKgetDoubleRV(RandomGenerator *rg);
/* a + trunc((b - a + 1) u) for the next uniform u, never above b when b >= a. */
ZK_API int ZKgetInt32RV(RandomGenerator *rg, int a, int b);
/* Attaches a new sampler of distribution `code` to the generator (replacing and freeing the
 * previous one); its error code (2010 for a NULL generator). */
ZK_API int ZKsetDistrRG(RandomGenerator *rg, int code);
/* ZKsampSetDistrParam on the attached sampler; 2010 for a NULL generator or none attached. */
ZK_API int ZKsetDistrParamRG(RandomGenerator *rg, int index, double value);
/* The inverse distribution function of the attached sampler at the next uniform; 2009 when no
 * distribution is attached. */
ZK_API int ZKgetDistrRV(RandomGenerator *rg, double *x);

/* Function 1 density (mass), 2 distribution value, 3 inverse, 4 density derivative of the
 * sampler's distribution at x (discrete codes read x truncated to an int; 702 and 703 read the
 * loaded table, whose values are the indices 0 to n - 1; 712 calls the user distribution with
 * any function code). *result is 0 first. 2029 for a code or function without that member
 * (*result = x for a code outside 701 to 818); 2056 for 712 without a user distribution; 2380
 * for 702 or 703 without a table; the members' own codes otherwise. */
ZK_API int ZKsampEvalDistr(Sampler *sampler, int function, double x, double *result);
/* Replaces the sampler's points by n inverse-transform draws from its generator (which needs
 * a positive seed: else 2366; none attached: 2352). `method`: 0 plain Monte Carlo, 2 antithetic
 * pairs (u, 1 - u), 3 Latin hypercube with antithetic pairs, 1 and every other value Latin
 * hypercube (point i at (perm[i] - 1 + u) / n for a random permutation of 1 .. n drawn first).
 * A negative n gives 2012 with nothing changed. The first failing inverse stops the draws and
 * its code is returned (2029 for codes that cannot be sampled). */
ZK_API int ZKsampGenerate(Sampler *sampler, int method, int n);
/* Information on a sampler into *result (an int or a double): 2246 code (int), 2247 point count
 * (int), 2248 mean, 2249 sample standard deviation, 2250 skewness, 2251 excess kurtosis, 2297
 * median of the points (doubles; 2009 without points; cached until the next generation), 2290
 * parameters set (int), 2291 variance-control method (int), 2298 median of the distribution
 * (double; for 702 the median of the loaded values, 2009 without values and for 703). Other
 * items give 2009. */
ZK_API int ZKsampGetInfo(Sampler *sampler, int item, void *result);
/* Bins n >= 1 values (optionally weighted, weights >= 0 and not all 0) into *bins bins over
 * [lower, upper] (equal bounds: the values' range; *bins <= 0: floor(1.5 cbrt(n) + 0.5) bins,
 * written back). counts or frequencies is required; the other bin arrays are optional (empty
 * bins: smallest 1e30, largest -1e30). A value on the upper edge falls into the last bin.
 * While the model's stochastic print level is above 0 the histogram goes to its log. Returns 0,
 * 2010, or 2025 for n < 1, a bad weight or a value outside a given range. */
ZK_API int ZKgetHistogram(SolverModel *model, int n, const double *values, const double *weights,
                          double lower, double upper, int *bins, int *counts,
                          double *frequencies, double *bin_smallest, double *bin_largest,
                          double *bin_left, double *bin_right);
/* A new sampler of DistributionCode `code` (parameters unset, 1e30); *error 0, or 2001 with
 * NULL. */
ZK_API Sampler *ZKsampCreate(SolverEnv *env, int code, int *error);
/* Frees the sampler (not its generator or user data) and sets *sampler to NULL; 0. */
ZK_API int ZKsampDelete(Sampler **sampler);
/* 2010 for NULL, else 0. */
ZK_API int ZKsampDoTest(Sampler *sampler);
/* Parameter `index` 0 to 4 (else 2012, nothing changed). */
ZK_API int ZKsampSetDistrParam(Sampler *sampler, int index, double value);
ZK_API int ZKsampGetDistrParam(Sampler *sampler, int index, double *value);
/* Attaches a generator (not owned: it must outlive the generations that use it). */
ZK_API int ZKsampSetRG(Sampler *sampler, RandomGenerator *rg);
ZK_API int ZKsampSetUserDistr(Sampler *sampler, SamplerUserDistr callback, void *user_data);
/* Loads a discrete table of n probabilities (and values, optional) for codes 701 to 708 (else
 * 2341); only 702 and 703 draw from it. NULL probabilities size the table without filling it
 * (n <= 0 then takes the default size 5000); n <= 0 with probabilities gives 2012. A total
 * further than 0.001 from 1 gives 2340 with the table kept loaded. */
ZK_API int ZKsampLoadDiscretePdfTable(Sampler *sampler, int n, const double *probabilities,
                                      const double *values);
/* The table size into *n, and copies of the values and probabilities into the arrays given
 * (2009 for an array asked for that was never loaded); 2341 unless the code is 701 to 708. */
ZK_API int ZKsampGetDiscretePdfTable(Sampler *sampler, int *n, double *probabilities,
                                     double *values);
/* The point count and the sampler's own array of points (valid until the next generation);
 * 2009 when points are asked for and none exist. The CI variants give the points after
 * correlation induction. */
ZK_API int ZKsampGetPointsPtr(Sampler *sampler, int *n, double **points);
ZK_API int ZKsampGetCIPointsPtr(Sampler *sampler, int *n, double **points);
/* The point count and a copy of the points; 2009 when none exist. */
ZK_API int ZKsampGetPoints(Sampler *sampler, int *n, double *points);
ZK_API int ZKsampGetCIPoints(Sampler *sampler, int *n, double *points);

/* Correlation types. */
#define ZK_CORR_PEARSON 0
#define ZK_CORR_KENDALL 1
#define ZK_CORR_SPEARMAN 2
/* The correlation matrix of n samplers of one sample size, of their points (flag 0) or their
 * correlation-induced points (flag 1), by `type` (Pearson, Kendall's tau-b or Spearman with
 * average ranks), as triplets of its lower triangle: column by column, each column's diagonal
 * (1.0) first, then the rows below it whose coefficient has a magnitude above 2^-52 (a
 * coefficient that is not a number, as Kendall's for a constant sample, is left out). Each
 * output may be NULL; the arrays need room for n(n + 1)/2 entries. Returns 0, 2010, 2024 (n <= 0,
 * a bad flag or type), 2369 (no points), 2358 (sizes differ), 2380 (a discrete table sampler
 * without values), 2379 (flag 1 before an induction) or 2001; nothing is written on failure. */
ZK_API int ZKsampGetCorrelationMatrix(Sampler **samplers, int n, int flag, int type,
                                      int *nonzeros, int *rows, int *cols, double *values);
/* Gives each of n samplers of one sample size N (N >= 2 and N >= n) correlation-induced points:
 * a permutation of its own values (table indices for a discrete table sampler) whose rank order
 * follows the target correlation, given as nnz triplets (either triangle, the unit diagonal
 * included; entries not given are 0) and read by `type` as Pearson, Kendall or Spearman
 * coefficients. The sample points are never changed. A sample or target correlation that is not
 * positive (semi)definite is repaired as environment parameter 701 allows (bit 4: alternating
 * projections); parameters 703 (storage form), 704 (diagonal shift), 705 (scaling) and 706, 707
 * (projection passes and tolerance) of the first sampler's environment apply. Returns 0, 2010,
 * 2012 (an index outside 0 .. n - 1), 2025 (sizes differ), 2369, 2371, 2380, 2018 (not
 * repaired), 2361 (a bad type), 2001 or the codes of the distribution functions. */
ZK_API int ZKsampInduceCorrelation(Sampler **samplers, int n, int type, int nnz, const int *rows,
                                   const int *cols, const double *values);
/* How far apart two correlation matrices of a model's stochastic parameters are, by `type`: 2306
 * the target loaded with ZKloadCorrelationMatrix against the Pearson correlation of the
 * samplers' points, 2307 the target against that of their correlation-induced points, 2308 the
 * induced against the sample correlation. With D the difference over all n x n positions:
 * *norm1 the largest column sum of |D|, *rootsum the square root of the sum of |D| (not of its
 * squares), *maxabs the largest |D|; each output may be NULL. `samplers` NULL takes the samplers
 * of the model's stochastic parameters (n ignored). Environment parameter 703 of the first
 * sampler chooses the storage form. Returns 0; 2010; 2309 without stochastic data; 2009 without
 * a target (or, samplers NULL, without stochastic parameters or a parameter without sampler);
 * 2024 when n is not the target's dimension; the builders' 2369, 2358, 2380 and 2379 (a sampler
 * without induced points, whatever the type); 2025 for another type; 2001. Nothing is written
 * on failure. */
ZK_API int ZKsampGetCorrDiff(SolverModel *model, Sampler **samplers, int n, int type,
                             double *norm1, double *rootsum, double *maxabs);
/* Stochastic models. A core loaded into the model becomes a stochastic model through these
 * calls, in this order: the number of stages (ZKsetNumStages, or ZKloadStageData for all at
 * once); the stage of every column and row (ZKloadVariableStages, ZKloadConstraintStages, each
 * one entry per column or row, 0 .. T-1; -1, a stage to deduce: ZKloadStageData deduces it at
 * once when every stochastic parameter has its stage, else ZKloadStocParData does, as
 * ZKdeduceStages); ZKloadStocParData (both arrays may be NULL for a core
 * in matrix form), which checks that every stage has columns (2376; a stage without rows only
 * warns) and cuts the core into its stage blocks; then the events, explicit scenarios and chance
 * constraints. The loads make the model's stochastic data when it has none; the adds answer 2309
 * without it and 2365 once the event tree is set up (by the first query that needs it). Every
 * call returns 0 or an error code, 2010 for a NULL model; a refused call changes nothing.
 * Positions of random entries: (row, column) a coefficient, (row, -5) a right-hand side,
 * (-4, column) an objective coefficient, (-3 / -2 / -1, column) the upper / lower / both bounds.
 * Modify rules: 0 replace, 1 add to the core value, 2 multiply it. */
/* Completes the stages of rows (conStages, one per row) and columns (varStages, one per column)
 * of a model with nStages stages, a negative entry being unknown: a row lies no earlier than the
 * latest stage of its columns and of the stochastic parameters its code pushes (stocParStages,
 * nStocPars entries indexed by the operand of EP_PUSH_SVAR), a column used by a row rises to the
 * row's stage, an equality row with one undecided column passes its stage to it, and whatever
 * stays undecided takes stage nStages - 1. Given stages never change. Returns 0 with every entry
 * in 0 .. nStages - 1; 2010 (NULL model or stage array, or NULL stocParStages when a row pushes a
 * parameter), 2362 (nStages <= 0), 2334 (a given stage, columns checked first, or a pushed
 * parameter's stage, from nStages on; the arrays may then be partly completed), 2317 (a pushed
 * parameter from nStocPars on). */
ZK_API int ZKdeduceStages(SolverModel *model, int nStages, int *conStages, int *varStages,
                          const int *stocParStages, int nStocPars);
/* 2336 for numStages <= 0. */
ZK_API int ZKsetNumStages(SolverModel *model, int numStages);
/* 2362 before the stage count; 2334 for a stage outside -1 .. T-1. */
ZK_API int ZKloadVariableStages(SolverModel *model, const int *colStages);
ZK_API int ZKloadConstraintStages(SolverModel *model, const int *rowStages);
/* Stage count, row stages and column stages at once, and the stage blocks: 2336, 2334, 2362,
 * the deduction's errors for a stage -1, 2313 once events or scenarios are loaded, and the decomposition's 2375,
 * 2376 and 2053. A core loaded as instruction lists with nonlinear rows or stochastic
 * parameters keeps its code: it is prepared once its parameters have stages (here, when the
 * lists carry them, else by ZKloadStocParData). */
ZK_API int ZKloadStageData(SolverModel *model, int numStages, const int *rowStages,
                           const int *colStages);
/* The stage (0 .. T-1, else 2334; kept for a NULL array) and core value (0 for a NULL array) of
 * every stochastic parameter of a model loaded as instruction lists, entry k for parameter k
 * (2315 when the lists use none, 2317 when they number one outside 0 .. count-1), then the stage
 * blocks: an instruction-list core is prepared again with them (2317 while a parameter has no
 * stage; 2313 once events or scenarios are loaded). Events then name a parameter by its number
 * (iStv, column -8), in the parameter's stage. */
ZK_API int ZKloadStocParData(SolverModel *model, const int *panSparStage,
                             const double *padSparValue);
/* Names of the nSVars stochastic parameters; a NULL array keeps the earlier names. */
ZK_API int ZKloadStocParNames(SolverModel *model, int nSVars, char **szSVarNames);
/* The modify rule of an event's or scenario's values (iModifyRule): 0 the value replaces the
 * core value, 1 is added to it, 2 multiplies it. */
#define ZK_REPLACE 0

/* An independent discrete parameter of nRealizations values (probabilities summing to 1 within
 * 0.001, else 2340), located in the stage of its row (of its column for the row codes). */
ZK_API int ZKaddDiscreteIndep(SolverModel *model, int iRow, int jCol, int iStv, int nRealizations,
                              const double *padProbs, const double *padVals, int iModifyRule);
/* An independent parameter of distribution nDistType (a DistributionCode) with nParams <= 3
 * parameters. */
ZK_API int ZKaddParamDistIndep(SolverModel *model, int iRow, int jCol, int iStv, int nDistType,
                               int nParams, const double *padParams, int iModifyRule);
/* A discrete block of stage iStage: realization r sets the entries pakStart[r] ..
 * pakStart[r+1]-1. */
ZK_API int ZKaddDiscreteBlocks(SolverModel *model, int iStage, int nRealzBlock,
                               const double *padProb, const int *pakStart, const int *paiRows,
                               const int *paiCols, const int *paiStvs, const double *padVals,
                               int iModifyRule);
/* Explicit scenario jScenario (the next one, 2312), a copy of iParentScen up to stage iStage
 * with the nElems entries that differ from there on. */
ZK_API int ZKaddScenario(SolverModel *model, int jScenario, int iParentScen, int iStage,
                         double dProb, int nElems, const int *paiRows, const int *paiCols,
                         const int *paiStvs, const double *padVals, int iModifyRule);
/* A joint chance constraint of sense 'G' or 'L' over nCons rows with probability dPrLevel. */
ZK_API int ZKaddChanceConstraint(SolverModel *model, int iSense, int nCons, const int *paiCons,
                                 double dPrLevel);
/* Gives the independent event of stochastic parameter stocPar, found by its position (row, col)
 * as the adds take it, the random generator rg to sample it with (NULL removes it); rg stays
 * the caller's. 0 also when no event holds the parameter; 2309; 2368 with explicit scenarios;
 * 2364 without events; 2373 for a parameter of a block event; 2372 when the event has a
 * generator already. */
ZK_API int ZKsetStocParRG(SolverModel *model, int stocPar, int row, int col, RandomGenerator *rg);
/* The sample size of every stage (panSampleSize[t] for stage t; stage 0 is sampled only with
 * chance constraints; a negative size takes ZK_IPARAM_STOC_NSAMPLE_STAGE) and the sampled event
 * tree drawn with them, which the solves and queries then use. Every event draws its stage's size
 * with the model's generator (seeded with ZK_IPARAM_STOC_RG_SEED) or its own, with the variance
 * control ZK_IPARAM_STOC_VARCONTROL_METHOD and the target correlation when one is loaded.
 * 2309; 2010 for a NULL array; 2362; 2024 for a size 0 after stage 0; 2358 when no later stage
 * has a size; 2370 when the model has its sampled tree already; 2368 with explicit scenarios;
 * 2364 without events; 2381; 2366 for a seed of 0. A refused or failed call changes nothing. */
ZK_API int ZKloadSampleSizes(SolverModel *model, const int *panSampleSize);
/* Keeps a copy of a stage aggregation scheme of `length` entries (in the sampled tree's data
 * when there is one): 2309, 2010 for a NULL scheme, 2025 for a negative length. */
ZK_API int ZKaggregateStages(SolverModel *model, const int *scheme, int length);
/* The stochastic information item `item` for the index `index` (a stage or node; -1 for none)
 * into *result (an int, a double or a text by the item), from the sampled tree when there is
 * one; the model's stochastic data is made when missing. 2009 for an item not available (also
 * results before a solve), 2012 / 2024 for a stage index out of range, 2015 for a node beyond the
 * tree, and the errors of the event tree's set-up. */
ZK_API int ZKgetStocInfo(SolverModel *model, int item, int index, void *result);
/* The nodes of scenario jScenario from its leaf to the root and their count (either may be
 * NULL); the probability of a scenario or of a node of the event tree. 2309; 2330 when
 * parametric events need sampling; 2360 beyond ZK_IPARAM_STOC_MAX_NUMSCENS scenarios; 2012 for a
 * scenario outside the tree; 2015 for a node outside it. */
ZK_API int ZKgetNodeListByScenario(SolverModel *model, int jScenario, int *paiNodes, int *pnNodes);
ZK_API int ZKgetProbabilityByScenario(SolverModel *model, int jScenario, double *pdProb);
ZK_API int ZKgetProbabilityByNode(SolverModel *model, int iNode, double *pdProb);
/* Reading a stochastic model back. Each returns 0 or an error code: 2010 for a NULL model (or a
 * NULL output the query needs), 2309 without stochastic data. The event, scenario, outcome and
 * scenario-model queries read the sampled tree when there is one.
 * The stage of every row (column) in the caller's numbering: 2362 before the stage count, 2009
 * before the stages are loaded. */
ZK_API int ZKgetConstraintStages(SolverModel *model, int *rowStages);
ZK_API int ZKgetVariableStages(SolverModel *model, int *colStages);
/* The sample size of every stage (-1 where none is given): 2362, 2009 before the stage blocks. */
ZK_API int ZKgetSampleSizes(SolverModel *model, int *panSampleSize);
/* The stage aggregation scheme of ZKaggregateStages and its length (either may be NULL): 2009
 * when none is kept. */
ZK_API int ZKgetStageAggScheme(SolverModel *model, int *scheme, int *length);
/* The stage (when panSparStage is not NULL) and core value of every stochastic parameter of a
 * model loaded as instruction lists, entry k for parameter k: 2010 for a NULL value array, 2315
 * when the lists use none, 2317 as ZKloadStocParData. */
ZK_API int ZKgetStocParData(SolverModel *model, int *panSparStage, double *padSparValue);
/* The k-th stored event of one kind as it was added (positions in the caller's numbering; every
 * output may be NULL): 2009 when no event is stored, 2012 for k (or a realization) outside that
 * kind's events. */
ZK_API int ZKgetDiscreteIndep(SolverModel *model, int k, int *kind, int *stage, int *row, int *col,
                              int *stv, int *nRealizations, double *probs, double *values,
                              int *modifyRule);
ZK_API int ZKgetParamDistIndep(SolverModel *model, int k, int *kind, int *stage, int *row, int *col,
                               int *stv, int *nParams, double *params, int *modifyRule);
ZK_API int ZKgetDiscreteBlocks(SolverModel *model, int k, int *kind, int *stage,
                               int *nRealizations, double *probs, int *modifyRule);
ZK_API int ZKgetDiscreteBlockOutcomes(SolverModel *model, int k, int realization, int *nEntries,
                                      int *rows, int *cols, int *stvs, double *values);
/* Explicit scenario `scenario` as it was added: 2012 for a scenario not stored. */
ZK_API int ZKgetScenario(SolverModel *model, int scenario, int *parent, int *branchStage,
                         double *prob, int *nEntries, int *rows, int *cols, int *stvs,
                         double *values, int *modifyRule);
/* The value of every stochastic position (ZK_IINFO_NUM_SPARS of them, in the order of the event
 * tree) in scenario `scenario` and its probability (either may be NULL): 2330 / 2360 as the
 * tree queries, 2012 for a scenario outside the tree. */
ZK_API int ZKgetStocParOutcomes(SolverModel *model, int scenario, double *values, double *prob);
/* A new model holding the core with the outcomes of scenario `scenario` (-1 the core values, -2
 * their probability-weighted averages, -3 the median scenario), rows and columns in stage order
 * (a core kept as instruction lists: its code with the outcomes as numbers, in its own order),
 * with the core's settings and names and the title "<title> - Scenario <k>, Probability=<p>".
 * The caller owns it and deletes it with ZKdeleteModel, also when *error (may be NULL) is not 0:
 * the model comes back with the error of the tree set-up or of the load. NULL with 2010 or 2309;
 * 2015 when no model can be made; 2012 for a scenario outside the tree. */
ZK_API SolverModel *ZKgetScenarioModel(SolverModel *model, int scenario, int *error);
/* The deterministic equivalent of kind `kind` (0 implicit, 1 explicit, 2 chance-constrained)
 * of the model's stochastic data (of its sampled copy when it has one): built on the first call
 * and kept, so that a later call gives the same model. It belongs to the model's environment;
 * the caller may delete it with ZKdeleteModel (the next call builds it again), and it outlives
 * the stochastic data. The explicit kind holds one copy of the core per scenario, columns
 * s*n + c and rows s*m + r in stage order, costs times the scenario's probability, then the
 * non-anticipativity rows x(s0, c) - x(f, c) = 0 tying each later scenario below a node to the
 * node's first one. With ZK_IPARAM_STOC_NAMEDATA_LEVEL 3 or more the copies' names are the
 * core's followed by "_SC%06d", the non-anticipativity rows are "NAC%08d" and the title is the
 * model's followed by "_DETEQ" ("_CCDETEQ" for the chance-constrained kind). The implicit kind
 * holds one copy of each stage's columns and rows per node of the event tree; the
 * chance-constrained kind the core once, a copy of each chance row per later scenario, a binary
 * indicator per set and scenario and a probability row per set. A core given as instruction
 * lists has the explicit and chance-constrained kinds (with ZK_IPARAM_STOC_ADD_MPI 1 the
 * explicit one is appended scenario by scenario, the same model). NULL with *error (may be
 * NULL): 2010, 2309 without stochastic data, 2024 for another kind, 2330 / 2360 as the tree
 * queries, 2383 for the chance-constrained kind without chance sets, 2023 when the
 * progress callback stops the build (a failed build is deleted), 2029 for the implicit kind of
 * an instruction-list core. */
ZK_API SolverModel *ZKgetDeteqModel(SolverModel *model, int kind, int *error);
/* Gives the implicit deterministic equivalent (ZKgetDeteqModel kind 0) the block structure of a
 * two-stage decomposition, link type 3: block 0 holds the nodes of the first stage group; each
 * node that begins the second group forms a block with the nodes below it (in a two-stage model
 * block j + 1 is scenario j's node). Models of three stages or more group their stages by the
 * stage aggregation scheme, which must make two groups. Returns 0, 2010, 2309, the codes of
 * ZKgetDeteqModel, 2009 without a scheme where one is needed, 2025 for a scheme that does not
 * add up to the stages or makes other than two groups, and the codes of ZKloadBlockStructure. */
ZK_API int ZKsetDeteqBlockStructure(SolverModel *model);
/* Solves the stochastic model (of its sampled tree when it has one): the event tree, the benchmark
 * model of ZK_IPARAM_STOC_BENCHMARK_SCEN, the wait-and-see models when ZK_IPARAM_STOC_CALC_EVPI
 * is set, then the stochastic program by ZK_IPARAM_STOC_METHOD (-1 and 0 the deterministic
 * equivalent of ZK_IPARAM_STOC_DETEQ_TYPE, which the parameter reads as 0 afterwards; 1 nested
 * Benders decomposition, 2029 until it is built; 3 block Benders decomposition, 2335 unless the
 * model has one scenario whose stages couple through stage 0 only; for a model with chance
 * constraints 1 and 3 decompose its chance-constrained equivalent; 2 answers 2029). The figures are read with ZKgetStocInfo
 * (ZK_DINFO_STOC_EVOBJ, ZK_DINFO_STOC_EVPI, ZK_DINFO_STOC_EVMU, ZK_IINFO_STOC_STATUS, ...); *status
 * (may be NULL) gets the status (12 when the solve stopped before one). The model's parameters
 * are not changed. Returns 0 or an error code, also kept as the model's ZK_IINFO_ERR_OPTIM:
 * 2010; 2309 without stochastic data; 2330 / 2360 for a tree too large for an exact solve; 2377
 * when both sampling sizes are set; 2025 for a ZK_IPARAM_STOC_DETEQ_TYPE that does not fit the
 * chance constraints; the codes of the solves. */
ZK_API int ZKsolveSP(SolverModel *model, int *status);
/* Solves a deterministic model by block Benders decomposition: stage 0 of its rows and columns
 * links the others, each further stage is a block coupled to the others only through the columns
 * of stage 0. With both stage arrays (m row stages, n column stages, 0 .. nStages-1) they give
 * the stages for this call; with neither the model's block structure does, which must be of type
 * 6 with at least 2 blocks (2338 with fewer, 2040 of another type) or, when none is stored, is
 * found with nStages blocks when ZK_IPARAM_DECOMPOSITION_TYPE is 6 (2040 otherwise). The solution
 * goes into the model's continuous solution record (every column continuous: status, method 9,
 * primal values, slacks, duals, reduced costs, POBJ = DOBJ) or its integer one (status, primal
 * values, duals, reduced costs, MIP objective = best bound), the times in whole seconds; the
 * model keeps no stochastic data. *status (may be NULL) gets the status (12 when the solve stopped
 * before one). Returns 0 or an error code, also kept as the model's ZK_IINFO_ERR_OPTIM: 2010;
 * 2025 when only one stage array is given (nothing else happens then); 2313 for a model with
 * stochastic stages of its own; 2329 for an infeasible master; 2328 for an unbounded block; 2016 /
 * 2017 when ZK_IPARAM_STOC_ITER_LIM / ZK_DPARAM_STOC_TIME_LIM run out between passes; 2023; the
 * codes of the loads and solves. A model whose blocks cannot all be feasible gets status 3. */
ZK_API int ZKsolveSBD(SolverModel *model, int nStages, int *rowStages, int *colStages,
                      int *status);
/* The solution of the last ZKsolveSP by scenario, in the stage order of the scenario models (n
 * column or m row values): the primal values and the objective of scenario `scenario` (x and
 * objective may be NULL), from the implicit or explicit deterministic equivalent or, after a
 * wait-and-see computation only, its store (scenario -1 beside a chance-constrained equivalent:
 * its solution, the same for every scenario); the dual values, slacks and reduced costs from the
 * implicit or explicit equivalent (zeros where its solution holds none, the slacks of an integer
 * solution measured on the scenario model). Returns 0; 2010; 2309; 2009 before a solve or when no
 * solution holds the vector; 2012 for a scenario outside the tree. */
ZK_API int ZKgetScenarioObjective(SolverModel *model, int scenario, double *objective);
ZK_API int ZKgetScenarioPrimalSolution(SolverModel *model, int scenario, double *x,
                                       double *objective);
ZK_API int ZKgetScenarioDualSolution(SolverModel *model, int scenario, double *y);
ZK_API int ZKgetScenarioSlacks(SolverModel *model, int scenario, double *slacks);
ZK_API int ZKgetScenarioReducedCost(SolverModel *model, int scenario, double *d);
/* The same for the node of stage `stage` on the scenario's path, the stage's columns (rows) from
 * index 0, read from the implicit deterministic equivalent (2009 without it); a stage outside
 * the tree writes nothing. */
ZK_API int ZKgetNodePrimalSolution(SolverModel *model, int scenario, int stage, double *x);
ZK_API int ZKgetNodeDualSolution(SolverModel *model, int scenario, int stage, double *y);
ZK_API int ZKgetNodeSlacks(SolverModel *model, int scenario, int stage, double *slacks);
ZK_API int ZKgetNodeReducedCost(SolverModel *model, int scenario, int stage, double *d);
/* The solution report of a scenario (probability, objective, the stochastic parameters' outcomes,
 * then every column and row with its stage, name and values) and of a node (its stage's columns
 * and rows), written to `file`, or to the standard output for NULL. 2002 when the file cannot be
 * opened, and the codes of the queries above. */
ZK_API int ZKwriteScenarioSolutionFile(SolverModel *model, int scenario, const char *file);
ZK_API int ZKwriteNodeSolutionFile(SolverModel *model, int scenario, int stage, const char *file);
/* Loads the target correlation of the model's stochastic parameters (ZK_IINFO_NUM_SPARS of them,
 * p) for sampling: TargetQCnonzeros entries (TargetQCvarndx1[t], TargetQCvarndx2[t],
 * TargetQCcoef[t]), either triangle, stored as given, with a unit diagonal entry appended for
 * every parameter that has none; CorrelType (ZK_CORR_...) goes to
 * ZK_IPARAM_STOC_CORRELATION_TYPE. Returns 0; 2010; 2309 without stochastic data; 2370 after
 * sampling; 2024 for nDim outside 0 .. p, a negative count, a diagonal value other than 1 or a
 * diagonal given twice; 2012 for an index outside 0 .. p - 1; 2001. On failure the earlier
 * target and type stay. */
ZK_API int ZKloadCorrelationMatrix(SolverModel *model, int nDim, int CorrelType,
                                   int TargetQCnonzeros, const int *TargetQCvarndx1,
                                   const int *TargetQCvarndx2, const double *TargetQCcoef);
/* The sampler of stochastic parameter stocPar (row and col -99: found by the index alone),
 * owned by its event: the caller must not delete it. NULL with *error 2009 (error may be NULL)
 * for a NULL model, a model without stochastic data or a parameter that no event holds with a
 * sampler. */
ZK_API Sampler *ZKgetStocParSample(SolverModel *model, int stocPar, int row, int col, int *error);
/* The correlation of the stochastic parameters into triplets (every output may be NULL): for
 * type -1 the target that ZKloadCorrelationMatrix stored, as stored (2009 when none is);
 * otherwise that of the samples of the parameters whose events have a sampler, in parameter
 * order, as ZKsampGetCorrelationMatrix gives it for `flag` and `type` (2009 for fewer than two
 * such parameters, and its codes). 2010; 2309. */
ZK_API int ZKgetCorrelationMatrix(SolverModel *model, int flag, int type, int *nonzeros,
                                  int *rows, int *cols, double *values);

/* The value of the special or distribution function of instruction opcode `opcode` (an
 * InstructionOpcode) at the arguments args[0], args[1], ... into *result, without a model:
 * EP_PSN, EP_PSL, EP_LGM, EP_FPA, EP_FPL, EP_PEL, EP_PEB, EP_PPS, EP_PPL (mean >= 0, x), EP_PTD
 * and EP_PCX (degrees of freedom >= 1, x), EP_PBN, EP_PFS, EP_PFD, EP_PHG, EP_RAND (args[0] is
 * replaced by the fraction of its absolute value), EP_NPV (count c, rate, c - 1 cash flows, the first discounted
 * by one period; c = the integer part of args[0]), EP_NORMDENS, EP_NORMINV, EP_TRIAINV,
 * EP_EXPOINV, EP_UNIFINV, EP_MULTINV (odd count c >= 5, p, (c - 1)/2 probabilities and as many
 * values; 1e30 for p outside [0, 1]), EP_NORMSINV, EP_NORMPDF and EP_NORMCDF (x, mean, sd; sd = 0
 * is the point mass at the mean). Returns 0; 2010 for a NULL result; 2029 for any other opcode
 * (*result untouched); 2025 for NULL args (*result 0) or an argument out of its domain (*result
 * its zero-based position); 2019 when the function is undefined there. */
ZK_API int ZKcomputeFunction(int opcode, double *args, double *result);

/* Irreducible infeasible sets. ZKfindIIS isolates, in a model whose last solve found no
 * feasible point, a set of rows and bounds that is infeasible and becomes feasible without any
 * one of them; ZKgetIIS reads it. `level` is a bit set: 1 necessary rows, 2 necessary bounds, 4
 * sufficient rows, 8 sufficient bounds. The search works on a copy of the model: the model and
 * its parameters are only read, also by a progress or log routine while the search runs (which
 * gets the model itself, never the copy), and only the set and its information items are
 * written; the report of ZKwriteIIS follows the level of the search. Returns 0; 2010; 2009 when
 * the last solve found a feasible point or unboundedness, or the model holds no solution; 2024
 * for a level outside 1 to 15; 2029 for ZK_IPARAM_IIS_METHOD 2, for an infeasibility norm the
 * method cannot use (2 for methods 3 and 4, 3 for method 3, 2 to 4 for method 6; 1 and 2 for a
 * model with nonlinear rows whose objective is nonlinear too, which the elastic costs cannot
 * reach), for the fast scan of a model that is not linear, and for integer models with quadratic
 * terms, cones or nonlinear rows; 2016, 2017 or 2023 when the IIS iteration or time limit or
 * the user stopped the search, the set found so far being kept; 2019 when a test stayed
 * undecided or when the set found proved feasible on a fresh solve (the set is then taken back);
 * 2015.
 * Without an IIS time limit each branch-and-bound solve of an integer model's search gets one
 * second; a row or bound whose test that time leaves undecided stays in the set, which is then
 * still infeasible but need not be irreducible.
 * Quadratic, cone and nonlinear models are searched by their own solvers (the barrier, the local
 * nonlinear solver), with the quadratic terms of the objective set aside; a model nonlinear in
 * its objective only is searched as the LP of its rows. A local solver's verdict on a nonconvex
 * model is local: its set may not be infeasible everywhere.
 * ZK_IPARAM_IIS_METHOD chooses the filter: 0 or 1 deletion (after the elastic pre-filter when
 * ZK_IPARAM_IIS_USE_EFILTER is set), 3 generalized and 4 depth-first binary search, 5 fast scan
 * (one solve of the model's alternative system), 6 elastic (its set is infeasible but need not
 * be irreducible). */
ZK_API int ZKfindIIS(SolverModel *model, int level);

/* Irreducible unbounded sets. ZKfindIUS isolates, in a model whose last solve ended unbounded
 * (status 4; a MIP through its LP relaxation), a set of columns that keeps the model unbounded
 * while every other column is fixed at 0, and stops being unbounded when any one of them is fixed
 * at 0 too; ZKgetIUS reads it. ZK_IPARAM_IIS_METHOD 0 or 5 reads the set from the primal
 * simplex's unbounded ray (for a continuous linear model); any other method fixes the columns
 * one at a time in index order. Bit 8 of `level` sorts out the sufficient columns of the set
 * (fixing one of them alone at 0 gives the model an optimum), which come first. A refused search
 * keeps the set of the last one. The IIS print level, iteration and time limits apply. The
 * search works on a copy of the model, as ZKfindIIS does: the model and its parameters are only
 * read, and only the set and its information items are written. Returns 0; 2010; 2009 when the last
 * solve did not end unbounded or the model holds no solution; 2024 for a level outside 1 to 15;
 * 2029 for models that are not linear, and for a MIP whose relaxation gives no set; 2016, 2017
 * when a limit stopped the search; 2019 when a test stayed undecided; 2015. A MIP's set is that
 * of its relaxation when it keeps the MIP unbounded too, else the MIP is searched by branch and
 * bound; without an IIS time limit each such solve gets one second, and a column whose test that
 * time leaves undecided stays in the set (still unbounded, not counted sufficient). */
ZK_API int ZKfindIUS(SolverModel *model, int level);

/* Reports of the last set found. ZKwriteIIS writes, for a linear model, the rows of the set as a
 * commented row-oriented text model with its bound advice; for a MIP, quadratic or cone model the
 * whole model as an MPS file whose rows outside the set are free (the name's extension becomes
 * ".mps"), and for a nonlinear model the same as an MPI file (".mpi"). ZKwriteIUS writes the model's rows over the columns of the set, marked necessary or
 * sufficient. Neither changes the model. Returns 0; 2010 for a NULL model or path; 2009 when no
 * set was searched for, or the set is empty (the file is then left alone); 2002 when the file
 * cannot be written; 2007 for an objective sense other than 1 and -1; 2004 for a row of the
 * report whose type is not L, E or G; the codes of ZKwriteMPSFile and ZKwriteMPIFile. */
ZK_API int ZKwriteIIS(SolverModel *model, const char *path);
ZK_API int ZKwriteIUS(SolverModel *model, const char *path);

/* ---- Solution files ---------------------------------------------------------------------- */

/* Writes the model's solution to the text file `path`. ZKwriteSolution chooses by
 * ZK_IPARAM_SOL_REPORT_STYLE: 0 (or less) the full report, 2 the full report with the
 * sensitivity ranges of an LP (of the integer solution when the model has one, else of the
 * continuous one), 1 the short file (2015 for any other style). ZKwriteSolutionOfType: type 0
 * the full report of the continuous solution, 1 of the integer solution, 2 of the interior-point
 * solution; 3 and 4 the short file of the continuous and of the integer solution; any other
 * type writes nothing and returns 0.
 * The full report is a commented text (lines of its header and parts start with "*") with the
 * model class and outcome, the iteration counts, the objective value and one line per variable
 * and per constraint; a failure after the file was opened is written into it before the closing
 * line "* END OF REPORT". The short file holds a status line, the title, the objective and one
 * line per column: its number (rows + column index), name (12 characters), LL/UL/BS (at its
 * lower or upper bound, or between them; EQ for an integer column) and value.
 * Returns 0; 2010 for a NULL model or path; 2009 when the solution asked for does not exist or
 * has no usable status, or the model has no data of any kind; 2031 for an integer report of a
 * model without data; 2002 when the file cannot be written; or the error of a query the report
 * reads through (the computation of the integer solution's duals, the right-hand-side ranges). */
ZK_API int ZKwriteSolution(SolverModel *model, const char *path);
ZK_API int ZKwriteSolutionOfType(SolverModel *model, const char *path, int type);

/* ---- Implied bounds and duplicate columns ---------------------------------------------- */

/* The tightest column bounds that bound propagation over the rows implies (integer columns
 * rounded inward), one value per column into each array that is not NULL; the model is not
 * changed. Returns 0, ZKERR_NULL_POINTER for a NULL model, ZKERR_OUT_OF_MEMORY, or the error
 * of reading the model; the arrays are untouched on failure. */
ZK_API int ZKgetBestBounds(SolverModel *model, double *lower, double *upper);

/* The groups of two or more non-empty columns with nonzeros in the same rows (with
 * `proportional` nonzero: whose coefficients are also proportional within 1e-10). *group_count
 * receives the number of groups; group k holds group_columns[group_starts[k] ..
 * group_starts[k + 1] - 1], the first column of the group first. group_starts holds at least
 * n + 1 entries and group_columns at least n. The model's columns may be put into row order on
 * the way. Returns 0, ZKERR_NULL_POINTER for a NULL argument or ZKERR_OUT_OF_MEMORY (the count
 * then 0). */
ZK_API int ZKgetDuplicateColumns(SolverModel *model, int proportional, int *group_count,
                                 int *group_starts, int *group_columns);

#ifdef __cplusplus
}
#endif

#endif /* ZUNKA_H */
