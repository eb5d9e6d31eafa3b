// Stand-in host callbacks and line writer (see standin_host.h).
#include "engine/standin_host.h"

#include <algorithm>
#include <cstring>

#include "engine/cfile.h"

int32_t STSMEM(const int64_t *, const int64_t *) {
  return 1;
}

int32_t PRINTB() {
  return 1;
}

void OUTLIN(TPOTYPE *tpo, const TPOUNIT *unit, char *line, const int32_t *buffer_length) {
  // With output off, the buffer is left unchanged as well.
  if (tpo->OUTOFF > 0) return;
  // One place is kept for the NUL: LINLEN 80 and a buffer of 41 give at most 40 characters, with
  // the NUL at index 40.
  int32_t n = std::min(tpo->LINLEN, *buffer_length - 1);
  while (n > 0 && line[n - 1] == ' ') --n;
  line[std::max(n, 0)] = '\0';
  if (*unit == tpo->SCRUNIT || *unit == tpo->TERMUNIT) return;
  std::FILE *file = unitFile(*unit);
  CFPUTLINE(line, &file);
}

void SKIPLN(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *n) {
  for (int32_t i = 0; i < *n; ++i) {
    // Uses LINEBUF as its blank line, so any text still waiting there is lost.
    std::memset(tpo->LINEBUF, ' ', sizeof tpo->LINEBUF);
    int32_t len = sizeof tpo->LINEBUF;
    OUTLIN(tpo, unit, tpo->LINEBUF, &len);
  }
}

void LOADUSERLIB(void **library, void **function) {
  *library = nullptr;
  *function = nullptr;
}
