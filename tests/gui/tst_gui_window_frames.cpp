// The windows that frame the others: the splash shown at start (closed by its timer or by the
// first key or click, which it swallows), the model window's splitter with its hidden browser
// column, and the status bar whose message pane can be locked.
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include "gui/app_start.h"
#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/help_service.h"
#include "gui/model_window.h"
#include "gui/splash_window.h"
#include "gui/splitter_frame.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

bool splashGone() {
  return waitFor([] { return CSplashWnd::current() == nullptr; });
}

}  // namespace

class WindowFramesTest : public QObject {
  Q_OBJECT

 private slots:
  // One start of the program serves every test: the frame with its model window.
  void initTestCase() {
    QVERIFY(folder_.isValid());
    QVERIFY(QDir::setCurrent(folder_.path()));
    start_ = std::make_unique<StartUp>(*app());
    QVERIFY(start_->InitInstance({}));
    QVERIFY(CSplashWnd::current());
    CSplashWnd::current()->HideSplash();
    QVERIFY(splashGone());
    frame()->setFixedSize(760, 520);
  }
  void init() {
    CSplashWnd::EnableSplash(true);
    CSplashWnd::setPictureSource(&CSplashWnd::DrawPicture);
    QVERIFY(activate(frame()));
  }
  void cleanupTestCase() {
    start_.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  // The splash shows once, centred, for 2.5 seconds unless a key closes it first; the key does
  // not reach the frame (F1 opens no help).
  void splashShowsOnceAndAKeyClosesItUnseen() {
    CSplashWnd::ShowSplash(frame());
    CSplashWnd *splash = CSplashWnd::current();
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(splash->size(), QSize(CSplashWnd::kWidth, CSplashWnd::kHeight));
    QVERIFY(splash->hideTimer().isActive());
    QCOMPARE(splash->hideTimer().interval(), 2500);
    CSplashWnd::ShowSplash(frame());
    QCOMPARE(CSplashWnd::current(), splash);
    QCOMPARE(frame()->findChildren<CSplashWnd *>().size(), 1);
    const ImageComparison shot = checkScreenshot(splash, QStringLiteral("splash"), kExact);
    QVERIFY2(shot.ok, qPrintable(shot.message));
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_F1);
    QVERIFY(splashGone());
    QCoreApplication::processEvents();
    QVERIFY(!app()->help()->window());
    QTest::keyClick(frame(), Qt::Key_F1);
    QVERIFY(app()->help()->window() && app()->help()->window()->isVisible());
    app()->help()->window()->close();
  }

  // A click closes it too, and the button clicked does not run its command.
  void splashClosesOnAClickThatRunsNothing() {
    QMdiSubWindow *window = OpenModelWindow(frame(), kTextModelKind);
    frame()->UpdateCommandUI();
    CSplashWnd::ShowSplash(frame());
    QWidget *button = frame()->toolBar()->widgetForAction(frame()->action(command::kCloseAll));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(splashGone());
    QVERIFY(frame()->mdiArea()->subWindowList().contains(window));
    window->close();
  }

  void splashTimerClosesIt() {
    CSplashWnd::ShowSplash(frame());
    QVERIFY(CSplashWnd::current());
    emit const_cast<QTimer &>(CSplashWnd::current()->hideTimer()).timeout({});
    QVERIFY(splashGone());
  }

  // Disabled (a start for automation), or without its picture, no splash shows.
  void splashNeedsItsFlagAndItsPicture() {
    CSplashWnd::EnableSplash(false);
    CSplashWnd::ShowSplash(frame());
    QVERIFY(!CSplashWnd::current());
    CSplashWnd::EnableSplash(true);
    CSplashWnd::setPictureSource([] { return QPixmap(); });
    CSplashWnd::ShowSplash(frame());
    QVERIFY(!CSplashWnd::current());
  }

  // A new model window shows only its editor; the browser, once shown, gets the 20 % the editor
  // leaves it.
  void newModelWindowShowsOnlyTheEditor() {
    auto *window = qobject_cast<CSplitterFrame *>(frame()->ActiveChildFrame());
    QVERIFY(window);
    window->resize(700, 400);
    CSplitterWndEx *splitter = window->splitter();
    QCOMPARE(splitter->hiddenColumn(), CSplitterFrame::kBrowserColumn);
    QCOMPARE(splitter->columnCount(), 1);
    QWidget *editor = splitter->widget(0);
    QWidget *browser = splitter->widget(1);
    QVERIFY(editor->isVisible() && !browser->isVisible());
    splitter->ShowColumn();
    QCoreApplication::processEvents();
    QVERIFY(browser->isVisible());
    QCOMPARE(splitter->hiddenColumn(), -1);
    const int panes = editor->width() + browser->width();
    QVERIFY2(qAbs(editor->width() - panes * 8 / 10) <= 2,
             qPrintable(QStringLiteral("%1 of %2").arg(editor->width()).arg(panes)));
    splitter->HideColumn(CSplitterFrame::kBrowserColumn);
  }

  // Only one column hides at a time; the focus leaves a column that hides; showing without a
  // hidden column does nothing.
  void onlyOneColumnHidesAtATime() {
    CSplitterWndEx splitter;
    auto *left = new QTextEdit;
    auto *right = new QTreeWidget;
    splitter.addWidget(left);
    splitter.addWidget(right);
    splitter.resize(400, 200);
    splitter.show();
    QVERIFY(activate(&splitter));
    left->setFocus();
    splitter.HideColumn(0);
    QCOMPARE(QApplication::focusWidget(), right);
    splitter.HideColumn(1);
    QCOMPARE(splitter.hiddenColumn(), 0);
    QVERIFY(!left->isVisible() && right->isVisible());
    splitter.ShowColumn();
    splitter.ShowColumn();
    QCOMPARE(splitter.hiddenColumn(), -1);
    QVERIFY(left->isVisible() && right->isVisible());
    QCOMPARE(QApplication::focusWidget(), right);
  }

  // While pane 0 is locked, the prompts of the menu items leave it alone.
  void lockedMessagePaneIgnoresPrompts() {
    CTARPOStatBar *bar = frame()->statusPanes();
    bar->SetPane0Locked(QStringLiteral("Initiating model generator..."));
    QTest::keyClick(frame(), Qt::Key_H, Qt::AltModifier);
    QVERIFY(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(bar->paneText(CTARPOStatBar::kMessagePane),
             QStringLiteral("Initiating model generator..."));
    QVERIFY(!bar->SetMessageText(QStringLiteral("other")));
    bar->SetPane0Unlocked(QString());
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(bar->paneText(CTARPOStatBar::kMessagePane), menu->activeAction()->statusTip());
    QTest::keyClick(menu, Qt::Key_Escape);
  }

 private:
  CMainFrame *frame() const { return start_->frame(); }

  QTemporaryDir folder_;
  std::unique_ptr<StartUp> start_;
};

GUI_TEST_MAIN(WindowFramesTest)
#include "tst_gui_window_frames.moc"
