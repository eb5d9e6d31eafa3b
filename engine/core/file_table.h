// The data file table FILETABLE of the state record: the files that data sections read and that
// output operations write, on a used list (most recently opened first) and a free list.
//
// Every entry is on exactly one list; an entry on the used list has an open handle, an entry on
// the free list has neither a handle nor a saved-line block. The entries that are read share
// one line buffer, FILELINE: it holds the current line of the entry LINEOWNER, and every other
// entry whose line is only partly read keeps that line in its saved-line block until it is
// opened again. So a model can switch between files in the middle of a line and each file
// resumes at the character after the last one read.
//
// File names are stored and compared as given, letter case included: on this system two names
// that differ in case are two files. At most the first 511 characters of a name are stored.
#ifndef ENGINE_CORE_FILE_TABLE_H
#define ENGINE_CORE_FILE_TABLE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of OPENDATAFILE.
enum DataFileStatus : int32_t {
  kDataFileOpen = 0,
  kDataFileTableFull = 2,  // no free entry, or no work memory to keep a line
  kDataFileNoOpen = 3,     // the file cannot be opened for reading
};

// Empties the table: every entry free (free list 1, 2, ..., 256), no handles or saved lines,
// no current entry, reader flag 1; the text reader's look-ahead words 0 and CMPLINE 1. Files
// still open are not closed (CLSFILES does that before).
void INITFILES(TPOTYPE *tpo);

// Enters a file the caller has already opened (its handle in *handle) under the name, which
// ends at its NUL or after *length characters when *length > 0. Result 0: the entry is the
// newest on the used list and the current entry, with no line read. Result 1 when the table is
// full: the file is closed and *handle cleared, so nothing is left open.
int32_t ADDFILE(TPOTYPE *tpo, const char *name, const int32_t *length, int64_t *handle);

// The newest open entry whose name equals the given one (read as for ADDFILE), or 0.
int32_t FINDFILE(const TPOTYPE *tpo, const char *name, const int32_t *length);

// Makes the named file the one being read: an open entry of that name is taken up again (its
// saved line back in FILELINE, the saved-line block released); otherwise the file is opened
// for reading and entered as by ADDFILE. The line of the entry that FILELINE held before is
// kept in that entry's saved-line block. *entry is the entry read from now on; *status 0, or
// kDataFileTableFull / kDataFileNoOpen with the table unchanged (*entry 0).
void OPENDATAFILE(WORKAREA *work, TPOTYPE *tpo, const char *name, const int32_t *length,
                  int32_t *entry, int32_t *status);

// Closes the one entry *k of the used list, wherever it stands on it (an include file read to
// its end): its saved-line block is released, its file closed, and it becomes the first free
// entry; the current entry becomes 0 when it was *k. Nothing for an entry not on the used list.
void CLSFILE(TPOTYPE *tpo, const int32_t *k);

// Closes entries from the newest until entry *k is the newest (*k 0, or an entry not on the
// used list: all of them): each releases its saved-line block, closes its file and becomes the
// first free entry. The current entry then is *k (0 when it was not found).
void CLSFILES(TPOTYPE *tpo, const int32_t *k);

#endif
