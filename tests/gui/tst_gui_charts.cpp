// The chart object: the styles of its kinds with and without point labels, the copies its
// setters keep, the bars, points and slices it draws, and a chart printed to a page: its aspect
// kept, 90 % of the limiting side, centred.
#include <QClipboard>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstring>

#include "gui/chart_graph.h"
#include "tests/gui/harness/gui_test.h"

namespace {

// The solution values of VOLUME in the transport model, with the route names.
const double kVolumes[] = {2, 17, 1, 0, 13, 0, 0, 12, 0, 0, 21, 0};
const char *const kRoutes[] = {"WH1 C1", "WH1 C2", "WH1 C3", "WH1 C4", "WH2 C1", "WH2 C2",
                               "WH2 C3", "WH2 C4", "WH3 C1", "WH3 C2", "WH3 C3", "WH3 C4"};
constexpr int kRouteCount = 12;

void fillChart(CGraph &chart, int kind) {
  chart.m_nKind = kind;
  QVERIFY(chart.SetTitle("VOLUME"));
  QVERIFY(chart.SetPointLabels(kRouteCount, kRoutes));
  const char *const sets[] = {"VOLUME"};
  QVERIFY(chart.SetSeriesLabels(1, sets));
  QVERIFY(chart.SetData(kRouteCount, 1, kVolumes));
}

QImage rendered(const CGraph &chart, QSize size = QSize(480, 320)) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  chart.Render(&painter, image.rect());
  return image;
}

bool isSeriesColour(QRgb pixel) {
  return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) > 120;
}

// Runs of the first data set's colour along the row y.
int colourRuns(const QImage &image, int y) {
  int runs = 0;
  bool inside = false;
  for (int x = 0; x < image.width(); ++x) {
    const bool now = isSeriesColour(image.pixel(x, y));
    if (now && !inside) ++runs;
    inside = now;
  }
  return runs;
}

// Bounding box of the pixels that are not white.
QRect inkBox(const QImage &image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

}  // namespace

class ChartsTest : public QObject {
  Q_OBJECT

 private slots:
  void styles_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("labels");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("style");
    QTest::newRow("bar with labels") << 0 << true << 4 << 16392;
    QTest::newRow("bar without") << 0 << false << 4 << 16393;
    QTest::newRow("line with labels") << 1 << true << 13 << 8;
    QTest::newRow("line without") << 1 << false << 13 << 9;
    QTest::newRow("pie with labels") << 2 << true << 2 << 0;
    QTest::newRow("pie without") << 2 << false << 2 << 1;
    QTest::newRow("other kind draws bars") << 7 << true << 4 << 16392;
    QTest::newRow("negative kind draws bars") << -1 << false << 4 << 16393;
  }
  void styles() {
    QFETCH(int, kind);
    QFETCH(bool, labels);
    QFETCH(int, type);
    QFETCH(int, style);
    CGraph chart;
    chart.m_nKind = kind;
    QVERIFY(chart.SetPointLabels(labels ? kRouteCount : 0, kRoutes));
    QCOMPARE(chart.ChartStyle().type, type);
    QCOMPARE(chart.ChartStyle().style, style);
  }

  // The setters keep copies, so the caller may free its input; a count below 0 or a missing
  // array leaves the field empty with 0.
  void settersCopyTheirInput() {
    CGraph chart;
    QVERIFY(chart.serverOpen());
    QCOMPARE(chart.GetSize(), -1);
    char name[] = "WH1 C1";
    const char *labels[] = {name};
    double values[] = {2.5, 4.0};
    QCOMPARE(chart.SetPointLabels(1, labels), 1);
    QCOMPARE(chart.SetData(1, 2, values), 1);
    std::strcpy(name, "XXXXX");
    values[1] = -1.0;
    QCOMPARE(chart.pointLabels(), QStringList{QStringLiteral("WH1 C1")});
    QCOMPARE(chart.values(), (std::vector<double>{2.5, 4.0}));
    QCOMPARE(chart.GetSize(), 1);
    QCOMPARE(chart.SetPointLabels(-1, labels), 0);
    QVERIFY(chart.pointLabels().isEmpty());
    QCOMPARE(chart.SetSeriesLabels(2, nullptr), 0);
    QVERIFY(chart.seriesLabels().isEmpty());
    QCOMPARE(chart.SetData(3, 1, nullptr), 0);
    QVERIFY(chart.values().empty());
    QCOMPARE(chart.points(), 0);
    QCOMPARE(chart.GetSize(), -1);
    QCOMPARE(chart.SetData(0, 0, nullptr), 1);
  }

  // The bar chart has one bar a non-zero value (6 of the 12); the pie one slice a non-zero value,
  // each in a colour other than its neighbours'.
  void kindsDrawTheirMarks() {
    CGraph chart;
    fillChart(chart, CGraph::kBar);
    QImage image = rendered(chart);
    int most = 0;
    for (int y = 0; y < image.height(); ++y) most = std::max(most, colourRuns(image, y));
    QCOMPARE(most, 6);

    chart.m_nKind = CGraph::kPie;
    image = rendered(chart, QSize(320, 320));
    const QPoint centre = QRect(0, 40, 320, 280).center();
    QList<QRgb> colours;
    for (int degree = 0; degree < 360; ++degree) {
      const double angle = degree * M_PI / 180.0;
      const QRgb pixel = image.pixel(centre.x() + int(60 * std::cos(angle)),
                                     centre.y() - int(60 * std::sin(angle)));
      if (pixel != qRgb(0, 0, 0) && (colours.isEmpty() || colours.back() != pixel)) {
        colours.append(pixel);
      }
    }
    if (colours.size() > 1 && colours.front() == colours.back()) colours.removeLast();
    QCOMPARE(colours.size(), 6);
  }

  // A landscape page twice as wide as high and a square chart: the height limits, and the chart
  // is printed as a square of side 0.9 H centred on the page; the other way round the width.
  void printPlacement() {
    const QRectF square = CGraph::PrintPlacement(QSizeF(300, 300), QSizeF(1000, 500));
    QCOMPARE(square, QRectF((1000 - 450) / 2.0, 25, 450, 450));
    const QRectF tall = CGraph::PrintPlacement(QSizeF(300, 300), QSizeF(500, 1000));
    QCOMPARE(tall, QRectF(25, (1000 - 450) / 2.0, 450, 450));
    const QRectF equal = CGraph::PrintPlacement(QSizeF(200, 100), QSizeF(400, 200));
    QCOMPARE(equal, QRectF(20, 10, 360, 180));
    QVERIFY(CGraph::PrintPlacement(QSizeF(0, 10), QSizeF(400, 200)).isEmpty());
  }

  // The charts of VOLUME in their windows, printed to a landscape PDF page and onto a raster
  // page, where the drawn chart covers the placed square; Copy puts the picture on the
  // clipboard.
  void chartWindowsPrintAndCopy() {
    for (const auto &[kind, name] :
         {std::pair{0, "chart-bar"}, std::pair{1, "chart-line"}, std::pair{2, "chart-pie"}}) {
      QWidget view;
      view.resize(400, 400);
      CGraph chart;
      fillChart(chart, kind);
      QCOMPARE(chart.Print(&view), QRectF());
      QCOMPARE(chart.Draw(&view), 1);
      view.show();
      QCOMPARE(chart.chartWindow()->geometry(), view.rect());
      const ImageComparison shot = checkScreenshot(&view, QString::fromLatin1(name), kExact);
      QVERIFY2(shot.ok, qPrintable(shot.message));

      QImage page(800, 400, QImage::Format_RGB32);
      page.fill(Qt::white);
      QCOMPARE(chart.Print(&page), QRectF(220, 20, 360, 360));
      QCOMPARE(inkBox(page), QRect(220, 20, 360, 360));

      QTemporaryDir folder;
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(folder.filePath(QStringLiteral("chart.pdf")));
      printer.setPageOrientation(QPageLayout::Landscape);
      const QRectF placed = chart.Print(&printer);
      QCOMPARE(placed.height(), 0.9 * printer.height());
      QCOMPARE(placed.width(), placed.height());
      QCOMPARE(placed.center(), QPointF(printer.width() / 2.0, printer.height() / 2.0));
      QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);

      QVERIFY(chart.CopyToClipboard());
      QCOMPARE(QApplication::clipboard()->image().size(), QSize(400, 400));
      view.resize(300, 200);
      QVERIFY(waitFor([&] { return chart.chartWindow()->size() == QSize(300, 200); }));
    }
  }
};

GUI_TEST_MAIN(ChartsTest)
#include "tst_gui_charts.moc"
