// The code page's bytes 0x80 to 0x9F are the only ones that differ from the first 256 Unicode
// characters; one table holds them.
#include "ext/richdoc/codepage1252.h"

#include <array>
#include <cstddef>

namespace richdoc {
namespace {

constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr uint8_t kFirstHigh = 0x80;

}  // namespace

char32_t unicodeOfCp1252(uint8_t byte) {
  if (byte >= kFirstHigh && byte < kFirstHigh + kHighControls.size())
    return kHighControls[byte - kFirstHigh];
  return byte;
}

int cp1252OfUnicode(char32_t character) {
  for (size_t k = 0; k < kHighControls.size(); ++k)
    if (kHighControls[k] == character) return static_cast<int>(kFirstHigh + k);
  if (character < kFirstHigh ||
      (character >= kFirstHigh + kHighControls.size() && character <= 0xFF))
    return static_cast<int>(character);
  return -1;
}

}  // namespace richdoc
