// The program's start-up as a user meets it: the trace of its steps, the window it opens with no
// arguments or with the files it is given, the failures that end it with their codes, and the
// engine's command loop queued on the main frame.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <cstdlib>
#include <set>

#include "engine/core/tpotype.h"
#include "gui/app_start.h"
#include "gui/command_ids.h"
#include "gui/main_frame.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

// The start-up trace of a start that got all the way, without the platform's own end.
const QList<int> kCommonTrace = {100, 130, 140, 142, 250, 120, 175, 120, 150, 160, 170, 180,
                                 207, 260, 270, 280, 290, 300, 310, 320, 330, 340, 350, 360,
                                 370, 380, 390, 400, 410, 410, 412, 420, 430, 440, 442};

// A machine whose process can use `ceiling` bytes, with real blocks. The application keeps its
// allocator (and its last block) until it ends, after the tests, so the pool lives as long.
struct MemoryPool {
  std::set<void *> blocks;
  int64_t largestKept = 0;
  WorkMemoryAllocator allocator(int64_t ceiling) {
    return {[this](int64_t bytes) -> void * {
              void *block = std::malloc(static_cast<size_t>(bytes));
              if (block) blocks.insert(block), largestKept = std::max(largestKept, bytes);
              return block;
            },
            [this](void *block) {
              if (blocks.erase(block)) std::free(block);
            },
            ceiling};
  }
};

MemoryPool &pool() {
  static auto *pool = new MemoryPool;
  return *pool;
}

QList<int> readTrace(const QString &folder) {
  QFile log(folder + QStringLiteral("/Tarpo.log"));
  QList<int> steps;
  if (!log.open(QIODevice::ReadOnly)) return steps;
  for (const QByteArray &line : log.readAll().split('\n')) {
    if (!line.isEmpty()) steps.append(line.toInt());
  }
  return steps;
}

void writeFile(const QString &path, const QByteArray &content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

QStringList windowTitles(const CMainFrame *frame) {
  QStringList titles;
  for (const QMdiSubWindow *window : frame->mdiArea()->subWindowList()) {
    titles.append(window->windowTitle());
  }
  return titles;
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  // No splash: it would swallow the first key meant for an error box.
  void initTestCase() {
    app()->setWorkMemoryAllocator(pool().allocator(int64_t{64} << 20));
    CSplashWnd::setPictureSource([] { return QPixmap(); });
  }

  // Each start runs in an empty folder of its own, with the trace on.
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir::setCurrent(folder_->path()));
    qputenv("TARPO_TRACE_DIR", folder_->path().toLocal8Bit());
    writeFile(folder_->filePath(QStringLiteral("TARPO.TRC")), "");
  }
  void cleanup() {
    QDir::setCurrent(QDir::tempPath());
    qunsetenv("TARPO_TRACE_DIR");
  }

  void plainStartTracesEveryStepAndOpensOneModelWindow() {
    StartUp start(*app());
    QVERIFY(start.InitInstance({}));
    const QList<int> normalEnd = {466, 468, 470, 480, 540, 542, 490, 500, 520, 550, 560, 580, 600};
    QCOMPARE(readTrace(folder_->path()), kCommonTrace + normalEnd);
    QVERIFY(start.frame()->isVisible());
    QCOMPARE(windowTitles(start.frame()), QStringList{QStringLiteral("Tarpo Model - Tarpo1")});
    QVERIFY(start.largeFileWarning());
    QVERIFY(start.showSplash());
    QCOMPARE(start.workingFolder(), QDir::currentPath());
    QCOMPARE(start.outputLine()[0], '\0');
    QVERIFY(start.windows()->statusWindow()->parent() == start.frame());
    QVERIFY(start.nextBestWindow() && !start.nextBestWindow()->isModal());
    QVERIFY(app()->engine().work() != nullptr);
  }

  void automationStartShowsNothingAndEndsItsTraceAt460() {
    StartUp start(*app());
    QVERIFY(start.InitInstance({QStringLiteral("-Automation")}));
    const QList<int> automationEnd = {444, 448, 450, 460};
    QCOMPARE(readTrace(folder_->path()), kCommonTrace + automationEnd);
    QVERIFY(start.automationStarted());
    QVERIFY(!start.showSplash());
    QVERIFY(!start.frame()->isVisible());
    QCOMPARE(start.frame()->CountDocumentWindows(), 0);
  }

  // The configuration file of the working folder sets the kind of the new window.
  void newWindowKindFollowsTheConfiguredFileFormat_data() {
    QTest::addColumn<int>("fileFormat");
    QTest::addColumn<QString>("title");
    QTest::newRow("text") << 0 << QStringLiteral("Tarpo Model (Text Only) - Tarpo1");
    QTest::newRow("rich") << 1 << QStringLiteral("Tarpo Model - Tarpo1");
    QTest::newRow("solver library") << 2 << QStringLiteral("Zunka Model - Tarpo1");
  }
  void newWindowKindFollowsTheConfiguredFileFormat() {
    QFETCH(int, fileFormat);
    QFETCH(QString, title);
    writeFile(
        folder_->filePath(QStringLiteral("TARPO.CNF")),
        "! TARPO Custom Configuration Data:\nFILFMT=  " + QByteArray::number(fileFormat) + "\n");
    StartUp start(*app());
    QVERIFY(start.InitInstance({}));
    QCOMPARE(windowTitles(start.frame()), QStringList{title});
    QVERIFY(activate(start.frame()));
    QVERIFY(QApplication::focusWidget() &&
            QApplication::focusWidget()->objectName() == QLatin1String("modelEditor"));
  }

  // A limit above what the machine has still starts, with the smaller block the allocator found.
  void memoryLimitAboveTheMachineStartsWithLess() {
    writeFile(folder_->filePath(QStringLiteral("TARPO.CNF")),
              "! TARPO Custom Configuration Data:\nMXMEMB=  4096\n");
    pool().largestKept = 0;
    StartUp start(*app());
    QVERIFY(start.InitInstance({}));
    QVERIFY(app()->engine().work() != nullptr);
    QVERIFY(pool().largestKept > 0 && pool().largestKept <= int64_t{64} << 20);
  }

  // A failure shows its code and ends the start; the trace shows the last step reached.
  void failuresEndTheStartWithTheirCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("lastStep");
    QTest::newRow("line buffer") << StartUp::kLineBufferFailed << 250;
    QTest::newRow("engine state") << StartUp::kStateFailed << 250;
    QTest::newRow("work memory") << StartUp::kMemoryFailed << 180;
    QTest::newRow("main frame") << StartUp::kFrameFailed << 370;
    QTest::newRow("status window") << StartUp::kStatusWindowFailed << 430;
    QTest::newRow("K-best window") << StartUp::kNextBestFailed << 440;
  }
  void failuresEndTheStartWithTheirCode() {
    QFETCH(int, code);
    QFETCH(int, lastStep);
    StartUp start(*app());
    start.setAvailable([code](int refused) { return refused != code; });
    auto box = whenModal<QMessageBox>([code](QMessageBox *m) {
      const QString expected = QStringLiteral(
                                   "Unable to initialize the Tarpo application (%1). Please "
                                   "contact ZUNKA Systems technical support.")
                                   .arg(code);
      if (m->text() != expected) return m->text();
      QTest::keyClick(m, Qt::Key_Return);
      return QString();
    });
    QVERIFY(!start.InitInstance({}));
    QCOMPARE(*box, QString());
    QCOMPARE(readTrace(folder_->path()).last(), lastStep);
  }

  // A named model file that is missing gives error 1006 over the main window, and no empty
  // model window is added for it.
  void missingModelFileIsReportedAndOpensNoWindow() {
    StartUp start(*app());
    auto box = whenModal<CErrorDlg>([](CErrorDlg *dialog) {
      const QString tree = widgetTree(dialog);
      if (!tree.contains(QLatin1String("\"1006\"")) ||
          !tree.contains(QLatin1String("\"Could not open file: missing.tpo\""))) {
        return tree;
      }
      const ImageComparison shot = checkScreenshot(dialog, QStringLiteral("error-1006"),
                                                   kWidgetTolerance, dialog->sizeHint());
      if (!shot.ok) return shot.message;
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    QVERIFY(start.InitInstance({QStringLiteral("-omissing.tpo")}));
    QCOMPARE(*box, QString());
    QVERIFY(start.frame()->isVisible());
    QCOMPARE(start.frame()->CountDocumentWindows(), 0);
  }

  // The forms a model reaches the program in: attached to -o (the desktop entry), after a lone
  // -o (typed in a shell), and bare (a file manager or `TARPO64_12 transport.tpo`).
  void namedModelFileOpensInsteadOfTheEmptyWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("attached") << QStringList{"-otransport.tpo"};
    QTest::newRow("next argument") << QStringList{"-o", "transport.tpo"};
    QTest::newRow("bare file name") << QStringList{"transport.tpo"};
  }
  void namedModelFileOpensInsteadOfTheEmptyWindow() {
    QFETCH(QStringList, arguments);
    writeFile(folder_->filePath(QStringLiteral("transport.tpo")), "MODEL:\nEND\n");
    StartUp start(*app());
    QVERIFY(start.InitInstance(arguments));
    QCOMPARE(windowTitles(start.frame()),
             QStringList{QStringLiteral("Tarpo Model (Text Only) - transport")});
    auto *editor = start.frame()->findChild<QTextEdit *>(QStringLiteral("modelEditor"));
    QVERIFY(editor);
    QCOMPARE(editor->toPlainText(), QStringLiteral("MODEL:\nEND\n"));
  }

  // The files opened in one run are offered again in the File menu of the next, newest first.
  void recentFilesAreKeptAcrossRuns() {
    const QString settings = folder_->filePath(QStringLiteral("TARPO64_12.ini"));
    qputenv("TARPO64_12_SETTINGS_FILE", settings.toLocal8Bit());
    writeFile(folder_->filePath(QStringLiteral("a.tpo")), "MODEL:\nEND\n");
    writeFile(folder_->filePath(QStringLiteral("b.tpo")), "MODEL:\nEND\n");
    {
      StartUp first(*app());
      QVERIFY(first.InitInstance({QStringLiteral("a.tpo"), QStringLiteral("-ob.tpo")}));
    }
    StartUp second(*app());
    QVERIFY(second.InitInstance({}));
    qunsetenv("TARPO64_12_SETTINGS_FILE");
    QAction *exit = second.frame()->action(command::kExit);
    QMenu *file = nullptr;
    for (QObject *owner : exit->associatedObjects()) {
      if (auto *menu = qobject_cast<QMenu *>(owner)) file = menu;
    }
    QVERIFY(file);
    emit file->aboutToShow();
    QStringList entries;
    for (const QAction *action : file->actions()) {
      if (action->objectName().startsWith(QLatin1String("recentFile")))
        entries.append(action->text());
    }
    const QString a = QFileInfo(folder_->filePath(QStringLiteral("a.tpo"))).absoluteFilePath();
    const QString b = QFileInfo(folder_->filePath(QStringLiteral("b.tpo"))).absoluteFilePath();
    QCOMPARE(entries, (QStringList{QStringLiteral("&1 ") + a, QStringLiteral("&2 ") + b}));
  }

  // The start-up script is pushed after the named take file, so that it runs first; neither
  // is followed by an empty model window when a take file was named.
  void takeFileAndStartUpScriptAreBothPushed_data() {
    QTest::addColumn<bool>("startUpScript");
    QTest::addColumn<int>("depth");
    QTest::newRow("take file") << false << 1;
    QTest::newRow("take file and start-up script") << true << 2;
  }
  void takeFileAndStartUpScriptAreBothPushed() {
    QFETCH(bool, startUpScript);
    QFETCH(int, depth);
    writeFile(folder_->filePath(QStringLiteral("run.tsx")), "QUIT\n");
    if (startUpScript) writeFile(folder_->filePath(QStringLiteral("AUTOQX.DAT")), "SET\n");
    StartUp start(*app());
    QVERIFY(start.InitInstance({QStringLiteral("-trun.tsx")}));
    QCOMPARE(app()->engine().state()->TAKEDEPTH, depth);
    QVERIFY(app()->m_takePending);
    QCOMPARE(start.frame()->CountDocumentWindows(), 0);
  }

  // A log named on the command line keeps what it holds: new lines go to its end.
  void namedLogFileKeepsItsContent() {
    const QString path = folder_->filePath(QStringLiteral("run.log"));
    writeFile(path, "earlier run\n");
    StartUp start(*app());
    QVERIFY(start.InitInstance({QStringLiteral("-l") + path}));
    QVERIFY(start.logFile());
    start.logFile()->write("new\n");
    start.logFile()->close();
    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("earlier run\nnew\n"));
  }

  void unwritableLogFileIsReportedAndTheStartGoesOn() {
    StartUp start(*app());
    auto box = whenModal<CErrorDlg>([](CErrorDlg *dialog) {
      if (!widgetTree(dialog).contains(QLatin1String("\"Unable to open the LOG file.\""))) {
        return widgetTree(dialog);
      }
      QTest::keyClick(dialog, Qt::Key_Escape);
      return QString();
    });
    QVERIFY(start.InitInstance({QStringLiteral("-l") + folder_->path()}));
    QCOMPARE(*box, QString());
    QVERIFY(!start.logFile());
    QVERIFY(start.frame()->isVisible());
  }

  // The command loop runs once the event loop runs, once only, and then asks for the exit.
  void engineLoopRunsOnceFromTheEventLoop() {
    StartUp start(*app());
    QVERIFY(start.InitInstance({}));
    int runs = 0;
    start.frame()->setEngineLoop([&runs] { ++runs; });
    QSignalSpy ended(start.frame(), &CMainFrame::engineLoopEnded);
    QCOMPARE(runs, 0);
    QVERIFY(waitFor([&] { return runs == 1; }));
    QMetaObject::invokeMethod(start.frame(), &CMainFrame::runEngine, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QCOMPARE(ended.count(), 1);
  }

 private:
  std::unique_ptr<QTemporaryDir> folder_;
};

GUI_TEST_MAIN(StartUpTest)
#include "tst_gui_startup.moc"
