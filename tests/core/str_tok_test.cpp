// The re-entrant tokenizer.
#include "core/str_tok.h"

#include <gtest/gtest.h>

namespace {

TEST(StrTok, SkipsLeadingDelimitersAndSplitsInPlace) {
  // The text must be a writable array, because the tokenizer ends tokens inside it.
  char text[] = "  a,b";
  char *saved = nullptr;
  EXPECT_STREQ(str_tok(text, " ,", &saved), "a");
  EXPECT_STREQ(str_tok(nullptr, " ,", &saved), "b");
  char *at_end = saved;
  EXPECT_EQ(*at_end, '\0');
  // At the end of the text, further calls keep giving null and do not move the saved position.
  EXPECT_EQ(str_tok(nullptr, " ,", &saved), nullptr);
  EXPECT_EQ(saved, at_end);
}

TEST(StrTok, OnlyDelimitersGiveNullAndKeepThePosition) {
  char text[] = " ,, ";
  char *saved = text;
  EXPECT_EQ(str_tok(text, " ,", &saved), nullptr);
  EXPECT_EQ(saved, text);
}

// The position lives in the caller's pointer, so two texts can be split in turns.
TEST(StrTok, TwoTextsSplitAtOnce) {
  char first[] = "x y";
  char second[] = "1 2";
  char *p = nullptr, *q = nullptr;
  EXPECT_STREQ(str_tok(first, " ", &p), "x");
  EXPECT_STREQ(str_tok(second, " ", &q), "1");
  EXPECT_STREQ(str_tok(nullptr, " ", &p), "y");
  EXPECT_STREQ(str_tok(nullptr, " ", &q), "2");
}

}  // namespace
