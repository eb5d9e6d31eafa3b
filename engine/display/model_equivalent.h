// The model that the engine's solver model holds (one read from an MPS or MPI file) written back
// as modelling-language text: MODEQUIV builds the lines, SETMODTXT makes them the engine's model
// text. The loader of model files calls both; the text then compiles and generates like any
// model the user typed.
//
// The text is "MODEL:", a TITLE statement when the model has a title, the objective (left out
// when every cost is 0 and it has no instructions), one statement per constraint and per cone, the
// declarations of the integer, bounded, free, semicontinuous and set-member variables, and "END".
// Lines are at most LINLEN characters wide (a longer name stands alone on its line).
#ifndef ENGINE_DISPLAY_MODEL_EQUIVALENT_H
#define ENGINE_DISPLAY_MODEL_EQUIVALENT_H

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/tpotype.h"

// Statuses of MODEQUIV (each after its message: 181, 191, 327 or 0). The rows and objective of
// a model that holds instruction lists (nonlinear rows, as MPI files give) are written from
// their instructions, relation and right side inside.
enum EquivalentStatus : int32_t {
  kEquivalentDone = 0,
  kEquivalentDataFailed = 2,   // message 181: the model's dimensions, names, data or types
  kEquivalentNoText = 3,       // message 327: an instruction without text form (in MSGINT(1))
  kEquivalentNoMemory = 5,     // message 0
  kEquivalentQueryFailed = 6,  // message 191: another library query failed
};

// Writes SOLVMODEL as model text. On kEquivalentDone the caller owns two new work blocks: the
// characters of all lines back to back (*text_block) and the one-based line ends (*end_block:
// line i is the characters after end(i - 1) up to end(i)), *line_count lines. Bit 0 of *flags
// reports changed names with message 179. With *scenario above 0 the title becomes the engine
// model's title, " - " and "Scenario" with the number. On failure no block is left. At trace
// level 3 or more the instruction data of a model that has them are listed as read.
void MODEQUIV(WORKAREA *work, TPOTYPE *tpo, int32_t *line_count, int32_t *end_block,
              int32_t *text_block, const int32_t *flags, const int32_t *scenario, int32_t *status);

// Installs the text MODEQUIV made as the model text: the solution status becomes unknown, the old
// text and the generated model are released, *text_block is taken over (set to 0) and the line
// table built from *end_block, which stays the caller's. *status 0, or 1 when work memory ran
// short (the old text then stays).
void SETMODTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *line_count, const int32_t *end_block,
               int32_t *text_block, int32_t *status);

// ---- The names of the text ----

// count names: the prefix letter and the number, zero-padded to the digits of count ("C001" to
// "C150" for 150).
std::vector<std::string> DEFNAMES(int32_t count, char prefix);
// Makes every name an identifier of the modelling language (cut to 64 characters, "_" in front
// of a leading digit, upper case, other characters "_") and unique among the names in taken and
// the list (a name that meets an earlier one, also one differing only in case, gets "_2", "_3",
// ... until it is free); the new names are added to taken. Rows and variables share one name
// space in the text, so the lists of one text share taken. Returns how many names were cut,
// prefixed, had a character replaced or were made unique.
int32_t LEGALNAMES(std::vector<std::string> &names, std::unordered_set<std::string> &taken);
// The scenario rewrite of the names of a scenario's model: the digits after the last "_" and
// two more characters ("X_SC000003") are taken as a scenario number k and the name ends in
// k + 1 padded to width digits ("X_SC04" with width 2); a name starting with "NAC" and without
// "_" gets one in front. False, the list unchanged, when a name does not have that form.
bool DETNAMES(std::vector<std::string> &names, int32_t width);

#endif
