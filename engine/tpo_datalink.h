// Fields of the state record that the data links keep.
#ifndef ENGINE_TPO_DATALINK_H
#define ENGINE_TPO_DATALINK_H

#include <cstdint>

struct TpoDataLink {
  int64_t XLSESSION;       // spreadsheet-link session handle, 0 = none
  int32_t TXTLOOK[1 + 2];  // look-ahead words of the text reader
};

#endif
