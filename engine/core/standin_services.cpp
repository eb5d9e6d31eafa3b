// Stand-ins for services of later engine subsystems (see standin_services.h).
#include "engine/core/standin_services.h"

#include <algorithm>
#include <cstring>

#include "engine/core/message_catalogue.h"
#include "engine/core/message_routine.h"
#include "engine/core/names.h"

void showNotYetAvailable(WORKAREA *work, TPOTYPE *tpo, const char *keyword) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, keyword, std::min(std::strlen(keyword), sizeof tpo->MSGTEXT));
  ERRMSH(work, tpo, &kNotYetAvailableMessage);
}

void DODEBUG(WORKAREA *work, TPOTYPE *tpo, const int32_t *, const int32_t *, const int32_t *) {
  showNotYetAvailable(work, tpo, "DEBUG");
}

int32_t GETVARPRIMAL(TPOTYPE *tpo, const char *name, const int32_t *length, double *) {
  constexpr int32_t kUnknownName = 1;
  constexpr int32_t kNoValues = 2;
  if (tpo->WORKADDR == nullptr) return kNoValues;
  const size_t limit = *length > 0 ? static_cast<size_t>(*length) : kNameLen + 1;
  size_t n = 0;
  while (n < limit && name[n] != '\0' && (*length > 0 || name[n] != ' ')) ++n;
  if (n == 0 || n > static_cast<size_t>(kNameLen)) return kUnknownName;
  char key[kNameLen + 1];
  std::memcpy(key, name, n);
  key[n] = '\0';
  int32_t kind = 0;
  int32_t index = 0;
  FNDSYM(tpo->WORKADDR, tpo, key, &kind, &index);
  return kind == kSymScalar || kind == kSymAttribute ? kNoValues : kUnknownName;
}

void STOREINCUMBENT(WORKAREA *, TPOTYPE *, const double *) {}

void OUTSOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *all_values, const char *, const int32_t *,
            const char *, const int32_t *, const int32_t *) {
  showNotYetAvailable(work, tpo, *all_values == 1 ? "SOLU" : "NONZ");
}

void RESULTSUMMARY(WORKAREA *, TPOTYPE *) {}

void RANGERPT(WORKAREA *work, TPOTYPE *tpo) {
  showNotYetAvailable(work, tpo, "RANGE");
}

void TSTOPT(WORKAREA *, TPOTYPE *, int32_t *valid) {
  *valid = -1;
}

void SETSYNTAX(TPOTYPE *tpo, const int32_t *syntax) {
  tpo->ROWSYNTAX = *syntax;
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
      ++p;
      continue;
    }
    if (!isSeparator(c)) break;
    ++p;
  }
  *position = std::min(p, *length + 1);
  *character = p <= *length ? line[p - 1] : ' ';
}
