// The items of a data statement read from a text file: columns of names and numbers, the counts
// that fit or not, bad items and over-long lines with their line numbers.
#include "engine/language/data_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/workmem.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

struct Read {
  int32_t status;
  std::vector<std::string> names;
  std::vector<double> values;
  int32_t count;
};

// Reads the file and copies the two result blocks into vectors. A kind of 4 makes a column of
// names and 0 a column of numbers. A block number that is not positive is skipped, so a failed
// read gives empty lists.
Read read(TestEngine &e, const std::string &path, std::vector<int32_t> kinds,
          int32_t limit = kNoItemLimit) {
  const int32_t columns = static_cast<int32_t>(kinds.size());
  int32_t values = -1, names = -1, count = -1;
  Read r{};
  RDDATF(e.work, e.tpo, path.c_str(), &columns, &limit, kinds.data(), &values, &names, &count,
         &r.status);
  r.count = count;
  // A name takes 16 words, that is 64 bytes, and a number below takes 2 words, so the block sizes
  // give the counts.
  for (int32_t k = 0; names > 0 && k < static_cast<int32_t>(blkWords(e.tpo, names) / 16); ++k) {
    std::string name(blkBytes(e.work, e.tpo, names) + 64 * k, 64);
    r.names.push_back(name.substr(0, name.find(' ')));
  }
  for (int32_t k = 1; values > 0 && k <= blkWords(e.tpo, values) / 2; ++k)
    r.values.push_back(getBlkDbl(e.work, e.tpo, values, k));
  return r;
}

TEST(DataFile, ColumnsOfNamesAndNumbers) {
  TestEngine e(100000);
  zktest::TempFolder folder;
  // Commas, tabs and blanks all separate items, the empty line is skipped, and names come back in
  // upper case.
  const auto path = folder.write("cap.txt", "north, 10\r\n\r\nsouth\t-2.5e1\n  EAST +3\n");
  const Read r = read(e, path, {4, 0});
  EXPECT_EQ(r.status, kDataFileDone);
  EXPECT_EQ(r.count, 6);
  EXPECT_EQ(r.names, (std::vector<std::string>{"NORTH", "SOUTH", "EAST"}));
  EXPECT_EQ(r.values, (std::vector<double>{10.0, -25.0, 3.0}));
  EXPECT_EQ(read(e, path, {4, 0}, 6).status, kDataFileDone);
}

TEST(DataFile, Failures) {
  TestEngine e(100000);
  zktest::TempFolder folder;
  const auto five = folder.write("five.txt", "1 2 3 4 5\n");
  // Five items do not fill rows of two columns.
  EXPECT_EQ(read(e, five, {0, 0}).status, kDataFileBadCount);
  EXPECT_EQ(e.tpo->MSGINT[1], 5);
  EXPECT_EQ(read(e, five, {0}, 4).status, kDataFileTooMany);
  EXPECT_EQ(e.tpo->MSGINT[2], 4);
  // A limit is also the number required: with 6 asked for, five items are too few.
  EXPECT_EQ(read(e, five, {0}, 6).status, kDataFileBadCount);
  EXPECT_EQ(read(e, folder.file("missing.txt"), {0}).status, kDataFileCannotOpen);
  const auto bad = folder.write("bad.txt", "1 2\n3 x4\n");
  EXPECT_EQ(read(e, bad, {0}).status, kDataFileBadItem);
  EXPECT_EQ(e.tpo->MSGINT[1], 2);
  // The text of the bad item is padded with blanks.
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 3), "x4 ");
  const auto dash = folder.write("dash.txt", "A-B 1\n");
  EXPECT_EQ(read(e, dash, {4, 0}).status, kDataFileBadItem);
  // A line longer than 800 characters is refused, not cut.
  const auto wide = folder.write("wide.txt", "1\n" + std::string(801, '7') + "\n");
  EXPECT_EQ(read(e, wide, {0}).status, kDataFileReadError);
  EXPECT_EQ(e.tpo->MSGINT[1], 2);
  std::string full;
  // 400 times "7 " makes exactly 800 characters, the longest line accepted, here without a line
  // end.
  for (int32_t k = 0; k < 400; ++k) full += "7 ";
  const auto exact = folder.write("exact.txt", full);
  EXPECT_EQ(read(e, exact, {0}).count, 400);
}

}  // namespace
