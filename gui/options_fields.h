// The rules by which the options pages read, check, show and step the numbers typed into their
// fields. They stand on the text parsers of gui_helpers.h and add what a field of the sheet
// means: an empty field reads as 0, a field is valid within its parameter's limits (with the
// table's "no limit" codes), reals show in the C library's "%g" form, and a spin step stays
// within the limits and shows "None" at the field's none value.
#ifndef GUI_OPTIONS_FIELDS_H
#define GUI_OPTIONS_FIELDS_H

#include <QString>
#include <optional>

class CTARPOTolerances;

// What a field's text reads as: the value (-1 on an error) and whether it was a none word.
struct IntFieldValue {
  int value = 0;
  bool none = false;
  bool error = false;
};
struct RealFieldValue {
  double value = 0.0;
  bool none = false;
  bool error = false;
};

// A none word gives 0 with `none`; an empty text gives 0; any other text must be a decimal
// integer with leading blanks allowed and nothing after it (trailing blanks are an error).
IntFieldValue ParseIntField(const QString &text);
// The same for a real number, whose magnitude may not exceed 1e200.
RealFieldValue ParseRealField(const QString &text);

// The parameter's integer limits: an upper limit of -1 means none (the largest int).
int IntUpperLimit(const CTARPOTolerances &record, int parameter);
// The text reads without error as a value within the parameter's integer limits (a none word
// is 0).
bool IntFieldInLimits(const QString &text, const CTARPOTolerances &record, int parameter);
// The text reads without error as a value within the parameter's real limits: an upper limit
// of -1.0 and a lower limit of exactly 1.0 mean none (1e200 and -1e200 stand in).
bool RealFieldInLimits(const QString &text, const CTARPOTolerances &record, int parameter);

// The C library's "%g" text of a real: six significant digits, two exponent digits at least.
QString FormatRealField(double value);

// One spin step of an integer field: the text read as an integer (a none word stands for
// `noneValue` when the field has one), plus `step`, capped at the upper limit and then raised
// to the lower limit. The new text ("None" at the none value, else decimal), or nothing when
// the text does not read or the value would not change.
std::optional<QString> StepSpinText(const QString &text, int step, const CTARPOTolerances &record,
                                    int parameter, std::optional<int> noneValue);

#endif
