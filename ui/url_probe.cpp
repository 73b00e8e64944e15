/*
 * Start makes a probe owned by the given parent and sends one GET, whose header or end decides the
 * result. A status code in the header sets m_bAnswered and aborts the reply, and the single-shot
 * timer aborts it at the deadline; either way finished follows. OnFinished then reports once,
 * detaches the reply and schedules both it and the probe for deletion.
 */
#include "ui/url_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

void CUrlProbe::Start(const QString& strUrl, const QByteArray& agentName, std::chrono::milliseconds timeout,
                      QObject* pParent, DoneHandler onDone)
{
    auto* pProbe = new CUrlProbe(pParent, std::move(onDone));
    pProbe->Send(strUrl, agentName, timeout);
}

CUrlProbe::CUrlProbe(QObject* pParent, DoneHandler onDone)
    : QObject(pParent), m_pSession(new QNetworkAccessManager(this)), m_onDone(std::move(onDone))
{
}

CUrlProbe::~CUrlProbe()
{
    // An abort reports "finished" at once; nobody may hear of it any more.
    if (m_pReply) {
        // Disconnecting first keeps abort's immediate finished from running OnFinished, and the
        // handler, on an object being destroyed.
        m_pReply->disconnect(this);
        m_pReply->abort();
    }
}

void CUrlProbe::Send(const QString& strUrl, const QByteArray& agentName, std::chrono::milliseconds timeout)
{
    QNetworkRequest request{QUrl(strUrl)};
    request.setHeader(QNetworkRequest::UserAgentHeader, agentName);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");

    m_pReply = m_pSession->get(request);
    connect(m_pReply, &QNetworkReply::metaDataChanged, this, &CUrlProbe::OnHeaderReceived);
    connect(m_pReply, &QNetworkReply::finished, this, &CUrlProbe::OnFinished);
    // A limit on the whole probe, not only on silence between packets.
    QTimer::singleShot(timeout, m_pReply, &QNetworkReply::abort);
}

void CUrlProbe::OnHeaderReceived()
{
    // A metadata change without a status code is not yet an answer.
    if (!m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    m_bAnswered = true;
    m_pReply->abort();
}

void CUrlProbe::OnFinished()
{
    // An abort after the header also ends in an error, hence the flag: a 404 header gives 1, a
    // timeout before any header gives 0.
    const int nResult = m_bAnswered || m_pReply->error() == QNetworkReply::NoError ? 1 : 0;
    m_pReply->disconnect(this);
    m_pReply->deleteLater();
    m_pReply = nullptr;
    // The handler is moved out first; deleteLater only defers the deletion, and the destructor
    // then finds m_pReply null.
    DoneHandler onDone = std::move(m_onDone);
    deleteLater();
    onDone(nResult);
}
