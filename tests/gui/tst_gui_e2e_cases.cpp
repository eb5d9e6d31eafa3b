// Every end-to-end case run through the program: its script taken from the command window (TAKE
// typed behind the prompt, then QUIT when a prompt comes back), and again through RunScript.
// The command window must then show what runtarpo prints for the case (its .out file without the
// banner, which only the script entry of the callable library prints), under the masks of the
// end-to-end check (clock times, dates, the cases folder and the run folder), with what the
// program shows elsewhere left out: the status texts (" Compiling model ...", "  Solving ..."),
// which it shows in the status bar. A window shows no trailing blanks, and blank lines are not
// compared (the callable build's status lines bring blank lines of their own). Error dialogs are
// off, so that messages are printed as runtarpo prints them. One fresh program per run, engine
// work only: no screenshots.
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>

#include "gui/app_start.h"
#include "gui/small_dialogs.h"
#include "gui/splash_window.h"
#include "gui/text_document.h"
#include "gui/text_view.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

constexpr int32_t kErrorDialogCode = 41;
// The banner of the callable library's script entry: release, blank, solver library, blank,
// three notice lines.
constexpr int kBannerLines = 7;

// Cases whose output depends on what only the callable library prints, with the reason.
const QHash<QString, QString> kCallableOnly = {
    // The prompts of questions answered by the script's own lines: the program prompts only
    // for lines typed into the command window.
    {QStringLiteral("apiset"), QStringLiteral("prompts of questions answered by the script")},
    {QStringLiteral("derived_dual_model"),
     QStringLiteral("prompts of questions answered by the script")},
    {QStringLiteral("hidden_model"), QStringLiteral("prompts of questions answered by the script")},
    {QStringLiteral("set_command"), QStringLiteral("prompts of questions answered by the script")},
    // The cases list the settings, among them the error dialogs that this test turns off.
    {QStringLiteral("help"), QStringLiteral("lists ERRDLG")},
    {QStringLiteral("freeze"), QStringLiteral("lists the changed settings, ERRDLG among them")},
    // The graphical build's line writer reports a failed write to a diverted file once.
    {QStringLiteral("divert_to_a_full_device"), QStringLiteral("second write failure")},
};

// Cases that need the end of the input inside an open model: it cannot be typed, and the
// program's quit, which ends the engine's wait instead, reports nothing. RunScript runs them.
const QStringList kNotTyped = {QStringLiteral("model_without_end")};

// The build runs the rows in shards ("k/n" in GUI_CASES_SHARD: every n-th row from the k-th), each
// a test of its own with its own time limit; without the variable every row runs.
struct CaseShard {
  int index = 0;
  int count = 1;
};

CaseShard caseShard() {
  const QStringList parts = qEnvironmentVariable("GUI_CASES_SHARD").split(QLatin1Char('/'));
  CaseShard shard;
  if (parts.size() != 2) return shard;
  bool index_ok = false;
  bool count_ok = false;
  shard.index = parts[0].toInt(&index_ok);
  shard.count = parts[1].toInt(&count_ok);
  if (!index_ok || !count_ok || shard.count < 1 || shard.index < 0 || shard.index >= shard.count)
    return CaseShard{};
  return shard;
}

CTARPOApp *app() {
  return CTARPOApp::instance();
}

QString mask(QString text, const QString &runFolder) {
  static const QRegularExpression date(
      QStringLiteral("(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9]\\d \\d{4}"));
  static const QRegularExpression time(QStringLiteral("\\b\\d{1,2}:\\d{2}:\\d{2}\\b"));
  text.replace(QStringLiteral(TARPO_E2E_CASES_DIR), QStringLiteral("<CASES>"));
  text.replace(runFolder, QStringLiteral("<RUN>"));
  text.replace(date, QStringLiteral("<DATE>"));
  text.replace(time, QStringLiteral("<TIME>"));
  return text;
}

// The lines as a window shows them: no trailing blanks, no blank lines, and without the status
// texts when `statusTexts` is false. A line end may be CR LF.
QStringList shownLines(const QString &text, bool statusTexts) {
  static const QRegularExpression trailing(QStringLiteral(" +$"));
  QStringList lines;
  for (QString line :
       QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n')) {
    line.remove(trailing);
    if (line.isEmpty() || (!statusTexts && line.endsWith(QLatin1String(" ...")))) continue;
    lines.append(line);
  }
  return lines;
}

QStringList expectedLines(const QString &caseName, const QString &runFolder) {
  QFile file(QStringLiteral(TARPO_E2E_CASES_DIR "/") + caseName + QStringLiteral(".out"));
  if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<no expected output>")};
  QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
  lines.remove(0, std::min<qsizetype>(kBannerLines, lines.size()));
  return shownLines(mask(lines.join(u'\n'), runFolder), false);
}

void setEngineValue(int32_t code, int32_t value) {
  const int32_t set = 1;
  double dvalue = 0.0;
  LINKTOTARP(app()->engine().work(), app()->engine().state(), &set, &code, &dvalue, &value);
}

bool endsInPrompt(const CTextView *view) {
  const QString last = view->document()->lastBlock().text();
  return last == QLatin1String(": ") || last == QLatin1String("? ");
}

void typeLine(CTextView *view, const QString &line) {
  view->moveCursor(QTextCursor::End);
  QTest::keyClicks(view, line);
  QTest::keyClick(view, Qt::Key_Return);
}

}  // namespace

class EndToEndCasesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CSplashWnd::setPictureSource([] { return QPixmap(); });
  }

  // One row per case and way (typed in the command window, or taken as a script), so that each
  // run has the test function's time limit to itself.
  void casesShowTheirOutputInTheCommandWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("typed");
    QDirIterator scripts(QStringLiteral(TARPO_E2E_CASES_DIR), {QStringLiteral("*.tsx")},
                         QDir::Files);
    QStringList names;
    while (scripts.hasNext()) names.append(QFileInfo(scripts.next()).completeBaseName());
    names.sort();
    QVERIFY(names.size() > 10);
    const CaseShard shard = caseShard();
    int row = 0;
    for (const QString &name : names) {
      if (kCallableOnly.contains(name)) continue;
      for (const bool typed : {true, false}) {
        if (typed && kNotTyped.contains(name)) continue;
        if (row++ % shard.count != shard.index) continue;
        const QString tag = name + (typed ? QStringLiteral(" typed") : QStringLiteral(" taken"));
        QTest::newRow(qPrintable(tag)) << name << typed;
      }
    }
  }

  void casesShowTheirOutputInTheCommandWindow() {
    QFETCH(QString, name);
    QFETCH(bool, typed);
    const QString failure = runCase(name, typed);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }

 private:
  // Empty when the run showed the expected output; else the case, the way and the first line
  // where the texts part.
  QString runCase(const QString &name, bool typed) {
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    QString text;
    {
      StartUp start(*app());
      if (!start.InitInstance({})) return name + QStringLiteral(": the program did not start");
      setEngineValue(kErrorDialogCode, 0);
      const QString script =
          QStringLiteral(TARPO_E2E_CASES_DIR "/") + name + QStringLiteral(".tsx");
      text = typed ? runTyped(start, script) : runScripted(start, script);
    }
    QDir::setCurrent(QDir::tempPath());
    const QStringList want = expectedLines(name, folder.path());
    const QStringList got = shownLines(mask(text, folder.path()), true);
    if (got == want) return QString();
    qsizetype line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
    return QStringLiteral("%1 (%2), shown line %3:\n  expected: %4\n  shown:    %5")
        .arg(name, typed ? QStringLiteral("typed TAKE") : QStringLiteral("RunScript"))
        .arg(line + 1)
        .arg(line < want.size() ? want[line] : QStringLiteral("<end>"),
             line < got.size() ? got[line] : QStringLiteral("<end>"));
  }

  // TAKE behind the first prompt, QUIT behind the next one (of the command loop or of a model
  // left open), as the runner's two-line script does; a prompt after that stands for the end of
  // the input, which the program's quit gives. The lines typed are not the case's output.
  static QString runTyped(StartUp &start, const QString &script) {
    CTextView *view = start.host()->ShowCommandWindow()->GetEditorView();
    QTimer driver;
    int typedLines = 0;
    QObject::connect(&driver, &QTimer::timeout, view, [&] {
      if (!endsInPrompt(view)) return;
      if (typedLines == 2) {
        driver.stop();
        // The program refuses to close its windows while the engine is busy, and says so.
        whenModal<CErrorDlg>([](CErrorDlg *box) {
          box->accept();
          return QString();
        });
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(app(), &quit);
        return;
      }
      typeLine(view, typedLines == 0 ? QStringLiteral("TAKE ") + script : QStringLiteral("QUIT"));
      ++typedLines;
    });
    driver.start(1);
    start.RunCommandLoop();
    QString text = view->toPlainText();
    const QString take = QStringLiteral(": TAKE ") + script + u'\n';
    if (text.startsWith(take)) text.remove(0, take.size());
    if (typedLines == 2) {
      static const QRegularExpression typedQuit(QStringLiteral("[:?] QUIT\n"));
      const qsizetype at = text.lastIndexOf(typedQuit);
      if (at >= 0) text.remove(at, 7);
    }
    return text;
  }

  // The prompt the engine shows when the script's lines are used up and it turns back to the
  // command window is not the case's output either.
  static QString runScripted(StartUp &start, const QString &script) {
    const QString lines = QStringLiteral("TAKE ") + script + QStringLiteral("\r\nQUIT\r\n");
    start.automation()->RunScript(lines, QString(), 0, QVariant(), QVariant());
    CTextDoc *window = start.host()->FindCommandWindowDocument();
    if (!window) return QString();
    QString text = window->GetEditorView()->toPlainText();
    if (endsInPrompt(window->GetEditorView())) text.chop(2);
    return text;
  }
};

GUI_TEST_MAIN(EndToEndCasesTest)
#include "tst_gui_e2e_cases.moc"
