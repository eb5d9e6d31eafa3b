// The engine's one database connection and the credentials it presents.
//
// The engine keeps at most one connection open per state record (DBLINK, DBNAME, DBNAMELEN in
// engine/state/language_state.h): a request for the data source it is connected to reuses it, a
// request for any other name (the comparison is exact, case and length included) ends it and
// connects anew. The connection stays open until CLOSEODBC, which the end of the outermost model
// request calls.
//
// The user id and password (DBUSERID, DBPASSWD in core/tpo_core.h) are set by the commands DBUID
// and DBPWD and by the graphical program through DBUSER; every new connection presents the
// values stored at that moment. The password goes to the database link and nowhere else: DBUSER
// never hands it back, and a replaced text is wiped from memory, not merely overwritten.
#ifndef ENGINE_LANGUAGE_DB_CONNECTION_H
#define ENGINE_LANGUAGE_DB_CONNECTION_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Statuses of OPENODBC.
enum OpenOdbcStatus : int32_t {
  kOdbcConnected = 0,  // connected, newly or already
  kOdbcNoLink = 1,     // the link object could not be made
  kOdbcRefused = 2,    // the data source refused the connection (or the name is too long)
};

// Makes sure that a connection to the data source `name` (*length characters, no NUL needed) is
// open. On status kOdbcNoLink or kOdbcRefused MSGTEXT2 holds the reason, blank padded, for
// message 38, and the engine is left unconnected.
void OPENODBC(WORKAREA *work, TPOTYPE *tpo, const char *name, const int32_t *length,
              int32_t *status);

// Ends the connection (if any) and frees the link object. Safe to call when nothing was ever
// connected.
void CLOSEODBC(TPOTYPE *tpo);

// Stores `count` characters of `text` (cut to DBTEXTMAX) and a NUL in a credential field of
// kDbTextField bytes, after wiping what it held; *length receives the characters stored.
void storeCredential(const TPOTYPE *tpo, char *field, int32_t *length, const char *text,
                     int32_t count);

#endif
