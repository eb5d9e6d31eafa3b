/*
 * help_catalogue.h: the texts of the HELP command, the engine's built-in command reference.
 *
 * The catalogue maps a help number to an ordered list of output items: 0 (or below) is the
 * general introduction, and 1 to 64 are the rows of the command table, so a command's help
 * number is its row. Rows that share a text (RVRT and REV, MIN and MAX) give the same items, and
 * paragraphs shared by two texts (the line range of DELETE and ALTER, the optional text and name
 * of SOLUTION and NONZEROES, the MPI notes of SMPI and RMPI) are stored once.
 *
 * A text item is written in list form, with one blank in front of it, so a text that begins with
 * a blank is shown from column 3; no text holds more than 62 characters. The two generated
 * blocks are produced by their owners when the help is written: the parameter table of the SET
 * text (one row per engine parameter, laid out by `composeHelpParameterRow`) and the list of
 * solver-library settings of the APISET text.
 *
 * The catalogue writes nothing; the HELP command walks the items and writes them.
 */
#ifndef ENGINE_COMMANDS_HELP_CATALOGUE_H
#define ENGINE_COMMANDS_HELP_CATALOGUE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kGeneralHelpNumber = 0;
inline constexpr int32_t kLastHelpRow = 64;  // rows of the command table
inline constexpr int kHelpTextLimit = 62;    // most characters of one text item
inline constexpr int32_t kHelpParameterCount = 120;

enum class HelpItemKind : uint8_t {
  kText,            // `text`, written in list form
  kBlankLine,       // one empty line
  kParameterTable,  // the SET text's table of engine parameters, one row each
  kApiSettings,     // the APISET text's list of solver-library settings, between blank lines
};

struct HelpItem {
  HelpItemKind kind;
  std::string_view text;  // for kText; points into the constant catalogue
};

/* The items of help number `number`: the general text for 0 and below, a command row's text
 * for 1 to 64, and, for rows without a text of their own (TRACE, CLRMEM, HMODEL, INT to SUB,
 * VECTOR, SCENE, HEXT, the reserved rows) and numbers above 64, a blank line and the line
 * " No help available on this command". Never fails. */
std::vector<HelpItem> helpItems(int32_t number);

/* True when command row `row` has a help text of its own. */
bool hasHelpText(int32_t row);

/* One row of the SET text's parameter table, as the engine parameter table and its working
 * values give it. `type`: 1 integer, 2 real, 0 the hurdle (index 16). */
struct HelpParameterRow {
  int32_t index;          // 1 to 120
  std::string_view name;  // the six-letter name
  int32_t type;
  int32_t int_value;  // working value of an integer parameter
  double real_value;  // working value of a real parameter, or the hurdle value
  bool hurdle_set;    // for the hurdle: a value is set
};

/* The short description of engine parameter `index` (1 to 120), at most 46 characters; the
 * hurdle's depends on whether a value is set. Empty for indices outside 1 to 120. */
std::string_view helpParameterDescription(int32_t index, bool hurdle_set);

/* The table line of one parameter, starting in column 1: the index right-aligned in 6 columns,
 * three blanks, the name, the value in 13 columns (integers right-aligned; reals with two
 * decimals, one for index 101, in exponent form when fixed notation would hide the value or
 * not fit; "NONE" for an unset hurdle), three blanks and the description. */
std::string composeHelpParameterRow(const HelpParameterRow &row);

#endif
