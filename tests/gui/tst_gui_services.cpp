// The graphical program's services without windows of their own: the numeric locale, the keyword
// table, the work memory, the option-field parsers, the file-name rules and filter strings, the
// switches, the option record against a real engine, the busy count, the idle hook, the splash
// filter, the start-up trace, the help service, the library check, the update check, the take
// service, the file dialogs and the MDI helpers.
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "engine/core/tpotype.h"
#include "gui/child_frames.h"
#include "gui/file_dialogs.h"
#include "gui/gui_helpers.h"
#include "gui/help_service.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

// Every test works on this one application object, so a member or an engine setting that one test
// changes is still changed when the next one starts, unless the test puts it back.
CTARPOApp *app() {
  return CTARPOApp::instance();
}

// Runs the event loop for a moment, so that it runs out of events and waits (processEvents alone
// never waits, so the idle hook would not run).
void runEventLoop() {
  QEventLoop loop;
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
}

// An allocator of a machine that can give `available` bytes in one block.
WorkMemoryAllocator machineWith(int64_t available, int64_t ceiling = INT64_MAX) {
  // Every block granted is these same 8 bytes, whatever size was asked, so code under test may
  // look at the address but must not write through it. With `available` 1000, a request for 1000
  // gets the block and one for 1001 gets null. The release function does nothing because the block
  // is static.
  static char block[8];
  return {[available](int64_t bytes) -> void * { return bytes <= available ? block : nullptr; },
          [](void *) {}, ceiling};
}

// The whole parameter table as RETTOLS gives it.
struct ParameterTable {
  // A snapshot of the engine's parameters taken through RETTOLS, so that two engines, or one
  // engine at two moments, can be compared with ==.
  int32_t count = 0;
  // The initializers run in the order of declaration, so `kinds` has its 120 zeros before the
  // other integer vectors copy it. RETTOLS writes through bare pointers and cannot grow a vector,
  // so the full size must stand before the constructor's body runs.
  std::vector<int32_t> kinds = std::vector<int32_t>(120), ints = kinds, intDefaults = kinds,
                       intLower = kinds, intUpper = kinds;
  std::vector<double> reals = std::vector<double>(120), realDefaults = reals, realLower = reals,
                      realUpper = reals;
  explicit ParameterTable(TPOTYPE *state) {
    RETTOLS(state, &count, kinds.data(), reals.data(), realDefaults.data(), realLower.data(),
            realUpper.data(), ints.data(), intDefaults.data(), intLower.data(), intUpper.data());
  }
  // The limits are fetched but take no part in the comparison: two tables are equal when count,
  // kinds, current values and defaults agree. The reals are compared exactly, without a tolerance.
  bool operator==(const ParameterTable &other) const {
    return count == other.count && kinds == other.kinds && ints == other.ints &&
           reals == other.reals && intDefaults == other.intDefaults &&
           realDefaults == other.realDefaults;
  }
};

// A host whose input loop hands the engine the queued lines, then asks it to stop.
std::deque<std::string> queuedLines;
// The engine takes a plain function pointer, which can carry no state of its own, so the lines
// wait in a variable of the namespace. The stop flag is raised on the call after the last line,
// not together with it, so the last line is still carried out.
int32_t feedLine(char *buffer, int32_t capacity, int32_t *length, int32_t *stop) {
  *stop = queuedLines.empty() ? 1 : 0;
  *length = 0;
  if (queuedLines.empty()) return 0;
  // A line longer than the engine's buffer is cut to the capacity. No closing zero is written: the
  // engine learns the size from `length` alone.
  const std::string line = queuedLines.front().substr(0, static_cast<size_t>(capacity));
  queuedLines.pop_front();
  std::memcpy(buffer, line.data(), line.size());
  *length = static_cast<int32_t>(line.size());
  return 0;
}

// Runs the engine's command loop on the lines.
void runCommands(EngineState &engine, const std::vector<std::string> &lines) {
  queuedLines.assign(lines.begin(), lines.end());
  void *context = nullptr;
  COMMND(engine.work(), engine.state(), &context);
}

// Returns the entries in the order of the box, so that a single comparison with a list checks
// names, order and number at once.
QStringList comboItems(const QComboBox &combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items.append(combo.itemText(i));
  return items;
}

}  // namespace

// Qt Test calls the private slots in the order in which they are declared, after initTestCase, and
// runs a slot once for each row that the slot of the same name ending in _data has added. The
// tests share the application and its engine; those that need a fresh engine start an EngineState
// of their own.
class ServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A missing font would shift every screenshot: fail here instead.
    QCOMPARE(QFontInfo(qApp->font()).family(), QStringLiteral("DejaVu Sans"));
    // An empty callback record starts the shared engine without any host function. Later tests
    // read and change its state through app()->engine(), so they depend on this start.
    QVERIFY(app()->engine().start(HOSTCALLBACKS{}));
  }

  // A null second argument makes setlocale report the current setting without changing it. Under a
  // locale with a decimal comma, C functions such as printf and strtod would write and read 1,5
  // where models and options hold 1.5.
  void numericLocaleIsCAfterQtStarts() {
    // Qt sets the locale from LC_ALL=C.UTF-8; the application puts numbers back to "C".
    QCOMPARE(QString::fromLatin1(std::setlocale(LC_NUMERIC, nullptr)), QStringLiteral("C"));
    QCOMPARE(QString::asprintf("%.1f", 1.5), QStringLiteral("1.5"));
  }

  void keywordTableHoldsEachKeywordOnceSorted() {
    int width = 0;
    int count = 0;
    app()->GetKeywordTableSize(&width, &count);
    QCOMPARE(width, 16);
    QCOMPARE(count, 173);
    // The cells lie side by side with a guard byte after the last: writing one must not touch
    // the next cell or the guard.
    std::vector<char> block(static_cast<size_t>(width * count + 1), '#');
    std::vector<char *> entries;
    // The caller supplies one pointer for each cell, and FillKeywordTable writes through them.
    // Here they point 16 bytes apart into the one block, so an entry that is too long would spoil
    // its neighbour.
    for (int i = 0; i < count; ++i) entries.push_back(block.data() + i * width);
    app()->FillKeywordTable(entries.data());
    QCOMPARE(block.back(), '#');
    std::set<std::string> words;
    for (char *entry : entries) {
      // The closing zero must be found within the 16 bytes first, because strlen on a cell without
      // one would run on into the next cell.
      QVERIFY(std::memchr(entry, '\0', 16) != nullptr);
      const size_t length = std::strlen(entry);
      // Behind the zero the cell is filled up with blanks. For "@SIZE" the zero stands at index 5
      // and blanks at 6 to 15; a keyword of 15 characters leaves no room for any.
      for (size_t k = length + 1; k < 16; ++k) QCOMPARE(entry[k], ' ');
      words.insert(entry);
    }
    // The set swallows duplicates, so 173 words in it prove that no keyword came twice.
    QCOMPARE(int(words.size()), 173);
    // The filled table has an order of its own: it begins with @SIZE, although @ABS comes first
    // alphabetically. The sorted order checked below is that of KeywordTable.
    QCOMPARE(QString::fromLatin1(entries[0]), QStringLiteral("@SIZE"));
    KeywordTable table;
    // Strictly smaller, not smaller or equal: the loop proves both that the cells are sorted and
    // that no two neighbours are the same word.
    for (int i = 1; i < KeywordTable::kCount; ++i)
      QVERIFY(std::strcmp(table.cell(i - 1).data(), table.cell(i).data()) < 0);
    for (const std::string &word : words) {
      // IsKeyword writes into the text it is given, and the elements of a set are constant, so it
      // gets a copy.
      std::string copy = word;
      QVERIFY2(app()->IsKeyword(copy.data()), word.c_str());
    }
  }

  // IsKeyword matches the whole word without regard to case and, on a match, turns the caller's
  // text into capitals in place. The column `after` holds the text expected afterwards: "@sum"
  // becomes "@SUM", while a word that is not found stays as it was.
  void keywordLookup_data() {
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("lower case") << QByteArray("@sum") << true << QByteArray("@SUM");
    QTest::newRow("mixed case") << QByteArray("EndSets") << true << QByteArray("ENDSETS");
    // This row and the next stand one letter on either side of @SUM: neither a beginning of a
    // keyword nor a keyword with something behind it may match.
    QTest::newRow("prefix of a keyword") << QByteArray("@SU") << false << QByteArray("@SU");
    QTest::newRow("keyword and more") << QByteArray("@SUMX") << false << QByteArray("@SUMX");
    // The first and the last word of the sorted order are the ends where a search by halves goes
    // wrong most easily.
    QTest::newRow("first in order") << QByteArray("@ABS") << true << QByteArray("@ABS");
    QTest::newRow("last in order") << QByteArray("title") << true << QByteArray("TITLE");
    QTest::newRow("longest") << QByteArray("@spcorrspearman") << true
                             << QByteArray("@SPCORRSPEARMAN");
    QTest::newRow("empty") << QByteArray("") << false << QByteArray("");
  }
  void keywordLookup() {
    QFETCH(QByteArray, word);
    QFETCH(bool, found);
    QFETCH(QByteArray, after);
    // The non-constant data() gives a writable buffer that belongs to `word`, so a change made by
    // IsKeyword is visible in the comparison below.
    QCOMPARE(app()->IsKeyword(word.data()), found);
    QCOMPARE(word, after);
  }

  // `available` is the largest single block the allocator hands out and `ceiling` the memory the
  // machine has; `lowest` and `highest` bound the grant. The bisection stops near the limit rather
  // than on it, hence ranges: 300,000,000 less 512,000 is 299,488,000, and 10,000 either way is
  // accepted.
  void workMemory_data() {
    QTest::addColumn<int64_t>("request");
    QTest::addColumn<int64_t>("available");
    QTest::addColumn<int64_t>("ceiling");
    QTest::addColumn<int64_t>("lowest");
    QTest::addColumn<int64_t>("highest");
    const int64_t big = INT64_MAX;
    // A request that succeeds at the first attempt is granted in full: 33,554,432 bytes asked and
    // given, with nothing held back for the headroom.
    QTest::newRow("whole request")
        << int64_t{33554432} << big << big << int64_t{33554432} << int64_t{33554432};
    // 1,000 MB asked, 300,000,000 bytes to be had: the bisection ends within 10,000 bytes of
    // the limit, and the grant keeps the program's 512,000 free.
    QTest::newRow("bisection") << int64_t{1048576000} << int64_t{300000000} << big
                               << int64_t{300000000 - 512000 - 10000}
                               << int64_t{300000000 - 512000 + 10000};
    // Every allocation "succeeds" (overcommit), but the machine has 300,000,000 bytes.
    QTest::newRow("overcommit capped")
        << int64_t{1048576000} << big << int64_t{300000000} << int64_t{300000000 - 512000 - 10000}
        << int64_t{300000000 - 512000 + 10000};
    // 100,000 shifted left by 20 is 104,857,600,000 bytes, and the grant lies near 2,999,488,000.
    // Neither fits in 32 bits, so a size that passes through an int anywhere on the way fails
    // here.
    QTest::newRow("far above 2 GiB")
        << (int64_t{100000} << 20) << int64_t{3000000000} << big
        << int64_t{3000000000 - 512000 - 10000} << int64_t{3000000000 - 512000 + 10000};
    // 500,000 bytes could be had, but that is less than the 512,000 to be kept free, so the grant
    // is 0 and not a negative number.
    QTest::newRow("below the headroom")
        << int64_t{1048576000} << int64_t{500000} << big << int64_t{0} << int64_t{0};
    QTest::newRow("no probe") << int64_t{1048576000} << int64_t{1000} << big << int64_t{0}
                              << int64_t{0};
  }
  void workMemory() {
    QFETCH(int64_t, request);
    QFETCH(int64_t, available);
    QFETCH(int64_t, ceiling);
    QFETCH(int64_t, lowest);
    QFETCH(int64_t, highest);
    void *address = nullptr;
    const int64_t granted = AllocateWorkMemory(request, &address, machineWith(available, ceiling));
    QVERIFY2(granted >= lowest && granted <= highest, qPrintable(QString::number(granted)));
    // The grant is a multiple of 8, so the work memory divides into whole 8-byte units.
    QCOMPARE(granted % 8, int64_t{0});
    // Address and size must agree: a null address goes with a grant of 0 and a valid one with a
    // grant above 0, so a caller may test either.
    QCOMPARE(address != nullptr, granted > 0);
  }

  // The rows close in on the tolerance from both sides. Next to 1.0 a distance of 1e-11 counts as
  // equal and one of 0.001 does not; next to zero, where a purely relative measure has nothing to
  // compare with, 1e-11 is still equal and 1e-9 is not.
  void realsDiffer_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("differ");
    QTest::newRow("rounding") << 1.0 << 1.00000000001 << false;
    QTest::newRow("a thousandth") << 1.0 << 1.001 << true;
    QTest::newRow("zeros") << 0.0 << 0.0 << false;
    QTest::newRow("tiny against zero") << 1e-11 << 0.0 << false;
    QTest::newRow("small against zero") << 1e-9 << 0.0 << true;
    QTest::newRow("opposite signs") << 1.0 << -1.0 << true;
    QTest::newRow("twice") << 4.0 << 2.0 << true;
    QTest::newRow("large equal") << 1e30 << 1e30 << false;
  }
  void realsDiffer() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, differ);
    QCOMPARE(RealsDiffer(&a, &b), differ);
  }

  // The parser has three outcomes: a number, the word for no value (result 0 with `none` set) and
  // an error (result -1 with `error` set). Negative numbers are valid input, so the result alone
  // does not tell an error; the flags do.
  void parseIntText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("none");
    QTest::addColumn<bool>("error");
    QTest::newRow("number") << "42" << 42 << false << false;
    QTest::newRow("negative") << "-17" << -17 << false << false;
    QTest::newRow("plus and blanks") << "  +8" << 8 << false << false;
    // The word may be shortened to N or NON, in small or capital letters and with blanks around
    // it, but it must not go on: NONES is an error.
    QTest::newRow("none word with blanks") << "  none " << 0 << true << false;
    QTest::newRow("N") << "n" << 0 << true << false;
    QTest::newRow("NON") << "Non" << 0 << true << false;
    QTest::newRow("number and letter") << "12a" << -1 << false << true;
    QTest::newRow("letters") << "abc" << -1 << false << true;
    // 99999999999 is above the largest int, 2147483647, and must be refused instead of wrapping
    // round to some other number.
    QTest::newRow("beyond int") << "99999999999" << -1 << false << true;
    QTest::newRow("NONE and more") << "NONES" << -1 << false << true;
  }
  void parseIntText() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, none);
    QFETCH(bool, error);
    // Both flags start as true, so the test also proves that the parser clears them and does not
    // only set them.
    bool gotNone = true;
    bool gotError = true;
    QCOMPARE(ParseIntText(text, &gotNone, &gotError), value);
    QCOMPARE(gotNone, none);
    QCOMPARE(gotError, error);
  }

  // The outcomes are those of parseIntText. In addition the size is limited to 1e200 in both
  // directions, with the limit itself allowed: 1e200 passes, 1e201 and -1e201 are errors.
  void parseRealText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("none");
    QTest::addColumn<bool>("error");
    QTest::newRow("decimal") << "2.5" << 2.5 << false << false;
    QTest::newRow("exponent") << " -1e-7" << -1e-7 << false << false;
    QTest::newRow("at the limit") << "1e200" << 1e200 << false << false;
    QTest::newRow("above the limit") << "1e201" << -1.0 << false << true;
    QTest::newRow("below the limit") << "-1e201" << -1.0 << false << true;
    QTest::newRow("decimal comma") << "2,5" << -1.0 << false << true;
    // The C library's strtod reads "nan" as a number, so the parser has to turn it away itself; a
    // NaN would also slip through simple comparisons with limits, since these are false for it.
    QTest::newRow("not a number") << "nan" << -1.0 << false << true;
    QTest::newRow("none") << "NONE" << 0.0 << true << false;
  }
  void parseRealText() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, none);
    QFETCH(bool, error);
    bool gotNone = true;
    bool gotError = true;
    QCOMPARE(ParseRealText(text, &gotNone, &gotError), value);
    QCOMPARE(gotNone, none);
    QCOMPARE(gotError, error);
  }

  // Only a dot in the last part of the path begins an extension. The folders "run.2" and "w.d"
  // hold dots so that a search over the whole path would cut in the wrong place.
  void fileNames() {
    QCOMPARE(GetBaseName(QStringLiteral("/w/run.2/transport.tpo")), QStringLiteral("transport"));
    QCOMPARE(GetExtensionLower(QStringLiteral("/w/X.MPS")), QStringLiteral("mps"));
    QCOMPARE(GetExtensionLower(QStringLiteral("/w.d/model")), QString());
    QString path = QStringLiteral("/w/run.2/transport.qx4");
    SetTextModelExtension(&path);
    QCOMPARE(path, QStringLiteral("/w/run.2/transport.tpo"));
    path = QStringLiteral("/w/run.2/transport");
    // The new extension is passed with its dot. A path without an extension gets it appended:
    // "transport" becomes "transport.tdt" and the folder "run.2" stays whole.
    ReplaceExtension(&path, QStringLiteral(".tdt"));
    QCOMPARE(path, QStringLiteral("/w/run.2/transport.tdt"));
    // Carriage returns and line feeds count as blank like spaces, so a text of empty lines has no
    // content.
    QVERIFY(HasNonBlank(QStringLiteral(" \r\n x")));
    QVERIFY(!HasNonBlank(QStringLiteral(" \r\n ")));
  }

  // The numbers are the document kinds that the filter builders take as well: 11 puts *.tpo first
  // in BuildOpenFilter, and 16 gives *.ztx in BuildSaveFilter. An extension without a kind gives
  // 0, the same as no extension; *.mps is one of these although the Open dialog lists it.
  void documentKindFromPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow("rich") << "a.qx4" << 1;
    QTest::newRow("rich upper case") << "/w/A.QX4" << 1;
    QTest::newRow("text") << "a.tpo" << 11;
    QTest::newRow("tpx") << "a.tpx" << 2;
    QTest::newRow("data") << "a.tdt" << 9;
    QTest::newRow("script") << "a.tsx" << 10;
    QTest::newRow("row syntax") << "a.ztx" << 16;
    QTest::newRow("no extension") << "/w.x/model" << 0;
    QTest::newRow("other") << "a.mps" << 0;
  }
  void documentKindFromPath() {
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(DocumentKindFromPath(path), kind);
  }

  void compoundFileNeedsTheWholeSignature() {
    QTemporaryDir folder;
    // QVERIFY leaves the function it stands in with a plain return, which is why the lambda gives
    // no value back.
    auto write = [&](const char *name, const QByteArray &bytes) {
      QFile file(folder.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    };
    // The 8 bytes of the signature and 504 zeros make a file of 512 bytes. The length is given
    // because the bytes are data, not text.
    write("compound.qx4", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, 0));
    // A UTF-8 text whose first letter is Cyrillic starts with the byte D0 too.
    write("cyrillic.tpo", QStringLiteral("Модель: MIN = X;").toUtf8());
    QVERIFY(IsCompoundFile(folder.filePath(QStringLiteral("compound.qx4"))));
    QVERIFY(!IsCompoundFile(folder.filePath(QStringLiteral("cyrillic.tpo"))));
    // A file that cannot be opened is answered with false, the same as a file of another type, so
    // the caller needs no check beforehand.
    QVERIFY(!IsCompoundFile(folder.filePath(QStringLiteral("missing.qx4"))));
    QVERIFY(FileExists(folder.filePath(QStringLiteral("cyrillic.tpo"))));
    QVERIFY(!FileExists(folder.filePath(QStringLiteral("missing.qx4"))));
    QVERIFY(!FileExists(QString()));
  }

  // A filter string is a chain of pairs, description and pattern, separated by bars and closed by
  // two. The kind in the first argument moves to the front. In these two calls the second argument
  // -1 leaves nothing out, giving nine filters, and 5 leaves out MPS, giving eight.
  void filterStrings() {
    QCOMPARE(BuildOpenFilter(11, -1),
             QStringLiteral("Tarpo Text Models (*.tpo)|*.tpo|Tarpo Models (*.qx4)|*.qx4|"
                            "Tarpo Data (*.tdt)|*.tdt|Tarpo Script (*.tsx)|*.tsx|"
                            "Tarpo Report (*.qxr)|*.qxr|MPS Models (*.mps)|*.mps|"
                            "Zunka Models (*.ztx)|*.ztx|MPI Models (*.mpi)|*.mpi|"
                            "All Files (*.*)|*.*||"));
    QCOMPARE(BuildOpenFilter(1, 5),
             QStringLiteral("Tarpo Models (*.qx4)|*.qx4|Tarpo Text Models (*.tpo)|*.tpo|"
                            "Tarpo Data (*.tdt)|*.tdt|Tarpo Script (*.tsx)|*.tsx|"
                            "Tarpo Report (*.qxr)|*.qxr|Zunka Models (*.ztx)|*.ztx|"
                            "MPI Models (*.mpi)|*.mpi|All Files (*.*)|*.*||"));
    QCOMPARE(BuildSaveFilter(4),
             QStringLiteral("Tarpo Report (*.qxr)|*.qxr|All Files (*.*)|*.*||"));
    // Kinds 1 and 11 are two forms of a model, so each offers the other as its second choice. A
    // report or a row-syntax model can only be saved as itself or under a free name.
    QCOMPARE(BuildSaveFilter(1), QStringLiteral("Tarpo Models (*.qx4)|*.qx4|Tarpo Text Models "
                                                "(*.tpo)|*.tpo|All Files (*.*)|*.*||"));
    QCOMPARE(BuildSaveFilter(11), QStringLiteral("Tarpo Text Models (*.tpo)|*.tpo|Tarpo Models "
                                                 "(*.qx4)|*.qx4|All Files (*.*)|*.*||"));
    QCOMPARE(BuildSaveFilter(16),
             QStringLiteral("Zunka Models (*.ztx)|*.ztx|All Files (*.*)|*.*||"));
    // Qt wants a list of descriptions with the pattern in parentheses. The descriptions already
    // contain it, so the separate patterns and the closing bars are dropped.
    QCOMPARE(qtNameFilters(BuildSaveFilter(4)), QStringList({QStringLiteral("Tarpo Report (*.qxr)"),
                                                             QStringLiteral("All Files (*.*)")}));
  }

  // The columns after the arguments are what the parser must have sorted out: the values of -o, -l
  // and -t, and in `others` whatever is none of these, in its original order.
  void switches_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("take");
    QTest::addColumn<QStringList>("others");
    const QString longPath = QStringLiteral("/w/") + QString(300, u'm') + QStringLiteral(".tpo");
    QTest::newRow("three switches")
        << QStringList{"-O/w/transport.tpo", "-l/w/run.log", "-t/w/go.tsx"} << "/w/transport.tpo"
        << "/w/run.log"
        << "/w/go.tsx" << QStringList{};
    QTest::newRow("upper case letters") << QStringList{"-L/w/a.log", "-T/w/b.tsx"} << ""
                                        << "/w/a.log"
                                        << "/w/b.tsx" << QStringList{};
    // A value keeps its whole length: a cut one would open another file.
    QTest::newRow("300-character path") << QStringList{"-o" + longPath} << longPath << ""
                                        << "" << QStringList{};
    // Blanks between the dash and the letter and before the value are skipped, and a quote left at
    // the end is removed. The blank inside "my model.tpo" belongs to the name and stays.
    QTest::newRow("blanks and a closing quote")
        << QStringList{"- o  /w/my model.tpo\""} << "/w/my model.tpo"
        << ""
        << "" << QStringList{};
    QTest::newRow("later value replaces") << QStringList{"-o/w/a.tpo", "-o/w/b.tpo"} << "/w/b.tpo"
                                          << ""
                                          << "" << QStringList{};
    QTest::newRow("other switches passed on") << QStringList{"-Embedding", "-x", "model.qx4"} << ""
                                              << ""
                                              << "" << QStringList{"-Embedding", "-x", "model.qx4"};
    // "/" starts every absolute path here, so it introduces no switch.
    QTest::newRow("absolute path is a file") << QStringList{"/tmp/model.tpo"} << ""
                                             << ""
                                             << "" << QStringList{"/tmp/model.tpo"};
    QTest::newRow("lone dash") << QStringList{"-"} << ""
                               << ""
                               << "" << QStringList{"-"};
    // A letter alone takes the next argument, unless that is a switch itself.
    QTest::newRow("value in the next argument")
        << QStringList{"-o", "/w/a b.tpo", "-l", "-t", "go.tsx"} << "/w/a b.tpo"
        << ""
        << "go.tsx" << QStringList{};
  }
  // The first argument that is no switch and no switch's value is the file to open.
  void fileToOpen_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("bare name") << QStringList{"transport.tpo"} << "transport.tpo";
    // -x is unknown and takes no value, -o uses up a.tpo, so b.tpo is the first argument left
    // over; c.tpo changes nothing.
    QTest::newRow("after switches")
        << QStringList{"-x", "-o", "a.tpo", "b.tpo", "c.tpo"} << "b.tpo";
    QTest::newRow("switch values only") << QStringList{"-o", "a.tpo", "-ta.tsx"} << "";
  }
  void fileToOpen() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    CXCommandLineInfo info;
    info.Parse(arguments);
    QCOMPARE(info.fileToOpen(), file);
  }
  void switches() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, model);
    QFETCH(QString, log);
    QFETCH(QString, take);
    QFETCH(QStringList, others);
    CXCommandLineInfo info;
    info.Parse(arguments);
    QCOMPARE(info.modelFile(), model);
    QCOMPARE(info.logFile(), log);
    QCOMPARE(info.takeFile(), take);
    QCOMPARE(info.otherArguments(), others);
  }

  void optionRecordResetAndSendRestoresDefaults() {
    // A record made without an engine is empty: it has no parameters, and reading one gives 0
    // instead of reaching outside the table.
    CTARPOTolerances empty;
    QCOMPARE(empty.count(), 0);
    QCOMPARE(empty.integer(CTARPOTolerances::kMxmemb), 0);

    EngineState fresh;
    QVERIFY(fresh.start(HOSTCALLBACKS{}));
    // The reference comes from an engine that is never changed, so the comparisons do not depend
    // on what the record under test believes the defaults to be.
    const ParameterTable defaults(fresh.state());
    EngineState engine;
    QVERIFY(engine.start(HOSTCALLBACKS{}));
    CTARPOTolerances record(engine.state());
    QCOMPARE(record.count(), 120);
    QCOMPARE(record.kind(CTARPOTolerances::kMxmemb), CTARPOTolerances::kIntegerKind);
    QCOMPARE(record.integer(CTARPOTolerances::kMxmemb), 32);
    QCOMPARE(record.integer(CTARPOTolerances::kStawin), 1);
    QCOMPARE(record.upperInteger(CTARPOTolerances::kFilfmt), 2);
    // Five parameters changed within their limits: two reals, three integers.
    int reals = 0;
    int ints = 0;
    // The parameters are numbered from 1 to count(). Which of them have room below their upper
    // limit is found by looking, so the test does not depend on particular numbers; the loop ends
    // as soon as five have been changed.
    for (int k = 1; k <= record.count() && reals + ints < 5; ++k) {
      // An upper limit of -1 means none.
      const double realUpper = record.upperReal(k) == -1.0 ? 1e300 : record.upperReal(k);
      const int intUpper = record.upperInteger(k) == -1 ? INT_MAX : record.upperInteger(k);
      // The new value, twice the old plus 1, must stay below the upper limit. A real of 0.5
      // becomes 2.0, and 0 becomes 1, where doubling alone would change nothing.
      if (record.kind(k) == CTARPOTolerances::kRealKind && reals < 2 &&
          realUpper > record.real(k) * 2 + 1) {
        record.setReal(k, record.real(k) * 2 + 1);
        ++reals;
      } else if (record.kind(k) == CTARPOTolerances::kIntegerKind && ints < 3 &&
                 intUpper > record.integer(k) + 1) {
        // One more than the present value is the smallest change, and the check above has made
        // sure it stays below the limit: 32 would become 33.
        record.setInteger(k, record.integer(k) + 1);
        ++ints;
      }
    }
    QCOMPARE(reals + ints, 5);
    // Until here the changes exist in the record only; the engine still works with its old values.
    record.SendToEngine(engine.state());
    QVERIFY(!(ParameterTable(engine.state()) == defaults));
    // A second record is read from the changed engine, so its reset has to take the defaults from
    // the parameter table and not from values the first record kept.
    CTARPOTolerances again(engine.state());
    again.ResetToDefaults();
    QVERIFY(!(ParameterTable(engine.state()) == defaults));  // nothing sent yet
    again.SendToEngine(engine.state());
    QVERIFY(ParameterTable(engine.state()) == defaults);
    // The caller owns the record that Create returns; the unique_ptr deletes it.
    std::unique_ptr<CTARPOTolerances> created(CTARPOTolerances::Create(engine.state()));
    QCOMPARE(created->integer(CTARPOTolerances::kMxmemb), 32);
  }

  void engineSettingsSeenThroughLinks() {
    // This is the shared engine. Output counts as diverted when its unit differs from the
    // screen's, and the unit is set back at the end because later tests use the same state.
    TPOTYPE *state = app()->engine().state();
    QVERIFY(!IsOutputDiverted(nullptr, state));
    state->OUTUNIT = state->SCRUNIT + 7;
    QVERIFY(IsOutputDiverted(nullptr, state));
    state->OUTUNIT = state->SCRUNIT;
  }

  void nameListsOfTheCompiledModel() {
    // The braces set every callback to null, so the input loop is the only host function the
    // engine is given.
    HOSTCALLBACKS host{};
    host.EVENTLOOP = feedLine;
    EngineState engine;
    QVERIFY(engine.start(host));
    // The work memory belongs to the test, not to the engine. Its length is passed as 4 for each
    // of the 200,000 elements, 800,000 in all.
    std::vector<WORKAREA> memory(200000);
    engine.attachWorkMemory(memory.data(), int64_t{4} * 200000);
    // Paired with DELETEZUNKA below, which must run after the last list is filled, since the lists
    // read the model from this engine.
    CREATEZUNKA(engine.state());
    // The model has names of three sorts, so that each list can be seen to take its own: X and Y
    // are plain variables, A and B attributes of the set S, and COST, BOTH and LIMIT rows.
    runCommands(engine, {"MODEL:", "SETS:", "S /1..2/: A, B;", "ENDSETS", "[COST] MIN = X + 2 * Y;",
                         "[BOTH] X + Y >= 2;", "[LIMIT] X <= 5;", "END", "GEN"});
    QComboBox scalars;
    FillScalarNameList(&scalars, engine.work(), engine.state(), false);
    // X and Y occur in more than one row but are listed once each, and the attributes A and B do
    // not appear among them.
    QCOMPARE(comboItems(scalars), QStringList({"X", "Y"}));
    QComboBox attributes;
    FillAttributeNameList(&attributes, engine.work(), engine.state());
    QCOMPARE(comboItems(attributes), QStringList({"A", "B"}));
    QComboBox rows;
    // Three rows have names, but the box holds two, so LIMIT is the one left out.
    rows.setMaxCount(2);  // the list stops where the box has no room
    FillRowNameList(&rows, engine.work(), engine.state());
    QCOMPARE(comboItems(rows), QStringList({"COST", "BOTH"}));
    DELETEZUNKA(engine.state());
    // The other tests' engines run without a host again.
    SETHOSTCALLBACKS(nullptr);
  }

  // The count runs 2, 1, 0 and then stays at 0 on the third decrease. If it went to -1, the next
  // increase would bring it to 0 and the engine would look idle while it works. The last call
  // takes back the increase before it, so later tests find the engine idle.
  void busyCountNeverBelowZero() {
    app()->m_busyCount = 2;
    app()->ChangeBusyCount(false);
    QCOMPARE(app()->m_busyCount, 1);
    QVERIFY(!app()->IsEngineIdle());
    app()->ChangeBusyCount(false);
    app()->ChangeBusyCount(false);
    QCOMPARE(app()->m_busyCount, 0);
    QVERIFY(app()->IsEngineIdle());
    app()->ChangeBusyCount(true);
    QVERIFY(!app()->IsEngineIdle());
    app()->ChangeBusyCount(false);
  }

  void idleHookRunsAfterActivityOnly() {
    QLineEdit edit;
    edit.show();
    activate(&edit);
    // Showing and activating the field are activity themselves. The loop lets the idle call they
    // cause pass before the spy begins to count.
    runEventLoop();
    QSignalSpy idle(app(), &CTARPOApp::idle);
    // Repaints alone are no activity.
    edit.update();
    runEventLoop();
    QCOMPARE(idle.count(), 0);
    QTest::keyClick(&edit, Qt::Key_A);
    runEventLoop();
    // The key click sends several events, but the signal comes once, when the queue has run empty,
    // and not once for each event.
    QCOMPARE(idle.count(), 1);
    // A mouse move that repeats the previous one is no activity either.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The result of the first move does not matter: the call only makes its position the previous
    // one, with which the second move is compared.
    app()->IsIdleMessage(&move);
    QVERIFY(!app()->IsIdleMessage(&move));
    QPaintEvent paint(QRect(0, 0, 1, 1));
    QVERIFY(!app()->IsIdleMessage(&paint));
  }

  void splashClosesOnKeyAndSwallowsIt() {
    QWidget splash;
    splash.show();
    QLineEdit edit;
    edit.show();
    activate(&edit);
    // From here the application's event filter watches for input on behalf of the splash window,
    // although the key goes to the line edit.
    app()->setSplashWindow(&splash);
    // The first key closes the splash and goes no further, so the field stays empty; the second
    // key, with the splash gone, arrives as "y".
    QTest::keyClick(&edit, Qt::Key_X);
    QVERIFY(!splash.isVisible());
    QCOMPARE(edit.text(), QString());
    QTest::keyClick(&edit, Qt::Key_Y);
    QCOMPARE(edit.text(), QStringLiteral("y"));
  }

  void startUpTrace() {
    QTemporaryDir folder;
    // The variable names the folder in which the trace looks for its switch file and writes its
    // log. StartTrace reads the conditions anew, so it is called again after each change of them.
    qputenv("TARPO_TRACE_DIR", folder.path().toLocal8Bit());
    const QString log = folder.filePath(QStringLiteral("Tarpo.log"));
    app()->StartTrace();
    app()->TraceStep(100);
    QVERIFY(!QFile::exists(log));  // no TARPO.TRC: no trace
    // An empty file is enough: its presence switches the trace on. The temporary QFile closes it
    // at the end of the statement.
    QFile(folder.filePath(QStringLiteral("TARPO.TRC"))).open(QIODevice::WriteOnly);
    app()->StartTrace();
    for (int step : {100, 130, 140}) app()->TraceStep(step);
    // A new step 100 starts the list over: after 100, 130, 140, 100 and 250 the log must hold 100
    // and 250 only.
    app()->TraceStep(100);
    app()->TraceStep(250);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("100\n250\n"));
    // Without the variable and with a new StartTrace, the steps of later tests no longer go to the
    // folder that is deleted when this test ends.
    qunsetenv("TARPO_TRACE_DIR");
    app()->StartTrace();
  }

  // A missing page shows a note in the help window, never a box.
  void helpShowsOurPageAndMissingOnesQuietly() {
    HelpService help(QStringLiteral(TARPO_HELP_SOURCE_DIR));
    QSignalSpy missing(&help, &HelpService::topicMissing);
    // A missing page is reported in three ways at once: the return value false, the signal with
    // the topic number, and the note in the window, which opens all the same.
    QVERIFY(!help.showTopic(99));
    QCOMPARE(missing.count(), 1);
    QCOMPARE(missing.first().first().toInt(), 99);
    QVERIFY(help.window() && help.window()->isVisible());
    QVERIFY2(help.window()->toPlainText().contains(QStringLiteral("no help page for topic 99")),
             qPrintable(help.window()->toPlainText()));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(help.showTopic(1756));
    QVERIFY(help.window()->isVisible());
    // The page's file name is the topic number itself, so topic 1756 is read from 1756.html.
    QCOMPARE(help.window()->source().fileName(), QStringLiteral("1756.html"));
    QVERIFY(help.window()->toPlainText().contains(QStringLiteral("No current model")));
  }

  void libraryCheck() {
    // Without an argument the program's own list of libraries is loaded; the second call below
    // passes a list in which the last name does not exist.
    QVERIFY(app()->PreloadLibraries());
    app()->UnloadLibraries();
    // The handler must be set up before the call that opens the box, because that call does not
    // return while the box is open. It returns an empty string when the box was as expected and
    // otherwise the text found, which the comparison with `*box` then prints.
    auto box = whenModal<QMessageBox>([](QMessageBox *m) {
      if (m->text() != QStringLiteral("Unable to load: libnot_there_64.so")) return m->text();
      QTest::keyClick(m, Qt::Key_Return);
      return QString();
    });
    QVERIFY(!app()->PreloadLibraries(
        {QStringLiteral("libTarpf64_12.so"), QStringLiteral("libnot_there_64.so")}));
    QCOMPARE(*box, QString());
    app()->UnloadLibraries();
  }

  void initErrorBox() {
    auto box = whenModal<QMessageBox>([](QMessageBox *m) {
      const QString expected = QStringLiteral(
          "Unable to initialize the Tarpo application (6). Please contact ZUNKA Systems technical "
          "support.");
      if (m->text() != expected) return m->text();
      // The box has to close on Escape as well as on Return, which the library box above uses.
      QTest::keyClick(m, Qt::Key_Escape);
      return QString();
    });
    app()->ShowInitError(6);
    QCOMPARE(*box, QString());
  }

  void messageBoxesOfTheHelpers() {
    auto yes = whenModal<QMessageBox>([](QMessageBox *m) {
      if (m->text() != QStringLiteral("Save the log?")) return m->text();
      QTest::keyClick(m, Qt::Key_Y, Qt::AltModifier);
      // The handler waits until the box has gone, so a letter that does not work as a shortcut is
      // reported by name instead of leaving a box open without a reason.
      return waitFor([m] { return !m->isVisible(); }) ? QString() : QStringLiteral("Alt+Y");
    });
    QVERIFY(AskYesNo(nullptr, QStringLiteral("Save the log?")));
    QCOMPARE(*yes, QString());
    auto no = whenModal<QMessageBox>([](QMessageBox *m) {
      QTest::keyClick(m, Qt::Key_N, Qt::AltModifier);
      return waitFor([m] { return !m->isVisible(); }) ? QString() : QStringLiteral("Alt+N");
    });
    QVERIFY(!AskYesNo(nullptr, QStringLiteral("Save the log?")));
    QCOMPARE(*no, QString());
    auto error = whenModal<QMessageBox>([](QMessageBox *m) {
      if (m->windowTitle() != QStringLiteral("Error")) return m->windowTitle();
      if (m->icon() != QMessageBox::Information) return QStringLiteral("not the information icon");
      if (m->text() != QStringLiteral("No such file or directory")) return m->text();
      QTest::keyClick(m, Qt::Key_Return);
      return QString();
    });
    // ShowLastSystemError takes its text from errno, which almost any library call may change, so
    // it is set immediately before.
    errno = ENOENT;
    ShowLastSystemError(nullptr);
    QCOMPARE(*error, QString());
    QLineEdit field;
    SetFixedFont(&field);
    QVERIFY(QFontInfo(field.font()).fixedPitch());
  }

  void updateCheckAnswers() {
    std::vector<int> interactive;
    // The two answers part company at the exit request: both are stored in m_updateState, but only
    // -1 asks the program to end.
    for (int answer : {1, -1}) {
      // `answer` is captured by value because the last callback is used once more after the loop.
      // A wrong product name yields 99, which then fails the comparison with the expected state.
      app()->setUpdateCheck([&, answer](const char *product, const char *, int flag, int) {
        interactive.push_back(flag);
        return std::strcmp(product, "Tarpo64") == 0 ? answer : 99;
      });
      QSignalSpy exit(app(), &CTARPOApp::exitRequested);
      app()->OnAutoUpdate();
      QCOMPARE(app()->m_updateState, answer);
      QCOMPARE(exit.count(), answer == -1 ? 1 : 0);
    }
    // The callback with answer -1 is still installed. The flags it collected show the difference
    // between the calls: 1 from each OnAutoUpdate and 0 from the check that is not interactive.
    QCOMPARE(app()->CheckForUpdates(false), -1);
    QCOMPARE(interactive, std::vector<int>({1, 1, 0}));
  }

  void takeFilePushesTheFile() {
    EngineState &engine = app()->engine();
    // The depth is compared with what it was before, since the shared engine need not be at level
    // 0 when this test begins.
    const int32_t depth = engine.state()->TAKEDEPTH;
    // Cleared first, so that the check below can only succeed if TakeFile itself set it.
    app()->m_takePending = false;
    app()->TakeFile(QStringLiteral(TARPO_GUI_FIXTURE_DIR "/two_lines.tsx"));
    QVERIFY(app()->m_takePending);
    QCOMPARE(engine.state()->TAKEDEPTH, depth + 1);
  }

  // The program runs until its window closes: the trace, kept in a folder of its own, tells
  // when its start-up has finished, and the program is then ended from outside.
  void startUpWritesNothing() {
    QTemporaryDir home;
    QTemporaryDir work;
    // The trace writes a log, so it gets a third folder; in the home or working folder that log
    // would count as something the program had written.
    QTemporaryDir trace;
    QFile traceSwitch(trace.filePath(QStringLiteral("TARPO.TRC")));
    QVERIFY(traceSwitch.open(QIODevice::WriteOnly));
    traceSwitch.close();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Both XDG folders are placed inside the temporary home. A setting of the machine could
    // otherwise lead the program's files elsewhere, and the test would not see them.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("TARPO_TRACE_DIR"), trace.path());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(TARPO_GUI_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // The log does not exist at first, so a failed open just means not yet. Step 600 in the last
    // line marks the end of the start-up; the closing line feed makes sure the number is complete.
    const auto startUpDone = [&] {
      QFile log(trace.filePath(QStringLiteral("Tarpo.log")));
      return log.open(QIODevice::ReadOnly) && log.readAll().endsWith("600\n");
    };
    QVERIFY(waitFor(startUpDone, 60000));
    QCOMPARE(program.state(), QProcess::Running);
    // Killing the program gives it no chance to save anything on its way out, so the folders show
    // what the start-up alone has written.
    program.kill();
    QVERIFY(program.waitForFinished());
    // Hidden entries are asked for expressly, since settings usually go into names that begin with
    // a dot.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
  }

  // When the user picks another file type, the name takes over its extension, but only if it has
  // one already, stands without quotes and the pattern names an extension of three letters.
  // Otherwise it comes back unchanged.
  void fileNameFollowsTheType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("followed");
    QTest::newRow("text to data") << "model.tpo"
                                  << "*.tdt"
                                  << "model.tdt";
    QTest::newRow("folder kept") << "/w/run.2/model.tpo"
                                 << "*.tdt"
                                 << "/w/run.2/model.tdt";
    // Quotes around a name ask for exactly this name, so the chosen type must not alter it.
    QTest::newRow("quoted name") << "\"model.tpo\""
                                 << "*.tdt"
                                 << "\"model.tpo\"";
    QTest::newRow("all files") << "model.tpo"
                               << "*.*"
                               << "model.tpo";
    QTest::newRow("no extension") << "model"
                                  << "*.tdt"
                                  << "model";
    QTest::newRow("long extension") << "model.tpo"
                                    << "*.abcd"
                                    << "model.tpo";
    QTest::newRow("empty name") << ""
                                << "*.tdt"
                                << "";
  }
  void fileNameFollowsTheType() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(QString, followed);
    QCOMPARE(followedFileName(name, pattern), followed);
  }

  void saveDialogFollowsTypeAndKeepsFilterIndex() {
    QTemporaryDir folder;
    auto result = whenModal<CFileDialog2>([&](CFileDialog2 *dialog) {
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      if (!name) return QStringLiteral("no file name field");
      // Help asks for the dialog's topic; Save As has no page yet, so nothing opens.
      QSignalSpy missing(app()->help(), &HelpService::topicMissing);
      QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
      if (!waitFor([&] { return !missing.isEmpty(); }))
        return QStringLiteral("Alt+H asked no help");
      // 65536 + 57604 is 123140, the same number that RunFileDialog is given below, so the dialog
      // hands its own help id on to the service.
      if (missing.first().first().toInt() != 65536 + 57604) return QStringLiteral("wrong topic");
      name->setText(folder.filePath(QStringLiteral("model.tpo")));
      dialog->selectNameFilter(QStringLiteral("Tarpo Data (*.tdt)"));
      // The signal is sent by hand to stand for the user's choice in the list, and the dialog
      // answers it by changing model.tpo into model.tdt.
      emit dialog->filterSelected(QStringLiteral("Tarpo Data (*.tdt)"));
      if (!name->text().endsWith(QStringLiteral("model.tdt"))) return name->text();
      QTest::keyClick(name, Qt::Key_Return);
      return QString();
    });
    QString path;
    // The first argument chooses between saving (false) and opening (true).
    QCOMPARE(app()->RunFileDialog(false, &path, QStringLiteral("Save As..."), 65536 + 57604,
                                  QString(), 1, BuildOpenFilter(11, -1)),
             1);
    QCOMPARE(*result, QString());
    QCOMPARE(path, folder.filePath(QStringLiteral("model.tdt")));
    // The index counts from 1: in the filter string built for kind 11, Tarpo Data stands third,
    // behind the two model types.
    QCOMPARE(app()->m_lastFilterIndex, 3);
    // The help id is valid only while the dialog is open and is back at 0 afterwards.
    QCOMPARE(app()->m_dialogHelpId, 0);

    auto cancel = whenModal<CFileDialog2>([](CFileDialog2 *dialog) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return QString();
    });
    // The path starts with an old name to show that cancelling empties it. The return value is 1
    // in both cases, so the empty path is how a caller recognises a cancelled dialog.
    path = QStringLiteral("/w/old.tpo");
    QCOMPARE(app()->RunFileDialog(true, &path, QStringLiteral("File Open..."), 0, QString(), 1,
                                  BuildOpenFilter(11, -1)),
             1);
    QCOMPARE(*cancel, QString());
    QCOMPARE(path, QString());
  }

  void fileOpenListsTheNewDocumentKindFirst() {
    QTemporaryDir folder;
    const QString model = folder.filePath(QStringLiteral("transport.qx4"));
    QFile(model).open(QIODevice::WriteOnly);
    // FILFMT 0: new documents are text models, so their filter comes first.
    CTARPOTolerances options(app()->engine().state());
    // The format in force is kept and sent back at the end, because the engine and its options are
    // shared with the other tests.
    const int format = options.integer(CTARPOTolerances::kFilfmt);
    options.setInteger(CTARPOTolerances::kFilfmt, 0);
    options.SendToEngine(app()->engine().state());
    const QString expected = QStringLiteral("Tarpo Text Models (*.tpo)");
    // An earlier dialog may have left another index behind; 1 stands for the first filter.
    app()->m_lastFilterIndex = 1;
    auto result = whenModal<CFileDialog2>([&](CFileDialog2 *dialog) {
      if (dialog->windowTitle() != QStringLiteral("File Open...")) return dialog->windowTitle();
      if (dialog->nameFilters().value(0) != expected) return dialog->nameFilters().value(0);
      if (dialog->nameFilters().size() != 9) return QStringLiteral("not every filter listed");
      // Unlike the save test, which looks after the dialog has closed, this reads the id while it
      // is open: 65536 + 57601 is 123137.
      if (app()->m_dialogHelpId != 65536 + 57601) return QStringLiteral("help id not set");
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(model);
      QTest::keyClick(name, Qt::Key_Return);
      return QString();
    });
    // OnFileOpen does not open the document itself but asks for it by this signal, with the chosen
    // path as the argument.
    QSignalSpy open(app(), &CTARPOApp::openDocumentRequested);
    app()->OnFileOpen();
    QCOMPARE(*result, QString());
    QCOMPARE(open.count(), 1);
    QCOMPARE(open.first().first().toString(), model);
    options.setInteger(CTARPOTolerances::kFilfmt, format);
    options.SendToEngine(app()->engine().state());
  }

  void logDialogKeepsItsBoxes() {
    QTemporaryDir folder;
    // The two boxes start from different values, so a dialog that mixed them up would be noticed.
    // Alt+A then changes only the second one, and the first must come back as it went in.
    app()->m_echoToScreen = true;
    app()->m_appendLog = false;
    auto result = whenModal<CFileDialog2>([&](CFileDialog2 *dialog) {
      auto *echo = dialog->findChild<QCheckBox *>(QStringLiteral("echoToScreen"));
      auto *append = dialog->findChild<QCheckBox *>(QStringLiteral("appendOutput"));
      if (!echo || !append) return QStringLiteral("check boxes missing");
      if (!echo->isChecked() || append->isChecked()) return QStringLiteral("boxes not set");
      QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
      if (!waitFor([&] { return append->isChecked(); })) return QStringLiteral("Alt+A did nothing");
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(folder.filePath(QStringLiteral("run.log")));
      QTest::keyClick(name, Qt::Key_Return);
      return QString();
    });
    QString path;
    QVERIFY(app()->AskLogFile(&path));
    QCOMPARE(*result, QString());
    QCOMPARE(path, folder.filePath(QStringLiteral("run.log")));
    // The choice made in the dialog is kept in the application, where the next log dialog finds
    // it.
    QVERIFY(app()->m_appendLog);
    QVERIFY(app()->m_echoToScreen);
  }

  void mpsImportDialogKeepsTheFormat() {
    QTemporaryDir folder;
    // The extension is in capitals, so the test also covers a file name whose case differs from
    // the pattern *.mps.
    const QString model = folder.filePath(QStringLiteral("X.MPS"));
    QFile(model).open(QIODevice::WriteOnly);
    // Starting from the fixed format makes both directions visible: the dialog must show 1 as
    // Fixed, and after Alt+R the member must have become 0.
    app()->m_mpsFixedFormat = 1;
    auto result = whenModal<CFileDialog2>([&](CFileDialog2 *dialog) {
      auto *fixed = dialog->findChild<QRadioButton *>(QStringLiteral("fixedFormat"));
      auto *free = dialog->findChild<QRadioButton *>(QStringLiteral("freeFormat"));
      if (!fixed || !free) return QStringLiteral("format buttons missing");
      if (!fixed->isChecked()) return QStringLiteral("Fixed not preset");
      if (dialog->windowTitle() != QStringLiteral("Import MPS File..."))
        return dialog->windowTitle();
      QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
      if (!waitFor([&] { return free->isChecked(); })) return QStringLiteral("Alt+R did nothing");
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->setText(model);
      QTest::keyClick(name, Qt::Key_Return);
      return QString();
    });
    QString path;
    QVERIFY(app()->AskMpsImportFile(&path));
    QCOMPARE(*result, QString());
    QCOMPARE(path, model);
    QCOMPARE(app()->m_mpsFixedFormat, 0);
  }

  void activeChildView() {
    QMdiArea area;
    // Neither result is -1, so this start value shows that the function sets the kind even when no
    // child window is open.
    int kind = -1;
    QVERIFY(GetActiveChildView(&area, &kind) == nullptr);
    QCOMPARE(kind, 0);
    // A child window may hold a splitter with two editors. The view returned is then the first
    // pane, not the splitter, and the kind is 0.
    auto *splitter = new QSplitter;
    auto *editor = new QTextEdit;
    splitter->addWidget(editor);
    splitter->addWidget(new QTextEdit);
    area.addSubWindow(splitter)->show();
    area.show();
    area.setActiveSubWindow(area.subWindowList().first());
    QCOMPARE(GetActiveChildView(&area, &kind), editor);
    QCOMPARE(kind, 0);
    // A text view placed directly in its window, without a splitter, is told apart by the kind 1.
    auto *report = new QTextEdit;
    QMdiSubWindow *reportWindow = area.addSubWindow(report);
    reportWindow->show();
    area.setActiveSubWindow(reportWindow);
    QCOMPARE(GetActiveChildView(&area, &kind), report);
    QCOMPARE(kind, 1);
  }

  void childFramesClose() {
    QMdiArea area;
    auto *command = new CChildFrame;
    auto *text = new QTextEdit;
    command->setWidget(text);
    // A command window closes without asking although its text is modified, and it clears the mark
    // on the way, as the check after close() shows.
    command->setCommandWindow(true);
    text->setWindowModified(true);
    area.addSubWindow(command);
    auto *picture = new CChildFrameGraph;
    auto *view = new QWidget;
    // The frame reads the depth from a property of its view. Above 0 a drawing is in progress, and
    // closing then would destroy the view under the code that paints it, so close() is refused
    // until the depth is 0 again.
    view->setProperty("drawingDepth", 1);
    picture->setWidget(view);
    area.addSubWindow(picture);
    area.show();
    QVERIFY(command->close());
    QVERIFY(!text->isWindowModified());
    QVERIFY(!picture->close());
    view->setProperty("drawingDepth", 0);
    QVERIFY(picture->close());
    // A new graph has the size -1, which keeps "nothing in it yet" apart from a size of 0.
    QCOMPARE(CGraph().GetSize(), -1);
    QCOMPARE(CExportList().separator, QStringLiteral("->"));
  }
};

GUI_TEST_MAIN(ServicesTest)
#include "tst_gui_services.moc"
