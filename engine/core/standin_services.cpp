// Stand-ins for services of later engine subsystems (see standin_services.h).
#include "engine/core/standin_services.h"

#include <algorithm>
#include <cstring>

#include "engine/core/message_catalogue.h"
#include "engine/core/message_routine.h"

// Reports commands that are not available, switches the model syntax and scans a line for its next
// significant character. The three routines work separately, sharing only the record; the keyword
// is blank-padded in MSGTEXT before ERRMSH runs.
void showNotYetAvailable(WORKAREA *work, TPOTYPE *tpo, const char *keyword) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, keyword, std::min(std::strlen(keyword), sizeof tpo->MSGTEXT));
  ERRMSH(work, tpo, &kNotYetAvailableMessage);
}

void SETSYNTAX(TPOTYPE *tpo, const int32_t *syntax) {
  tpo->ROWSYNTAX = *syntax;
  // SYNTAXONCE makes this a single event: later switches to 1 leave TERSEO and DUALCO as they then
  // stand.
  if (*syntax == 1 && tpo->SYNTAXONCE == 0) {
    tpo->SYNTAXONCE = 1;
    tpo->TERSEO = 0;
    tpo->DUALCO = 2;
  }
}

void NXTSIGCH(const TPOTYPE *tpo, const char *separator, const int32_t *separator_length,
              const char *line, int32_t *position, const int32_t *length,
              const int32_t *skip_comments, char *character) {
  const auto isSeparator = [&](char c) {
    return c == ' ' || std::find(separator, separator + std::max(*separator_length, 0), c) !=
                           separator + std::max(*separator_length, 0);
  };
  int32_t p = std::max(*position, 0) + 1;
  while (p <= *length) {
    const char c = line[p - 1];
    if (*skip_comments != 0 && c == tpo->COMMENTCHAR) {
      while (p <= *length && line[p - 1] != ';') ++p;
      // Steps past the ";". With "!" as comment character, "!a;b" read from position 0 gives "b"
      // at 4.
      ++p;
      continue;
    }
    if (!isSeparator(c)) break;
    ++p;
  }
  *position = std::min(p, *length + 1);
  *character = p <= *length ? line[p - 1] : ' ';
}
