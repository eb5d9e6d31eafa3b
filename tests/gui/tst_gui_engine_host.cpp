// The program as the engine's host, as a user and an automation client meet it: output through
// the line buffer into the command window or the log, error messages in the error window,
// command lines typed into the command window or read from a script, the client memory that
// @POINTER reaches, the refusals of RunScript and RunScriptRange, the pause window during a run,
// the solve buttons, the caret moved to a model line, and the interrupt flag set from a solver's
// worker thread.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <atomic>
#include <thread>

#include "engine/core/host_callbacks.h"
#include "engine/core/tpotype.h"
#include "ext/sheetlink/sheetlink.h"
#include "gui/app_start.h"
#include "gui/child_frames.h"
#include "gui/model_window.h"
#include "gui/request_dialogs.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "gui/tarpo_stat_bar.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

constexpr int32_t kPageLengthCode = 24;
constexpr int32_t kReportRouteCode = 34;
constexpr int32_t kErrorDialogCode = 41;

CTARPOApp *app() {
  return CTARPOApp::instance();
}

void setEngineValue(int32_t code, int32_t value) {
  const int32_t set = 1;
  double dvalue = 0.0;
  LINKTOTARP(app()->engine().work(), app()->engine().state(), &set, &code, &dvalue, &value);
}

QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A model whose data come from pointers 1 and 2 and whose solution goes to pointer 3.
const char kPointerScript[] =
    "MODEL:\r\nDATA:\r\nA = @POINTER(1);\r\nB = @POINTER(2);\r\nENDDATA\r\nMAX = X;\r\n"
    "X <= A + B;\r\nCALC:\r\n@SOLVE();\r\n@POINTER(3) = X;\r\nENDCALC\r\nEND\r\nGO\r\nQUIT\r\n";

}  // namespace

class EngineHostTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CSplashWnd::setPictureSource([] { return QPixmap(); });
    app()->setClock(fixedClock(QDateTime(QDate(2024, 3, 4), QTime(9, 5))));
  }

  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir::setCurrent(folder_->path()));
    start_ = std::make_unique<StartUp>(*app());
    QVERIFY(start_->InitInstance({}));
    app()->m_echoToScreen = false;
    app()->m_busyCount = 0;
    // Messages are printed, unless a test asks for the error window.
    setEngineValue(kErrorDialogCode, 0);
  }
  void cleanup() {
    start_.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  // 1,597 pending characters and one more make 1,601 with the line end's room: the buffer is
  // flushed first, and only the new character waits.
  void outputWaitsInTheLineBufferAndFlushesBeforeItOverflows() {
    const QByteArray long_(1597, 'a');
    host()->TextOut(long_.constData(), false, false);
    QCOMPARE(host()->pendingLength(), 1597);
    QVERIFY(!host()->FindCommandWindowDocument());
    host()->TextOut("b", false, false);
    QCOMPARE(host()->pendingLength(), 1);
    QCOMPARE(commandText(), QString::fromLatin1(long_));
    host()->TextOut("c", true, false);
    host()->FlushOutput();
    QCOMPARE(commandText(), QString::fromLatin1(long_) + QStringLiteral("bc\n"));
  }

  // A report capture takes the output unless reports are sent to the command window (OROUTE);
  // a message capture takes it whatever OROUTE says. Popping hands over the text.
  void capturesYieldToTheReportRouteButMessagesDoNot() {
    setEngineValue(kReportRouteCode, 0);
    host()->PushCapture();
    host()->TextOut("captured", true, false);
    QCOMPARE(host()->PopCapture(), std::string("captured\r\n"));
    QCOMPARE(commandText(), QString());
    setEngineValue(kReportRouteCode, 1);
    host()->PushCapture();
    host()->TextOut("routed", true, false);
    QCOMPARE(host()->PopCapture(), std::string());
    QCOMPARE(commandText(), QStringLiteral("routed\n"));
    setEngineValue(kErrorDialogCode, 1);
    HOSTCALLBACKS table{};
    host()->fillCallbacks(&table);
    const int32_t on = 1, off = 0;
    table.RECORD(app()->engine().state(), &on);
    host()->TextOut("message", true, false);
    QVERIFY(host()->IsCapturing());
    table.RECORD(app()->engine().state(), &off);
    QCOMPARE(host()->captureDepth(), 0);
    QCOMPARE(commandText(), QStringLiteral("routed\n"));
  }

  // With a log open and echo off, flushed output goes to the log only and makes no command
  // window; direct text skips the log (and is dropped without a window); echo on shows it too.
  void logFileTakesOutputAndDirectTextPassesIt() {
    QFile log(folder_->filePath(QStringLiteral("run.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    host()->setLogFile(&log);
    host()->TextOut("logged", false, false);
    host()->FlushOutput();
    host()->TextOut("direct", false, true);
    QVERIFY(!host()->FindCommandWindowDocument());
    app()->m_echoToScreen = true;
    host()->TextOut("echoed", false, false);
    host()->FlushOutput();
    host()->TextOut("straight", false, true);
    log.flush();
    QCOMPARE(readFile(log.fileName()), QByteArray("loggedechoed"));
    QCOMPARE(commandText(), QStringLiteral("echoedstraight"));
    host()->setLogFile(nullptr);
  }

  // Every line the engine is given goes into the log behind it, with CR LF.
  void deliveredLinesAreLogged() {
    QFile log(folder_->filePath(QStringLiteral("lines.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    host()->setLogFile(&log);
    QCOMPARE(runScript("SET LINEAR 1\r\nQUIT"), 0);
    log.flush();
    const QByteArray logged = readFile(log.fileName());
    QVERIFY2(logged.startsWith("SET LINEAR 1\r\n") && logged.endsWith("QUIT\r\n"),
             logged.constData());
    host()->setLogFile(nullptr);
  }

  // A script's lines reach the engine one by one, line ends of either kind; after the last the
  // script and its memory take are gone and the run ends, though the script has no QUIT.
  void scriptLinesComeOneByOneThenTheTakeIsReleased() {
    QSignalSpy delivered(host(), &CEngineHost::lineDelivered);
    const int32_t depth = app()->engine().state()->TAKEDEPTH;
    QCOMPARE(runScript("SET LINEAR 1\r\n\r\nSET LINEAR 0\n"), 0);
    QCOMPARE(delivered.count(), 2);
    QCOMPARE(delivered[0][0].toByteArray(), QByteArray("SET LINEAR 1"));
    QCOMPARE(delivered[1][0].toByteArray(), QByteArray("SET LINEAR 0"));
    QCOMPARE(app()->engine().state()->TAKEDEPTH, depth);
    QVERIFY(!host()->scriptPending());
    QVERIFY(commandText().contains(QStringLiteral("LINEAR             1             0")));
  }

  // With error dialogs on, an engine message shows in the error window only, ampersands as they
  // are; with them off it goes to the command window.
  void errorMessagesGoToTheErrorWindowWhileErrorDialogsAreOn() {
    setEngineValue(kErrorDialogCode, 1);
    auto shown = std::make_shared<QString>();
    auto driven = whenModal<CErrorDlg>([shown](CErrorDlg *dialog) {
      *shown = dialog->findChild<QPlainTextEdit *>(QStringLiteral("errorText"))->toPlainText();
      dialog->accept();
      return QString();
    });
    QCOMPARE(runScript("NO&SUCH\r\nQUIT"), 0);
    QCOMPARE(*driven, QString());
    QVERIFY2(shown->contains(QStringLiteral("NO&SUCH")), qPrintable(*shown));
    QVERIFY(!commandText().contains(QStringLiteral("NO&SUCH")));
    QCOMPARE(host()->captureDepth(), 0);

    setEngineValue(kErrorDialogCode, 0);
    QCOMPARE(runScript("OTHER&WORD\r\nQUIT"), 0);
    QVERIFY(commandText().contains(QStringLiteral("OTHER&WORD")));
  }

  // The model reads pointers 1 and 2 and writes pointer 3 in the client's array (lower bound 1);
  // while the script runs, pointers 0 and 4 and a transfer past the array's end are refused.
  void pointersReachTheClientsArray() {
    double values[4] = {10, 20, 0, 99};
    int32_t indices[3] = {1, 2, 3};
    QList<int32_t> refusals;
    connect(host(), &CEngineHost::lineDelivered, this, [&refusals, this] {
      double cell[3] = {};
      refusals = {host()->GetPointerValues(0, 1, cell), host()->GetPointerValues(4, 1, cell),
                  host()->GetPointerValues(3, 3, cell), host()->GetPointerValues(3, 2, cell)};
    });
    const int32_t result =
        start_->automation()->RunScript(QString::fromLatin1(kPointerScript), QString(), 3,
                                        realArray(values, 1, 4), intArray(indices, 1, 3));
    disconnect(host(), &CEngineHost::lineDelivered, this, nullptr);
    QCOMPARE(result, 0);
    QVERIFY2(values[2] == 30.0, qPrintable(commandText()));
    QCOMPARE(values[3], 99.0);
    QCOMPARE(refusals, (QList<int32_t>{1, 1, 1, 0}));
    double none[2] = {5, 5};
    QCOMPARE(host()->GetPointerValues(1, 2, none), 0);
    QCOMPARE(none[0], 0.0);
    QCOMPARE(host()->PutPointerValues(1, 2, none), 0);
  }

  void runScriptRefusesBadArguments_data() {
    QTest::addColumn<QVariant>("script");
    QTest::addColumn<QVariant>("outputFile");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("valueKind");
    QTest::addColumn<int>("indexCount");
    QTest::addColumn<int>("result");
    const QVariant quit = QStringLiteral("QUIT");
    const QVariant none;
    // valueKind: 0 reals, 1 a text in place of the reals, 2 two-dimensional reals, 3 indices
    // given as reals, 4 an index outside the value array, 5 values without data, 6 indices
    // without data.
    QTest::newRow("count 0 ignores the arrays") << quit << none << 0 << 1 << 0 << 0;
    QTest::newRow("negative count") << quit << none << -1 << 0 << 3 << 1;
    QTest::newRow("empty script") << QVariant(QString()) << none << 0 << 0 << 3 << 4;
    QTest::newRow("values not reals") << quit << none << 3 << 1 << 3 << 5;
    QTest::newRow("indices not integers") << quit << none << 3 << 3 << 3 << 6;
    QTest::newRow("two dimensions") << quit << none << 3 << 2 << 3 << 6;
    QTest::newRow("too few indices") << quit << none << 3 << 0 << 2 << 7;
    QTest::newRow("index outside the values") << quit << none << 3 << 4 << 3 << 7;
    QTest::newRow("values without data") << quit << none << 3 << 5 << 3 << 8;
    QTest::newRow("indices without data") << quit << none << 3 << 6 << 3 << 6;
    QTest::newRow("output file cannot open")
        << quit << QVariant(QStringLiteral("/no/such/folder/out.txt")) << 0 << 0 << 0 << 3;
    QTest::newRow("script not convertible") << QVariant(QSize(1, 1)) << none << 0 << 0 << 0 << 12;
  }
  // Nothing runs, and no memory take is left behind on the engine's take stack.
  void runScriptRefusesBadArguments() {
    QFETCH(QVariant, script);
    QFETCH(QVariant, outputFile);
    QFETCH(int, count);
    QFETCH(int, valueKind);
    QFETCH(int, indexCount);
    QFETCH(int, result);
    double values[3] = {1, 2, 3};
    int32_t indices[3] = {1, 2, valueKind == 4 ? 4 : 3};
    QVariant valueArgument = realArray(values, 1, 3);
    QVariant indexArgument = intArray(indices, 1, indexCount);
    if (valueKind == 1) valueArgument = QStringLiteral("x");
    if (valueKind == 2) valueArgument = realArray(values, 1, 3, 2);
    if (valueKind == 3) indexArgument = realArray(values, 1, 3);
    if (valueKind == 5) valueArgument = realArray(nullptr, 1, 3);
    if (valueKind == 6) indexArgument = intArray(nullptr, 1, 3);
    QSignalSpy delivered(host(), &CEngineHost::lineDelivered);
    const int32_t depth = app()->engine().state()->TAKEDEPTH;
    QCOMPARE(
        start_->automation()->RunScript(script, outputFile, count, valueArgument, indexArgument),
        result);
    QCOMPARE(delivered.count(), result == 0 ? 1 : 0);
    QCOMPARE(app()->engine().state()->TAKEDEPTH, depth);
    QVERIFY(app()->IsEngineIdle());
  }

  // A running solve or script makes both methods answer 11.
  void busyEngineRefusesScripts() {
    start_->automation()->setWorkbook(scriptWorkbook());
    app()->m_busyCount = 1;
    QCOMPARE(runScript("QUIT"), 11);
    QCOMPARE(start_->automation()->RunScriptRange(QStringLiteral("Members")), 11);
    app()->m_busyCount = 0;
    int32_t inner = -1;
    connect(host(), &CEngineHost::lineDelivered, this,
            [&inner, this] { inner = runScript("QUIT"); });
    QCOMPARE(runScript("QUIT"), 0);
    disconnect(host(), &CEngineHost::lineDelivered, this, nullptr);
    QCOMPARE(inner, 11);
  }

  // A solve started from the command window keeps the engine busy until its command has ended:
  // a script asked for while the model pauses after its solve is refused.
  void scriptDuringASolveFromTheCommandWindowIsRefused() {
    auto refused = std::make_shared<int32_t>(-1);
    auto driven = whenModal<CPauseDlg>([refused, this](CPauseDlg *dialog) {
      *refused = runScript("QUIT");
      dialog->accept();
      return QString();
    });
    CTextView *view = host()->ShowCommandWindow()->GetEditorView();
    const QStringList lines = {QStringLiteral("MODEL:"),    QStringLiteral("MAX = X;"),
                               QStringLiteral("X <= 2;"),   QStringLiteral("CALC:"),
                               QStringLiteral("@SOLVE();"), QStringLiteral("@PAUSE('Solved');"),
                               QStringLiteral("ENDCALC"),   QStringLiteral("END"),
                               QStringLiteral("GO"),        QStringLiteral("QUIT")};
    int typed = 0;
    QTimer driver;
    connect(&driver, &QTimer::timeout, view, [&] {
      const QString last = view->document()->lastBlock().text();
      if (typed == lines.size() || (last != QLatin1String(": ") && last != QLatin1String("? "))) {
        return;
      }
      QTest::keyClicks(view, lines[typed++]);
      QTest::keyClick(view, Qt::Key_Return);
    });
    driver.start(1);
    start_->RunCommandLoop();
    QCOMPARE(*driven, QString());
    QCOMPARE(*refused, ScriptAutomation::kBusy);
  }

  // The script comes from the workbook's named range, a cell a line; a name that is no range,
  // an empty name, another type and a missing workbook are refused by their numbers.
  void runScriptRangeTakesTheScriptFromTheWorkbook() {
    ScriptAutomation *automation = start_->automation();
    automation->setWorkbook(scriptWorkbook());
    QSignalSpy delivered(host(), &CEngineHost::lineDelivered);
    QCOMPARE(automation->RunScriptRange(QStringLiteral("Members")), 0);
    QCOMPARE(delivered.count(), 3);
    QCOMPARE(delivered[1][0].toByteArray(), QByteArray("SET LINEAR 0"));
    QCOMPARE(automation->RunScriptRange(QStringLiteral("Rate")), 14);
    QCOMPARE(automation->RunScriptRange(QString()), 1);
    QCOMPARE(automation->RunScriptRange(7), 1);
    automation->setWorkbook(folder_->filePath(QStringLiteral("missing.xlsx")));
    QCOMPARE(automation->RunScriptRange(QStringLiteral("Members")), 13);
  }

  // @PAUSE shows its text in the pause window while the engine waits (the PAUSE command without
  // a text the program's own); Interrupt halts the run, so what follows the pause is not
  // written.
  void pauseWindowShowsDuringTheRunAndInterruptHaltsIt_data() {
    QTest::addColumn<QString>("pause");
    QTest::addColumn<QString>("text");
    QTest::newRow("@PAUSE") << QStringLiteral(
                                   "MODEL:\r\nX = 1;\r\nCALC:\r\n@PAUSE('Look now');\r\n"
                                   "@WRITE('AFTER PAUSE');\r\nENDCALC\r\nEND\r\nGO")
                            << QStringLiteral("Look now");
    QTest::newRow("PAUSE") << QStringLiteral("PAUSE")
                           << QString::fromLatin1(CPauseDlg::kDefaultText);
  }
  void pauseWindowShowsDuringTheRunAndInterruptHaltsIt() {
    QFETCH(QString, pause);
    QFETCH(QString, text);
    auto shown = std::make_shared<QString>();
    auto driven = whenModal<CPauseDlg>([shown](CPauseDlg *dialog) {
      *shown = dialog->findChild<QLabel *>(QStringLiteral("pauseText"))->text();
      QTest::keyClick(dialog, Qt::Key_I, Qt::AltModifier);
      return waitFor([dialog] { return !dialog->isVisible(); })
                 ? QString()
                 : QStringLiteral("Interrupt did not close the pause window");
    });
    QCOMPARE(start_->automation()->RunScript(pause + QStringLiteral("\r\nQUIT"), QString(), 0,
                                             QVariant(), QVariant()),
             0);
    QCOMPARE(*driven, QString());
    QCOMPARE(*shown, text);
    QVERIFY2(!commandText().contains(QStringLiteral("AFTER PAUSE")), qPrintable(commandText()));
  }

  // Solving the transport model: the status window follows the run and ends at its objective;
  // the SOLVE pane is on while the run lasts.
  void solveShowsTheStatusAndTheSolvePane() {
    bool solvePaneOn = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&solvePaneOn, this] {
      start_->frame()->UpdateCommandUI();
      solvePaneOn =
          solvePaneOn || start_->frame()->statusPanes()->pane(CTARPOStatBar::kSolvePane)->text() ==
                             QLatin1String("SOLVE");
    });
    watch.start(0);
    const QString take =
        QStringLiteral("TAKE " TARPO_GUI_FIXTURE_DIR "/transport.tpo\r\nGO\r\nQUIT");
    QCOMPARE(start_->automation()->RunScript(take, QString(), 0, QVariant(), QVariant()), 0);
    watch.stop();
    QVERIFY(solvePaneOn);
    QVERIFY(!start_->frame()->isSolveRunning());
    const CStatDlg *status = start_->windows()->statusWindow();
    const auto field = [status](const char *name) {
      return status->findChild<QLabel *>(QLatin1String(name))->text();
    };
    QCOMPARE(field("objective"), QStringLiteral("161"));
    QCOMPARE(field("modelClass"), QStringLiteral("LP"));
    QCOMPARE(field("state"), QStringLiteral("Global Opt"));
  }

  // @WARN during a run shows its text and is answered from the keyboard: Enter lets the run go
  // on.
  void warnDuringARunIsAnsweredFromTheKeyboard() {
    auto text = std::make_shared<QString>();
    auto driven = whenModal<CWarnDlg>([text](CWarnDlg *dialog) {
      *text = dialog->findChild<QLabel *>(QStringLiteral("warnText"))->text();
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    QCOMPARE(runScript("MODEL:\r\nX = 3;\r\n@WARN('too big', X #GT# 2);\r\nMAX = Y;\r\n"
                       "Y <= 1;\r\nEND\r\nGO\r\nQUIT"),
             0);
    QCOMPARE(*driven, QString());
    QCOMPARE(*text, QStringLiteral("too big"));
    QVERIFY(commandText().contains(QStringLiteral("Objective value:")));
  }

  // A value the model leaves open is asked during the run and typed: Enter gives it to the
  // model, Escape halts the run.
  void runtimeInputIsTypedDuringTheRun_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed") << true;
    QTest::newRow("cancelled") << false;
  }
  void runtimeInputIsTypedDuringTheRun() {
    QFETCH(bool, typed);
    auto driven = whenModal<CRuntimeDataDlg>([typed](CRuntimeDataDlg *dialog) {
      if (typed) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("value")),
                         QStringLiteral("7"));
      }
      QTest::keyClick(dialog, typed ? Qt::Key_Return : Qt::Key_Escape);
      return QString();
    });
    QCOMPARE(runScript("MODEL:\r\nDATA:\r\nA = ?;\r\nENDDATA\r\nMAX = X;\r\nX <= A;\r\n"
                       "END\r\nGO\r\nQUIT"),
             0);
    QCOMPARE(*driven, QString());
    const QString objective =
        QStringLiteral("Objective value:                              7.000000");
    QVERIFY2(commandText().contains(objective) == typed, qPrintable(commandText()));
  }

  // With a page length, long output stops at each page for the page break, which Enter ends;
  // nothing of the output is lost.
  void pageBreakIsAnsweredFromTheKeyboard() {
    setEngineValue(kPageLengthCode, 5);
    int breaks = 0;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&breaks] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() != QLatin1String("moreDialog")) return;
      activate(modal);
      QTest::keyClick(modal, Qt::Key_Return);
      ++breaks;
    });
    driver.start(5);
    const QString take = QStringLiteral("TAKE " TARPO_E2E_CASES_DIR "/go_transport.tsx\r\nQUIT");
    QCOMPARE(start_->automation()->RunScript(take, QString(), 0, QVariant(), QVariant()), 0);
    driver.stop();
    QVERIFY2(breaks >= 10, qPrintable(QString::number(breaks)));
    QVERIFY(commandText().contains(QStringLiteral("DEMANDROW( C4)")));
  }

  // The memory in use is shown once the engine waits for its first command line, and then at
  // once when the engine forces it: 257,000 words with 1,000 free are 1,000 K.
  void memoryIsShownOnceTheCommandLoopRuns() {
    HOSTCALLBACKS table{};
    start_->windows()->fillCallbacks(&table);
    host()->fillCallbacks(&table);
    const QLabel *memory =
        start_->windows()->statusWindow()->findChild<QLabel *>(QStringLiteral("memory"));
    const int64_t free = -1000, total = 257000;
    const QString before = memory->text();
    table.STSMEM(&free, &total);
    QCOMPARE(memory->text(), before);
    QCOMPARE(runScript("QUIT"), 0);
    table.STSMEM(&free, &total);
    QCOMPARE(memory->text(), QStringLiteral("1000"));
  }

  // The solve depth counts nested model actions, a step of 2 as 1 and -5 as -1, 0 resetting it;
  // the Solve button is pressed and Interrupt enabled while it is above 0.
  void solveButtonsFollowTheNestedActions() {
    HOSTCALLBACKS table{};
    host()->fillCallbacks(&table);
    const auto step = [&table](int32_t state) { return table.UPDATESOLVEBUTTONS(&state); };
    QList<int> depths;
    for (int32_t state : {2, 1, -5, 1, 0, -1}) {
      QCOMPARE(step(state), 0);
      depths.append(host()->solveDepth());
    }
    QCOMPARE(depths, (QList<int>{1, 2, 1, 2, 0, 0}));
    step(1);
    auto *interrupt =
        start_->windows()->statusWindow()->findChild<QPushButton *>(QStringLiteral("interrupt"));
    QVERIFY(start_->frame()->isSolveRunning());
    QVERIFY(interrupt && interrupt->isEnabled());
    step(-1);
    QVERIFY(!start_->frame()->isSolveRunning());
  }

  // The engine's progress goes to the bar of pane 1: 100,000 is divided by 2, the bar moves at
  // marks of 2,500, a second start changes nothing, and the end removes it and frees pane 0.
  void progressCallbacksDriveTheStatusBar() {
    HOSTCALLBACKS table{};
    host()->fillCallbacks(&table);
    const int32_t maximum = 100000, other = 10;
    const QByteArray text = " Compiling model ...";
    table.TSBPOST(app()->engine().state(), &maximum, text.constData(), int32_t(text.size()));
    table.TSBPOST(app()->engine().state(), &other, "other", 5);
    CMainFrame *frame = start_->frame();
    QProgressBar *bar = frame->progressControl();
    QVERIFY(bar);
    QCOMPARE(bar->maximum(), 50000);
    QCOMPARE(frame->statusPanes()->pane(CTARPOStatBar::kMessagePane)->text(),
             QString::fromLatin1(text));
    QVERIFY(frame->statusPanes()->isPane0Locked());
    QList<int> values;
    for (const int32_t position : {2499, 2500, 4999}) {
      table.TSBUPDT(&position);
      values.append(bar->value());
    }
    QCOMPARE(values, (QList<int>{0, 1250, 1250}));
    table.TSBREMV();
    QVERIFY(!frame->progressControl());
    QVERIFY(!frame->statusPanes()->isPane0Locked());
  }

  // The engine's free-text question: OK gives the typed answer with its length, Cancel an empty
  // answer that leaves the buffer alone.
  void responseQuestionIsAnsweredFromTheKeyboard_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("Enter") << true;
    QTest::newRow("Escape") << false;
  }
  void responseQuestionIsAnsweredFromTheKeyboard() {
    QFETCH(bool, answered);
    HOSTCALLBACKS table{};
    host()->fillCallbacks(&table);
    auto driven = whenModal<CGetrspDlg>([answered](CGetrspDlg *dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("answer")),
                       QStringLiteral("yes please"));
      QTest::keyClick(dialog, answered ? Qt::Key_Return : Qt::Key_Escape);
      return QString();
    });
    char answer[40] = "untouched";
    int32_t length = -1;
    table.GETRSPC("Continue?", 1, answer, int32_t(sizeof answer), &length);
    QCOMPARE(*driven, QString());
    QCOMPARE(length, answered ? 10 : 0);
    QCOMPARE(QByteArray(answer), answered ? QByteArray("yes please") : QByteArray("untouched"));
  }

  // The row-syntax question: No keeps the model as it is; Yes makes the active model window a
  // row-syntax model, with the title of that kind.
  void rowSyntaxQuestionMarksTheActiveModel_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }
  void rowSyntaxQuestionMarksTheActiveModel() {
    QFETCH(bool, yes);
    CChildFrame *window = OpenModelWindow(start_->frame(), kTextModelKind, QStringLiteral("MAX X"));
    start_->frame()->mdiArea()->setActiveSubWindow(window);
    HOSTCALLBACKS table{};
    host()->fillCallbacks(&table);
    auto driven = whenModal<QMessageBox>([yes](QMessageBox *box) {
      QTest::keyClick(box, yes ? Qt::Key_Y : Qt::Key_N, Qt::AltModifier);
      return waitFor([box] { return !box->isVisible(); }) ? QString()
                                                          : QStringLiteral("still open");
    });
    QCOMPARE(table.MARKASZUNKAMODEL(app()->engine().state()), yes ? 1 : 0);
    QCOMPARE(*driven, QString());
    QCOMPARE(DocumentOfWindow(window)->kind(), yes ? kZunkaModelKind : kTextModelKind);
    QCOMPARE(window->windowTitle().startsWith(TitleWordOfKind(kZunkaModelKind)), yes);
  }

  // A take file pushed by the program (the -t switch, Take Commands) ends the wait without a
  // line, and the engine reads the file; the program's quit ends the engine's wait for good.
  void takeFileAndQuitEndTheWait() {
    QFile script(folder_->filePath(QStringLiteral("run.tsx")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("SET LINEAR 1\n");
    script.close();
    app()->TakeFile(script.fileName());
    QString shown;
    QTimer::singleShot(50, app(), [&shown, this] {
      shown = commandText();
      QEvent quit(QEvent::Quit);
      QCoreApplication::sendEvent(app(), &quit);
    });
    start_->RunCommandLoop();
    QVERIFY(!app()->m_takePending);
    QVERIFY2(shown.contains(QStringLiteral("LINEAR             0             1")),
             qPrintable(shown));
  }

  // The caret goes to the start of the model line, 0 meaning the first and a line past the end
  // the last.
  void goToLineMovesTheCaretOfTheModelWindow_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("block");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("second") << 2 << 1;
    QTest::newRow("past the end") << 40 << 2;
  }
  void goToLineMovesTheCaretOfTheModelWindow() {
    QFETCH(int, line);
    QFETCH(int, block);
    CChildFrame *window =
        OpenModelWindow(start_->frame(), kTextModelKind, QStringLiteral("MAX = X;\nX < 2;\nEND"));
    start_->frame()->mdiArea()->setActiveSubWindow(window);
    HOSTCALLBACKS table{};
    host()->fillCallbacks(&table);
    table.GOTOLF(&line);
    const QTextCursor caret = DocumentOfWindow(window)->GetEditorView()->textCursor();
    QCOMPARE(caret.blockNumber(), block);
    QCOMPARE(caret.positionInBlock(), 0);
  }

  // A concurrent solve's worker sets the interrupt flag and asks for pending events: the flag
  // is seen on the user-interface thread, and the worker ran none of that thread's events.
  void interruptFlagAndEventsFromAWorkerThread() {
    HOSTCALLBACKS table{};
    start_->windows()->fillCallbacks(&table);
    host()->fillCallbacks(&table);
    std::atomic<bool> ranOnWorker = false;
    bool ran = false;
    const std::thread::id gui = std::this_thread::get_id();
    QMetaObject::invokeMethod(
        host(),
        [&] {
          ran = true;
          if (std::this_thread::get_id() != gui) ranOnWorker = true;
        },
        Qt::QueuedConnection);
    std::thread worker([&table] {
      const int32_t on = 1;
      for (int k = 0; k < 100; ++k) {
        table.SETFEINTFLAG(&on);
        table.WINDOZ();
      }
    });
    worker.join();
    QVERIFY(!ran);
    int32_t flag = 0;
    table.USERINTERRUPT(nullptr, &flag);
    QCOMPARE(flag, 1);
    QVERIFY(ran);
    QVERIFY(!ranOnWorker);
    const int32_t off = 0;
    table.SETFEINTFLAG(&off);
    QVERIFY(!start_->windows()->statusWindow()->interruptRequested());
  }

  // The user types TAKE into the command window behind the prompt; the case's output follows in
  // the window. The screenshot shows the end of it.
  void takeTypedIntoTheCommandWindowShowsTheOutput() {
    host()->ShowCommandWindow();
    CTextView *view = host()->FindCommandWindowDocument()->GetEditorView();
    const QString script = QStringLiteral(TARPO_E2E_CASES_DIR "/go_transport.tsx");
    QTimer::singleShot(0, view, [view, script] {
      view->setFocus();
      QTest::keyClicks(view, QStringLiteral("TAKE ") + script);
      QTest::keyClick(view, Qt::Key_Return);
    });
    start_->RunCommandLoop();
    const QString text = commandText();
    QVERIFY2(text.startsWith(QStringLiteral(": TAKE ") + script + u'\n'), qPrintable(text));
    QVERIFY(
        text.contains(QStringLiteral("Objective value:                              161.0000")));
    CMainFrame *frame = start_->frame();
    frame->showNormal();
    frame->mdiArea()->setActiveSubWindow(
        qobject_cast<QMdiSubWindow *>(host()->FindCommandWindowDocument()->parent()));
    frame->mdiArea()->activeSubWindow()->showMaximized();
    view->moveCursor(QTextCursor::End);
    const ImageComparison shot = checkScreenshot(frame, QStringLiteral("command-go_transport"),
                                                 kWidgetTolerance, QSize(800, 600));
    QVERIFY2(shot.ok, qPrintable(shot.message));
  }

 private:
  CEngineHost *host() const { return start_->host(); }

  QString commandText() const {
    CTextDoc *window = host()->FindCommandWindowDocument();
    return window ? window->GetEditorView()->toPlainText() : QString();
  }

  int32_t runScript(const char *script) {
    return start_->automation()->RunScript(QString::fromLatin1(script), QString(), 0, QVariant(),
                                           QVariant());
  }

  static QVariant realArray(double *data, int32_t lowerBound, int32_t count, int dimensions = 1) {
    return QVariant::fromValue(ClientRealArray{data, lowerBound, count, dimensions});
  }
  static QVariant intArray(int32_t *data, int32_t lowerBound, int32_t count) {
    return QVariant::fromValue(ClientIntArray{data, lowerBound, count, 1});
  }

  // A workbook whose range "Members" holds a script of three lines.
  QString scriptWorkbook() const {
    const QString book = folder_->filePath(QStringLiteral("script.xlsx"));
    if (!QFile::exists(book)) {
      QFile::copy(QStringLiteral(TARPO_GUI_FIXTURE_DIR "/script_range.xlsx"), book);
      writeCells(book, "Members", {"SET LINEAR 1", "SET LINEAR 0", "QUIT"});
    }
    return book;
  }

  static void writeCells(const QString &book, const char *range, const QList<QByteArray> &lines) {
    constexpr int kWidth = 32;
    QByteArray cells(lines.size() * kWidth, '\0');
    for (qsizetype k = 0; k < lines.size(); ++k) {
      std::memcpy(cells.data() + k * kWidth, lines[k].constData(),
                  static_cast<size_t>(lines[k].size()));
    }
    void *link = nullptr;
    QVERIFY(XLXINIT(&link));
    QVERIFY(XLXOPENFILE(&link, book.toLocal8Bit().constData()));
    const int count = static_cast<int>(lines.size());
    int cellsOfRange = 0;
    int result = -1;
    const int fill = 1;
    XLXPUTSETMEMBERS(&link, range, cells.constData(), &count, &kWidth, &cellsOfRange, &fill,
                     &result);
    XLXEXIT(&link);
    QCOMPARE(result, XLX_OK);
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<StartUp> start_;
};

GUI_TEST_MAIN(EngineHostTest)
#include "tst_gui_engine_host.moc"
