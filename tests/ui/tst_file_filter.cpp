// The file dialogs' filter, made from the message table's filter list.
#include <QTest>

#include "ui/file_filter.h"

class TestFileFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A list holds label|patterns pairs; each pair becomes "label (patterns)", with ";" between
    // patterns turned into spaces and pairs joined by ";;". "*.*" becomes "*", a label that
    // already names its patterns gets no second list, and the closing "||" may be left out.
    void convertsPairsToFilters_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("filter");
        QTest::newRow("one pair") << "Text files|*.txt||"
                                  << "Text files (*.txt)";
        QTest::newRow("all files means every name, dotted or not") << "All files|*.*||"
                                                                   << "All files (*)";
        QTest::newRow("several patterns and pairs") << "Documents|*.txt;*.doc|All files|*.*||"
                                                    << "Documents (*.txt *.doc);;All files (*)";
        QTest::newRow("no closing pair") << "Encrypted|*.zc"
                                         << "Encrypted (*.zc)";
        QTest::newRow("a label naming its patterns") << "All files (*)|*|Encrypted files (*.zc)|*.zc||"
                                                     << "All files (*);;Encrypted files (*.zc)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void convertsPairsToFilters()
    {
        QFETCH(QString, list);
        QFETCH(QString, filter);
        // FileDialogFilter takes the list as a std::string.
        QCOMPARE(FileDialogFilter(list.toStdString()), filter);
    }
};

// No widget is made, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestFileFilter)
#include "tst_file_filter.moc"
