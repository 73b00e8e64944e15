#pragma once
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One request to a web address through a session of its own, asking every
// cache on the way to stay out of it. Nothing of the answer is read: once its
// header is in, the connection is dropped. The probe reports once, with 1 when
// the server answered (whatever the status) and 0 when it could not be
// reached or the time ran out, then deletes itself.
class CUrlProbe : public QObject {
    Q_OBJECT

public:
    using DoneHandler = std::function<void(int nResult)>;

    // Deleting the probe (with its parent, say) before it reports means it
    // never reports.
    static void Start(const QString& strUrl, const QByteArray& agentName, std::chrono::milliseconds timeout,
                      QObject* pParent, DoneHandler onDone);

    ~CUrlProbe() override;

private:
    CUrlProbe(QObject* pParent, DoneHandler onDone);
    void Send(const QString& strUrl, const QByteArray& agentName, std::chrono::milliseconds timeout);
    void OnHeaderReceived();
    void OnFinished();

    QNetworkAccessManager* m_pSession;
    QNetworkReply* m_pReply = nullptr;
    DoneHandler m_onDone;
    bool m_bAnswered = false;
};
