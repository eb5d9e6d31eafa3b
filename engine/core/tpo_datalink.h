// Fields of the state record that the data links keep.
#ifndef ENGINE_CORE_TPO_DATALINK_H
#define ENGINE_CORE_TPO_DATALINK_H

#include <cstdint>

#include "engine/core/tpo_api.h"

struct TpoDataLink {
  int64_t XLSESSION;       // spreadsheet-link session handle, 0 = none
  int32_t TXTLOOK[1 + 2];  // look-ahead words of the text reader
  // The line buffer that the text reader shares among the files of FILETABLE, and the entry
  // whose current line it holds (0 = none). The lines of the other entries wait in their
  // saved-line blocks (file_table.h).
  char FILELINE[kCmdWidth];
  int32_t LINEOWNER;
};

#endif
