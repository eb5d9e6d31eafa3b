// The column types and bounds of a .ztx round trip: every column keeps its bounds, a general
// integer column keeps its type, and an integer column with bounds [0, 1] comes back binary (the
// format has one keyword for both); a binary fixed at 0 or 1 comes back a fixed integer column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

struct Column {
  char type;
  double lower, upper;
  char type_read;  // the type the file gives back
};

// One column per kind; each is a term of the objective and of the single row.
const Column kColumns[] = {
    {'B', 0, 1, 'B'},     // binary
    {'I', 0, 1, 'B'},     // integer with the bounds of a binary
    {'I', 0, 5, 'I'},     // general integer
    {'I', -2, 3, 'I'},    // general integer with a negative lower bound
    {'B', 1, 1, 'I'},     // binary fixed at 1
    {'B', 0, 0, 'I'},     // binary fixed at 0
    {'C', 0, 1, 'C'},     // continuous with the bounds of a binary
    {'C', 0, 1e30, 'C'},  // continuous, default bounds
};
constexpr int kCount = sizeof kColumns / sizeof kColumns[0];

struct ZtxColumnTypesTest : ModelFixture {
  zktest::TempFolder dir;
};

TEST_F(ZtxColumnTypesTest, BoundsComeBackAsWrittenAndIntegerTypesAsTheFormatHasThem) {
  std::vector<double> costs(kCount, 1), lower, upper, values(kCount, 1);
  std::vector<int> begins, lengths(kCount, 1), rows(kCount, 0);
  std::string types;
  for (int j = 0; j < kCount; ++j) {
    begins.push_back(j);
    lower.push_back(kColumns[j].lower);
    upper.push_back(kColumns[j].upper);
    types += kColumns[j].type;
  }
  begins.push_back(kCount);
  const double rhs = 10;
  ASSERT_EQ(ZKloadLPData(model, 1, kCount, 1, 0.0, costs.data(), &rhs, "L", kCount, begins.data(),
                         lengths.data(), values.data(), rows.data(), lower.data(), upper.data()),
            0);
  ASSERT_EQ(ZKloadVarType(model, types.c_str()), 0);

  const std::string path = dir.path() + "/types.ztx";
  ASSERT_EQ(ZKwriteZUNKAFile(model, path.c_str()), 0);
  int error = 0;
  SolverModel *copy = ZKcreateModel(env, &error);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(ZKreadZUNKAFile(copy, path.c_str()), 0);

  int n = 0;
  ASSERT_EQ(ZKgetInfo(copy, ZK_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(n, kCount);
  std::string read_types(kCount, ' ');
  ASSERT_EQ(ZKgetVarType(copy, read_types.data()), 0);
  for (int j = 0; j < kCount; ++j) {
    char type = ' ';
    double cost = 0, lo = 0, up = 0;
    ASSERT_EQ(ZKgetLPVariableDataj(copy, j, &type, &cost, &lo, &up, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(read_types[j], kColumns[j].type_read) << "column " << j;
    EXPECT_EQ(type, kColumns[j].type_read) << "column " << j;
    EXPECT_EQ(lo, kColumns[j].lower) << "column " << j;
    EXPECT_EQ(up, kColumns[j].upper) << "column " << j;
  }
  ZKdeleteModel(&copy);
}

}  // namespace
