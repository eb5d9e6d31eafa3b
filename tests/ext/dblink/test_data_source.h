// A data source made for one test, reached through the ODBC driver manager by the name dsn():
// a folder of the test program's own holds its odbc.ini and odbcinst.ini (named by ODBCSYSINI)
// and, for SQLite, the database file; for PostgreSQL, a server of its own (initdb and pg_ctl
// from the system's packages) listening only on a socket in that folder, stopped at the end.
// So test programs running in parallel never share a database, a port or a file. The driver
// manager reads its ini files once per program, so they are written once and name fixed places
// in the folder, which each test makes afresh.
#ifndef TESTS_EXT_DBLINK_TEST_DATA_SOURCE_H
#define TESTS_EXT_DBLINK_TEST_DATA_SOURCE_H

#include <string>
#include <vector>

namespace zktest {

enum class DataSourceKind { kSQLite, kPostgreSQL };

class TestDataSource {
 public:
  TestDataSource() = default;
  ~TestDataSource();
  TestDataSource(const TestDataSource &) = delete;
  TestDataSource &operator=(const TestDataSource &) = delete;

  // Makes the data source. Returns "" when it is ready (or its set-up failed, as a test
  // failure), else the reason it cannot be made on this machine (for PostgreSQL: the server
  // programs or their user are missing), for the test to skip with.
  std::string start(DataSourceKind kind);

  // Runs statements on the data source (not through the link under test); a failure is a test
  // failure.
  void exec(const std::string &sql);
  // Runs a query; each cell as text, "NULL" for a NULL.
  std::vector<std::vector<std::string>> query(const std::string &sql);

  // The data source name to connect to.
  const char *dsn() const;

  // The column type of a key that the data source numbers itself.
  std::string autoKeyType() const;

  // Stops and restarts the PostgreSQL server, as a lost connection.
  bool stopServer();
  bool startServer();

 private:
  bool runPg(const std::string &command);

  DataSourceKind kind_ = DataSourceKind::kSQLite;
  std::string folder_;  // this test's part of the program's folder
  std::string pg_bin_;
  bool server_running_ = false;
};

}  // namespace zktest

#endif
