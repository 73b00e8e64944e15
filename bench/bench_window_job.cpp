// Times one job run from the window, started as a person would start it: the
// fields filled, the type and method chosen, the start button pressed. The time
// runs from the press until the completion message opens; the message is then
// answered. Prints the seconds on stdout. bench/jobs.sh sets it beside the same
// job from the command line.
//
//   bench_window_job encrypt|decrypt METHOD TYPE SOURCE DESTINATION
//   (the password comes from ZELTACRYPT_PASSWORD; the platform is offscreen)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "res/message_ids.h"
#include "tests/ui/ui_test_support.h"
#include "ui/crypt_dlg.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: bench_window_job encrypt|decrypt METHOD TYPE SOURCE DESTINATION\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 6 || (std::strcmp(argv[1], "encrypt") != 0 && std::strcmp(argv[1], "decrypt") != 0))
        return Usage();
    const char* pszPassword = std::getenv("ZELTACRYPT_PASSWORD");
    if (pszPassword == nullptr)
        return Usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    CCryptDlg dlg;
    dlg.show();
    FindControl<QLineEdit>(dlg, "sourceEdit")->setText(QString::fromLocal8Bit(argv[4]));
    FindControl<QLineEdit>(dlg, "destEdit")->setText(QString::fromLocal8Bit(argv[5]));
    FindControl<QLineEdit>(dlg, "passwordEdit")->setText(QString::fromLocal8Bit(pszPassword));
    FindControl<QComboBox>(dlg, "typeCombo")->setCurrentIndex(std::atoi(argv[3]) - 1);
    const QByteArray method = QByteArray("method") + argv[2] + "Radio";
    FindControl<QRadioButton>(dlg, method.constData())->setChecked(true);
    const bool bEncrypt = std::strcmp(argv[1], "encrypt") == 0;
    QWidget* pStart = FindControl<QWidget>(dlg, bEncrypt ? "encryptButton" : "decryptButton");
    // The window's first paint (fonts, pictures) belongs to its start, not to the job.
    if (!QTest::qWaitForWindowExposed(&dlg))
        return 1;
    QTest::qWait(100);

    QElapsedTimer timer;
    qint64 nElapsedNs = 0;
    CMessageBoxAnswerer answerer([&](const QMessageBox&) { nElapsedNs = timer.nsecsElapsed(); });
    timer.start();
    QTest::mouseClick(pStart, Qt::LeftButton);
    if (!answerer.WaitForBoxes(1, 3600 * 1000))
        return 1;
    if (answerer.Boxes().front().strText != MessageTextOf(MSG_JOB_DONE)) {
        std::fprintf(stderr, "the job did not end well: %s\n", qPrintable(answerer.Boxes().front().strText));
        return 1;
    }
    if (!QTest::qWaitFor([&] { return !dlg.IsBusy(); }, 5000))
        return 1;
    std::printf("%.3f\n", static_cast<double>(nElapsedNs) / 1e9);
    return 0;
}
