// The data file table FILETABLE of the state record: the files that data sections read and that
// output operations write, on a used list (most recently opened first) and a free list.
#ifndef ENGINE_FILE_TABLE_H
#define ENGINE_FILE_TABLE_H

#include "engine/tpotype.h"

// Empties the table: every entry free (free list 1, 2, ..., 256), no handles or saved lines,
// no current entry, reader flag 1; the text reader's look-ahead words 0 and CMPLINE 1.
void INITFILES(TPOTYPE *tpo);

#endif
