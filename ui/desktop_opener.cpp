#include "ui/desktop_opener.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// An opener that has not ended by then runs the program it found in the foreground.
constexpr int kPatienceMs = 5000;

class CPendingResult {
public:
    CPendingResult(QObject* pContext, OpenResult onResult) : m_pContext(pContext), m_onResult(std::move(onResult)) {}

    void Report(bool bOpened)
    {
        if (m_bReported)
            return;
        m_bReported = true;
        if (m_pContext)
            m_onResult(bOpened);
    }

private:
    QPointer<QObject> m_pContext;
    OpenResult m_onResult;
    bool m_bReported = false;
};

// xdg-open takes an argument that starts with '-' for an option.
QString OperandOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return url.toString(QUrl::FullyEncoded);
    const QString strPath = url.toLocalFile();
    return strPath.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + strPath : strPath;
}

}  // namespace

void OpenWithDesktop(const QUrl& url, QObject* pContext, OpenResult onResult)
{
    // No parent: a parent would kill the opener, and the program it runs in
    // the foreground, when the window closes. It deletes itself once it ends.
    auto* pOpener = new QProcess;
    const auto pending = std::make_shared<CPendingResult>(pContext, std::move(onResult));
    QObject::connect(pOpener, &QProcess::errorOccurred, pOpener, [pOpener, pending](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        pending->Report(false);
        pOpener->deleteLater();
    });
    QObject::connect(pOpener, &QProcess::finished, pOpener,
                     [pOpener, pending](int nExitCode, QProcess::ExitStatus status) {
                         pending->Report(status == QProcess::NormalExit && nExitCode == 0);
                         pOpener->deleteLater();
                     });
    QTimer::singleShot(kPatienceMs, pOpener, [pending] { pending->Report(true); });
    pOpener->setStandardInputFile(QProcess::nullDevice());
    pOpener->setProcessChannelMode(QProcess::ForwardedChannels);
    pOpener->start(QStringLiteral("xdg-open"), {OperandOf(url)});
}
