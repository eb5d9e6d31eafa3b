// The error table: the text of every error code, and the routines that pack the texts into
// one buffer with an offset per code and look a code up. The texts are the library's own
// messages, byte for byte, odd spellings included: callers and scripts compare them.
#include "core/error_table.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc.h"

namespace {

// One row of the table. Rows are packed in the order they stand here, which fixes where a text
// lies in the buffer but not how it is found, since lookups go through the offset of the code. If
// two rows had the same code, the later one would win and the earlier text would only take up
// space.
struct ErrorText {
  // Has to lie in 0..kErrorTableSize-1: zkerr_append refuses any other code, and that one refusal
  // makes the whole build fail.
  int code;
  // At most 139 characters, as lookups copy it unbounded into a caller's buffer of
  // kErrorMessageBufferSize (140) bytes. A longer text needs that constant raised with it.
  const char *text;
};

// Codes without a row here have no text.
constexpr ErrorText kErrorTexts[] = {
    {ZKERR_NO_ERROR, "No errors."},
    {ZKERR_OUT_OF_MEMORY, "Could not allocate enough memory."},
    {ZKERR_CANNOT_OPEN_FILE, "Could not open file for problem I/O."},
    {ZKERR_MPS_FILE_ERROR, "There is an error in the MPS file."},
    {ZKERR_BAD_CONSTRAINT_TYPE, "An invalid constraint type was found."},
    {ZKERR_INCONSISTENT_MODEL, "Model data is inconsistent."},
    {ZKERR_UNKNOWN_SOLVER, "Specified solver type is not known."},
    {ZKERR_BAD_OBJECTIVE_SENSE, "Specified objective sense is invalid."},
    {ZKERR_MPI_FILE_ERROR, "There is an error in the MPI file."},
    {ZKERR_INFO_NOT_AVAILABLE, "Requested information is not available."},
    {ZKERR_NULL_POINTER, "Illegal NULL pointer as argument."},
    {ZKERR_PARAMETER_NOT_SETTABLE, "Specified parameter cannot be set."},
    {ZKERR_INDEX_OUT_OF_RANGE, "Specified index is out of range."},
    {ZKERR_ERROR_FILE_NOT_FOUND, "Specified error-message file is not found."},
    {ZKERR_VARIABLE_NOT_FOUND, "Specified variable is not found in the model."},
    {ZKERR_INTERNAL_ERROR, "Internal error -- please contact ZUNKA Systems.."},
    {ZKERR_ITERATION_LIMIT, "Iteration limit is reached before solving to completion."},
    {ZKERR_TIME_LIMIT, "Time limit is reached before solving to completion."},
    {ZKERR_NOT_CONVEX, "Specified model is not convex."},
    {ZKERR_NUMERIC_INSTABILITY, "Solver stopped because of numerical instability."},
    {ZKERR_STEP_TOO_SMALL, "Solver stopped because of no improvement in step size."},
    {ZKERR_USER_INTERRUPT, "User interrupt."},
    {ZKERR_PARAMETER_OUT_OF_RANGE, "Specified parameter is out of range."},
    {ZKERR_ERROR_IN_INPUT, "Error in input."},
    {ZKERR_NOT_SUPPORTED, "Specified feature is not yet supported."},
    {ZKERR_MODEL_ALREADY_LOADED, "Specified model is already loaded."},
    {ZKERR_MODEL_NOT_LOADED, "Model data is not loaded."},
    {ZKERR_INDEX_DUPLICATE, "Specified index has duplicates."},
    {ZKERR_INSTRUCT_NOT_LOADED, "Instruction list is not loaded."},
    {ZKERR_BRANCH_LIMIT, "Branch limit is reached in the Branch-and-Bound method."},
    {ZKERR_GOP_FUNC_NOT_SUPPORTED, "Model contains unsupported function for global solver."},
    {ZKERR_GOP_BRANCH_LIMIT, "Branch limit is reached in the global solver."},
    {ZKERR_BAD_DECOMPOSITION_TYPE, "The specified decomposition type is invalid."},
    {ZKERR_BAD_VARIABLE_TYPE, "The specified variable type is invalid."},
    {ZKERR_BASIC_BOUND_MISMATCH,
     "The specified value for basis status does not match to the  upper or lower bound the "
     "variable can attain."},
    {ZKERR_BAD_COLUMN_BASIS_STATUS, "The specified basis status for a column is invalid."},
    {ZKERR_BAD_BASIS, "The given basis is invalid."},
    {ZKERR_BAD_ROW_BASIS_STATUS,
     "The specified basis status for  a constraint's slack//surplus is invalid."},
    {ZKERR_ALREADY_A_BLOCK, "The specified model is already a block of a decomposed model."},
    {ZKERR_INPUT_OUT_OF_RANGE, "The input values fall out side allowed range."},
    {ZKERR_BAD_COLUMN_BEGINS,
     "The index vector that mark the beginning of structural columns in three (or four) vector "
     "representation of the underlying model is invalid."},
    {ZKERR_COLUMN_INDEX_OUT_OF_RANGE,
     "The specified column index is out of range for the underlying model."},
    {ZKERR_BAD_COLUMN_LENGTHS,
     "The number of nonzeroes in one or more columns specified is invalid or inconsistent with "
     "other input vectors."},
    {ZKERR_INVALID_ERRCODE, "The error code inquired about is invalid."},
    {ZKERR_ROW_INDEX_OUT_OF_RANGE,
     "The specified row index is out of range for the underlying model."},
    {ZKERR_BAD_TOTAL_NONZEROS,
     "The total number of nonzeroes specified is invalid or inconsistent with other input."},
    {ZKERR_MODEL_NOT_LINEAR, "Model is not linear."},
    {ZKERR_USER_FUNCTION_MISSING, "Model contains user function that is not supplied."},
    {ZKERR_BAD_STRING_OPERATION, "Illegal string operation."},
    {ZKERR_STRINGS_ALREADY_LOADED, "String list is already loaded."},
    {ZKERR_STRINGS_NOT_LOADED, "String list is not loaded."},
    {ZKERR_INSTRUCT_WRONG_COUNTS, "Instruction list has incorrect numbers of elements."},
    {ZKERR_INSTRUCT_TOO_SHORT, "Instruction list has a too short length."},
    {ZKERR_INSTRUCT_BOUND_CONFLICT, "Instruction list has conflicted variable bounds."},
    {ZKERR_INSTRUCT_SYNTAX_ERROR, "Instruction list contains syntax error."},
    {ZKERR_COLUMN_TOKEN_NOT_FOUND, "Column token is not found."},
    {ZKERR_ROW_TOKEN_NOT_FOUND, "Row token is not found."},
    {ZKERR_NAME_TOKEN_NOT_FOUND, "NAME token is not found."},
    {ZKERR_STOC_CORE_MPS_ERROR, "Core MPS file/model has an error."},
    {ZKERR_STOC_TIME_ERROR, "Time file/model has an error."},
    {ZKERR_STOC_STOC_ERROR, "Stoc file/model has an error."},
    {ZKERR_STOC_CORE_MPI_ERROR, "Core MPI file/model has an error."},
    {ZKERR_STOC_MPI_STOC_ERROR, "Stoc file associated with Core MPI file has an error."},
    {ZKERR_STOC_CANNOT_OPEN_CORE, "Unable to open Core file."},
    {ZKERR_STOC_CANNOT_OPEN_TIME, "Unable to open Time file."},
    {ZKERR_STOC_CANNOT_OPEN_STOC, "Unable to open Stoc file."},
    {ZKERR_STOC_NOT_LOADED, "Stochastic model/data has not been loaded yet."},
    {ZKERR_STOC_PARAM_NOT_IN_STOC,
     "Stochastic parameter specified in Stoc file has not been found."},
    {ZKERR_STOC_PARAM_NOT_IN_TIME,
     "Stochastic parameter specified in Time file has not been found."},
    {ZKERR_STOC_SCENARIO_SEQUENCE, "Specified scenario index is out of sequence."},
    {ZKERR_STOC_ALREADY_LOADED, "Stochastic model/data has already been loaded."},
    {ZKERR_STOC_BAD_SCENARIO_CDF,
     "Specified scenario CDF is invalid, e.g. scenario probabilities do not sum to 1.0."},
    {ZKERR_STOC_NO_CORE_PARAMS, "No stochastic parameters were found in the Core file."},
    {ZKERR_STOC_CORE_TIME_MISMATCH,
     "Number of stochastic parameters found in Core file do notmatch to that of Time file."},
    {ZKERR_STOC_BAD_PARAM_INDEX, "Specified stochastic parameter index is invalid."},
    {ZKERR_STOC_UNEXPECTED_TIME_PARAM, "A stochastic parameter was not expected in Time file.."},
    {ZKERR_STOC_TIME_STOC_MISMATCH,
     "Number of stochastic parameters found in Time file do notmatch to that of Stoc file."},
    {ZKERR_STOC_NO_OUTCOME, "Specified stochastic parameter does not have a valid outcome value."},
    {ZKERR_STOC_INFO_UNAVAILABLE, "Requested information is unavailable."},
    {ZKERR_STOC_BAD_BOUND_NAME, "Core file does not have a valid bound name tag."},
    {ZKERR_STOC_BAD_OBJECTIVE_NAME, "Core file does not have a valid objective name tag."},
    {ZKERR_STOC_BAD_RHS_NAME, "Core file does not have a valid right-hand-side name tag."},
    {ZKERR_STOC_BAD_RANGE_NAME, "Core file does not have a valid range name tag."},
    {ZKERR_STOC_MISSING_TOKEN, "Stoc file does not have an expected token name."},
    {ZKERR_STOC_MISSING_ROOT, "Stoc file does not have a 'ROOT' token to specify a root scenario."},
    {ZKERR_STOC_NODE_UNBOUNDED, "Node model is unbounded."},
    {ZKERR_STOC_NODE_INFEASIBLE, "Node model is infeasible."},
    {ZKERR_STOC_TOO_MANY_SCENARIOS,
     "Stochastic model has too many scenarios to solve with specified solver."},
    {ZKERR_STOC_NODE_NUMERIC, "One or more node-models have irrecoverable numerical problems."},
    {ZKERR_STOC_BAD_AGGREGATION,
     "Specified aggregation structure is not compatible with model's stage structure."},
    {ZKERR_STOC_NO_EVENT_TREE,
     "Event tree is either not initialized yet or was too big to create."},
    {ZKERR_STOC_BAD_STAGE_INDEX, "Specified stage index is invalid."},
    {ZKERR_STOC_BAD_METHOD, "Specified algorithm/method is invalid or not supported."},
    {ZKERR_STOC_BAD_CORE_STAGES, "Specified number of stages in Core model is invalid."},
    {ZKERR_STOC_BAD_TEMPORAL_ORDER, "Underlying model has an invalid temporal order."},
    {ZKERR_STOC_BAD_TIME_STAGES, "Number of stages specified in Time structure is invalid."},
    {ZKERR_STOC_CORE_TIME_INCONSISTENT, "Core and Time data are inconsistent."},
    {ZKERR_STOC_BAD_CDF, "Specified stochastic structure has an invalid CDF."},
    {ZKERR_DIST_BAD_TYPE, "Specified distribution type is invalid or not supported."},
    {ZKERR_DIST_SCALE_OUT_OF_RANGE, "Scale parameter for specified distribution is out of range."},
    {ZKERR_DIST_SHAPE_OUT_OF_RANGE, "Shape parameter for specified distribution is out of range."},
    {ZKERR_DIST_BAD_PROBABILITY, "Specified probabability value is invalid."},
    {ZKERR_DIST_NO_DERIVATIVE, "Derivative information is unavailable."},
    {ZKERR_DIST_BAD_STD_DEVIATION, "Specified standard deviation is invalid."},
    {ZKERR_DIST_BAD_VALUE, "Specified value is invalid."},
    {ZKERR_DIST_BAD_PARAMETERS, "Specified parameters are invalid for the given distribution."},
    {ZKERR_DIST_ROOT_ITERATION_LIMIT,
     "Iteration limit has been reached during a root finding operation."},
    {ZKERR_ARRAY_OUT_OF_BOUNDS, "Given array is out of bounds."},
    {ZKERR_DIST_NO_LIMITING_PDF, "Limiting PDF does not exist."},
    {ZKERR_RANDOM_GENERATOR_NOT_SET, "A random number generator is not set."},
    {ZKERR_DIST_VALUE_TRUNCATED, "Distribution function value was truncated during calculations."},
    {ZKERR_STOC_MISSING_PARAM_VALUE, "Stoc file has a parameter value missing."},
    {ZKERR_DIST_BAD_PARAMETER_COUNT, "Distribution has invalid number of parameters."},
    {ZKERR_STOC_CORE_NOT_TEMPORAL, "Core file/model is not in temporal order."},
    {ZKERR_STOC_BAD_SAMPLE_SIZE, "Specified sample size is invalid."},
    {ZKERR_STOC_NODE_PROB_CONTINUOUS,
     "Node probability cannot be computed due to presence of continuous stochastic parameters."},
    {ZKERR_STOC_TREE_TOO_LARGE,
     "Event tree exceeds the maximum number of scenarios allowed to attempt an exact solution."},
    {ZKERR_STOC_BAD_CORRELATION_TYPE, "Specified correlation type is invalid."},
    {ZKERR_STOC_STAGES_NOT_SET, "Number of stages in the model is not set yet."},
    {ZKERR_STOC_ALREADY_SAMPLED, "Model already contains a sampled tree."},
    {ZKERR_STOC_EVENTS_NOT_LOADED, "Stochastic events are not loaded yet."},
    {ZKERR_STOC_TREE_ALREADY_INIT, "Stochastic tree already initialized."},
    {ZKERR_RANDOM_SEED_NOT_SET, "Random number generator seed not initialized."},
    {ZKERR_STOC_SAMPLE_EXHAUSTED,
     "All sample points in the sample has been used. Resampling may be required."},
    {ZKERR_STOC_SAMPLING_EXPLICIT, "Sampling is not supported for models with explicit scenarios."},
    {ZKERR_STOC_SAMPLE_NOT_GENERATED,
     "Sample points are not yet generated for a stochastic parameter."},
    {ZKERR_STOC_SAMPLE_ALREADY_GENERATED,
     "Sample points are already generated for a stochastic parameter."},
    {ZKERR_STOC_SAMPLE_TOO_SMALL, "Sample sizes selected are too small."},
    {ZKERR_RANDOM_GENERATOR_ALREADY_SET, "A random number generator is already set."},
    {ZKERR_STOC_SAMPLING_JOINT,
     "Sampling is not allowed for random parameters which are part of block/joint distributions."},
    {ZKERR_STOC_STAGE_NO_PARAMS, "No stochastic parameters were assigned to one of the stages."},
    {ZKERR_STOC_STAGE_NO_ROWS, "No rows were assigned to one of the stages."},
    {ZKERR_STOC_STAGE_NO_COLUMNS, "No columns were assigned to one of the stages."},
    {ZKERR_STOC_SAMPLE_SIZE_CONFLICT,
     "Default sample sizes per stoc.pars and stage are in conflict."},
    {ZKERR_STOC_EMPTY_SCENARIO, "Empty scenario data."},
    {ZKERR_STOC_NO_CORRELATION, "A correlation structure has not been induced yet."},
    {ZKERR_STOC_NO_DISCRETE_TABLE, "A discrete PDF table has not been loaded."},
    {ZKERR_STOC_NO_CONTINUOUS_PARAMS, "No continously distributed random parameters are found."},
    {ZKERR_STOC_ROW_IN_OTHER_CHANCE,
     "One or more rows already belong to another chance constraint."},
    {ZKERR_STOC_NO_CHANCE_CONSTRAINTS, " No chance-constraints were loaded."},
};

// Has the same wording as the row for code 0. error_table_message answers code 0 from this
// constant and never reads the row, so a change to one has to be made to the other.
constexpr char kNoErrors[] = "No errors.";
// Only for codes outside the accepted range; a code inside it that has no row gets an empty text
// instead.
constexpr char kUnknownError[] = "Unknown error.";

// Tells whether copy_text may index the table: it dereferences both arrays without a check of its
// own. A record cleared by error_table_release fails this test and sends the lookup to a temporary
// table.
bool is_table_built(const ErrorTable *table) {
  return table && table->offsets && table->texts;
}

// Copies the text of `code` from a built table; a code without a text gives an empty text.
void copy_text(const ErrorTable *table, int code, char *buffer) {
  // The index is not checked here. error_table_message has already limited the code to 1..2383,
  // which lies inside the 2385 entries.
  int32_t offset = table->offsets[code];
  // Offset 0 is a real position, that of the first text packed, so only a negative value can mean
  // "no text". Without this test, -1 would point one byte before the buffer.
  if (offset < 0) {
    buffer[0] = '\0';
    return;
  }
  // The copy ends at the NUL that zkerr_append stored with each text; without it the copy would
  // run on into the next text in the buffer.
  std::strcpy(buffer, table->texts + offset);
}

// Looks the code up in a temporary table; the text stays empty when none can be built.
void copy_text_from_temporary_table(int code, char *buffer) {
  // Packs every text for the sake of one lookup, so it costs far more than reading a table that is
  // kept.
  ErrorTable temporary{};
  // On failure the buffer is not written at all. The empty text then comes from
  // error_table_message, which clears the buffer before calling here.
  if (error_table_create(&temporary) == ZKERR_NO_ERROR) copy_text(&temporary, code, buffer);
  // Runs after a failed build too, because zkerr_create leaves the arrays it had already allocated
  // in the record.
  error_table_release(&temporary);
}

}  // namespace

// Packs the text at the end of the used bytes and records where it starts. From an empty buffer,
// "No errors." (10 characters and a NUL) gets offset 0 and moves the length to 11, so the next
// text starts at offset 11. Offsets are stored rather than pointers because growing may move the
// buffer.
int zkerr_append(char **texts, int32_t *offsets, int32_t *capacity, const char *text,
                 int32_t *length, int code) {
  // Checked before anything is written, as the code is used below as a bare index into the
  // offsets.
  if (code < 0 || code >= kErrorTableSize) return ZKERR_INVALID_ERRCODE;
  int32_t text_bytes = static_cast<int32_t>(std::strlen(text)) + 1;
  int32_t new_length = *length + text_bytes;
  // Grows while one byte would still be spare, so after an append the length is at most capacity -
  // 2. With a capacity of 10000, a new length of 9998 still fits, while 9999 makes the buffer
  // grow.
  if (new_length + 1 >= *capacity) {
    // The new size is counted from the new length, not from the old capacity, so even a text
    // longer than one chunk fits after a single step. A new length of 9999 gives 19999 bytes.
    int rc = mem_realloc_bytes(texts, static_cast<uint64_t>(new_length) + kErrorTextChunk, __FILE__,
                               __LINE__);
    // Capacity, length and offsets have not been touched yet, so they still describe the old
    // buffer.
    if (rc != ZKERR_NO_ERROR) return rc;
    *capacity = new_length + kErrorTextChunk;
  }
  // Has to read the length before it is advanced below, as the old length is where this text
  // begins. Appending a code again redirects its offset to the newer text.
  offsets[code] = *length;
  // Reads the buffer pointer afresh, since the growth above may have replaced it. The byte count
  // includes the NUL.
  std::memcpy(*texts + *length, text, static_cast<size_t>(text_bytes));
  *length = new_length;
  return ZKERR_NO_ERROR;
}

// Expects the offsets to be filled with -1 beforehand, because it sets entries only for codes that
// have a row.
int zkerr_build_texts(int32_t *capacity, int32_t *length, int32_t *offsets, char **texts) {
  for (const ErrorText &entry : kErrorTexts) {
    int rc = zkerr_append(texts, offsets, capacity, entry.text, length, entry.code);
    // Rows appended before the failure stay in the buffer with valid offsets; the remaining codes
    // keep the value they had.
    if (rc != ZKERR_NO_ERROR) return rc;
  }
  return ZKERR_NO_ERROR;
}

// Works in steps that each rely on the one before: offsets, their -1 marks, the first chunk of
// text, the rows, then the shrink. No step frees anything on failure, so the caller has to release
// both arrays whatever the result.
int zkerr_create(int32_t *capacity, int32_t *length, int32_t **offsets, char **texts) {
  *length = 0;
  *capacity = 0;
  // The count covers every code that zkerr_append accepts, so its range check and this allocation
  // have to use the same constant.
  if (mem_calloc_ints(offsets, kErrorTableSize, __FILE__, __LINE__) != ZKERR_NO_ERROR)
    return ZKERR_OUT_OF_MEMORY;
  // The zeros from the allocation would not do as a mark: 0 is the offset of the first text, so
  // every code without a row would read as "No errors.".
  for (int code = 0; code < kErrorTableSize; ++code) (*offsets)[code] = -1;
  // The capacity is still 0 if this fails, and is set only once the chunk exists.
  if (mem_alloc_bytes(texts, kErrorTextChunk, __FILE__, __LINE__) != ZKERR_NO_ERROR)
    return ZKERR_OUT_OF_MEMORY;
  *capacity = kErrorTextChunk;
  // Any failure is reported as out of memory, including the invalid-code result that a row with a
  // code outside the table would cause.
  if (zkerr_build_texts(capacity, length, *offsets, texts) != ZKERR_NO_ERROR)
    return ZKERR_OUT_OF_MEMORY;
  // A refused shrink keeps the larger buffer, which is just as valid.
  if (*length < *capacity - 1 && mem_realloc_bytes(texts, static_cast<uint64_t>(*length) + 1,
                                                   __FILE__, __LINE__) == ZKERR_NO_ERROR)
    *capacity = *length + 1;
  // After a successful shrink the capacity is length + 1, so a later zkerr_append to this table
  // has to grow the buffer first.
  return ZKERR_NO_ERROR;
}

// Clears the record without freeing what it held, so a table already built has to go through
// error_table_release first or its arrays are lost.
int error_table_create(ErrorTable *table) {
  *table = ErrorTable{};
  // The record's own fields are the outputs, so whatever a failed build allocated can be reached
  // through the record and released.
  return zkerr_create(&table->capacity, &table->length, &table->offsets, &table->texts);
}

// Frees the arrays but not the record itself, which stays with the caller. Clearing the fields
// afterwards makes a second release harmless.
void error_table_release(ErrorTable *table) {
  if (!table) return;
  // A partly built table may hold only one of the arrays; freeing a null pointer does nothing, so
  // neither needs a test.
  std::free(table->texts);
  std::free(table->offsets);
  *table = ErrorTable{};
}

int error_table_message(const ErrorTable *table, int code, char *buffer) {
  // Handled apart because code 0 gets a text of its own but still returns the invalid-code result,
  // so a caller cannot take that result to mean "Unknown error.".
  if (code == ZKERR_NO_ERROR) {
    std::strcpy(buffer, kNoErrors);
    return ZKERR_INVALID_ERRCODE;
  }
  // Written before the range check so that the early return leaves a complete text behind; for an
  // accepted code it is overwritten.
  std::strcpy(buffer, kUnknownError);
  // The upper limit is below the last table index: 2384 has an entry in the offsets but is still
  // answered with "Unknown error.".
  if (code < 1 || code > kHighestErrorCode) return ZKERR_INVALID_ERRCODE;
  // Replaces "Unknown error." before the lookup, since a temporary table that cannot be built
  // writes nothing.
  buffer[0] = '\0';
  if (is_table_built(table))
    copy_text(table, code, buffer);
  else
    copy_text_from_temporary_table(code, buffer);
  // Reports only that the code was in range. To learn whether a text was found, a caller has to
  // look at whether the buffer is empty.
  return ZKERR_NO_ERROR;
}
