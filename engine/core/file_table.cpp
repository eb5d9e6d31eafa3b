// The data file table (see file_table.h).
#include "engine/core/file_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/cfile.h"
#include "engine/core/line_output.h"
#include "engine/core/workmem.h"

namespace {

// The name as the caller passed it: up to its NUL, at most *length characters when positive,
// and at most the characters an entry stores.
std::string_view givenName(const char *name, const int32_t *length) {
  const int32_t limit = (*length > 0) ? std::min(*length, kFileNameStored) : kFileNameStored;
  int32_t n = 0;
  while (n < limit && name[n] != '\0') ++n;
  return {name, static_cast<size_t>(n)};
}

std::string_view storedName(const FILEENTRY &e) {
  return {e.NAME, std::strlen(e.NAME)};
}

// False when the close failed: an output file then lost its last lines and kept its old contents.
bool closeHandle(int64_t *handle) {
  std::FILE *file = unitFile(*handle);
  *handle = 0;
  return file == nullptr || CFCLOSE(&file) == 0;
}

// Moves the first free entry to the head of the used list and makes it the current entry
// with the name and handle, no line read and no saved line. The caller checked FREEHEAD.
int32_t takeFreeEntry(TPOTYPE *tpo, std::string_view name, int64_t handle) {
  FILETABLE &f = tpo->FILES;
  const int32_t e = f.FREEHEAD;
  FILEENTRY &entry = f.ENTRY[e];
  f.FREEHEAD = entry.NEXT;
  if (f.FREEHEAD != 0) f.ENTRY[f.FREEHEAD].PREV = 0;
  entry.NEXT = f.USEDHEAD;
  entry.PREV = 0;
  if (f.USEDHEAD != 0) f.ENTRY[f.USEDHEAD].PREV = e;
  f.USEDHEAD = e;
  f.CURFILE = e;
  std::memset(entry.NAME, ' ', sizeof entry.NAME);
  std::memcpy(entry.NAME, name.data(), name.size());
  entry.NAME[name.size()] = '\0';
  entry.HANDLE = handle;
  entry.LINELEN = 0;
  entry.LINEPOS = 1;
  entry.SAVEBLK = 0;
  return e;
}

// Takes entry e off the used list, closes it and makes it the first free entry.
void returnEntry(TPOTYPE *tpo, int32_t e) {
  FILETABLE &f = tpo->FILES;
  FILEENTRY &entry = f.ENTRY[e];
  RLSBLK(tpo, &entry.SAVEBLK);
  if (!closeHandle(&entry.HANDLE)) reportWriteFailure(tpo);
  if (tpo->LINEOWNER == e) tpo->LINEOWNER = 0;
  if (entry.PREV != 0) {
    f.ENTRY[entry.PREV].NEXT = entry.NEXT;
  } else {
    f.USEDHEAD = entry.NEXT;
  }
  if (entry.NEXT != 0) f.ENTRY[entry.NEXT].PREV = entry.PREV;
  entry.NEXT = f.FREEHEAD;
  entry.PREV = 0;
  if (f.FREEHEAD != 0) f.ENTRY[f.FREEHEAD].PREV = e;
  f.FREEHEAD = e;
}

bool isOnUsedList(const FILETABLE &f, int32_t k) {
  for (int32_t e = f.USEDHEAD; e != 0; e = f.ENTRY[e].NEXT) {
    if (e == k) return true;
  }
  return false;
}

// Keeps the line that FILELINE holds for its owner in the owner's saved-line block, unless the
// owner is `next` (whose line stays where it is). Returns false when the memory ran out.
bool keepOwnersLine(WORKAREA *work, TPOTYPE *tpo, int32_t next) {
  const int32_t owner = tpo->LINEOWNER;
  if (owner == 0 || owner == next) return true;
  FILEENTRY &entry = tpo->FILES.ENTRY[owner];
  if (entry.LINELEN > 0) {
    const int32_t n = std::min(entry.LINELEN, kCmdWidth);
    int32_t saved = entry.SAVEBLK;
    if (setBlock(work, tpo, kTypeChar, n, &saved) != kBlkGranted) return false;
    entry.SAVEBLK = saved;
    std::memcpy(blkBytes(work, tpo, saved), tpo->FILELINE, static_cast<size_t>(n));
  }
  tpo->LINEOWNER = 0;
  return true;
}

// Gives entry e the line buffer: its saved line comes back and its block is released.
void takeLineBuffer(WORKAREA *work, TPOTYPE *tpo, int32_t e) {
  FILEENTRY &entry = tpo->FILES.ENTRY[e];
  if (entry.SAVEBLK != 0) {
    const int32_t n = std::min(entry.LINELEN, kCmdWidth);
    std::memcpy(tpo->FILELINE, blkBytes(work, tpo, entry.SAVEBLK), static_cast<size_t>(n));
    RLSBLK(tpo, &entry.SAVEBLK);
  }
  tpo->LINEOWNER = e;
  tpo->FILES.CURFILE = e;
}

}  // namespace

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
  tpo->LINEOWNER = 0;
  tpo->TXTLOOK[1] = 0;
  tpo->TXTLOOK[2] = 0;
  tpo->CMPLINE = 1;
}

int32_t ADDFILE(TPOTYPE *tpo, const char *name, const int32_t *length, int64_t *handle) {
  if (tpo->FILES.FREEHEAD == 0) {
    closeHandle(handle);
    return 1;
  }
  takeFreeEntry(tpo, givenName(name, length), *handle);
  return 0;
}

int32_t FINDFILE(const TPOTYPE *tpo, const char *name, const int32_t *length) {
  const std::string_view wanted = givenName(name, length);
  const FILETABLE &f = tpo->FILES;
  for (int32_t e = f.USEDHEAD; e != 0; e = f.ENTRY[e].NEXT) {
    if (storedName(f.ENTRY[e]) == wanted) return e;
  }
  return 0;
}

void OPENDATAFILE(WORKAREA *work, TPOTYPE *tpo, const char *name, const int32_t *length,
                  int32_t *entry, int32_t *status) {
  *entry = 0;
  *status = kDataFileOpen;
  const int32_t found = FINDFILE(tpo, name, length);
  if (found != 0) {
    if (!keepOwnersLine(work, tpo, found)) {
      *status = kDataFileTableFull;
      return;
    }
    takeLineBuffer(work, tpo, found);
    *entry = found;
    return;
  }
  if (tpo->FILES.FREEHEAD == 0) {
    *status = kDataFileTableFull;
    return;
  }
  const std::string path(givenName(name, length));
  std::FILE *file = CFOPEN(path.c_str(), "rt");
  if (file == nullptr) {
    *status = kDataFileNoOpen;
    return;
  }
  if (!keepOwnersLine(work, tpo, 0)) {
    CFCLOSE(&file);
    *status = kDataFileTableFull;
    return;
  }
  *entry = takeFreeEntry(tpo, path, fileUnit(file));
  takeLineBuffer(work, tpo, *entry);
}

void CLSFILES(TPOTYPE *tpo, const int32_t *k) {
  FILETABLE &f = tpo->FILES;
  const bool found = *k != 0 && isOnUsedList(f, *k);
  while (f.USEDHEAD != 0 && f.USEDHEAD != *k) returnEntry(tpo, f.USEDHEAD);
  f.CURFILE = found ? *k : 0;
}

void CLSFILE(TPOTYPE *tpo, const int32_t *k) {
  FILETABLE &f = tpo->FILES;
  if (*k == 0 || !isOnUsedList(f, *k)) return;
  returnEntry(tpo, *k);
  if (f.CURFILE == *k) f.CURFILE = 0;
}
