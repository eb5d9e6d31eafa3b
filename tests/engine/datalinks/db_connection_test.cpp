// The engine's database connection and its credentials: one connection reused for the same
// data-source name and replaced for any other, the link's reason for a refusal (never an earlier
// one), DBUSER, and the rule that a password set with DBPWD reaches the database server and
// nowhere else: not the screen, the divert file, the host's calls or the message texts.
#include "engine/language/db_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/commands/engine_entry.h"
#include "engine/core/message_routine.h"
#include "engine/datalinks/link_support.h"
#include "ext/sheetlink/sheetlink.h"
#include "tests/engine/command_fixture.h"
#include "tests/ext/dblink/test_data_source.h"

namespace {

using zktest::DataSourceKind;

std::string messageText2(const TPOTYPE *tpo) {
  std::string text(tpo->MSGTEXT2, sizeof tpo->MSGTEXT2);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class DbConnectionTest : public ::testing::Test {
 protected:
  TestEngine e{20000};
  zktest::TestDataSource source_;

  void SetUp() override { ASSERT_EQ(source_.start(DataSourceKind::kSQLite), ""); }
  void TearDown() override { CLOSEODBC(e.tpo); }

  int32_t open(const std::string &name) {
    const auto length = static_cast<int32_t>(name.size());
    int32_t status = -1;
    OPENODBC(e.work, e.tpo, name.data(), &length, &status);
    return status;
  }
  std::string connectedName() const {
    return std::string(e.tpo->DBNAME, static_cast<size_t>(e.tpo->DBNAMELEN));
  }
};

TEST_F(DbConnectionTest, SameNameReusesOtherNamesReconnect) {
  ASSERT_EQ(open("TESTDB_SQLITE"), kOdbcConnected);
  void *const link = e.tpo->DBLINK;
  EXPECT_EQ(open("TESTDB_SQLITE"), kOdbcConnected);
  EXPECT_EQ(e.tpo->DBLINK, link);
  EXPECT_EQ(connectedName(), "TESTDB_SQLITE");
  // The driver manager finds its data sources ignoring case, so the reconnection succeeds, and
  // the name now held is the one asked for.
  EXPECT_EQ(open("testdb_sqlite"), kOdbcConnected);
  EXPECT_EQ(connectedName(), "testdb_sqlite");
  // A prefix of the open name is another name: the connection ends and the new one fails.
  EXPECT_EQ(open("testdb_sqlit"), kOdbcRefused);
  EXPECT_EQ(e.tpo->DBNAMELEN, 0);
  // After the end of a request the same name connects anew.
  EXPECT_EQ(open("TESTDB_SQLITE"), kOdbcConnected);
  CLOSEODBC(e.tpo);
  EXPECT_EQ(e.tpo->DBNAMELEN, 0);
  EXPECT_EQ(e.tpo->DBLINK, nullptr);
  CLOSEODBC(e.tpo);  // nothing open: nothing to do
  EXPECT_EQ(open("TESTDB_SQLITE"), kOdbcConnected);
}

TEST_F(DbConnectionTest, RefusalShowsThisCallsReason) {
  setMessageText2(e.tpo, "an earlier failure");
  EXPECT_EQ(open("NO_SUCH_SOURCE"), kOdbcRefused);
  const std::string reason = messageText2(e.tpo);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason.find("earlier"), std::string::npos) << reason;
  EXPECT_EQ(e.tpo->DBNAMELEN, 0);
  // A name the engine cannot hold is refused before the driver sees it.
  EXPECT_EQ(open(std::string(900, 'D')), kOdbcRefused);
  EXPECT_EQ(open(std::string("TESTDB\0SQLITE", 13)), kOdbcRefused);
}

TEST_F(DbConnectionTest, DbuserStoresButNeverHandsBackThePassword) {
  char user[kDbTextField];
  char password[kDbTextField];
  const int32_t get = 0;
  const int32_t set = 1;
  const int32_t unused = 0;
  std::memset(user, 'x', sizeof user);
  std::memset(password, 'x', sizeof password);
  DBUSER(e.tpo, &get, user, &unused, password, &unused);
  EXPECT_EQ(user[0], '\0');
  EXPECT_EQ(password[0], '\0');

  std::string long_id(200, 'u');
  char secret[] = "hunter2-long-password";
  DBUSER(e.tpo, &set, long_id.data(), &unused, secret, &unused);
  EXPECT_EQ(e.tpo->DBUSERLEN, kDbTextMax);  // cut, not overflowing the field
  EXPECT_EQ(std::string(e.tpo->DBPASSWD), secret);
  DBUSER(e.tpo, &get, user, &unused, password, &unused);
  EXPECT_EQ(std::string(user), std::string(kDbTextMax, 'u'));
  EXPECT_EQ(password[0], '\0');

  // The dialog's empty password field keeps the stored one; a new one replaces it and leaves
  // nothing of the old behind its end.
  char empty[] = "";
  char ann[] = "ann";
  DBUSER(e.tpo, &set, ann, &unused, empty, &unused);
  EXPECT_EQ(std::string(e.tpo->DBUSERID), "ann");
  EXPECT_EQ(std::string(e.tpo->DBPASSWD), secret);
  char short_secret[] = "pw";
  DBUSER(e.tpo, &set, ann, &unused, short_secret, &unused);
  EXPECT_EQ(e.tpo->DBPASSLEN, 2);
  EXPECT_EQ(std::string(e.tpo->DBPASSWD, sizeof e.tpo->DBPASSWD),
            std::string("pw") + std::string(kDbTextField - 2, '\0'));
}

// A script run of the callable library ends the connection and the spreadsheet link it leaves.
class ScriptRunTest : public CommandTest {};

TEST_F(ScriptRunTest, RunEndsTheDataLinks) {
  zktest::TestDataSource source;
  ASSERT_EQ(source.start(DataSourceKind::kSQLite), "");
  const std::string dsn = source.dsn();
  const auto length = static_cast<int32_t>(dsn.size());
  int32_t status = -1;
  OPENODBC(engine.work, tpo, dsn.data(), &length, &status);
  ASSERT_EQ(status, kOdbcConnected);
  ASSERT_NE(XLXINIT(&tpo->XLSESSION), 0);
  tpo->WORKADDR = nullptr;
  tpo->MXMEMB = 1;
  host.input.push_back("QUIT");
  void *context = nullptr;
  EXPECT_EQ(TARPO(tpo, &context), 1);
  EXPECT_EQ(tpo->DBLINK, nullptr);
  EXPECT_EQ(tpo->DBNAMELEN, 0);
  EXPECT_EQ(tpo->XLSESSION, nullptr);
}

// PostgreSQL with a role that must give its password: the one set with DBUID and DBPWD.
class CredentialsTest : public CommandTest {
 protected:
  zktest::TestDataSource source_;
  static constexpr const char *kSecret = "Sq9-secret-word";
  static constexpr const char *kWrong = "Wr0ng-guess-word";

  void SetUp() override {
    const std::string skip = source_.start(DataSourceKind::kPostgreSQL);
    if (!skip.empty()) GTEST_SKIP() << "no PostgreSQL server for the password check: " << skip;
    source_.exec("CREATE ROLE zkuser LOGIN PASSWORD '" + std::string(kSecret) + "'");
    // The server's own rules: zkuser must give a password, every other user is trusted.
    const std::string hba = source_.query("SHOW hba_file").at(0).at(0);
    source_.exec(
        "COPY (SELECT line FROM (VALUES (1, 'local all zkuser scram-sha-256'), "
        "(2, 'local all all trust')) AS rules(n, line) ORDER BY n) TO '" +
        hba + "'");
    source_.exec("SELECT pg_reload_conf()");
  }
  void TearDown() override { CLOSEODBC(tpo); }

  int32_t open() {
    const std::string dsn = source_.dsn();
    const auto length = static_cast<int32_t>(dsn.size());
    int32_t status = -1;
    OPENODBC(engine.work, tpo, dsn.data(), &length, &status);
    return status;
  }

  // The server reloads its rules on its own time: connects until a wrong password is refused.
  bool passwordsChecked() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      run({"DBPWD " + std::string(kWrong)});
      CLOSEODBC(tpo);
      if (open() == kOdbcRefused) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void expectNowhere(const std::string &text) {
    for (const std::string &line : host.screen) EXPECT_EQ(line.find(text), std::string::npos);
    for (const std::string &call : host.calls) EXPECT_EQ(call.find(text), std::string::npos);
    for (const std::string &line : fileLines("divert.txt")) {
      EXPECT_EQ(line.find(text), std::string::npos) << line;
    }
    for (const std::string_view field : {std::string_view(tpo->MSGTEXT, sizeof tpo->MSGTEXT),
                                         std::string_view(tpo->MSGTEXT2, sizeof tpo->MSGTEXT2),
                                         std::string_view(tpo->CMDLINE, sizeof tpo->CMDLINE),
                                         std::string_view(tpo->CMDRAW, sizeof tpo->CMDRAW),
                                         std::string_view(tpo->LINEBUF, sizeof tpo->LINEBUF)}) {
      EXPECT_EQ(field.find(text), std::string_view::npos);
    }
  }
};

TEST_F(CredentialsTest, PasswordReachesTheServerAndNothingElse) {
  run({"BAT", "TRACE 6", "DIV " + path("divert.txt"), "DBUID zkuser"});
  ASSERT_TRUE(passwordsChecked());
  // The refusal is shown with the server's reason.
  const int32_t refused = 38;
  ERRMSH(engine.work, tpo, &refused);
  EXPECT_NE(messageText2(tpo).find("zkuser"), std::string::npos) << messageText2(tpo);

  run({"DBPWD " + std::string(kSecret)});
  CLOSEODBC(tpo);
  EXPECT_EQ(open(), kOdbcConnected) << messageText2(tpo);
  // Changing the password does not touch the open connection.
  run({"DBPWD " + std::string(kWrong)});
  EXPECT_EQ(open(), kOdbcConnected);
  run({"DBPWD", kSecret, "RVRT"});

  EXPECT_TRUE(screenHas(": DBPWD ****"));
  expectNowhere(kSecret);
  expectNowhere(kWrong);
}

}  // namespace
