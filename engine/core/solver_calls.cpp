// The engine's solver-library call layer (see solver_calls.h).
#include "engine/core/solver_calls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "zunka.h"

namespace {

// A handle is the address of the caller's variable that holds the model pointer. A null address
// and a variable holding null both give a null model, which goes on to the library to judge. The
// cast is unchecked, so an environment handle passed here would compile and be misread.
SolverModel *modelOf(void *const *handle) {
  return handle != nullptr ? static_cast<SolverModel *>(*handle) : nullptr;
}

// The environment counterpart of modelOf, with the same treatment of a null address.
SolverEnv *envOf(void *const *handle) {
  return handle != nullptr ? static_cast<SolverEnv *>(*handle) : nullptr;
}

// The array held in a pointer variable.
template <typename T>
T *held(void *const *variable) {
  // The cast does not check the element type: the caller must know that the variable holds an
  // array of T. Both a null address and a variable holding null give null, which the library
  // receives as an array that was not supplied.
  return variable != nullptr ? static_cast<T *>(*variable) : nullptr;
}

// Turns a flag and an array into an optional argument: a flag of 0 gives null, any other value,
// negative ones included, gives the array. The flag itself is read each time, so its address must
// not be null even when the array is not wanted.
template <typename T>
T *when(const int32_t *flag, T *array) {
  return *flag != 0 ? array : nullptr;
}

// count elements, or an empty array for count 0; null only when the request failed.
template <typename T>
std::unique_ptr<T[]> allocate(int32_t count, bool &failed) {
  // Callers must test failed and not the pointer: for count 0 the pointer is null while failed is
  // false.
  failed = false;
  if (count <= 0) return nullptr;
  // The trailing parentheses zero the elements, so marks start unset and an entry the library does
  // not fill reads 0. The nothrow form turns a lack of memory into a null pointer, which the
  // callers report as a return code.
  std::unique_ptr<T[]> array(new (std::nothrow) T[static_cast<size_t>(count)]());
  failed = array == nullptr;
  return array;
}

// Counts the entries of marks that are set.
template <typename T>
int32_t countMarks(const T *marks, int32_t size) {
  // With size 0 the loop never touches marks, so the null array that allocate returns for an empty
  // model is fine here. An entry counts once whatever its value: {0, 2, 1} gives 2.
  int32_t n = 0;
  for (int32_t k = 0; k < size; ++k) n += marks[k] != 0 ? 1 : 0;
  return n;
}

// The sizes the counting helpers start from: variables, constraints, nonlinear nonzeros of the
// rows and of the objective.
struct Sizes {
  int n = 0;
  int m = 0;
  int nlp_nz = 0;
  int nlp_obj_nz = 0;
};

// Asks for four of the dimensions and passes null for the others. The sizes may be used only when
// the returned code is 0.
int32_t readSizes(SolverModel *model, Sizes &sizes) {
  return ZKgetDimensions(model, &sizes.n, &sizes.m, nullptr, nullptr, nullptr, nullptr,
                         &sizes.nlp_nz, &sizes.nlp_obj_nz, nullptr, nullptr, nullptr);
}

// The row and column with which the engine's random entries name their stochastic parameter.
constexpr int kNoRandomRow = -1;
constexpr int kParameterColumn = -8;

// Copies each name (through its pointer, without its NUL) to the running write position at
// the start of text, and records the running total in ends. The write position never passes
// the read position, so moving within the text is safe.
void packNames(char *const *names, int32_t count, char *text, int32_t *ends) {
  // For the names "AB" and "CDEF" stored as AB, NUL, CDEF, NUL, the text becomes ABCDEF and ends
  // becomes {2, 6}. The pointers must run through the text in ascending order, or a name could be
  // overwritten before it is read.
  int32_t written = 0;
  for (int32_t k = 0; k < count; ++k) {
    const size_t length = std::strlen(names[k]);
    // A name often moves by less than its own length, so source and target overlap: CDEF above
    // goes from offset 3 to offset 2. That needs memmove; memcpy does not allow overlap.
    std::memmove(text + written, names[k], length);
    written += static_cast<int32_t>(length);
    // The end is exclusive. Name k starts at ends[k - 1], or at 0 for the first, and its length is
    // the difference, so an empty name repeats the previous end.
    ends[k] = written;
  }
}

}  // namespace

// ---- Environment and model lifetime ----

void *ZKcreateEnvProdCodeZ(int32_t *error, const char *text, const char *text2, float *number) {
  // Returns the environment pointer itself. The wrappers below take the address of a variable
  // holding it, so the caller has to store the result before using it.
  return ZKcreateEnvProdCode(error, text, text2, number);
}

int32_t ZKdeleteEnvZ(void **env) {
  // The library wants the address of a typed pointer, which the caller's untyped variable is not,
  // so a local copy stands between them.
  SolverEnv *handle = envOf(env);
  const int32_t code = ZKdeleteEnv(&handle);
  // Written back whatever the code is, so the caller's variable agrees with what the library left
  // in the handle. Without this it would keep the old address after a deletion.
  if (env != nullptr) *env = handle;
  return code;
}

void *ZKcreateModelZ(void *const *env, int32_t *error) {
  return ZKcreateModel(envOf(env), error);
}

void *ZKcopyModelZ(void *const *model, int32_t *error) {
  return ZKcopyModel(modelOf(model), error);
}

int32_t ZKdeleteModelZ(void **model) {
  // Same exchange through a typed local as in ZKdeleteEnvZ, with the result copied back to the
  // caller's variable.
  SolverModel *handle = modelOf(model);
  const int32_t code = ZKdeleteModel(&handle);
  if (model != nullptr) *model = handle;
  return code;
}

// ---- Model queries ----

int32_t ZKgetInfoZ(void *const *model, const int32_t *code, void *result) {
  // The result is untyped: the caller must pass a variable of the type that the code yields.
  // CNTQCVARS, for example, reads ZK_IINFO_NUM_VARS into an int.
  return ZKgetInfo(modelOf(model), *code, result);
}

int32_t ZKgetVarTypeZ(void *const *model, char *types) {
  return ZKgetVarType(modelOf(model), types);
}

int32_t ZKgetLPDataZ(void *const *model, int32_t *sense, double *constant, double *costs,
                     double *rhs, char *row_types, int32_t *col_begin, int32_t *col_len,
                     double *values, int32_t *row_index, double *lower, double *upper) {
  // The full form of the query. The wrappers ZKgetLPObjZ, ZKgetLPRhsZ, ZKgetLPRowTypesZ,
  // ZKgetLPBoundsZ and ZKgetLPMatrixZ call the same library routine with null for the pieces they
  // leave out.
  return ZKgetLPData(modelOf(model), sense, constant, costs, rhs, row_types, col_begin, col_len,
                     values, row_index, lower, upper);
}

int32_t ZKgetLPConstraintDataiZ(void *const *model, const int32_t *row, char *type, double *rhs,
                                int32_t *count, int32_t *cols, double *values) {
  // The row number goes to the library as given; no wrapper in this layer shifts an index, so the
  // caller must already use the library's numbering.
  return ZKgetLPConstraintDatai(modelOf(model), *row, type, rhs, count, cols, values);
}

int32_t ZKgetConstraintDataiZ(void *const *model, const int32_t *row, char *type,
                              char *is_nonlinear, double *rhs) {
  return ZKgetConstraintDatai(modelOf(model), *row, type, is_nonlinear, rhs);
}

int32_t ZKgetQCDataZ(void *const *model, int32_t *rows, int32_t *cols1, int32_t *cols2,
                     double *values) {
  // The arrays need one entry for each quadratic term, the number CNTQCVARS obtains with
  // ZK_IINFO_NUM_QC_NONZ. A row of -1 stands for the objective.
  return ZKgetQCData(modelOf(model), rows, cols1, cols2, values);
}

int32_t ZKgetQCDataiZ(void *const *model, const int32_t *row, int32_t *count, int32_t *cols1,
                      int32_t *cols2, double *values) {
  return ZKgetQCDatai(modelOf(model), *row, count, cols1, cols2, values);
}

int32_t ZKgetNLPDataZ(void *const *model, int32_t *col_begin, int32_t *col_count, double *values,
                      int32_t *rows, int32_t *obj_count, int32_t *obj_cols, double *obj_values,
                      char *row_flags) {
  // A null array is a piece not asked for: CNTNLROWS takes just row_flags from this routine, and
  // CNTNLVARS just the column counts and the objective's columns.
  return ZKgetNLPData(modelOf(model), col_begin, col_count, values, rows, obj_count, obj_cols,
                      obj_values, row_flags);
}

int32_t ZKgetSETSDataZ(void *const *model, int32_t *num_sets, int32_t *num_members, char *types,
                       int32_t *limits, int32_t *counts, int32_t *begins, int32_t *members) {
  // ZKgetSETSCountZ obtains the two counts alone, so that a caller can size these arrays first.
  return ZKgetSETSData(modelOf(model), num_sets, num_members, types, limits, counts, begins,
                       members);
}

int32_t ZKgetSemiContDataZ(void *const *model, int32_t *count, int32_t *cols, double *lower,
                           double *upper) {
  return ZKgetSemiContData(modelOf(model), count, cols, lower, upper);
}

int32_t ZKgetVariableNamejZ(void *const *model, const int32_t *col, char *name) {
  // No capacity goes with the buffer, so the caller must make it large enough beforehand. The same
  // holds for the row and cone names below.
  return ZKgetVariableNamej(modelOf(model), *col, name);
}

int32_t ZKgetConstraintNameiZ(void *const *model, const int32_t *row, char *name) {
  return ZKgetConstraintNamei(modelOf(model), *row, name);
}

int32_t ZKgetConeNameiZ(void *const *model, const int32_t *cone, char *name) {
  return ZKgetConeNamei(modelOf(model), *cone, name);
}

int32_t ZKgetFileErrorZ(void *const *model, int32_t *line, char *text) {
  return ZKgetFileError(modelOf(model), line, text);
}

int32_t ZKgetErrorRowIndexZ(void *const *model, int32_t *row) {
  return ZKgetErrorRowIndex(modelOf(model), row);
}

int32_t ZKgetErrorMessageZ(void *const *env, const int32_t *code, char *message) {
  // Takes the environment handle, unlike its neighbours, which take a model. A model handle here
  // would pass the compiler and be cast to the wrong type.
  return ZKgetErrorMessage(envOf(env), *code, message);
}

void ZKgetVersionInfoZ(char *version, char *build) {
  ZKgetVersionInfo(version, build);
}

int32_t ZKgetDimensionsZ(void *const *model, int32_t *n, int32_t *m, int32_t *num_nz,
                         int32_t *qc_nz, int32_t *cone_nz, int32_t *nlp_nz, int32_t *nlp_obj_nz,
                         int32_t *varname_len, int32_t *conname_len, int32_t *conename_len) {
  // The library has one more output after m, which gets null here. From num_nz on, the arguments
  // therefore sit one place further along in the library call than in the wrapper.
  return ZKgetDimensions(modelOf(model), n, m, nullptr, num_nz, qc_nz, cone_nz, nlp_nz, nlp_obj_nz,
                         varname_len, conname_len, conename_len);
}

int32_t ZKgetBlockCountZ(void *const *model, int32_t *num_blocks) {
  // Just the number of blocks is asked for; the three arrays of the structure get null.
  return ZKgetBlockStructure(modelOf(model), num_blocks, nullptr, nullptr, nullptr);
}

int32_t ZKgetLinearizationCountsZ(void *const *model, int32_t *rows, int32_t *columns,
                                  int32_t *integers) {
  return ZKgetLinearizationCounts(modelOf(model), rows, columns, integers);
}

int32_t ZKgetLPObjZ(void *const *model, int32_t *sense, double *constant, double *costs) {
  // The selection is made by position alone: sense, constant and costs take the first three places
  // after the model, and null fills the other eight.
  return ZKgetLPData(modelOf(model), sense, constant, costs, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
}

int32_t ZKgetLPRhsZ(void *const *model, double *rhs) {
  return ZKgetLPData(modelOf(model), nullptr, nullptr, nullptr, rhs, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr);
}

int32_t ZKgetLPRowTypesZ(void *const *model, char *row_types) {
  return ZKgetLPData(modelOf(model), nullptr, nullptr, nullptr, nullptr, row_types, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr);
}

int32_t ZKgetLPBoundsZ(void *const *model, double *lower, double *upper) {
  return ZKgetLPData(modelOf(model), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, lower, upper);
}

int32_t ZKgetLPMatrixZ(void *const *model, int32_t *col_begin, int32_t *row_index, double *values) {
  // The order changes between the two lists: the wrapper takes row_index before values, the
  // library values before row_index. The null between col_begin and values is the place of the
  // column lengths.
  return ZKgetLPData(modelOf(model), nullptr, nullptr, nullptr, nullptr, nullptr, col_begin,
                     nullptr, values, row_index, nullptr, nullptr);
}

int32_t ZKgetRowLengthZ(void *const *model, const int32_t *row, int32_t *count) {
  // With null for everything except the count, this gives the length that cols and values need in
  // ZKgetLPConstraintDataiZ.
  return ZKgetLPConstraintDatai(modelOf(model), *row, nullptr, nullptr, count, nullptr, nullptr);
}

int32_t ZKgetSETSCountZ(void *const *model, int32_t *num_sets, int32_t *num_members) {
  return ZKgetSETSData(modelOf(model), num_sets, num_members, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
}

int32_t ZKgetSemiContCountZ(void *const *model, int32_t *count) {
  // First step of a two-step read: the count sizes the arrays for ZKgetSemiContDataZ.
  return ZKgetSemiContData(modelOf(model), count, nullptr, nullptr, nullptr);
}

int32_t ZKgetConeDataiZ(void *const *model, const int32_t *cone, char *type, int32_t *count,
                        int32_t *cols) {
  // The count is input as well as output, so it must be set before the call. With 0 on entry the
  // columns are withheld and just the type and count are asked for; with a nonzero value, such as
  // the count from a first call, cols is passed and must have room.
  return ZKgetConeDatai(modelOf(model), *cone, type, count, *count != 0 ? cols : nullptr);
}

int32_t ZKgetInstructZ(void *const *model, void *const *code, void *const *numbers,
                       int32_t *obj_begin, int32_t *obj_length, int32_t *con_begin,
                       int32_t *con_length) {
  // The code and the numbers arrive as variables holding the arrays, while the begin and length
  // arguments are plain addresses. If both variables hold null, the call still asks for the begins
  // and lengths.
  return ZKgetInstruct(modelOf(model), nullptr, nullptr, nullptr, held<int>(code),
                       held<double>(numbers), nullptr, obj_begin, obj_length, con_begin, con_length,
                       nullptr, nullptr);
}

// ---- Model loading ----

int32_t ZKloadSETSDataZ(void *const *model, const int32_t *sets, const char *types,
                        const int32_t *card, const int32_t *begins, const int32_t *cols) {
  // The number of sets goes by value; the arrays are handed over as they are, without a check that
  // their lengths agree with it.
  return ZKloadSETSData(modelOf(model), *sets, types, card, begins, cols);
}

int32_t ZKloadSemiContDataZ(void *const *model, const int32_t *count, const int32_t *cols,
                            const double *lower, const double *upper) {
  return ZKloadSemiContData(modelOf(model), *count, cols, lower, upper);
}

int32_t ZKloadVarStartPointZ(void *const *model, double *x) {
  return ZKloadVarStartPoint(modelOf(model), x);
}

int32_t ZKloadVarPrioritiesZ(void *const *model, int32_t *priorities) {
  return ZKloadVarPriorities(modelOf(model), priorities);
}

int32_t ZKbuildLRWModelZ(void *const *model) {
  return ZKbuildLRWModel(modelOf(model));
}

int32_t ZKloadTitleZ(void *const *model, const char *title) {
  // The library takes titles and names through one routine with eight places after the model. The
  // title has the first, and the others get null.
  return ZKloadNameData(modelOf(model), title, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
}

int32_t ZKloadObjNameZ(void *const *model, const char *name) {
  // The objective name has the second place of the same routine.
  return ZKloadNameData(modelOf(model), nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
}

int32_t ZKloadConNamesZ(void *const *model, char **names) {
  // The constraint names have the sixth place, as an array of pointers to the single names.
  return ZKloadNameData(modelOf(model), nullptr, nullptr, nullptr, nullptr, nullptr, names, nullptr,
                        nullptr);
}

int32_t ZKloadVarNamesZ(void *const *model, char **names) {
  // The variable names have the seventh place. The array has the same type as the constraint
  // names, so a shift by one place would compile and load the names for the wrong kind.
  return ZKloadNameData(modelOf(model), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, names,
                        nullptr);
}

int32_t ZKloadLPInstRowWiseZ(void *const *model, const int32_t *num_cons, const int32_t *num_objs,
                             const int32_t *num_vars, const char *types, const double *lower,
                             const double *upper) {
  // The two nulls between the types and the lower bounds are optional library inputs that this
  // layer does not offer.
  return ZKloadLPInstRowWise(modelOf(model), *num_cons, *num_objs, *num_vars, types, nullptr,
                             nullptr, lower, upper);
}

int32_t ZKloadLPInstRowWisePtrZ(void *const *model, const int32_t *num_cons,
                                const int32_t *num_objs, const int32_t *num_vars,
                                void *const *types, void *const *lower, void *const *upper) {
  // Takes the arrays out of their pointer variables and goes through the plain wrapper, so a
  // change to the library call there serves both forms. The counts are plain addresses in both.
  return ZKloadLPInstRowWiseZ(model, num_cons, num_objs, num_vars, held<const char>(types),
                              held<const double>(lower), held<const double>(upper));
}

int32_t ZKaddLRWconstraintZ(void *const *model, const char *type, const int32_t *code_length,
                            const int32_t *code, int32_t *row) {
  // One character is read from type, so it needs no NUL behind it. The code length must match the
  // code array, which carries no end mark known to this layer.
  return ZKaddLRWconstraint(modelOf(model), *type, *code_length, code, row);
}

int32_t ZKaddLRWconstraintPtrZ(void *const *model, const char *type, const int32_t *code_length,
                               void *const *code, int32_t *row) {
  // Just the code comes through a pointer variable; the row output is still a plain address that
  // the library writes to.
  return ZKaddLRWconstraintZ(model, type, code_length, held<const int32_t>(code), row);
}

int32_t ZKaddLRWobjectiveZ(void *const *model, const int32_t *sense, const int32_t *code_length,
                           const int32_t *code, int32_t *output) {
  return ZKaddLRWobjective(modelOf(model), *sense, *code_length, code, output);
}

int32_t ZKaddLRWobjectivePtrZ(void *const *model, const int32_t *sense, const int32_t *code_length,
                              void *const *code, int32_t *output) {
  return ZKaddLRWobjectiveZ(model, sense, code_length, held<const int32_t>(code), output);
}

int32_t ZKaddLRWNumbersZ(void *const *model, const int32_t *count, const double *numbers) {
  // The last library argument gets null, so nothing but the return code comes back from this call.
  return ZKaddLRWNumbers(modelOf(model), *count, numbers, nullptr);
}

int32_t ZKaddLRWNumbersPtrZ(void *const *model, const int32_t *count, void *const *numbers) {
  return ZKaddLRWNumbersZ(model, count, held<const double>(numbers));
}

int32_t ZKloadNLPCodeZ(void *const *model, const int32_t *num_cons, const int32_t *num_objs,
                       const int32_t *num_vars, const int32_t *num_numbers,
                       const int32_t *obj_sense, const char *con_types, const char *var_types,
                       const int32_t *code, const int32_t *code_length, const int32_t *map_flag,
                       const int32_t *var_index_map, const double *numbers,
                       const int32_t *start_flag, const double *start, const int32_t *obj_begin,
                       const int32_t *obj_length, const int32_t *con_begin,
                       const int32_t *con_length, const double *lower, const double *upper) {
  // The index map and the starting point are optional, each with its own flag: map_flag 0 and
  // start_flag 1 pass null for the map and the start array as given. The objective sense stays an
  // address, whereas the counts and the code length go by value.
  return ZKloadNLPCode(modelOf(model), *num_cons, *num_objs, *num_vars, *num_numbers, obj_sense,
                       con_types, var_types, code, *code_length, when(map_flag, var_index_map),
                       numbers, when(start_flag, start), obj_begin, obj_length, con_begin,
                       con_length, lower, upper);
}

int32_t ZKloadNLPCodePtrZ(void *const *model, const int32_t *num_cons, const int32_t *num_objs,
                          const int32_t *num_vars, const int32_t *num_numbers,
                          const int32_t *obj_sense, void *const *con_types, void *const *var_types,
                          void *const *code, const int32_t *code_length, const int32_t *map_flag,
                          const int32_t *var_index_map, void *const *numbers,
                          const int32_t *start_flag, void *const *start, const int32_t *obj_begin,
                          const int32_t *obj_length, void *const *con_begin,
                          void *const *con_length, void *const *lower, void *const *upper) {
  // held reads the start variable before start_flag is looked at, so start must be null or a valid
  // variable address even when the flag is 0. The index map and the objective's begins and lengths
  // are plain arrays in this form too; the constraints' begins and lengths come through pointer
  // variables.
  return ZKloadNLPCodeZ(
      model, num_cons, num_objs, num_vars, num_numbers, obj_sense, held<const char>(con_types),
      held<const char>(var_types), held<const int32_t>(code), code_length, map_flag, var_index_map,
      held<const double>(numbers), start_flag, held<const double>(start), obj_begin, obj_length,
      held<const int32_t>(con_begin), held<const int32_t>(con_length), held<const double>(lower),
      held<const double>(upper));
}

// ---- Stochastic data ----

int32_t ZKsetNumStagesZ(void *const *model, const int32_t *stages) {
  return ZKsetNumStages(modelOf(model), *stages);
}

int32_t ZKloadVariableStagesZ(void *const *model, const int32_t *stages) {
  return ZKloadVariableStages(modelOf(model), stages);
}

int32_t ZKloadConstraintStagesZ(void *const *model, const int32_t *stages) {
  return ZKloadConstraintStages(modelOf(model), stages);
}

int32_t ZKloadStocParDataZ(void *const *model, const int32_t *stages, const double *values) {
  return ZKloadStocParData(modelOf(model), stages, values);
}

int32_t ZKgetVariableStagesZ(void *const *model, int32_t *stages) {
  return ZKgetVariableStages(modelOf(model), stages);
}

int32_t ZKgetConstraintStagesZ(void *const *model, int32_t *stages) {
  return ZKgetConstraintStages(modelOf(model), stages);
}

int32_t ZKgetStocInfoZ(void *const *model, const int32_t *item, const int32_t *index,
                       void *result) {
  // As with ZKgetInfoZ, the item decides the type that result must point to. The index is read on
  // every call, so it needs a valid address even for an item that has no use for it.
  return ZKgetStocInfo(modelOf(model), *item, *index, result);
}

int32_t ZKgetCorrelationCountZ(void *const *model, const int32_t *flag, const int32_t *type,
                               int32_t *count) {
  // Same library routine as the full query below, with null for the three arrays. The same flag
  // and type should go to both calls, or the count may not fit the arrays.
  return ZKgetCorrelationMatrix(modelOf(model), *flag, *type, count, nullptr, nullptr, nullptr);
}

int32_t ZKgetCorrelationMatrixZ(void *const *model, const int32_t *flag, const int32_t *type,
                                int32_t *count, int32_t *rows, int32_t *cols, double *values) {
  return ZKgetCorrelationMatrix(modelOf(model), *flag, *type, count, rows, cols, values);
}

int32_t ZKaddParamDistIndepZ(void *const *model, const int32_t *row, const int32_t *column,
                             const int32_t *parameter, const int32_t *code, const int32_t *count,
                             const double *values, const int32_t *modification) {
  // Row, column and parameter pass through as the caller gives them. ZKaddDiscreteBlocksZ, in
  // contrast, supplies the rows and columns itself.
  return ZKaddParamDistIndep(modelOf(model), *row, *column, *parameter, *code, *count, values,
                             *modification);
}

// The engine names its random entries by stochastic parameter only; the library takes a row and
// a column for each entry as well, the parameter column for a parameter.
int32_t ZKaddDiscreteBlocksZ(void *const *model, const int32_t *stage, const int32_t *blocks,
                             const double *probabilities, const int32_t *starts,
                             const int32_t *parameters, const double *values,
                             const int32_t *modification) {
  // The starts array has one entry more than there are blocks, and the last is the total. With 2
  // blocks and starts {0, 3, 5} there are 5 entries. With no blocks the array is not read.
  const int32_t entries = *blocks > 0 ? starts[*blocks] : 0;
  // At least one element is kept, so that data() is the address of a real element even when there
  // are no entries.
  const std::vector<int> rows(static_cast<size_t>(std::max(entries, 1)), kNoRandomRow);
  // Sized from rows, so the two arrays cannot differ in length.
  const std::vector<int> columns(rows.size(), kParameterColumn);
  return ZKaddDiscreteBlocks(modelOf(model), *stage, *blocks, probabilities, starts, rows.data(),
                             columns.data(), parameters, values, *modification);
}

int32_t ZKloadCorrelationMatrixZ(void *const *model, const int32_t *parameters, const int32_t *type,
                                 const int32_t *count, const int32_t *first, const int32_t *second,
                                 const double *coefficients) {
  return ZKloadCorrelationMatrix(modelOf(model), *parameters, *type, *count, first, second,
                                 coefficients);
}

int32_t ZKloadSampleSizesZ(void *const *model, const int32_t *sizes) {
  return ZKloadSampleSizes(modelOf(model), sizes);
}

int32_t ZKgetStocParOutcomesZ(void *const *model, const int32_t *scenario, double *values,
                              double *probability) {
  return ZKgetStocParOutcomes(modelOf(model), *scenario, values, probability);
}

int32_t ZKgetScenarioPrimalSolutionZ(void *const *model, const int32_t *scenario, double *x,
                                     double *objective) {
  return ZKgetScenarioPrimalSolution(modelOf(model), *scenario, x, objective);
}

int32_t ZKgetScenarioSlacksZ(void *const *model, const int32_t *scenario, double *slacks) {
  return ZKgetScenarioSlacks(modelOf(model), *scenario, slacks);
}

// ---- Parameters ----

int32_t ZKsetEnvIntParameterZ(void *const *env, const int32_t *id, const int32_t *value) {
  // The value is read as a 32-bit integer. A parameter held as a double has to go through
  // ZKsetEnvDouParameterZ, since the address alone does not show the type.
  return ZKsetEnvIntParameter(envOf(env), *id, *value);
}

int32_t ZKsetEnvDouParameterZ(void *const *env, const int32_t *id, const double *value) {
  return ZKsetEnvDouParameter(envOf(env), *id, *value);
}

int32_t ZKsetModelIntParameterZ(void *const *model, const int32_t *id, const int32_t *value) {
  return ZKsetModelIntParameter(modelOf(model), *id, *value);
}

int32_t ZKsetModelDouParameterZ(void *const *model, const int32_t *id, const double *value) {
  return ZKsetModelDouParameter(modelOf(model), *id, *value);
}

int32_t ZKsetModelStocIntParameterZ(void *const *model, const int32_t *id, const int32_t *value) {
  // A separate library routine from the one behind ZKsetModelIntParameterZ; the arguments have the
  // same types, so the compiler cannot tell when the wrong one is called.
  return ZKsetModelStocIntParameter(modelOf(model), *id, *value);
}

int32_t ZKsetModelStocDouParameterZ(void *const *model, const int32_t *id, const double *value) {
  return ZKsetModelStocDouParameter(modelOf(model), *id, *value);
}

int32_t ZKreadModelParameterZ(void *const *model, const char *file_name) {
  return ZKreadModelParameter(modelOf(model), file_name);
}

int32_t ZKwriteModelParameterZ(void *const *model, const char *file_name) {
  return ZKwriteModelParameter(modelOf(model), file_name);
}

// ---- Solving and solutions ----

int32_t ZKoptimizeZ(void *const *model, const int32_t *method, int32_t *status) {
  // Two results come back: the return value is the library's code for the call, and status is
  // written through the pointer. The code should be tested before the status is used.
  return ZKoptimize(modelOf(model), *method, status);
}

int32_t ZKgetSolutionStatusZ(void *const *model, int32_t *status) {
  return ZKgetSolutionStatus(modelOf(model), status);
}

int32_t ZKsolveMIPZ(void *const *model, int32_t *status) {
  return ZKsolveMIP(modelOf(model), status);
}

int32_t ZKgetNextBestMIPSolZ(void *const *model, int32_t *status) {
  return ZKgetNextBestMIPSol(modelOf(model), status);
}

int32_t ZKsolveGOPZ(void *const *model, int32_t *status) {
  return ZKsolveGOP(modelOf(model), status);
}

int32_t ZKsolveSPZ(void *const *model, int32_t *status) {
  return ZKsolveSP(modelOf(model), status);
}

int32_t ZKgetPrimalSolutionZ(void *const *model, double *x) {
  // The solution getters take no array length. The caller has to size x from the model's
  // dimensions before the call.
  return ZKgetPrimalSolution(modelOf(model), x);
}

int32_t ZKgetDualSolutionZ(void *const *model, double *y) {
  return ZKgetDualSolution(modelOf(model), y);
}

int32_t ZKgetSlacksZ(void *const *model, double *s) {
  return ZKgetSlacks(modelOf(model), s);
}

int32_t ZKgetReducedCostsZ(void *const *model, double *d) {
  return ZKgetReducedCosts(modelOf(model), d);
}

int32_t ZKgetMIPSolutionZ(void *const *model, double *objective, double *x) {
  // Gives the objective value and the variable values together, where ZKgetPrimalSolutionZ gives
  // just the values.
  return ZKgetMIPSolution(modelOf(model), objective, x);
}

int32_t ZKgetMIPSlacksZ(void *const *model, double *slacks) {
  return ZKgetMIPSlacks(modelOf(model), slacks);
}

int32_t ZKgetMIPDualsZ(void *const *model, double *y) {
  // The library routine is called ZKgetMIPDualSolution; the wrapper shortens the name, so a search
  // for one does not find the other.
  return ZKgetMIPDualSolution(modelOf(model), y);
}

int32_t ZKgetMIPReducedCostsZ(void *const *model, double *d) {
  return ZKgetMIPReducedCosts(modelOf(model), d);
}

int32_t ZKgetCurrentMIPSolutionInfoZ(
    void *const *model, int32_t *status, double *objective, double *best_bound, double *sim_iters,
    double *bar_iters, double *nlp_iters, int32_t *lp_count, int32_t *branch_count,
    int32_t *active_nodes, int32_t *presolved_rows, int32_t *presolved_cols, int32_t *presolved_nz,
    int32_t *presolved_int, int32_t *cuts_extra1, int32_t *obj_cuts, int32_t *gub_cover_cuts,
    int32_t *lift_cuts, int32_t *flow_cover_cuts, int32_t *gomory_cuts, int32_t *gcd_cuts,
    int32_t *coef_reduction_cuts, int32_t *disagg_cuts, int32_t *plant_location_cuts,
    int32_t *lattice_cuts, int32_t *cuts_extra2) {
  // The outputs are matched by place alone, and most are neighbours of the same type, so the
  // compiler would accept two of them swapped. Any change must keep both lists in step, including
  // cuts_extra1 and cuts_extra2, which hold their places in the middle and at the end.
  return ZKgetCurrentMIPSolutionInfo(
      modelOf(model), status, objective, best_bound, sim_iters, bar_iters, nlp_iters, lp_count,
      branch_count, active_nodes, presolved_rows, presolved_cols, presolved_nz, presolved_int,
      cuts_extra1, obj_cuts, gub_cover_cuts, lift_cuts, flow_cover_cuts, gomory_cuts, gcd_cuts,
      coef_reduction_cuts, disagg_cuts, plant_location_cuts, lattice_cuts, cuts_extra2);
}

// ---- Ranges ----

int32_t ZKgetObjectiveRangesZ(void *const *model, double *decrease, double *increase) {
  return ZKgetObjectiveRanges(modelOf(model), decrease, increase);
}

int32_t ZKgetConstraintRangesZ(void *const *model, double *decrease, double *increase) {
  return ZKgetConstraintRanges(modelOf(model), decrease, increase);
}

int32_t ZKgetNLPRangesZ(void *const *model, void *reserved, const int32_t *obj_flag,
                        double *obj_decrease, double *obj_increase, const int32_t *rhs_flag,
                        double *rhs_decrease, double *rhs_increase, const int32_t *bound_flag,
                        double *bound_decrease, double *bound_increase) {
  // Each flag governs a decrease and increase pair as a whole. With obj_flag 1 and the other two
  // 0, the objective ranges are asked for and the other four arrays go as null. The flags must be
  // readable even when their arrays are not wanted.
  return ZKgetNLPRanges(modelOf(model), reserved, when(obj_flag, obj_decrease),
                        when(obj_flag, obj_increase), when(rhs_flag, rhs_decrease),
                        when(rhs_flag, rhs_increase), when(bound_flag, bound_decrease),
                        when(bound_flag, bound_increase));
}

// ---- Callbacks ----

int32_t ZKsetCallbackZ(void *const *model, void *const *routine, void *const *user_data) {
  // The variable holds the routine's address as a plain pointer, and the cast gives it back its
  // function type. Nothing checks that the routine has that signature. Both variables are read
  // without a null test, so their addresses must be valid. It is the content of user_data that is
  // registered, so a later change to the caller's variable does not reach the library.
  return ZKsetCallback(modelOf(model), reinterpret_cast<ProgressCallback>(*routine), *user_data);
}

int32_t ZKsetMIPCallbackZ(void *const *model, void *const *routine, void *const *user_data) {
  // The same registration with another function type: a routine written for ZKsetCallbackZ is not
  // interchangeable with one for this call unless the signatures agree.
  return ZKsetMIPCallback(modelOf(model), reinterpret_cast<MipCallback>(*routine), *user_data);
}

int32_t ZKsetGOPCallbackZ(void *const *model, void *const *routine, void *const *user_data) {
  return ZKsetGOPCallback(modelOf(model), reinterpret_cast<GopSolutionCallback>(*routine),
                          *user_data);
}

int32_t ZKgetCallbackInfoZ(void *const *model, const int32_t *location, const int32_t *item,
                           void *result) {
  // Location and item go by value, and the item decides what result must point to.
  return ZKgetCallbackInfo(modelOf(model), *location, *item, result);
}

int32_t ZKgetQuickbackInfoZ(void *const *model, const int32_t *location, const int32_t *item,
                            void *result) {
  // Takes the same arguments as ZKgetCallbackInfoZ but calls a different library routine.
  return ZKgetQuickbackInfo(modelOf(model), *location, *item, result);
}

// ---- Files ----

int32_t ZKreadMPSFileZ(void *const *model, const char *file_name, const int32_t *format) {
  // The format is read on every call and passed by value; the MPI readers and writers below have
  // no such argument.
  return ZKreadMPSFile(modelOf(model), file_name, *format);
}

int32_t ZKwriteMPSFileZ(void *const *model, const char *file_name, const int32_t *format) {
  return ZKwriteMPSFile(modelOf(model), file_name, *format);
}

int32_t ZKreadMPIFileZ(void *const *model, const char *file_name) {
  return ZKreadMPIFile(modelOf(model), file_name);
}

int32_t ZKwriteMPIFileZ(void *const *model, const char *file_name) {
  return ZKwriteMPIFile(modelOf(model), file_name);
}

int32_t ZKwriteZUNKAFileZ(void *const *model, const char *file_name) {
  return ZKwriteZUNKAFile(modelOf(model), file_name);
}

int32_t ZKwriteSMPIFileZ(void *const *model, const char *core_name, const char *time_name,
                         const char *stoc_name) {
  return ZKwriteSMPIFile(modelOf(model), core_name, time_name, stoc_name);
}

int32_t ZKwriteSMPSFileZ(void *const *model, const char *core_name, const char *time_name,
                         const char *stoc_name, const int32_t *format) {
  // One format number goes with the three files, whereas ZKwriteSMPIFileZ takes the names alone.
  return ZKwriteSMPSFile(modelOf(model), core_name, time_name, stoc_name, *format);
}

int32_t ZKwriteScenarioSolutionFileZ(void *const *model, const int32_t *scenario,
                                     const char *file_name) {
  return ZKwriteScenarioSolutionFile(modelOf(model), *scenario, file_name);
}

// ---- Derived models ----

int32_t ZKgetDualModelZ(void *const *model, void *const *dual) {
  // Both arguments are existing handles: the dual model must have been created beforehand, for the
  // call receives its pointer and leaves the caller's variable as it is.
  return ZKgetDualModel(modelOf(model), modelOf(dual));
}

void *ZKgetDeteqModelZ(void *const *model, const int32_t *kind, int32_t *error) {
  // The derived model comes back as the return value and the error through the pointer. The caller
  // stores the result in a variable of its own and passes that variable's address to the other
  // wrappers.
  return ZKgetDeteqModel(modelOf(model), *kind, error);
}

void *ZKgetScenarioModelZ(void *const *model, const int32_t *scenario, int32_t *error) {
  return ZKgetScenarioModel(modelOf(model), *scenario, error);
}

// ---- Infeasible and unbounded sets ----

int32_t ZKfindIISZ(void *const *model, int32_t *suf_rows, int32_t *nec_rows, int32_t *rows,
                   int32_t *suf_cols, int32_t *nec_cols, int32_t *cols, int32_t *bound_types,
                   const int32_t *level) {
  // Finding and fetching are two library calls, and the level matters to the first alone. The set
  // must be found before it can be read.
  const int32_t found = ZKfindIIS(modelOf(model), *level);
  // A failed search returns its code here, before any of the output arguments is passed on, so
  // they keep their old contents.
  if (found != 0) return found;
  return ZKgetIIS(modelOf(model), suf_rows, nec_rows, rows, suf_cols, nec_cols, cols, bound_types);
}

int32_t ZKfindIUSZ(void *const *model, int32_t *suf_cols, int32_t *nec_cols, int32_t *cols,
                   const int32_t *level) {
  // Same two steps as ZKfindIISZ, for sets of columns only. When the search fails, its code is
  // returned and the outputs stay untouched.
  const int32_t found = ZKfindIUS(modelOf(model), *level);
  if (found != 0) return found;
  return ZKgetIUS(modelOf(model), suf_cols, nec_cols, cols);
}

// ---- Names, packed ----

int32_t ZKgetPackedNamesZ(void *const *model, char *title, char *obj_name, char *rhs_name,
                          char *range_name, char *bound_name, int32_t *con_ends, char *con_text,
                          int32_t *var_ends, char *var_text) {
  Sizes sizes;
  // The library's own code is replaced by one that names the step. A failure of ZKgetNameData
  // further down is passed on unchanged.
  if (readSizes(modelOf(model), sizes) != 0) return kPackedNamesNoDimensions;
  bool con_failed = false;
  bool var_failed = false;
  // These arrays hold one pointer per name, which the library fills in. They are needed just until
  // the names are packed and are freed on every return path.
  std::unique_ptr<char *[]> con_names = allocate<char *>(sizes.m, con_failed);
  std::unique_ptr<char *[]> var_names = allocate<char *>(sizes.n, var_failed);
  // The flags are tested because a null pointer alone proves nothing: a model without constraints
  // has a null con_names and is still valid.
  if (con_failed || var_failed) return kPackedNamesNoMemory;
  // A kind without entries asks for no text: the library has none to give.
  const int32_t code = ZKgetNameData(modelOf(model), title, obj_name, rhs_name, range_name,
                                     bound_name, con_names.get(), sizes.m > 0 ? con_text : nullptr,
                                     var_names.get(), sizes.n > 0 ? var_text : nullptr);
  // Returns before packing, since the pointers may not be set after a failure. The two arrays of
  // ends are then left unwritten.
  if (code != 0) return code;
  // Packing runs in place in the caller's buffers. Afterwards the names have no NUL between them,
  // and ends is the only way to separate them. For a kind without entries the loop does not run
  // and nothing is written.
  packNames(con_names.get(), sizes.m, con_text, con_ends);
  packNames(var_names.get(), sizes.n, var_text, var_ends);
  return 0;
}

// ---- Counting helpers ----

int32_t CNTNLROWS(void *const *model, int32_t *count) {
  *count = 0;
  // The count is already 0 at this point, so every error return below leaves 0 in it and not an
  // old value.
  Sizes sizes;
  if (const int32_t code = readSizes(modelOf(model), sizes); code != 0) return code;
  // A model without nonlinear nonzeros in rows or objective needs no further query; its count is
  // 0.
  if (sizes.nlp_nz == 0 && sizes.nlp_obj_nz == 0) return 0;
  bool failed = false;
  std::unique_ptr<char[]> flags = allocate<char>(sizes.m, failed);
  if (failed) return kSolverCallNoMemory;
  // Just the flags are asked for, one per constraint. A row counts when its flag is not zero.
  const int32_t code = ZKgetNLPData(modelOf(model), nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, flags.get());
  if (code != 0) return code;
  *count = countMarks(flags.get(), sizes.m);
  return 0;
}

// Counts a variable once if it is nonlinear in some row, in the objective or in both. With four
// variables, column counts {2, 0, 0, 1} and objective columns {1, 3}, the marks become {1, 1, 0,
// 1} and the count 3.
int32_t CNTNLVARS(void *const *model, int32_t *count) {
  *count = 0;
  Sizes sizes;
  if (const int32_t code = readSizes(modelOf(model), sizes); code != 0) return code;
  if (sizes.nlp_nz == 0 && sizes.nlp_obj_nz == 0) return 0;
  // One flag for each request, because allocate resets the flag it is given; with a shared one, a
  // later success would hide an earlier failure.
  bool failed[3] = {};
  std::unique_ptr<int[]> col_count = allocate<int>(sizes.n, failed[0]);
  std::unique_ptr<int[]> obj_cols = allocate<int>(sizes.n, failed[1]);
  std::unique_ptr<char[]> marks = allocate<char>(sizes.n, failed[2]);
  if (failed[0] || failed[1] || failed[2]) return kSolverCallNoMemory;
  int obj_count = 0;
  const int32_t code = ZKgetNLPData(modelOf(model), nullptr, col_count.get(), nullptr, nullptr,
                                    &obj_count, obj_cols.get(), nullptr, nullptr);
  if (code != 0) return code;
  // Reduced to 0 or 1 before it is stored: a char cannot hold every count, and 256 cut to eight
  // bits would read as 0.
  for (int j = 0; j < sizes.n; ++j) marks[j] = col_count[j] != 0 ? 1 : 0;
  for (int k = 0; k < obj_count; ++k) {
    // The marks array has one entry per variable, so an index outside 0 to n - 1 is passed over
    // and not written.
    if (obj_cols[k] >= 0 && obj_cols[k] < sizes.n) marks[obj_cols[k]] = 1;
  }
  *count = countMarks(marks.get(), sizes.n);
  return 0;
}

// Counts the distinct variables in quadratic terms, rows and objective together. For the terms
// x0*x1 and x1*x1 the columns are {0, 1} and {1, 1}; variables 0 and 1 get marked, and the count
// is 2.
int32_t CNTQCVARS(void *const *model, int32_t *count) {
  *count = 0;
  int terms = 0;
  if (const int32_t code = ZKgetInfo(modelOf(model), ZK_IINFO_NUM_QC_NONZ, &terms); code != 0) {
    return code;
  }
  // Without terms the arrays would be null, so the model is answered here with 0 and the library
  // is not asked for them.
  if (terms == 0) return 0;
  int n = 0;
  if (const int32_t code = ZKgetInfo(modelOf(model), ZK_IINFO_NUM_VARS, &n); code != 0) {
    return code;
  }
  bool failed[3] = {};
  std::unique_ptr<int[]> cols1 = allocate<int>(terms, failed[0]);
  std::unique_ptr<int[]> cols2 = allocate<int>(terms, failed[1]);
  std::unique_ptr<char[]> marks = allocate<char>(n, failed[2]);
  if (failed[0] || failed[1] || failed[2]) return kSolverCallNoMemory;
  const int32_t code = ZKgetQCData(modelOf(model), nullptr, cols1.get(), cols2.get(), nullptr);
  if (code != 0) return code;
  for (int k = 0; k < terms; ++k) {
    // Both factors of a term are marked. A square names the same column twice, which sets the same
    // mark again and does not raise the count.
    for (const int j : {cols1[k], cols2[k]}) {
      if (j >= 0 && j < n) marks[j] = 1;
    }
  }
  *count = countMarks(marks.get(), n);
  return 0;
}

// Counts the rows that have quadratic terms, with the objective as one more. For the term rows
// {-1, 0, 0, 2} in a model of three constraints, marks 0, 1 and 3 are set and the count is 3.
int32_t CNTQCROWS(void *const *model, int32_t *count) {
  *count = 0;
  int terms = 0;
  if (const int32_t code = ZKgetInfo(modelOf(model), ZK_IINFO_NUM_QC_NONZ, &terms); code != 0) {
    return code;
  }
  if (terms == 0) return 0;
  bool failed = false;
  std::unique_ptr<int[]> rows = allocate<int>(terms, failed);
  if (failed) return kSolverCallNoMemory;
  if (const int32_t code = ZKgetQCData(modelOf(model), rows.get(), nullptr, nullptr, nullptr);
      code != 0) {
    return code;
  }
  Sizes sizes;
  if (const int32_t code = readSizes(modelOf(model), sizes); code != 0) return code;
  // Entry 0 marks the objective (row -1), entry r + 1 row r.
  std::unique_ptr<char[]> marks = allocate<char>(sizes.m + 1, failed);
  // The flag can be used again because the first request was tested before this one reset it.
  if (failed) return kSolverCallNoMemory;
  for (int k = 0; k < terms; ++k) {
    // The lower limit is -1 and not 0, so that the objective passes; adding 1 then brings it to
    // entry 0 and the last row, m - 1, to entry m.
    if (rows[k] >= -1 && rows[k] < sizes.m) marks[rows[k] + 1] = 1;
  }
  *count = countMarks(marks.get(), sizes.m + 1);
  return 0;
}

// Counts the variables that occur in the objective, linearly or not. With costs {3, 0, NaN} and a
// nonlinear part that names column 2, variables 0 and 2 are marked and the count is 2.
int32_t CNTOBJVARS(void *const *model, int32_t *count) {
  *count = 0;
  Sizes sizes;
  if (const int32_t code = readSizes(modelOf(model), sizes); code != 0) return code;
  bool failed[3] = {};
  std::unique_ptr<double[]> costs = allocate<double>(sizes.n, failed[0]);
  std::unique_ptr<int[]> obj_cols = allocate<int>(sizes.n, failed[1]);
  std::unique_ptr<char[]> marks = allocate<char>(sizes.n, failed[2]);
  if (failed[0] || failed[1] || failed[2]) return kSolverCallNoMemory;
  if (const int32_t code =
          ZKgetLPData(modelOf(model), nullptr, nullptr, costs.get(), nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr);
      code != 0) {
    return code;
  }
  // Starts at 0, so the loop over the nonlinear columns does nothing when the library reports
  // none.
  int obj_count = 0;
  if (const int32_t code =
          ZKgetNLPObjectiveData(modelOf(model), &obj_count, obj_cols.get(), nullptr);
      code != 0) {
    return code;
  }
  for (int j = 0; j < sizes.n; ++j) {
    // NaN compares unequal to 0.0, so without the second test such a cost would count as a linear
    // term. The variable can still be marked by the loop below.
    marks[j] = costs[j] != 0.0 && !std::isnan(costs[j]) ? 1 : 0;
  }
  // Runs after the linear pass, which assigns every mark; in the reverse order that pass would
  // clear the marks set here.
  for (int k = 0; k < obj_count; ++k) {
    if (obj_cols[k] >= 0 && obj_cols[k] < sizes.n) marks[obj_cols[k]] = 1;
  }
  *count = countMarks(marks.get(), sizes.n);
  return 0;
}
