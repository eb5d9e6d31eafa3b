// The per-test data sources (see test_data_source.h).
#include "tests/ext/dblink/test_data_source.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zktest {
namespace {

// Makes a throwaway SQLite folder or PostgreSQL server under one temporary folder per program, and
// runs plain SQL on it over short ODBC connections of its own. `start` chooses the kind, remakes
// that kind's folder and, for PostgreSQL, runs initdb and pg_ctl through the shell; it has to come
// before `exec` and `query`, because it also sets up the ini files they connect by. Each kind has
// one fixed folder, so a second source of the same kind in a program wipes the first one's files.
// Failures are recorded as test failures and the code carries on.
constexpr int kPgPort = 54329;  // only names the socket file in the private folder

// The program's folder, with the ini files that name the SQLite file "sqlite/test.db" and the
// PostgreSQL socket folder "pg" in it; removed when the program ends.
class ProgramFolder {
 public:
  static const std::string &path() {
    // Made on the first call and destroyed at normal program exit. An empty path means that the
    // folder could not be made.
    static ProgramFolder folder;
    return folder.path_;
  }
  ~ProgramFolder() {
    // With an error code `remove_all` reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  ProgramFolder() {
    // A short path: the server's socket path must stay under about 100 characters.
    std::string pattern = "/tmp/zkdb.XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs the string's own buffer.
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    // The server's user must reach its folder inside.
    chmod(path_.c_str(), 0711);
    // The stream is a temporary, so the file is closed and complete when the statement ends.
    std::ofstream(path_ + "/odbcinst.ini")
        << "[SQLite3]\nDriver=libsqlite3odbc.so\n\n[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n";
    std::ofstream(path_ + "/odbc.ini")
        << "[TESTDB_SQLITE]\nDriver=SQLite3\nDatabase=" << path_ << "/sqlite/test.db\n\n"
        << "[TESTDB_PG]\nDriver=PostgreSQL Unicode\nServername=" << path_ << "/pg\nPort=" << kPgPort
        << "\nDatabase=postgres\nUsername=postgres\n";
    // Must be set before the first connection, since that is when the driver manager looks for its
    // ini files.
    setenv("ODBCSYSINI", path_.c_str(), 1);
  }
  std::string path_;
};

std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  // Zeroed buffers keep both texts valid when there is no diagnostic record to fetch.
  SQLCHAR state[6] = {0}, message[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  return std::string(reinterpret_cast<char *>(state)) + " " + reinterpret_cast<char *>(message);
}

// The bin folder of the newest PostgreSQL server installed, or "".
std::string findPgBin() {
  std::string best;
  std::error_code ignored;
  // Passing an error code turns a missing folder into an empty loop, and so into "".
  for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
    std::string bin = entry.path().string() + "/bin";
    if (std::filesystem::exists(bin + "/initdb") && std::filesystem::exists(bin + "/pg_ctl") &&
        bin > best)
      best = bin;
  }
  return best;
}

// Runs `sql` on the test data source and hands the statement to `use`.
template <typename Use>
void withStatement(const char *dsn, const std::string &sql, Use use) {
  // Each call makes its own environment, connection and statement, and frees them in reverse
  // order, as ODBC requires. ODBC commits each statement by default, so changes outlast the
  // disconnect.
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The version must be set before a connection handle can be allocated from the environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string connect = std::string("DSN=") + dsn + ";";
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(connect.data()),
                                  SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (SQL_SUCCEEDED(rc)) {
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.c_str())), SQL_NTS);
    // ODBC 3 returns SQL_NO_DATA for an UPDATE or DELETE that touched no row; that is no failure.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
      use(stmt);
    else
      ADD_FAILURE() << sql << ": " << diagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
  } else {
    ADD_FAILURE() << "cannot connect to the test data source: " << diagnostics(SQL_HANDLE_DBC, dbc);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

}  // namespace

TestDataSource::~TestDataSource() {
  // The server goes first, as it works in the folder removed next.
  stopServer();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string TestDataSource::start(DataSourceKind kind) {
  kind_ = kind;
  if (kind == DataSourceKind::kPostgreSQL) {
    pg_bin_ = findPgBin();
    // A returned reason makes the test skip, whereas the set-up failures below record a failure
    // and return "".
    if (pg_bin_.empty()) return "the PostgreSQL server programs (initdb, pg_ctl) are not installed";
    if (geteuid() == 0 && !getpwnam("postgres"))
      return "running as root, and there is no postgres user to run the server as";
  }
  if (ProgramFolder::path().empty()) {
    ADD_FAILURE() << "cannot make a folder in /tmp";
    return "";
  }
  folder_ = ProgramFolder::path() + (kind == DataSourceKind::kSQLite ? "/sqlite" : "/pg");
  std::error_code ignored;
  // Clears what an earlier test of this kind left behind, since the path is the same.
  std::filesystem::remove_all(folder_, ignored);
  if (!std::filesystem::create_directory(folder_, ignored)) {
    ADD_FAILURE() << "cannot make " + folder_;
    return "";
  }
  // An empty folder is enough: SQLite creates the file on first use.
  if (kind == DataSourceKind::kSQLite) return "";

  // initdb refuses to run as root: the server then runs as the postgres user, in a folder it
  // owns.
  if (geteuid() == 0) {
    struct passwd *pg = getpwnam("postgres");
    if (chown(folder_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
      ADD_FAILURE() << "cannot hand " << folder_ << " over to the postgres user";
      return "";
    }
  }
  // Trust authentication lets the odbc.ini entry connect with a user name and no password.
  if (!runPg(pg_bin_ + "/initdb -D " + folder_ + "/data -U postgres --auth=trust -E UTF8 " +
             "--locale=C.UTF-8 >" + folder_ + "/initdb.log 2>&1")) {
    ADD_FAILURE() << "initdb failed; see " << folder_ << "/initdb.log";
    return "";
  }
  EXPECT_TRUE(startServer());
  return "";
}

bool TestDataSource::runPg(const std::string &command) {
  // The command is wrapped in single quotes, so it must not contain any itself; `startServer` uses
  // double quotes for its options.
  std::string line = geteuid() == 0 ? "runuser -u postgres -- sh -c '" + command + "'" : command;
  return std::system(line.c_str()) == 0;
}

bool TestDataSource::startServer() {
  if (kind_ != DataSourceKind::kPostgreSQL || server_running_) return true;
  // `-w` waits until the server accepts connections, and the empty `listen_addresses` turns TCP
  // off.
  server_running_ =
      runPg(pg_bin_ + "/pg_ctl -D " + folder_ + "/data -l " + folder_ +
            "/server.log -w -o \"-c listen_addresses= -c port=" + std::to_string(kPgPort) +
            " -c unix_socket_directories=" + folder_ + "\" start >/dev/null");
  return server_running_;
}

bool TestDataSource::stopServer() {
  if (!server_running_) return true;
  // A failed stop leaves the flag true, so the destructor tries again. Immediate mode drops
  // clients without a clean shutdown; the next start recovers the committed rows from the log.
  server_running_ =
      !runPg(pg_bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate -w stop >/dev/null");
  return !server_running_;
}

const char *TestDataSource::dsn() const {
  return kind_ == DataSourceKind::kSQLite ? "TESTDB_SQLITE" : "TESTDB_PG";
}

std::string TestDataSource::autoKeyType() const {
  return kind_ == DataSourceKind::kSQLite ? "INTEGER PRIMARY KEY" : "SERIAL PRIMARY KEY";
}

void TestDataSource::exec(const std::string &sql) {
  withStatement(dsn(), sql, [](SQLHSTMT) {});
}

std::vector<std::vector<std::string>> TestDataSource::query(const std::string &sql) {
  std::vector<std::vector<std::string>> rows;
  withStatement(dsn(), sql, [&](SQLHSTMT stmt) {
    SQLSMALLINT num_columns = 0;
    SQLNumResultCols(stmt, &num_columns);
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
      std::vector<std::string> row;
      // ODBC numbers result columns from 1.
      for (SQLUSMALLINT j = 1; j <= num_columns; ++j) {
        // Longer cells are cut to 255 characters and a NUL.
        char buffer[256] = {0};
        SQLLEN indicator = 0;
        SQLGetData(stmt, j, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        // For a NULL the driver sets the indicator and no text, so the buffer alone could not tell
        // it from an empty string.
        row.push_back(indicator == SQL_NULL_DATA ? "NULL" : buffer);
      }
      rows.push_back(row);
    }
  });
  return rows;
}

}  // namespace zktest
