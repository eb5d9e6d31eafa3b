// Small shared routines: characters and texts, vector comparison, heaps and primes.
#include "engine/core/text_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The cases expect the smallest prime not below the input: a prime maps to itself (2, 3, 67), 9
// goes to 11, and 25 skips 26 to 28 and goes to 29. Zero stays zero.
TEST(TextServices, NextPrimeSizesHashTables) {
  const int32_t cases[][2] = {{4, 5}, {9, 11},  {25, 29}, {2, 2},
                              {3, 3}, {64, 67}, {0, 0},   {67, 67}};
  for (const auto &c : cases) {
    int32_t m = -1;
    NEXTPRIME(&c[0], &m);
    EXPECT_EQ(m, c[1]) << c[0];
  }
}

TEST(TextServices, CharactersAndTexts) {
  char out = 0;
  const char lower = 'q';
  UPCHAR(&out, &lower);
  EXPECT_EQ(out, 'Q');
  // The brace follows 'z' directly in ASCII, so it catches a range check that runs one character
  // too far.
  const char other = '{';
  UPCHAR2(&out, &other);
  EXPECT_EQ(out, '{');
  char text[8] = "ab";
  // Eight bytes hold seven characters and the terminator, so only "cdefg" is appended; the result
  // is the new length.
  EXPECT_EQ(CATSTR(text, sizeof text, "cdefghij"), 7);
  EXPECT_STREQ(text, "abcdefg");
  EXPECT_EQ(LENSTR(text), 7);
  const char line[] = "  x   ";
  int32_t position = 0;
  int32_t end = 6;
  char c = 0;
  // The x is at index 2 and position ends at 3, the index where the next search starts. When only
  // blanks remain, or the start is already past the end, position becomes end + 1 = 7.
  NXTNONBL(line, &position, &end, &c);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(c, 'x');
  NXTNONBL(line, &position, &end, &c);
  EXPECT_EQ(position, 7);
  EXPECT_EQ(c, ' ');
  position = 9;
  NXTNONBL(line, &position, &end, &c);
  EXPECT_EQ(position, 7);
}

TEST(TextServices, VectorComparison) {
  const int32_t a[] = {1, 2, 3, 4};
  const int32_t b[] = {9, 1, 2, 5};
  const int32_t p = 1, q = 2, two = 2, three = 3;
  int32_t out = 9;
  // The starts p and q are one-based: a from 1 gives 1, 2, 3 and b from 2 gives 1, 2, 5. Two
  // elements tie; the third decides, 3 < 5.
  CMPIVEC(a, &p, b, &q, &two, &out);
  EXPECT_EQ(out, 0);
  CMPIVEC(a, &p, b, &q, &three, &out);
  EXPECT_EQ(out, -1);
  CMPIVEC(b, &q, a, &p, &three, &out);
  EXPECT_EQ(out, 1);
}

TEST(TextServices, HeapsSortByRepeatedPops) {
  const std::vector<int32_t> keys = {5, 1, 9, 3, 9, 7, 2};
  std::vector<int32_t> h = {1, 2, 3, 4, 5, 6, 7};
  int32_t n = 7;
  HEAPINT(&n, h.data(), keys.data());
  EXPECT_EQ(keys[h[0] - 1], 9);
  // The heap holds one-based indices into keys, which themselves never move. A pop over m entries
  // puts the largest at place m, so the order ends up ascending; a single remaining entry needs no
  // pop.
  for (int32_t m = n; m >= 2; --m) HEAPINTPOP(&m, h.data(), keys.data());
  std::vector<int32_t> sorted;
  for (int32_t k : h) sorted.push_back(keys[k - 1]);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));

  // Vectors of length 2 starting at v(1), v(3), v(5), v(7).
  const std::vector<int32_t> v = {2, 9, 3, 0, 2, 1, 3, 5};
  std::vector<int32_t> starts = {1, 3, 5, 7};
  int32_t len = 2;
  int32_t count = 4;
  HEAPVEC(&count, &len, starts.data(), v.data());
  for (int32_t m = count; m >= 2; --m) HEAPVECPOP(&m, &len, starts.data(), v.data());
  // The vectors are (2,9), (3,0), (2,1) and (3,5). In lexicographic order (2,1) at 5 comes before
  // (2,9) at 1, then (3,0) at 3 and (3,5) at 7.
  EXPECT_EQ(starts, (std::vector<int32_t>{5, 1, 3, 7}));
  int32_t one = 1;
  HEAPVECPOP(&one, &len, starts.data(), v.data());
  EXPECT_EQ(starts[0], 5);
}

}  // namespace
