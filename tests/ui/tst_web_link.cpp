// The web link: one probe of the address, then the browser.
#include <QAbstractButton>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/url_probe.h"
#include "ui_test_support.h"

namespace {

// A web server on the loopback that records each request's head and answers
// it as told: with a header (and a body it never finishes), with a refusal,
// or not at all.
class CRecordingServer : public QObject {
public:
    enum class Answer { Header, Refusal, Silence };

    explicit CRecordingServer(Answer answer) : m_answer(answer)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &CRecordingServer::Accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 Port() const { return m_server.serverPort(); }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/page").arg(Port()); }
    const QList<QByteArray>& Requests() const { return m_requests; }

    // The value of header strName in request nRequest ("" when absent).
    QByteArray Header(int nRequest, const QByteArray& name) const
    {
        for (const QByteArray& line : m_requests.value(nRequest).split('\n')) {
            const qsizetype nColon = line.indexOf(':');
            if (nColon > 0 && line.left(nColon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(nColon + 1).trimmed();
        }
        return {};
    }

private:
    void Accept()
    {
        while (QTcpSocket* pSocket = m_server.nextPendingConnection()) {
            auto* pBuffer = new QByteArray;
            connect(pSocket, &QObject::destroyed, this, [pBuffer] { delete pBuffer; });
            connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket, pBuffer] {
                *pBuffer += pSocket->readAll();
                const qsizetype nEnd = pBuffer->indexOf("\r\n\r\n");
                if (nEnd < 0)
                    return;
                m_requests << pBuffer->left(nEnd);
                pBuffer->remove(0, nEnd + 4);
                Respond(*pSocket);
            });
            connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
        }
    }

    void Respond(QTcpSocket& socket)
    {
        switch (m_answer) {
        case Answer::Header:
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000000\r\n\r\n<html>");
            break;
        case Answer::Refusal:
            socket.write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket.disconnectFromHost();
            break;
        case Answer::Silence: break;
        }
    }

    Answer m_answer;
    QTcpServer m_server;
    QList<QByteArray> m_requests;
};

quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();  // closed again when server goes
}

}  // namespace

class TestWebLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pDlg = new CCryptDlg;
        m_pDlg->SetUrlOpener([this](const QUrl& url, const OpenResult& onResult) {
            m_opened << OpenedUrl{url, m_pServer ? m_pServer->Requests().size() : 0};
            onResult(m_bBrowserStarts);
        });
        m_pDlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
    }
    void cleanup()
    {
        delete m_pDlg;
        m_opened.clear();
        m_bBrowserStarts = true;
        m_pServer.reset();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void probeSendsOneRequestPastEveryCache()
    {
        m_pServer = std::make_unique<CRecordingServer>(CRecordingServer::Answer::Header);
        int nResult = -1;
        m_pDlg->ProbeUrl(m_pServer->Url().toStdString(), "ZeltaWisp", [&](int n) { nResult = n; });
        // The answer's body never completes: the probe must not wait for it.
        QTRY_COMPARE(nResult, 1);
        VerifyOneProbeRequest();
    }

    // The agent and the headers that the click itself sends, seen by a server
    // on the loopback put in place of the home page.
    void clickProbesAsZeltaWispThenOpensThePage()
    {
        m_pServer = std::make_unique<CRecordingServer>(CRecordingServer::Answer::Header);
        m_pDlg->SetHomePageUrl(m_pServer->Url().toStdString());
        QTest::mouseClick(FindControl<QAbstractButton>(*m_pDlg, "linkButton"), Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), qsizetype(1));
        QCOMPARE(m_opened.front().url, QUrl(m_pServer->Url()));
        QCOMPARE(m_opened.front().nRequestsBefore, qsizetype(1));
        VerifyOneProbeRequest();
    }

    void probeReportsFailure_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nothing listens") << false;
        QTest::newRow("a server that never answers") << true;
    }
    void probeReportsFailure()
    {
        QFETCH(bool, listening);
        CRecordingServer silent(CRecordingServer::Answer::Silence);
        const quint16 nPort = listening ? silent.Port() : ClosedPort();
        int nResult = -1;
        CUrlProbe::Start(QStringLiteral("http://127.0.0.1:%1/").arg(nPort), "ZeltaWisp", std::chrono::milliseconds(300),
                         m_pDlg, [&](int n) { nResult = n; });
        QTRY_COMPARE_WITH_TIMEOUT(nResult, 0, 3000);
        QCOMPARE(silent.Requests().size(), qsizetype(listening ? 1 : 0));
    }

    // The link's own address goes through a proxy on the loopback here, so
    // that the test sees its request without reaching the web.
    void linkProbesItsAddressThenOpensTheBrowser_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("clicked") << true << false;
        QTest::newRow("space bar on the focused link") << true << true;
        QTest::newRow("nothing listens") << false << false;
    }
    void linkProbesItsAddressThenOpensTheBrowser()
    {
        QFETCH(bool, listening);
        QFETCH(bool, keyboard);
        m_pServer = std::make_unique<CRecordingServer>(CRecordingServer::Answer::Refusal);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         listening ? m_pServer->Port() : ClosedPort()));
        const QUrl home(QString::fromStdString(LoadMessage(MSG_HOME_PAGE)));
        QVERIFY(home.isValid() && !home.host().isEmpty());

        auto* pLink = FindControl<QAbstractButton>(*m_pDlg, "linkButton");
        if (keyboard) {
            pLink->setFocus();
            QTest::keyClick(pLink, Qt::Key_Space);
        } else {
            QTest::mouseClick(pLink, Qt::LeftButton);
        }
        QTRY_COMPARE(m_opened.size(), qsizetype(1));
        QCOMPARE(m_opened.front().url, home);
        if (listening) {
            // The probe came first: the server had its one request when the
            // browser was asked to open the page.
            QCOMPARE(m_opened.front().nRequestsBefore, qsizetype(1));
            QVERIFY(m_pServer->Requests().front().contains(home.host().toUtf8()));
        }
        QTest::qWait(50);
        QCOMPARE(m_opened.size(), qsizetype(1));
    }

    // Without a browser the address is shown where it can be copied from.
    void noBrowserShowsTheAddress()
    {
        m_bBrowserStarts = false;
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), ClosedPort()));
        Qt::TextInteractionFlags flags;
        CMessageBoxAnswerer answerer([&](const QMessageBox& box) { flags = box.textInteractionFlags(); });
        QTest::mouseClick(FindControl<QAbstractButton>(*m_pDlg, "linkButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        const QString strAddress = QString::fromStdString(LoadMessage(MSG_HOME_PAGE));
        QCOMPARE(answerer.Boxes().front().strText, MessageTextOf(MSG_NO_BROWSER, strAddress));
        QVERIFY(answerer.Boxes().front().strText.endsWith(strAddress));
        QCOMPARE(answerer.Boxes().front().icon, QMessageBox::Critical);
        QVERIFY(flags.testFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
    }

private:
    // A probe sends one GET of the page as "ZeltaWisp", asking every cache to
    // stay out of it. The short wait lets a second request show.
    void VerifyOneProbeRequest()
    {
        QTest::qWait(100);
        QCOMPARE(m_pServer->Requests().size(), qsizetype(1));
        QVERIFY(m_pServer->Requests().front().startsWith("GET /page HTTP/1."));
        QCOMPARE(m_pServer->Header(0, "User-Agent"), QByteArray("ZeltaWisp"));
        QCOMPARE(m_pServer->Header(0, "Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(m_pServer->Header(0, "Pragma"), QByteArray("no-cache"));
        QVERIFY(m_pServer->Header(0, "If-Modified-Since").isEmpty());
        QVERIFY(m_pServer->Header(0, "If-None-Match").isEmpty());
    }

    struct OpenedUrl {
        QUrl url;
        qsizetype nRequestsBefore;
    };

    CCryptDlg* m_pDlg = nullptr;
    std::unique_ptr<CRecordingServer> m_pServer;
    QList<OpenedUrl> m_opened;
    bool m_bBrowserStarts = true;
};

QTEST_MAIN(TestWebLink)
#include "tst_web_link.moc"
