// Error texts: every code of the table, the lookup rules and the table build under refusals.
#include "core/error_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

// Checks the message lookup along two paths that must agree: ZKgetErrorMessage called with a null
// environment, and error_table_message called on a table the test has built itself. One list of
// codes and texts drives the file: it supplies the expected messages, its gaps tell which codes
// have no text, and the summed lengths of its texts predict the size of the packed buffer. Tests
// that own a table create it, look codes up and then release it. The later tests call zkerr_append
// directly and use RefusingHeap to make a chosen allocation fail, so that error returns and
// cleanup are exercised too.
struct ExpectedText {
  int code;
  const char *text;
};

// Every code that has a text, with the text exactly as users see it.
const ExpectedText kExpected[] = {
    {0, "No errors."},
    {2001, "Could not allocate enough memory."},
    {2002, "Could not open file for problem I/O."},
    {2003, "There is an error in the MPS file."},
    {2004, "An invalid constraint type was found."},
    {2005, "Model data is inconsistent."},
    {2006, "Specified solver type is not known."},
    {2007, "Specified objective sense is invalid."},
    {2008, "There is an error in the MPI file."},
    {2009, "Requested information is not available."},
    {2010, "Illegal NULL pointer as argument."},
    {2011, "Specified parameter cannot be set."},
    {2012, "Specified index is out of range."},
    {2013, "Specified error-message file is not found."},
    {2014, "Specified variable is not found in the model."},
    {2015, "Internal error -- please contact ZUNKA Systems.."},
    {2016, "Iteration limit is reached before solving to completion."},
    {2017, "Time limit is reached before solving to completion."},
    {2018, "Specified model is not convex."},
    {2019, "Solver stopped because of numerical instability."},
    {2021, "Solver stopped because of no improvement in step size."},
    {2023, "User interrupt."},
    {2024, "Specified parameter is out of range."},
    {2025, "Error in input."},
    {2029, "Specified feature is not yet supported."},
    {2030, "Specified model is already loaded."},
    {2031, "Model data is not loaded."},
    {2032, "Specified index has duplicates."},
    {2033, "Instruction list is not loaded."},
    {2037, "Branch limit is reached in the Branch-and-Bound method."},
    {2038, "Model contains unsupported function for global solver."},
    {2039, "Branch limit is reached in the global solver."},
    {2040, "The specified decomposition type is invalid."},
    {2041, "The specified variable type is invalid."},
    {2042,
     "The specified value for basis status does not match to the  upper or lower bound the "
     "variable can attain."},
    {2043, "The specified basis status for a column is invalid."},
    {2044, "The given basis is invalid."},
    {2045, "The specified basis status for  a constraint's slack//surplus is invalid."},
    {2046, "The specified model is already a block of a decomposed model."},
    {2047, "The input values fall out side allowed range."},
    {2048,
     "The index vector that mark the beginning of structural columns in three (or four) vector "
     "representation of the underlying model is invalid."},
    {2049, "The specified column index is out of range for the underlying model."},
    {2050,
     "The number of nonzeroes in one or more columns specified is invalid or inconsistent with "
     "other input vectors."},
    {2051, "The error code inquired about is invalid."},
    {2052, "The specified row index is out of range for the underlying model."},
    {2053, "The total number of nonzeroes specified is invalid or inconsistent with other input."},
    {2054, "Model is not linear."},
    {2056, "Model contains user function that is not supplied."},
    {2058, "Illegal string operation."},
    {2059, "String list is already loaded."},
    {2060, "String list is not loaded."},
    {2064, "Instruction list has incorrect numbers of elements."},
    {2065, "Instruction list has a too short length."},
    {2066, "Instruction list has conflicted variable bounds."},
    {2067, "Instruction list contains syntax error."},
    {2068, "Column token is not found."},
    {2069, "Row token is not found."},
    {2070, "NAME token is not found."},
    {2301, "Core MPS file/model has an error."},
    {2302, "Time file/model has an error."},
    {2303, "Stoc file/model has an error."},
    {2304, "Core MPI file/model has an error."},
    {2305, "Stoc file associated with Core MPI file has an error."},
    {2306, "Unable to open Core file."},
    {2307, "Unable to open Time file."},
    {2308, "Unable to open Stoc file."},
    {2309, "Stochastic model/data has not been loaded yet."},
    {2310, "Stochastic parameter specified in Stoc file has not been found."},
    {2311, "Stochastic parameter specified in Time file has not been found."},
    {2312, "Specified scenario index is out of sequence."},
    {2313, "Stochastic model/data has already been loaded."},
    {2314, "Specified scenario CDF is invalid, e.g. scenario probabilities do not sum to 1.0."},
    {2315, "No stochastic parameters were found in the Core file."},
    {2316, "Number of stochastic parameters found in Core file do notmatch to that of Time file."},
    {2317, "Specified stochastic parameter index is invalid."},
    {2318, "A stochastic parameter was not expected in Time file.."},
    {2319, "Number of stochastic parameters found in Time file do notmatch to that of Stoc file."},
    {2320, "Specified stochastic parameter does not have a valid outcome value."},
    {2321, "Requested information is unavailable."},
    {2322, "Core file does not have a valid bound name tag."},
    {2323, "Core file does not have a valid objective name tag."},
    {2324, "Core file does not have a valid right-hand-side name tag."},
    {2325, "Core file does not have a valid range name tag."},
    {2326, "Stoc file does not have an expected token name."},
    {2327, "Stoc file does not have a 'ROOT' token to specify a root scenario."},
    {2328, "Node model is unbounded."},
    {2329, "Node model is infeasible."},
    {2330, "Stochastic model has too many scenarios to solve with specified solver."},
    {2331, "One or more node-models have irrecoverable numerical problems."},
    {2332, "Specified aggregation structure is not compatible with model's stage structure."},
    {2333, "Event tree is either not initialized yet or was too big to create."},
    {2334, "Specified stage index is invalid."},
    {2335, "Specified algorithm/method is invalid or not supported."},
    {2336, "Specified number of stages in Core model is invalid."},
    {2337, "Underlying model has an invalid temporal order."},
    {2338, "Number of stages specified in Time structure is invalid."},
    {2339, "Core and Time data are inconsistent."},
    {2340, "Specified stochastic structure has an invalid CDF."},
    {2341, "Specified distribution type is invalid or not supported."},
    {2342, "Scale parameter for specified distribution is out of range."},
    {2343, "Shape parameter for specified distribution is out of range."},
    {2344, "Specified probabability value is invalid."},
    {2345, "Derivative information is unavailable."},
    {2346, "Specified standard deviation is invalid."},
    {2347, "Specified value is invalid."},
    {2348, "Specified parameters are invalid for the given distribution."},
    {2349, "Iteration limit has been reached during a root finding operation."},
    {2350, "Given array is out of bounds."},
    {2351, "Limiting PDF does not exist."},
    {2352, "A random number generator is not set."},
    {2353, "Distribution function value was truncated during calculations."},
    {2354, "Stoc file has a parameter value missing."},
    {2355, "Distribution has invalid number of parameters."},
    {2357, "Core file/model is not in temporal order."},
    {2358, "Specified sample size is invalid."},
    {2359,
     "Node probability cannot be computed due to presence of continuous stochastic parameters."},
    {2360,
     "Event tree exceeds the maximum number of scenarios allowed to attempt an exact solution."},
    {2361, "Specified correlation type is invalid."},
    {2362, "Number of stages in the model is not set yet."},
    {2363, "Model already contains a sampled tree."},
    {2364, "Stochastic events are not loaded yet."},
    {2365, "Stochastic tree already initialized."},
    {2366, "Random number generator seed not initialized."},
    {2367, "All sample points in the sample has been used. Resampling may be required."},
    {2368, "Sampling is not supported for models with explicit scenarios."},
    {2369, "Sample points are not yet generated for a stochastic parameter."},
    {2370, "Sample points are already generated for a stochastic parameter."},
    {2371, "Sample sizes selected are too small."},
    {2372, "A random number generator is already set."},
    {2373,
     "Sampling is not allowed for random parameters which are part of block/joint distributions."},
    {2374, "No stochastic parameters were assigned to one of the stages."},
    {2375, "No rows were assigned to one of the stages."},
    {2376, "No columns were assigned to one of the stages."},
    {2377, "Default sample sizes per stoc.pars and stage are in conflict."},
    {2378, "Empty scenario data."},
    {2379, "A correlation structure has not been induced yet."},
    {2380, "A discrete PDF table has not been loaded."},
    {2381, "No continously distributed random parameters are found."},
    {2382, "One or more rows already belong to another chance constraint."},
    {2383, " No chance-constraints were loaded."},
};

// Both lookups are compared with the same list entry, so a text changed in the library but not in
// the list fails here with the code printed. The create call is an ASSERT because the lookups
// below would be meaningless on a table that was not built.
TEST(ErrorMessage, EveryCodeGivesItsText) {
  ErrorTable table{};
  ASSERT_EQ(error_table_create(&table), ZKERR_NO_ERROR);
  char buffer[kErrorMessageBufferSize];
  for (const ExpectedText &e : kExpected) {
    // Code 0 does have a text, but its lookup returns ZKERR_INVALID_ERRCODE instead of 0, so it
    // would fail the return checks below. It is covered together with the unknown codes in a later
    // test.
    if (e.code == 0) continue;
    EXPECT_EQ(ZKgetErrorMessage(nullptr, e.code, buffer), 0) << e.code;
    EXPECT_STREQ(buffer, e.text) << e.code;
    EXPECT_EQ(error_table_message(&table, e.code, buffer), 0) << e.code;
    EXPECT_STREQ(buffer, e.text) << e.code;
    // The comparison is strict because the terminating zero needs a byte as well. A new text as
    // long as the buffer would already be too long for callers who size theirs with
    // kErrorMessageBufferSize.
    EXPECT_LT(std::strlen(e.text), sizeof buffer) << e.code;
  }
  error_table_release(&table);
}

// A number inside the table's range that has no message is not an error: the lookup returns 0 and
// an empty string. Callers therefore have to look at the text, not just the return code, to know
// whether there is something to show.
TEST(ErrorMessage, CodesWithoutTextGiveEmptyTextAndZero) {
  std::set<int> listed;
  // The set turns the list into a quick membership test, so the loop below visits exactly the
  // numbers the list leaves out, for example 1 to 2000, 2020 and 2022. A code that gains a text in
  // the library must also be added to the list, or this test fails.
  for (const ExpectedText &e : kExpected) listed.insert(e.code);
  ErrorTable table{};
  ASSERT_EQ(error_table_create(&table), ZKERR_NO_ERROR);
  char buffer[kErrorMessageBufferSize];
  for (int code = 1; code <= 2383; ++code) {
    if (listed.count(code)) continue;
    // The buffer is refilled before each lookup, so an empty result proves that the call wrote the
    // terminator and did not just leave an earlier empty string in place.
    std::strcpy(buffer, "x");
    EXPECT_EQ(error_table_message(&table, code, buffer), 0) << code;
    EXPECT_STREQ(buffer, "") << code;
  }
  EXPECT_EQ(ZKgetErrorMessage(nullptr, 2020, buffer), 0);
  EXPECT_STREQ(buffer, "");
  error_table_release(&table);
}

// The range decides this answer, not the missing text. 2383 is the last listed code, so 2384 is
// the first number above it and is unknown, while a gap such as 2020 returns 0. Even with
// ZKERR_INVALID_ERRCODE the buffer is filled, so a caller can print it either way.
TEST(ErrorMessage, NoErrorAndUnknownCodesAnswer2051) {
  ErrorTable table{};
  ASSERT_EQ(error_table_create(&table), ZKERR_NO_ERROR);
  const struct {
    int code;
    const char *text;
  } cases[] = {{0, "No errors."},
               {-1, "Unknown error."},
               {2384, "Unknown error."},
               {5000, "Unknown error."}};
  char buffer[kErrorMessageBufferSize];
  for (const auto &c : cases) {
    EXPECT_EQ(ZKgetErrorMessage(nullptr, c.code, buffer), ZKERR_INVALID_ERRCODE) << c.code;
    EXPECT_STREQ(buffer, c.text) << c.code;
    EXPECT_EQ(error_table_message(&table, c.code, buffer), ZKERR_INVALID_ERRCODE) << c.code;
    EXPECT_STREQ(buffer, c.text) << c.code;
  }
  // 2001 is a code with a text, so the result can only come from the missing buffer. A null buffer
  // is reported as an error of its own and not as an invalid code.
  EXPECT_EQ(ZKgetErrorMessage(nullptr, 2001, nullptr), ZKERR_NULL_POINTER);
  error_table_release(&table);
}

TEST(ErrorTable, BuildPacksAllTextsIntoOneShrunkBuffer) {
  ErrorTable table{};
  ASSERT_EQ(error_table_create(&table), ZKERR_NO_ERROR);
  int32_t expected_length = 0;
  // Each text counts with its terminating zero, so "No errors." adds 10 + 1 = 11 bytes. The sum
  // equals the table's length only if each listed text is stored once and the table holds no text
  // that the list lacks.
  for (const ExpectedText &e : kExpected) expected_length += std::strlen(e.text) + 1;
  EXPECT_EQ(table.length, expected_length);
  // A finished build has given back its spare room and keeps one byte more than the texts use.
  // Compare the refused shrink in the last test, where the larger capacity remains.
  EXPECT_EQ(table.capacity, expected_length + 1);
  // The text of code 0 is packed first, so its offset is 0. That is why -1, and not 0, marks an
  // entry without a text, both for a gap such as 2020 and for the entry just past the last code.
  EXPECT_EQ(table.offsets[0], 0);
  EXPECT_EQ(table.offsets[2020], -1);
  EXPECT_EQ(table.offsets[2384], -1);
  error_table_release(&table);
  // Release also clears the pointers, so a released table no longer points at freed memory.
  EXPECT_EQ(table.texts, nullptr);
  EXPECT_EQ(table.offsets, nullptr);
}

TEST(ErrorTable, AppendGrowsTheBufferWhenFull) {
  // The offsets are deliberately left unset: only entry 7 is read later, after the first append
  // has written it.
  int32_t offsets[kErrorTableSize];
  char *texts = nullptr;
  int32_t length = 0, capacity = 0;
  ASSERT_EQ(zkerr_append(&texts, offsets, &capacity, "first", &length, 7), 0);
  // Starting from no buffer at all, "first" needs 5 + 1 = 6 bytes, and the new capacity is that
  // need plus one chunk. The chunk leaves room for later short texts without another allocation.
  EXPECT_EQ(capacity, 6 + kErrorTextChunk);
  EXPECT_EQ(length, 6);
  // Valid indices run from 0 to kErrorTableSize - 1. Both neighbours of that range are refused
  // with 2051, and the unchanged length below shows that the text was not stored either.
  EXPECT_EQ(zkerr_append(&texts, offsets, &capacity, "x", &length, kErrorTableSize), 2051);
  EXPECT_EQ(zkerr_append(&texts, offsets, &capacity, "x", &length, -1), 2051);
  EXPECT_EQ(length, 6);
  {
    RefusingHeap heap(1, true);
    capacity = 7;  // pretend full: the next append must grow and is refused
    // Six bytes are used and "second" needs seven, so 13 bytes would not fit into the 7 claimed.
    // The refused growth must leave the length and the old buffer as they were, because the caller
    // still owns that buffer and the offsets already handed out point into it.
    EXPECT_EQ(zkerr_append(&texts, offsets, &capacity, "second", &length, 8), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(length, 6);
  EXPECT_STREQ(texts + offsets[7], "first");
  std::free(texts);
}

// Every allocation of a build refused in turn: the build reports 2001 and what was built is
// released cleanly; a refused final shrink still leaves a valid table; a lookup without an
// environment then gives an empty text and 0.
TEST(ErrorTable, RefusalsDuringTheBuild) {
  // A build makes three requests here. The first two are essential, so refusing either ends the
  // build, while the third only trims the finished buffer. If the texts outgrew the first buffer,
  // an extra request would shift this numbering and the limits below would have to change.
  for (int nth = 1; nth <= 3; ++nth) {
    ErrorTable table{};
    int rc;
    {
      RefusingHeap heap(nth);
      rc = error_table_create(&table);
    }
    if (nth <= 2) {
      EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    } else {
      ASSERT_EQ(rc, ZKERR_NO_ERROR);
      // With the shrink refused, the capacity stays at the full chunk instead of length + 1, and
      // the lookup that follows shows the texts are still usable.
      EXPECT_EQ(table.capacity, kErrorTextChunk);
      char buffer[kErrorMessageBufferSize];
      EXPECT_EQ(error_table_message(&table, 2001, buffer), 0);
      EXPECT_STREQ(buffer, "Could not allocate enough memory.");
    }
    // Release runs after failed builds as well. The value-initialised table starts with null
    // pointers, so whatever a refused build did not reach is still null here.
    error_table_release(&table);
  }
  // The x shows that the lookup really writes an empty text. Since the return value is 0 too, a
  // caller cannot tell this refusal from a code that simply has no text.
  char buffer[kErrorMessageBufferSize] = "x";
  RefusingHeap heap(1, true);
  EXPECT_EQ(ZKgetErrorMessage(nullptr, 2001, buffer), 0);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
