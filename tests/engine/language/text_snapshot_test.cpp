// Model text snapshots compare by content; the title store; text copies into integer blocks.
#include "engine/language/text_snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/model_text.h"
#include "tests/engine/engine_fixture.h"

namespace {

// SAVTXT replaces the snapshot held in blk and length, and SAMTXT compares it with the current
// text: -1 means the same, 0 means different or nothing to compare. The same two variables are
// passed throughout, so each step builds on the one before.
TEST(TextSnapshot, ComparesCharacterForCharacter) {
  TestEngine e(100000);
  int32_t blk = 0, length = 0;
  SAVTXT(e.work, e.tpo, &blk, &length);  // no text: no snapshot
  EXPECT_EQ(length, 0);
  EXPECT_EQ(blk, 0);
  EXPECT_EQ(SAMTXT(e.work, e.tpo, &blk, &length), 0);

  ASSERT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
  SAVTXT(e.work, e.tpo, &blk, &length);  // zero characters: still empty, and "changed"
  EXPECT_EQ(length, 0);
  EXPECT_EQ(SAMTXT(e.work, e.tpo, &blk, &length), 0);

  ASSERT_EQ(appendModelLine(e.work, e.tpo, "MAX = X;"), TextStatus::kDone);
  SAVTXT(e.work, e.tpo, &blk, &length);
  // "MAX = X;" has eight characters and the length is exactly 8, so no line end is counted for a
  // single line.
  EXPECT_EQ(length, 8);
  EXPECT_EQ(SAMTXT(e.work, e.tpo, &blk, &length), -1);
  ASSERT_EQ(appendModelLine(e.work, e.tpo, " "), TextStatus::kDone);  // one blank more
  EXPECT_EQ(SAMTXT(e.work, e.tpo, &blk, &length), 0);
  SAVTXT(e.work, e.tpo, &blk, &length);
  EXPECT_EQ(SAMTXT(e.work, e.tpo, &blk, &length), -1);
  // Changes the first character in place, M to m. The length still agrees, so only a comparison of
  // the contents can notice it.
  putBlkChar(e.work, e.tpo, e.tpo->TEXTBLK, 1, 'm');  // same length, one character differs
  EXPECT_EQ(SAMTXT(e.work, e.tpo, &blk, &length), 0);
}

TEST(TextSnapshot, Title) {
  TestEngine e(100000);
  int32_t status = -1;
  const int32_t five = 5, none = 0;
  SETTITLE(e.work, e.tpo, "STEEL", &five, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(blockText(e.work, e.tpo, e.tpo->TITLEBLK, 1, e.tpo->TITLELEN), "STEEL");
  // An empty title is a valid one: it replaces STEEL by setting the stored length to 0.
  SETTITLE(e.work, e.tpo, "", &none, &status);
  EXPECT_EQ(e.tpo->TITLELEN, 0);
}

TEST(TextSnapshot, CopyIntoIntegerBlockGrowsBy256) {
  TestEngine e(100000);
  const int32_t source = e.alloc(kTypeChar, 256);
  // 255 letters and the terminator fill the source block to its last position, so the copy has to
  // find the end exactly at the block's edge.
  for (int32_t k = 1; k <= 255; ++k) putBlkChar(e.work, e.tpo, source, k, 'Q');
  putBlkChar(e.work, e.tpo, source, 256, '\0');
  int32_t from = 0, target = 0, to = 0, capacity = 0, status = -1;
  CPYBLKTXT(e.work, e.tpo, &source, &from, &target, &to, &capacity, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(capacity, 512);
  // Both positions start at 0 and end on the last character copied. 256 shows that the terminator
  // is copied too, which the zero at position 256 of the target confirms. The capacity goes up in
  // steps of 256, here to 512.
  EXPECT_EQ(from, 256);
  EXPECT_EQ(to, 256);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, target, 255), 'Q');
  EXPECT_EQ(getBlkInt(e.work, e.tpo, target, 256), 0);
}

}  // namespace
