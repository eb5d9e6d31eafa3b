// The modelling-language writer: the text of a small quadratic program, bound and type lines,
// names that are no identifiers, and its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_model.h"
#include "zunka.h"

namespace {

struct QxWriteTest : ModelFixture {
  std::string written() {
    std::string path = dir.path() + "/model.tpo";
    EXPECT_EQ(ZKwriteTARPOFile(model, path.c_str()), 0);
    return mpstest::file_text(path);
  }
  zktest::TempFolder dir;
};

TEST_F(QxWriteTest, WritesASmallQuadraticProgram) {
  // min x + 4 + 0.5 (6 x y + 3 x x) subject to CAPACITY: x + 2 y <= 1e-7, an empty row, with
  // columns x free, y in [-inf, 5], z integer in [0, 1e25], w integer in [0, 1], v continuous.
  ASSERT_EQ(texttest::read_ztx(model,
                               "MIN\n x\n 0 y\n 0 z\n 0 w\n 0 v\n +4\nST\nCAPACITY) x + 2 y\n"
                               "< 1e-7\nEMPTY) < 3\nEND\nFREE x\nSLB y -1e30\nSUB y 5\n"
                               "SUB z 1e25\nGIN z\nINT w\n"),
            0);
  int rows[] = {-1, -1}, cols1[] = {0, 0}, cols2[] = {1, 0};
  double values[] = {3, 3};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, cols1, cols2, values), 0);
  EXPECT_EQ(written(),
            "model:\n[OBJ] min=\n   +1 * x\n+4\n   +0.5 * (\n   +6 * x *y\n   +3 * x *x\n  ) ;\n"
            "[CAPACITY]   +1 * x\n   +2 * y\n   < 1e-07;\n"
            "@FREE (       x);\n@BND  (-1e+20,       y,5);\n@BND  (0,       z,1e+20);\n"
            "@BND  (0,       w,1);\n@GIN (       z);\n@BIN (       w);\n\nend\n");
}

TEST_F(QxWriteTest, NamesThatAreNoIdentifiersGoUnderDefaultNames) {
  const struct {
    std::vector<const char *> cols;
    const char *first;
  } cases[] = {
      {{"LONGNAME_12", "y"}, "LONGNAME_12"},  // whole, not cut
      {{"2x", "y"}, "C0000000"},
      {{"x", "X"}, "C0000000"},  // one name in the language
      {{"a.b", "y"}, "C0000000"},
  };
  for (const auto &c : cases) {
    fresh();
    double costs[] = {1, 1}, rhs[] = {1}, vals[] = {1, 1};
    int begins[] = {0, 1, 2}, rws[] = {0, 0};
    ASSERT_EQ(ZKloadLPData(model, 1, 2, -1, 0, costs, rhs, "G", 2, begins, nullptr, vals, rws,
                           nullptr, nullptr),
              0);
    std::vector<char *> cols;
    for (const char *n : c.cols) cols.push_back(const_cast<char *>(n));
    ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             cols.data(), nullptr),
              0);
    std::string text = written();
    EXPECT_NE(text.find(std::string("[OBJ] max=\n   +1 * ") + c.first + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[R0000000]   +1 * "), std::string::npos) << text;  // unnamed row
  }
}

TEST_F(QxWriteTest, RefusesModelsItCannotWrite) {
  std::string path = dir.path() + "/x.tpo";
  EXPECT_EQ(ZKwriteTARPOFile(nullptr, path.c_str()), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteTARPOFile(model, path.c_str()), ZKERR_INFO_NOT_AVAILABLE);
  double costs[] = {1}, rhs[] = {1}, values[] = {1};
  int begins[] = {0, 1}, rows[] = {0};
  ASSERT_EQ(ZKloadLPData(model, 1, 1, 1, 0, costs, rhs, "N", 1, begins, nullptr, values, rows,
                         nullptr, nullptr),
            0);
  EXPECT_EQ(ZKwriteTARPOFile(model, nullptr), 0);
  EXPECT_EQ(ZKwriteTARPOFile(model, path.c_str()), ZKERR_BAD_CONSTRAINT_TYPE);
  EXPECT_TRUE(mpstest::file_text(path).empty());
}

}  // namespace
