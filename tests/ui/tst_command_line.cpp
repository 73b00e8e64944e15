// The window started with files on its command line, as a file manager's
// "Open with" starts it.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_app.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Relative arguments must resolve inside the temporary folder, so it is made current for the
    // whole test; the starting folder is saved for cleanupTestCase to restore. Photos is the
    // folder that the batch rows pass.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_strStartFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Photos")));
    }
    void cleanupTestCase() { QDir::setCurrent(m_strStartFolder); }

    void filesFillTheFields_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("source");  // relative to the current folder; "" empty
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("focus");
        // The focus the rows expect is the first empty field: no argument leaves the source empty,
        // a source leaves the destination empty, and with both filled the password field is next.
        // After "--", "-x" and "--help" count as names, not options.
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
        // Empty and absolute paths stay as they are; a relative one is joined to the temporary
        // folder, since that is the current folder: "report.pdf" becomes m_dir/report.pdf.
        const auto absolute = [this](const QString& strPath) {
            return strPath.isEmpty() || strPath.startsWith(QLatin1Char('/')) ? strPath : m_dir.filePath(strPath);
        };

        const WindowSeen seen = StartWindow(arguments);
        QVERIFY(seen.bShown);
        // Status 0 after the test closed the window, unlike the 2 of wrong usage.
        QCOMPARE(theApp.m_nExitCode, 0);
        QCOMPARE(seen.strSource, absolute(source));
        QCOMPARE(seen.strDest, absolute(dest));
        QCOMPARE(seen.strFocus, focus);
    }

    // A file manager's selection (%F after --encrypt, --decrypt or --files):
    // every argument a source; several, or a folder, make a batch into a folder.
    void selectionFillsTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("batch");       // the sources of the batch; 0: the single-file window
        QTest::addColumn<QString>("field");   // the single file's path, relative to the current folder
        QTest::addColumn<QString>("dest");    // relative to the current folder ("." the folder itself); "" empty
        QTest::addColumn<QString>("button");  // the one Enter presses
        // Each name counts as a source, the absolute "/tmp/c.txt" too, and "." stands for the
        // current folder as destination.
        QTest::newRow("--encrypt, three files") << QStringList{"--encrypt", "a.txt", "b b.txt", "/tmp/c.txt"} << 3 << ""
                                                << "."
                                                << "encryptButton";
        QTest::newRow("--decrypt, two files") << QStringList{"--decrypt", "a.txt.enc", "b.txt.enc"} << 2 << ""
                                              << "."
                                              << "decryptButton";
        // A single name after --decrypt gives no batch: it fills the source field as a path, and
        // the destination stays empty.
        QTest::newRow("--decrypt, one file: the single-file window")
            << QStringList{"--decrypt", "a.txt.enc"} << 0 << "a.txt.enc"
            << ""
            << "decryptButton";
        // Unlike the plain two-name row, a second name after --encrypt is one more source, not the
        // destination.
        QTest::newRow("--encrypt, two files: no destination among them")
            << QStringList{"--encrypt", "report.pdf", "out.enc"} << 2 << ""
            << "."
            << "encryptButton";
        QTest::newRow("--files, a folder") << QStringList{"--files", "Photos"} << 1 << ""
                                           << "."
                                           << "encryptButton";
        // Without an option a folder still makes a batch of one source, and the second name
        // becomes the destination exactly as given.
        QTest::newRow("a folder and a destination folder, without an option")
            << QStringList{"Photos", "/tmp"} << 1 << ""
            << "/tmp"
            << "encryptButton";
        // Repeating the same option is no error; the names after both occurrences count, making
        // two sources.
        QTest::newRow("an option named twice") << QStringList{"--decrypt", "x.enc", "--decrypt", "y.enc"} << 2 << ""
                                               << "."
                                               << "decryptButton";
    }
    void selectionFillsTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, batch);
        QFETCH(QString, field);
        QFETCH(QString, dest);
        QFETCH(QString, button);

        const WindowSeen seen = StartWindow(arguments);
        QVERIFY(seen.bShown);
        QCOMPARE(theApp.m_nExitCode, 0);
        // For a batch, the source field must show the count message formatted with the number of
        // sources; with batch 0 it is formatted too, but not used.
        const QString strBatch = QString::fromStdString(FormatMessageArgs<MSG_BATCH_SOURCE_COUNT>(batch));
        QCOMPARE(seen.strSource, batch > 0 ? strBatch : m_dir.filePath(field));
        QCOMPARE(seen.bSourceReadOnly, batch > 0);
        // "." is joined to the temporary folder and cleaned, so it becomes that folder's path;
        // empty and absolute values are compared as given.
        QCOMPARE(seen.strDest,
                 dest.isEmpty() || dest.startsWith(QLatin1Char('/')) ? dest : QDir::cleanPath(m_dir.filePath(dest)));
        QCOMPARE(seen.strDefaultButton, button);
    }

    // Told how to use it, with exit status 2, and no window at all.
    void wrongUsageOpensNoWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Three names without an option are more than a source and a destination; an unknown
        // option, both modes at once and an empty name are refused as well.
        QTest::newRow("three files") << QStringList{"a", "b", "c"};
        QTest::newRow("unknown option") << QStringList{"--encrypted", "a"};
        QTest::newRow("--encrypt and --decrypt") << QStringList{"--encrypt", "--decrypt", "a"};
        QTest::newRow("empty name") << QStringList{""};
    }
    void wrongUsageOpensNoWindow()
    {
        QFETCH(QStringList, arguments);
        bool bWindow = false;
        // Polls every 10 ms for any modal widget; one that appears is noted and closed, so a wrong
        // window ends the run and fails the test instead of hanging it.
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (auto* pDlg = QApplication::activeModalWidget()) {
                bWindow = true;
                pDlg->close();
            }
        });
        look.start(10);
        // The program name comes first, in the place of argv[0], so the rest are read as
        // arguments.
        theApp.RunMainDialog(QStringList{QStringLiteral("zeltacrypt")} + arguments);
        QCOMPARE(theApp.m_nExitCode, 2);
        QVERIFY(!bWindow);
    }

private:
    // What the window showed when it opened, before the test closed it.
    struct WindowSeen {
        // Set on the first look at the window; still false means no dialog was found before the
        // run ended.
        bool bShown = false;
        QString strSource;
        bool bSourceReadOnly = false;
        QString strDest;
        // The focused widget's objectName, or empty when nothing had focus.
        QString strFocus;
        QString strDefaultButton;
    };

    // Starts the window program with arguments, looks at the window it opens
    // and closes it.
    WindowSeen StartWindow(const QStringList& arguments)
    {
        WindowSeen seen;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            // Only the crypt dialog counts, and only the first look is recorded, because the timer
            // can fire again before the close takes effect.
            auto* pDlg = qobject_cast<CCryptDlg*>(QApplication::activeModalWidget());
            if (!pDlg || seen.bShown)
                return;
            seen.bShown = true;
            const auto* pSource = FindControl<QLineEdit>(*pDlg, "sourceEdit");
            seen.strSource = pSource->text();
            seen.bSourceReadOnly = pSource->isReadOnly();
            seen.strDest = FindControl<QLineEdit>(*pDlg, "destEdit")->text();
            seen.strFocus = pDlg->focusWidget() ? pDlg->focusWidget()->objectName() : QString();
            // Whichever of the two buttons reports being the default is recorded; when neither
            // does, the field stays empty.
            for (const char* pszButton : {"encryptButton", "decryptButton"})
                if (FindControl<QPushButton>(*pDlg, pszButton)->isDefault())
                    seen.strDefaultButton = QString::fromLatin1(pszButton);
            // Closing the window ends RunMainDialog, which is what lets StartWindow return.
            pDlg->close();
        });
        look.start(10);
        // The timer fires inside the event loop that RunMainDialog runs, so the window is
        // inspected while it is open.
        theApp.RunMainDialog(QStringList{QStringLiteral("zeltacrypt")} + arguments);
        return seen;
    }

    QTemporaryDir m_dir;
    QString m_strStartFolder;
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
