// The data file table (see file_table.h).
#include "engine/file_table.h"

#include <cstring>

// Chains all entries into one free list through 1-based NEXT and PREV links, with 0 as the end
// mark, and overwrites HANDLE without closing any open file.
void INITFILES(TPOTYPE *tpo) {
  FILETABLE &f = tpo->FILES;
  f.FILECAP = kFileTableCap;
  for (int32_t k = 1; k <= kFileTableCap; ++k) {
    FILEENTRY &e = f.ENTRY[k];
    std::memset(e.NAME, ' ', sizeof e.NAME);
    e.NAME[0] = '\0';
    e.HANDLE = 0;
    e.LINELEN = 0;
    e.LINEPOS = 1;
    e.SAVEBLK = 0;
    e.NEXT = (k < kFileTableCap) ? k + 1 : 0;
    e.PREV = (k > 1) ? k - 1 : 0;
  }
  f.FREEHEAD = 1;
  f.USEDHEAD = 0;
  f.CURFILE = 0;
  f.READERFLAG = 1;
  tpo->TXTLOOK[1] = 0;
  tpo->TXTLOOK[2] = 0;
  tpo->CMPLINE = 1;
}
