// Fields of the state record that the data links keep.
#ifndef ENGINE_CORE_TPO_DATALINK_H
#define ENGINE_CORE_TPO_DATALINK_H

#include <cstdint>

#include "engine/core/tpo_api.h"

// Characters the text reader can queue: a line marker and the character after it.
inline constexpr int32_t kSourceQueueCap = 5;
// Capacity of the connected data-source name, the NUL included.
inline constexpr int32_t kDbNameCap = 800;

struct TpoDataLink {
  void *XLSESSION;         // spreadsheet-link session handle, null = none
  int32_t TXTLOOK[1 + 2];  // look-ahead words of the text reader
  // The line buffer that the text reader shares among the files of FILETABLE, and the entry
  // whose current line it holds (0 = none). The lines of the other entries wait in their
  // saved-line blocks (file_table.h).
  char FILELINE[kCmdWidth];
  int32_t LINEOWNER;
  // The character source of the compile text buffer (text_input.h): characters queued for
  // delivery (SRCQUEUED of them, SRCQNEXT the next one), the quote character of an open quoted
  // text of the model (NUL for none), the comment of an include file that continues on its next
  // line, the model line being read, and whether the source has just come back from an include
  // file.
  char SRCQUEUE[kSourceQueueCap];
  int32_t SRCQUEUED;
  int32_t SRCQNEXT;
  char SRCQUOTE;
  int32_t SRCCOMMENT;
  int32_t SRCLINE;
  int32_t SRCBACK;
  // The run-time input lists (data_input.h) that the compiler fills: blocks of 32-bit variable
  // numbers with their counts, 0 when empty. The data-value list is asked before generation,
  // the start-value list before a solve.
  int32_t RTDATABLK;
  int32_t NRTDATA;
  int32_t RTSTARTBLK;
  int32_t NRTSTART;
  // The database connection (engine/language/db_connection.h): the database link object (null
  // until ODBCINIT), and the name of the data source it is connected to with its length, which
  // is above 0 exactly while a connection is open. The error text of the link goes to MSGTEXT2,
  // which message 38 shows.
  void *DBLINK;
  char DBNAME[kDbNameCap];
  int32_t DBNAMELEN;
};

#endif
