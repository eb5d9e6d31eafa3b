// The engine's one way into the solver library: a small routine per way the engine uses a
// library function, named after it with Z appended. It lives in the core layer because layers
// below the solve driver reach the library too (the message routine reads the library's error
// texts, the model displays and file writers and the generator query and load models).
//
// Calling rules, the engine's own: every argument comes by address.
//  - A handle comes as the address of the engine variable that holds it (SOLVENV, SOLVMODEL or a
//    local); the routine passes the handle itself. A null address passes a null handle.
//  - Integers, doubles and letters come by address and reach the library by value.
//  - Arrays and outputs pass through unchanged; the routine fills with null the outputs a call
//    site never wants.
//  - A "pointer variable" (routines ending in PtrZ) is the address of an 8-byte variable holding
//    the address of an array kept outside the work memory; the routine passes the address held.
//  - A flag decides whether the output array (or pair of arrays) that follows it is passed
//    (non-zero) or replaced by null (zero).
//  - Texts are NUL-terminated.
// Every routine returns the library's result unchanged: 0 or a code of the library's error table
// (the creating routines return the handle, null on failure with the code in *error). Nothing is
// checked here besides the flags and the layer's own memory: a stale handle reaches the library,
// which answers with its own code. The layer's own codes are below.
//
// A routine whose library function is not in the library yet answers ZKERR_NOT_SUPPORTED (for
// the creating routines: a null handle with that code in *error) and touches no output.
//
// No routine keeps state; calls on different models may run on different threads.
#ifndef ENGINE_CORE_SOLVER_CALLS_H
#define ENGINE_CORE_SOLVER_CALLS_H

#include <cstdint>

// A memory request of a counting helper failed (the library's out-of-memory code).
inline constexpr int32_t kSolverCallNoMemory = 2001;
// ZKgetPackedNamesZ: the dimension query failed / a memory request failed.
inline constexpr int32_t kPackedNamesNoDimensions = 9001;
inline constexpr int32_t kPackedNamesNoMemory = 9002;

// ---- Environment and model lifetime ----

void *ZKcreateEnvProdCodeZ(int32_t *error, const char *text, const char *text2, float *number);
// Both delete routines clear the engine's handle variable (as the library clears its own).
int32_t ZKdeleteEnvZ(void **env);
void *ZKcreateModelZ(void *const *env, int32_t *error);
void *ZKcopyModelZ(void *const *model, int32_t *error);
int32_t ZKdeleteModelZ(void **model);

// ---- Model queries ----

// One routine serves integer and double information items: result points at the right type.
int32_t ZKgetInfoZ(void *const *model, const int32_t *code, void *result);
int32_t ZKgetVarTypeZ(void *const *model, char *types);
int32_t ZKgetLPDataZ(void *const *model, int32_t *sense, double *constant, double *costs,
                     double *rhs, char *row_types, int32_t *col_begin, int32_t *col_len,
                     double *values, int32_t *row_index, double *lower, double *upper);
int32_t ZKgetLPConstraintDataiZ(void *const *model, const int32_t *row, char *type, double *rhs,
                                int32_t *count, int32_t *cols, double *values);
int32_t ZKgetConstraintDataiZ(void *const *model, const int32_t *row, char *type,
                              char *is_nonlinear, double *rhs);
int32_t ZKgetQCDataZ(void *const *model, int32_t *rows, int32_t *cols1, int32_t *cols2,
                     double *values);
int32_t ZKgetQCDataiZ(void *const *model, const int32_t *row, int32_t *count, int32_t *cols1,
                      int32_t *cols2, double *values);
int32_t ZKgetNLPDataZ(void *const *model, int32_t *col_begin, int32_t *col_count, double *values,
                      int32_t *rows, int32_t *obj_count, int32_t *obj_cols, double *obj_values,
                      char *row_flags);
int32_t ZKgetSETSDataZ(void *const *model, int32_t *num_sets, int32_t *num_members, char *types,
                       int32_t *limits, int32_t *counts, int32_t *begins, int32_t *members);
int32_t ZKgetSemiContDataZ(void *const *model, int32_t *count, int32_t *cols, double *lower,
                           double *upper);
int32_t ZKgetVariableNamejZ(void *const *model, const int32_t *col, char *name);
int32_t ZKgetConstraintNameiZ(void *const *model, const int32_t *row, char *name);
int32_t ZKgetConeNameiZ(void *const *model, const int32_t *cone, char *name);
int32_t ZKgetFileErrorZ(void *const *model, int32_t *line, char *text);
int32_t ZKgetErrorRowIndexZ(void *const *model, int32_t *row);
int32_t ZKgetErrorMessageZ(void *const *env, const int32_t *code, char *message);
void ZKgetVersionInfoZ(char *version, char *build);

// Variables, constraints, matrix, quadratic, cone, nonlinear and nonlinear-objective nonzeros,
// and the lengths of the variable, constraint and cone name texts.
int32_t ZKgetDimensionsZ(void *const *model, int32_t *n, int32_t *m, int32_t *num_nz,
                         int32_t *qc_nz, int32_t *cone_nz, int32_t *nlp_nz, int32_t *nlp_obj_nz,
                         int32_t *varname_len, int32_t *conname_len, int32_t *conename_len);
int32_t ZKgetBlockCountZ(void *const *model, int32_t *num_blocks);
// The rows, columns and integer columns the load's linearization added.
int32_t ZKgetLinearizationCountsZ(void *const *model, int32_t *rows, int32_t *columns,
                                  int32_t *integers);
int32_t ZKgetLPObjZ(void *const *model, int32_t *sense, double *constant, double *costs);
int32_t ZKgetLPRhsZ(void *const *model, double *rhs);
int32_t ZKgetLPRowTypesZ(void *const *model, char *row_types);
int32_t ZKgetLPBoundsZ(void *const *model, double *lower, double *upper);
// The engine's order: begins, row indices, values.
int32_t ZKgetLPMatrixZ(void *const *model, int32_t *col_begin, int32_t *row_index, double *values);
int32_t ZKgetRowLengthZ(void *const *model, const int32_t *row, int32_t *count);
int32_t ZKgetSETSCountZ(void *const *model, int32_t *num_sets, int32_t *num_members);
int32_t ZKgetSemiContCountZ(void *const *model, int32_t *count);
// The member columns are asked only when *count is non-zero on entry.
int32_t ZKgetConeDataiZ(void *const *model, const int32_t *cone, char *type, int32_t *count,
                        int32_t *cols);
int32_t ZKgetInstructZ(void *const *model, void *const *code, void *const *numbers,
                       int32_t *obj_begin, int32_t *obj_length, int32_t *con_begin,
                       int32_t *con_length);

// ---- Model loading ----

int32_t ZKloadSETSDataZ(void *const *model, const int32_t *sets, const char *types,
                        const int32_t *card, const int32_t *begins, const int32_t *cols);
int32_t ZKloadSemiContDataZ(void *const *model, const int32_t *count, const int32_t *cols,
                            const double *lower, const double *upper);
int32_t ZKloadVarStartPointZ(void *const *model, double *x);
int32_t ZKloadVarPrioritiesZ(void *const *model, int32_t *priorities);
int32_t ZKbuildLRWModelZ(void *const *model);
int32_t ZKloadTitleZ(void *const *model, const char *title);
int32_t ZKloadObjNameZ(void *const *model, const char *name);
int32_t ZKloadConNamesZ(void *const *model, char **names);
int32_t ZKloadVarNamesZ(void *const *model, char **names);
int32_t ZKloadLPInstRowWiseZ(void *const *model, const int32_t *num_cons, const int32_t *num_objs,
                             const int32_t *num_vars, const char *types, const double *lower,
                             const double *upper);
int32_t ZKloadLPInstRowWisePtrZ(void *const *model, const int32_t *num_cons,
                                const int32_t *num_objs, const int32_t *num_vars,
                                void *const *types, void *const *lower, void *const *upper);
int32_t ZKaddLRWconstraintZ(void *const *model, const char *type, const int32_t *code_length,
                            const int32_t *code, int32_t *row);
int32_t ZKaddLRWconstraintPtrZ(void *const *model, const char *type, const int32_t *code_length,
                               void *const *code, int32_t *row);
int32_t ZKaddLRWobjectiveZ(void *const *model, const int32_t *sense, const int32_t *code_length,
                           const int32_t *code, int32_t *output);
int32_t ZKaddLRWobjectivePtrZ(void *const *model, const int32_t *sense, const int32_t *code_length,
                              void *const *code, int32_t *output);
int32_t ZKaddLRWNumbersZ(void *const *model, const int32_t *count, const double *numbers);
int32_t ZKaddLRWNumbersPtrZ(void *const *model, const int32_t *count, void *const *numbers);
// The library's argument list with a flag before each of the two optional arrays (the variable
// index map and the start values).
int32_t ZKloadNLPCodeZ(void *const *model, const int32_t *num_cons, const int32_t *num_objs,
                       const int32_t *num_vars, const int32_t *num_numbers,
                       const int32_t *obj_sense, const char *con_types, const char *var_types,
                       const int32_t *code, const int32_t *code_length, const int32_t *map_flag,
                       const int32_t *var_index_map, const double *numbers,
                       const int32_t *start_flag, const double *start, const int32_t *obj_begin,
                       const int32_t *obj_length, const int32_t *con_begin,
                       const int32_t *con_length, const double *lower, const double *upper);
// As ZKloadNLPCodeZ; the constraint and variable types, code, numbers, start values, constraint
// begins and lengths and both bound arrays come in pointer variables.
int32_t ZKloadNLPCodePtrZ(void *const *model, const int32_t *num_cons, const int32_t *num_objs,
                          const int32_t *num_vars, const int32_t *num_numbers,
                          const int32_t *obj_sense, void *const *con_types, void *const *var_types,
                          void *const *code, const int32_t *code_length, const int32_t *map_flag,
                          const int32_t *var_index_map, void *const *numbers,
                          const int32_t *start_flag, void *const *start, const int32_t *obj_begin,
                          const int32_t *obj_length, void *const *con_begin,
                          void *const *con_length, void *const *lower, void *const *upper);

// ---- Stochastic data ----
// Arrays that carry a count of their own end with an end mark: -2147483640 for the stage
// arrays of variables and constraints, -1 (-1.0) for the others.

int32_t ZKsetNumStagesZ(void *const *model, const int32_t *stages);
int32_t ZKloadVariableStagesZ(void *const *model, const int32_t *stages);
int32_t ZKloadConstraintStagesZ(void *const *model, const int32_t *stages);
// Per random parameter its stage and its value.
int32_t ZKloadStocParDataZ(void *const *model, const int32_t *stages, const double *values);
int32_t ZKgetVariableStagesZ(void *const *model, int32_t *stages);
int32_t ZKgetConstraintStagesZ(void *const *model, int32_t *stages);
// The stochastic information item *item for the stage or node *index (-1 for none); result
// points at an int, a double or a text by the item.
int32_t ZKgetStocInfoZ(void *const *model, const int32_t *item, const int32_t *index, void *result);
// The number of entries of the correlation of the random parameters (*type -1: the target that
// was loaded), and the entries themselves as zero-based row, column and value triplets.
int32_t ZKgetCorrelationCountZ(void *const *model, const int32_t *flag, const int32_t *type,
                               int32_t *count);
int32_t ZKgetCorrelationMatrixZ(void *const *model, const int32_t *flag, const int32_t *type,
                                int32_t *count, int32_t *rows, int32_t *cols, double *values);
// A parametric distribution of one random parameter (zero-based among the random
// parameters; row and column -1 for a parameter of the instruction lists) with the modify rule
// of its outcomes.
int32_t ZKaddParamDistIndepZ(void *const *model, const int32_t *row, const int32_t *column,
                             const int32_t *parameter, const int32_t *code, const int32_t *count,
                             const double *values, const int32_t *modification);
// Blocks of joint outcomes at a stage: per block its probability, its start in the parameter
// and value lists.
int32_t ZKaddDiscreteBlocksZ(void *const *model, const int32_t *stage, const int32_t *blocks,
                             const double *probabilities, const int32_t *starts,
                             const int32_t *parameters, const double *values,
                             const int32_t *modification);
int32_t ZKloadCorrelationMatrixZ(void *const *model, const int32_t *parameters, const int32_t *type,
                                 const int32_t *count, const int32_t *first, const int32_t *second,
                                 const double *coefficients);
int32_t ZKloadSampleSizesZ(void *const *model, const int32_t *sizes);
// The random parameters' outcomes in scenario *scenario (zero-based) and its probability.
int32_t ZKgetStocParOutcomesZ(void *const *model, const int32_t *scenario, double *values,
                              double *probability);
// The primal values of scenario *scenario (zero-based) and its objective.
int32_t ZKgetScenarioPrimalSolutionZ(void *const *model, const int32_t *scenario, double *x,
                                     double *objective);
// The constraints' slacks in scenario *scenario (zero-based).
int32_t ZKgetScenarioSlacksZ(void *const *model, const int32_t *scenario, double *slacks);

// ---- Parameters ----

int32_t ZKsetEnvIntParameterZ(void *const *env, const int32_t *id, const int32_t *value);
int32_t ZKsetEnvDouParameterZ(void *const *env, const int32_t *id, const double *value);
int32_t ZKsetModelIntParameterZ(void *const *model, const int32_t *id, const int32_t *value);
int32_t ZKsetModelDouParameterZ(void *const *model, const int32_t *id, const double *value);
int32_t ZKsetModelStocIntParameterZ(void *const *model, const int32_t *id, const int32_t *value);
int32_t ZKsetModelStocDouParameterZ(void *const *model, const int32_t *id, const double *value);
int32_t ZKreadModelParameterZ(void *const *model, const char *file_name);
int32_t ZKwriteModelParameterZ(void *const *model, const char *file_name);

// ---- Solving and solutions ----

int32_t ZKoptimizeZ(void *const *model, const int32_t *method, int32_t *status);
int32_t ZKgetSolutionStatusZ(void *const *model, int32_t *status);
// The integer, global and stochastic solves; status receives the library's solution status.
int32_t ZKsolveMIPZ(void *const *model, int32_t *status);
int32_t ZKgetNextBestMIPSolZ(void *const *model, int32_t *status);
int32_t ZKsolveGOPZ(void *const *model, int32_t *status);
int32_t ZKsolveSPZ(void *const *model, int32_t *status);
int32_t ZKgetPrimalSolutionZ(void *const *model, double *x);
int32_t ZKgetDualSolutionZ(void *const *model, double *y);
int32_t ZKgetSlacksZ(void *const *model, double *s);
int32_t ZKgetReducedCostsZ(void *const *model, double *d);
int32_t ZKgetMIPSolutionZ(void *const *model, double *objective, double *x);
int32_t ZKgetMIPSlacksZ(void *const *model, double *slacks);
int32_t ZKgetMIPDualsZ(void *const *model, double *y);
int32_t ZKgetMIPReducedCostsZ(void *const *model, double *d);
int32_t ZKgetCurrentMIPSolutionInfoZ(
    void *const *model, int32_t *status, double *objective, double *best_bound, double *sim_iters,
    double *bar_iters, double *nlp_iters, int32_t *lp_count, int32_t *branch_count,
    int32_t *active_nodes, int32_t *presolved_rows, int32_t *presolved_cols, int32_t *presolved_nz,
    int32_t *presolved_int, int32_t *cuts_extra1, int32_t *obj_cuts, int32_t *gub_cover_cuts,
    int32_t *lift_cuts, int32_t *flow_cover_cuts, int32_t *gomory_cuts, int32_t *gcd_cuts,
    int32_t *coef_reduction_cuts, int32_t *disagg_cuts, int32_t *plant_location_cuts,
    int32_t *lattice_cuts, int32_t *cuts_extra2);

// ---- Ranges ----

int32_t ZKgetObjectiveRangesZ(void *const *model, double *decrease, double *increase);
int32_t ZKgetConstraintRangesZ(void *const *model, double *decrease, double *increase);
// reserved passes unchanged; each pair of output arrays only when its flag is non-zero.
int32_t ZKgetNLPRangesZ(void *const *model, void *reserved, const int32_t *obj_flag,
                        double *obj_decrease, double *obj_increase, const int32_t *rhs_flag,
                        double *rhs_decrease, double *rhs_increase, const int32_t *bound_flag,
                        double *bound_decrease, double *bound_increase);

// ---- Callbacks ----

// The routine and its user data (the engine passes its state record) come in pointer
// variables; a variable holding null, passed for both, removes the callback.
int32_t ZKsetCallbackZ(void *const *model, void *const *routine, void *const *user_data);
int32_t ZKsetMIPCallbackZ(void *const *model, void *const *routine, void *const *user_data);
int32_t ZKsetGOPCallbackZ(void *const *model, void *const *routine, void *const *user_data);
int32_t ZKgetCallbackInfoZ(void *const *model, const int32_t *location, const int32_t *item,
                           void *result);
// result points at an int or a double by the item's type.
int32_t ZKgetQuickbackInfoZ(void *const *model, const int32_t *location, const int32_t *item,
                            void *result);

// ---- Files ----

int32_t ZKreadMPSFileZ(void *const *model, const char *file_name, const int32_t *format);
int32_t ZKwriteMPSFileZ(void *const *model, const char *file_name, const int32_t *format);
int32_t ZKreadMPIFileZ(void *const *model, const char *file_name);
int32_t ZKwriteMPIFileZ(void *const *model, const char *file_name);
int32_t ZKwriteZUNKAFileZ(void *const *model, const char *file_name);
int32_t ZKwriteSMPIFileZ(void *const *model, const char *core_name, const char *time_name,
                         const char *stoc_name);
int32_t ZKwriteSMPSFileZ(void *const *model, const char *core_name, const char *time_name,
                         const char *stoc_name, const int32_t *format);
// The solution report of scenario *scenario (zero-based) of the last stochastic solve.
int32_t ZKwriteScenarioSolutionFileZ(void *const *model, const int32_t *scenario,
                                     const char *file_name);

// ---- Derived models ----

// Fills the empty model *dual (made by ZKcreateModelZ) with the explicit dual of *model.
int32_t ZKgetDualModelZ(void *const *model, void *const *dual);
// The deterministic equivalent of *kind (1 explicit) kept by the model's stochastic data: the
// caller does not delete it. The model of scenario *scenario (zero-based), which the caller
// deletes with ZKdeleteModelZ, also when *error is not 0.
void *ZKgetDeteqModelZ(void *const *model, const int32_t *kind, int32_t *error);
void *ZKgetScenarioModelZ(void *const *model, const int32_t *scenario, int32_t *error);

// ---- Infeasible and unbounded sets ----

// Finds the set at the analysis level (the last argument); only when that succeeds fetches it
// into the outputs, which are untouched otherwise. Returns the first non-zero result.
int32_t ZKfindIISZ(void *const *model, int32_t *suf_rows, int32_t *nec_rows, int32_t *rows,
                   int32_t *suf_cols, int32_t *nec_cols, int32_t *cols, int32_t *bound_types,
                   const int32_t *level);
int32_t ZKfindIUSZ(void *const *model, int32_t *suf_cols, int32_t *nec_cols, int32_t *cols,
                   const int32_t *level);

// ---- Names, packed ----

// The five single names (buffers as ZKgetNameData wants them), then the constraint names and
// the variable names each as one unterminated text: name i occupies characters
// ends[i - 1] .. ends[i] - 1 (from 0 for the first). The name texts must hold the library's
// name-text sizes (ZKgetDimensions). An empty kind leaves its offsets untouched. Returns 0,
// kPackedNamesNoDimensions, kPackedNamesNoMemory or the name query's code; never leaves memory
// behind; the outputs are unspecified after a failure.
int32_t ZKgetPackedNamesZ(void *const *model, char *title, char *obj_name, char *rhs_name,
                          char *range_name, char *bound_name, int32_t *con_ends, char *con_text,
                          int32_t *var_ends, char *var_text);

// ---- Counting helpers ----
// Each sets *count to 0 first, then counts; returns the failing query's code,
// kSolverCallNoMemory, or 0. Nothing allocated is left behind.

// Constraints with nonlinear terms.
int32_t CNTNLROWS(void *const *model, int32_t *count);
// Variables that appear nonlinearly in a constraint or in the objective.
int32_t CNTNLVARS(void *const *model, int32_t *count);
// Distinct variables of quadratic terms.
int32_t CNTQCVARS(void *const *model, int32_t *count);
// Rows with quadratic terms, the objective counted as a row.
int32_t CNTQCROWS(void *const *model, int32_t *count);
// Variables with a linear (a number other than 0) or a nonlinear objective term.
int32_t CNTOBJVARS(void *const *model, int32_t *count);

#endif
