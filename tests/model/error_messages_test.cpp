// The message exports seen from an environment and a model: the environment's own table gives
// the same answers as a lookup without one, and a model reports its last file error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "model/solver_model.h"
#include "zunka.h"

namespace {

class WithEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts nonzero so that the 0 checked below must have been written by ZKcreateEnv.
    int error = -1;
    env_ = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
    ASSERT_NE(env_, nullptr);
  }
  void TearDown() override { ZKdeleteEnv(&env_); }
  SolverEnv *env_ = nullptr;
};

TEST_F(WithEnvironment, LookupsAgreeWithAndWithoutTheEnvironment) {
  // A code without a message gives 2051 but still writes a text: "No errors." for 0, "Unknown
  // error." for the others. Code 2020 is accepted with an empty text.
  const struct {
    int code, result;
    const char *text;
  } cases[] = {
      {2001, 0, "Could not allocate enough memory."},
      {2383, 0, " No chance-constraints were loaded."},
      {2020, 0, ""},
      {0, 2051, "No errors."},
      {-1, 2051, "Unknown error."},
      {2384, 2051, "Unknown error."},
      {5000, 2051, "Unknown error."},
  };
  for (const auto &c : cases) {
    char with[140], without[140];
    EXPECT_EQ(ZKgetErrorMessage(env_, c.code, with), c.result) << c.code;
    EXPECT_STREQ(with, c.text) << c.code;
    EXPECT_EQ(ZKgetErrorMessage(nullptr, c.code, without), c.result) << c.code;
    EXPECT_STREQ(without, c.text) << c.code;
  }
}

TEST_F(WithEnvironment, FileErrorOfAModel) {
  int error = -1;
  SolverModel *model = ZKcreateModel(env_, &error);
  ASSERT_NE(model, nullptr);
  int line = -1;
  char text[ZK_FILE_ERROR_TEXT_SIZE] = "x";
  EXPECT_EQ(ZKgetFileError(model, &line, text), 0);
  EXPECT_EQ(line, 0);
  EXPECT_STREQ(text, "");

  model->file_error_line = 17;
  // The text must come from malloc, as strdup gives it: the test releases it with std::free before
  // putting another in its place, and leaves the second one to the model.
  model->file_error_text = strdup(" RHS  rhs  R1  x.5");
  EXPECT_EQ(ZKgetFileError(model, &line, text), 0);
  EXPECT_EQ(line, 17);
  EXPECT_STREQ(text, " RHS  rhs  R1  x.5");

  // A stored text longer than the documented buffer is cut to fit it.
  std::free(model->file_error_text);
  model->file_error_text = strdup(std::string(600, 'L').c_str());
  EXPECT_EQ(ZKgetFileError(model, &line, text), 0);
  // The last byte of the buffer goes to the terminator, so 600 characters are cut to
  // ZK_FILE_ERROR_TEXT_SIZE - 1.
  EXPECT_EQ(std::string(text), std::string(ZK_FILE_ERROR_TEXT_SIZE - 1, 'L'));
  ZKdeleteModel(&model);
}

TEST(FileError, NullModelGivesLineZeroAndEmptyText) {
  int line = -1;
  char text[ZK_FILE_ERROR_TEXT_SIZE] = "x";
  EXPECT_EQ(ZKgetFileError(nullptr, &line, text), 0);
  EXPECT_EQ(line, 0);
  EXPECT_STREQ(text, "");
  // Unlike a null model, a null output pointer is an error.
  EXPECT_EQ(ZKgetFileError(nullptr, nullptr, text), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetFileError(nullptr, &line, nullptr), ZKERR_NULL_POINTER);
}

}  // namespace
