// The COM and CAT listings of the command table: the commands by help category, laid out in
// columns of eight characters, and CAT's question loop over the categories.
#ifndef ENGINE_COMMANDS_COMMAND_LISTING_H
#define ENGINE_COMMANDS_COMMAND_LISTING_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum ListingMode : int32_t {
  kListCommands = 0,    // COM: every category with its commands
  kListCategories = 1,  // CAT: the category names, then the commands of the categories asked for
};

// Writes the listing to the unit. In CAT mode it then asks " Which category is of interest (1
// to  9)?" and lists the commands of each category answered, until the answer is no number of
// a category (or the input ends). An answer that is no number at all is left on the command line
// (CMDLEN > 0, the cursor on its first word) for the command loop to run; any other end leaves
// CMDLEN 0.
void CMDLIST(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *mode);
// Writes the keywords of one category (in table order) in cells of eight columns, as many a
// line as the terminal width LINLEN leaves room for after six leading blanks.
void CATLIST(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *category);

#endif
