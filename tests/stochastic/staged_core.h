// A stochastic record over a small decomposed core in stage order, with its log lines kept,
// for the tests of the event data, explicit scenarios, chance sets and stage lookups.
#ifndef TESTS_STOCHASTIC_STAGED_CORE_H
#define TESTS_STOCHASTIC_STAGED_CORE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "stochastic/spex.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

struct StagedCore : ModelFixture {
  struct Entry {
    int row, col;
    double value;
  };
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(spex_create_stoc_data(model), 0);
    data = model->stoc_data;
    s = &data->structure;
    tree = &data->event_tree;
    data->log_user = &log;
    data->log_fn = [](StocData *, const char *text, void *user) {
      static_cast<std::vector<std::string> *>(user)->push_back(text);
    };
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 1), 0);
  }
  // Two stages: rows 0-2 and columns 0-1 in stage 0, rows 3-4 and columns 2-3 in stage 1.
  // Row r has rhs 1 + r, column c cost 1, bounds [c, 10 + c].
  void two_stages() {
    load({{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {2, 1, 4}, {3, 0, 5}, {3, 2, 6}, {4, 1, 7}, {4, 3, 8}},
         {0, 0, 0, 1, 1}, {0, 0, 1, 1}, 2);
  }
  // Three stages of one row and one column each: x0 in row 0, x0 and x1 in row 1, x1 and x2
  // in row 2.
  void three_stages() {
    load({{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {2, 1, 4}, {2, 2, 5}}, {0, 1, 2}, {0, 1, 2}, 3);
  }
  void load(const std::vector<Entry> &entries, const std::vector<int> &row_stages,
            const std::vector<int> &col_stages, int T) {
    const int m = static_cast<int>(row_stages.size());
    const int n = static_cast<int>(col_stages.size());
    std::vector<int> begins(static_cast<size_t>(n) + 1, 0), rows;
    std::vector<double> values, costs(static_cast<size_t>(n), 1), rhs, lower, upper;
    for (int c = 0; c < n; ++c) {
      for (const Entry &e : entries)
        if (e.col == c) {
          rows.push_back(e.row);
          values.push_back(e.value);
        }
      begins[c + 1] = static_cast<int>(rows.size());
      lower.push_back(c);
      upper.push_back(10 + c);
    }
    for (int r = 0; r < m; ++r) rhs.push_back(1 + r);
    const std::string types(static_cast<size_t>(m), 'L');
    ASSERT_EQ(ZKloadLPData(model, m, n, 1, 0, costs.data(), rhs.data(), types.c_str(),
                           static_cast<int>(values.size()), begins.data(), nullptr, values.data(),
                           rows.data(), lower.data(), upper.data()),
              0);
    ASSERT_EQ(spex_set_num_stages(s, T), 0);
    ASSERT_EQ(spex_load_row_stages(s, m, row_stages.data()), 0);
    ASSERT_EQ(spex_load_col_stages(s, n, col_stages.data()), 0);
    ASSERT_EQ(spex_decompose_core_matrix(s, model), 0);
  }
  bool logged(const std::string &line) const {
    for (const std::string &l : log)
      if (l == line) return true;
    return false;
  }

  StocData *data = nullptr;
  StocStructure *s = nullptr;
  EventTree *tree = nullptr;
  std::vector<std::string> log;
};

#endif
