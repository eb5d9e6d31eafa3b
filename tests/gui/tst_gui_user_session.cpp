// The program as a user meets it, driven through its menus and keys: the commands a solved model
// enables, the status window's counts beside the report of the same run, File Close, the Window
// menu's list of windows, Tile and the size of new windows, and Exit after the browser, a grid
// report, a graph and a picture were opened.
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>

#include "gui/app_commands.h"
#include "gui/app_start.h"
#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/find_replace.h"
#include "gui/graph_window.h"
#include "gui/grid_report.h"
#include "gui/main_frame.h"
#include "gui/model_window.h"
#include "gui/outline_view.h"
#include "gui/request_dialogs.h"
#include "gui/splash_window.h"
#include "gui/status_window.h"
#include "gui/text_document.h"
#include "gui/text_view.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

// The menu of the menu bar whose title is `title`.
QMenu *barMenu(CMainFrame *frame, const QString &title) {
  for (QAction *entry : frame->menuBar()->actions()) {
    if (entry->text() == title) return entry->menu();
  }
  return nullptr;
}

// The number a report line such as "  Total variables:   12" gives, or -1.
int reportCount(const QString &report, const QString &label) {
  const QRegularExpression line(QStringLiteral("^\\s*%1:\\s+(\\d+)").arg(label),
                                QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = line.match(report);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// What a PDF the program printed shows: its pages, and the characters drawn on them in order,
// decoded through the fonts' character maps (the printer writes each page's drawing as one
// compressed stream and each font's map uncompressed).
struct PdfContents {
  int pages = 0;
  QString text;
};

PdfContents readPdf(const QByteArray &pdf) {
  PdfContents contents;
  contents.pages = static_cast<int>(pdf.count(QByteArrayLiteral("/Type /Page\n")) +
                                    pdf.count(QByteArrayLiteral("/Type /Page>")));
  QHash<uint, QChar> characters;
  const QString all = QString::fromLatin1(pdf);
  const QRegularExpression range(QStringLiteral("<([0-9A-F]+)> <([0-9A-F]+)> \\[([^\\]]*)\\]"));
  for (const QRegularExpressionMatch &match : range.globalMatch(all)) {
    uint code = match.captured(1).toUInt(nullptr, 16);
    for (const QString &unicode : match.captured(3).split(u' ', Qt::SkipEmptyParts)) {
      characters.insert(code++, QChar(unicode.mid(1, unicode.size() - 2).toUShort(nullptr, 16)));
    }
  }
  const QRegularExpression shown(QStringLiteral("<([0-9A-F]+)> Tj"));
  for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
    const qsizetype begin = at + 7;
    const qsizetype end = pdf.indexOf("endstream", begin);
    if (end < 0) break;
    QByteArray packed = pdf.mid(begin, end - begin);
    packed.prepend(QByteArray::fromHex("01000000"));  // the size qUncompress starts from
    const QByteArray drawing = qUncompress(packed);
    for (const QRegularExpressionMatch &match : shown.globalMatch(QString::fromLatin1(drawing))) {
      const QString codes = match.captured(1);
      for (qsizetype k = 0; k + 4 <= codes.size(); k += 4) {
        contents.text += characters.value(codes.mid(k, 4).toUInt(nullptr, 16), u'?');
      }
    }
    at = end;
  }
  return contents;
}

QString withoutBlanks(QString text) {
  text.remove(QRegularExpression(QStringLiteral("[\\s\\x00-\\x1f]")));
  return text;
}

QTreeWidgetItem *findNode(const QTreeWidget *tree, const QString &text) {
  const QList<QTreeWidgetItem *> found =
      tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

}  // namespace

class UserSessionTest : public QObject {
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

  // Transport solved with Ctrl+U: back on its window, the commands that need a solved or a
  // generated model are enabled, as File Close is; the status window's totals are the report's.
  void solvedModelEnablesItsCommands() {
    closeAll();
    QMdiSubWindow *model = openTransport();
    QVERIFY(model);
    QTest::keyClick(frame(), Qt::Key_U, Qt::ControlModifier);
    QVERIFY(waitFor([this] { return activeTitle().startsWith(QLatin1String("Solution Report")); },
                    20000));
    const QString report = activeText();
    frame()->mdiArea()->setActiveSubWindow(model);
    QVERIFY(activate(frame()));
    struct Expected {
      int command;
      const char *name;
    };
    const Expected commands[] = {
        {command::kSolution, "Solution"},     {command::kRange, "Range"},
        {command::kPicture, "Picture"},       {command::kLook, "Look"},
        {command::kDisplayModel, "Generate"}, {command::kMpsFormat, "Export MPS"},
        {command::kClose, "File Close"},
    };
    // The Solver menu refreshes the rules as it opens, as a user would see them.
    emit barMenu(frame(), QStringLiteral("&Solver"))->aboutToShow();
    QStringList disabled;
    for (const Expected &entry : commands) {
      if (!frame()->action(entry.command)->isEnabled()) disabled.append(entry.name);
    }
    QVERIFY2(disabled.isEmpty(), qPrintable(disabled.join(u',')));

    const CStatDlg *status = start_->windows()->statusWindow();
    const auto field = [status](const char *name) {
      return status->findChild<QLabel *>(QLatin1String(name))->text().trimmed().toInt();
    };
    QCOMPARE(field("variables"), reportCount(report, QStringLiteral("Total variables")));
    QCOMPARE(field("constraints"), reportCount(report, QStringLiteral("Total constraints")));
    QCOMPARE(field("nonzeros"), reportCount(report, QStringLiteral("Total nonzeros")));
    QCOMPARE(field("variables"), 12);
  }

  // Find (Ctrl+F) on a table of cases: the text is taken literally, whole words, case and the
  // direction are kept, and wrapping decides what happens past the end. A search that finds
  // nothing says so.
  void findCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("found");  // start of the selection, -1 for none
    // 0         1         2         3
    // 0123456789012345678901234567890123
    // Cost cost COST costs; x.y xy cost
    QTest::newRow("any case") << "cost" << false << false << false << true << 0 << 0;
    QTest::newRow("case") << "cost" << false << true << false << true << 6 << 15;
    QTest::newRow("whole word and case") << "cost" << true << true << false << true << 6 << 29;
    QTest::newRow("dot is a dot") << "." << false << false << false << true << 0 << 23;
    QTest::newRow("x.y literally") << "x.y" << false << false << false << true << 0 << 22;
    QTest::newRow("wraps to the start") << "Cost" << false << true << false << true << 5 << 0;
    QTest::newRow("stops at the end") << "Cost" << false << true << false << false << 5 << -1;
    QTest::newRow("up") << "cost" << true << true << true << true << 29 << 5;
    QTest::newRow("up wraps to the end") << "cost" << true << true << true << true << 4 << 29;
    QTest::newRow("up stops at the start") << "COST" << false << true << true << false << 9 << -1;
  }
  void findCases() {
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(bool, up);
    QFETCH(bool, wrap);
    QFETCH(int, caret);
    QFETCH(int, found);
    CTextView *view = openText(QStringLiteral("Cost cost COST costs; x.y xy cost"));
    QTextCursor at = view->textCursor();
    at.setPosition(caret);
    view->setTextCursor(at);
    QTest::keyClick(frame(), Qt::Key_F, Qt::ControlModifier);
    auto *dialog = frame()->findChild<CFindReplaceDlg *>(QStringLiteral("findDialog"));
    QVERIFY(dialog && dialog->isVisible() && dialog->windowTitle() == QLatin1String("Find"));
    setChoices(dialog, text, wholeWord, matchCase, up, wrap);
    // Only a search that finds nothing opens a box: a watcher left waiting by another row would
    // take the next row's box.
    std::shared_ptr<QString> missing;
    if (found < 0) {
      missing = whenModal<QMessageBox>([](QMessageBox *box) {
        const QString shown = box->text();
        box->accept();
        return shown;
      });
    }
    QTest::keyClick(dialog, Qt::Key_Return);
    if (found < 0) {
      QCOMPARE(*missing, QStringLiteral("Cannot find \"%1\".").arg(text));
      QCOMPARE(view->textCursor().position(), caret);
    } else {
      QCOMPARE(view->textCursor().selectionStart(), found);
      QCOMPARE(view->textCursor().selectedText().size(), text.size());
    }
    dialog->reject();
  }

  // Replace (Ctrl+H): Replace All (Alt+A) on whole words, any case, a text with a dot, and a
  // replacement that holds the searched text (not searched again).
  void replaceCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");
    QTest::newRow("whole words, case")
        << "cost"
        << "price" << true << true << "Cost price COST costs; x.y xy price" << 2;
    QTest::newRow("any case, parts of words")
        << "cost"
        << "price" << false << false << "price price price prices; x.y xy price" << 5;
    QTest::newRow("dot taken literally")
        << "x.y"
        << "z" << false << false << "Cost cost COST costs; z xy cost" << 1;
    QTest::newRow("replacement holds the text")
        << "xy"
        << "xyxy" << true << false << "Cost cost COST costs; x.y xyxy cost" << 1;
  }
  void replaceCases() {
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(QString, result);
    QFETCH(int, count);
    const QString original = QStringLiteral("Cost cost COST costs; x.y xy cost");
    CTextView *view = openText(original);
    QTest::keyClick(frame(), Qt::Key_H, Qt::ControlModifier);
    auto *dialog = frame()->findChild<CFindReplaceDlg *>(QStringLiteral("replaceDialog"));
    QVERIFY(dialog && dialog->isVisible() && dialog->windowTitle() == QLatin1String("Replace"));
    setChoices(dialog, text, wholeWord, matchCase, false, true);
    auto *with = dialog->findChild<QLineEdit *>(QStringLiteral("replaceWith"));
    with->clear();
    QTest::keyClicks(with, replacement);
    auto told = whenModal<QMessageBox>([](QMessageBox *box) {
      const QString shown = box->text();
      box->accept();
      return shown;
    });
    QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
    QVERIFY(waitFor([&told] { return !told->startsWith(QLatin1String("no modal")); }));
    QCOMPARE(*told, QStringLiteral("%1 occurrence(s) replaced.").arg(count));
    QCOMPARE(view->toPlainText(), result);

    dialog->reject();
  }

  // Replace (Alt+R) first finds a match, then replaces it and finds the next; the replacement
  // empties the editor's history, so Undo has nothing to take back.
  void replaceOneAndUndo() {
    CTextView *view = openText(QStringLiteral("Cost cost COST costs; x.y xy cost"));
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral(" z"));
    QVERIFY(view->canUndo());
    const QString original = view->toPlainText();
    QTest::keyClick(frame(), Qt::Key_H, Qt::ControlModifier);
    auto *dialog = frame()->findChild<CFindReplaceDlg *>(QStringLiteral("replaceDialog"));
    QVERIFY(dialog);
    setChoices(dialog, QStringLiteral("cost"), true, true, false, true);
    auto *with = dialog->findChild<QLineEdit *>(QStringLiteral("replaceWith"));
    with->clear();
    QTest::keyClicks(with, QStringLiteral("price"));
    QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
    QVERIFY(waitFor([view] { return view->textCursor().selectionStart() == 5; }));
    QCOMPARE(view->toPlainText(), original);
    QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
    QVERIFY(waitFor([view] { return view->textCursor().selectionStart() == 30; }));
    QCOMPARE(view->toPlainText(), QStringLiteral("Cost price COST costs; x.y xy cost z"));
    QVERIFY(!view->canUndo());
    dialog->reject();
  }

  // File > Print (Alt+F, P) prints the transport model through the print dialog to a PDF file:
  // its pages hold the model's text, line by line.
  void printingTheModelToPdf() {
    closeAll();
    QVERIFY(openTransport());
    QTemporaryDir output;
    const QString path = output.filePath(QStringLiteral("transport.pdf"));
    QPrinter *printer = start_->commands()->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kPrint)->isEnabled());
    auto print = whenModal<QPrintDialog>([](QPrintDialog *dialog) {
      dialog->accept();
      return QString();
    });
    QTest::keyClick(frame(), Qt::Key_F, Qt::AltModifier);
    QMenu *file = barMenu(frame(), QStringLiteral("&File"));
    QVERIFY(waitFor([file] { return file->isVisible(); }));
    QTest::keyClick(file, Qt::Key_P);
    QVERIFY(waitFor([&print] { return !print->startsWith(QLatin1String("no modal")); }));
    QCOMPARE(*print, QString());
    QFile pdf(path);
    QVERIFY(waitFor([&pdf] { return pdf.exists() && pdf.size() > 0; }));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const PdfContents printed = readPdf(pdf.readAll());
    QVERIFY2(printed.pages >= 1, qPrintable(QString::number(printed.pages)));
    QVERIFY2(printed.text.size() > 500, qPrintable(printed.text));
    QFile model(QStringLiteral(TARPO_GUI_FIXTURE_DIR "/transport.tpo"));
    QVERIFY(model.open(QIODevice::ReadOnly));
    const QString onPages = withoutBlanks(printed.text);
    for (const QString &line : QString::fromLatin1(model.readAll()).split(u'\n')) {
      QVERIFY2(onPages.contains(withoutBlanks(line)), qPrintable(line + u'\n' + printed.text));
    }
  }

  // A model window that loses the activation hands its text to the engine (the engine then holds
  // its lines); leaving the command window makes the model documents stale again.
  void deactivatedModelGoesToTheEngine() {
    closeAll();
    CChildFrame *model =
        OpenModelWindow(frame(), kTextModelKind, QStringLiteral("MODEL:\nMAX = X;\nX <= 3;\nEND"));
    CTextDoc *document = DocumentOfWindow(model);
    frame()->mdiArea()->setActiveSubWindow(model);
    QVERIFY(document->isStale());
    CChildFrame *other = OpenModelWindow(frame(), kTextModelKind);
    frame()->mdiArea()->setActiveSubWindow(other);
    QVERIFY(!document->isStale());
    QCOMPARE(engineValue(5), 4);  // the engine's model lines
    QVERIFY(activate(frame()));
    frame()->UpdateCommandUI();
    QTest::keyClick(frame(), Qt::Key_1, Qt::ControlModifier);  // the command window
    QCOMPARE(activeTitle(), QStringLiteral("Command Window"));
    frame()->mdiArea()->setActiveSubWindow(model);
    QVERIFY(document->isStale());
  }

  // Edit > Paste Function (Alt+E, A) holds the functions by subject; an item puts a blank and its
  // template in place of the selection (both @WRITE items the first one's template); the submenu
  // is off while a graph is active.
  void pasteFunctionInsertsTheTemplate() {
    CTextView *view = openText(QStringLiteral("X = ;"));
    QTextCursor at = view->textCursor();
    at.setPosition(4);
    view->setTextCursor(at);
    QMenu *edit = barMenu(frame(), QStringLiteral("&Edit"));
    emit edit->aboutToShow();
    auto *paste = edit->findChild<QMenu *>(QStringLiteral("pasteFunctionMenu"));
    QVERIFY(paste && paste->isEnabled());
    const QList<QAction *> items = edit->actions();
    QCOMPARE(items.at(items.indexOf(frame()->action(command::kPasteSpecial)) + 1),
             paste->menuAction());
    int count = 0;
    for (QAction *group : paste->actions()) {
      for (QAction *item : group->menu()->actions()) count += item->isSeparator() ? 0 : 1;
    }
    QCOMPARE(count, 138);
    paste->findChild<QAction *>(QStringLiteral("command32793"))->trigger();
    QCOMPARE(view->toPlainText(), QStringLiteral("X =  @ABS( x);"));
    const QList<QAction *> writes = paste->findChildren<QAction *>(QStringLiteral("command40036"));
    QCOMPARE(writes.size(), 2);
    view->selectAll();
    writes.back()->trigger();
    QCOMPARE(view->toPlainText(), QStringLiteral(" @WRITE( 'text'|value[,...,'text'|value])"));
    frame()->mdiArea()->setActiveSubWindow(OpenGraphWindow(frame(), QStringLiteral("VOLUME")));
    emit edit->aboutToShow();
    QVERIFY(!paste->isEnabled());
  }

  // The Find and Replace windows at the size they open with, with their first choices.
  void findAndReplaceWindowsLook() {
    openText(QStringLiteral("MODEL: END"));
    for (const auto &[key, name, shot] :
         {std::tuple{Qt::Key_F, "findDialog", "find"}, {Qt::Key_H, "replaceDialog", "replace"}}) {
      QVERIFY(activate(frame()));
      QTest::keyClick(frame(), key, Qt::ControlModifier);
      auto *dialog = frame()->findChild<CFindReplaceDlg *>(QLatin1String(name));
      QVERIFY(dialog);
      // The choices the window opens with, whatever an earlier search left.
      setChoices(dialog, QString(), false, false, false, true);
      if (auto *with = dialog->findChild<QLineEdit *>(QStringLiteral("replaceWith"))) with->clear();
      const ImageComparison look =
          checkScreenshot(dialog, QLatin1String(shot), kWidgetTolerance, dialog->sizeHint());
      QVERIFY2(look.ok, qPrintable(look.message));
      dialog->reject();
    }
  }

  // File Close (Alt+F, C) closes the active window; the Window menu names every open window and
  // choosing one brings it to the top; Tile (Ctrl+4) asks its dialog and tiles the windows; a new
  // window opens at a size a model can be read in.
  void windowCommands() {
    closeAll();
    frame()->OnCommand(command::kNew);
    frame()->OnCommand(command::kNew);
    QCOMPARE(frame()->CountDocumentWindows(), 2);
    QMdiSubWindow *first = frame()->mdiArea()->subWindowList().front();
    QMdiSubWindow *second = frame()->mdiArea()->subWindowList().back();
    QVERIFY2(second->width() >= 400 && second->height() >= 300,
             qPrintable(QStringLiteral("%1 x %2").arg(second->width()).arg(second->height())));

    QMenu *window = barMenu(frame(), QStringLiteral("&Window"));
    emit window->aboutToShow();
    QStringList listed;
    QAction *firstEntry = nullptr;
    for (QAction *action : window->actions()) {
      if (action->isSeparator() || action->data().toString() != QLatin1String("window")) continue;
      listed.append(action->text());
      if (action->text().endsWith(first->windowTitle())) firstEntry = action;
    }
    QVERIFY2(listed.size() == 2, qPrintable(listed.join(u',')));
    QVERIFY2(listed.front().startsWith(QLatin1String("&1 ")), qPrintable(listed.front()));
    QVERIFY(firstEntry);
    firstEntry->trigger();
    QCOMPARE(frame()->mdiArea()->activeSubWindow(), first);

    QVERIFY(activate(frame()));
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kTile)->isEnabled());
    auto tile = whenModal<CTileDlg>([](CTileDlg *dialog) {
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    QTest::keyClick(frame(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(*tile, QString());
    QVERIFY2(first->geometry().intersected(second->geometry()).isEmpty(),
             qPrintable(QStringLiteral("overlap after Tile")));

    QVERIFY(activate(frame()));
    frame()->mdiArea()->setActiveSubWindow(second);
    frame()->UpdateCommandUI();
    QVERIFY(frame()->action(command::kClose)->isEnabled());
    QTest::keyClick(frame(), Qt::Key_F, Qt::AltModifier);
    QMenu *file = barMenu(frame(), QStringLiteral("&File"));
    QVERIFY(waitFor([file] { return file->isVisible(); }));
    QTest::keyClick(file, Qt::Key_C);
    QVERIFY(waitFor([this] { return frame()->CountDocumentWindows() == 1; }));
    QCOMPARE(frame()->mdiArea()->subWindowList().front(), first);
  }

  // Exit (F10) after transport was solved and its browser, a grid report, a graph and a picture
  // opened: the frame closes, the event loop that runs the program ends, and no window is left,
  // hidden ones included. (Last: the frame is closed afterwards.)
  void exitAfterEveryKindOfWindow() {
    closeAll();
    QMdiSubWindow *model = openTransport();
    QVERIFY(model);
    QTest::keyClick(frame(), Qt::Key_U, Qt::ControlModifier);
    QVERIFY(waitFor([this] { return activeTitle().startsWith(QLatin1String("Solution Report")); },
                    20000));
    frame()->mdiArea()->setActiveSubWindow(model);
    QVERIFY(activate(frame()));
    auto *browser = model->findChild<COutlineView *>();
    QTest::keyClick(model->findChild<CTextView *>(), Qt::Key_F4);
    QVERIFY(browser->isVisible());
    browser->setFocus();
    QVERIFY(waitFor([&] { return findNode(browser, QStringLiteral("VOLUME")) != nullptr; }));
    browser->setCurrentItem(findNode(browser, QStringLiteral("VOLUME")));
    browser->OnCommand(40157);  // Grid Primal of an attribute
    QVERIFY(waitFor([this] { return activeTitle() == QLatin1String("Grid Report - VOLUME"); }));
    checkGridIsRuled(frame()->mdiArea()->activeSubWindow()->findChild<CRowListView *>());
    frame()->mdiArea()->setActiveSubWindow(model);
    browser->setFocus();
    browser->setCurrentItem(findNode(browser, QStringLiteral("VOLUME")));
    browser->OnCommand(COutlineView::kGraphAttribute);
    CGraphView *graph = GraphViewOf(frame()->mdiArea()->subWindowList().back());
    QVERIFY(graph);
    // The chart's kinds from its context menu, opened from the keyboard.
    for (const auto &[choice, kind] :
         {std::pair{"&Line", CGraph::kLine}, {"&Pie", CGraph::kPie}, {"&Bar", CGraph::kBar}}) {
      graph->setFocus();
      auto items = whenPopup(QLatin1String(choice));
      QTest::keyClick(graph, Qt::Key_F10, Qt::ShiftModifier);
      QVERIFY2(waitFor([graph, kind = kind] { return graph->chart().m_nKind == kind; }),
               qPrintable(items->join(u',')));
    }
    frame()->mdiArea()->setActiveSubWindow(model);
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(waitFor(
        [this] { return activeTitle().startsWith(QLatin1String("Tarpo Matrix Picture")); }));
    // Each window shows the program's picture, not the toolkit's logo.
    const QImage toolkitLogo =
        frame()->style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(16).toImage();
    for (QMdiSubWindow *window : frame()->mdiArea()->subWindowList()) {
      const QImage icon = window->windowIcon().pixmap(16).toImage();
      QVERIFY2(!icon.isNull() && icon != toolkitLogo, qPrintable(window->windowTitle()));
    }
    start_->windows()->statusWindow()->show();
    for (QMdiSubWindow *window : frame()->mdiArea()->subWindowList()) {
      if (CTextDoc *document = DocumentOfWindow(window)) {
        document->GetEditorView()->document()->setModified(false);
      }
    }

    QEventLoop program;
    connect(frame(), &CMainFrame::quitRequested, &program, &QEventLoop::quit);
    QTimer::singleShot(0, frame(), [this] {
      activate(frame());
      QTest::keyClick(frame(), Qt::Key_F10);
    });
    QTimer::singleShot(10000, &program, [&program] { program.exit(1); });
    QCOMPARE(program.exec(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(frame()->stopRequested());
    QVERIFY(frame()->mdiArea()->subWindowList().isEmpty());
    QStringList left;
    for (QWidget *window : QApplication::topLevelWidgets()) {
      if (window->isVisible()) left.append(window->windowTitle());
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));
  }

 private:
  CMainFrame *frame() const { return start_->frame(); }

  static int32_t engineValue(int32_t code) {
    const int32_t get = 0;
    double unused = 0.0;
    int32_t value = 0;
    LINKTOTARP(app()->engine().work(), app()->engine().state(), &get, &code, &unused, &value);
    return value;
  }

  // A model window holding `text`, active, its editor focused.
  CTextView *openText(const QString &text) {
    closeAll();
    CChildFrame *window = OpenModelWindow(frame(), kTextModelKind, text);
    frame()->mdiArea()->setActiveSubWindow(window);
    activate(frame());
    CTextView *view = DocumentOfWindow(window)->GetEditorView();
    view->setFocus();
    frame()->UpdateCommandUI();
    return view;
  }

  static void setChoices(CFindReplaceDlg *dialog, const QString &text, bool wholeWord,
                         bool matchCase, bool up, bool wrap) {
    activate(dialog);
    auto *what = dialog->findChild<QLineEdit *>(QStringLiteral("findWhat"));
    what->clear();
    QTest::keyClicks(what, text);
    dialog->findChild<QCheckBox *>(QStringLiteral("wholeWord"))->setChecked(wholeWord);
    dialog->findChild<QCheckBox *>(QStringLiteral("matchCase"))->setChecked(matchCase);
    dialog->findChild<QCheckBox *>(QStringLiteral("wrap"))->setChecked(wrap);
    dialog->findChild<QRadioButton *>(up ? QStringLiteral("up") : QStringLiteral("down"))
        ->setChecked(true);
  }

  // The grid report draws a line at the right edge of each column and under each row.
  static void checkGridIsRuled(CRowListView *grid) {
    QVERIFY(grid);
    grid->clearSelection();
    const QImage picture = grid->viewport()->grab().toImage();
    const QRect row = grid->visualRect(grid->model()->index(0, 0));
    const QColor line = grid->palette().color(QPalette::Mid);
    const int edge = grid->header()->sectionViewportPosition(1) - 1;
    QCOMPARE(picture.pixelColor(edge, row.center().y()).rgb(), line.rgb());
    QCOMPARE(picture.pixelColor(row.center().x(), row.bottom()).rgb(), line.rgb());
  }

  QString activeTitle() const {
    QMdiSubWindow *active = frame()->mdiArea()->activeSubWindow();
    return active ? active->windowTitle() : QString();
  }

  QString activeText() const {
    CTextDoc *document = GetActiveChildDocument(frame());
    return document ? document->GetEditorView()->toPlainText() : QString();
  }

  QMdiSubWindow *openTransport() {
    CTextDoc *document = start_->commands()->OpenDocumentFile(
        QStringLiteral(TARPO_GUI_FIXTURE_DIR "/transport.tpo"));
    if (!document) return nullptr;
    auto *window = qobject_cast<QMdiSubWindow *>(document->parent());
    frame()->mdiArea()->setActiveSubWindow(window);
    activate(frame());
    frame()->UpdateCommandUI();
    return window;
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

GUI_TEST_MAIN(UserSessionTest)
#include "tst_gui_user_session.moc"
