// A calculation section moves data between a model and the caller's memory while it runs: the
// model reads its data from registered pointers, solves, and writes the solution back.
#include <gtest/gtest.h>

#include <string>

#include "callable_fixture.h"

namespace {

class CalcPointers : public CallableTest {
 protected:
  int add(void *address, long long bytes) {
    int number = 0;
    EXPECT_EQ(ZKsetPointerSizeTpo(env, address, bytes, &number), TPO_OK);
    return number;
  }
};

// X(I) >= P(I) + Q(I) at least cost: the optimum is X = P + Q. P and Q come from one pointer,
// row by row; X goes to its own pointer, and a too small pointer is refused with message 107.
TEST_F(CalcPointers, AModelReadsTheCallersMemorySolvesAndWritesBack) {
  double data[6] = {1, 10, 2, 20, 3, 30};
  double solution[3] = {-1, -1, -1};
  double small[2] = {-1, -1};
  ASSERT_EQ(add(data, sizeof data), 1);
  ASSERT_EQ(add(solution, sizeof solution), 2);
  ASSERT_EQ(add(small, sizeof small), 3);
  const std::string model =
      "MODEL:\nSETS:\nS / A B C /: P, Q, X;\nENDSETS\nMIN = @SUM( S( I): X( I));\n"
      "@FOR( S( I): X( I) >= P( I) + Q( I));\nCALC:\nP, Q = @POINTER( 1);\n@SOLVE();\n"
      "@POINTER( 2) = X;\n";
  EXPECT_EQ(run(model + "ENDCALC\nEND\nGO\nQUIT\n"), TPO_OK);
  EXPECT_TRUE(messages.empty()) << messages.front().text;
  EXPECT_NEAR(solution[0], 11.0, 1e-6);
  EXPECT_NEAR(solution[1], 22.0, 1e-6);
  EXPECT_NEAR(solution[2], 33.0, 1e-6);

  EXPECT_EQ(run(model + "@POINTER( 3) = X;\nENDCALC\nEND\nGO\nQUIT\n"), TPO_OK);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().number, 107);
  EXPECT_EQ(small[0], -1.0) << "nothing is written past the pointer's size";
}

// A set goes to a text pointer as its member names, one a line.
TEST_F(CalcPointers, ASetGoesToATextPointer) {
  char names[16] = {};
  ASSERT_EQ(add(names, sizeof names), 1);
  EXPECT_EQ(run("MODEL:\nSETS:\nS / A B C /: X;\nENDSETS\nMIN = @SUM( S( I): X( I));\nCALC:\n"
                "@POINTER( 1) = S;\nENDCALC\nEND\nGO\nQUIT\n"),
            TPO_OK);
  EXPECT_TRUE(messages.empty()) << messages.front().text;
  EXPECT_EQ(std::string(names), "A\nB\nC\n");
}

}  // namespace
