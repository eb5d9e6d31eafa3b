/*
 * Converts between the text of option fields and numbers, and checks or steps a value against the
 * limits in an option record. Codes for a missing limit are replaced by wide bounds before any
 * comparison.
 */
#include "gui/options_fields.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "gui/gui_helpers.h"
#include "gui/option_record.h"
#include "gui/shared_texts.h"

namespace {

// The table's codes for "no limit" and the magnitudes that stand in for them.
constexpr int kNoIntUpper = -1;
constexpr double kNoRealUpper = -1.0;
// The codes differ by end: an upper limit of -1 or a lower limit of 1 means none.
constexpr double kNoRealLower = 1.0;
constexpr double kLargestValue = 1e200;

}  // namespace

IntFieldValue ParseIntField(const QString &text) {
  IntFieldValue field;
  if (text.isEmpty()) return field;
  field.value = ParseIntText(text, &field.none, &field.error);
  return field;
}

RealFieldValue ParseRealField(const QString &text) {
  RealFieldValue field;
  if (text.isEmpty()) return field;
  field.value = ParseRealText(text, &field.none, &field.error);
  return field;
}

int IntUpperLimit(const CTARPOTolerances &record, int parameter) {
  const int upper = record.upperInteger(parameter);
  return upper == kNoIntUpper ? INT_MAX : upper;
}

bool IntFieldInLimits(const QString &text, const CTARPOTolerances &record, int parameter) {
  const IntFieldValue field = ParseIntField(text);
  // Both ends are inclusive. Only the upper integer limit has a code for none; the lower one is
  // used as it stands.
  return !field.error && field.value >= record.lowerInteger(parameter) &&
         field.value <= IntUpperLimit(record, parameter);
}

bool RealFieldInLimits(const QString &text, const CTARPOTolerances &record, int parameter) {
  const RealFieldValue field = ParseRealField(text);
  if (field.error) return false;
  const double upper = record.upperReal(parameter);
  const double lower = record.lowerReal(parameter);
  return field.value <= (upper == kNoRealUpper ? kLargestValue : upper) &&
         field.value >= (lower == kNoRealLower ? -kLargestValue : lower);
}

// QString's 'g' form is the C library's "%g" without the locale: "1e-09", "1e+12", "0.75".
QString FormatRealField(double value) {
  // Six significant digits are kept, so 1234567 becomes "1.23457e+06" and does not read back
  // exactly.
  return QString::number(value, 'g', 6);
}

std::optional<QString> StepSpinText(const QString &text, int step, const CTARPOTolerances &record,
                                    int parameter, std::optional<int> noneValue) {
  const IntFieldValue field = ParseIntField(text);
  if (field.error) return std::nullopt;
  // 64 bits keep old + step from overflowing when the value is near INT_MAX.
  const int64_t old = field.none && noneValue ? *noneValue : field.value;
  const int64_t stepped =
      std::max<int64_t>(std::min<int64_t>(old + step, IntUpperLimit(record, parameter)),
                        record.lowerInteger(parameter));
  // No change means no new text: with an upper limit of 10, stepping 9 by 5 gives 10, and another
  // step up gives nothing.
  if (stepped == old) return std::nullopt;
  // With a none value of -1 and a lower limit of -1, stepping 0 down shows the none text, and
  // stepping that up gives 0 again.
  if (noneValue && stepped == *noneValue) return QString::fromLatin1(kNoneText);
  return QString::number(stepped);
}
