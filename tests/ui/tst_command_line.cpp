// The window started with files on its command line, as a file manager's
// "Open with" starts it.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/crypt_app.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_strStartFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_strStartFolder); }

    void filesFillTheFields_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("source");  // relative to the current folder; "" empty
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("focus");
        QTest::newRow("none") << QStringList() << ""
                              << ""
                              << "sourceEdit";
        QTest::newRow("a source") << QStringList{"report.pdf"} << "report.pdf"
                                  << ""
                                  << "destEdit";
        QTest::newRow("source and destination") << QStringList{"report.pdf", "/tmp/out/report.enc"} << "report.pdf"
                                                << "/tmp/out/report.enc"
                                                << "passwordEdit";
        QTest::newRow("a name like an option, after --") << QStringList{"--", "-x", "--help"} << "-x"
                                                         << "--help"
                                                         << "passwordEdit";
    }
    void filesFillTheFields()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, focus);
        const auto absolute = [this](const QString& strPath) {
            return strPath.isEmpty() || strPath.startsWith(QLatin1Char('/')) ? strPath : m_dir.filePath(strPath);
        };

        QString strSeenSource, strSeenDest, strSeenFocus;
        bool bSeen = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto* pDlg = qobject_cast<CCryptDlg*>(QApplication::activeModalWidget());
            if (!pDlg || bSeen)
                return;
            bSeen = true;
            strSeenSource = FindControl<QLineEdit>(*pDlg, "sourceEdit")->text();
            strSeenDest = FindControl<QLineEdit>(*pDlg, "destEdit")->text();
            strSeenFocus = pDlg->focusWidget() ? pDlg->focusWidget()->objectName() : QString();
            pDlg->close();
        });
        look.start(10);
        theApp.RunMainDialog(QStringList{QStringLiteral("zeltacrypt")} + arguments);
        QVERIFY(bSeen);
        QCOMPARE(theApp.m_nExitCode, 0);
        QCOMPARE(strSeenSource, absolute(source));
        QCOMPARE(strSeenDest, absolute(dest));
        QCOMPARE(strSeenFocus, focus);
    }

    // Told how to use it, with exit status 2, and no window at all.
    void wrongUsageOpensNoWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("three files") << QStringList{"a", "b", "c"};
        QTest::newRow("unknown option") << QStringList{"--encrypt", "a"};
        QTest::newRow("empty name") << QStringList{""};
    }
    void wrongUsageOpensNoWindow()
    {
        QFETCH(QStringList, arguments);
        bool bWindow = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (auto* pDlg = QApplication::activeModalWidget()) {
                bWindow = true;
                pDlg->close();
            }
        });
        look.start(10);
        theApp.RunMainDialog(QStringList{QStringLiteral("zeltacrypt")} + arguments);
        QCOMPARE(theApp.m_nExitCode, 2);
        QVERIFY(!bWindow);
    }

private:
    QTemporaryDir m_dir;
    QString m_strStartFolder;
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
