// SparseMatrix: creation and its refusals, growth that keeps the data, compression, the
// transpose with its diagnostics, the index check and the dense print.
#include "core/sparse_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tests/support/diag_capture.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

using Entry = std::pair<int, double>;
using Vectors = std::vector<std::vector<Entry>>;

// A matrix holding the given vectors, with `spare` more entries of room.
SparseMatrix *make_matrix(const Vectors &vectors, int spare = 0) {
  int nnz = 0;
  for (const auto &v : vectors) nnz += static_cast<int>(v.size());
  const int n = static_cast<int>(vectors.size());
  // The vector capacity equals the vector count, so a test that wants to add vectors must grow the
  // matrix first. Without entries or spare room the entry capacity is 0, which still gives
  // one-entry arrays.
  SparseMatrix *m = lmatrix_create(n, n, nnz + spare);
  int pos = 0;
  for (int j = 0; j < n; ++j) {
    m->start[j] = pos;
    for (const Entry &e : vectors[j]) {
      m->index[pos] = e.first;
      m->value[pos] = e.second;
      ++pos;
    }
  }
  // Closes the last vector: vector j occupies the entries from start[j] up to, but not including,
  // start[j + 1], so n vectors need n + 1 starts.
  m->start[n] = pos;
  return m;
}

// Copies the matrix into plain vectors for comparison. A pattern has no value array, so its
// entries read as 0.0.
Vectors vectors_of(const SparseMatrix *m) {
  Vectors out(m->num_vectors);
  for (int j = 0; j < m->num_vectors; ++j) {
    for (int k = m->start[j]; k < m->start[j + 1]; ++k)
      out[j].emplace_back(m->index[k], m->value ? m->value[k] : 0.0);
  }
  return out;
}

// Frees the matrix at the end of the scope, also when an ASSERT leaves the test early. A copy
// would hold the same pointer and free it a second time, so pass f.m around, not the Freer.
struct Freer {
  SparseMatrix *m;
  ~Freer() { lmatrix_free(&m); }
};

// The three has_ flags count only where made is true; a refused creation has no record to look
// into.
struct CreateCase {
  int n, capacity, nz_capacity;
  bool made, has_start, has_index, has_value;
};

// The third argument also selects the form: 0 and above is sparse with that entry capacity, -1 a
// full dense matrix, -2 a packed triangle, and -3 a bare record. The negative number stays
// readable in nz_capacity.
TEST(SparseMatrixCreate, SizesAndForms) {
  const CreateCase cases[] = {
      {5, 4, 10, false, false, false, false},  // capacity below n
      {-1, 0, 5, false, false, false, false},  // negative count
      {3, 3, 0, true, true, true, true},       // one-entry index and value arrays
      {2, 6, 4, true, true, true, true},      {3, 3, -1, true, false, false, true},  // full dense
      {3, 3, -2, true, false, false, true},   // packed triangle
      {3, 3, -3, true, false, false, false},  // a record without arrays
  };
  for (const CreateCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << "," << c.capacity << "," << c.nz_capacity);
    SparseMatrix *m = lmatrix_create(c.n, c.capacity, c.nz_capacity);
    ASSERT_EQ(m != nullptr, c.made);
    if (!m) continue;
    EXPECT_EQ(m->num_vectors, c.n);
    EXPECT_EQ(m->vector_capacity, c.capacity);
    EXPECT_EQ(m->nz_capacity, c.nz_capacity);
    EXPECT_EQ(m->start != nullptr, c.has_start);
    EXPECT_EQ(m->index != nullptr, c.has_index);
    EXPECT_EQ(m->value != nullptr, c.has_value);
    // The starts up to and including the capacity are zero, and index and value have one zeroed
    // entry past nz_capacity. That is why capacity 0 still gives arrays.
    if (m->start) {
      for (int j = 0; j <= c.capacity; ++j) EXPECT_EQ(m->start[j], 0);
      EXPECT_EQ(m->index[c.nz_capacity], 0);
      EXPECT_EQ(m->value[c.nz_capacity], 0.0);
    }
    lmatrix_free(&m);
    EXPECT_EQ(m, nullptr);
  }
  // Freeing through a pointer that is already null is allowed.
  SparseMatrix *none = nullptr;
  lmatrix_free(&none);
}

TEST(SparseMatrixCreate, PatternHasNoValuesAndRefusesNegativeCapacity) {
  SparseMatrix *m = lmatrix_create_pattern(2, 3, 4);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->value, nullptr);
  EXPECT_NE(m->index, nullptr);
  lmatrix_free(&m);
  // Negative capacities select dense forms only in lmatrix_create; a pattern refuses them.
  EXPECT_EQ(lmatrix_create_pattern(2, 3, -1), nullptr);
  EXPECT_EQ(lmatrix_create_pattern(4, 3, 1), nullptr);
}

TEST(SparseMatrixCreate, RefusedMemoryGivesNullAndLeaksNothing) {
  // The sparse form fails at each of four requests, matching the record and its three arrays; the
  // packed form below has just the record and the values.
  for (int nth = 1; nth <= 4; ++nth) {
    RefusingHeap heap(nth);
    EXPECT_EQ(lmatrix_create(3, 3, 5), nullptr) << "request " << nth;
  }
  for (int nth = 1; nth <= 2; ++nth) {
    RefusingHeap heap(nth);
    EXPECT_EQ(lmatrix_create(4, 4, -2), nullptr) << "request " << nth;
  }
}

TEST(SparseMatrixGrow, GrowingVectorsKeepsTheData) {
  Freer f{make_matrix({{{0, 1.0}}, {{1, 2.0}, {2, 3.0}}})};
  // The capacity is already 2, so there is nothing to grow and the answer is 0. Refused memory
  // below gives 0 as well, so the return value alone does not tell the two apart.
  EXPECT_EQ(lmatrix_grow_vectors(f.m, 1), 0);
  EXPECT_EQ(lmatrix_grow_vectors(f.m, 10), 1);
  EXPECT_EQ(f.m->vector_capacity, 10);
  EXPECT_EQ(vectors_of(f.m), (Vectors{{{0, 1.0}}, {{1, 2.0}, {2, 3.0}}}));
  {
    RefusingHeap heap(1);
    EXPECT_EQ(lmatrix_grow_vectors(f.m, 20), 0);
  }
  // A refused growth leaves both the capacity and the data of the last successful one.
  EXPECT_EQ(f.m->vector_capacity, 10);
  EXPECT_EQ(vectors_of(f.m), (Vectors{{{0, 1.0}}, {{1, 2.0}, {2, 3.0}}}));
}

TEST(SparseMatrixGrow, ExtendingAddsEmptyVectorsUpToTheCapacity) {
  Freer f{make_matrix({{{0, 1.0}}, {{1, 2.0}}})};
  ASSERT_EQ(lmatrix_grow_vectors(f.m, 4), 1);
  // Extending only moves the vector count within the existing capacity of 4: 5 and -1 are refused
  // and the count stays 2.
  EXPECT_EQ(lmatrix_extend_vectors(f.m, 5), 0);
  EXPECT_EQ(lmatrix_extend_vectors(f.m, -1), 0);
  EXPECT_EQ(f.m->num_vectors, 2);
  EXPECT_EQ(lmatrix_extend_vectors(f.m, 4), 1);
  EXPECT_EQ(vectors_of(f.m), (Vectors{{{0, 1.0}}, {{1, 2.0}}, {}, {}}));
  // A smaller count is accepted too and drops the vectors behind it.
  EXPECT_EQ(lmatrix_extend_vectors(f.m, 1), 1);
  EXPECT_EQ(vectors_of(f.m), (Vectors{{{0, 1.0}}}));
}

TEST(SparseMatrixGrow, ResizingEntriesRespectsTheEntriesInUse) {
  Freer f{make_matrix({{{0, 1.0}, {1, 2.0}}, {{2, 3.0}}}, 5)};
  // Three entries are in use and five are spare, hence capacity 8. Shrinking to 2 would cut into
  // the used entries and is refused; 3 just fits.
  EXPECT_EQ(lmatrix_resize_nnz(f.m, 2), 0);
  EXPECT_EQ(f.m->nz_capacity, 8);
  EXPECT_EQ(lmatrix_resize_nnz(f.m, 3), 1);
  EXPECT_EQ(f.m->nz_capacity, 3);
  EXPECT_EQ(lmatrix_resize_nnz(f.m, 50), 1);
  EXPECT_EQ(vectors_of(f.m), (Vectors{{{0, 1.0}, {1, 2.0}}, {{2, 3.0}}}));
  {
    // The index array shrinks, the value array is refused: both still cover the capacity.
    RefusingHeap heap(2);
    // The call reports failure, yet the capacity falls from 50 to 4, because the index array has
    // already shrunk and the capacity must not exceed the smaller array.
    EXPECT_EQ(lmatrix_resize_nnz(f.m, 4), 0);
    EXPECT_EQ(f.m->nz_capacity, 4);
  }
  {
    RefusingHeap heap(1);
    // When growth is refused at its first request, nothing has changed and the capacity stays 4.
    EXPECT_EQ(lmatrix_resize_nnz(f.m, 100), 0);
    EXPECT_EQ(f.m->nz_capacity, 4);
  }
  EXPECT_EQ(vectors_of(f.m), (Vectors{{{0, 1.0}, {1, 2.0}}, {{2, 3.0}}}));
}

TEST(SparseMatrixGrow, PatternReceivesValuesAndZeroReleasesBoth) {
  SparseMatrix *m = lmatrix_create_pattern(2, 2, 3);
  // Resizing gives a pattern a value array, so it is no longer a pattern afterwards.
  EXPECT_EQ(lmatrix_resize_nnz(m, 6), 1);
  EXPECT_NE(m->value, nullptr);
  // Zero is accepted here because no entry is in use; both arrays are released and the pointers
  // set to null.
  EXPECT_EQ(lmatrix_resize_nnz(m, 0), 1);
  EXPECT_EQ(m->index, nullptr);
  EXPECT_EQ(m->value, nullptr);
  EXPECT_EQ(m->nz_capacity, 0);
  lmatrix_free(&m);
}

TEST(SparseMatrixGrow, ReservePadsEveryVectorWithZeroEntries) {
  // Vector 0 does not move; its pad held vector 1's old entry and must still read as zeros.
  Freer f{make_matrix({{{4, 1.0}}, {{5, 2.0}, {6, 3.0}}, {{7, 4.0}}})};
  // A negative count is taken as 0, so vector 1 gets no padding. The four entries grow by 2 + 0 +
  // 1 to 7, and the vectors then start at 0, 3 and 5.
  const int extra[] = {2, -3, 1};
  EXPECT_EQ(lmatrix_reserve_per_vector(f.m, extra), 1);
  EXPECT_EQ(f.m->nz_capacity, 7);
  EXPECT_EQ(vectors_of(f.m),
            (Vectors{{{4, 1.0}, {0, 0.0}, {0, 0.0}}, {{5, 2.0}, {6, 3.0}}, {{7, 4.0}, {0, 0.0}}}));
  const int none[] = {0, -1, 0};
  EXPECT_EQ(lmatrix_reserve_per_vector(f.m, none), 1);
  // With nothing to add, the call succeeds and the starts stay as they were.
  EXPECT_EQ(f.m->start[3], 7);
}

TEST(SparseMatrixGrow, RefusedReserveLeavesTheMatrixAsItWas) {
  Freer f{make_matrix({{{1, 1.0}}, {{2, 2.0}}})};
  const int extra[] = {1, 1};
  // Declared after the matrix, so creation is not affected, and it ends before the Freer releases
  // the matrix.
  RefusingHeap heap(1);
  EXPECT_EQ(lmatrix_reserve_per_vector(f.m, extra), 0);
  EXPECT_EQ(vectors_of(f.m), (Vectors{{{1, 1.0}}, {{2, 2.0}}}));
}

// Six entries become three: 2.0 in vector 0, none in vector 1, NaN and 5.0 in vector 2, so the
// starts are 0, 1, 1, 3. The four spare entries are given up as well.
TEST(SparseMatrixCompress, DropsZerosKeepsNaNAndShrinks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Freer f{make_matrix({{{0, 0.0}, {1, 2.0}}, {{2, 0.0}}, {{3, nan}, {4, 0.0}, {5, 5.0}}}, 4)};
  lmatrix_compress(f.m);
  EXPECT_EQ(f.m->nz_capacity, 3);
  ASSERT_EQ(f.m->start[3], 3);
  EXPECT_EQ(f.m->start[1], 1);
  EXPECT_EQ(f.m->start[2], 1);
  EXPECT_EQ(f.m->index[1], 3);
  // NaN differs from itself, so this result cannot be compared through vectors_of as a whole.
  EXPECT_TRUE(std::isnan(f.m->value[1]));
  EXPECT_EQ(f.m->value[2], 5.0);
}

TEST(SparseMatrixCompress, AllZerosLeaveEmptyVectorsAndNoCapacity) {
  Freer f{make_matrix({{{0, 0.0}}, {{1, 0.0}, {2, 0.0}}})};
  lmatrix_compress(f.m);
  EXPECT_EQ(vectors_of(f.m), (Vectors{{}, {}}));
  EXPECT_EQ(f.m->nz_capacity, 0);
}

// The 2 x 3 column-wise matrix [1 0 2; 0 3 4] (rows 0..1, columns 0..2).
Vectors two_by_three() {
  return {{{0, 1.0}}, {{1, 3.0}}, {{0, 2.0}, {1, 4.0}}};
}

TEST(SparseMatrixTranspose, GivesRowsInIncreasingColumnOrder) {
  Freer src{make_matrix(two_by_three())};
  // The target needs one vector per row of the source, here 2, and room for its 4 entries. Success
  // returns the target's own start array, failure null.
  Freer dst{lmatrix_create(2, 2, 4)};
  EXPECT_EQ(lmatrix_transpose(src.m, dst.m), dst.m->start);
  EXPECT_EQ(vectors_of(dst.m), (Vectors{{{0, 1.0}, {2, 2.0}}, {{1, 3.0}, {2, 4.0}}}));
  // Back again gives the original.
  Freer again{lmatrix_create(3, 3, 4)};
  // The round trip reproduces the source because its indices already increase within each vector;
  // the transpose gives them in that order.
  ASSERT_NE(lmatrix_transpose(dst.m, again.m), nullptr);
  EXPECT_EQ(vectors_of(again.m), two_by_three());
}

TEST(SparseMatrixTranspose, TooSmallTargetIsRefusedAndUntouched) {
  DiagCapture diag;
  Freer src{make_matrix(two_by_three())};
  Freer dst{lmatrix_create(2, 2, 3)};
  // Marks in the target show that the size check comes before the first write: capacity 3 is
  // compared with the 4 entries of the source, and the target stays as it was.
  dst.m->start[1] = 7;
  dst.m->index[0] = 9;
  EXPECT_EQ(lmatrix_transpose(src.m, dst.m), nullptr);
  EXPECT_EQ(diag.text(),
            "\n fatal error arow  mxnnz is to small in transpose"
            "\n mxnnz=3 adjlist[ncol]=4 \n"
            "\n ncol=3 nrow=2 \n");
  EXPECT_EQ(dst.m->start[1], 7);
  EXPECT_EQ(dst.m->index[0], 9);
  EXPECT_EQ(dst.m->num_vectors, 2);
}

// A row i may be stored as its complement -i - 1, and the transpose undoes this. Column 1 names
// row 0 twice, as 0 and as -1; the two entries are kept side by side in source order, not added
// up.
TEST(SparseMatrixTranspose, ComplementedIndexCountsAsItsRowAndComesOutPlain) {
  Freer src{make_matrix({{{-3, 5.0}}, {{0, 6.0}, {-1, 7.0}}})};  // -3 is row 2, -1 is row 0
  Freer dst{lmatrix_create(3, 3, 3)};
  ASSERT_NE(lmatrix_transpose(src.m, dst.m), nullptr);
  EXPECT_EQ(vectors_of(dst.m), (Vectors{{{1, 6.0}, {1, 7.0}}, {}, {{0, 5.0}}}));
}

TEST(SparseMatrixTranspose, IndexBeyondTheTargetIsReported) {
  DiagCapture diag;
  Freer src{make_matrix({{{1, 1.0}}, {{5, 2.0}}})};
  // Two entries fit the capacity of 2, so the size check passes and the index 5, beyond the two
  // target vectors, is what gets reported.
  Freer dst{lmatrix_create(2, 2, 2)};
  EXPECT_EQ(lmatrix_transpose(src.m, dst.m), nullptr);
  EXPECT_EQ(diag.text(), "\n fatal error in index in acol in transpose i=5 ");
}

TEST(SparseMatrixTranspose, PatternTargetGetsIndicesOnly) {
  Freer src{make_matrix(two_by_three())};
  Freer dst{lmatrix_create_pattern(2, 2, 4)};
  ASSERT_NE(lmatrix_transpose(src.m, dst.m), nullptr);
  // The zeros come from vectors_of, which reads a missing value array as 0.0.
  EXPECT_EQ(vectors_of(dst.m), (Vectors{{{0, 0.0}, {2, 0.0}}, {{1, 0.0}, {2, 0.0}}}));
}

TEST(SparseMatrixTranspose, TargetWhoseStartsCannotHoldItsVectorsIsRefused) {
  Freer src{make_matrix(two_by_three())};
  Freer dst{lmatrix_create(1, 1, 4)};
  // A capacity of 1 provides two starts, while two vectors need three. Setting the count by hand
  // builds this inconsistent record, which lmatrix_create would refuse.
  dst.m->num_vectors = 2;
  EXPECT_EQ(lmatrix_transpose(src.m, dst.m), nullptr);
}

// A complemented index is checked as the row it stands for, so -3 counts as 2: it passes limits 8
// and 5 but fails limit 2. The search follows storage order, and the message shows the index as
// stored.
TEST(SparseMatrixCheck, ReportsTheFirstIndexOutOfRange) {
  DiagCapture diag;
  Freer f{make_matrix({{{0, 1.0}, {-3, 1.0}}, {{4, 1.0}, {7, 1.0}}})};
  EXPECT_EQ(lmatrix_check_indices(f.m, 8, "acol"), 1);
  EXPECT_EQ(diag.text(), "");
  EXPECT_EQ(lmatrix_check_indices(f.m, 5, "acol"), 0);
  EXPECT_EQ(diag.text(), "\n fatal error in index in a in check_a i=7 \n check a =acol");
  // Captured text accumulates, so the first message must go before the next is compared.
  diag.clear();
  EXPECT_EQ(lmatrix_check_indices(f.m, 2, "x"), 0);
  EXPECT_EQ(diag.text(), "\n fatal error in index in a in check_a i=-3 \n check a =x");
}

// Builds the expected print: the label on its own line, then one line per row. A number takes 15
// characters with 7 decimals and a blank after it, also at the end of the row.
std::string table_text(const char *label, const std::vector<std::vector<double>> &rows) {
  std::string out = std::string(label) + "\n";
  char cell[64];
  for (const auto &row : rows) {
    for (double x : row) {
      std::snprintf(cell, sizeof cell, "%15.7f ", x);
      out += cell;
    }
    out += "\n";
  }
  return out;
}

// The entry 2 is stored once, as index 1 of vector 0, and printed at both (0,1) and (1,0); the
// diagonal entries 1 and 3 appear once.
TEST(SparseMatrixPrint, SparseFormIsShownSymmetrised) {
  DiagCapture diag;
  // Index 9 is outside the 2 x 2 table and is left out.
  Freer f{make_matrix({{{0, 1.0}, {1, 2.0}}, {{1, 3.0}, {9, 8.0}}})};
  EXPECT_EQ(lmatrix_print_dense(f.m, "A"), 0);
  EXPECT_EQ(diag.text(), table_text("A", {{1, 2}, {2, 3}}));
}

TEST(SparseMatrixPrint, DenseForms) {
  DiagCapture diag;
  SparseMatrix *full = lmatrix_create(2, 2, -1);
  // Column 0 holds 1, 2 and column 1 holds 3, 4, so the printed rows read 1 3 and 2 4.
  const double full_values[] = {1, 2, 3, 4};  // column by column
  std::copy(full_values, full_values + 4, full->value);
  EXPECT_EQ(lmatrix_print_dense(full, "full"), 0);
  EXPECT_EQ(diag.text(), table_text("full", {{1, 3}, {2, 4}}));
  lmatrix_free(&full);

  diag.clear();
  SparseMatrix *packed = lmatrix_create(3, 3, -2);
  // Upper triangle column by column: (0,0) (0,1) (1,1) (0,2) (1,2) (2,2).
  const double packed_values[] = {1, 2, 3, 4, 5, 6};
  std::copy(packed_values, packed_values + 6, packed->value);
  EXPECT_EQ(lmatrix_print_dense(packed, "packed"), 0);
  // The packed form is not mirrored: each stored column is printed as a line, padded with zeros,
  // so 2, 3 becomes the second line and 4, 5, 6 the third.
  EXPECT_EQ(diag.text(), table_text("packed", {{1, 0, 0}, {2, 3, 0}, {4, 5, 6}}));
  lmatrix_free(&packed);
}

TEST(SparseMatrixPrint, RefusedTableGives2001) {
  DiagCapture diag;
  Freer f{make_matrix({{{0, 1.0}}})};
  RefusingHeap heap(1);
  EXPECT_EQ(lmatrix_print_dense(f.m, "A"), ZKERR_OUT_OF_MEMORY);
  // Not even the label is printed, so the table's memory is requested before any output.
  EXPECT_EQ(diag.text(), "");
}

}  // namespace
