// Runs the C-compiled model changes of change_model_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_change_model(void);
extern "C" int c_api_add_delete(void);

TEST(CApiChangeModel, ModifiersBetweenSolvesFromC) {
  EXPECT_EQ(c_api_change_model(), 0);
}
TEST(CApiChangeModel, RowsAndColumnsAddedAndDeletedFromC) {
  EXPECT_EQ(c_api_add_delete(), 0);
}
