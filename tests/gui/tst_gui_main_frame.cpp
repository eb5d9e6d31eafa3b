// The main frame as a user meets it after the program started: the empty model window with the
// toolbar and the status bar, the menus from the keyboard, the commands that follow the active
// window and the engine's state, the progress bar, the clock, the help of a command asked for
// with Shift+F1, Close All, Send To Back and the refused close while the engine is busy.
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "gui/app_start.h"
#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/help_service.h"
#include "gui/help_topics.h"
#include "gui/model_window.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "gui/splitter_frame.h"
#include "gui/update_check.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

const QDateTime kNineOFive(QDate(2026, 3, 2), QTime(9, 5));
const QSize kFrameSize(760, 520);

QString paneText(CMainFrame *frame, CTARPOStatBar::Pane pane) {
  return frame->statusPanes()->paneText(pane);
}

QTextEdit *editorOf(QMdiSubWindow *window) {
  return window->findChild<QTextEdit *>(QStringLiteral("modelEditor"));
}

bool isEnabled(CMainFrame *frame, int command) {
  frame->UpdateCommandUI();
  return frame->action(command)->isEnabled();
}

// The command numbers of the toolbar's buttons, 0 for a separator.
QList<int> toolbarCommands(const QToolBar *bar) {
  QList<int> commands;
  for (const QAction *action : bar->actions()) {
    commands.append(action->isSeparator() ? 0 : action->objectName().mid(7).toInt());
  }
  return commands;
}

// Presses Down in the open menu until `target` is the highlighted item (at most once round).
bool highlightWithArrows(QMenu *menu, QAction *target) {
  for (int i = 0; i <= menu->actions().size() && menu->activeAction() != target; ++i) {
    QTest::keyClick(menu, Qt::Key_Down);
  }
  return menu->activeAction() == target;
}

// Types the lines into the editor, each but the last ended by Return.
void typeLines(QWidget *editor, const QStringList &lines) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, lines[i]);
  }
}

// Closing a model window with changes would ask to save them; the tests' texts are thrown away.
void discardChanges(CMainFrame *frame) {
  for (QMdiSubWindow *window : frame->mdiArea()->subWindowList()) {
    if (QTextEdit *editor = editorOf(window)) editor->document()->setModified(false);
  }
}

// A model window as a start opens it: untouched, its browser hidden.
bool isFresh(QMdiSubWindow *window) {
  auto *frame = qobject_cast<CSplitterFrame *>(window);
  return frame && frame->splitter()->hiddenColumn() == CSplitterFrame::kBrowserColumn &&
         editorOf(window)->document()->isEmpty() && !editorOf(window)->overwriteMode();
}

QMenu *openMenu(CMainFrame *frame, Qt::Key mnemonic) {
  QTest::keyClick(frame, mnemonic, Qt::AltModifier);
  waitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; });
  return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // The program starts once, with no arguments in an empty folder; the frame-closing test runs
  // last.
  void initTestCase() {
    app()->setClock(fixedClock(kNineOFive));
    QVERIFY(folder_.isValid());
    QVERIFY(QDir::setCurrent(folder_.path()));
    start_ = std::make_unique<StartUp>(*app());
    QVERIFY(start_->InitInstance({}));
    if (CSplashWnd *splash = CSplashWnd::current()) splash->HideSplash();
    QVERIFY(waitFor([] { return CSplashWnd::current() == nullptr; }));
    frame()->setFixedSize(kFrameSize);
  }
  // Each test meets the frame with one new, empty model window (the first test: the one the
  // start opened).
  void init() {
    if (frame()->CountDocumentWindows() != 1 || !isFresh(frame()->ActiveChildFrame())) {
      discardChanges(frame());
      frame()->mdiArea()->closeAllSubWindows();
      QCoreApplication::processEvents();
      QMdiSubWindow *window = OpenModelWindow(frame(), kRichModelKind);
      frame()->mdiArea()->setActiveSubWindow(window);
    }
    QVERIFY(activate(frame()));
    editorOf(frame()->ActiveChildFrame())->setFocus();
    frame()->UpdateCommandUI();
  }
  // A failed test may leave a menu open; it would take the next test's keys.
  void cleanup() {
    while (app()->m_busyCount > 0) app()->ChangeBusyCount(false);
    while (QWidget *popup = QApplication::activePopupWidget()) popup->close();
  }
  void cleanupTestCase() {
    start_.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  void emptyStartShowsOneModelWindowTheToolbarAndTheStatusBar() {
    QCOMPARE(frame()->CountDocumentWindows(), 1);
    QCOMPARE(frame()->ActiveChildFrame()->windowTitle(), QStringLiteral("Tarpo Model - Tarpo1"));
    using namespace command;
    const QList<int> buttons = {kNew,        kOpen,       kSave,     kPrint,    0,
                                kCut,        kCopy,       kPaste,    0,         kUndo,
                                kRedo,       0,           kFind,     kGoToLine, kMatchParenthesis,
                                0,           kSolve,      kSolution, kPicture,  kOptions,
                                0,           kSendToBack, kCloseAll, kTile,     0,
                                kHelpTopics, kContextHelp};
    QCOMPARE(toolbarCommands(frame()->toolBar()), buttons);
    QVERIFY(frame()->toolBar()->isVisible());
    QCOMPARE(frame()->toolBar()->iconSize(), QSize(16, 15));
    QCOMPARE(paneText(frame(), CTARPOStatBar::kMessagePane), QStringLiteral("Ready"));
    QCOMPARE(paneText(frame(), CTARPOStatBar::kPositionPane), QStringLiteral("Ln 1, Col 1"));
    QCOMPARE(paneText(frame(), CTARPOStatBar::kClockPane), QStringLiteral(" 9:05 am"));
    QCOMPARE(paneText(frame(), CTARPOStatBar::kModifiedPane), QString());
    QVERIFY(!frame()->action(command::kSolve)->isEnabled());
    const ImageComparison shot =
        checkScreenshot(frame(), QStringLiteral("frame-empty"), kWidgetTolerance, kFrameSize);
    QVERIFY2(shot.ok, qPrintable(shot.message));
  }

  // The first tick of the clock's timer asks the update check once, without asking the user.
  void firstTimerTickChecksForUpdatesOnce() {
    QList<int> interactive;
    app()->setUpdateCheck([&interactive](const char *, const char *, int asked, int) {
      interactive.append(asked);
      return 0;
    });
    frame()->OnTimer();
    frame()->OnTimer();
    app()->setUpdateCheck(CheckForUpdate);
    QCOMPARE(interactive, QList<int>{0});
  }

  void clockShowsTwelveHourTime_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("morning") << QTime(9, 5) << QStringLiteral(" 9:05 am");
    QTest::newRow("after midnight") << QTime(0, 30) << QStringLiteral(" 0:30 am");
    QTest::newRow("noon") << QTime(12, 0) << QStringLiteral("12:00 pm");
    QTest::newRow("last minute") << QTime(23, 59) << QStringLiteral("11:59 pm");
    QTest::newRow("one pm") << QTime(13, 1) << QStringLiteral(" 1:01 pm");
  }
  void clockShowsTwelveHourTime() {
    QFETCH(QTime, time);
    QFETCH(QString, text);
    app()->setClock(fixedClock(QDateTime(kNineOFive.date(), time)));
    frame()->OnTimer();
    QCOMPARE(paneText(frame(), CTARPOStatBar::kClockPane), text);
    // The same minute is not written again.
    frame()->statusPanes()->SetPaneText(CTARPOStatBar::kClockPane, QStringLiteral("kept"));
    frame()->UpdateClock();
    QCOMPARE(paneText(frame(), CTARPOStatBar::kClockPane), QStringLiteral("kept"));
    app()->setClock(fixedClock(kNineOFive));
  }

  // Positions move the bar only from one mark to the next; the range fits 16 bits.
  void progressMovesAtItsMarks_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("range");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("200000") << 200000 << 50000 << QList<int>{4999, 5000, 9999, 10000, 200000}
                            << QList<int>{0, 1250, 1250, 2500, 50000};
    QTest::newRow("10") << 10 << 10 << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("65535") << 65535 << 32767 << QList<int>{1637, 1638} << QList<int>{0, 819};
  }
  void progressMovesAtItsMarks() {
    QFETCH(int, total);
    QFETCH(int, range);
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, values);
    QVERIFY(frame()->StartProgress(total, QStringLiteral("Generating model...")));
    QVERIFY(!frame()->StartProgress(total, QStringLiteral("again")));
    QProgressBar *bar = frame()->progressControl();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->maximum(), range);
    QCOMPARE(paneText(frame(), CTARPOStatBar::kMessagePane), QStringLiteral("Generating model..."));
    QVERIFY(frame()->statusPanes()->isPane0Locked());
    for (qsizetype i = 0; i < positions.size(); ++i) {
      frame()->StepProgress(positions[i]);
      QCOMPARE(bar->value(), values[i]);
    }
    frame()->EndProgress();
    QVERIFY(!frame()->progressControl());
    QCOMPARE(paneText(frame(), CTARPOStatBar::kMessagePane), QString());
    QVERIFY(!frame()->statusPanes()->isPane0Locked());
    frame()->EndProgress();
    frame()->StepProgress(total);
  }

  void progressShowsInTheSecondPane() {
    QVERIFY(frame()->StartProgress(200000, QStringLiteral("Generating model...")));
    frame()->StepProgress(4999);
    QCOMPARE(frame()->progressControl()->value(), 0);
    frame()->StepProgress(100000);
    QCOMPARE(frame()->progressControl()->value(), 25000);
    const QLabel *pane = frame()->statusPanes()->pane(CTARPOStatBar::kProgressPane);
    QCOMPARE(frame()->progressControl()->parentWidget(), pane);
    const ImageComparison shot =
        checkScreenshot(frame(), QStringLiteral("progress"), kWidgetTolerance, kFrameSize);
    QVERIFY2(shot.ok, qPrintable(shot.message));
    frame()->EndProgress();
  }

  // Model commands need a model window with text, and the idle engine; Solve stays available
  // during a run, checked, so that it can ask to interrupt it.
  void modelCommandsFollowTheModelTextAndTheEngine() {
    using namespace command;
    // The model commands register their handlers as their pieces will.
    for (int command : {kSolve, kDisplayModel, kGoToLine, kPicture, kLook, kSolution}) {
      frame()->setCommandHandler(command, [] {});
    }
    QMdiSubWindow *window = frame()->ActiveChildFrame();
    for (int command : {kSolve, kDisplayModel, kGoToLine, kPicture}) {
      QVERIFY2(!isEnabled(frame(), command), qPrintable(QString::number(command)));
    }
    typeLines(editorOf(window),
              {QStringLiteral("MODEL:"), QStringLiteral("MAX = X;"), QStringLiteral("END")});
    for (int command : {kSolve, kDisplayModel, kGoToLine, kPicture, kLook}) {
      QVERIFY2(isEnabled(frame(), command), qPrintable(QString::number(command)));
    }
    QVERIFY(!isEnabled(frame(), kSolution));
    app()->ChangeBusyCount(true);
    QVERIFY(!isEnabled(frame(), kDisplayModel));
    QVERIFY(isEnabled(frame(), kSolve));
    frame()->setSolveRunning(true);
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(kSolve)->isChecked());
    QCOMPARE(paneText(frame(), CTARPOStatBar::kSolvePane), QStringLiteral("SOLVE"));
    frame()->setSolveRunning(false);
    app()->ChangeBusyCount(false);
    frame()->UpdateCommandUI();
    QVERIFY(!frame()->action(kSolve)->isChecked());
    QCOMPARE(paneText(frame(), CTARPOStatBar::kSolvePane), QString());
  }

  // The status window's request to redraw the solve buttons shows the run's state at once.
  void statusWindowRedrawsTheSolveButton() {
    frame()->setCommandHandler(command::kSolve, [] {});
    frame()->setSolveRunning(true);
    QVERIFY(!frame()->action(command::kSolve)->isChecked());
    emit start_->windows()->statusWindow()->solveButtonsUpdate(+1);
    QVERIFY(frame()->action(command::kSolve)->isChecked());
    frame()->setSolveRunning(false);
    emit start_->windows()->statusWindow()->solveButtonsUpdate(-1);
    QVERIFY(!frame()->action(command::kSolve)->isChecked());
  }

  // Options opens the options sheet, from the toolbar and with Ctrl+I, while the engine is idle.
  void optionsCommandOpensTheOptionsSheet() {
    for (bool keyboard : {false, true}) {
      auto sheet = whenModal<QDialog>([](QDialog *dialog) {
        if (dialog->windowTitle() != QStringLiteral("Tarpo Options")) return dialog->windowTitle();
        dialog->reject();
        return QString();
      });
      QVERIFY(activate(frame()));
      if (keyboard) {
        QTest::keyClick(frame(), Qt::Key_I, Qt::ControlModifier);
      } else {
        QTest::mouseClick(frame()->toolBar()->widgetForAction(frame()->action(command::kOptions)),
                          Qt::LeftButton);
      }
      QCOMPARE(*sheet, QString());
    }
    app()->ChangeBusyCount(true);
    QVERIFY(!isEnabled(frame(), command::kOptions));
  }

  // The editor's caret, selection, modified flag and overwrite mode reach their panes.
  void editorIndicatorsFollowTheActiveEditor() {
    QTextEdit *editor = editorOf(frame()->ActiveChildFrame());
    typeLines(editor, {QStringLiteral("SETS:"), QStringLiteral("ENDSETS"), QString()});
    frame()->UpdateCommandUI();
    QCOMPARE(paneText(frame(), CTARPOStatBar::kPositionPane), QStringLiteral("Ln 3, Col 1"));
    QCOMPARE(paneText(frame(), CTARPOStatBar::kModifiedPane), QStringLiteral("MOD"));
    QTest::keyClick(editor, Qt::Key_Up, Qt::ShiftModifier);
    frame()->UpdateCommandUI();
    QCOMPARE(paneText(frame(), CTARPOStatBar::kPositionPane), QString());
    editor->setOverwriteMode(true);
    frame()->UpdateCommandUI();
    QCOMPARE(paneText(frame(), CTARPOStatBar::kOverwritePane), QStringLiteral("OVR"));
  }

  // Browser needs the focus in a model window of a browsable kind; its check follows the browser
  // column.
  void browserFollowsTheModelWindowsColumn() {
    frame()->setCommandHandler(command::kBrowser, [] {});
    auto *window = qobject_cast<CSplitterFrame *>(frame()->ActiveChildFrame());
    QVERIFY(window);
    QVERIFY(isEnabled(frame(), command::kBrowser));
    QVERIFY(!frame()->action(command::kBrowser)->isChecked());
    window->splitter()->ShowColumn();
    frame()->UpdateBrowserButton();
    QVERIFY(frame()->action(command::kBrowser)->isChecked());
    QMdiSubWindow *zunka = OpenModelWindow(frame(), kZunkaModelKind);
    editorOf(zunka)->setFocus();
    QVERIFY(!isEnabled(frame(), command::kBrowser));
    QVERIFY(!frame()->action(command::kBrowser)->isChecked());
  }

  // A minimised window is still a document window: Send To Back and Tile count it.
  void minimisedWindowsAreCounted() {
    QMdiSubWindow *second = OpenModelWindow(frame(), kTextModelKind);
    QVERIFY(isEnabled(frame(), command::kSendToBack));
    second->showMinimized();
    QCOMPARE(frame()->CountDocumentWindows(), 2);
    QVERIFY(isEnabled(frame(), command::kSendToBack));
  }

  // Ctrl+B brings the window below the active one to the top and puts the active one last.
  void sendToBackActivatesTheWindowBelow() {
    QMdiSubWindow *second = OpenModelWindow(frame(), kTextModelKind);
    QMdiSubWindow *third = OpenModelWindow(frame(), kTextModelKind);
    frame()->mdiArea()->setActiveSubWindow(third);
    frame()->UpdateCommandUI();
    QTest::keyClick(frame(), Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(frame()->ActiveChildFrame(), second);
    QCOMPARE(frame()->mdiArea()->subWindowList(QMdiArea::StackingOrder).first(), third);
    QCOMPARE(QApplication::focusWidget(), editorOf(second));
    QCOMPARE(frame()->lastCommand(), command::kSendToBack);
  }

  // Close All hides the status window, cancels the Find window and closes the document windows
  // until one stays (its save question cancelled).
  void closeAllStopsAtAWindowThatStays() {
    QMdiSubWindow *first = frame()->ActiveChildFrame();
    OpenModelWindow(frame(), kTextModelKind);
    struct RefuseClose : QObject {
      bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::Close) return false;
        event->ignore();
        return true;
      }
    } refuse;
    first->installEventFilter(&refuse);
    start_->windows()->statusWindow()->show();
    QDialog find(frame());
    find.setWindowTitle(QStringLiteral("Find"));
    find.show();
    QVERIFY(activate(frame()));
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kCloseAll)->isEnabled());
    QTest::keyClick(frame(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(frame()->mdiArea()->subWindowList(), QList<QMdiSubWindow *>{first});
    QVERIFY(!start_->windows()->statusWindow()->isVisible());
    QVERIFY(!find.isVisible());
    QCOMPARE(find.result(), int(QDialog::Rejected));
    first->removeEventFilter(&refuse);
  }

  // Alt+W, the arrows and Enter run a command of a menu.
  void menusWorkFromTheKeyboard() {
    QMenu *menu = openMenu(frame(), Qt::Key_W);
    QVERIFY(menu);
    QVERIFY(highlightWithArrows(menu, frame()->action(command::kStatusWindow)));
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(waitFor([this] { return start_->windows()->statusWindow()->isVisible(); }));
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kStatusWindow)->isChecked());
    start_->windows()->statusWindow()->hide();
  }

  // Shift+F1, then a command chosen from a menu: the command does not run, its help opens; a
  // command the help map does not name opens the general topic.
  void contextHelpOpensTheTopicOfTheChosenCommand() {
    QTest::keyClick(frame(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(frame()->isContextHelpMode());
    QMenu *menu = openMenu(frame(), Qt::Key_F);
    QVERIFY(menu);
    QTest::keyClick(menu, Qt::Key_R);  // "P&rint Setup...", which has no topic of its own
    QVERIFY(
        waitFor([] { return app()->help()->window() && app()->help()->window()->isVisible(); }));
    QCOMPARE(app()->help()->window()->source().fileName(), QStringLiteral("1002.html"));
    QVERIFY(!frame()->isContextHelpMode());
    QVERIFY(!frame()->action(command::kFind)->isEnabled());
    app()->help()->window()->close();
  }

  // The same with the mouse on a toolbar button: Close All's topic is asked for, and every window
  // stays open.
  void contextHelpOnAToolbarButtonAsksForItsTopic() {
    QSignalSpy missing(app()->help(), &HelpService::topicMissing);
    QToolBar *bar = frame()->toolBar();
    QTest::mouseClick(bar->widgetForAction(frame()->action(command::kContextHelp)), Qt::LeftButton);
    QVERIFY(frame()->isContextHelpMode());
    QTest::mouseClick(bar->widgetForAction(frame()->action(command::kCloseAll)), Qt::LeftButton);
    QCOMPARE(missing.count(), 1);
    QCOMPARE(missing.first().first().toInt(), 1272);
    QCOMPARE(frame()->CountDocumentWindows(), 1);
    QVERIFY(!frame()->isContextHelpMode());
  }

  // F1 on a highlighted menu item asks for that command's topic and closes the menu.
  void f1InAMenuAsksForTheHighlightedCommandsTopic() {
    QSignalSpy missing(app()->help(), &HelpService::topicMissing);
    QMenu *menu = openMenu(frame(), Qt::Key_W);
    QVERIFY(menu);
    QVERIFY(highlightWithArrows(menu, frame()->action(command::kStatusWindow)));
    QTest::keyClick(menu, Qt::Key_F1);
    QCOMPARE(missing.count(), 1);
    QCOMPARE(missing.first().first().toInt(), 1270);
    QVERIFY(!start_->windows()->statusWindow()->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
  }

  void escapeLeavesContextHelpMode() {
    QTest::keyClick(frame(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(frame()->isContextHelpMode());
    QTest::keyClick(frame(), Qt::Key_Escape);
    QVERIFY(!frame()->isContextHelpMode());
    QVERIFY(!frame()->action(command::kFind)->isEnabled());
  }

  void helpContextsMapToTopics_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<int>("topic");
    QTest::newRow("command New") << 65536 + 57600 << 1117;
    QTest::newRow("dialog of the status window") << 131072 + 144 << 1008;
    QTest::newRow("inside a range of commands") << 65536 + 32803 << 1454;
    QTest::newRow("in the gap of a range") << 65536 + 32806 << kGeneralHelpTopic;
    QTest::newRow("paste function without topic") << 65536 + 40260 << kGeneralHelpTopic;
    QTest::newRow("a dialog number read as a command") << 65536 + 144 << kGeneralHelpTopic;
    QTest::newRow("the frame") << CMainFrame::kFrameHelpContext << kGeneralHelpTopic;
  }
  void helpContextsMapToTopics() {
    QFETCH(int, context);
    QFETCH(int, topic);
    QCOMPARE(HelpTopicOfContext(context), topic);
  }

  // The toolbar is greyed while the error window is open.
  void errorWindowGreysTheToolbar() {
    bool greyedWhileShown = false;
    auto box = whenModal<CErrorDlg>([this, &greyedWhileShown](CErrorDlg *dialog) {
      greyedWhileShown = !frame()->toolBar()->isEnabled();
      QTest::keyClick(dialog, Qt::Key_Escape);
      return QString();
    });
    app()->ShowErrorBox(1006, QStringLiteral("Could not open file: x.tpo"));
    QCOMPARE(*box, QString());
    QVERIFY(greyedWhileShown);
    QVERIFY(frame()->toolBar()->isEnabled());
  }

  // While the engine is busy the frame stays, with error 1003; once idle it closes and asks the
  // engine's wait for input to end.
  void closeIsRefusedWhileTheEngineIsBusy() {
    app()->ChangeBusyCount(true);
    auto box = whenModal<CErrorDlg>([](CErrorDlg *dialog) {
      const QString tree = widgetTree(dialog);
      if (!tree.contains(QLatin1String("\"1003\"")) ||
          !tree.contains(QLatin1String("Tarpo is busy and can't complete your request"))) {
        return tree;
      }
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    QVERIFY(!frame()->close());
    QCOMPARE(*box, QString());
    QVERIFY(frame()->isVisible());
    QVERIFY(!frame()->stopRequested());
    app()->ChangeBusyCount(false);
    discardChanges(frame());
    QSignalSpy quit(frame(), &CMainFrame::quitRequested);
    QVERIFY(frame()->close());
    QCOMPARE(quit.count(), 1);
    QVERIFY(frame()->stopRequested());
    QCOMPARE(frame()->CountDocumentWindows(), 0);
  }

 private:
  CMainFrame *frame() const { return start_->frame(); }

  QTemporaryDir folder_;
  std::unique_ptr<StartUp> start_;
};

GUI_TEST_MAIN(MainFrameTest)
#include "tst_gui_main_frame.moc"
