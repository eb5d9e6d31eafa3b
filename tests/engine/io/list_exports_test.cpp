// The host's graph exports: length, values and names of the elements of an attribute or of the
// rows of a row family, with the zero-tolerance selection and buffers that are too small.
#include "engine/io/list_exports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/solution_values.h"
#include "tests/engine/small_model.h"

namespace {

// Names returned by a names routine: count NUL-terminated texts.
std::vector<std::string> splitNames(const std::string &buffer, int32_t count) {
  // Each name ends at its NUL and the next begins right behind it. This needs count complete
  // names, so the callers split only after status 0.
  std::vector<std::string> out;
  size_t at = 0;
  for (int32_t n = 0; n < count; ++n) {
    const size_t end = buffer.find('\0', at);
    out.push_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

class GraphExports : public SolvedModel {
 protected:
  struct Names {
    std::vector<std::string> names;
    int32_t length;
    int32_t count;
    int32_t status;
    // The whole buffer, kept to show which characters a failing call wrote and which still hold
    // the filler.
    std::string raw;
  };

  Names attrNames(int32_t a, int32_t capacity, int32_t flags) {
    // The '#' filler makes untouched places visible in raw.
    std::string buffer(static_cast<size_t>(capacity), '#');
    char *address = buffer.data();
    Names out{};
    // The length is the capacity on the way in and the full length needed on the way out.
    out.length = capacity;
    GETATTRNAMES(e.work, e.tpo, &a, &address, &out.length, &flags, &out.count, &out.status);
    out.raw = buffer;
    // A cut buffer may lack the last NULs, so it is not split; names stays empty then.
    if (out.status == 0) out.names = splitNames(buffer, out.count);
    return out;
  }
  Names rowNames(int32_t k, int32_t capacity, int32_t flags) {
    std::string buffer(static_cast<size_t>(capacity), '#');
    char *address = buffer.data();
    Names out{};
    out.length = capacity;
    GETROWNAMES(e.work, e.tpo, &k, &address, &out.length, &flags, &out.count, &out.status);
    out.raw = buffer;
    if (out.status == 0) out.names = splitNames(buffer, out.count);
    return out;
  }
  std::vector<double> attrValues(int32_t a, int32_t flags) {
    // Eight places are more than the two elements that the lists in these tests have. The filler
    // would show if a listed value had not been written.
    std::vector<double> values(8, -99);
    int32_t count = -1;
    GETATTRVALUES(e.work, e.tpo, &a, &flags, &count, values.data());
    values.resize(static_cast<size_t>(count));
    return values;
  }
  std::vector<double> rowValues(int32_t k, int32_t flags, int32_t *status) {
    std::vector<double> values(8, -99);
    int32_t count = -1;
    GETROWVALUES(e.work, e.tpo, &k, &flags, &count, values.data(), status);
    // The routine has to set the count even when the rows cannot be gathered, because the vector
    // is cut to it.
    values.resize(static_cast<size_t>(count));
    return values;
  }
};

TEST_F(GraphExports, LengthsOfAttributesAndRowFamilies) {
  struct Case {
    const char *name;
    int32_t attr_length, attribute, row_length, family;
  };
  // Numbers start at 1, and 0 stands for a name that is not of the kind asked for: a row family is
  // no attribute, and a set or a single variable is neither. The name ends at a blank, so the text
  // behind Y does not matter.
  const Case cases[] = {
      {"FLOW", 2, 3, 0, 0},  {"Y rest", 2, 2, 0, 0}, {"DEM", 0, 0, 2, 1},
      {"TOTAL", 0, 0, 1, 2}, {"I", 0, 0, 0, 0},      {"Z0", 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // Starting from -1 shows that the routine itself stores the 0 for an unknown name.
    int32_t attribute = -1;
    int32_t family = -1;
    EXPECT_EQ(GETATTRLENGTH(e.work, e.tpo, c.name, 0, &attribute), c.attr_length) << c.name;
    EXPECT_EQ(attribute, c.attribute) << c.name;
    EXPECT_EQ(GETROWLENGTH(e.work, e.tpo, c.name, 0, &family), c.row_length) << c.name;
    EXPECT_EQ(family, c.family) << c.name;
  }
  // With 33 indices the rows of the family cannot be listed, so the length is 0 and even the
  // family number is withheld.
  giveFamilyIndices(1, 33);
  int32_t family = -1;
  EXPECT_EQ(GETROWLENGTH(e.work, e.tpo, "DEM", 0, &family), 0);
  EXPECT_EQ(family, 0);
}

TEST_F(GraphExports, ValuesAndNamesSelectTheSameElements) {
  // Y = (2e-8, -3); FLOW = (1e-7, 4): 1e-7 is exactly the tolerance and is listed.
  EXPECT_EQ(attrValues(2, 0), (std::vector<double>{2e-8, -3}));
  // Flag 1 leaves out what is below the tolerance in size: 2e-8 goes, while -3 stays despite its
  // sign.
  EXPECT_EQ(attrValues(2, 1), (std::vector<double>{-3}));
  // The names have to drop the same element as the values, or the host would pair a value with the
  // wrong name.
  EXPECT_EQ(attrNames(2, 100, 1).names, (std::vector<std::string>{"Y( B)"}));
  EXPECT_EQ(attrValues(3, 1), (std::vector<double>{1e-7, 4}));
  EXPECT_EQ(attrNames(3, 100, 1).names, (std::vector<std::string>{"FLOW( A, Q)", "FLOW( B, P)"}));
  // Attributes are numbered 1 to 3 here, so 0 and 4 lie just outside and give an empty list.
  EXPECT_EQ(attrValues(0, 0), std::vector<double>{});
  EXPECT_EQ(attrValues(4, 0), std::vector<double>{});

  int32_t status = -1;
  // DEM: slacks 3 and -4; a slack below the tolerance is skipped with flags 1.
  putBlkDbl(e.work, e.tpo, e.tpo->ROWSLACK, 3, 5e-8);
  EXPECT_EQ(rowValues(1, 0, &status), (std::vector<double>{3, 0}));  // ROWLIST zeroes it
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rowValues(1, 1, &status), (std::vector<double>{3}));
  // Rows are judged by their slack: the one set to 5e-8 is left out of the names as well.
  EXPECT_EQ(rowNames(1, 100, 1).names, (std::vector<std::string>{"DEM( B)"}));
  EXPECT_EQ(rowNames(1, 100, 0).names, (std::vector<std::string>{"DEM( B)", "DEM( A)"}));
}

TEST_F(GraphExports, TooSmallABufferReportsTheFullLength) {
  // A capacity of 0 asks only for the size; the length and the count are filled in all the same.
  const Names none = attrNames(1, 0, 0);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.length, 12);  // "X( A)" and "X( B)" with their NULs
  EXPECT_EQ(none.count, 2);
  const Names cut = attrNames(1, 8, 0);
  EXPECT_EQ(cut.status, 1);
  // The first name takes 5 characters and its NUL one, leaving room for two of the second. The
  // explicit size is needed because the literal contains a NUL.
  EXPECT_EQ(cut.raw, std::string("X( A)\0X(", 8));
  // The length reported by the first call is exactly enough for the second.
  const Names whole = attrNames(1, none.length, 0);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.names, (std::vector<std::string>{"X( A)", "X( B)"}));

  const Names rows_cut = rowNames(1, 3, 0);
  // Row names report a small buffer as 2, because 1 already means that the rows could not be
  // gathered.
  EXPECT_EQ(rows_cut.status, 2);
  // Two names of 7 characters, each with its NUL.
  EXPECT_EQ(rows_cut.length, 16);
  EXPECT_EQ(rows_cut.raw, "DEM");
  EXPECT_EQ(rowNames(1, 16, 0).status, 0);
}

TEST_F(GraphExports, RowsThatCannotBeGatheredGiveNothing) {
  // Compared again after the failing calls: a block left behind would lower the number of free
  // slots.
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  int32_t status = -1;
  EXPECT_TRUE(rowValues(9, 0, &status).empty());
  EXPECT_EQ(status, kRowListNoFamily);
  const Names bad_family = rowNames(9, 10, 0);
  EXPECT_EQ(bad_family.status, 1);
  EXPECT_EQ(bad_family.count, 0);
  // When the rows cannot be gathered, the buffer is not touched.
  EXPECT_EQ(bad_family.raw, "##########");
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);

  giveFamilyIndices(1, 33);
  // Counted anew after the setup, so that only what the export calls take and return is measured.
  const int32_t free_after_tuples = e.tpo->BLK.SLOTFREE;
  EXPECT_TRUE(rowValues(1, 0, &status).empty());
  EXPECT_EQ(status, kRowListTooManyIdx);
  const Names too_many = rowNames(1, 10, 0);
  EXPECT_EQ(too_many.status, 1);
  EXPECT_EQ(too_many.raw, "##########");
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_after_tuples);
}

}  // namespace
