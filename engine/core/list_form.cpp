/*
 * list_form.cpp: list-form and fixed-field numbers for engine lines (see list_form.h).
 */
#include "engine/core/list_form.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kListRealDigits = 15;

void appendRightAligned(std::string &line, std::string_view text, int width) {
  if (static_cast<int>(text.size()) < width) line.append(width - text.size(), ' ');
  line.append(text);
}

std::string_view toChars(char *first, char *last, double value, std::chars_format format,
                         int precision) {
  const auto result = std::to_chars(first, last, value, format, precision);
  return {first, static_cast<size_t>(result.ptr - first)};
}

/* 15 significant digits: fixed for 0.1 <= |x| < 1e15 (and zero), else d.dddE+eee. The choice
 * is made on the rounded value, so 0.09999999999999999 is written as 0.100000000000000. */
std::string formatListReal(double value) {
  char buffer[64];
  const std::string_view scientific = toChars(buffer, buffer + sizeof buffer, value,
                                              std::chars_format::scientific, kListRealDigits - 1);
  if (!std::isfinite(value)) return std::string(scientific);
  const size_t e_pos = scientific.find('e');
  const int exponent = std::atoi(std::string(scientific.substr(e_pos + 1)).c_str());
  if (value == 0.0 || (exponent >= -1 && exponent < kListRealDigits)) {
    char fixed[64];
    std::string text(toChars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed,
                             kListRealDigits - 1 - (value == 0.0 ? 0 : exponent)));
    if (text.find('.') == std::string::npos) text += '.';  // 15 digits before the point
    return text;
  }
  std::string text(scientific.substr(0, e_pos));
  text += exponent < 0 ? "E-" : "E+";
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, std::abs(exponent));
  text.append(3 - (result.ptr - digits), '0');
  text.append(digits, result.ptr);
  return text;
}

/* The decimal exponent of `value` once rounded to `digits` significant digits, and those digits
 * (without sign or point). */
int roundedExponent(double value, int digits, std::string &mantissa) {
  char buffer[64];
  const std::string_view text = toChars(buffer, buffer + sizeof buffer, std::fabs(value),
                                        std::chars_format::scientific, digits - 1);
  const size_t e_pos = text.find('e');
  mantissa.clear();
  for (const char c : text.substr(0, e_pos)) {
    if (c != '.') mantissa += c;
  }
  return std::atoi(std::string(text.substr(e_pos + 1)).c_str());
}

/* Fixed notation with `decimals` decimals; a value without decimals keeps its point. */
std::string fixedText(double value, int decimals) {
  char buffer[64];
  std::string text(
      toChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals));
  if (decimals == 0) text += '.';
  return text;
}

}  // namespace

void appendGeneralField(std::string &line, double value, int width, int digits) {
  if (!std::isfinite(value)) {
    char buffer[16];
    appendRightAligned(
        line, toChars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits),
        width);
    return;
  }
  if (value == 0.0) {
    appendRightAligned(line, fixedText(0.0, digits - 1), width - 4);
    line.append(4, ' ');
    return;
  }
  std::string mantissa;
  const int exponent = roundedExponent(value, digits, mantissa) + 1;
  if (exponent >= 0 && exponent <= digits) {
    appendRightAligned(line, fixedText(value, digits - exponent), width - 4);
    line.append(4, ' ');
    return;
  }
  std::string text = value < 0.0 ? "-0." : "0.";
  text += mantissa;
  text += exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  appendRightAligned(line, text, width);
}

void appendListInteger(std::string &line, int64_t value) {
  appendFixedInteger(line, value, kListIntegerWidth);
}

void appendListReal(std::string &line, double value) {
  appendRightAligned(line, formatListReal(value), kListRealWidth);
}

void appendFixedInteger(std::string &line, int64_t value, int width) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view text(buffer, result.ptr - buffer);
  if (static_cast<int>(text.size()) > width) {
    line.append(width, '*');
    return;
  }
  appendRightAligned(line, text, width);
}

std::string formatGeneral(double value, int significant) {
  char buffer[64];
  return std::string(
      toChars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant));
}

void appendFixedReal(std::string &line, double value, int width, int decimals) {
  char buffer[400];
  const std::string_view text =
      toChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (!std::isfinite(value) || static_cast<int>(text.size()) > width) {
    line.append(width, '*');
    return;
  }
  appendRightAligned(line, text, width);
}
