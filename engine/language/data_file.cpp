// Reading the items of a data statement from a text file (see data_file.h). Each line is scanned
// in a buffer of its own, so reading never disturbs the command line that is being run.
#include "engine/language/data_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/numtext.h"
#include "engine/core/workmem.h"

namespace {

// Line ends count as separators because the line buffer keeps its newline, which would otherwise
// stick to the last item.
bool isSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A number with an optional sign that takes the whole item.
bool readNumber(const TPOTYPE *tpo, const std::string &item, double *value) {
  // The sign is taken off here and applied after the scan. For -12.5 the scanner gets 12.5 with
  // end 4.
  size_t start = 0;
  double sign = 1.0;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    sign = item[0] == '-' ? -1.0 : 1.0;
    start = 1;
  }
  const std::string digits = item.substr(start);
  int32_t position = 0;
  const int32_t end = static_cast<int32_t>(digits.size());
  int32_t status = 0;
  SCANREAL(tpo, digits.c_str(), &position, &end, &status, value);
  // A scan that stops early, as after the 12 of 12X, leaves position short of end and the item is
  // refused.
  if (status == 1 || position != end) return false;
  *value *= sign;
  return true;
}

// Copies the items into a new block cut to their size: names (64 characters) or doubles.
bool keep(WORKAREA *work, TPOTYPE *tpo, const std::vector<std::string> &names,
          const std::vector<double> &values, int32_t *names_blk, int32_t *values_blk) {
  *names_blk = 0;
  *values_blk = 0;
  const int32_t n = static_cast<int32_t>(names.size());
  const int32_t v = static_cast<int32_t>(values.size());
  if (n > 0) {
    if (setBlock(work, tpo, kTypeName, n * (kNameLen / 8), names_blk) != kBlkGranted) return false;
    char *text = blkBytes(work, tpo, *names_blk);
    std::memset(text, ' ', static_cast<size_t>(n) * kNameLen);
    for (int32_t k = 0; k < n; ++k) {
      const std::string &name = names[static_cast<size_t>(k)];
      // RDDATF admits names of at most 64 characters, so a copy never runs into the next slot.
      std::memcpy(text + static_cast<size_t>(k) * kNameLen, name.data(), name.size());
    }
  }
  if (v > 0) {
    if (setBlock(work, tpo, kTypeDouble, v, values_blk) != kBlkGranted) return false;
    for (int32_t k = 0; k < v; ++k) putBlkDbl(work, tpo, *values_blk, k + 1, values[k]);
  }
  return true;
}

}  // namespace

// Items are collected in vectors while the file is read, and blocks are requested only once the
// whole file has passed its checks. The item count runs on from line to line, so a row of columns
// may be spread over several lines.
void RDDATF(WORKAREA *work, TPOTYPE *tpo, const char *file_name, const int32_t *columns,
            const int32_t *limit, const int32_t *kinds, int32_t *values, int32_t *names,
            int32_t *count, int32_t *status) {
  *values = 0;
  *names = 0;
  *count = 0;
  std::FILE *file = CFOPEN(file_name, "rt");
  // A column count below 1 is refused here because it is the divisor of the remainders below.
  if (file == nullptr || *columns < 1) {
    if (file != nullptr) CFCLOSE(&file);
    *status = kDataFileCannotOpen;
    return;
  }
  std::vector<std::string> name_items;
  std::vector<double> number_items;
  int64_t items = 0;
  int32_t line_number = 0;
  *status = kDataFileDone;
  // Room for 800 characters, the newline and the NUL.
  char buffer[kDataFileLineMax + 2];
  const int32_t room = static_cast<int32_t>(sizeof buffer);
  while (*status == kDataFileDone && CFGETLINE(buffer, &room, &file) != nullptr) {
    ++line_number;
    const size_t length = std::strlen(buffer);
    // A line of exactly 800 characters has length 801 with its newline and passes; 801 characters
    // without a newline mean that the line is too long.
    if (length > kDataFileLineMax && buffer[length - 1] != '\n') {
      tpo->MSGINT[1] = line_number;
      *status = kDataFileReadError;
      break;
    }
    for (size_t p = 0; p < length && *status == kDataFileDone;) {
      if (isSeparator(buffer[p])) {
        ++p;
        continue;
      }
      size_t end = p;
      while (end < length && !isSeparator(buffer[end])) ++end;
      std::string item(buffer + p, end - p);
      p = end;
      // Tested before the item is stored. With kNoItemLimit the same test keeps the count within
      // 32 bits.
      if (items >= *limit) {
        tpo->MSGINT[2] = *limit;
        *status = kDataFileTooMany;
        break;
      }
      // With 3 columns the fifth item, when items is 4, takes kinds[1].
      const int32_t kind = kinds[items % *columns];
      bool valid = true;
      if (kind == 4 || kind == 5) {
        valid = item.size() <= kNameLen && std::all_of(item.begin(), item.end(), isNameCharacter);
        // Done before the validity test takes effect, so a refused name appears in upper case in
        // MSGTEXT2.
        std::transform(item.begin(), item.end(), item.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
        if (valid) name_items.push_back(item);
      } else {
        double value = 0.0;
        valid = readNumber(tpo, item, &value);
        if (valid) number_items.push_back(value);
      }
      if (!valid) {
        tpo->MSGINT[1] = line_number;
        std::memset(tpo->MSGTEXT2, ' ', sizeof tpo->MSGTEXT2);
        std::memcpy(tpo->MSGTEXT2, item.data(), std::min(item.size(), sizeof tpo->MSGTEXT2));
        *status = kDataFileBadItem;
        break;
      }
      ++items;
    }
  }
  // The loop also ends when no line could be read; without the end-of-file mark that counts as a
  // read error.
  if (*status == kDataFileDone && CFEOF(&file) == 0) *status = kDataFileReadError;
  CFCLOSE(&file);
  if (*status != kDataFileDone) return;
  // Without a limit, 6 items fit 3 columns and 7 do not, while an empty file passes with count 0.
  // A given limit must be met exactly and is not compared with the columns.
  const bool fits = *limit == kNoItemLimit ? items % *columns == 0 : items == *limit;
  if (!fits) {
    tpo->MSGINT[1] = static_cast<int32_t>(items);
    tpo->MSGINT[2] = *limit;
    *status = kDataFileBadCount;
    return;
  }
  // The names block may exist already when the values block is refused, so both are released.
  if (!keep(work, tpo, name_items, number_items, names, values)) {
    RLSBLK(tpo, names);
    RLSBLK(tpo, values);
    *status = kDataFileNoMemory;
    return;
  }
  *count = static_cast<int32_t>(items);
}
