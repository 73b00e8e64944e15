// The window program killed mid-job by SIGINT, SIGTERM or SIGHUP: it ends by
// that signal, leaves no partial output and the earlier destination as it was.
// The test starts this same program a second time as the window (the
// application object, its start-up and its dialog) with a job on 64 MiB, and
// sends the signal once the job is writing.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/crypt_app.h"
#include "ui_test_support.h"

extern char** environ;

namespace {

constexpr const char* kWindowJob = "--window-job";

// The window with a method-2 job from strSource to strDest, started as a user would.
int RunWindowWithJob(char** argv)
{
    // The window reads its own command line: it gets the two files, as from a file manager.
    char* apszWindowArgs[] = {argv[0], argv[2], argv[3], nullptr};
    int nWindowArgs = 3;
    QApplication app(nWindowArgs, apszWindowArgs);
    const QString strSource = QString::fromLocal8Bit(argv[2]);
    const QString strDest = QString::fromLocal8Bit(argv[3]);
    // The password asked again, and Yes to replacing the earlier destination.
    CMessageBoxAnswerer answerer;
    answerer.SetAnswer(QMessageBox::Yes);
    QTimer::singleShot(0, [&] {
        QWidget& dlg = *theApp.m_pMainWnd;
        FindControl<QLineEdit>(dlg, "sourceEdit")->setText(strSource);
        FindControl<QLineEdit>(dlg, "destEdit")->setText(strDest);
        FindControl<QLineEdit>(dlg, "passwordEdit")->setText(QStringLiteral("interrupted"));
        QTest::mouseClick(FindControl<QRadioButton>(dlg, "method2Radio"), Qt::LeftButton);
        QTest::mouseClick(FindControl<QWidget>(dlg, "encryptButton"), Qt::LeftButton);
    });
    theApp.InitInstance();
    return 0;
}

long long BytesWritten(pid_t nPid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(nPid));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

}  // namespace

class TestSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowEndsBySignalWithoutPartialOutput_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void windowEndsBySignalWithoutPartialOutput()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString strSource = dir.filePath(QStringLiteral("plain"));
        const QString strDest = dir.filePath(QStringLiteral("out"));
        QFile source(strSource);
        QVERIFY(source.open(QIODevice::WriteOnly));
        QVERIFY(source.resize(qint64{64} << 20));
        source.close();
        QFile dest(strDest);
        QVERIFY(dest.open(QIODevice::WriteOnly) && dest.write("old") == 3);
        dest.close();

        QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
        QByteArray option(kWindowJob);
        QByteArray sourceArg = strSource.toLocal8Bit();
        QByteArray destArg = strDest.toLocal8Bit();
        char* apszArgs[] = {program.data(), option.data(), sourceArg.data(), destArg.data(), nullptr};
        // What a shell gives the program: the default action for every signal.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&defaults, nSignal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t nChild = 0;
        QCOMPARE(posix_spawn(&nChild, program.constData(), nullptr, &attributes, apszArgs, environ), 0);
        posix_spawnattr_destroy(&attributes);

        QVERIFY2(QTest::qWaitFor([&] { return BytesWritten(nChild) >= (1 << 20); }, 20000),
                 "the window's job did not start writing");
        kill(nChild, signal);
        int nStatus = 0;
        QCOMPARE(waitpid(nChild, &nStatus, 0), nChild);
        QVERIFY2(WIFSIGNALED(nStatus), qPrintable(QStringLiteral("status %1").arg(nStatus)));
        QCOMPARE(WTERMSIG(nStatus), signal);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({QStringLiteral("out"), QStringLiteral("plain")}));
        QVERIFY(dest.open(QIODevice::ReadOnly));
        QCOMPARE(dest.readAll(), QByteArray("old"));
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], kWindowJob) == 0)
        return RunWindowWithJob(argv);
    QApplication app(argc, argv);
    TestSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signals.moc"
