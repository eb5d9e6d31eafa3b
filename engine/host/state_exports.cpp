// The few fields of the state record that the graphical program sets or reads, so that the
// program keeps the record opaque: the attached work memory, the input end flag and the database
// log-in texts.
#include <cstring>

#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"

void ATTACHWORKMEM(WORKAREA *work, TPOTYPE *tpo, const int64_t *bytes) {
  TARPHEAPSZ(tpo, bytes);
  INTMEM(work, tpo);
  tpo->WORKADDR = work;
}

WORKAREA *ATTACHEDWORKMEM(const TPOTYPE *tpo) {
  return tpo->WORKADDR;
}

void WIPEDBLOGIN(TPOTYPE *tpo) {
  explicit_bzero(tpo->DBUSERID, sizeof tpo->DBUSERID);
  explicit_bzero(tpo->DBPASSWD, sizeof tpo->DBPASSWD);
}

int32_t GETINPUTEND(const TPOTYPE *tpo) {
  return tpo->INPUTEND;
}

void SETINPUTEND(TPOTYPE *tpo, const int32_t *flag) {
  tpo->INPUTEND = *flag;
}
