// The shared services of the reports (see report_format.h).
#include "engine/display/report_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/interpreter/fixed_variable_solver.h"
#include "engine/interpreter/scalar_row.h"
#include "engine/language/text_snapshot.h"

namespace {

// These two statuses count as reportable in TSTOPT alongside the optimal one.
constexpr int32_t kStatusLocalOptimum = 8;
constexpr int32_t kStatusCutoff = 10;

// The general field's three-digit exponents keep their letter ("0.1E+100"); the reports write
// them in its place ("0.1+100"), so that the field is no wider than with two digits.
void dropLetterOfLongExponent(std::string &text) {
  const size_t e = text.find('E');
  // Five characters from the letter to the end mean a sign and three digits, as in "E+100"; "E+05"
  // has four and is kept.
  if (e != std::string::npos && text.size() - e == 5) text.erase(e, 1);
}

bool isExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

bool holdsSolution(const TPOTYPE *tpo) {
  return tpo->NSOLVARS != 0 || tpo->NSOLROWS != 0;
}

}  // namespace

bool FMTNUM(const TPOTYPE *tpo, const double *value, char *field, const int32_t *width,
            const int32_t *align) {
  const int32_t w = *width;
  const int32_t digits = tpo->PRECIS;
  // Seven places beyond the digits hold a minus sign, "0." and an exponent such as "E+05": with
  // PRECIS 7, "-0.1234567E+05" fills 14 characters exactly.
  if (w < digits + 7) return false;
  // A NaN is never above the tolerance, so it reads as zero too.
  const double v = std::fabs(*value) > tpo->CUTOFF ? *value : 0.0;
  std::string text;
  appendGeneralField(text, v, w, digits);
  dropLetterOfLongExponent(text);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const auto length = static_cast<int32_t>(text.size());
  if (length > w) return false;
  // The caller's field is first written here, after the checks on width and length, so the earlier
  // false returns leave it as it was.
  std::memset(field, ' ', static_cast<size_t>(w - length));
  std::memcpy(field + (w - length), text.data(), text.size());
  // With a two-digit exponent the letter stands exactly kExponentWidth places before the end, so
  // such a number is already aligned.
  if (*align == 0 || isExponentLetter(field[w - kExponentWidth])) return true;
  if (length + kExponentWidth > w) return false;
  // In a width of 14, "12.5" moves from offsets 10 to 13 to offsets 6 to 9, and the last four
  // become blank. Source and target can overlap, hence memmove.
  std::memmove(field + (w - length - kExponentWidth), field + (w - length), text.size());
  std::memset(field + (w - kExponentWidth), ' ', kExponentWidth);
  return true;
}

void SHOWTITLE(WORKAREA *work, TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *mode) {
  if (tpo->TITLELEN <= 0) return;
  std::string head;
  std::string tail;
  switch (*mode) {
    case 1:
      head = " Model Title: ";
      break;
    case 2:
      head = "NAME          ";
      break;
    case 3:
      head = "TITLE ";
      tail = ";";
      break;
    default:
      return;
  }
  // One leading blank, the label and the ending must fit in the line width with the title.
  const int64_t room = tpo->LINLEN - 1 - static_cast<int64_t>(head.size() + tail.size());
  // With LINLEN 80, mode 3 leaves 80 - 1 - 7 = 72 characters, so a title of 90 is cut to 72. If
  // the label alone uses up the line, the title part is empty.
  const int64_t shown = std::clamp<int64_t>(room, 0, tpo->TITLELEN);
  outputListText(tpo, *unit, head + blockText(work, tpo, tpo->TITLEBLK, 1, shown) + tail);
}

// The tests on the stored solution and its status come first, and the model text is compared only
// when both pass.
void TSTOPT(const WORKAREA *work, const TPOTYPE *tpo, int32_t *result) {
  *result = 0;
  if (!holdsSolution(tpo)) return;
  const int32_t status = tpo->SOLVSTAT;
  // A merely feasible point is accepted only when OBJROW is 0, since there is then no objective
  // left to improve.
  const bool usable = status == kStatusOptimal || status == kStatusLocalOptimum ||
                      status == kStatusCutoff || (status == kStatusFeasible && tpo->OBJROW == 0);
  if (!usable) return;
  *result = SAMTXT(work, tpo, &tpo->TXTSNAPBLK[kSnapSolve], &tpo->TXTSNAPLEN[kSnapSolve]);
}

// The row is evaluated only at the raised point, so ROWSLACK must still hold its value at the
// stored solution. For a row x * x at x = 2 with 4 stored, the quotient is 4 + 2^-12, about
// 4.000244: the error shrinks with the step.
void FDROWDERIV(WORKAREA *work, TPOTYPE *tpo, const int32_t *row, const int32_t *variable,
                double *derivative, int32_t *status) {
  // A power of two, so that x + step - x is exact wherever x is not much above 2^40.
  constexpr double kStep = 1.0 / 4096.0;
  *status = kDerivativeFailed;
  if (!isLiveBlock(tpo, tpo->VARPRIMAL)) return;
  const double x = getBlkDbl(work, tpo, tpo->VARPRIMAL, *variable);
  // The raised value is written into the shared solution itself, so no path between here and the
  // restoring write at the end may return early.
  putBlkDbl(work, tpo, tpo->VARPRIMAL, *variable, x + kStep);
  std::vector<int32_t> tuple;
  ScalarRowCode code;
  if (loadScalarRow(work, tpo, *row, &tuple, &code)) {
    const std::vector<int32_t> ilist = copyInstructionList(work, tpo);
    double value = 0.0;
    double guide = 0.0;
    int32_t evaluation = 0;
    EVLROW(work, tpo, &code, ilist.data(), &value, &evaluation, &guide);
    if (evaluation == 0) {
      *derivative = (value - blockDblAt(work, tpo, tpo->ROWSLACK, *row)) / kStep;
      *status = kDerivativeDone;
    }
  }
  // Writes back the saved x rather than subtracting the step, so no rounding remains in the
  // solution.
  putBlkDbl(work, tpo, tpo->VARPRIMAL, *variable, x);
}

// The text keeps its length: "0.125E+00" becomes "0.125" and four blanks. Stopping at *length - 3
// keeps the four-character comparison inside the text, and a text shorter than four characters is
// not scanned.
void NOEXPZERO(char *text, const int32_t *length) {
  for (int32_t p = 1; p <= *length - 3; ++p) {
    if (std::memcmp(text + (p - 1), "E+00", 4) == 0) std::memset(text + (p - 1), ' ', 4);
  }
}

// Example with length 5: two blanks, "ab" and a blank become "ab" and three blanks, and *length
// becomes 2.
void LJUSTIFY(char *text, int32_t *length) {
  const int32_t n = *length;
  int32_t first = 1;
  while (first <= n && text[first - 1] == ' ') ++first;
  // An all-blank text also keeps its *length, so a caller cannot take a changed length as the sign
  // of a blank text.
  if (first > n) return;
  std::memmove(text, text + (first - 1), static_cast<size_t>(n - first + 1));
  std::memset(text + (n - first + 1), ' ', static_cast<size_t>(first - 1));
  int32_t last = n;
  while (last >= 1 && text[last - 1] == ' ') --last;
  *length = last;
}

void RJUSTIFY(char *text, const int32_t *width) {
  const int32_t w = *width;
  int32_t last = w;
  while (last >= 1 && text[last - 1] == ' ') --last;
  // Nothing to move: the text is all blank or already ends in the last position.
  if (last < 1 || last == w) return;
  std::memmove(text + (w - last), text, static_cast<size_t>(last));
  // The front is blanked only after the move, as it still held the text until then. In a width of
  // 5, "ab" lands in positions 4 and 5 and positions 1 to 3 are cleared.
  std::memset(text, ' ', static_cast<size_t>(w - last));
}
