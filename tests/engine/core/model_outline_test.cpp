// The model outline and the object view: objects added and read back, texts cut at 255
// characters, out-of-range requests, deletion, and the object view of a compiled model.
#include "engine/core/model_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/small_model.h"

namespace {

// Drives the outline and object-view routines on a small engine and compares what they hand back.
// An object is added through NEWOUTLINEOBJ, may be extended while it is the latest one, and is
// then fetched by a number counted from 1. The object view is built by BLDOBJVIEW, which has to
// run before view() turns it into "kind/level text" strings. All state lives in the engine's tpo,
// so the order of calls inside a test matters.
struct Object {
  int32_t kind, level, line;
  std::string text;
};

Object outlineObject(TestEngine &e, int32_t k) {
  Object o{};
  char text[kOutlineTextMax + 1];
  GETOUTLOBJ(e.work, e.tpo, &k, &o.kind, &o.level, &o.line, text);
  o.text = text;
  return o;
}

// The status starts at -1, so a call that wrote none would fail the callers' comparison with 0.
int32_t add(TestEngine &e, int32_t kind, int32_t level, const std::string &text) {
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t status = -1;
  NEWOUTLINEOBJ(e.work, e.tpo, &kind, &level, text.c_str(), &n, &status);
  return status;
}

TEST(ModelOutline, ObjectsReadBackWithTheirLines) {
  TestEngine e(100000);
  int32_t status = -1;
  const int32_t three = 3;
  ADDOBJTOOUTLINE(e.work, e.tpo, "( A", &three, &status);
  EXPECT_EQ(status, 1);  // nothing to extend yet
  // Set before the first add because an object takes its line from CMPLINE at that moment;
  // first.line is compared with this 4.
  e.tpo->CMPLINE = 4;
  ASSERT_EQ(add(e, 1, 1, "SETS:"), 0);
  EXPECT_EQ(e.tpo->OUTLCUR, 1);
  ASSERT_EQ(add(e, 6, -2, "S"), 0);  // a negative level is stored as 0
  // The extension goes to the latest object, so "S" becomes "S( A", read back below as object 2.
  ADDOBJTOOUTLINE(e.work, e.tpo, "( A", &three, &status);
  EXPECT_EQ(status, 0);
  const std::string long_text(300, 'T');
  ASSERT_EQ(add(e, 12, 1, long_text), 0);
  EXPECT_EQ(GETOUTLOBJCOUNT(e.tpo), 3);

  const Object first = outlineObject(e, 1);
  EXPECT_EQ(first.kind, 1);
  EXPECT_EQ(first.line, 4);
  EXPECT_EQ(first.text, "SETS:");
  const Object second = outlineObject(e, 2);
  EXPECT_EQ(second.level, 0);
  EXPECT_EQ(second.text, "S( A");
  EXPECT_EQ(outlineObject(e, 3).text, std::string(255, 'T'));
  // 0 and 4 lie just outside the range 1 to 3. outlineObject starts from zeros, so the -1 values
  // prove that the call wrote its outputs.
  for (int32_t k : {0, 4}) {
    const Object none = outlineObject(e, k);
    EXPECT_EQ(none.kind, -1);
    EXPECT_EQ(none.level, -1);
    EXPECT_EQ(none.line, -1);
    EXPECT_EQ(none.text, "");
  }
  // Trimming brings the capacity down to the count of 3 and must keep the texts, hence the second
  // read of object 3.
  TRIMOUTLINE(e.work, e.tpo);
  EXPECT_EQ(e.tpo->OUTLCAP, 3);
  EXPECT_EQ(outlineObject(e, 3).text.size(), 255u);
  DELETEOUTLINE(e.work, e.tpo);
  EXPECT_EQ(GETOUTLOBJCOUNT(e.tpo), 0);
  EXPECT_EQ(e.tpo->OUTLCUR, -1);
  EXPECT_EQ(e.tpo->OUTLCAP, 0);
}

TEST(ModelOutline, ManyObjectsGrowTheBlocks) {
  TestEngine e(200000);
  for (int k = 1; k <= 300; ++k) ASSERT_EQ(add(e, 10, 2, "V" + std::to_string(k)), 0);
  EXPECT_EQ(outlineObject(e, 300).text, "V300");
  // An early object is read after all 300 adds, to show that growth kept the texts already stored.
  EXPECT_EQ(outlineObject(e, 65).text, "V65");
}

std::vector<std::string> view(TestEngine &e) {
  std::vector<std::string> lines;
  for (int32_t k = 1; k <= GETOBJVWCOUNT(e.tpo); ++k) {
    int32_t kind = 0, level = 0;
    char text[kOutlineTextMax + 1];
    GETOBJVWOBJ(e.work, e.tpo, &k, &kind, &level, text);
    lines.push_back(std::to_string(kind) + "/" + std::to_string(level) + " " + text);
  }
  return lines;
}

TEST(ModelOutline, ObjectViewOfAModelWithoutSets) {
  TestEngine e(100000);
  int32_t status = -1;
  BLDOBJVIEW(e.work, e.tpo, &status);
  EXPECT_EQ(status, 0);
  // Without sets the SETS heading is left out, while the ROWS heading stays even with nothing
  // under it.
  EXPECT_EQ(view(e), (std::vector<std::string>{"0/0 MODEL:", "17/1 ROWS:"}));
}

class ModelObjectView : public SmallModel {};

TEST_F(ModelObjectView, SetsAttributesRowsAndScalars) {
  int32_t status = -1;
  BLDOBJVIEW(e.work, e.tpo, &status);
  ASSERT_EQ(status, 0);
  const std::vector<std::string> lines = view(e);
  // Guards the indexing below: positions 0 to 12 and the last line are compared, whatever lies
  // between them is not.
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], "0/0 MODEL:");
  EXPECT_EQ(lines[1], "1/1 SETS:");
  EXPECT_EQ(lines[2], "6/2 I");
  EXPECT_EQ(lines[3], "7/3 X");
  EXPECT_EQ(lines[4], "7/3 Y");
  EXPECT_EQ(lines[5], "6/2 J");
  EXPECT_EQ(lines[6], "6/2 IJ( I, J)");
  EXPECT_EQ(lines[7], "7/3 FLOW");
  EXPECT_EQ(lines[8], "17/1 ROWS:");
  EXPECT_EQ(lines[9], "12/2 DEM");
  EXPECT_EQ(lines[10], "12/2 TOTAL");
  EXPECT_EQ(lines[11], "13/2 <UNNAMED ROWS>");
  EXPECT_EQ(lines[12], "12/3 3");
  EXPECT_EQ(lines.back(), "10/2 Z0");
  TRIMOBJVIEW(e.work, e.tpo);
  EXPECT_EQ(e.tpo->OBJVCAP, GETOBJVWCOUNT(e.tpo));
}

}  // namespace
