// Shared pieces of the instruction-list tests: one environment with one model, a model given as
// instruction lists in the form ZKloadNLPCode takes it, and a writer of affine rows in the code a
// modelling system generates (coef * x terms joined by EP_PLUS, the constant subtracted).
#ifndef TESTS_SUPPORT_NLP_FIXTURE_H
#define TESTS_SUPPORT_NLP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/solver_model.h"
#include "zunka.h"

class NlpModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    int error = 0;
    env = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override { ZKdeleteEnv(&env); }
  // Replaces the model by a new one of the same environment.
  void fresh() {
    ZKdeleteModel(&model);
    int error = -1;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  // A fresh model read from the model file `file` of tests/fixtures/global/.
  void read_global_file(const std::string &file) {
    fresh();
    ASSERT_EQ(ZKreadMPIFile(model, (std::string(ZK_TEST_FIXTURE_DIR) + "/global/" + file).c_str()),
              0);
  }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

// Appends to `code` the program of sum(coef * x) - constant; the coefficients and the constant
// go to `numbers` (their indices count from `base`, so that rows can share a global table).
inline void write_affine(std::vector<int> *code, std::vector<double> *numbers,
                         const std::vector<std::pair<double, int>> &terms, double constant,
                         int base = 0) {
  bool first = true;
  for (const auto &[coef, var] : terms) {
    code->insert(code->end(), {EP_PUSH_NUM, base + static_cast<int>(numbers->size()), EP_PUSH_VAR,
                               var, EP_MULTIPLY});
    numbers->push_back(coef);
    if (!first) code->push_back(EP_PLUS);
    first = false;
  }
  if (first) code->insert(code->end(), {EP_PUSH_NUM, -8});
  if (constant != 0.0) {
    code->insert(code->end(), {EP_PUSH_NUM, base + static_cast<int>(numbers->size()), EP_MINUS});
    numbers->push_back(constant);
  }
}

// A model as instruction lists: the objective and the constraints appended one after another.
struct CodeModel {
  int sense = 1;
  std::vector<int> code;
  std::vector<double> numbers;
  std::vector<int> obj_begin, obj_len, con_begin, con_len;
  std::string con_types;
  int num_vars = 0;
  std::string var_types;      // empty: none given
  std::vector<double> lower;  // empty: none given
  std::vector<double> upper;  // empty: none given
  std::vector<double> start;  // empty: none given

  void objective(const std::vector<int> &words) {
    obj_begin = {static_cast<int>(code.size())};
    obj_len = {static_cast<int>(words.size())};
    code.insert(code.end(), words.begin(), words.end());
  }
  void constraint(char type, const std::vector<int> &words) {
    con_begin.push_back(static_cast<int>(code.size()));
    con_len.push_back(static_cast<int>(words.size()));
    con_types.push_back(type);
    code.insert(code.end(), words.begin(), words.end());
  }
  // A row from affine terms, with its numbers appended to the model's table.
  std::vector<int> affine(const std::vector<std::pair<double, int>> &terms, double constant) {
    std::vector<int> words;
    write_affine(&words, &numbers, terms, constant);
    return words;
  }

  int load(SolverModel *model) const {
    return ZKloadNLPCode(
        model, static_cast<int>(con_len.size()), static_cast<int>(obj_len.size()), num_vars,
        static_cast<int>(numbers.size()), &sense, con_types.data(),
        var_types.empty() ? nullptr : var_types.data(), code.data(), static_cast<int>(code.size()),
        nullptr, numbers.empty() ? nullptr : numbers.data(), start.empty() ? nullptr : start.data(),
        obj_begin.data(), obj_len.data(), con_begin.data(), con_len.data(),
        lower.empty() ? nullptr : lower.data(), upper.empty() ? nullptr : upper.data());
  }
};

#endif
