// The shared texts of the windows and the chart's point buffer: the entries callers pick by
// position, and the buffer's range, growth and compaction.
#include <cmath>
#include <limits>
#include <string>

#include "gui/chart_data_buffer.h"
#include "gui/shared_texts.h"
#include "tests/gui/harness/gui_test.h"

class SharedDataTest : public QObject {
  Q_OBJECT

 private slots:
  void windowTypeNames_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("0 is empty") << 0 << QString();
    QTest::newRow("1") << 1 << QStringLiteral("Tarpo Model");
    QTest::newRow("11") << 11 << QStringLiteral("Tarpo Model (Text Only)");
    QTest::newRow("17") << 17 << QStringLiteral("Grid Report");
    QTest::newRow("21") << 21 << QStringLiteral("Nonlinear Row Report");
    QTest::newRow("22 is outside") << 22 << QString();
    QTest::newRow("-1 is outside") << -1 << QString();
  }
  void windowTypeNames() {
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(WindowTypeName(code), name);
  }

  void filterStrings() {
    QCOMPARE(FileFilter(kFilterAllFiles), QStringLiteral("All Files (*.*)|*.*|"));
    QCOMPARE(FileFilter(kFilterMpi), QStringLiteral("MPI Models (*.mpi)|*.mpi|"));
    QCOMPARE(FileFilter(9), QString());
    const QString filter = FileFilterString({kFilterRichModel, kFilterAllFiles});
    QCOMPARE(filter, QStringLiteral("Tarpo Models (*.qx4)|*.qx4|All Files (*.*)|*.*||"));
    QVERIFY(filter.endsWith(QStringLiteral("||")));
    QCOMPARE(QString::fromLatin1(kNotKnownText), QStringLiteral(". . ."));
    QCOMPARE(QString::fromLatin1(kNoneText), QStringLiteral("None"));
  }

  void pointsOnlyWhileCapturingAndInRange() {
    CVStream stream;
    QCOMPARE(stream.AddPoint("A", 1.0, 2.0), 0);
    QCOMPARE(stream.count(), 0);
    stream.StartCapture(1.0, 3.0);
    QCOMPARE(stream.AddPoint("LOW", 1.0, 10.0), 1);
    QCOMPARE(stream.AddPoint("BELOW", 0.5, 11.0), 1);
    QCOMPARE(stream.AddPoint("HIGH", 3.0, 12.0), 1);
    QCOMPARE(stream.AddPoint("ABOVE", std::nextafter(3.0, 4.0), 13.0), 1);
    QCOMPARE(stream.count(), 2);
    QCOMPARE(stream.key(0), 1.0);
    QCOMPARE(stream.value(1), 12.0);
    QCOMPARE(stream.textUsed(), 9);  // "LOW\0HIGH\0"
    stream.StopCapture();
    QCOMPARE(stream.AddPoint("OFF", 2.0, 0.0), 0);
    QCOMPARE(stream.count(), 2);
  }

  void capacitiesGrowByDoubling() {
    CVStream stream;
    stream.StartCapture(-std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity());
    QCOMPARE(stream.pairCapacity(), 0);
    for (int i = 0; i < 64; ++i) QCOMPARE(stream.AddPoint("NAME_OF_TEN", i, i), 1);
    QCOMPARE(stream.pairCapacity(), 64);
    QCOMPARE(stream.textCapacity(), 1280);  // 64 names of 12 bytes passed 640
    QCOMPARE(stream.AddPoint("X", 64, 64), 1);
    QCOMPARE(stream.pairCapacity(), 128);
    QCOMPARE(stream.count(), 65);
  }

  void compactBuildsOnePointerPerName() {
    CVStream stream;
    stream.StartCapture(-1e30, 1e30);
    for (const char *name : {"FIRST", "", "", "LAST"}) QCOMPARE(stream.AddPoint(name, 0, 0), 1);
    stream.StopCapture();
    QCOMPARE(stream.textUsed(), 13);  // empty names take their NUL only
    stream.Compact();
    QCOMPARE(stream.pairCapacity(), 4);
    QCOMPARE(stream.textCapacity(), 13);
    const auto &names = stream.names();
    QCOMPARE(names.size(), size_t{4});
    QCOMPARE(std::string(names[0]), std::string("FIRST"));
    QCOMPARE(std::string(names[1]), std::string());
    QCOMPARE(std::string(names[2]), std::string());
    QCOMPARE(std::string(names[3]), std::string("LAST"));
  }

  // A name with a NUL inside would give the compacted text one name more than points.
  void nameEndsAtItsNul() {
    CVStream stream;
    stream.StartCapture(-1e30, 1e30);
    QCOMPARE(stream.AddPoint(std::string_view("AB\0CD", 5), 0, 0), 1);
    QCOMPARE(stream.AddPoint("E", 1, 1), 1);
    stream.Compact();
    QCOMPARE(stream.names().size(), size_t{2});
    QCOMPARE(std::string(stream.names()[1]), std::string("E"));
  }

  void compactOfNothingClears() {
    CVStream stream;
    stream.StartCapture(0.0, 1.0);
    stream.Compact();
    QVERIFY(!stream.capturing());
    QCOMPARE(stream.count(), 0);
    QCOMPARE(stream.pairCapacity(), 0);
    QCOMPARE(stream.textCapacity(), 0);
    QCOMPARE(stream.low(), -std::numeric_limits<double>::infinity());
    QCOMPARE(stream.high(), std::numeric_limits<double>::infinity());
    QVERIFY(stream.names().empty());
  }
};

GUI_TEST_MAIN(SharedDataTest)
#include "tst_gui_shared_data.moc"
