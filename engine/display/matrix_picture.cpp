// MATPIC, GETNOPT and PICROWS (see matrix_picture.h).
//
// Layout of a strip of n columns, W the width of the row names (LINLEN / 2 at most): a row line
// holds a blank, the row name right-aligned to end in column W + 1, ": ", then two columns per
// matrix column (the sign, if negative, and the symbol; column j of the strip at W + 2 + 2j),
// and on the strip that ends the matrix a blank and the row's type and right-hand side. The
// column names run downwards in the same columns, aligned at their last character.
#include "engine/display/matrix_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/names.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/solver_model_copy.h"

namespace {

constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kFirstNameChars = 1024;

// Whole numbers 1 to 9 show as their digit; other magnitudes by the decade they fall in.
constexpr char kLetters[] = "ZYXWVUTABCDEFG";
constexpr std::array<double, 15> kThresholds = {0.0,  1e-6,  1e-5, 1e-4, 1e-3, 0.01, 0.1, 1.0,
                                                10.0, 100.0, 1e3,  1e4,  1e5,  1e6,  1e99};

// The packed names of one kind, in caller-owned blocks.
struct PackedNames {
  int32_t chars = 0;
  int32_t ends = 0;
  int32_t count = 0;
  int32_t longest = 0;

  // Name i (one-based) of the packed list.
  std::string name(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) const {
    const int32_t from = i > 1 ? getBlkInt(work, tpo, ends, i - 1) : 0;
    const int32_t to = getBlkInt(work, tpo, ends, i);
    return blockText(work, tpo, chars, from + 1, to - from);
  }
};

// The engine's name of column p of the copy.
void columnName(const WORKAREA *work, const TPOTYPE *tpo, int32_t p, char *buffer,
                int32_t *length) {
  const int32_t engine_columns = tpo->NGENCOLS - tpo->NRANDOM;
  const int32_t j = p <= engine_columns ? variableAtPosition(work, tpo, tpo->GENOFFSET + p)
                                        : tpo->NVARS + p - engine_columns;
  VARNAME(work, tpo, &j, buffer, length);
}

// The engine's name of row p of the copy. Without an objective, row 1 holds no engine row and
// row p the constraint at order position p - 1.
void rowName(const WORKAREA *work, const TPOTYPE *tpo, int32_t p, char *buffer, int32_t *length) {
  bool maximized = false;
  const int32_t q = p - (copyHasObjective(work, tpo, &maximized) ? 0 : 1);
  const int32_t position = tpo->GENOFFSET + q;
  const int32_t i = q < 1                    ? 0
                    : position <= tpo->NROWS ? rowAtPosition(work, tpo, position)
                                             : position;
  ROWNAME(work, tpo, &i, buffer, length);
}

class Picture {
 public:
  Picture(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}
  ~Picture() {
    for (int32_t *blk : {&columns_.chars, &columns_.ends, &rows_.chars, &rows_.ends, &starts_,
                         &entries_, &entry_columns_}) {
      RLSBLK(tpo_, blk);
    }
  }
  Picture(const Picture &) = delete;
  Picture &operator=(const Picture &) = delete;

  bool build();
  void draw();

 private:
  void strip(int32_t first, int32_t n, bool row_columns);
  void header(int32_t first, int32_t n);
  std::string rowLine(int32_t r, int32_t first, int32_t n, bool row_columns);

  WORKAREA *work_;
  TPOTYPE *tpo_;
  PackedNames columns_, rows_;
  int32_t starts_ = 0, entries_ = 0, entry_columns_ = 0;
  int32_t name_width_ = 0;     // W
  int32_t header_height_ = 0;  // the longest name of a column drawn
  bool maximized_ = false;
  bool has_objective_ = false;
};

bool Picture::build() {
  const int32_t column_kind = 1, row_kind = 0;
  int32_t status = 0;
  GETNOPT(work_, tpo_, &column_kind, &columns_.chars, &columns_.ends, &columns_.count,
          &columns_.longest, &status);
  if (status == 0) {
    GETNOPT(work_, tpo_, &row_kind, &rows_.chars, &rows_.ends, &rows_.count, &rows_.longest,
            &status);
  }
  if (status == 0) PICROWS(work_, tpo_, &starts_, &entries_, &entry_columns_, &status);
  if (status != 0) {
    showMessage(tpo_, kOutOfMemory);
    return false;
  }
  has_objective_ = copyHasObjective(work_, tpo_, &maximized_);
  name_width_ = std::min(tpo_->LINLEN / 2, rows_.longest);
  return true;
}

void Picture::draw() {
  // The generator's extra column, like its extra row, is not drawn. The column names run down
  // from the same line in every strip, the longest from the first.
  const int32_t c_count = std::max(copyColumns(tpo_) - tpo_->SCLDUMMY, 0);
  for (int32_t j = 1; j <= c_count; ++j) {
    header_height_ =
        std::max(header_height_, static_cast<int32_t>(columns_.name(work_, tpo_, j).size()));
  }
  const int32_t width = tpo_->LINLEN;
  int32_t drawn = 0;
  while (drawn < c_count) {
    int32_t n = std::max(std::min((width - name_width_ - 3) / 2, c_count - drawn), 1);
    bool row_columns = false;
    if (drawn + n == c_count) {
      // The type and right-hand side need a blank and three more characters after the strip.
      if (name_width_ + 2 * n + 7 <= width || n <= 2) {
        row_columns = true;
      } else {
        n -= 2;
      }
    }
    strip(drawn, n, row_columns);
    drawn += n;
  }
  outputBlankLine(tpo_, tpo_->OUTUNIT);
  PRINTB();
}

void Picture::strip(int32_t first, int32_t n, bool row_columns) {
  outputBlankLine(tpo_, tpo_->OUTUNIT);
  header(first, n);
  outputBlankLine(tpo_, tpo_->OUTUNIT);
  const int32_t last_row = copyRows(tpo_) - tpo_->SCLDUMMY;
  for (int32_t r = 1; r <= last_row; ++r) {
    outputLine(tpo_, tpo_->OUTUNIT, rowLine(r, first, n, row_columns));
  }
}

void Picture::header(int32_t first, int32_t n) {
  const int32_t height = header_height_;
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  for (int32_t j = 1; j <= n; ++j) names.push_back(columns_.name(work_, tpo_, first + j));
  for (int32_t h = 1; h <= height; ++h) {
    std::string line(static_cast<size_t>(name_width_ + 3), ' ');
    for (const std::string &name : names) {
      const int32_t skip = height - static_cast<int32_t>(name.size());
      line += h <= skip ? ' ' : name[static_cast<size_t>(h - skip - 1)];
      line += ' ';
    }
    outputLine(tpo_, tpo_->OUTUNIT, line);
  }
}

std::string Picture::rowLine(int32_t r, int32_t first, int32_t n, bool row_columns) {
  const std::string name = rows_.name(work_, tpo_, r);
  std::string line(1, ' ');
  if (static_cast<int32_t>(name.size()) < name_width_) {
    line.append(static_cast<size_t>(name_width_) - name.size(), ' ');
  }
  line += name;
  line += ": ";
  // Character index (zero-based) of strip column j's symbol: column j of the strip at
  // W + 2 + 2j (one-based) when the name fits.
  const auto base = line.size();
  line.append(static_cast<size_t>(2 * n), ' ');
  const size_t step = r % 3 == 0 ? 3 : 6;
  for (size_t p = base; p < base + static_cast<size_t>(2 * n - 1); p += step) line[p] = '\'';
  const int32_t from = getBlkInt(work_, tpo_, starts_, r);
  const int32_t to = getBlkInt(work_, tpo_, starts_, r + 1);
  for (int32_t k = from; k < to; ++k) {
    const int32_t j = getBlkInt(work_, tpo_, entry_columns_, k);
    if (j <= first || j > first + n) continue;
    const int32_t e = getBlkInt(work_, tpo_, entries_, k);
    const size_t p = base + static_cast<size_t>(2 * (j - first - 1));
    if (getBlkInt(work_, tpo_, tpo_->PULLBLK[kPullRows], e) < 0) {
      line[p] = '?';
      continue;
    }
    double value = getBlkDbl(work_, tpo_, tpo_->PULLBLK[kPullValues], e);
    if (r == 1 && maximized_) value = -value;
    line[p] = magnitudeSymbol(value);
    if (value < 0.0) line[p - 1] = '-';
  }
  if (!row_columns) return line;
  line += ' ';
  const int32_t type = getBlkInt(work_, tpo_, tpo_->PULLBLK[kPullRowTypes], r);
  if (r == 1) {
    // A model without an objective has no sense to show.
    if (has_objective_) line += type > 0 ? "MIN" : type < 0 ? "MAX" : "";
    return line;
  }
  line += type == 0 ? '=' : type > 0 ? '<' : '>';
  const double rhs = getBlkDbl(work_, tpo_, tpo_->PULLBLK[kPullRhs], r);
  line += rhs < 0.0 ? '-' : ' ';
  line += rhs == 0.0 ? '0' : magnitudeSymbol(rhs);
  return line;
}

}  // namespace

char magnitudeSymbol(double value) {
  const double a = std::fabs(value);
  if (a >= 1.0 && a <= 9.0 && a == std::floor(a))
    return static_cast<char>('0' + static_cast<int>(a));
  if (a >= 1e6) return 'G';
  for (size_t k = 0; k + 1 < kThresholds.size(); ++k) {
    if (a < kThresholds[k + 1]) return kLetters[k];
  }
  return 'G';
}

void GETNOPT(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, int32_t *chars_blk,
             int32_t *ends_blk, int32_t *count, int32_t *longest, int32_t *status) {
  const int32_t n = *kind == 1 ? copyColumns(tpo) : copyRows(tpo);
  *count = n;
  *longest = 0;
  *status = kPictureNoMemory;
  if (setBlock(work, tpo, kTypeInt, std::max(n, 1), ends_blk) != kBlkGranted) return;
  int64_t capacity = isLiveBlock(tpo, *chars_blk) ? blkWords(tpo, *chars_blk) * 4 : 0;
  std::string buffer(static_cast<size_t>(std::max(tpo->LINLEN, 1)), ' ');
  int32_t used = 0;
  for (int32_t p = 1; p <= n; ++p) {
    int32_t length = static_cast<int32_t>(buffer.size());
    if (*kind == 1) {
      columnName(work, tpo, p, buffer.data(), &length);
    } else {
      rowName(work, tpo, p, buffer.data(), &length);
    }
    if (capacity < int64_t{used} + length) {
      const int64_t grown = capacity == 0 ? kFirstNameChars : 2 * capacity + kFirstNameChars;
      if (grown > MAXINT ||
          setBlock(work, tpo, kTypeChar, static_cast<int32_t>(grown), chars_blk) != kBlkGranted) {
        return;
      }
      capacity = grown;
    }
    for (int32_t c = 0; c < length; ++c) {
      const char ch = buffer[static_cast<size_t>(c)];
      if (ch != ' ') putBlkChar(work, tpo, *chars_blk, ++used, ch);
    }
    const int32_t kept = used - (p > 1 ? getBlkInt(work, tpo, *ends_blk, p - 1) : 0);
    putBlkInt(work, tpo, *ends_blk, p, used);
    *longest = std::max(*longest, kept);
  }
  if (setBlock(work, tpo, kTypeChar, std::max(used, 1), chars_blk) != kBlkGranted) return;
  *status = 0;
}

void PICROWS(WORKAREA *work, TPOTYPE *tpo, int32_t *starts_blk, int32_t *entries_blk,
             int32_t *columns_blk, int32_t *status) {
  const int32_t r_count = copyRows(tpo);
  const int32_t c_count = copyColumns(tpo);
  const int32_t entries = c_count > 0 ? tpo->PULLCNT[kPullEntryCount] : 0;
  int32_t counts = 0;
  *status = 0;
  if (setBlock(work, tpo, kTypeInt, r_count + 1, starts_blk) != kBlkGranted ||
      setBlock(work, tpo, kTypeInt, std::max(r_count, 1), &counts) != kBlkGranted ||
      setBlock(work, tpo, kTypeInt, std::max(entries, 1), entries_blk) != kBlkGranted ||
      setBlock(work, tpo, kTypeInt, std::max(entries, 1), columns_blk) != kBlkGranted) {
    for (int32_t *blk : {starts_blk, &counts, entries_blk, columns_blk}) RLSBLK(tpo, blk);
    *status = kPictureNoMemory;
    return;
  }
  const int32_t rows_blk = tpo->PULLBLK[kPullRows];
  for (int32_t r = 1; r <= r_count; ++r) putBlkInt(work, tpo, counts, r, 0);
  for (int32_t e = 1; e <= entries; ++e) {
    const int32_t r = std::abs(getBlkInt(work, tpo, rows_blk, e));
    putBlkInt(work, tpo, counts, r, getBlkInt(work, tpo, counts, r) + 1);
  }
  putBlkInt(work, tpo, *starts_blk, 1, 1);
  for (int32_t r = 1; r <= r_count; ++r) {
    putBlkInt(work, tpo, *starts_blk, r + 1,
              getBlkInt(work, tpo, *starts_blk, r) + getBlkInt(work, tpo, counts, r));
    putBlkInt(work, tpo, counts, r, 0);
  }
  int32_t j = 1;
  for (int32_t e = 1; e <= entries; ++e) {
    while (j < c_count && e >= getBlkInt(work, tpo, tpo->PULLBLK[kPullStarts], j + 1)) ++j;
    const int32_t r = std::abs(getBlkInt(work, tpo, rows_blk, e));
    const int32_t place = getBlkInt(work, tpo, *starts_blk, r) + getBlkInt(work, tpo, counts, r);
    putBlkInt(work, tpo, *entries_blk, place, e);
    putBlkInt(work, tpo, *columns_blk, place, j);
    putBlkInt(work, tpo, counts, r, getBlkInt(work, tpo, counts, r) + 1);
  }
  RLSBLK(tpo, &counts);
}

void MATPIC(WORKAREA *work, TPOTYPE *tpo) {
  Picture picture(work, tpo);
  if (picture.build()) picture.draw();
}
