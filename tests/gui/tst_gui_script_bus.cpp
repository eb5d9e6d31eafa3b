// Automation from another process: a client started beside the program (dbus-send, on the
// private session bus that CTest starts for this test with dbus-run-session) runs scripts in the
// program over the bus, sends its values with the call and gets them back as the script left
// them; the refusals keep their result numbers; the Workbook property names the workbook that
// RunScriptRange reads.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "gui/app_start.h"
#include "gui/splash_window.h"
#include "tests/gui/harness/gui_test.h"

namespace {

const QString kDestination = QStringLiteral("--dest=org.tarpo.Tarpo64_12");
const QString kInterface = QStringLiteral("org.tarpo.Tarpo64_12.Document");

// A model whose data come from pointers 1 and 2 and whose solution goes to pointer 3.
const char kPointerScript[] =
    "MODEL:\r\nDATA:\r\nA = @POINTER(1);\r\nB = @POINTER(2);\r\nENDDATA\r\nMAX = X;\r\n"
    "X <= A + B;\r\nCALC:\r\n@SOLVE();\r\n@POINTER(3) = X;\r\nENDCALC\r\nEND\r\nGO\r\nQUIT\r\n";

// What the client printed, its words joined by single blanks ("int32 0 array [ double 10 ]").
struct Reply {
  int exitCode = -1;
  QString text;
};

}  // namespace

class ScriptBusTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
      QSKIP("no session bus: the test runs under dbus-run-session");
    }
    CSplashWnd::setPictureSource([] { return QPixmap(); });
    QVERIFY(folder_.isValid());
    QVERIFY(QDir::setCurrent(folder_.path()));
    start_ = std::make_unique<StartUp>(*CTARPOApp::instance());
    QVERIFY(start_->InitInstance({}));
    CTARPOApp::instance()->m_echoToScreen = false;
    QVERIFY(start_->bus());
  }
  void cleanupTestCase() {
    start_.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  void runScriptFromAnotherProcess_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("indices");
    QTest::addColumn<QString>("reply");
    const QString pointers = QString::fromLatin1(kPointerScript);
    // The values sent are always 10, 20, 0, 99; the reply holds the result and the values back.
    // With the indices 2, 1, 4 the model reads 20 and 10 and writes their sum into value 4.
    QTest::newRow("the script writes pointer 3")
        << pointers << 3 << "1,2,3"
        << "int32 0 array [ double 10 double 20 double 30 double 99 ]";
    QTest::newRow("indices numbered as the values")
        << pointers << 3 << "2,1,4"
        << "int32 0 array [ double 10 double 20 double 0 double 30 ]";
    QTest::newRow("too few indices") << pointers << 3 << "1,2"
                                     << "int32 7 array [ double 10 double 20 double 0 double 99 ]";
    QTest::newRow("an index outside the values")
        << pointers << 3 << "1,2,5"
        << "int32 7 array [ double 10 double 20 double 0 double 99 ]";
    QTest::newRow("negative count") << pointers << -1 << "1,2,3"
                                    << "int32 1 array [ double 10 double 20 double 0 double 99 ]";
    QTest::newRow("empty script") << QString() << 0 << "1"
                                  << "int32 4 array [ double 10 double 20 double 0 double 99 ]";
    QTest::newRow("count 0 ignores the arrays")
        << QStringLiteral("QUIT") << 0 << "7"
        << "int32 0 array [ double 10 double 20 double 0 double 99 ]";
  }
  // The engine runs while the call waits: the reply comes once the script has ended.
  void runScriptFromAnotherProcess() {
    QFETCH(QString, script);
    QFETCH(int, count);
    QFETCH(QString, indices);
    QFETCH(QString, reply);
    const Reply answer = callFromClient(
        {QStringLiteral("/Document"), kInterface + QStringLiteral(".RunScript"),
         QStringLiteral("string:") + script, QStringLiteral("string:"),
         QStringLiteral("int32:%1").arg(count), QStringLiteral("array:double:10,20,0,99"),
         QStringLiteral("array:int32:") + indices});
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(answer.text, reply);
    QVERIFY(CTARPOApp::instance()->IsEngineIdle());
  }

  // The property is read and written over the bus; a range of a workbook that does not exist
  // and an empty range name are refused by their numbers.
  void workbookPropertyNamesTheWorkbookOfRunScriptRange() {
    const QString book = folder_.filePath(QStringLiteral("missing.xlsx"));
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    QCOMPARE(
        callFromClient({QStringLiteral("/Document"), properties + QStringLiteral(".Set"),
                        QStringLiteral("string:") + kInterface, QStringLiteral("string:Workbook"),
                        QStringLiteral("variant:string:") + book})
            .exitCode,
        0);
    QCOMPARE(start_->automation()->workbook(), book);
    const Reply got =
        callFromClient({QStringLiteral("/Document"), properties + QStringLiteral(".Get"),
                        QStringLiteral("string:") + kInterface, QStringLiteral("string:Workbook")});
    QCOMPARE(got.text, QStringLiteral("variant string \"%1\"").arg(book));
    const QString range = kInterface + QStringLiteral(".RunScriptRange");
    QCOMPARE(
        callFromClient({QStringLiteral("/Document"), range, QStringLiteral("string:Members")}).text,
        QStringLiteral("int32 13"));
    QCOMPARE(callFromClient({QStringLiteral("/Document"), range, QStringLiteral("string:")}).text,
             QStringLiteral("int32 1"));
  }

 private:
  // Runs dbus-send in its own process and keeps the program's events going until it ends.
  static Reply callFromClient(const QStringList &arguments) {
    QProcess client;
    client.setProgram(QStringLiteral("dbus-send"));
    client.setArguments(
        QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"), kDestination} +
        arguments);
    client.start();
    Reply reply;
    if (!client.waitForStarted(10000)) return reply;
    if (!waitFor([&client] { return client.state() == QProcess::NotRunning; }, 60000)) {
      client.kill();
      client.waitForFinished();
      return reply;
    }
    reply.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    // The first line names the reply's sender and serial, which change from run to run.
    QString text = QString::fromLocal8Bit(client.readAllStandardOutput());
    text = text.section(QLatin1Char('\n'), 1);
    reply.text = text.simplified();
    if (reply.exitCode != 0) reply.text += QString::fromLocal8Bit(client.readAllStandardError());
    return reply;
  }

  QTemporaryDir folder_;
  std::unique_ptr<StartUp> start_;
};

GUI_TEST_MAIN(ScriptBusTest)
#include "tst_gui_script_bus.moc"
