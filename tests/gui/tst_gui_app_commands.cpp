// The application and model commands with their dialogs: the front end's numbered errors, the
// report window of each model action, opening files by name (MPS import, listings, the empty
// window replaced), Log Output, Exit while the engine is busy, the File New, View Formulation and
// page-break dialogs, the K-best selection window, and solving the transport model from its
// window with the keyboard, whose report matches the command-line runner's.
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "engine/core/output_diversion.h"
#include "engine/generator/compile_driver.h"
#include "gui/app_commands.h"
#include "gui/app_dialogs.h"
#include "gui/app_start.h"
#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/file_dialogs.h"
#include "gui/front_end_errors.h"
#include "gui/main_frame.h"
#include "gui/model_commands.h"
#include "gui/model_window.h"
#include "gui/next_best_window.h"
#include "gui/request_dialogs.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "gui/status_window.h"
#include "gui/text_view.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

void setOption(int number, int value) {
  CTARPOTolerances options(app()->engine().state());
  options.setInteger(number, value);
  options.SendToEngine(app()->engine().state());
}

constexpr int kKBests = 104;

// A fixed-format MPS file of a small LP: minimise x + y with x + 2y >= 2 and x, y <= 4.
constexpr char kSmallMps[] =
    "NAME          SMALL\n"
    "ROWS\n"
    " N  COST\n"
    " G  LIM\n"
    "COLUMNS\n"
    "    X         COST                 1   LIM                  1\n"
    "    Y         COST                 1   LIM                  2\n"
    "RHS\n"
    "    RHS       LIM                  2\n"
    "BOUNDS\n"
    " UP BND       X                    4\n"
    " UP BND       Y                    4\n"
    "ENDATA\n";

constexpr char kKBestModel[] =
    "MODEL:\nMIN = X + 2 * Y + 4 * Z;\nX + Y + Z >= 1;\n@BIN(X); @BIN(Y); @BIN(Z);\nEND";

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The error window's number, read when it shows, then closed with Enter.
std::shared_ptr<QString> whenErrorBox(std::shared_ptr<QString> shown) {
  return whenModal<CErrorDlg>([shown](CErrorDlg *box) {
    *shown = widgetTree(box);
    QTest::keyClick(box, Qt::Key_Return);
    return QString();
  });
}

}  // namespace

class AppCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CSplashWnd::setPictureSource([] { return QPixmap(); });
    app()->setClock(fixedClock(QDateTime(QDate(2024, 3, 4), QTime(9, 5))));
    QVERIFY(folder_.isValid());
    QDir::setCurrent(folder_.path());
    start_ = std::make_unique<StartUp>(*app());
    QVERIFY(start_->InitInstance({}));
    if (CSplashWnd::current()) CSplashWnd::current()->HideSplash();
    frame()->showNormal();
    frame()->setFixedSize(900, 640);
    // Engine errors go to the output, not into error windows of their own.
    const int32_t set = 1, errorDialogs = 41;
    int32_t off = 0;
    double unused = 0.0;
    LINKTOTARP(app()->engine().work(), app()->engine().state(), &set, &errorDialogs, &unused, &off);
  }

  void cleanupTestCase() {
    closeAll();
    start_.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  void cleanup() {
    closeAll();
    while (!app()->IsEngineIdle()) app()->ChangeBusyCount(false);
  }

  void frontEndErrorTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::newRow("no model") << 1002 << QString()
                              << "Unable to Solve ... no model currently in memory!";
    QTest::newRow("busy") << 1003 << QString()
                          << "Tarpo is busy and can't complete your request right now.\n\nTo "
                             "stop the solver, click on: Window | Status Window | Interrupt.";
    QTest::newRow("file named") << 1006 << "a%1b.tpo"
                                << "Could not open file: a%1b.tpo";
    QTest::newRow("server text") << 1012 << "down"
                                 << "ODBC Server error: down";
    QTest::newRow("edit") << 1015 << QString()
                          << "EDIT command not supported under Windows.  Use the File|Open "
                             "command instead.";
    QTest::newRow("not in the table") << 1017 << QString() << "An error has occurred.";
    QTest::newRow("zero") << 0 << QString() << "An error has occurred.";
  }
  void frontEndErrorTexts() {
    QFETCH(int, number);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    QCOMPARE(FrontEndErrorText(number, detail), text);
  }

  void reportKinds() {
    const std::pair<int, int> kinds[] = {{0, 4},   {1, 5},   {2, 5},   {3, 5},   {4, 14},
                                         {5, 0},   {6, 15},  {7, 0},   {12, 18}, {14, 0},
                                         {16, 19}, {19, 20}, {22, 21}, {-1, 0}};
    for (const auto &[request, kind] : kinds) QCOMPARE(ReportKindOfRequest(request), kind);
  }

  void kBestLines() {
    const double tradeoff = -2.5;
    QCOMPARE(CNextBestDlg::SolutionLine(1, 1.0, &tradeoff),
             QStringLiteral(" 1                 1          -2.5"));
    QCOMPARE(CNextBestDlg::SolutionLine(12, 1234567.891, nullptr),
             QStringLiteral(" 12          1234568           N/A"));
  }

  // FILFMT 0 preselects the text model and FILFMT 1 the rich model; a double click acts as OK,
  // Cancel chooses nothing, and the keyboard moves through the lines.
  void fileNewDialogChoices() {
    CFileNewDlg text(0, app()->help());
    QCOMPARE(text.findChild<QListWidget *>()->currentItem()->text(),
             QStringLiteral("2. Tarpo Model (Text Only) (*.tpo)"));
    QCOMPARE(CFileNewDlg(1, app()->help()).findChild<QListWidget *>()->currentRow(), 0);
    QCOMPARE(CFileNewDlg(2, app()->help()).findChild<QListWidget *>()->currentRow(), 1);
    const int kinds[] = {1, 11, 9, 10, 16};
    for (int i = 0; i < 5; ++i) QCOMPARE(CFileNewDlg::KindOfChoice(i), kinds[i]);
    QCOMPARE(CFileNewDlg::KindOfChoice(-1), -1);

    text.show();
    QVERIFY(activate(&text));
    auto *list = text.findChild<QListWidget *>();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->item(2)).center());
    QCOMPARE(text.result(), int(QDialog::Accepted));
    QCOMPARE(text.choice(), 2);

    CFileNewDlg keys(0, app()->help());
    keys.show();
    QVERIFY(activate(&keys));
    QCOMPARE(QApplication::focusWidget(), keys.findChild<QListWidget *>());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(&keys, Qt::Key_Return);
    QCOMPARE(keys.choice(), 2);
    CFileNewDlg cancelled(0, app()->help());
    cancelled.show();
    QVERIFY(activate(&cancelled));
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    QCOMPARE(cancelled.choice(), -1);
  }

  // File New through the frame with FILFMT 0: the dialog opens on the text model; its
  // screenshot; choosing the data line from the keyboard opens a "Tarpo Data" window.
  void fileNewCommandMakesTheChosenKind() {
    setOption(CTARPOTolerances::kFilfmt, 0);
    const int before = frame()->CountDocumentWindows();
    auto driven = whenModal<CFileNewDlg>([](CFileNewDlg *dialog) {
      dialog->setFixedSize(360, 170);
      const ImageComparison shot =
          checkScreenshot(dialog, QStringLiteral("file-new"), kWidgetTolerance, dialog->size());
      if (!shot.ok) return shot.message;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    frame()->OnCommand(command::kFileNewDialog);
    QCOMPARE(*driven, QString());
    QCOMPARE(frame()->CountDocumentWindows(), before + 1);
    QVERIFY2(activeTitle().startsWith(QLatin1String("Tarpo Data - ")), qPrintable(activeTitle()));
    setOption(CTARPOTolerances::kFilfmt, 1);
  }

  // "View Formulation": All disables the range; 0 as beginning row is refused with the range
  // and the dialog stays; Up and Down step within the model's lines.
  void lookDialogRangeAndChoice() {
    CLOOKDlg dialog(app()->help());
    auto refused = std::make_shared<QString>();
    QTimer::singleShot(0, &dialog, [&dialog, refused] {
      activate(&dialog);
      auto *range = dialog.findChild<QGroupBox *>(QStringLiteral("rowRange"));
      if (range->isEnabled()) *refused = QStringLiteral("range enabled with All");
      QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
      if (!waitFor([range] { return range->isEnabled(); })) *refused += QStringLiteral(" no range");
      auto *begin = dialog.findChild<QLineEdit *>(QStringLiteral("beginRow"));
      begin->setText(QStringLiteral("0"));
      auto box = whenModal<QMessageBox>([](QMessageBox *message) {
        const QString text = message->text();
        message->accept();
        return text == QLatin1String("Please enter an integer between 1 and 100000000.") ? QString()
                                                                                         : text;
      });
      QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
      waitFor([box] { return !box->startsWith(QLatin1String("no modal")); });
      *refused += *box;
      if (!dialog.isVisible()) *refused += QStringLiteral(" closed");
      begin->setFocus();
      QTest::keyClick(begin, Qt::Key_Up);
      QTest::keyClick(begin, Qt::Key_Up);
      QTest::keyClick(begin, Qt::Key_Up);
      auto *end = dialog.findChild<QLineEdit *>(QStringLiteral("endRow"));
      end->setText(QStringLiteral("3"));
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    QCOMPARE(dialog.Run(2), int(QDialog::Accepted));
    QCOMPARE(*refused, QString());
    QCOMPARE(dialog.rowsChoice, 1);
    QCOMPARE(dialog.beginRow, 2);
    QCOMPARE(dialog.endRow, 3);

    // Rows step past 32,767 in a long model.
    dialog.beginRow = 32767;
    QTimer::singleShot(0, &dialog, [&dialog] {
      activate(&dialog);
      auto *begin = dialog.findChild<QLineEdit *>(QStringLiteral("beginRow"));
      begin->setFocus();
      QTest::keyClick(begin, Qt::Key_Up);
      QTest::keyClick(&dialog, Qt::Key_Return);
    });
    QCOMPARE(dialog.Run(40000), int(QDialog::Accepted));
    QCOMPARE(dialog.beginRow, 32768);
  }

  // The page break keeps the place it was closed at for the next break.
  void moreWindowKeepsItsPlace() {
    CMoreDlg more;
    QTimer::singleShot(0, &more, [&more] {
      activate(&more);
      more.setFixedSize(160, 60);
      more.move(140, 90);
      const ImageComparison shot =
          checkScreenshot(&more, QStringLiteral("more"), kWidgetTolerance, more.size());
      QVERIFY2(shot.ok, qPrintable(shot.message));
      QTest::keyClick(&more, Qt::Key_M, Qt::AltModifier);
    });
    more.Pause();
    QVERIFY(more.placementSaved());
    const QPoint place = more.pos();
    QTimer::singleShot(0, &more, [&more] { QTest::keyClick(&more, Qt::Key_Return); });
    more.Pause();
    QCOMPARE(more.pos(), place);
  }

  // Solve on an empty new model gives 1002 (its menu item is disabled); with the engine busy
  // Solve and Exit give 1003, and the program stays.
  void solveRefusals() {
    frame()->OnCommand(command::kNew);
    frame()->UpdateCommandUI();
    QVERIFY(!frame()->action(command::kSolve)->isEnabled());
    auto shown = std::make_shared<QString>();
    auto empty = whenModal<CErrorDlg>([shown](CErrorDlg *box) {
      *shown = widgetTree(box);
      box->setFixedSize(box->sizeHint());
      const ImageComparison shot =
          checkScreenshot(box, QStringLiteral("error-1002"), kWidgetTolerance, box->size());
      QTest::keyClick(box, Qt::Key_Return);
      return shot.ok ? QString() : shot.message;
    });
    frame()->OnCommand(command::kSolve);
    QCOMPARE(*empty, QString());
    QVERIFY2(shown->contains(QLatin1String("1002")), qPrintable(*shown));
    QVERIFY(shown->contains(QLatin1String("Unable to Solve ... no model currently in memory!")));

    openTransport();
    app()->ChangeBusyCount(true);
    for (const int command : {command::kSolve, command::kExit}) {
      auto busy = whenErrorBox(shown);
      frame()->OnCommand(command);
      QCOMPARE(*busy, QString());
      QVERIFY2(shown->contains(QLatin1String("1003")), qPrintable(*shown));
    }
    app()->ChangeBusyCount(false);
    QVERIFY(frame()->isVisible());
    QVERIFY(!frame()->stopRequested());
  }

  // The window's text reaches the engine whole, however long: a model of 7,000 lines is not cut
  // to a buffer size. Every other model window becomes stale, so its text is handed over again
  // by its next command.
  void longTextReachesTheEngineWhole() {
    CTextDoc *other = openTransport();
    QString text = QStringLiteral("MODEL:\n");
    for (int i = 0; i < 7000; ++i) text += QStringLiteral("! line %1 of a long model;\n").arg(i);
    text += QStringLiteral("END");
    CChildFrame *window = OpenModelWindow(frame(), kTextModelKind, text);
    CTextDoc *document = DocumentOfWindow(window);
    other->setStale(false);
    LoadTextIntoEngine(document);
    QCOMPARE(engineValue(5), 7002);
    QVERIFY(!document->isStale());
    QVERIFY(other->isStale());
  }

  // The MPS export asks for its file in a save dialog, which asks before an existing file is
  // replaced: No keeps the file and the dialog; the engine then writes the whole name it was
  // given, past 200 characters.
  void mpsExportAsksBeforeReplacing() {
    CChildFrame *model = OpenModelWindow(
        frame(), kTextModelKind, QStringLiteral("MODEL:\nMIN = X + Y;\nX + 2 * Y >= 2;\nEND"));
    frame()->mdiArea()->setActiveSubWindow(model);
    QDir folder(folder_.path());
    const QString deep = QString(120, u'd') + u'/' + QString(90, u'e');
    QVERIFY(folder.mkpath(deep));
    const QString path = folder.filePath(deep + QStringLiteral("/transport.mps"));
    QVERIFY(path.size() > 200);
    writeFile(path, "kept\n");
    auto keep = whenModal<CFileDialog2>([&path](CFileDialog2 *dialog) {
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(path);
      auto no = whenModal<QMessageBox>([](QMessageBox *question) {
        question->button(QMessageBox::No)->click();
        return QString();
      });
      QTest::keyClick(name, Qt::Key_Return);
      if (!no->isEmpty()) return *no;
      if (!dialog->isVisible()) return QStringLiteral("the dialog closed after No");
      dialog->reject();
      return QString();
    });
    frame()->OnCommand(command::kMpsFormat);
    QCOMPARE(*keep, QString());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept\n"));
    kept.close();

    frame()->mdiArea()->setActiveSubWindow(model);
    auto replace = whenModal<CFileDialog2>([&path](CFileDialog2 *dialog) {
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(path);
      auto yes = whenModal<QMessageBox>([](QMessageBox *question) {
        question->button(QMessageBox::Yes)->click();
        return QString();
      });
      QTest::keyClick(name, Qt::Key_Return);
      return *yes;
    });
    frame()->OnCommand(command::kMpsFormat);
    QCOMPARE(*replace, QString());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray written = kept.readAll();
    QVERIFY2(written.contains("ROWS") && written.contains("COLUMNS"), written.constData());
  }

  // A model command never touches a file of the user's that happens to be named STATUS.CON.
  void solveLeavesStatusConAlone() {
    writeFile(QStringLiteral("STATUS.CON"), "mine\n");
    openTransport();
    frame()->OnCommand(command::kSolve);
    QFile file(QStringLiteral("STATUS.CON"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine\n"));
  }

  // Solve while a run is in progress asks whether to interrupt it instead, through the status
  // window's Interrupt Solver button; Yes sets the request the solvers read.
  void solveDuringARunAsksToInterrupt() {
    openTransport();
    CStatDlg *status = start_->windows()->statusWindow();
    status->setInterruptRequest(false);
    status->setInterruptEnabled(true);
    start_->host()->SetRunFlag(true);
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kSolve)->isChecked());
    auto question = std::make_shared<QString>();
    auto asked = whenModal<QMessageBox>([question](QMessageBox *box) {
      *question = box->text();
      box->button(QMessageBox::Yes)->click();
      return QString();
    });
    const int before = reportCount();
    frame()->OnCommand(command::kSolve);
    start_->host()->SetRunFlag(false);
    status->setInterruptEnabled(false);
    QCOMPARE(*asked, QString());
    QCOMPARE(*question, QStringLiteral("Interrupt the Solver?"));
    QVERIFY(status->interruptRequested());
    status->setInterruptRequest(false);
    QCOMPARE(reportCount(), before);
  }

  // File Open (Ctrl+O) on X.MPS imports it: titled by its base name, its file X.qx4, modified, and
  // X.MPS in the recent-file list; the lone empty untitled window it found is replaced (the
  // engine's messages about the file may open the command window beside it).
  void openingAnMpsFileImportsIt() {
    closeAll();
    frame()->OnCommand(command::kNew);
    QCOMPARE(frame()->CountDocumentWindows(), 1);
    QPointer<QMdiSubWindow> empty = frame()->mdiArea()->subWindowList().front();
    const QString path = folder_.filePath(QStringLiteral("X.MPS"));
    writeFile(path, kSmallMps);
    auto opened = whenModal<CFileDialog2>([&path](CFileDialog2 *dialog) {
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(path);
      QTest::keyClick(name, Qt::Key_Return);
      return QString();
    });
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(*opened, QString());
    QVERIFY2(!empty, qPrintable(commandText()));
    CTextDoc *document = GetActiveChildDocument(frame());
    QVERIFY(document);
    QCOMPARE(activeTitle(), QStringLiteral("Tarpo Model - X"));
    QCOMPARE(document->pathName(), folder_.filePath(QStringLiteral("X.qx4")));
    QVERIFY(document->GetEditorView()->document()->isModified());
    QCOMPARE(start_->commands()->recentFiles().files().front(), path);
    const QString text = document->GetEditorView()->toPlainText();
    QVERIFY2(text.contains(QLatin1String("MODEL:")) && text.contains(QLatin1String("LIM")),
             qPrintable(text));
    frame()->UpdateCommandUI();
    QCOMPARE(frame()->statusPanes()->pane(CTARPOStatBar::kModifiedPane)->text(),
             QStringLiteral("MOD"));

    // The File menu lists it above Exit; its number chooses it from the keyboard.
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_F, Qt::AltModifier);
    auto *file = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(file);
    const QList<QAction *> items = file->actions();
    const auto *first = file->findChild<QAction *>(QStringLiteral("recentFile1"));
    QVERIFY(first);
    QCOMPARE(first->text(), QStringLiteral("&1 ") + path);
    QVERIFY(items.indexOf(first) < items.indexOf(frame()->action(command::kExit)));
    const int windows = frame()->CountDocumentWindows();
    QTest::keyClick(file, Qt::Key_1);
    QVERIFY(waitFor([&] { return frame()->CountDocumentWindows() == windows + 1; }));
    QCOMPARE(activeTitle(), QStringLiteral("Tarpo Model - X"));
  }

  // The MPS import command asks for the file and its layout; Free is kept for the next import.
  void mpsImportCommandAsksForTheLayout() {
    const QString path = folder_.filePath(QStringLiteral("Y.mps"));
    writeFile(path, kSmallMps);
    app()->m_mpsFixedFormat = 1;
    auto chosen = whenModal<CFileDialog2>([&path](CFileDialog2 *dialog) {
      if (dialog->windowTitle() != QLatin1String("Import MPS File..."))
        return dialog->windowTitle();
      dialog->findChild<QRadioButton *>(QStringLiteral("freeFormat"))->setChecked(true);
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(path);
      QTest::keyClick(name, Qt::Key_Return);
      return QString();
    });
    frame()->OnCommand(command::kImportMps);
    QCOMPARE(*chosen, QString());
    QCOMPARE(app()->m_mpsFixedFormat, 0);
    QCOMPARE(activeTitle(), QStringLiteral("Tarpo Model - Y"));
    QCOMPARE(start_->commands()->lastFileName(), path);
    app()->m_mpsFixedFormat = 1;
  }

  // A listing opens without its line-number prefixes (the blanks after the bracket stay); a
  // file that cannot be read gives 1006 naming it and opens nothing.
  void listingOpensWithoutPrefixesAndAMissingFileIsReported() {
    const QString listing = folder_.filePath(QStringLiteral("listing.tpo"));
    writeFile(listing, "    1]MODEL:\r\n   12]  X >= 1;\r\n    3]END\r\n");
    CTextDoc *document = start_->commands()->OpenDocumentFile(listing);
    QVERIFY(document);
    QCOMPARE(document->GetEditorView()->toPlainText(), QStringLiteral("MODEL:\n  X >= 1;\nEND\n"));
    QCOMPARE(start_->commands()->recentFiles().files().front(), listing);
    const int before = frame()->CountDocumentWindows();
    auto shown = std::make_shared<QString>();
    auto missing = whenErrorBox(shown);
    QVERIFY(!start_->commands()->OpenDocumentFile(folder_.filePath(QStringLiteral("none.tpo"))));
    QCOMPARE(*missing, QString());
    QVERIFY2(shown->contains(QLatin1String("Could not open file: ")) &&
                 shown->contains(QLatin1String("none.tpo")),
             qPrintable(*shown));
    QCOMPARE(frame()->CountDocumentWindows(), before);
  }

  // Log Output asks for the file and its options, then the output goes there; a second Log
  // Output closes it without any dialog. Without Append an existing log is emptied.
  void logOutputOpensAndCloses() {
    const QString log = folder_.filePath(QStringLiteral("run.log"));
    writeFile(log, "old lines that must go\n");
    auto asked = whenModal<CFileDialog2>([&log](CFileDialog2 *dialog) {
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      if (!name) return QStringLiteral("no file name field");
      name->setText(log);
      auto replace = whenModal<QMessageBox>([](QMessageBox *question) {
        QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
        return QString();
      });
      QTest::keyClick(name, Qt::Key_Return);
      return *replace;
    });
    frame()->OnCommand(command::kLogOutput);
    QCOMPARE(*asked, QString());
    QVERIFY(start_->logFile());
    QCOMPARE(start_->host()->logFile(), start_->logFile());
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kLogOutput)->isChecked());
    start_->host()->TextOut("logged line", true, false);
    start_->host()->FlushOutput();
    frame()->OnCommand(command::kLogOutput);
    QVERIFY(!start_->logFile());
    QVERIFY(!start_->host()->logFile());
    frame()->UpdateCommandUI();
    QVERIFY(!frame()->action(command::kLogOutput)->isChecked());
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("logged line\r\n"));
  }

  // The transport model solved from its window with Ctrl+U: the status window ends in "Global
  // Opt" with 161, and "Solution Report - transport" holds what the command-line runner prints
  // for GO. Look (Ctrl+L) lists rows 2 to 3 of the model into a formulation report.
  void solvingTheTransportWindow() {
    CTextDoc *document = openTransport();
    QTest::keyClick(frame(), Qt::Key_U, Qt::ControlModifier);
    QVERIFY(
        waitFor([this] { return activeTitle() == QLatin1String("Solution Report - transport"); }));
    const CStatDlg *status = start_->windows()->statusWindow();
    const auto field = [status](const char *name) {
      return status->findChild<QLabel *>(QLatin1String(name))->text();
    };
    QCOMPARE(field("state"), QStringLiteral("Global Opt"));
    QCOMPARE(field("objective"), QStringLiteral("161"));
    const QString report = GetActiveChildDocument(frame())->GetEditorView()->toPlainText();
    QCOMPARE(shownLines(report), shownLines(runnerOutputOfGo()));
    QVERIFY(!GetActiveChildDocument(frame())->GetEditorView()->document()->isModified());
    QMdiSubWindow *reportWindow = frame()->mdiArea()->activeSubWindow();
    reportWindow->showMaximized();
    const ImageComparison reportShot =
        checkScreenshot(frame(), QStringLiteral("solution-report"), kWidgetTolerance);
    QVERIFY2(reportShot.ok, qPrintable(reportShot.message));
    auto *statusWindow = start_->windows()->statusWindow();
    statusWindow->show();
    const ImageComparison statusShot =
        checkScreenshot(statusWindow, QStringLiteral("solve-status"), kWidgetTolerance);
    QVERIFY2(statusShot.ok, qPrintable(statusShot.message));
    statusWindow->hide();
    reportWindow->showNormal();

    frame()->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(document->parent()));
    auto look = whenModal<CLOOKDlg>([](CLOOKDlg *dialog) {
      QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
      auto *selected = dialog->findChild<QRadioButton *>(QStringLiteral("selectedRows"));
      if (!waitFor([selected] { return selected->isChecked(); })) return QStringLiteral("Alt+S");
      dialog->findChild<QLineEdit *>(QStringLiteral("beginRow"))->setText(QStringLiteral("2"));
      dialog->findChild<QLineEdit *>(QStringLiteral("endRow"))->setText(QStringLiteral("3"));
      dialog->setFixedSize(dialog->sizeHint());
      const ImageComparison shot =
          checkScreenshot(dialog, QStringLiteral("look"), kWidgetTolerance, dialog->size());
      QTest::keyClick(dialog, Qt::Key_Return);
      return shot.ok ? QString() : shot.message;
    });
    QVERIFY(activate(frame()));
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kLook)->isEnabled());
    QTest::keyClick(frame(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(*look, QString());
    QCOMPARE(activeTitle(), QStringLiteral("Model Formulation Report - transport"));
    const QString listed = GetActiveChildDocument(frame())->GetEditorView()->toPlainText();
    auto refused = whenModal<QMessageBox>([](QMessageBox *box) {
      const QString text = box->text();
      box->accept();
      return text == QLatin1String("Command available only for model windows.") ? QString() : text;
    });
    frame()->OnCommand(command::kLook);
    QCOMPARE(*refused, QString());
    QVERIFY2(listed.startsWith(QLatin1String("2]! Ship a product")) &&
                 listed.contains(QLatin1String("\n3]! cost: each")) &&
                 !listed.contains(QLatin1String("4]")),
             qPrintable(listed));
  }

  // A MIP solved with KBESTS 3 shows the K-best window: three lines with their objectives, the
  // trade-off values of X, and N/A for a name that is not a variable. Selecting two lines
  // enables View and disables Select; View writes a report per solution; Select on one line
  // ends the run and closes the window.
  void kBestWindowListsTheSolutions() {
    setOption(kKBests, 3);
    CChildFrame *window = OpenModelWindow(frame(), kTextModelKind, QLatin1String(kKBestModel));
    frame()->mdiArea()->setActiveSubWindow(window);
    QVERIFY(activate(frame()));
    frame()->UpdateCommandUI();
    QTest::keyClick(frame(), Qt::Key_U, Qt::ControlModifier);
    CNextBestDlg *kbest = start_->nextBestWindow();
    QVERIFY(waitFor([kbest] { return kbest->isVisible(); }));
    setOption(kKBests, 1);
    QListWidget *list = kbest->solutionList();
    QCOMPARE(list->count(), 3);
    QCOMPARE(kbest->tradeoffBox()->currentText(), QStringLiteral("X"));
    const QStringList lines = {
        QStringLiteral(" 1                 1             1"),
        QStringLiteral(" 2                 2             0"),
        QStringLiteral(" 3                 3             1"),
    };
    for (int i = 0; i < 3; ++i) QCOMPARE(list->item(i)->text(), lines[i]);
    QVERIFY(kbest->viewButton()->isEnabled() && kbest->selectButton()->isEnabled());
    QLineEdit *typed = kbest->tradeoffBox()->lineEdit();
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("nope"));
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(1)->text(), QStringLiteral(" 2                 2           N/A"));
    QVERIFY(!kbest->viewButton()->isEnabled());
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("y"));
    QCOMPARE(list->item(1)->text(), QStringLiteral(" 2                 2             1"));

    QVERIFY(activate(kbest));
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(list->selectedItems().size(), 2);
    QVERIFY(kbest->viewButton()->isEnabled());
    QVERIFY(!kbest->selectButton()->isEnabled());
    kbest->setFixedSize(360, 300);
    const ImageComparison shot =
        checkScreenshot(kbest, QStringLiteral("kbest"), kWidgetTolerance, kbest->size());
    QVERIFY2(shot.ok, qPrintable(shot.message));

    const int before = frame()->CountDocumentWindows();
    auto viewed = whenModal<CSolutionDlg>([](CSolutionDlg *dialog) {
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    QTest::mouseClick(kbest->viewButton(), Qt::LeftButton);
    QCOMPARE(*viewed, QString());
    QCOMPARE(frame()->CountDocumentWindows(), before + 2);
    QVERIFY2(activeTitle().endsWith(QLatin1String(" - Solution 2")), qPrintable(activeTitle()));

    QVERIFY(activate(kbest));
    list->setFocus();
    list->clearSelection();
    list->setCurrentRow(1);
    list->item(1)->setSelected(true);
    QVERIFY(kbest->selectButton()->isEnabled());
    QTest::keyClick(kbest, Qt::Key_Return);
    QVERIFY(waitFor([kbest] { return !kbest->isVisible(); }));
    QCOMPARE(kbest->result(), int(QDialog::Accepted));
    QVERIFY2(commandText().contains(
                 QLatin1String("Objective value:                              2.000000")),
             qPrintable(commandText()));
  }

  // Each Generate command, Statistics, Debug and Range show their output in a report window of
  // their kind, titled after the model; Don't display model shows what the generation wrote (the
  // transport model's calculation section) in a window of kind 0, and opens none when it wrote
  // nothing. Statistics puts STAWIN back. With the output diverted to a file, no window opens.
  void modelCommandsOpenTheirReportKinds() {
    CTextDoc *document = openTransport();
    QVERIFY(document);
    QMdiSubWindow *model = qobject_cast<QMdiSubWindow *>(document->parent());
    const std::pair<int, const char *> commands[] = {
        {command::kDisplayModel, "Generated Model Report - transport"},
        {command::kSolve, "Solution Report - transport"},
        {command::kModelStatistics, "Tarpo Model Stats - transport"},
        {command::kDualModel, "Generated Dual Model Report - transport"},
        {command::kDisplayNonlinearRows, "Nonlinear Row Report - transport"},
        {command::kDontDisplayModel, "transport"},
        {command::kRange, "Range Report - transport"},
        {command::kDebug, "Tarpo Debug Report - transport"},
    };
    CStatDlg *status = start_->windows()->statusWindow();
    const int32_t stawin = 35;
    const int32_t shownBefore = engineValue(stawin);
    for (const auto &[command, title] : commands) {
      frame()->mdiArea()->setActiveSubWindow(model);
      status->hide();
      const int before = reportCount();
      frame()->OnCommand(command);
      if (command == command::kModelStatistics) {
        QCOMPARE(engineValue(stawin), shownBefore);
      }
      if (title[0] == '\0') {
        QCOMPARE(reportCount(), before);
      } else {
        QCOMPARE(reportCount(), before + 1);
        QCOMPARE(activeTitle(), QLatin1String(title));
      }
    }

    CChildFrame *quiet =
        OpenModelWindow(frame(), kTextModelKind, QStringLiteral("MODEL:\nMIN = X;\nX >= 1;\nEND"));
    frame()->mdiArea()->setActiveSubWindow(quiet);
    const int beforeQuiet = reportCount();
    frame()->OnCommand(command::kDontDisplayModel);
    QCOMPARE(reportCount(), beforeQuiet);

    frame()->mdiArea()->setActiveSubWindow(model);
    const QByteArray diverted = folder_.filePath(QStringLiteral("diverted.txt")).toLocal8Bit();
    const auto length = static_cast<int32_t>(diverted.size());
    int32_t divertStatus = -1;
    DODIVE(app()->engine().state(), &length, diverted.constData(), "wt", &divertStatus);
    QCOMPARE(divertStatus, 0);
    const int before = reportCount();
    frame()->OnCommand(command::kDisplayModel);
    DORVRT(app()->engine().state());
    QCOMPARE(reportCount(), before);
    QFile file(QString::fromLocal8Bit(diverted));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(written.contains("Objective value:"), written.constData());
  }

  // Scenario asks for the scenario index, which the window keeps for its next generation; the
  // deterministic equivalent's messages open its report window.
  void scenarioIndexIsKeptByTheWindow() {
    CChildFrame *window = OpenModelWindow(
        frame(), kTextModelKind, QStringLiteral("MODEL:\nMIN = X + Y;\nX + 2 * Y >= 2;\nEND"));
    CTextDoc *document = DocumentOfWindow(window);
    document->setTitleBase(QStringLiteral("small"));
    document->RefreshTitle();
    frame()->mdiArea()->setActiveSubWindow(window);
    QCOMPARE(ScenarioIndexOf(document), 1);
    auto asked = whenModal<CScenarioDlg>([](CScenarioDlg *dialog) {
      auto *index = dialog->findChild<QLineEdit *>(QStringLiteral("scenarioIndex"));
      index->selectAll();
      QTest::keyClicks(index, QStringLiteral("3"));
      QTest::keyClick(index, Qt::Key_Return);
      return QString();
    });
    frame()->OnCommand(command::kScenario);
    QCOMPARE(*asked, QString());
    QCOMPARE(ScenarioIndexOf(document), 3);
    frame()->mdiArea()->setActiveSubWindow(window);
    frame()->OnCommand(command::kExplicitDeteq);
    QCOMPARE(activeTitle(), QStringLiteral("Generated Deteq Model Report - small"));
  }

  // Picture opens the matrix picture of the model's window; a model that does not generate
  // opens none; either way the working LNRISE is the user's again.
  void pictureKeepsTheLineRise() {
    const int32_t lineRise = 73;
    setEngineValue(lineRise, 0);
    openTransport();
    frame()->OnCommand(command::kPicture);
    QCOMPARE(activeTitle(), QStringLiteral("Tarpo Matrix Picture - transport"));
    QCOMPARE(engineValue(lineRise), 0);
    // Copy puts what the picture window shows on the clipboard as a bitmap.
    QApplication::clipboard()->clear();
    frame()->mdiArea()->activeSubWindow()->resize(400, 300);
    frame()->OnCommand(command::kCopy);
    const QWidget *picture = frame()->mdiArea()->activeSubWindow()->widget();
    QCOMPARE(QApplication::clipboard()->image().size(), picture->size());
    CChildFrame *broken =
        OpenModelWindow(frame(), kTextModelKind, QStringLiteral("MODEL:\nMIN = X + ;\nEND"));
    frame()->mdiArea()->setActiveSubWindow(broken);
    const int windows = frame()->CountDocumentWindows();
    frame()->OnCommand(command::kPicture);
    QCOMPARE(engineValue(lineRise), 0);
    QVERIFY(frame()->CountDocumentWindows() <= windows + 1);  // the command window may open
    QVERIFY(activeTitle() != QLatin1String("Tarpo Matrix Picture - Tarpo1"));
  }

  // A graph asked for in the Solution dialog with values to show gives the message that this
  // program draws no solution graphs, then error 1011; no report window opens.
  void solutionGraphIsRefused() {
    CTextDoc *document = openTransport();
    frame()->OnCommand(command::kSolve);
    frame()->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(document->parent()));
    const int before = reportCount();
    auto dialog = whenModal<CSolutionDlg>([](CSolutionDlg *solution) {
      auto *graph = solution->findChild<QRadioButton *>(QStringLiteral("graph"));
      QTest::keyClick(solution, Qt::Key_G, Qt::AltModifier);
      if (!waitFor([graph] { return graph->isChecked(); })) return QStringLiteral("Alt+G");
      solution->findChild<QComboBox *>(QStringLiteral("names"))
          ->setEditText(QStringLiteral("VOLUME"));
      for (const char *bound : {"lower", "upper"}) {
        solution->findChild<QLineEdit *>(QLatin1String(bound))->setText(QStringLiteral("None"));
      }
      QTest::keyClick(solution, Qt::Key_Return);
      return QString();
    });
    auto message = std::make_shared<QString>();
    auto box = whenModal<QMessageBox>([message](QMessageBox *information) {
      *message = information->text();
      information->accept();
      return QString();
    });
    auto shown = std::make_shared<QString>();
    auto error = whenErrorBox(shown);
    frame()->OnCommand(command::kSolution);
    QCOMPARE(*dialog, QString());
    QVERIFY2(box->isEmpty(), qPrintable(*box + commandText() + activeTitle()));
    QVERIFY2(
        message->startsWith(QLatin1String("The 64-bit version of Tarpo is currently not able")),
        qPrintable(*message));
    QCOMPARE(*error, QString());
    QVERIFY2(shown->contains(QLatin1String("1011")), qPrintable(*shown));
    QCOMPARE(reportCount(), before);
  }

  // Without kept solutions the K-best window's list is empty and View and Select are disabled;
  // once its model window is closed, View reports it and cancels the window.
  void kBestWindowWithoutSolutionsOrDocument() {
    CTextDoc *document = openTransport();
    frame()->OnCommand(command::kSolve);
    CNextBestDlg *kbest = start_->nextBestWindow();
    kbest->setDocument(document);
    kbest->show();
    QCOMPARE(kbest->solutionList()->count(), 0);
    QVERIFY(!kbest->viewButton()->isEnabled() && !kbest->selectButton()->isEnabled());
    closeAll();
    QVERIFY(!kbest->document());
    kbest->OnView();
    QVERIFY(!kbest->isVisible());
    QCOMPARE(kbest->result(), int(QDialog::Rejected));
    QVERIFY2(commandText().contains(QLatin1String("There is no current model.")),
             qPrintable(commandText()));
  }

  // The command window from its key: made with the engine's prompt when there is none, brought
  // to the top when there is one. Take Commands pushes the chosen script for the engine.
  void commandWindowAndTakeCommands() {
    closeAll();
    QVERIFY(activate(frame()));
    frame()->UpdateCommandUI();
    QTest::keyClick(frame(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(activeTitle(), QStringLiteral("Command Window"));
    QCOMPARE(commandText(), QStringLiteral(": "));
    frame()->OnCommand(command::kNew);
    frame()->OnCommand(command::kCommandWindow);
    QCOMPARE(activeTitle(), QStringLiteral("Command Window"));
    QCOMPARE(frame()->CountDocumentWindows(), 2);

    const QString script = QStringLiteral(TARPO_GUI_FIXTURE_DIR "/two_lines.tsx");
    auto chosen = whenModal<CFileDialog2>([&script](CFileDialog2 *dialog) {
      if (dialog->windowTitle() != QLatin1String("Take Commands...")) return dialog->windowTitle();
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(script);
      QTest::keyClick(name, Qt::Key_Return);
      return QString();
    });
    app()->m_takePending = false;
    QTest::keyClick(frame(), Qt::Key_F11);
    QCOMPARE(*chosen, QString());
    QVERIFY(app()->m_takePending);
    QCOMPARE(start_->commands()->lastFileName(), script);
    app()->m_takePending = false;
  }

  // Print Setup, from its key while an editor has the focus, opens the printer's page setup.
  void printSetupOpensThePageSetup() {
    CTextDoc *document = openTransport();
    document->GetEditorView()->setFocus();
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kPrintSetup)->isEnabled());
    auto shown = whenModal<QPageSetupDialog>([](QPageSetupDialog *dialog) {
      dialog->reject();
      return QString();
    });
    QTest::keyClick(frame(), Qt::Key_F8);
    QCOMPARE(*shown, QString());
  }

  // An update check that ends the program runs Exit, which the busy engine refuses.
  void updateCheckEndingTheProgramRunsExit() {
    app()->setUpdateCheck([](const char *, const char *, int, int) { return -1; });
    app()->ChangeBusyCount(true);
    auto shown = std::make_shared<QString>();
    auto busy = whenErrorBox(shown);
    frame()->OnCommand(command::kAutoUpdate);
    app()->ChangeBusyCount(false);
    app()->setUpdateCheck([](const char *, const char *, int, int) { return 0; });
    QCOMPARE(*busy, QString());
    QVERIFY2(shown->contains(QLatin1String("1003")), qPrintable(*shown));
    QVERIFY(frame()->isVisible());
  }

  // Exit asks every modified document; Cancel keeps the program. Answered No, the frame closes
  // and the engine's wait for input is asked to end. (Last: the frame is closed afterwards.)
  void exitAsksAndCloses() {
    closeAll();
    CChildFrame *window = OpenModelWindow(frame(), kTextModelKind, QStringLiteral("MODEL: END"));
    DocumentOfWindow(window)->GetEditorView()->document()->setModified(true);
    auto cancel = whenModal<QMessageBox>([](QMessageBox *question) {
      question->button(QMessageBox::Cancel)->click();
      return QString();
    });
    frame()->OnCommand(command::kExit);
    QCOMPARE(*cancel, QString());
    QVERIFY(frame()->isVisible() && !frame()->stopRequested());
    auto no = whenModal<QMessageBox>([](QMessageBox *question) {
      question->button(QMessageBox::No)->click();
      return QString();
    });
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_F10);
    QCOMPARE(*no, QString());
    QVERIFY(frame()->stopRequested());
    QVERIFY(!frame()->isVisible());
  }

 private:
  CMainFrame *frame() const { return start_->frame(); }

  QString activeTitle() const {
    QMdiSubWindow *active = frame()->mdiArea()->activeSubWindow();
    return active ? active->windowTitle() : QString();
  }

  int reportCount() const {
    int count = 0;
    for (QMdiSubWindow *window : frame()->mdiArea()->subWindowList()) {
      if (!start_->host()->FindCommandWindowDocument() ||
          DocumentOfWindow(window) != start_->host()->FindCommandWindowDocument()) {
        ++count;
      }
    }
    return count;
  }

  static int32_t engineValue(int32_t code) {
    const int32_t get = 0;
    double unused = 0.0;
    int32_t value = 0;
    LINKTOTARP(app()->engine().work(), app()->engine().state(), &get, &code, &unused, &value);
    return value;
  }

  static void setEngineValue(int32_t code, int32_t value) {
    const int32_t set = 1;
    double real = value;
    LINKTOTARP(app()->engine().work(), app()->engine().state(), &set, &code, &real, &value);
  }

  QString commandText() const {
    CTextDoc *window = start_->host()->FindCommandWindowDocument();
    return window ? window->GetEditorView()->toPlainText() : QString();
  }

  CTextDoc *openTransport() {
    CTextDoc *document = start_->commands()->OpenDocumentFile(
        QStringLiteral(TARPO_GUI_FIXTURE_DIR "/transport.tpo"));
    if (!document) return nullptr;
    frame()->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(document->parent()));
    activate(frame());
    frame()->UpdateCommandUI();
    return document;
  }

  // The lines of a report as the end-to-end checks compare them: without trailing blanks (the
  // runner writes a blank line as one blank, the window as an empty line), without the status
  // texts ending in " ..." (the program shows them in its status bar) and the blank lines at the
  // end.
  static QStringList shownLines(const QString &text) {
    QStringList lines;
    for (QString line : text.split(u'\n')) {
      while (line.endsWith(u' ')) line.chop(1);
      if (!line.endsWith(QLatin1String(" ..."))) lines.append(line);
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }

  // What runtarpo prints for GO on the transport model from the solver's verdict on (the lines
  // before it are the generator's progress, which the program shows in its status bar).
  static QString runnerOutputOfGo() {
    QProcess runner;
    runner.start(QStringLiteral(TARPO_RUNTARPO), {QStringLiteral("-")});
    runner.write("TAKE " TARPO_GUI_FIXTURE_DIR "/transport.tpo\nGO\nQUIT\n");
    runner.closeWriteChannel();
    if (!runner.waitForFinished(30000)) return QStringLiteral("runtarpo did not finish");
    QString out = QString::fromLatin1(runner.readAllStandardOutput());
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const qsizetype from = out.indexOf(QLatin1String("  Global optimal solution found."));
    return from < 0 ? out : out.mid(from);
  }

  void closeAll() {
    if (!start_ || !frame()) return;
    for (QMdiSubWindow *window : frame()->mdiArea()->subWindowList()) {
      if (CTextDoc *document = DocumentOfWindow(window)) {
        document->GetEditorView()->document()->setModified(false);
      }
    }
    frame()->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir folder_;
  std::unique_ptr<StartUp> start_;
};

GUI_TEST_MAIN(AppCommandsTest)
#include "tst_gui_app_commands.moc"
