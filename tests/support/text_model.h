// Helpers of the text model file tests: a model read from LP or .ztx text, and its data taken
// back through the queries, looked up by names.
#ifndef TESTS_SUPPORT_TEXT_MODEL_H
#define TESTS_SUPPORT_TEXT_MODEL_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zunka.h"

namespace texttest {

// The model's data by the queries.
struct Snapshot {
  int n = 0, m = 0, nz = 0, sense = 0;
  double constant = 0;
  std::vector<double> costs, rhs, values, lower, upper;
  std::vector<int> begins, lengths, rows;
  std::string row_types, col_types, title;
  std::vector<std::string> row_names, col_names;

  // Linear search in column order, so the first of two equal names wins; -1 when the name is
  // absent.
  int col(const std::string &name) const {
    for (int j = 0; j < n; ++j)
      if (col_names[j] == name) return j;
    return -1;
  }
  int row(const std::string &name) const {
    for (int i = 0; i < m; ++i)
      if (row_names[i] == name) return i;
    return -1;
  }
  // Entries of column `name` in row i: their count and their sum.
  int entries(int i, const std::string &name, double *sum = nullptr) const {
    // `name` must be a column of the model: the -1 that col() gives for an unknown name would
    // index before the start of `begins`.
    int j = col(name), count = 0;
    double total = 0;
    // The end comes from `lengths`, not from the next begin. With begins[j] = 2 and lengths[j] = 2
    // it visits k = 2 and 3. A row stored twice in the column counts twice, which is why the count
    // is returned beside the sum.
    for (int k = begins[j]; k < begins[j] + lengths[j]; ++k)
      if (rows[k] == i) {
        ++count;
        total += values[k];
      }
    if (sum) *sum = total;
    return count;
  }
};

inline Snapshot snapshot(SolverModel *model) {
  Snapshot q;
  int row_len = 0, col_len = 0;
  // The sizes must come first, as they set the length of each buffer filled below. EXPECT_EQ does
  // not stop the function, so a failed query still leads to the later ones.
  EXPECT_EQ(ZKgetDimensions(model, &q.n, &q.m, nullptr, &q.nz, nullptr, nullptr, nullptr, nullptr,
                            &col_len, &row_len, nullptr),
            0);
  size_t n = static_cast<size_t>(q.n), m = static_cast<size_t>(q.m);
  q.costs.resize(n);
  q.rhs.resize(m);
  q.row_types.resize(m);
  q.begins.resize(n + 1);
  q.lengths.resize(n);
  q.values.resize(static_cast<size_t>(q.nz));
  q.rows.resize(static_cast<size_t>(q.nz));
  q.lower.resize(n);
  q.upper.resize(n);
  q.col_types.resize(n);
  EXPECT_EQ(ZKgetLPData(model, &q.sense, &q.constant, q.costs.data(), q.rhs.data(),
                        q.row_types.data(), q.begins.data(), q.lengths.data(), q.values.data(),
                        q.rows.data(), q.lower.data(), q.upper.data()),
            0);
  EXPECT_EQ(ZKgetVarType(model, q.col_types.data()), 0);
  // These start as null pointers, so an entry the name query leaves alone becomes an empty name
  // below.
  std::vector<char *> row_ptr(m), col_ptr(n);
  std::vector<char> row_text(static_cast<size_t>(row_len) + 1),
      col_text(static_cast<size_t>(col_len) + 1), title(4096);
  EXPECT_EQ(ZKgetNameData(model, title.data(), nullptr, nullptr, nullptr, nullptr,
                          m ? row_ptr.data() : nullptr, m ? row_text.data() : nullptr,
                          n ? col_ptr.data() : nullptr, n ? col_text.data() : nullptr),
            0);
  q.title = title.data();
  // Copied into strings here because the text buffers are local and end with this function.
  for (char *p : row_ptr) q.row_names.push_back(p ? p : "");
  for (char *p : col_ptr) q.col_names.push_back(p ? p : "");
  return q;
}

// Returns the reader's code unchecked, so a test can also expect a failure.
inline int read_lp(SolverModel *model, const std::string &text) {
  return ZKreadLPStream(model, text.data(), static_cast<int>(text.size()));
}

inline int read_ztx(SolverModel *model, const std::string &text) {
  return ZKreadZUNKAStream(model, text.data(), static_cast<int>(text.size()));
}

// The line of the model's file error.
inline int error_line(SolverModel *model) {
  // Stays -1 if the query sets no line.
  int line = -1;
  char text[512] = "";
  EXPECT_EQ(ZKgetFileError(model, &line, text), 0);
  return line;
}

}  // namespace texttest

#endif
