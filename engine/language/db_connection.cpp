// The database connection and its credentials (see db_connection.h).
#include "engine/language/db_connection.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/language/link_basics.h"
#include "ext/dblink/dblink.h"

namespace {

// The link library reads every text of ours up to its NUL.
const int kToNul = 1;

bool isConnectedTo(const TPOTYPE *tpo, std::string_view name) {
  return tpo->DBNAMELEN > 0 && static_cast<size_t>(tpo->DBNAMELEN) == name.size() &&
         std::memcmp(tpo->DBNAME, name.data(), name.size()) == 0;
}

}  // namespace

void OPENODBC(WORKAREA *, TPOTYPE *tpo, const char *name, const int32_t *length, int32_t *status) {
  const std::string dsn(name, static_cast<size_t>(std::max(*length, 0)));
  if (isConnectedTo(tpo, dsn)) {
    *status = kOdbcConnected;
    return;
  }
  if (tpo->DBNAMELEN > 0) CLOSEODBC(tpo);
  if (ODBCINIT(&tpo->DBLINK) == 0 || tpo->DBLINK == nullptr) {
    setMessageText2(tpo, "Could not initialize database object.");
    *status = kOdbcNoLink;
    return;
  }
  // A name that the connected-name field cannot hold could never be matched for reuse, and
  // data-source names are short: it is refused rather than cut.
  if (dsn.size() >= sizeof tpo->DBNAME || dsn.find('\0') != std::string::npos) {
    setMessageText2(tpo, "The data source name is too long or holds a NUL character.");
    *status = kOdbcRefused;
    return;
  }
  // Blanked first, so that a failure shows this call's reason and never an earlier one.
  setMessageText2(tpo, "");
  const int error_length = kMsgTextLen;
  char error[kMsgTextLen] = {};
  int dsrc_status = 0;
  ODBCDSRC(&tpo->DBLINK, dsn.c_str(), &kToNul, tpo->DBUSERID, &kToNul, tpo->DBPASSWD, &kToNul,
           &dsrc_status, error, &error_length);
  if (dsrc_status > 0) {
    setMessageText2(tpo, std::string_view(error, strnlen(error, sizeof error)));
    *status = kOdbcRefused;
    return;
  }
  std::memcpy(tpo->DBNAME, dsn.data(), dsn.size());
  tpo->DBNAME[dsn.size()] = '\0';
  tpo->DBNAMELEN = static_cast<int32_t>(dsn.size());
  *status = kOdbcConnected;
}

void CLOSEODBC(TPOTYPE *tpo) {
  ODBCEND(&tpo->DBLINK);
  tpo->DBNAMELEN = 0;
}

void storeCredential(const TPOTYPE *tpo, char *field, int32_t *length, const char *text,
                     int32_t count) {
  explicit_bzero(field, kDbTextField);
  const int32_t n = std::clamp(count, 0, std::min(tpo->DBTEXTMAX, kDbTextMax));
  std::memcpy(field, text, static_cast<size_t>(n));
  field[n] = '\0';
  *length = n;
}

void DBUSER(TPOTYPE *tpo, const int32_t *which, char *user_id, const int32_t *, char *password,
            const int32_t *) {
  if (*which == 1) {
    storeCredential(tpo, tpo->DBUSERID, &tpo->DBUSERLEN, user_id,
                    static_cast<int32_t>(strnlen(user_id, kDbTextField)));
    const auto n = static_cast<int32_t>(strnlen(password, kDbTextField));
    if (n > 0) storeCredential(tpo, tpo->DBPASSWD, &tpo->DBPASSLEN, password, n);
    return;
  }
  std::memcpy(user_id, tpo->DBUSERID, static_cast<size_t>(tpo->DBUSERLEN));
  user_id[tpo->DBUSERLEN] = '\0';
  password[0] = '\0';
}
