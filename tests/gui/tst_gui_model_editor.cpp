// The model window as a user meets it: a model opened from a file and coloured once typing
// pauses, the editor's own undo steps, Match Parenthesis from the toolbar and the keyboard, the
// parenthesis pair painted red, Save As to the rich model file and to plain text and the files
// read back, the text-format warning, the question before closing, and a text that outgrows the
// colouring's line limit.
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>

#include "ext/richdoc/compound_file.h"
#include "gui/app_start.h"
#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/file_dialogs.h"
#include "gui/model_window.h"
#include "gui/request_dialogs.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "gui/splitter_frame.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

const QSize kFrameSize(760, 520);
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 5));

// LINKTOTARP codes of the colouring settings.
constexpr int32_t kWindowLinesCode = 36;
constexpr int32_t kWindowTrimCode = 37;
constexpr int32_t kLineLimitCode = 60;
constexpr int32_t kPauseCode = 62;
constexpr int32_t kBraceMatchCode = 63;

void setEngineValue(int32_t code, int32_t value) {
  const int32_t set = 1;
  double dvalue = value;
  LINKTOTARP(app()->engine().work(), app()->engine().state(), &set, &code, &dvalue, &value);
}

QString fixture(const char *name) {
  return QStringLiteral(TARPO_GUI_FIXTURE_DIR "/") + QLatin1String(name);
}

// The colour of the character at `position` as its format holds it; black when it has none. A
// line end has no colour of its own that a user could see: it reads as invalid.
QColor colourAt(const QTextEdit *editor, int position) {
  if (editor->document()->characterAt(position) == QChar::ParagraphSeparator) return QColor();
  QTextCursor cursor(editor->document());
  cursor.setPosition(position + 1);
  const QTextCharFormat format = cursor.charFormat();
  return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                          : QColor(0, 0, 0);
}

// Positions start..end-1 that do not have `colour`, as text for a failure message.
QString offColour(const QTextEdit *editor, int start, int end, const QColor &colour) {
  QString wrong;
  for (int i = start; i < end; ++i) {
    if (colourAt(editor, i).isValid() && colourAt(editor, i) != colour) {
      wrong += QStringLiteral("%1:%2 ").arg(i).arg(colourAt(editor, i).name());
    }
  }
  return wrong;
}

// Every occurrence of `word` in the editor's text as a whole word.
QList<int> occurrences(const QTextEdit *editor, const QString &word) {
  QList<int> found;
  const QString text = editor->toPlainText();
  for (int i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1)) {
    const bool before = i == 0 || !text[i - 1].isLetterOrNumber();
    const int after = i + static_cast<int>(word.size());
    if (before && (after >= text.size() || !text[after].isLetterOrNumber())) found.append(i);
  }
  return found;
}

}  // namespace

class ModelEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    app()->setClock(AppClock([this] { return now_; }));
    QVERIFY(folder_.isValid());
    QVERIFY(QDir::setCurrent(folder_.path()));
    start_ = std::make_unique<StartUp>(*app());
    QVERIFY(start_->InitInstance({}));
    if (CSplashWnd *splash = CSplashWnd::current()) splash->HideSplash();
    QVERIFY(waitFor([] { return CSplashWnd::current() == nullptr; }));
    frame()->setFixedSize(kFrameSize);
  }
  void init() {
    setEngineValue(kLineLimitCode, 1000);
    setEngineValue(kPauseCode, 2);
    setEngineValue(kBraceMatchCode, 1);
    editorSession().lastEditTime = -1;
    editorSession().warnBeforePlainText = true;
    for (CTextDoc *document : documents())
      document->GetEditorView()->document()->setModified(false);
    frame()->mdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    QVERIFY(activate(frame()));
  }
  void cleanupTestCase() {
    start_.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  // Opening transport and waiting out the pause colours its keywords blue and its comment green
  // up to its ";", without marking the model modified.
  void openedModelIsColouredAtThePause() {
    CTextView *view = openModel(fixture("transport.tpo"));
    QCOMPARE(frame()->ActiveChildFrame()->windowTitle(),
             QStringLiteral("Tarpo Model (Text Only) - transport"));
    QVERIFY(view->isRecolourPending());
    pause();
    QVERIFY(!view->isRecolourPending());
    for (const char *keyword : {"MODEL", "SETS", "ENDSETS", "DATA", "ENDDATA", "@SUM", "@FOR"}) {
      const QString word = QLatin1String(keyword);
      const QList<int> places = occurrences(view, word);
      QVERIFY2(!places.isEmpty(), keyword);
      for (const int at : places) {
        const QString wrong =
            offColour(view, at, at + static_cast<int>(word.size()), CTextView::kKeywordColour);
        QVERIFY2(wrong.isEmpty(), qPrintable(word + QStringLiteral(": ") + wrong));
      }
    }
    const QString text = view->toPlainText();
    const int comment = text.indexOf(u'!');
    const int commentEnd = text.indexOf(u';', comment) + 1;
    QCOMPARE(offColour(view, comment, commentEnd, CTextView::kCommentColour), QString());
    QCOMPARE(colourAt(view, commentEnd + 1), CTextView::kKeywordColour);  // "SETS" follows
    const int name = text.indexOf(QLatin1String("WAREHOUSES"));
    QCOMPARE(offColour(view, name, name + 10, QColor(0, 0, 0)), QString());
    QVERIFY(!view->document()->isModified());
    frame()->UpdateCommandUI();
    QCOMPARE(frame()->statusPanes()->paneText(CTARPOStatBar::kModifiedPane), QString());
    frame()->ActiveChildFrame()->resize(640, 400);
    checkShot(frame(), "editor-transport");
  }

  // The colouring waits until no key was pressed for the engine's pause.
  void colouringWaitsForThePause() {
    CTextView *view = newModel();
    view->textDocument()->setStale(false);
    QTest::keyClicks(view, QStringLiteral("MIN = @SUM(S: X);"));
    app()->RunIdleHook();
    QVERIFY(view->isRecolourPending());
    QVERIFY(view->textDocument()->isStale());  // the engine no longer holds this text
    now_ = now_.addSecs(1);
    app()->RunIdleHook();
    QVERIFY(view->isRecolourPending());
    now_ = now_.addSecs(1);
    app()->RunIdleHook();
    QVERIFY(!view->isRecolourPending());
    QCOMPARE(offColour(view, 6, 10, CTextView::kKeywordColour), QString());
  }

  // Words, case, "@" starting a word, quotes and a comment without its ";".
  void colouringRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colours");  // per character: k keyword, c comment, . plain
    QTest::newRow("lower-case keyword") << "x=@sum(a);"
                                        << "..kkkk....";
    QTest::newRow("letters before @") << "ab@SUM(x);"
                                      << "..kkkk....";
    QTest::newRow("quoted") << "'@SUM' @FOR"
                            << ".......kkkk";
    QTest::newRow("comment to the end") << "X; ! no end"
                                        << "...cccccccc";
    QTest::newRow("comment to its ;") << "!a;SETS"
                                      << "ccckkkk";
    QTest::newRow("quote ends at the line end") << "\"a\nSETS"
                                                << "..\nkkkk";
  }
  void colouringRules() {
    QFETCH(QString, text);
    QFETCH(QString, colours);
    CTextView *view = newModel();
    view->setPlainText(text);
    pause();
    QString actual;
    for (int i = 0; i < text.size(); ++i) {
      const QColor colour = colourAt(view, i);
      actual += !colour.isValid()                     ? u'\n'
                : colour == CTextView::kKeywordColour ? u'k'
                : colour == CTextView::kCommentColour ? u'c'
                                                      : u'.';
    }
    QCOMPARE(actual, colours);
  }

  // Typing inside a keyword recolours only the statement around it, between its ";".
  void typingRecoloursOnlyTheChangedStatement() {
    CTextView *view = newModel();
    view->setPlainText(QStringLiteral("SETS: A; MIN = @SUM(A: X) + @ABS(Y); DATA: B;"));
    pause();
    QCOMPARE(offColour(view, 0, 4, CTextView::kKeywordColour), QString());
    // Colours gone without a change of the text: only a recolouring brings them back.
    view->RemoveColouring();
    QTextCursor caret(view->document());
    caret.setPosition(17);  // inside "@SUM"
    view->setTextCursor(caret);
    QTest::keyClick(view, Qt::Key_X);
    pause();
    QCOMPARE(view->toPlainText(), QStringLiteral("SETS: A; MIN = @SxUM(A: X) + @ABS(Y); DATA: B;"));
    QCOMPARE(offColour(view, 0, 4, QColor(0, 0, 0)), QString());
    QCOMPARE(offColour(view, 15, 20, QColor(0, 0, 0)), QString());
    QCOMPARE(offColour(view, 29, 33, CTextView::kKeywordColour), QString());
    QCOMPARE(offColour(view, 38, 42, QColor(0, 0, 0)), QString());
  }

  // The options sheet's request colours the topmost editor again at the next pause.
  void topEditorIsColouredAgainOnRequest() {
    CTextView *view = newModel();
    view->setPlainText(QStringLiteral("SETS: A;"));
    pause();
    view->RemoveColouring();
    RecolourTopEditor(frame());
    QVERIFY(view->isRecolourPending());
    pause();
    QCOMPARE(offColour(view, 0, 4, CTextView::kKeywordColour), QString());
  }

  // New (F2) opens an empty model window of the kind FILFMT names, titled by the number of
  // document windows.
  void newCommandOpensAnEmptyModel() {
    newModel();
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_F2);
    QCOMPARE(frame()->CountDocumentWindows(), 2);
    CTextDoc *document = GetActiveChildDocument(frame());
    QVERIFY(document);
    QCOMPARE(frame()->ActiveChildFrame()->windowTitle(),
             TitleWordOfKind(document->kind()) + QStringLiteral(" - Tarpo2"));
    QVERIFY(document->GetEditorView()->document()->isEmpty());
    QVERIFY(!document->GetEditorView()->document()->isModified());
  }

  // One run of typing is one step up to 1000 characters; five steps are kept; an edit the
  // view does not record empties the history.
  void undoSteps() {
    CTextView *view = newModel();
    const QString typed(1200, u'a');
    QTest::keyClicks(view, typed);
    QCOMPARE(view->undoRecords().size(), size_t{2});
    QTest::keyClick(frame(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), QString(1000, u'a'));
    QTest::keyClick(frame(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), QString());
    QTest::keyClick(frame(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), QString(1000, u'a'));

    view->clear();
    QVERIFY(!view->canUndo());
    for (const char letter : {'a', 'b', 'c', 'd', 'e', 'f'}) {
      QTest::keyClick(view, Qt::Key_Home);
      QTest::keyClicks(view, QString(QLatin1Char(letter)));
    }
    QCOMPARE(view->toPlainText(), QStringLiteral("fedcba"));
    for (int i = 0; i < 6; ++i) frame()->OnCommand(command::kUndo);
    QCOMPARE(view->toPlainText(), QStringLiteral("a"));

    // Backspace at the start deletes nothing and records nothing.
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Backspace);
    QVERIFY(!view->canUndo());
    QCOMPARE(view->toPlainText(), QStringLiteral("a"));
    // Backspace and Delete are undone as typed.
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, QStringLiteral("bc"));
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Backspace);
    view->Undo();
    QCOMPARE(view->toPlainText(), QStringLiteral("abc"));

    // Typing over a selection of 1000 characters is not recorded: the history is emptied.
    view->setPlainText(typed);
    QTest::keyClick(view, Qt::Key_X);
    QVERIFY(view->canUndo());
    view->selectAll();
    QTest::keyClick(view, Qt::Key_Y);
    QVERIFY(!view->canUndo());
    QCOMPARE(view->toPlainText(), QStringLiteral("y"));
  }

  // Match Parenthesis from the toolbar and with Ctrl+P; comments and quotes are skipped.
  void matchParenthesis_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<int>("match");  // -1: error 1001
    QTest::newRow("selected ( to its )") << "@SUM(A(I): X)" << 4 << 5 << 12;
    QTest::newRow("selected ) to its (") << "@SUM(A(I): X)" << 12 << 13 << 4;
    QTest::newRow("equally far: the forward one") << "(ab cd)" << 4 << 4 << 6;
    QTest::newRow("nearest behind") << "(abc  d" << 3 << 3 << 0;
    QTest::newRow("only one in a comment") << "X = 1; ! (a;" << 10 << 10 << -1;
    QTest::newRow("only one in quotes") << "'(' X" << 1 << 2 << -1;
    QTest::newRow("empty text") << "" << 0 << 0 << -1;
  }
  void matchParenthesis() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(int, match);
    CTextView *view = newModel();
    view->setPlainText(text);
    QTextCursor cursor(view->document());
    cursor.setPosition(selectionStart);
    cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    std::shared_ptr<QString> error;
    if (match < 0) {
      error = whenModal<CErrorDlg>([](CErrorDlg *dialog) {
        const QString tree = widgetTree(dialog);
        if (!tree.contains(QLatin1String("\"1001\"")) ||
            !tree.contains(QLatin1String("No matching parenthesis was found."))) {
          return tree;
        }
        const QString shot = screenshotProblem(dialog, "error-1001");
        dialog->accept();
        return shot;
      });
    }
    frame()->UpdateCommandUI();
    QVERIFY(activate(frame()));
    if (QTest::currentDataTag() == QLatin1String("selected ) to its (")) {
      QTest::keyClick(frame(), Qt::Key_P, Qt::ControlModifier);
    } else {
      QAction *action = frame()->action(command::kMatchParenthesis);
      if (action->isEnabled()) {
        QTest::mouseClick(frame()->toolBar()->widgetForAction(action), Qt::LeftButton);
      } else {
        view->MatchParenthesis();
      }
    }
    if (error) {
      QVERIFY(waitFor([&] { return !error->startsWith(QLatin1String("no modal")); }));
      QCOMPARE(*error, QString());
      return;
    }
    QCOMPARE(view->textCursor().selectionStart(), match);
    QCOMPARE(view->textCursor().selectionEnd(), match + 1);
  }

  // The pair beside the caret is painted red while PRNCLR is on, never in a comment, and the
  // painting does not mark the text modified.
  void parenthesisPairIsPaintedRed() {
    CTextView *view = newModel();
    QTest::keyClicks(view, QStringLiteral("X = (A + (B))"));
    view->document()->setModified(false);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(colourAt(view, 4), CTextView::kBraceColour);
    QCOMPARE(colourAt(view, 12), CTextView::kBraceColour);
    QCOMPARE(colourAt(view, 9), QColor(0, 0, 0));
    QVERIFY(!view->document()->isModified());
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(colourAt(view, 4), QColor(0, 0, 0));
    QCOMPARE(colourAt(view, 9), CTextView::kBraceColour);
    QCOMPARE(colourAt(view, 11), CTextView::kBraceColour);

    setEngineValue(kBraceMatchCode, 0);
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(offColour(view, 0, 13, QColor(0, 0, 0)), QString());

    setEngineValue(kBraceMatchCode, 1);
    view->setPlainText(QStringLiteral("! (a) ;"));
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(offColour(view, 0, 7, QColor(0, 0, 0)), QString());
  }

  // Save As transport.qx4 and back: a compound file whose contents start with the tag, the same
  // text and colours after reopening. Save As .tpo: the text with CR LF and one zero byte.
  void saveAsRichAndPlainAndReadBack() {
    CTextView *view = openModel(fixture("transport.tpo"));
    pause();
    CTextDoc *document = view->textDocument();
    document->setKind(kRichModelKind);
    const QString text = view->toPlainText();
    QList<QColor> colours;
    for (int i = 0; i < text.size(); ++i) colours.append(colourAt(view, i));
    const QString rich = folder_.filePath(QStringLiteral("transport.qx4"));
    saveAs(rich);
    QCOMPARE(frame()->ActiveChildFrame()->windowTitle(), QStringLiteral("Tarpo Model - transport"));
    QVERIFY(!view->document()->isModified());
    QFile file(rich);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    std::string contents;
    QVERIFY(richdoc::readRootStream(std::string_view(bytes.constData(), bytes.size()), "Contents",
                                    &contents)
                .ok());
    QCOMPARE(QByteArray::fromStdString(contents.substr(0, 4)), QByteArray("\xEC\x8B\x01\x00", 4));
    frame()->ActiveChildFrame()->close();

    CTextView *reopened = openModel(rich);
    QCOMPARE(reopened->toPlainText(), text);
    QCOMPARE(reopened->textDocument()->kind(), kRichModelKind);
    QList<QColor> reread;
    for (int i = 0; i < text.size(); ++i) reread.append(colourAt(reopened, i));
    QCOMPARE(reread, colours);
    QVERIFY(colours.contains(CTextView::kKeywordColour));
    QVERIFY(colours.contains(CTextView::kCommentColour));
    QTextCursor first(reopened->document());
    first.setPosition(1);
    QCOMPARE(first.charFormat().fontFamilies().toStringList(), QStringList{"Courier New"});
    QCOMPARE(first.charFormat().fontPointSize(), 10.0);

    editorSession().warnBeforePlainText = false;
    const QString plain = folder_.filePath(QStringLiteral("copy.tpo"));
    saveAs(plain);
    QCOMPARE(frame()->ActiveChildFrame()->windowTitle(),
             QStringLiteral("Tarpo Model (Text Only) - copy"));
    QFile written(plain);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QByteArray expected = text.toLatin1();
    expected.replace("\n", "\r\n");
    expected.append('\0');
    QCOMPARE(written.readAll(), expected);
  }

  // The warning before a rich model is saved as text shows until its box is ticked, then not
  // again in the session; Cancel saves nothing.
  void textFormatWarningShowsOncePerSession() {
    CTextView *view = newModel();
    QTest::keyClicks(view, QStringLiteral("MODEL: END"));
    const QString plain = folder_.filePath(QStringLiteral("warned.tpo"));
    auto cancelled =
        whenModal<CFileDialog2>([&](CFileDialog2 *dialog) { return typeFileName(dialog, plain); });
    auto refused = whenModal<CTextWarnDialog>([](CTextWarnDialog *dialog) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return QString();
    });
    QCOMPARE(view->textDocument()->SaveDocumentAs(), CTextDoc::SaveOutcome::kCancelled);
    QCOMPARE(*cancelled, QString());
    QCOMPARE(*refused, QString());
    QVERIFY(!QFile::exists(plain));

    auto named =
        whenModal<CFileDialog2>([&](CFileDialog2 *dialog) { return typeFileName(dialog, plain); });
    auto ticked = whenModal<CTextWarnDialog>([](CTextWarnDialog *dialog) {
      const QString shot = screenshotProblem(dialog, "text-warning", QSize(420, 150));
      auto *box = dialog->findChild<QCheckBox *>();
      if (!box) return QStringLiteral("no check box");
      box->setFocus();
      QTest::keyClick(box, Qt::Key_Space);
      if (!box->isChecked()) return QStringLiteral("Space did not tick the box");
      dialog->accept();
      return shot;
    });
    QCOMPARE(view->textDocument()->SaveDocumentAs(), CTextDoc::SaveOutcome::kSaved);
    QCOMPARE(*named, QString());
    QCOMPARE(*ticked, QString());
    QVERIFY(!editorSession().warnBeforePlainText);

    CTextView *second = newModel();
    QTest::keyClicks(second, QStringLiteral("MODEL: END"));
    saveAs(folder_.filePath(QStringLiteral("unwarned.tpo")));
    QCOMPARE(second->textDocument()->kind(), kTextModelKind);
  }

  // A plain file opens with its listing prefixes removed (a line needs a digit before its "]")
  // and its line ends made one (the editor shows a lone CR as a line end too); a compound file
  // whose contents are too short for the tag opens as text.
  void openedFilesAreCleanedUp() {
    const QString data = folder_.filePath(QStringLiteral("listing.tdt"));
    writeBytes(data, QByteArray("  12] X = 1;\r\r\n ] kept\nlast\rline"));
    CTextView *view = openModel(data);
    QVERIFY(view);
    QCOMPARE(view->textDocument()->kind(), 9);
    QCOMPARE(frame()->ActiveChildFrame()->windowTitle(), QStringLiteral("Tarpo Data - listing"));
    QCOMPARE(view->toPlainText(), QStringLiteral(" X = 1;\n ] kept\nlast\nline"));
    QVERIFY(!view->document()->isModified());

    std::string file;
    QVERIFY(richdoc::writeCompoundFile({{"Contents", " 3] A;\r\nB;"}}, &file).ok());
    const QString shortContents = folder_.filePath(QStringLiteral("short.qx4"));
    writeBytes(shortContents, QByteArray::fromStdString(file));
    CTextView *rich = openModel(shortContents);
    QVERIFY(rich);
    QCOMPARE(rich->toPlainText(), QStringLiteral(" A;\nB;"));
    QVERIFY(!OpenModelFile(frame(), folder_.filePath(QStringLiteral("missing.tpo"))));
  }

  // Two windows hold one file: closing the one that saved a shorter text leaves the file as the
  // other saved it.
  void closingAWindowLeavesItsFileAlone() {
    const QString path = folder_.filePath(QStringLiteral("shared.tpo"));
    CTextView *shorter = newModel(kTextModelKind);
    QTest::keyClicks(shorter, QStringLiteral("A;"));
    QVERIFY(shorter->textDocument()->OnSaveDocument(path));
    QMdiSubWindow *first = frame()->ActiveChildFrame();
    CTextView *longer = newModel(kTextModelKind);
    QTest::keyClicks(longer, QStringLiteral("A; B; C;"));
    QVERIFY(longer->textDocument()->OnSaveDocument(path));
    QVERIFY(first->close());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("A; B; C;\0", 9));
  }

  // Insert switches the editor to overwriting, which the OVR pane shows.
  void insertKeyTogglesOverwrite() {
    CTextView *view = newModel();
    QTest::keyClicks(view, QStringLiteral("ab"));
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Insert);
    frame()->UpdateCommandUI();
    QCOMPARE(frame()->statusPanes()->paneText(CTARPOStatBar::kOverwritePane),
             QStringLiteral("OVR"));
    QTest::keyClick(view, Qt::Key_X);
    QCOMPARE(view->toPlainText(), QStringLiteral("xb"));
    QTest::keyClick(view, Qt::Key_Insert);
    frame()->UpdateCommandUI();
    QCOMPARE(frame()->statusPanes()->paneText(CTARPOStatBar::kOverwritePane), QString());
  }

  // A file with more lines than SCLRLM is left plain; opening one asks once whether to warn
  // again, and No keeps the question away for the session.
  void fileTooLargeToColourWarnsWhenOpened() {
    setEngineValue(kLineLimitCode, 5);
    editorSession().largeFileWarning = true;
    CTextView *view = openModel(fixture("transport.tpo"));
    auto asked = whenModal<QMessageBox>([](QMessageBox *box) {
      if (!box->text().startsWith(QLatin1String("The file you are opening is too large"))) {
        return box->text();
      }
      QTest::keyClick(box, Qt::Key_Escape);  // No
      return QString();
    });
    pause();
    QCOMPARE(*asked, QString());
    QVERIFY(waitFor([] { return !editorSession().largeFileWarning; }));
    QCOMPARE(view->colouredLength(), 0);
    QCOMPARE(offColour(view, 0, 5, QColor(0, 0, 0)), QString());
    openModel(fixture("transport.tpo"));
    pause();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    editorSession().largeFileWarning = true;
  }

  // The command window keeps its last WNTRIM lines once output makes it longer than WNLINE, and
  // hands the engine the line that Enter ended, once.
  void commandWindowTrimsAndTakesLines() {
    setEngineValue(kWindowLinesCode, 20);
    setEngineValue(kWindowTrimCode, 10);
    CTextView *view = newModel(kCommandWindowKind);
    QCOMPARE(frame()->ActiveChildFrame()->windowTitle(), QStringLiteral("Command Window"));
    QStringList lines;
    for (int i = 1; i <= 20; ++i) lines.append(QStringLiteral("line %1").arg(i));
    view->AppendOutputText(lines.join(u'\n'));
    QCOMPARE(view->document()->blockCount(), 20);
    view->AppendOutputText(QStringLiteral("\nline 21"));
    lines.append(QStringLiteral("line 21"));
    QCOMPARE(view->toPlainText(), lines.mid(11).join(u'\n'));

    view->AppendOutputText(QStringLiteral("\n: "));
    QTest::keyClicks(view, QStringLiteral("GO"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("LOOK ALL"));
    QTest::keyClick(view, Qt::Key_Return);
    QString line;
    QVERIFY(view->TakeCommandLine(&line));
    QCOMPARE(line, QStringLiteral(": GO"));
    QVERIFY(!view->TakeCommandLine(&line));

    // A line longer than the engine reads is refused whole, never run in pieces.
    auto refused = whenModal<QMessageBox>([](QMessageBox *box) {
      QTest::keyClick(box, Qt::Key_Return);
      return QString();
    });
    QTest::keyClicks(view, QString(CTextView::kCommandLineWidth + 1, u'X'));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(*refused, QString());
    QVERIFY(!view->TakeCommandLine(&line));
  }

  // The context menu from the mouse and from the keyboard (Shift+F10): its items, enabled by their
  // rules, and one chosen from the keyboard.
  void contextMenuFollowsTheEditor() {
    CTextView *view = newModel();
    QTest::keyClicks(view, QStringLiteral("MODEL: END"));
    const auto items = [](QMenu *menu) {
      QStringList texts;
      for (const QAction *action : menu->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-")
                                           : action->text() + (action->isEnabled() ? "" : "/off"));
      }
      return texts;
    };
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                            view->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(view->viewport(), &click);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(items(menu), QStringList({"Cut/off", "Copy/off", "Paste", "-", "Select All", "-",
                                       "Undo", "-", "Solve"}));
    menu->close();

    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QTest::keyClick(menu, Qt::Key_Down);  // the first enabled item: Paste
    QTest::keyClick(menu, Qt::Key_Down);  // Select All
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("MODEL: END"));
  }

  // Select Font with its key: the font and the colour chosen apply to the selection only; bold
  // is the weight 700.
  void selectFontAppliesToTheSelection() {
    CTextView *view = newModel();
    QTest::keyClicks(view, QStringLiteral("MODEL: END"));
    QTextCursor selection(view->document());
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    view->setTextCursor(selection);
    std::shared_ptr<QString> colour;
    auto font = whenModal<QFontDialog>([&colour](QFontDialog *dialog) {
      QFont chosen(QStringLiteral("DejaVu Sans"));
      chosen.setPointSize(14);
      chosen.setWeight(QFont::Bold);
      chosen.setItalic(true);
      dialog->setCurrentFont(chosen);
      colour = whenModal<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(0, 128, 128));
        QTest::keyClick(dialog, Qt::Key_Return);
        return QString();
      });
      QTest::keyClick(dialog, Qt::Key_Return);
      return QString();
    });
    frame()->UpdateCommandUI();
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(*font, QString());
    QVERIFY(colour);
    QCOMPARE(*colour, QString());
    QTextCursor at(view->document());
    at.setPosition(3);
    const QTextCharFormat format = at.charFormat();
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
    QCOMPARE(format.fontPointSize(), 14.0);
    QCOMPARE(format.fontWeight(), int(QFont::Bold));
    QVERIFY(format.fontItalic());
    QCOMPARE(format.foreground().color(), QColor(0, 128, 128));
    at.setPosition(8);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Normal));
    QVERIFY(!at.charFormat().hasProperty(QTextFormat::ForegroundBrush));
  }

  // F4 shows and hides the browser column of a rich or plain text model, from the editor and from
  // the browser; a solver-library model has none.
  void browserKeyTogglesTheColumn() {
    CTextView *view = newModel(kTextModelKind);
    auto *window = qobject_cast<CSplitterFrame *>(frame()->ActiveChildFrame());
    QVERIFY(window);
    QVERIFY(activate(frame()));
    view->setFocus();
    frame()->UpdateCommandUI();
    QTest::keyClick(frame(), Qt::Key_F4);
    QCOMPARE(window->splitter()->hiddenColumn(), -1);
    QVERIFY(frame()->action(command::kBrowser)->isChecked());
    window->splitter()->widget(CSplitterFrame::kBrowserColumn)->setFocus();
    frame()->UpdateCommandUI();
    QTest::keyClick(frame(), Qt::Key_F4);
    QCOMPARE(window->splitter()->hiddenColumn(), int(CSplitterFrame::kBrowserColumn));
    QVERIFY(!frame()->action(command::kBrowser)->isChecked());

    CTextView *zunka = newModel(kZunkaModelKind);
    auto *zunkaWindow = qobject_cast<CSplitterFrame *>(frame()->ActiveChildFrame());
    zunka->setFocus();
    frame()->UpdateCommandUI();
    QTest::keyClick(frame(), Qt::Key_F4);
    QCOMPARE(zunkaWindow->splitter()->hiddenColumn(), int(CSplitterFrame::kBrowserColumn));
  }

  // Closing a modified model asks; Cancel keeps the window. A report never asks.
  void closingAModifiedModelAsks() {
    CTextView *view = newModel();
    QTest::keyClicks(view, QStringLiteral("MODEL:"));
    QMdiSubWindow *window = frame()->ActiveChildFrame();
    auto asked = whenModal<QMessageBox>([](QMessageBox *box) {
      if (!box->text().startsWith(QLatin1String("Save changes to Tarpo Model - Tarpo"))) {
        return box->text();
      }
      QTest::keyClick(box, Qt::Key_Escape);
      return QString();
    });
    QVERIFY(!window->close());
    QCOMPARE(*asked, QString());
    QVERIFY(frame()->mdiArea()->subWindowList().contains(window));

    // Cancel refuses the end of the program too.
    auto exitAsked = whenModal<QMessageBox>([](QMessageBox *box) {
      box->button(QMessageBox::Cancel)->click();
      return QString();
    });
    QVERIFY(!frame()->close());
    QCOMPARE(*exitAsked, QString());
    QVERIFY(frame()->isVisible());

    view->textDocument()->setKind(4);
    QVERIFY(window->close());
  }

  // A save that cannot write shows the system's reason and error 1016, keeps the document
  // modified and leaves the file that was there.
  void failedSaveReportsAndKeepsTheChanges() {
    CTextView *view = newModel(kTextModelKind);
    QTest::keyClicks(view, QStringLiteral("A;"));
    const QString path = folder_.filePath(QStringLiteral("blocked.tpo"));
    QVERIFY(view->textDocument()->OnSaveDocument(path));
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("blocked.tpo")));
    QTest::keyClicks(view, QStringLiteral(" B;"));
    std::shared_ptr<QString> error;
    auto reason = whenModal<QMessageBox>([&error](QMessageBox *box) {
      if (box->windowTitle() != QLatin1String("Error")) return box->windowTitle();
      error = whenModal<CErrorDlg>([](CErrorDlg *dialog) {
        const QString tree = widgetTree(dialog);
        if (!tree.contains(QLatin1String("\"1016\"")) ||
            !tree.contains(QLatin1String("Could not save file."))) {
          return tree;
        }
        QTest::keyClick(dialog, Qt::Key_Return);
        return QString();
      });
      QTest::keyClick(box, Qt::Key_Return);
      return QString();
    });
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(*reason, QString());
    QVERIFY(error);
    QCOMPARE(*error, QString());
    QVERIFY(view->document()->isModified());
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(folder_.path()).rmdir(QStringLiteral("blocked.tpo")));
    view->document()->setModified(false);
  }

  // A coloured text that grows beyond SCLRLM lines asks at the pause; Cancel opens the options
  // and the question comes back at the next pause; OK removes the colours.
  void textBeyondTheLineLimitAsksToStopColouring() {
    CTextView *view = newModel();
    view->setPlainText(QStringLiteral("SETS:\nA;\nENDSETS"));
    pause();
    QVERIFY(view->colouredLength() > 0);
    setEngineValue(kLineLimitCode, 2);
    QTest::keyClicks(view, QStringLiteral(" "));

    std::shared_ptr<QString> options;
    auto cancel = whenModal<QMessageBox>([&options](QMessageBox *box) {
      if (!box->text().startsWith(QLatin1String("Your document has exceeded the maximum size"))) {
        return box->text();
      }
      options = whenModal<QDialog>([](QDialog *dialog) {
        if (dialog->windowTitle() != QLatin1String("Tarpo Options")) return dialog->windowTitle();
        dialog->reject();
        return QString();
      });
      box->button(QMessageBox::Cancel)->click();
      return QString();
    });
    pause();
    QCOMPARE(*cancel, QString());
    QVERIFY(options);
    QCOMPARE(*options, QString());
    QVERIFY(view->colouredLength() > 0);

    auto ok = whenModal<QMessageBox>([](QMessageBox *box) {
      QTest::keyClick(box, Qt::Key_Return);  // OK is the default button
      return QString();
    });
    pause();
    QCOMPARE(*ok, QString());
    QCOMPARE(view->colouredLength(), 0);
    QCOMPARE(offColour(view, 0, 5, QColor(0, 0, 0)), QString());
  }

 private:
  CMainFrame *frame() const { return start_->frame(); }
  QList<CTextDoc *> documents() const {
    QList<CTextDoc *> found;
    for (QMdiSubWindow *window : frame()->mdiArea()->subWindowList()) {
      if (CTextDoc *document = DocumentOfWindow(window)) found.append(document);
    }
    return found;
  }
  CTextView *activeView() const { return GetActiveChildDocument(frame())->GetEditorView(); }
  CTextView *openModel(const QString &path) {
    if (!OpenModelFile(frame(), path)) return nullptr;
    QMdiSubWindow *window = frame()->mdiArea()->subWindowList().last();
    frame()->mdiArea()->setActiveSubWindow(window);
    activeView()->setFocus();
    return activeView();
  }
  CTextView *newModel(int kind = kRichModelKind) {
    frame()->mdiArea()->setActiveSubWindow(OpenModelWindow(frame(), kind));
    activeView()->setFocus();
    return activeView();
  }
  // The user pauses for longer than the colouring waits.
  void pause() {
    now_ = now_.addSecs(60);
    app()->RunIdleHook();
  }
  static void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
  }
  // Save As through the file dialog, the name typed and Enter pressed.
  void saveAs(const QString &path) {
    auto named =
        whenModal<CFileDialog2>([&](CFileDialog2 *dialog) { return typeFileName(dialog, path); });
    QVERIFY(activate(frame()));
    QTest::keyClick(frame(), Qt::Key_F5);
    QCOMPARE(*named, QString());
  }
  static QString typeFileName(CFileDialog2 *dialog, const QString &path) {
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name) return QStringLiteral("no file name field");
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    return QString();
  }
  static QString screenshotProblem(QWidget *window, const char *name, QSize size = QSize()) {
    const ImageComparison comparison = checkScreenshot(
        window, QLatin1String(name), kWidgetTolerance, size.isValid() ? size : window->size());
    return comparison.ok ? QString() : QLatin1String(name) + u':' + comparison.message;
  }
  void checkShot(QWidget *window, const char *name) {
    const ImageComparison comparison =
        checkScreenshot(window, QLatin1String(name), kWidgetTolerance, window->size());
    QVERIFY2(comparison.ok, qPrintable(comparison.message));
  }

  QTemporaryDir folder_;
  std::unique_ptr<StartUp> start_;
  QDateTime now_ = kStart;
};

GUI_TEST_MAIN(ModelEditorTest)
#include "tst_gui_model_editor.moc"
