// The report list and the grid report window: shortened cells end in "...", a shortened cell of
// a right-aligned column is drawn from the left, a selected row is highlighted out to the right
// edge and keeps its highlight without the focus only when the selection is always shown; the
// grid shows the engine's table with its number formats.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>

#include "gui/grid_report.h"
#include "gui/list_view_ex.h"
#include "tests/gui/harness/gui_test.h"

namespace {

// A window with a report list and a line edit that can take the focus away from it.
struct ListWindow {
  QWidget window;
  CListViewEx *list = new CListViewEx;
  QLineEdit *other = new QLineEdit;

  ListWindow() {
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(list);
    layout->addWidget(other);
    list->setColumnCount(2);
    list->headerItem()->setText(0, QStringLiteral("NAME"));
    list->headerItem()->setText(1, QStringLiteral("VALUE"));
    list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    list->header()->setStretchLastSection(false);
    list->header()->resizeSection(0, 80);
    list->header()->resizeSection(1, 90);
    list->setTextColor(Qt::black);
    list->setTextBackgroundColor(Qt::white);
    const QStringList rows[] = {
        {QStringLiteral("SHORT"), QStringLiteral("12")},
        {QStringLiteral("A_RATHER_LONG_NAME"), QStringLiteral("1234567890123456")}};
    for (const QStringList &row : rows) list->addTopLevelItem(new QTreeWidgetItem(row));
    window.resize(360, 160);
    window.show();
  }
  QImage viewport() const { return list->viewport()->grab().toImage(); }
  QRect cell(int row, int column) const {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return QRect(list->header()->sectionViewportPosition(column), rect.top(),
                 list->header()->sectionSize(column), rect.height());
  }
};

// The columns of the leftmost and rightmost dark pixel within `rect`; (-1, -1) when none.
QPair<int, int> inkColumns(const QImage &image, const QRect &rect) {
  int first = -1, last = -1;
  for (int x = rect.left(); x <= rect.right(); ++x) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      if (qGray(image.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

}  // namespace

class ReportViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void truncation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("extra");  // width beyond the text's own, before the margin
    QTest::addColumn<int>("margin");
    QTest::newRow("fits exactly") << QStringLiteral("VOLUME") << 0 << 12;
    QTest::newRow("one pixel short") << QStringLiteral("VOLUME") << -1 << 12;
    QTest::newRow("label margin") << QStringLiteral("WAREHOUSES") << -1 << 4;
    QTest::newRow("one character") << QStringLiteral("W") << -1 << 4;
    QTest::newRow("empty") << QString() << -100 << 12;
  }
  // A text that fits with its margin is kept; one that does not keeps its first characters (at
  // least one) and "..." such that they fit, when any do.
  void truncation() {
    QFETCH(QString, text);
    QFETCH(int, extra);
    QFETCH(int, margin);
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(text) + margin + extra;
    const QString shown = TruncateWithEllipsis(metrics, text, width, margin);
    if (extra >= 0 || text.isEmpty()) {
      QCOMPARE(shown, text);
      return;
    }
    QVERIFY(shown.endsWith(QStringLiteral("...")));
    const QString kept = shown.chopped(3);
    QVERIFY(!kept.isEmpty() && text.startsWith(kept));
    QVERIFY(kept.size() == 1 || metrics.horizontalAdvance(shown) + margin <= width);
    if (kept.size() > 1) {
      QVERIFY(metrics.horizontalAdvance(text.left(kept.size() + 1) + QStringLiteral("...")) +
                  margin >
              width);
    }
  }

  // A right-aligned column draws a text that fits against its right inset, and a shortened one
  // from its left inset.
  void shortenedRightAlignedCellIsDrawnLeftAligned() {
    ListWindow w;
    QVERIFY(activate(&w.window));
    w.other->setFocus();
    const QImage image = w.viewport();
    const QRect fits = w.cell(0, 1);
    const QRect shortened = w.cell(1, 1);
    const auto fitsInk = inkColumns(image, fits);
    const auto shortInk = inkColumns(image, shortened);
    QVERIFY(fitsInk.first > fits.center().x());
    QVERIFY(fitsInk.second <= fits.right() - CListViewEx::kCellInset);
    QVERIFY(fitsInk.second >= fits.right() - CListViewEx::kCellInset - 2);
    QVERIFY(shortInk.first >= shortened.left() + CListViewEx::kCellInset);
    QVERIFY(shortInk.first <= shortened.left() + CListViewEx::kCellInset + 2);
    QVERIFY(shortInk.second < shortened.right() - CListViewEx::kCellInset);
  }

  // The selected row is highlighted to the window's right edge while the list has the focus;
  // without it only when the selection is always shown. The screenshot shows the focused list.
  void highlightReachesTheRightEdgeAndFollowsTheFocus() {
    ListWindow w;
    QVERIFY(activate(&w.window));
    w.list->setFocus();
    QTest::keyClick(w.list, Qt::Key_Down);
    QTest::keyClick(w.list, Qt::Key_Down);
    QCOMPARE(w.list->currentIndex().row(), 1);
    const QColor highlight = w.list->palette().color(QPalette::Highlight);
    const int y = w.cell(1, 0).center().y();
    const int edge = w.list->viewport()->width() - 2;
    QVERIFY(w.cell(1, 1).right() < edge);
    QCOMPARE(QColor(w.viewport().pixel(edge, y)), highlight);
    QCOMPARE(QColor(w.viewport().pixel(edge, w.cell(0, 0).center().y())), QColor(Qt::white));
    const ImageComparison shot = checkScreenshot(&w.window, QStringLiteral("listview"), kExact);
    QVERIFY2(shot.ok, qPrintable(shot.message));

    w.other->setFocus();
    QVERIFY(waitFor([&] { return !w.list->hasFocus(); }));
    QCOMPARE(QColor(w.viewport().pixel(edge, y)), QColor(Qt::white));
    w.list->setShowSelectionAlways(true);
    QCOMPARE(QColor(w.viewport().pixel(edge, y)), highlight);
    w.list->setClientWidthSelection(false);
    QCOMPARE(QColor(w.viewport().pixel(edge, y)), QColor(Qt::white));
    QCOMPARE(QColor(w.viewport().pixel(w.cell(1, 1).right() - 1, y)), highlight);
  }

  // The engine's table: headings by their starts, number cells by their one-based index into the
  // numbers ("%20.8G" in column 0, "%.8G" elsewhere, a negative zero as 0), text cells by the
  // start of their text; an index outside the table shows nothing.
  void gridShowsTheEngineTable() {
    const char headers[] = "VARIABLE\0PRIMAL\0DUAL";
    const int32_t starts[] = {1, 10, 17};
    const char texts[] = "VOLUME(WH1,C1)\0VOLUME(WH1,C2)";
    const double numbers[] = {2.0, -0.0, 1.0 / 3.0, 17.0};
    const int32_t kinds[] = {0, 1, 1, 0, 1, 1, 1, 1, 1};
    const int32_t indices[] = {1, 1, 2, 16, 3, 99, 2, 4, 1};
    CRowListDoc document;
    CRowListView view(&document);
    document.setTitle(QStringLiteral("VOLUME"));
    QCOMPARE(document.windowTitle(), QStringLiteral("Grid Report - VOLUME"));
    QVERIFY(document.LoadTable(
        {3, 3, headers, starts, kinds, indices, texts, numbers, int32_t(sizeof texts), 4}));
    QCOMPARE(view.topLevelItemCount(), 3);
    QCOMPARE(view.headerItem()->text(1), QStringLiteral("PRIMAL"));
    QCOMPARE(view.headerItem()->text(2), QStringLiteral("DUAL"));
    QCOMPARE(view.headerItem()->textAlignment(2) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(view.header()->sectionSize(0), CRowListView::kColumnWidth);
    const QStringList expected[] = {
        {QStringLiteral("VOLUME(WH1,C1)"), QStringLiteral("2"), QStringLiteral("0")},
        {QStringLiteral("VOLUME(WH1,C2)"), QStringLiteral("0.33333333"), QString()},
        {QStringLiteral("                   0"), QStringLiteral("17"), QStringLiteral("2")}};
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) QCOMPARE(view.topLevelItem(j)->text(k), expected[j][k]);
    }
    QCOMPARE(document.cellText(2, 0).size(), 20);

    QVERIFY(document.LoadTable({0, 1, "ROW", starts, nullptr, nullptr, nullptr, nullptr, 0, 0}));
    QCOMPARE(view.topLevelItemCount(), 0);
    QCOMPARE(view.columnCount(), 1);
    QCOMPARE(view.headerItem()->text(0), QStringLiteral("ROW"));
    document.setTitle(QString());
    QCOMPARE(document.windowTitle(), QStringLiteral("Grid Report"));
  }
};

GUI_TEST_MAIN(ReportViewsTest)
#include "tst_gui_report_views.moc"
