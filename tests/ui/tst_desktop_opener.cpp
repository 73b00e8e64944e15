// The desktop's opener as the window uses it, with a stand-in xdg-open on PATH
// that records its arguments and ends as told.
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "ui/desktop_opener.h"

class TestDesktopOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Each row replaces PATH, so the starting value is saved once and put back after every
        // row.
        m_path = qgetenv("PATH");
    }
    void cleanup() { qputenv("PATH", m_path); }

    void reportsWhetherAProgramTookIt_data()
    {
        QTest::addColumn<QString>("status");  // the stand-in's exit status; empty: no xdg-open at all
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("opened");
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a file.zc"));
        QTest::newRow("found a program") << "0" << file << "/tmp/a file.zc" << true;
        // Only exit status 0 counts as opened; 4 and 3 both report failure.
        QTest::newRow("no program for the type") << "4" << file << "/tmp/a file.zc" << false;
        QTest::newRow("a tool it needs is missing") << "3" << file << "/tmp/a file.zc" << false;
        // An empty status creates the folder without a script, so PATH offers no xdg-open at all.
        QTest::newRow("no opener installed") << "" << file << "" << false;
        QTest::newRow("web address") << "0" << QUrl(QStringLiteral("https://zelta-crypt.example.org/"))
                                     << "https://zelta-crypt.example.org/" << true;
        QTest::newRow("no browser") << "3" << QUrl(QStringLiteral("https://zelta-crypt.example.org/"))
                                    << "https://zelta-crypt.example.org/" << false;
    }
    void reportsWhetherAProgramTookIt()
    {
        QFETCH(QString, status);
        QFETCH(QUrl, url);
        QFETCH(QString, argument);
        QFETCH(bool, opened);
        // A folder per row, named after its data tag, so no row finds the script or record of
        // another.
        const QString strBin = m_dir.filePath(QStringLiteral("bin-%1").arg(QTest::currentDataTag()));
        const QString strRecord = strBin + QStringLiteral(".args");
        QVERIFY(QDir().mkpath(strBin));
        if (!status.isEmpty())
            WriteStandIn(strBin, strRecord, status);
        // PATH holds only that folder, so no other xdg-open can be found.
        qputenv("PATH", QFile::encodeName(strBin));

        int nReports = 0;
        // Starts at the opposite of the expected value, so the comparison fails unless a report
        // actually set it.
        bool bOpened = !opened;
        QObject context;
        OpenWithDesktop(url, &context, [&](bool b) {
            ++nReports;
            bOpened = b;
        });
        // Waits, up to QTRY's timeout, for exactly one report.
        QTRY_COMPARE(nReports, 1);
        QCOMPARE(bOpened, opened);
        if (!status.isEmpty()) {
            QFile record(strRecord);
            QVERIFY(record.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromLocal8Bit(record.readAll()), argument + QLatin1Char('\n'));
        }
        // A short wait more shows that no second report follows the first.
        QTest::qWait(20);
        QCOMPARE(nReports, 1);
    }

    // Gone with the window: nothing to report to.
    void reportsNothingOnceTheContextIsGone()
    {
        const QString strBin = m_dir.filePath(QStringLiteral("bin-gone"));
        QVERIFY(QDir().mkpath(strBin));
        WriteStandIn(strBin, strBin + QStringLiteral(".args"), QStringLiteral("4"));
        qputenv("PATH", QFile::encodeName(strBin));
        int nReports = 0;
        auto* pContext = new QObject;
        // The context is deleted right after the call; the 300 ms wait gives the script time to
        // end, and the count stays 0.
        OpenWithDesktop(QUrl::fromLocalFile(QStringLiteral("/tmp/x")), pContext, [&](bool) { ++nReports; });
        delete pContext;
        QTest::qWait(300);
        QCOMPARE(nReports, 0);
    }

private:
    static void WriteStandIn(const QString& strBin, const QString& strRecord, const QString& strStatus)
    {
        QFile script(strBin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script records all its arguments in strRecord, overwriting it, and then exits with
        // the given status.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" > '%1'\nexit %2\n")
                         .arg(strRecord, strStatus)
                         .toLocal8Bit());
        script.close();
        // Owner read, write and execute, so the PATH search can run it.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

QTEST_MAIN(TestDesktopOpener)
#include "tst_desktop_opener.moc"
