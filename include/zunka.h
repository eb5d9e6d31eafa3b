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

#ifdef __cplusplus
}
#endif

#endif /* ZUNKA_H */
