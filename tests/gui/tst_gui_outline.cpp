// The model browser: the tree built from the engine's outline by levels, the menus of the node
// kinds, the right click and Shift+F10 that open them, and, on the solved transport model, the
// outline, the grid, list and graph reports its commands open, driven from the keyboard.
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>

#include "gui/app_start.h"
#include "gui/command_ids.h"
#include "gui/engine_host.h"
#include "gui/graph_window.h"
#include "gui/grid_report.h"
#include "gui/main_frame.h"
#include "gui/model_window.h"
#include "gui/outline_view.h"
#include "gui/script_automation.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "gui/splitter_frame.h"
#include "gui/text_view.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

// The tree as indented lines.
QString treeText(const QTreeWidget &tree) {
  QString text;
  // A std::function and not a plain auto lambda, since the body calls itself through the captured
  // name.
  std::function<void(const QTreeWidgetItem *, int)> add = [&](const QTreeWidgetItem *item,
                                                              int depth) {
    text += QString(depth * 2, u' ') + item->text(0) + u'\n';
    for (int k = 0; k < item->childCount(); ++k) add(item->child(k), depth + 1);
  };
  for (int k = 0; k < tree.topLevelItemCount(); ++k) add(tree.topLevelItem(k), 0);
  return text;
}

// Fills a store from (name, kind, level) triples. Allocate comes first and fixes the count, then
// the slots are set by index. A QVERIFY that fails here marks the test as failed but returns from
// this helper only; the calling test goes on.
void fillStore(CTreeStore &store, const QList<std::tuple<QString, int, int>> &nodes) {
  QVERIFY(store.Allocate(int(nodes.size())));
  for (int i = 0; i < nodes.size(); ++i) {
    const auto &[name, kind, level] = nodes[i];
    // The last argument is the node's model line, counted from 1, so node i belongs to line i + 1.
    // doubleClickGoesToTheModelLine relies on this: its node "S" has index 2 and leads to the
    // editor's third line.
    QVERIFY(store.SetNode(i, name, kind, level, i + 1));
  }
}

// The position is in viewport coordinates, the same that visualItemRect gives, so a caller can
// pass the centre of an item's rectangle unchanged. The event also needs the global position,
// hence the mapping. sendEvent delivers it before returning.
void rightClick(COutlineView *view, QPoint at) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &event);
}

QStringList items(std::initializer_list<const char *> texts) {
  QStringList list;
  for (const char *text : texts) list.append(QString::fromLatin1(text));
  return list;
}

// Searches all depths, including under collapsed nodes, for an exact text in column 0. If several
// nodes share the text the first match is returned, and null if there is none. The pointer belongs
// to the tree and dies when the tree is rebuilt.
QTreeWidgetItem *findNode(const QTreeWidget *tree, const QString &text) {
  const QList<QTreeWidgetItem *> found =
      tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

}  // namespace

// Qt Test calls the private slots in the order they are declared; initTestCase runs once before
// the others, and menus_data supplies the rows for menus. The tests share no fields: each builds
// what it needs. Where a view is made directly its first argument is null, so those tests run
// without a model window or a solved model.
class OutlineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CSplashWnd::setPictureSource([] { return QPixmap(); });
    // A fixed time gives the application the same clock reading on each run, so nothing that shows
    // it can differ between runs.
    app()->setClock(fixedClock(QDateTime(QDate(2024, 3, 4), QTime(9, 5))));
  }

  // A node one level deeper than the one before nests under it, one of the same level becomes
  // its sibling; a level that skips one hangs under the deepest node so far; an empty store
  // shows "MODEL:" alone.
  void treeFollowsTheLevels() {
    COutlineView view(nullptr, nullptr);
    QCOMPARE(treeText(view), QStringLiteral("MODEL:\n"));
    // "DEEP" is the skipping case: level 5 straight after "ROWS:" at level 1, which must land at
    // depth 2. "NEXT" at level 0 then has to climb all the way back and become a second top-level
    // node.
    fillStore(view.objectStore(), {{"MODEL:", 0, 0},
                                   {"SETS:", 1, 1},
                                   {"WAREHOUSES", 6, 2},
                                   {"CAPACITY", 7, 3},
                                   {"CUSTOMERS", 6, 2},
                                   {"ROWS:", 17, 1},
                                   {"DEEP", 12, 5},
                                   {"NEXT", 0, 0}});
    // The view was already built from the empty store, so it is marked as out of date before
    // BuildTree is called on the new nodes.
    view.markForRebuild();
    view.BuildTree();
    QCOMPARE(treeText(view), QStringLiteral("MODEL:\n  SETS:\n    WAREHOUSES\n      CAPACITY\n"
                                            "    CUSTOMERS\n  ROWS:\n    DEEP\nNEXT\n"));
    // The view holds two stores, one per presentation. Filling this one leaves the object tree's
    // nodes alone; switching the presentation is what brings its two nodes on screen, without a
    // separate BuildTree call.
    fillStore(view.outlineStore(), {{"MODEL:", 0, 0}, {"SETS:", 1, 1}});
    view.setPresentation(COutlineView::kOutlinePresentation);
    QCOMPARE(treeText(view), QStringLiteral("MODEL:\n  SETS:\n"));
    // The object store is emptied while the outline is showing, so switching back has to read the
    // store again; a tree kept from before would still list the eight nodes.
    view.objectStore().Clear();
    view.setPresentation(COutlineView::kObjectPresentation);
    QCOMPARE(treeText(view), QStringLiteral("MODEL:\n"));
    // A negative count is refused with false, and the store stays empty.
    QVERIFY(!view.objectStore().Allocate(-1));
    QCOMPARE(view.objectStore().count(), 0);
  }

  void menus_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    // The common end of the menus, with its leading separator. Kinds that have no commands of
    // their own use tail.mid(1), which drops that separator so that the menu doesn't begin with
    // one.
    const QStringList tail = items({"-", "Expand All", "Collapse All", "-", "Close Browser"});
    // The model's menu doesn't use the tail: Expand All and Collapse All stand first here, and
    // Solve and the reports come between them and Close Browser.
    QTest::newRow("model") << 0
                           << items({"Expand All", "Collapse All", "-", "Solve", "-", "Statistics",
                                     "Solution", "-", "Close Browser"});
    QTest::newRow("sets") << 1 << items({"Table", "List", "List with Attributes"}) + tail;
    QTest::newRow("set") << 6
                         << items({"Grid", "Grid with Attributes", "-", "List Table", "List",
                                   "List with Attributes"}) +
                                tail;
    QTest::newRow("attribute") << 7
                               << items({"Grid Primal", "Grid All", "-", "List Table",
                                         "List Primal", "List All", "-", "Graph"}) +
                                      tail;
    QTest::newRow("scalar") << 10
                            << items({"Grid Primal", "Grid All", "-", "List Primal", "List All"}) +
                                   tail;
    QTest::newRow("row") << 12
                         << items({"Grid Slack", "Grid All", "-", "List Slack", "List All", "-",
                                   "Graph"}) +
                                tail;
    QTest::newRow("scalars") << 16
                             << items({"Grid Primal", "Grid All", "-", "List Primal", "List All"}) +
                                    tail;
    QTest::newRow("rows") << 17
                          << items({"Grid Slack", "Grid All", "-", "List Slack", "List All"}) +
                                 tail;
    QTest::newRow("unnamed rows") << 13 << tail.mid(1);
    QTest::newRow("other kind") << 9 << tail.mid(1);
  }
  // Every item of a menu is enabled and carries its command.
  void menus() {
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    COutlineView view(nullptr, nullptr);
    // The caller owns the returned menu; it is inspected without being shown.
    std::unique_ptr<QMenu> menu = view.MenuForKind(kind);
    QStringList shown;
    for (const QAction *action : menu->actions()) {
      shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
      // Separators carry no command and are exempt. For the rest, data() holds the command number,
      // and a value not above 40000, such as the 0 that missing data converts to, fails the check.
      QVERIFY(action->isSeparator() || (action->isEnabled() && action->data().toInt() > 40000));
    }
    QCOMPARE(shown, expected);
  }

  // The commands' report modes.
  void reportModes() {
    // Mode 0 is a real mode, so a command that is not a list command is told apart by -1. The two
    // tables cross over: 40155 is -1 here but grid mode 1, while 40099 is list mode 1 but -1 for
    // the grid.
    const std::pair<int, int> list[] = {{40126, 0},  {40095, 0},  {40099, 1},  {40113, 4},
                                        {40108, 6},  {40133, 8},  {40125, 11}, {40140, 17},
                                        {40142, 18}, {40155, -1}, {40174, -1}};
    for (const auto &[command, mode] : list) QCOMPARE(COutlineView::ListMode(command), mode);
    const std::pair<int, int> grid[] = {{40155, 1},  {40159, 4},  {40163, 6}, {40169, 8},
                                        {40165, 14}, {40173, 17}, {40099, -1}};
    for (const auto &[command, mode] : grid) QCOMPARE(COutlineView::GridMode(command), mode);
  }

  // A right click on a node selects it and opens its kind's menu; on empty space the model's
  // menu opens and the selection stays. Shift+F10 opens the current node's menu.
  void rightClickAndShiftF10OpenTheMenus() {
    COutlineView view(nullptr, nullptr);
    fillStore(view.objectStore(),
              {{"MODEL:", 0, 0}, {"SETS:", 1, 1}, {"WAREHOUSES", 6, 2}, {"CAPACITY", 7, 3}});
    view.markForRebuild();
    view.BuildTree();
    // Without this "WAREHOUSES" would sit under a collapsed parent, and visualItemRect would give
    // an empty rectangle with nothing to click on.
    view.expandAll();
    view.resize(240, 300);
    view.show();
    QVERIFY(activate(&view));
    QTreeWidgetItem *set = findNode(&view, QStringLiteral("WAREHOUSES"));
    // The watcher is set up before the click so that it is in place when the menu opens. It
    // collects the texts of the menu's items, which stay empty until then.
    auto shown = whenPopup(QString());
    rightClick(&view, view.visualItemRect(set).center());
    QVERIFY(waitFor([&] { return !shown->isEmpty(); }));
    QCOMPARE(shown->front(), QStringLiteral("Grid"));
    QCOMPARE(view.selectedText(), QStringLiteral("WAREHOUSES"));

    shown = whenPopup(QString());
    // Four short rows fill only the top of a view 300 high, so a point at y = 280 lies below the
    // last node.
    rightClick(&view, QPoint(120, 280));
    QVERIFY(waitFor([&] { return !shown->isEmpty(); }));
    QCOMPARE(shown->front(), QStringLiteral("Expand All"));
    // Separators count as entries: Expand All, Collapse All and a separator take 0 to 2, which
    // puts Solve at 3.
    QCOMPARE(shown->at(3), QStringLiteral("Solve"));
    QCOMPARE(view.selectedText(), QStringLiteral("WAREHOUSES"));

    // The set is expanded, so the next visible row is its child "CAPACITY", an attribute; the menu
    // that follows must therefore be the attribute's and not the set's.
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.selectedText(), QStringLiteral("CAPACITY"));
    // This time the watcher also picks the named item, and the collapsed set at the end shows that
    // the choice reached the view.
    shown = whenPopup(QStringLiteral("Collapse All"));
    QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(waitFor([&] { return !shown->isEmpty(); }));
    QCOMPARE(shown->front(), QStringLiteral("Grid Primal"));
    QVERIFY(!set->isExpanded());
  }

  // In the outline presentation the first double click after the view gains the focus is
  // ignored; the next one selects the node's whole model line in the editor, which gets the
  // focus. The object presentation has no lines to go to.
  void doubleClickGoesToTheModelLine() {
    QWidget window;
    // Created without a parent; addWidget below hands both widgets to the window, which deletes
    // them.
    auto *editor = new CTextView;
    editor->setPlainText(QStringLiteral("MODEL:\nSETS:\n  S /1 2/;\nENDSETS\nEND"));
    auto *view = new COutlineView(nullptr, editor);
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(editor);
    layout->addWidget(view);
    fillStore(view->outlineStore(), {{"MODEL:", 0, 0}, {"SETS:", 1, 1}, {"S", 6, 2}});
    view->setPresentation(COutlineView::kOutlinePresentation);
    view->expandAll();
    window.resize(500, 300);
    window.show();
    QVERIFY(activate(&window));
    QTreeWidgetItem *set = findNode(view, QStringLiteral("S"));
    view->setCurrentItem(set);
    const QPoint at = view->visualItemRect(set).center();
    // Focus goes to the editor first so that the view really gains it on the next line. If the
    // view already had the focus, setFocus would change nothing and the first double click would
    // not be the ignored one.
    editor->setFocus();
    view->setFocus();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!editor->textCursor().hasSelection());
    QVERIFY(view->hasFocus());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(editor->hasFocus());
    // QTextCursor gives a line end inside a selection as U+2029 and not as a newline, so its
    // presence shows that the selection runs through the end of the line.
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("  S /1 2/;\u2029"));
    view->setFocus();
    view->setPresentation(COutlineView::kObjectPresentation);
    // Moving the cursor drops the selection left by the double click, so any selection found after
    // the command would have to come from the command itself.
    editor->moveCursor(QTextCursor::Start);
    view->OnCommand(COutlineView::kGoToLine);
    QVERIFY(!editor->textCursor().hasSelection());
  }

  // The solved transport model: the browser shows its sets, attributes and rows; Grid Primal on
  // VOLUME from the keyboard opens "Grid Report - VOLUME" with the twelve routes and their
  // values; List Primal opens a report; Graph draws a bar chart of the twelve values; a report
  // asked for while the engine is busy gives error 1003.
  void transportOutlineAndItsReports() {
    QTemporaryDir folder;
    // Relative paths now resolve inside the temporary folder, so files written that way vanish
    // with it.
    QDir::setCurrent(folder.path());
    {
      StartUp start(*app());
      QVERIFY(start.InitInstance({}));
      if (CSplashWnd::current()) CSplashWnd::current()->HideSplash();
      CMainFrame *frame = start.frame();
      // The screenshots are compared with stored pictures, so the frame's size must not depend on
      // the screen.
      frame->setFixedSize(900, 640);
      // The call takes its arguments by address, so even the constants need variables of their
      // own.
      const int32_t set = 1, errorDialogs = 41;
      int32_t off = 0;
      double unused = 0.0;
      LINKTOTARP(app()->engine().work(), app()->engine().state(), &set, &errorDialogs, &unused,
                 &off);
      // The script loads and solves the model before its file is opened in a window, so the
      // reports further down have a solution to show.
      start.automation()->RunScript(
          QStringLiteral("TAKE " TARPO_GUI_FIXTURE_DIR "/transport.tpo\r\nGO\r\n"), QString(), 0,
          QVariant(), QVariant());
      QVERIFY(OpenModelFile(frame, QStringLiteral(TARPO_GUI_FIXTURE_DIR "/transport.tpo")));
      // subWindowList is in order of creation by default, so the window just opened is the last
      // one. The same holds for the reports below.
      QMdiSubWindow *window = frame->mdiArea()->subWindowList().back();
      frame->mdiArea()->setActiveSubWindow(window);
      window->showMaximized();
      QVERIFY(activate(frame));
      auto *browser = window->findChild<COutlineView *>();
      QVERIFY(browser);
      // F4 is sent to the editor, and the browser must be visible afterwards.
      QTest::keyClick(window->findChild<CTextView *>(), Qt::Key_F4);
      QVERIFY(browser->isVisible());
      browser->setFocus();
      // The tree may be filled some time after the browser gets the focus, so the test waits for a
      // node near its end instead of reading it at once.
      QVERIFY(waitFor([&] { return findNode(browser, QStringLiteral("VOLUME")) != nullptr; }));
      browser->OnCommand(COutlineView::kExpandAll);
      QCOMPARE(treeText(*browser),
               QStringLiteral("MODEL:\n  SETS:\n    WAREHOUSES\n      CAPACITY\n    CUSTOMERS\n"
                              "      DEMAND\n    ROUTES( WAREHOUSES, CUSTOMERS)\n      COST\n"
                              "      VOLUME\n  ROWS:\n    <UNNAMED ROWS>\n      1\n      2\n"
                              "      3\n      4\n      5\n      6\n      7\n      8\n"));
      const ImageComparison outline =
          checkScreenshot(frame, QStringLiteral("outline-transport"), kWidgetTolerance);
      QVERIFY2(outline.ok, qPrintable(outline.message));

      browser->setCurrentItem(findNode(browser, QStringLiteral("VOLUME")));
      auto shown = whenPopup(QStringLiteral("Grid Primal"));
      QTest::keyClick(browser, Qt::Key_F10, Qt::ShiftModifier);
      // The report opens from the menu's command, so a change of the active window is the sign
      // that it is there.
      QVERIFY(waitFor([&] { return frame->mdiArea()->activeSubWindow() != window; }));
      QMdiSubWindow *grid = frame->mdiArea()->activeSubWindow();
      QCOMPARE(grid->windowTitle(), QStringLiteral("Grid Report - VOLUME"));
      auto *rows = grid->findChild<CRowListView *>();
      QVERIFY(rows);
      QCOMPARE(rows->topLevelItemCount(), 12);
      const QStringList volumes = {"2", "17", "1", "0", "13", "0", "0", "12", "0", "0", "21", "0"};
      // The values stand in the last column, whatever columns come before it.
      const int primal = rows->columnCount() - 1;
      for (int j = 0; j < 12; ++j) QCOMPARE(rows->topLevelItem(j)->text(primal), volumes[j]);
      grid->resize(420, 360);
      const ImageComparison gridShot =
          checkScreenshot(grid, QStringLiteral("grid-volume"), kWidgetTolerance);
      QVERIFY2(gridShot.ok, qPrintable(gridShot.message));
      grid->close();

      // The report had become the active window. The model window is made active again and
      // "VOLUME" current, since the commands work on the browser's current node.
      frame->mdiArea()->setActiveSubWindow(window);
      browser->setFocus();
      browser->setCurrentItem(findNode(browser, QStringLiteral("VOLUME")));
      const int before = frame->mdiArea()->subWindowList().size();
      browser->OnCommand(40112);
      // Exactly one window more: the command opened a new report and neither reused nor replaced
      // another.
      QCOMPARE(frame->mdiArea()->subWindowList().size(), before + 1);
      const QString report =
          frame->mdiArea()->subWindowList().back()->findChild<CTextView *>()->toPlainText();
      QVERIFY2(report.contains(QStringLiteral("VOLUME")), qPrintable(report));
      QVERIFY2(report.contains(QStringLiteral("17")), qPrintable(report));

      frame->mdiArea()->setActiveSubWindow(window);
      browser->setCurrentItem(findNode(browser, QStringLiteral("VOLUME")));
      browser->OnCommand(COutlineView::kGraphAttribute);
      CGraphView *graph = GraphViewOf(frame->mdiArea()->subWindowList().back());
      QVERIFY(graph);
      QCOMPARE(graph->chart().points(), 6);
      QCOMPARE(graph->chart().pointLabels().front(), QStringLiteral("VOLUME( WH1, C1)"));

      app()->ChangeBusyCount(true);
      // The handler is set up before the command because a modal dialog holds up the code that
      // opens it. It closes the box and returns an empty text for no complaint; any other text
      // ends up as the failure message.
      auto busy = whenModal<CErrorDlg>([](CErrorDlg *box) {
        box->accept();
        return QString();
      });
      browser->OnCommand(40157);
      // Undoes the count raised above, so that the engine no longer counts as busy for the
      // commands that follow.
      app()->ChangeBusyCount(false);
      QVERIFY2(busy->isEmpty(), qPrintable(*busy));

      // Close Browser hides the model window's browser column.
      frame->mdiArea()->setActiveSubWindow(window);
      browser->OnCommand(COutlineView::kCloseBrowser);
      QCOMPARE(qobject_cast<CSplitterFrame *>(window)->splitter()->hiddenColumn(),
               CSplitterFrame::kBrowserColumn);
      frame->mdiArea()->closeAllSubWindows();
    }
    // Leaves the temporary folder before its destructor removes it at the end of the function;
    // some platforms refuse to delete the current directory.
    QDir::setCurrent(QDir::tempPath());
  }
};

// Supplies the program's entry point. The moc include after it is needed because a class with
// Q_OBJECT is declared in a source file and not in a header.
GUI_TEST_MAIN(OutlineTest)
#include "tst_gui_outline.moc"
