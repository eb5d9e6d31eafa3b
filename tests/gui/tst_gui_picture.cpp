// The matrix picture window: its layout on an in-memory raster (cells per pixel, the mixed colour
// of entries that share a pixel, "Window too small!"), zooming by the menu and by a rubber band,
// the scroll bars' scaling, and the transport model's picture against the engine's PICTURE text
// cell by cell.
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "gui/app_start.h"
#include "gui/child_frames.h"
#include "gui/engine_host.h"
#include "gui/main_frame.h"
#include "gui/picture_window.h"
#include "gui/script_automation.h"
#include "gui/splash_window.h"
#include "gui/text_document.h"
#include "gui/text_view.h"
#include "tarpf.h"
#include "tests/gui/harness/gui_test.h"

namespace {

CTARPOApp *app() {
  return CTARPOApp::instance();
}

// An R x C model whose column j holds the given (row, value) entries; nonlinear rows negative.
PictureMatrix model(int rows, int columns,
                    const QList<QList<std::pair<int, double>>> &entries = {}) {
  PictureMatrix m;
  m.rows = rows;
  m.columns = columns;
  m.columnStarts.push_back(1);
  for (int j = 0; j < columns; ++j) {
    if (j < entries.size()) {
      for (const auto &[row, value] : entries[j]) {
        m.entryRows.push_back(row);
        m.values.push_back(value);
      }
    }
    m.columnStarts.push_back(int32_t(m.entryRows.size()) + 1);
  }
  for (int i = 1; i <= rows; ++i) m.rowNames.append(QStringLiteral("R%1").arg(i));
  for (int j = 1; j <= columns; ++j) m.columnNames.append(QStringLiteral("X%1").arg(j));
  return m;
}

QPoint pictureCentre(const CGraphicView &view) {
  const PictureLayout l = view.Layout(view.size());
  return QPoint((l.left + l.right) / 2, (l.top + l.bottom) / 2);
}

}  // namespace

class PictureTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    CSplashWnd::setPictureSource([] { return QPixmap(); });
  }

  // 1,000 rows in 400 pixels: no row has a pixel of its own, V = 1000 / (400 - 28) + 1 rows share
  // one; a positive and a negative entry on one pixel are magenta, a nonlinear one makes it
  // black whatever else falls there.
  void rowsSharePixelsAndMixTheirColours() {
    CGraphicView view;
    view.setMatrix(model(1000, 2, {{{1, 1.0}, {2, -1.0}}, {{1, 1.0}, {-2, 3.0}, {3, -1.0}}}));
    const PictureLayout l = view.Layout(QSize(400, 400));
    QCOMPARE(l.cellHeight, 0);
    QCOMPARE(l.rowsPerPixel, 1000 / (400 - 0 - 28) + 1);
    const QImage image = view.Render(QSize(400, 400));
    const int y = l.top + 1;
    QCOMPARE(image.pixel(l.left + 1 + l.cellWidth / 2, y), qRgb(255, 0, 255));
    QCOMPARE(image.pixel(l.left + 1 + l.cellWidth + l.cellWidth / 2, y), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(l.left + 1 + l.cellWidth / 2, y + 2), qRgb(255, 255, 255));
  }

  // Zooming in on a 10 x 10 view shows 4 x 4, zooming out 16 x 16 (within the model); View All
  // shows everything again. A rubber band drawn from right to left zooms like one from left to
  // right.
  void zoomByMenuAndBand() {
    CGraphicView view;
    view.resize(400, 400);
    view.setMatrix(model(20, 20));
    view.setVisible(6, 15, 6, 15);
    QPoint centre = pictureCentre(view);
    view.ZoomIn(centre);
    QCOMPARE(view.lastRow() - view.firstRow() + 1, 4);
    QCOMPARE(view.lastColumn() - view.firstColumn() + 1, 4);
    view.setVisible(6, 15, 6, 15);
    view.ZoomOut(pictureCentre(view));
    QCOMPARE(view.lastRow() - view.firstRow() + 1, 16);
    QCOMPARE(view.lastColumn() - view.firstColumn() + 1, 16);
    view.ViewAll();
    QCOMPARE(std::tuple(view.firstRow(), view.lastRow(), view.firstColumn(), view.lastColumn()),
             std::tuple(1, 20, 1, 20));
    QVERIFY(!view.canViewAll());
    QVERIFY(!view.canZoomIn(QPoint(1, 1)));

    const PictureLayout l = view.Layout(view.size());
    const QPoint a(l.left + (l.right - l.left) / 4, l.top + (l.bottom - l.top) / 4);
    const QPoint b(l.left + (l.right - l.left) / 2, l.top + (l.bottom - l.top) / 2);
    view.ZoomToBand(a, b);
    const auto leftToRight =
        std::tuple(view.firstRow(), view.lastRow(), view.firstColumn(), view.lastColumn());
    view.ViewAll();
    view.ZoomToBand(QPoint(b.x(), a.y()), QPoint(a.x(), b.y()));
    QCOMPARE(std::tuple(view.firstRow(), view.lastRow(), view.firstColumn(), view.lastColumn()),
             leftToRight);
    QVERIFY(view.firstRow() > 1 && view.lastRow() < 20);
  }

  // A 1 x 1 model grays Zoom In and View All; Shift+F10 opens the menu at the picture's centre,
  // from which the keyboard toggles the row names.
  void menuFromTheKeyboard() {
    CGraphicView view;
    view.resize(300, 200);
    view.setMatrix(model(1, 1, {{{1, 2.0}}}));
    view.show();
    QVERIFY(activate(&view));
    std::unique_ptr<QMenu> menu = view.MenuAt(pictureCentre(view));
    QStringList grayed;
    for (const QAction *action : menu->actions()) {
      if (!action->isSeparator() && !action->isEnabled()) grayed.append(action->text());
    }
    QCOMPARE(grayed, QStringList({QStringLiteral("Zoom In"), QStringLiteral("Zoom Out"),
                                  QStringLiteral("View All")}));
    QTimer::singleShot(50, [] {
      auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!popup) return;
      for (int k = 0; k < 8; ++k) {
        if (popup->activeAction() && popup->activeAction()->text() == QStringLiteral("Row Names"))
          break;
        QTest::keyClick(popup, Qt::Key_Down);
      }
      QTest::keyClick(popup, Qt::Key_Return);
    });
    QVERIFY(view.showRowNames());
    QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(!view.showRowNames());
  }

  // Below 200 x 100 pixels the window reads "Window too small!" and draws nothing else.
  void tooSmallWindow() {
    CGraphicView view;
    view.setMatrix(model(3, 3, {{{1, 1.0}}}));
    QVERIFY(view.Layout(QSize(150, 80)).tooSmall);
    QVERIFY(view.Layout(QSize(199, 300)).tooSmall);
    QVERIFY(!view.Layout(QSize(200, 100)).tooSmall);
    const QImage image = view.Render(QSize(150, 80));
    const QRgb window = view.palette().color(QPalette::Window).rgb();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == window) continue;
        ++ink;
        QVERIFY(std::abs(y - 40) < 12);
      }
    }
    QVERIFY(ink > 20);
  }

  // Logical counts beyond 32,767 are scaled into the bar's range.
  void scrollScaling() {
    const ScrollPlacement small = PlaceScrollBar(100, 10, 31, 100);
    QCOMPARE(small.maximum, 91);
    QCOMPARE(small.scale, 1.0);
    QCOMPARE(small.position, 31);
    const ScrollPlacement large = PlaceScrollBar(70000, 100, 35000, 70000);
    QCOMPARE(large.maximum, 32767);
    QCOMPARE(large.scale, (70000 - 100 + 1) / 32767.0);
    QVERIFY(large.position > 16000 && large.position < 16800);
  }

  // The picture of the transport model: each cell is coloured where the engine's PICTURE text
  // shows an entry (red where it shows a minus sign), white elsewhere.
  void transportPictureEqualsThePictureText() {
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    {
      StartUp start(*app());
      QVERIFY(start.InitInstance({}));
      if (CSplashWnd::current()) CSplashWnd::current()->HideSplash();
      // The transport model without its calculation section, which would solve it instead.
      QFile source(QStringLiteral(TARPO_GUI_FIXTURE_DIR "/transport.tpo"));
      QVERIFY(source.open(QIODevice::ReadOnly));
      QString text = QString::fromLatin1(source.readAll());
      text.remove(QRegularExpression(QStringLiteral("CALC:.*ENDCALC\\n"),
                                     QRegularExpression::DotMatchesEverythingOption));
      QFile model(folder.filePath(QStringLiteral("transport.tpo")));
      QVERIFY(model.open(QIODevice::WriteOnly));
      model.write(text.toLatin1());
      model.close();
      start.automation()->RunScript(
          QStringLiteral("TAKE ") + model.fileName() + QStringLiteral("\r\n"), QString(), 0,
          QVariant(), QVariant());
      // The engine's picture text, captured.
      start.host()->PushCapture();
      const int32_t request = kRequestPicture, none = 0, length = 1;
      SOLVER(app()->engine().work(), app()->engine().state(), &request, &none, &none, &none, &none,
             " ", &length);
      const QStringList lines =
          QString::fromStdString(start.host()->PopCapture()).remove(u'\r').split(u'\n');
      CChildFrameGraph *window = OpenPictureWindow(start.frame(), QStringLiteral("transport"));
      QVERIFY(window);
      QCOMPARE(window->windowTitle(), QStringLiteral("Tarpo Matrix Picture - transport"));
      auto *view = window->findChild<CGraphicView *>();
      const PictureMatrix &m = view->matrix();
      QCOMPARE(m.columns, 12);
      QCOMPARE(m.rowNames.size(), m.rows);
      view->resize(640, 420);
      const PictureLayout l = view->Layout(view->size());
      QVERIFY(l.cellWidth >= 7 && l.cellHeight >= 7);
      const QImage image = view->Render(view->size());
      int row = 0, compared = 0;
      for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (row >= m.rows || colon < 0 || line.left(colon).trimmed() != m.rowNames[row]) continue;
        for (int j = 0; j < m.columns; ++j) {
          const qsizetype at = colon + 2 + 2 * j;
          const QChar symbol = at < line.size() ? line[at] : u' ';
          const bool entry = symbol != u' ' && symbol != u'\'';
          const bool negative = entry && line[at - 1] == u'-';
          const QRgb shown = image.pixel(l.left + 1 + j * l.cellWidth + 2,
                                         l.top + 1 + row * l.cellHeight + l.cellHeight / 2);
          const QRgb expected = !entry     ? qRgb(255, 255, 255)
                                : negative ? qRgb(255, 0, 0)
                                           : qRgb(0, 0, 255);
          QVERIFY2(
              shown == expected,
              qPrintable(QStringLiteral("row %1 column %2: %3").arg(row + 1).arg(j + 1).arg(line)));
          ++compared;
        }
        ++row;
      }
      QCOMPARE(row, m.rows);
      QCOMPARE(compared, m.rows * m.columns);
      QVERIFY(view->canZoomIn(pictureCentre(*view)));
      view->ZoomIn(pictureCentre(*view));
      QVERIFY(view->lastColumn() - view->firstColumn() + 1 < 12);
      view->ZoomOut(pictureCentre(*view));
      view->ViewAll();
      const ImageComparison shot =
          checkScreenshot(view, QStringLiteral("picture-transport"), kExact);
      QVERIFY2(shot.ok, qPrintable(shot.message));
      window->close();
    }
    QDir::setCurrent(QDir::tempPath());
  }
};

GUI_TEST_MAIN(PictureTest)
#include "tst_gui_picture.moc"
