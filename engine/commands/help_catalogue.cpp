/*
 * help_catalogue.cpp: looking up a help text and laying out the SET text's parameter rows.
 *
 * The texts are in help_catalogue_table.cpp; here a layout is split into items and its shared
 * paragraphs are put in place.
 */
#include "engine/commands/help_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/commands/help_catalogue_table.h"

namespace {

constexpr int32_t kHurdleIndex = 16;
constexpr int32_t kBigMIndex = 101;  // the one real shown with one decimal
constexpr int kIndexWidth = 6;
constexpr int kValueWidth = 13;
constexpr std::string_view kNoHelpLine = " No help available on this command";

const HelpText *findHelpText(int32_t number) {
  for (const HelpText &text : helpTexts()) {
    if (number >= text.first_row && number <= text.last_row) return &text;
  }
  return nullptr;
}

const char *sharedParagraph(std::string_view name) {
  for (const SharedHelpParagraph &paragraph : sharedHelpParagraphs()) {
    if (paragraph.name == name) return paragraph.layout;
  }
  return nullptr;
}

void appendLayout(std::string_view layout, std::vector<HelpItem> &items);

/* One layout line as an item, or the items of the block or paragraph it names. */
void appendLayoutLine(std::string_view line, std::vector<HelpItem> &items) {
  if (line.empty()) {
    items.push_back({HelpItemKind::kBlankLine, {}});
  } else if (line == "{PARMTABLE}") {
    items.push_back({HelpItemKind::kParameterTable, {}});
  } else if (line == "{APISHOW}") {
    items.push_back({HelpItemKind::kApiSettings, {}});
  } else if (line.front() == '{' && line.back() == '}') {
    const char *paragraph = sharedParagraph(line.substr(1, line.size() - 2));
    if (paragraph != nullptr) appendLayout(paragraph, items);
  } else {
    items.push_back({HelpItemKind::kText, line});
  }
}

void appendLayout(std::string_view layout, std::vector<HelpItem> &items) {
  for (;;) {
    const size_t end = layout.find('\n');
    appendLayoutLine(layout.substr(0, end), items);
    if (end == std::string_view::npos) return;
    layout = layout.substr(end + 1);
  }
}

void appendRightAligned(std::string &line, std::string_view text, int width) {
  if (static_cast<int>(text.size()) < width) line.append(width - text.size(), ' ');
  line.append(text);
}

/* A real with `decimals` decimals: fixed notation when it fits the value column and does not
 * round a non-zero value away, else a mantissa with an exponent ("3.00E-06"). */
std::string formatParameterReal(double value, int decimals) {
  char buffer[400];
  const double magnitude = std::fabs(value);
  const bool fixed_shows_it = magnitude == 0.0 || (magnitude >= 0.01 && magnitude < 1e9);
  const auto format = fixed_shows_it ? std::chars_format::fixed : std::chars_format::scientific;
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, decimals);
  std::string text(buffer, result.ptr);
  std::replace(text.begin(), text.end(), 'e', 'E');
  return text;
}

std::string formatParameterValue(const HelpParameterRow &row) {
  if (row.type == 0 && !row.hurdle_set) return "NONE";
  if (row.type == 1) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, row.int_value);
    return std::string(buffer, result.ptr);
  }
  return formatParameterReal(row.real_value, row.index == kBigMIndex ? 1 : 2);
}

}  // namespace

std::vector<HelpItem> helpItems(int32_t number) {
  std::vector<HelpItem> items;
  const HelpText *text = findHelpText(std::max(number, kGeneralHelpNumber));
  if (text == nullptr) {
    items.push_back({HelpItemKind::kBlankLine, {}});
    items.push_back({HelpItemKind::kText, kNoHelpLine});
    return items;
  }
  appendLayout(text->layout, items);
  return items;
}

bool hasHelpText(int32_t row) {
  return row >= 1 && findHelpText(row) != nullptr;
}

std::string_view helpParameterDescription(int32_t index, bool hurdle_set) {
  if (index < 1 || index > kHelpParameterCount) return {};
  if (index == kHurdleIndex && hurdle_set) return hurdleSetDescription();
  return helpParameterDescriptions()[index - 1];
}

std::string composeHelpParameterRow(const HelpParameterRow &row) {
  std::string line;
  char index[16];
  const auto result = std::to_chars(index, index + sizeof index, row.index);
  appendRightAligned(line, std::string_view(index, result.ptr - index), kIndexWidth);
  line += "   ";
  line += row.name;
  appendRightAligned(line, formatParameterValue(row), kValueWidth);
  line += "   ";
  line += helpParameterDescription(row.index, row.hurdle_set);
  return line;
}
