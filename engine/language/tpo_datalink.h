// Fields of the state record that hold the engine's links to workbooks and databases: the
// spreadsheet-link session and the database connection (db_connection.h). The compiler opens them
// to read a model's data; the data links and the solve road use and close them.
//
// A member record of the state record (engine/core/tpotype.h): plain data that includes only
// standard headers and engine/core/tpo_api.h, so that the state record in core can hold it.
#ifndef ENGINE_LANGUAGE_TPO_DATALINK_H
#define ENGINE_LANGUAGE_TPO_DATALINK_H

#include <cstdint>

// Capacity of the connected data-source name, the NUL included.
inline constexpr int32_t kDbNameCap = 800;

struct TpoDataLink {
  void *XLSESSION;  // spreadsheet-link session handle, null = none
  // The database connection (engine/language/db_connection.h): the database link object (null
  // until ODBCINIT), and the name of the data source it is connected to with its length, which
  // is above 0 exactly while a connection is open. The error text of the link goes to MSGTEXT2,
  // which message 38 shows.
  void *DBLINK;
  char DBNAME[kDbNameCap];
  int32_t DBNAMELEN;
};

#endif
