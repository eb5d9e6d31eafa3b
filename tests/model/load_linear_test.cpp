// Loading linear data: the stored column-wise form, merged duplicates, the refusals (each
// leaving an empty model with its parameters), allocation failures, the column sort, variable
// types and names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "model/load_linear.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/structure_fixture.h"
#include "tests/support/test_heap.h"

namespace {

using LoadLpTest = ModelFixture;

// Takes col_len[j] entries from col_begin[j] rather than running to the next begin, so spare slots
// stay out of the result. Stored order is kept, which lets the tests tell a sorted column from an
// unsorted one.
std::vector<int> column_rows(const SolverModel *m, int j) {
  return {m->a_rows + m->col_begin[j], m->a_rows + m->col_begin[j] + m->col_len[j]};
}

// Covers the same slots as column_rows, so entry k of both results describes one matrix entry.
std::vector<double> column_values(const SolverModel *m, int j) {
  return {m->a_values + m->col_begin[j], m->a_values + m->col_begin[j] + m->col_len[j]};
}

TEST_F(LoadLpTest, StoresTheModelColumnWise) {
  ASSERT_EQ(small_lp().load(model), 0);
  // 14 is the status after a successful load; a refused load leaves 13.
  EXPECT_EQ(model->status, 14);
  EXPECT_EQ(model->num_rows, 4);
  EXPECT_EQ(model->num_cols, 4);
  EXPECT_EQ(model->num_nz, 6);
  EXPECT_EQ(model->nz_storage, 6);
  EXPECT_EQ(model->row_capacity, 4);
  EXPECT_EQ(model->col_capacity, 4);
  // Loading keeps the entries as given: column 1 still lists row 2 before row 0, so the columns
  // may not be treated as sorted until load_sort_columns has run.
  EXPECT_EQ(model->cols_sorted, 0);
  EXPECT_EQ(model->obj_const, 1.5);
  EXPECT_EQ(std::string(model->con_types, 4), "ELGN");
  EXPECT_EQ(column_rows(model, 1), (std::vector<int>{2, 0}));
  EXPECT_EQ(column_values(model, 3), (std::vector<double>{5, 0.5}));
  EXPECT_EQ(model->col_len[2], 0);
  EXPECT_EQ(model->upper[1], 1e30);
  EXPECT_EQ(model->lower[1], -1e30);
}

TEST_F(LoadLpTest, DuplicateEntriesOfARowAreSummedIntoTheFirst) {
  LpData lp;
  lp.m = 5;
  lp.n = 2;
  lp.costs = {0, 0};
  lp.rhs = {0, 0, 0, 0, 0};
  lp.types = "LLLLL";
  lp.begins = {0, 4, 5};
  // Column 0 holds rows 3, 1, 3, 1 with values 2, 1, 5, 1. Row 3 becomes 2 + 5 = 7 and row 1
  // becomes 1 + 1 = 2, each in the slot where the row first appeared.
  lp.rows = {3, 1, 3, 1, 4};
  lp.values = {2, 1, 5, 1, 9};
  ASSERT_EQ(lp.load(model), 0);
  EXPECT_EQ(column_rows(model, 0), (std::vector<int>{3, 1}));
  EXPECT_EQ(column_values(model, 0), (std::vector<double>{7, 2}));
  EXPECT_EQ(model->num_nz, 3);
  // Merging lowers the entry count from 5 to 3 but moves no column: column 1 still begins at 4,
  // and slots 2 and 3 turn into spare room of column 0.
  EXPECT_EQ(model->nz_storage, 5);
  EXPECT_EQ(model->col_begin[1], 4);
  EXPECT_EQ(column_rows(model, 1), (std::vector<int>{4}));
}

TEST_F(LoadLpTest, LengthsLeaveSpareRoomBetweenColumns) {
  LpData lp;
  lp.m = 3;
  lp.n = 2;
  lp.costs = {0, 0};
  lp.rhs = {0, 0, 0};
  lp.types = "EEE";
  lp.begins = {0, 4, 6};
  // Column 0 uses slots 0 and 1 of its four, column 1 uses slot 4 of its two. The 9s in the
  // remaining slots are no valid rows, yet the load succeeds because entries beyond a column's
  // length are not checked.
  lp.lengths = {2, 1};
  lp.rows = {0, 2, 9, 9, 1, 9};
  lp.values = {1, 2, 0, 0, 3, 0};
  // With lengths given, nnz has to equal their sum, 2 + 1 = 3. The later load with 4 is refused
  // for that reason, and it needs a fresh model because a loaded one refuses any further load.
  lp.nnz = 3;
  ASSERT_EQ(lp.load(model), 0);
  EXPECT_EQ(model->nz_storage, 6);
  EXPECT_EQ(model->num_nz, 3);
  EXPECT_EQ(column_rows(model, 1), (std::vector<int>{1}));

  int error = 0;
  SolverModel *other = ZKcreateModel(env, &error);
  lp.nnz = 4;
  EXPECT_EQ(lp.load(other), ZKERR_BAD_TOTAL_NONZEROS);
}

TEST_F(LoadLpTest, BoundsAreClampedAndDefaulted) {
  LpData lp = small_lp();
  lp.lower = {-1e40, 0, 0, 0};
  lp.upper = {1e40, 5, 5, 5};
  ASSERT_EQ(lp.load(model), 0);
  EXPECT_EQ(model->lower[0], -1e30);
  EXPECT_EQ(model->upper[0], 1e30);

  int error = 0;
  SolverModel *other = ZKcreateModel(env, &error);
  // Empty bound vectors stand for bounds not given: lower becomes 0 and upper becomes the infinity
  // 1e30.
  lp.lower.clear();
  lp.upper.clear();
  ASSERT_EQ(lp.load(other), 0);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(other->lower[j], 0.0);
    EXPECT_EQ(other->upper[j], 1e30);
  }
}

TEST_F(LoadLpTest, ModelsWithoutRowsOrColumnsLoad) {
  LpData no_rows;
  no_rows.n = 2;
  no_rows.costs = {1, 2};
  // The begins have n + 1 entries even when all columns are empty.
  no_rows.begins = {0, 0, 0};
  ASSERT_EQ(no_rows.load(model), 0);
  EXPECT_EQ(model->num_rows, 0);
  EXPECT_EQ(model->status, 14);

  int error = 0;
  SolverModel *other = ZKcreateModel(env, &error);
  LpData no_cols;
  no_cols.m = 1;
  no_cols.rhs = {3};
  no_cols.types = "G";
  ASSERT_EQ(no_cols.load(other), 0);
  // Room is kept for one column although there are none, so capacity and column count differ here.
  EXPECT_EQ(other->col_capacity, 1);
  EXPECT_EQ(other->num_cols, 0);
}

TEST_F(LoadLpTest, ASecondLoadIsRefusedAndKeepsTheFirst) {
  ASSERT_EQ(small_lp().load(model), 0);
  LpData lp = small_lp();
  // The costs differ from the first load, so an overwritten objective would show 9 instead of 1.
  lp.costs = {9, 9, 9, 9};
  EXPECT_EQ(lp.load(model), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(model->obj_coef[0], 1.0);
  EXPECT_EQ(model->status, 14);
}

// One way to make a valid LP invalid: spoil edits a fresh small_lp(), and code is the error the
// load must then return. The text in what labels a failed check.
struct RefusalCase {
  const char *what;
  void (*spoil)(LpData &);
  int code;
};

// Shared by the copying load and the handing-over load, so both must give the same code for the
// same fault. An entry added here is run through both.
const RefusalCase kRefusals[] = {
    {"sense 0", [](LpData &lp) { lp.sense = 0; }, ZKERR_BAD_OBJECTIVE_SENSE},
    {"costs missing", [](LpData &lp) { lp.costs.clear(); }, ZKERR_NULL_POINTER},
    {"types missing", [](LpData &lp) { lp.types.clear(); }, ZKERR_NULL_POINTER},
    {"rows missing", [](LpData &lp) { lp.rows.clear(); }, ZKERR_NULL_POINTER},
    {"negative m", [](LpData &lp) { lp.m = -1; }, ZKERR_INDEX_OUT_OF_RANGE},
    {"row type R", [](LpData &lp) { lp.types = "ELRN"; }, ZKERR_BAD_CONSTRAINT_TYPE},
    {"row index m", [](LpData &lp) { lp.rows[5] = 4; }, ZKERR_INDEX_OUT_OF_RANGE},
    {"row index -1", [](LpData &lp) { lp.rows[0] = -1; }, ZKERR_INDEX_OUT_OF_RANGE},
    {"begins[n] below nnz", [](LpData &lp) { lp.nnz = 7; }, ZKERR_BAD_TOTAL_NONZEROS},
    {"lengths short of nnz",
     [](LpData &lp) {
       // The lengths add up to 5 while the LP has 6 entries.
       lp.lengths = {2, 2, 0, 1};
     },
     ZKERR_BAD_TOTAL_NONZEROS},
    {"length above room",
     [](LpData &lp) {
       // The sum is still 6, so the total cannot reveal the fault: column 0 claims 3 entries but
       // has 2 slots.
       lp.lengths = {3, 1, 0, 2};
     },
     ZKERR_BAD_COLUMN_LENGTHS},
    {"negative length",
     [](LpData &lp) {
       // The sum is 5 and would also miss the total, yet the length error is expected, so a bad
       // length takes precedence over a bad total.
       lp.lengths = {2, 2, -1, 2};
     },
     ZKERR_BAD_COLUMN_LENGTHS},
    {"decreasing begins",
     [](LpData &lp) {
       // Column 1 would run from 4 back to 2. The last begin is still 6, so looking at the end
       // alone would not find it.
       lp.begins = {0, 4, 2, 4, 6};
     },
     ZKERR_BAD_COLUMN_BEGINS},
    {"negative first begin",
     [](LpData &lp) {
       // The begins never decrease, so the sign of the first one needs its own check.
       lp.begins = {-2, 2, 4, 4, 6};
     },
     ZKERR_BAD_COLUMN_BEGINS},
};

TEST_F(LoadLpTest, RefusalsLeaveAnEmptyModelWithItsParameters) {
  for (const RefusalCase &c : kRefusals) {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    // Parameters are set before the load so that a cleanup which resets more than the model data
    // is noticed below.
    EXPECT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_LP_PRINTLEVEL, 3), 0);
    EXPECT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_SOLVER_TIMLMT, 42), 0);
    LpData lp = small_lp();
    c.spoil(lp);
    EXPECT_EQ(lp.load(m), c.code) << c.what;
    EXPECT_EQ(m->status, 13) << c.what;
    EXPECT_EQ(m->num_rows, 0) << c.what;
    EXPECT_EQ(m->num_cols, 0) << c.what;
    EXPECT_EQ(m->a_values, nullptr) << c.what;
    EXPECT_EQ(m->lp_params->lp_printlevel, 3) << c.what;
    EXPECT_EQ(*m->time_limit, 42) << c.what;
    // A refusal must not leave the model counted as loaded, or this good load would be turned
    // away.
    EXPECT_EQ(small_lp().load(m), 0) << c.what << ": the model takes a new load";
  }
}

TEST_F(LoadLpTest, SpareSlotsWithoutEntryArraysLoadAsEmptyColumns) {
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.costs = {1, 2};
  lp.rhs = {0};
  lp.types = "L";
  // Three slots exist but both lengths are 0, so no entry is ever needed and the missing row and
  // value arrays are accepted. The "rows missing" refusal differs in having entries to read.
  lp.begins = {0, 2, 3};
  lp.lengths = {0, 0};
  lp.nnz = 0;
  ASSERT_EQ(lp.load(model), 0);
  EXPECT_EQ(model->nz_storage, 3);
  EXPECT_EQ(model->num_nz, 0);
  EXPECT_EQ(model->col_len[1], 0);
}

// The arrays of an LpData in heap blocks, as a file reader hands them to the model; whatever
// the model did not take is freed at the end.
class HandedArrays {
 public:
  // Vectors cannot give up their storage, so each one is copied into a malloc block that can
  // change owner. Converting the types to a vector of char leaves out the string's terminator, so
  // that block holds exactly one byte per row.
  explicit HandedArrays(const LpData &lp)
      : costs_(copy(lp.costs)),
        rhs_(copy(lp.rhs)),
        types_(copy(std::vector<char>(lp.types.begin(), lp.types.end()))),
        lower_(copy(lp.lower)),
        upper_(copy(lp.upper)),
        begins_(copy(lp.begins)),
        lengths_(copy(lp.lengths)),
        rows_(copy(lp.rows)),
        values_(copy(lp.values)) {}
  // Blocks the model took are null by now, and free does nothing with null, so each block is freed
  // once by whoever owns it.
  ~HandedArrays() {
    std::free(costs_);
    std::free(rhs_);
    std::free(types_);
    std::free(lower_);
    std::free(upper_);
    std::free(begins_);
    std::free(lengths_);
    std::free(rows_);
    std::free(values_);
  }
  // A copy would hold the same pointers and free the blocks a second time.
  HandedArrays(const HandedArrays &) = delete;
  HandedArrays &operator=(const HandedArrays &) = delete;

  // The addresses of the members are passed so that the load can null each pointer it takes. The
  // sizes come from lp, so it must be the LpData this object was built from. A negative nnz means
  // the number of values.
  int load(SolverModel *model, const LpData &lp) {
    return load_lp_handing_over(model, lp.m, lp.n, lp.sense, lp.constant,
                                lp.nnz < 0 ? static_cast<int>(lp.values.size()) : lp.nnz,
                                LpVectorHandover{&costs_, &rhs_, &types_, &lower_, &upper_},
                                LpMatrixHandover{&begins_, &lengths_, &rows_, &values_});
  }
  // An array that was not given is null from the start, so true means that nothing is left to free
  // here, not that all nine arrays existed.
  bool taken() const {
    return !costs_ && !rhs_ && !types_ && !lower_ && !upper_ && !begins_ && !lengths_ && !rows_ &&
           !values_;
  }

 private:
  // An empty vector yields null, which the load reads as an array not given. The bytes are copied
  // with memcpy, so T must be a plain type such as the numbers and characters used here.
  template <typename T>
  static T *copy(const std::vector<T> &from) {
    if (from.empty()) return nullptr;
    T *block = static_cast<T *>(std::malloc(from.size() * sizeof(T)));
    std::memcpy(block, from.data(), from.size() * sizeof(T));
    return block;
  }

  double *costs_;
  double *rhs_;
  char *types_;
  double *lower_;
  double *upper_;
  int32_t *begins_;
  int32_t *lengths_;
  int32_t *rows_;
  double *values_;
};

// Copies count entries regardless of how many are in use, so spare room can be compared too; count
// must stay within the array's allocation.
template <typename T>
std::vector<T> first(const T *array, int count) {
  return {array, array + count};
}

struct HandoverCase {
  const char *what;
  LpData (*make)();
};

// Duplicates merged and spare room kept, bounds not given; bounds beyond the infinity; no rows;
// no columns.
const HandoverCase kHandovers[] = {
    {"duplicates and spare room",
     [] {
       LpData lp;
       lp.m = 5;
       lp.n = 3;
       lp.costs = {1, 2, 3};
       lp.rhs = {0, 1, 2, 3, 4};
       lp.types = "LGENL";
       // Column 0 fills its four slots and merges to rows 3 and 1 with values 7 and 2. Column 1
       // uses two of three slots, column 2 none of two. The nnz of 6 counts the entries before
       // merging; 4 remain.
       lp.begins = {0, 4, 7, 9};
       lp.lengths = {4, 2, 0};
       lp.rows = {3, 1, 3, 1, 4, 0, 9, 9, 9};
       lp.values = {2, 1, 5, 1, 9, 8, 0, 0, 0};
       lp.nnz = 6;
       return lp;
     }},
    {"bounds beyond the infinity",
     [] {
       LpData lp = small_lp();
       lp.lower[0] = -1e40;
       lp.upper[0] = 1e40;
       return lp;
     }},
    {"no rows",
     [] {
       LpData lp;
       lp.n = 2;
       lp.costs = {1, 2};
       lp.begins = {0, 0, 0};
       // Upper bounds are given and lower ones are not, so a single load has to keep one array and
       // build the other.
       lp.upper = {3, 4};
       return lp;
     }},
    {"no columns",
     [] {
       // Costs, begins and entries stay empty, so most of the handed pointers are null and the
       // model has to provide those arrays itself.
       LpData lp;
       lp.m = 1;
       lp.rhs = {3};
       lp.types = "G";
       return lp;
     }},
};

// A model loaded from handed-over arrays is the model a copying load makes, to the spare room of
// every array: duplicates merged, spare room kept, bounds clamped or defaulted.
TEST_F(LoadLpTest, HandedOverArraysLoadAsCopiedOnes) {
  for (const HandoverCase &c : kHandovers) {
    const LpData lp = c.make();
    int error = 0;
    SolverModel *copied = ZKcreateModel(env, &error);
    SolverModel *handed = ZKcreateModel(env, &error);
    // The copying load serves as the reference for all comparisons below.
    ASSERT_EQ(lp.load(copied), 0) << c.what;
    HandedArrays arrays(lp);
    ASSERT_EQ(arrays.load(handed, lp), 0) << c.what;
    EXPECT_TRUE(arrays.taken()) << c.what;
    ASSERT_EQ(handed->col_capacity, copied->col_capacity) << c.what;
    ASSERT_EQ(handed->nz_storage, copied->nz_storage) << c.what;
    // The capacity is used instead of the column count: without columns it is 1, and that spare
    // entry must match as well.
    const int columns = copied->col_capacity;
    // One entry past the last row is read, so both loads have to allocate and fill it alike.
    const int rows = lp.m + 1;
    EXPECT_EQ(handed->num_nz, copied->num_nz) << c.what;
    EXPECT_EQ(first(handed->obj_coef, columns), first(copied->obj_coef, columns)) << c.what;
    EXPECT_EQ(first(handed->rhs, rows), first(copied->rhs, rows)) << c.what;
    EXPECT_EQ(first(handed->con_types, rows), first(copied->con_types, rows)) << c.what;
    EXPECT_EQ(first(handed->lower, columns), first(copied->lower, columns)) << c.what;
    EXPECT_EQ(first(handed->upper, columns), first(copied->upper, columns)) << c.what;
    EXPECT_EQ(first(handed->col_begin, columns + 1), first(copied->col_begin, columns + 1))
        << c.what;
    // Entries are compared within each column's length; what remains in spare matrix slots is not
    // looked at.
    for (int j = 0; j < lp.n; ++j) {
      EXPECT_EQ(column_rows(handed, j), column_rows(copied, j)) << c.what << " " << j;
      EXPECT_EQ(column_values(handed, j), column_values(copied, j)) << c.what << " " << j;
    }
  }
}

// Every refusal leaves an empty model; the arrays stay with the caller until the model took them
// (a refusal of the sizes or the sense comes before), and the model frees them after that.
TEST_F(LoadLpTest, RefusalsOfAHandedOverMatrixLeaveNothingBehind) {
  for (const RefusalCase &c : kRefusals) {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    LpData lp = small_lp();
    c.spoil(lp);
    // Goes out of scope at the end of each round and frees what is still here. A block freed by
    // the model without its pointer being nulled would be freed twice at that point.
    HandedArrays arrays(lp);
    EXPECT_EQ(arrays.load(m, lp), c.code) << c.what;
    EXPECT_EQ(m->num_cols, 0) << c.what;
    EXPECT_EQ(m->a_values, nullptr) << c.what;
    EXPECT_EQ(m->col_begin, nullptr) << c.what;
  }
  // Runs until a load meets no refused allocation. A new model and new blocks are needed each
  // round, since a failed load may already have taken some of them.
  for (int nth = 1;; ++nth) {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    LpData lp = small_lp();
    HandedArrays arrays(lp);
    int rc;
    {
      // The blocks are made before this, so the refusal falls on the load and not on the setup.
      RefusingHeap heap(nth);
      rc = arrays.load(m, lp);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    EXPECT_EQ(m->num_cols, 0) << nth;
    ASSERT_LT(nth, 100);
  }
}

TEST_F(LoadLpTest, AllocationFailuresLeaveAnEmptyModel) {
  // Each round lets the load get one allocation further before it fails, so the cleanup is tried
  // from every stage. The first success ends the loop, and the limit of 100 stops one that never
  // succeeds.
  for (int nth = 1;; ++nth) {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    ASSERT_NE(m, nullptr);
    int rc;
    {
      RefusingHeap heap(nth);
      rc = small_lp().load(m);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    EXPECT_EQ(m->status, 13) << nth;
    EXPECT_EQ(m->num_cols, 0) << nth;
    ASSERT_LT(nth, 100);
  }
}

TEST_F(LoadLpTest, SortPutsEveryColumnInRowOrderInItsOwnSlots) {
  LpData lp;
  lp.m = 8;
  lp.n = 2;
  lp.costs = {0, 0};
  lp.rhs.assign(8, 0);
  lp.types = "LLLLLLLL";
  // Column 0 owns slots 0 to 4 but uses three. Sorting turns rows 7, 2, 5 into 2, 5, 7 and carries
  // the values 70, 20, 50 along. Had the zeros in the spare slots been sorted in, row 0 would come
  // first.
  lp.begins = {0, 5, 7};
  lp.lengths = {3, 2};
  lp.rows = {7, 2, 5, 0, 0, 6, 1};
  lp.values = {70, 20, 50, 0, 0, 61, 11};
  lp.nnz = 5;
  ASSERT_EQ(lp.load(model), 0);
  ASSERT_EQ(load_sort_columns(model), 0);
  EXPECT_EQ(column_rows(model, 0), (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(column_values(model, 0), (std::vector<double>{20, 50, 70}));
  EXPECT_EQ(column_rows(model, 1), (std::vector<int>{1, 6}));
  EXPECT_EQ(column_values(model, 1), (std::vector<double>{11, 61}));
  EXPECT_EQ(model->col_begin[1], 5);
  EXPECT_EQ(model->cols_sorted, 1);
  // Reordering the entries also leaves the cut pool marked as out of sync.
  EXPECT_EQ(model->cut_pool_in_sync, 0);
}

TEST_F(LoadLpTest, SortRefusedForLackOfMemoryChangesNothing) {
  ASSERT_EQ(small_lp().load(model), 0);
  {
    // The first allocation succeeds and the second is refused. The sort must have all its memory
    // before it moves an entry: column 1 is stored as 2, 0, so a partly done sort would show.
    RefusingHeap heap(2);
    EXPECT_EQ(load_sort_columns(model), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(model->cols_sorted, 0);
  EXPECT_EQ(column_rows(model, 1), (std::vector<int>{2, 0}));
}

TEST_F(LoadLpTest, BinaryTypeClipsBoundsToZeroOne) {
  LpData lp = small_lp();
  lp.lower = {-5, 0, 0, 0};
  lp.upper = {3, 9, 9, 9};
  ASSERT_EQ(lp.load(model), 0);
  // Column 0 is binary, so [-5, 3] is cut to [0, 1]. Column 1 is continuous and keeps its upper
  // bound of 9.
  ASSERT_EQ(ZKloadVarType(model, "BCIC"), 0);
  EXPECT_EQ(model->lower[0], 0.0);
  EXPECT_EQ(model->upper[0], 1.0);
  EXPECT_EQ(model->upper[1], 9.0);
  EXPECT_EQ(std::string(model->var_types, 4), "BCIC");
  // A null type string removes the types again.
  ASSERT_EQ(ZKloadVarType(model, nullptr), 0);
  EXPECT_EQ(model->var_types, nullptr);
}

TEST_F(LoadLpTest, RefusedTypesChangeNoBoundAndLeaveNoTypes) {
  LpData lp = small_lp();
  lp.lower = {-5, 2, 0, 0};
  lp.upper = {3, 3, 9, 9};
  ASSERT_EQ(lp.load(model), 0);
  // Types and a MIP solution are put in place first, so that the refused call can be seen to drop
  // both.
  ASSERT_EQ(ZKloadVarType(model, "IIII"), 0);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  // Column 0 could be clipped to [0, 1], but column 1 has bounds [2, 3], which share no point with
  // [0, 1]. Column 0 keeps -5 and 3, so all columns must be checked before any bound is changed.
  EXPECT_EQ(ZKloadVarType(model, "BBCC"), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(model->var_types, nullptr);
  EXPECT_EQ(model->mip_solution, nullptr);
  EXPECT_EQ(model->lower[0], -5.0);
  EXPECT_EQ(model->upper[0], 3.0);
  EXPECT_EQ(ZKloadVarType(model, "CCXC"), ZKERR_BAD_VARIABLE_TYPE);
  EXPECT_EQ(ZKloadVarType(nullptr, "C"), ZKERR_NULL_POINTER);
}

TEST_F(LoadLpTest, NamesReplaceOnlyWhatIsGiven) {
  ASSERT_EQ(small_lp().load(model), 0);
  char r0[] = "r0", r1[] = "r1", r2[] = "row2", r3[] = "r3";
  char *rows[] = {r0, r1, r2, r3};
  // An empty name is valid and still takes one byte for its terminator.
  char a[] = "a", b[] = "bb", c[] = "", d[] = "d";
  char *cols[] = {a, b, c, d};
  ASSERT_EQ(ZKloadNameData(model, "T", "obj", nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
  EXPECT_STREQ(model->title, "T");
  EXPECT_EQ(model->rhs_name, nullptr);
  EXPECT_STREQ(model->conname_text + model->conname_offsets[2], "row2");
  EXPECT_STREQ(model->varname_text + model->varname_offsets[3], "d");
  // Each name counts with its terminator: 3 + 3 + 5 + 3 = 14 for the rows and 2 + 3 + 1 + 2 = 8
  // for the columns.
  EXPECT_EQ(model->conname_capacity, 14);
  EXPECT_EQ(model->varname_capacity, 8);

  ASSERT_EQ(
      ZKloadNameData(model, "Other", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      0);
  EXPECT_STREQ(model->title, "Other");
  EXPECT_STREQ(model->obj_name, "obj");
  EXPECT_STREQ(model->conname_text + model->conname_offsets[2], "row2");

  char s0[] = "s0", s1[] = "s1", s2[] = "s2", s3[] = "s3";
  char *second[] = {s0, s1, s2, s3};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, second, nullptr, nullptr),
      0);
  EXPECT_STREQ(model->conname_text + model->conname_offsets[3], "s3");
  // The new names need 4 * 3 = 12 bytes; the capacity stays at 14 instead of shrinking.
  EXPECT_EQ(model->conname_capacity, 14);
}

// Names in one heap block, one after another, as a file reader keeps them; `order` lists the
// name each entry points at. What the model did not take is freed at the end.
class NameBlock {
 public:
  // Offsets are collected first because text may move while it grows; pointers are formed once the
  // final block exists. The names "a", "bb", "", "d" start at 0, 2, 5 and 6. An order may permute
  // or repeat names, which gives entries that do not follow the block.
  NameBlock(const std::vector<std::string> &names, const std::vector<int> &order) {
    std::string text;
    std::vector<size_t> at;
    for (const std::string &name : names) {
      at.push_back(text.size());
      text += name;
      text += '\0';
    }
    text_ = static_cast<char *>(std::malloc(text.size()));
    std::memcpy(text_, text.data(), text.size());
    for (int k : order) names_.push_back(text_ + at[k]);
  }
  // The pointer is null if the model took the block, and nothing is freed then.
  ~NameBlock() { std::free(text_); }
  NameBlock(const NameBlock &) = delete;
  NameBlock &operator=(const NameBlock &) = delete;
  // Returns the address of the pointer so that the loader can null it when it takes the block.
  char **text() { return &text_; }
  char **names() { return names_.data(); }

 private:
  char *text_;
  std::vector<char *> names_;
};

// A block that holds the names in order becomes the model's name text; any other is copied and
// stays with the loader. Either way the model holds the names and the room a copy gives them.
TEST_F(LoadLpTest, HandedOverNameTextIsTakenWhenItHoldsTheNamesInOrder) {
  const std::vector<std::string> rows = {"r0", "r1", "row2", "r3"};
  const std::vector<std::string> cols = {"a", "bb", "", "d"};
  // Row and column blocks are decided separately, so each case can have one taken and the other
  // copied. With a column name repeated, the entries read "a", "bb", "bb", "d" and skip the empty
  // name, which the block's own layout cannot represent.
  const struct {
    const char *what;
    std::vector<int> row_order, col_order;
    bool rows_taken, cols_taken;
  } cases[] = {
      {"in order", {0, 1, 2, 3}, {0, 1, 2, 3}, true, true},
      {"rows out of order", {0, 2, 1, 3}, {0, 1, 2, 3}, false, true},
      {"a column name twice", {0, 1, 2, 3}, {0, 1, 1, 3}, true, false},
  };
  for (const auto &c : cases) {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    ASSERT_EQ(small_lp().load(m), 0);
    NameBlock row_block(rows, c.row_order);
    NameBlock col_block(cols, c.col_order);
    const char *const singles[5] = {"T", nullptr, nullptr, nullptr, nullptr};
    NameTextHandover texts;
    texts.row_text = row_block.text();
    texts.col_text = col_block.text();
    ASSERT_EQ(load_name_data_handing_over(m, singles, row_block.names(), col_block.names(), nullptr,
                                          texts),
              0)
        << c.what;
    // A nulled pointer is the sign that the block changed owner.
    EXPECT_EQ(*row_block.text() == nullptr, c.rows_taken) << c.what;
    EXPECT_EQ(*col_block.text() == nullptr, c.cols_taken) << c.what;
    EXPECT_STREQ(m->title, "T") << c.what;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(m->conname_text + m->conname_offsets[i], rows[c.row_order[i]]) << c.what << i;
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(m->varname_text + m->varname_offsets[j], cols[c.col_order[j]]) << c.what << j;
    EXPECT_EQ(m->conname_capacity, 14) << c.what;
    // One byte beyond the capacity must be readable and zero. The handed block is exactly 14 bytes
    // long, so a block that is taken has to be enlarged first.
    EXPECT_EQ(m->conname_text[14], '\0') << c.what;
    int col_bytes = 0;
    // Counted from the order and not from the block: the repeated name gives 2 + 3 + 3 + 2 = 10
    // bytes, the plain order 8.
    for (int k : c.col_order) col_bytes += static_cast<int>(cols[k].size()) + 1;
    EXPECT_EQ(m->varname_capacity, col_bytes) << c.what;
    ASSERT_EQ(ZKdeleteModel(&m), 0);
  }
}

TEST_F(LoadLpTest, NamesWithANullEntryAreRefusedBeforeAnyChange) {
  ASSERT_EQ(small_lp().load(model), 0);
  // One cone is loaded so that the cone name array has an entry to be read.
  ASSERT_EQ(Cones().add('Q', {0}).load(model), 0);
  char r0[] = "r0", a[] = "a";
  char *rows[] = {r0, r0, nullptr, r0};
  char *cols[] = {a, a, a, nullptr};
  char *cones[] = {nullptr};
  const struct {
    char **rows, **cols, **cones;
  } cases[] = {{rows, nullptr, nullptr}, {nullptr, cols, nullptr}, {nullptr, nullptr, cones}};
  // The null stands in a different array each time, and for rows and columns after valid names.
  // The title is still unset afterwards, so all three arrays are checked before anything is
  // stored.
  for (const auto &c : cases) {
    EXPECT_EQ(
        ZKloadNameData(model, "T", nullptr, nullptr, nullptr, nullptr, c.rows, c.cols, c.cones),
        ZKERR_NULL_POINTER);
    EXPECT_EQ(model->title, nullptr);
    EXPECT_EQ(model->conname_text, nullptr);
    EXPECT_EQ(model->varname_text, nullptr);
    EXPECT_EQ(model->conename_text, nullptr);
  }
}

TEST_F(LoadLpTest, NamesBeforeTheDataKeepOnlyTheSingleNames) {
  char r0[] = "r0";
  char *rows[] = {r0};
  // The model has no rows, columns or cones yet, so the three arrays have nothing to name and are
  // ignored without an error.
  ASSERT_EQ(ZKloadNameData(model, "T", nullptr, "rhs", nullptr, nullptr, rows, rows, rows), 0);
  EXPECT_STREQ(model->rhs_name, "rhs");
  EXPECT_EQ(model->conname_text, nullptr);
  EXPECT_EQ(model->varname_text, nullptr);
  EXPECT_EQ(
      ZKloadNameData(nullptr, "T", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      ZKERR_NULL_POINTER);
}

}  // namespace
