// Jobs driven through the window as a person would: typing, choosing,
// pressing the buttons and answering the message boxes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstring>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

constexpr const char* kPassword = "Sesame 1234";

QString Message(int nId)
{
    return QString::fromStdString(LoadMessage(nId));
}

bool WriteAll(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// More than two chunks of every method, with a last one that is not whole.
QByteArray SampleData()
{
    QByteArray data(100'003, Qt::Uninitialized);
    QRandomGenerator generator(20240611);
    for (char& c : data)
        c = static_cast<char>(generator.generate() & 0xFF);
    return data;
}

// Picks "Type nType" with the keyboard.
void ChooseType(QComboBox* pType, int nType)
{
    pType->setFocus();
    QTest::keyClick(pType, Qt::Key_Home);
    for (int i = 1; i < nType; ++i)
        QTest::keyClick(pType, Qt::Key_Down);
}

bool BarIsBlank(QWidget* pBar)
{
    const QImage image = pBar->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
        }
    }
    return true;
}

}  // namespace

class TestJobFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_strSource = m_dir.filePath(QStringLiteral("plain.bin"));
        QVERIFY(WriteAll(m_strSource, SampleData()));
        m_pDlg = new CCryptDlg;
        m_pDlg->SetUrlOpener([this](const QUrl& url, const OpenResult& onResult) {
            m_opened.push_back(url);
            onResult(m_bOpenerFinds);
        });
        m_pDlg->show();
        // Without a window manager nobody else activates it.
        m_pDlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pDlg));
    }
    void cleanup()
    {
        delete m_pDlg;
        m_opened.clear();
        m_bOpenerFinds = true;
    }

    void encryptsAndDecryptsLikeTheCommandLine_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("type");
        QTest::newRow("method 0, Type 1") << 0 << 1;
        QTest::newRow("method 1, Type 7") << 1 << 7;
        QTest::newRow("method 2, Type 15") << 2 << 15;
    }
    void encryptsAndDecryptsLikeTheCommandLine()
    {
        QFETCH(int, method);
        QFETCH(int, type);
        const QString strEncrypted = m_dir.filePath(QStringLiteral("window.zc"));
        const QString strDecrypted = m_dir.filePath(QStringLiteral("window.out"));
        // The folder lasts for every row: nothing is there to be replaced.
        QFile::remove(strEncrypted);
        QFile::remove(strDecrypted);
        QStringList titles;
        connect(m_pDlg, &QWidget::windowTitleChanged, this, [&](const QString& strTitle) { titles << strTitle; });

        CMessageBoxAnswerer answerer([&](const QMessageBox&) {
            if (answerer.Boxes().size() == 1)
                CheckSecondStartDoesNothing();
        });
        ReplaceText(Field("sourceEdit"), m_strSource);
        ReplaceText(Field("destEdit"), strEncrypted);
        ChooseType(FindControl<QComboBox>(*m_pDlg, "typeCombo"), type);
        QTest::mouseClick(FindControl<QRadioButton>(*m_pDlg, QStringLiteral("method%1Radio").arg(method).toLatin1()),
                          Qt::LeftButton);
        ReplaceText(Field("passwordEdit"), QString::fromLatin1(kPassword));
        // Enter in the password field presses the default button: encrypt,
        // once the password has been typed a second time.
        QTest::keyClick(Field("passwordEdit"), Qt::Key_Return);
        QVERIFY(answerer.WaitForBoxes(1));
        QCOMPARE(answerer.RepeatBoxes(), 1);
        CheckJobEndedWell(answerer, titles, 1);

        ReplaceText(Field("sourceEdit"), strEncrypted);
        ReplaceText(Field("destEdit"), strDecrypted);
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "decryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(2));
        CheckJobEndedWell(answerer, titles, 2);
        QVERIFY(ReadAll(strDecrypted) == ReadAll(m_strSource));

#ifdef ZELTA_CLI_PATH
        const QString strCliEncrypted = m_dir.filePath(QStringLiteral("cli.zc"));
        const QString strCliDecrypted = m_dir.filePath(QStringLiteral("cli.out"));
        RunCli({QStringLiteral("encrypt"), QStringLiteral("-t"), QString::number(type), QStringLiteral("-m"),
                QString::number(method), m_strSource, strCliEncrypted});
        QVERIFY2(ReadAll(strCliEncrypted) == ReadAll(strEncrypted), "encrypted outputs differ");
        RunCli({QStringLiteral("decrypt"), QStringLiteral("-t"), QString::number(type), QStringLiteral("-m"),
                QString::number(method), strEncrypted, strCliDecrypted});
        QVERIFY2(ReadAll(strCliDecrypted) == ReadAll(strDecrypted), "decrypted outputs differ");
#else
        QSKIP("the command line is not built");
#endif
    }

    void refusalsShowTheirMessage_data()
    {
        QTest::addColumn<QString>("source");  // "plain" stands for the sample file
        QTest::addColumn<QString>("dest");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("detail");  // the second line: the file and the system's reason
        QTest::newRow("no source") << ""
                                   << "out.zc" << int(MSG_SOURCE_EMPTY) << ""
                                   << "";
        QTest::newRow("no destination") << "plain"
                                        << "" << int(MSG_DEST_EMPTY) << ""
                                        << "";
        QTest::newRow("missing source") << "/no/such/file"
                                        << "out.zc" << int(MSG_SOURCE_MISSING) << "/no/such/file"
                                        << "";
        QTest::newRow("source is destination") << "plain"
                                               << "plain" << int(MSG_SAME_FILE) << ""
                                               << "plain";
        QTest::newRow("destination cannot be made")
            << "plain"
            << "/no/such/folder/out.zc" << int(MSG_DEST_UNCREATABLE) << ""
            << "/no/such/folder/out.zc: " + QString::fromLocal8Bit(strerror(ENOENT));
    }
    void refusalsShowTheirMessage()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(int, message);
        QFETCH(QString, argument);
        QFETCH(QString, detail);
        const auto pathOf = [&](const QString& strName) {
            if (strName == QLatin1String("plain"))
                return m_strSource;
            return strName.isEmpty() || strName.startsWith(QLatin1Char('/')) ? strName : m_dir.filePath(strName);
        };

        CMessageBoxAnswerer answerer;
        ReplaceText(Field("sourceEdit"), pathOf(source));
        ReplaceText(Field("destEdit"), pathOf(dest));
        ReplaceText(Field("passwordEdit"), QString::fromLatin1(kPassword));
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        const CMessageBoxAnswerer::Box& box = answerer.Boxes().front();
        QCOMPARE(box.icon, QMessageBox::Critical);
        const QString strDetail = detail == QLatin1String("plain") ? m_strSource : detail;
        QCOMPARE(box.strText,
                 MessageTextOf(message, argument) + (strDetail.isEmpty() ? QString() : QLatin1Char('\n') + strDetail));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QTRY_COMPARE(m_pDlg->windowTitle(), Message(MSG_TITLE));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("out.zc"))));
        QVERIFY(ReadAll(m_strSource) == SampleData());
    }

    // A job that fails once its progress shows: the error box comes over the
    // progress title, and the title and bar come back all the same. The job
    // reaches the window only through the window's own thread.
    void failureAfterProgressPutsTheTitleBack()
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full, whose writes fail");
        QStringList titles;
        int nTitlesFromOtherThreads = 0;
        connect(
            m_pDlg, &QWidget::windowTitleChanged, this,
            [&](const QString& strTitle) {
                titles << strTitle;
                if (QThread::currentThread() != m_pDlg->thread())
                    ++nTitlesFromOtherThreads;
            },
            Qt::DirectConnection);
        QString strTitleUnderBox;
        CMessageBoxAnswerer answerer([&](const QMessageBox& box) {
            if (box.icon() == QMessageBox::Critical)
                strTitleUnderBox = m_pDlg->windowTitle();
        });
        // The device exists: Yes to replacing it, as the user would answer.
        answerer.SetAnswer(QMessageBox::Yes);
        ReplaceText(Field("sourceEdit"), m_strSource);
        ReplaceText(Field("destEdit"), QStringLiteral("/dev/full"));
        ReplaceText(Field("passwordEdit"), QString::fromLatin1(kPassword));
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(2));
        QCOMPARE(answerer.Boxes().front().strText,
                 QString::fromStdString(FormatMessageArgs<MSG_ASK_REPLACE>(std::string("/dev/full"))));
        const CMessageBoxAnswerer::Box& box = answerer.Boxes().back();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.strText, MessageTextOf(MSG_WRITE_FAILED, QString::fromLocal8Bit(strerror(ENOSPC))) +
                                  QStringLiteral("\n/dev/full"));
        QVERIFY2(strTitleUnderBox != Message(MSG_TITLE) && !titles.isEmpty() && strTitleUnderBox == titles.back(),
                 qPrintable(strTitleUnderBox));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QCOMPARE(nTitlesFromOtherThreads, 0);
        QTRY_COMPARE(m_pDlg->windowTitle(), Message(MSG_TITLE));
        QVERIFY(BarIsBlank(FindControl<QWidget>(*m_pDlg, "progressBar")));
        QVERIFY(ReadAll(m_strSource) == SampleData());
    }

    // The window has no --force: a source without a trailer, or with one that
    // records another type or method than the chosen ones, asks whether to
    // decrypt anyway (No the default). Another password alone is not asked
    // about (tst_guards).
    void askBeforeDecryptingAnyway_data()
    {
        QTest::addColumn<bool>("otherType");  // else a plain file, without a trailer
        QTest::addColumn<bool>("yes");
        QTest::newRow("no trailer, No") << false << false;
        QTest::newRow("no trailer, Yes") << false << true;
        QTest::newRow("other type, No") << true << false;
        QTest::newRow("other type, Yes") << true << true;
    }
    void askBeforeDecryptingAnyway()
    {
        QFETCH(bool, otherType);
        QFETCH(bool, yes);
        CMessageBoxAnswerer answerer;
        answerer.SetAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        ReplaceText(Field("passwordEdit"), QString::fromLatin1(kPassword));
        QString strSource = m_strSource;
        if (otherType) {
            strSource = m_dir.filePath(QStringLiteral("other.zc"));
            QFile::remove(strSource);  // the folder lasts for every row
            ReplaceText(Field("sourceEdit"), m_strSource);
            ReplaceText(Field("destEdit"), strSource);
            QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
            QVERIFY(answerer.WaitForBoxes(1));
            QTRY_VERIFY(!m_pDlg->IsBusy());
        }
        const size_t nBefore = answerer.Boxes().size();
        const QString strOut = m_dir.filePath(QStringLiteral("asked.out"));
        QFile::remove(strOut);  // the folder lasts for every row
        ReplaceText(Field("sourceEdit"), strSource);
        ReplaceText(Field("destEdit"), strOut);
        // The source has set Type 1, as recorded: the user chooses another.
        if (otherType)
            ChooseType(FindControl<QComboBox>(*m_pDlg, "typeCombo"), 2);
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "decryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(nBefore + 1));
        const CMessageBoxAnswerer::Box& question = answerer.Boxes()[nBefore];
        QCOMPARE(question.icon, QMessageBox::Warning);
        const QString strRefusal = Message(otherType ? MSG_TRAILER_MISMATCH : MSG_NO_TRAILER);
        QCOMPARE(question.strText,
                 strRefusal + QLatin1Char('\n') + strSource + QStringLiteral("\n\n") + Message(MSG_DECRYPT_ANYWAY));
        QCOMPARE(question.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(question.defaultButton, QMessageBox::No);
        if (yes) {
            QVERIFY(answerer.WaitForBoxes(nBefore + 2));
            QCOMPARE(answerer.Boxes().back().strText, Message(MSG_JOB_DONE));
        }
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QTest::qWait(50);
        QCOMPARE(answerer.Boxes().size(), nBefore + (yes ? 2 : 1));
        QCOMPARE(QFile::exists(strOut), yes);
    }

    // The output opens in its program instead of the completion box; when no
    // program can open it, the box comes after all and says so.
    void runAfterOpensTheOutputInsteadOfTelling_data()
    {
        QTest::addColumn<bool>("found");
        QTest::newRow("a program opens it") << true;
        QTest::newRow("no program can open it") << false;
    }
    void runAfterOpensTheOutputInsteadOfTelling()
    {
        QFETCH(bool, found);
        m_bOpenerFinds = found;
        const QString strEncrypted = m_dir.filePath(QStringLiteral("opened.zc"));
        QFile::remove(strEncrypted);  // the folder lasts for every row
        CMessageBoxAnswerer answerer;
        ReplaceText(Field("sourceEdit"), m_strSource);
        ReplaceText(Field("destEdit"), strEncrypted);
        ReplaceText(Field("passwordEdit"), QString::fromLatin1(kPassword));
        QTest::keyClick(FindControl<QCheckBox>(*m_pDlg, "runAfterCheck"), Qt::Key_Space);
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), size_t(1));
        QCOMPARE(m_opened.front(), QUrl::fromLocalFile(strEncrypted));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        if (found) {
            QTest::qWait(50);
            QVERIFY(answerer.Boxes().empty());
        } else {
            QVERIFY(answerer.WaitForBoxes(1));
            QCOMPARE(answerer.Boxes().front().icon, QMessageBox::Warning);
            QCOMPARE(answerer.Boxes().front().strText, Message(MSG_DONE_BUT_NOT_OPENED));
        }
        QVERIFY(ReadAll(strEncrypted).size() > SampleData().size());
    }

    // Escape, Close and the window manager's close ask before they stop a
    // job. No lets it run on; Yes stops it, leaves no partial output and the
    // earlier destination as it was, and the window says so and stays open.
    void closingDuringAJobAsksToStopIt_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("yes");  // the first answer
        QTest::newRow("Escape, No, then Close, Yes") << "escape" << false;
        QTest::newRow("window manager's close, No, then Close, Yes") << "close" << false;
        QTest::newRow("Close button, Yes") << "button" << true;
    }
    void closingDuringAJobAsksToStopIt()
    {
        QFETCH(QString, way);
        QFETCH(bool, yes);
        // Sparse, so cheap to make, and long enough for method 2 to be stopped half-way.
        const QString strBig = m_dir.filePath(QStringLiteral("big.bin"));
        const QString strDest = m_dir.filePath(QStringLiteral("big.zc"));
        QFile big(strBig);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(1) << 30));
        big.close();
        const QByteArray earlier("the earlier destination");
        QVERIFY(WriteAll(strDest, earlier));
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);

        bool bAnswerYes = yes;
        CMessageBoxAnswerer answerer([&](QMessageBox& box) {
            if (box.text() != Message(MSG_ASK_STOP))
                return;
            QVERIFY(m_pDlg->isVisible());
            QCOMPARE(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::No));
            box.button(bAnswerYes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // Yes to replacing the earlier destination: only the job's end does that.
        answerer.SetAnswer(QMessageBox::Yes);
        ReplaceText(Field("sourceEdit"), strBig);
        ReplaceText(Field("destEdit"), strDest);
        ReplaceText(Field("passwordEdit"), QString::fromLatin1(kPassword));
        QTest::mouseClick(FindControl<QRadioButton>(*m_pDlg, "method2Radio"), Qt::LeftButton);
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QTRY_VERIFY(m_pDlg->IsBusy());
        QCOMPARE(answerer.Boxes().size(), size_t(1));
        QCOMPARE(answerer.Boxes().front().strText,
                 QString::fromStdString(FormatMessageArgs<MSG_ASK_REPLACE>(strDest.toStdString())));
        // A visible way to stop.
        auto* pCancel = FindControl<QAbstractButton>(*m_pDlg, "cancelButton");
        QTRY_COMPARE(pCancel->text(), Message(MSG_STOP));

        CloseWindow(way);
        QCOMPARE(answerer.Boxes().size(), size_t(2));
        const CMessageBoxAnswerer::Box& question = answerer.Boxes()[1];
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.strText, Message(MSG_ASK_STOP));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        if (!yes) {
            QVERIFY(m_pDlg->isVisible());
            QVERIFY(m_pDlg->IsBusy());
            bAnswerYes = true;
            CloseWindow(QStringLiteral("button"));
        }
        QVERIFY(answerer.WaitForBoxes(yes ? 3 : 4));
        const CMessageBoxAnswerer::Box& stopped = answerer.Boxes().back();
        QCOMPARE(stopped.icon, QMessageBox::Warning);
        QCOMPARE(stopped.strText, Message(MSG_JOB_STOPPED));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QTRY_COMPARE(pCancel->text(), Message(MSG_CLOSE));
        QTRY_COMPARE(m_pDlg->windowTitle(), Message(MSG_TITLE));
        QVERIFY(BarIsBlank(FindControl<QWidget>(*m_pDlg, "progressBar")));
        QVERIFY(m_pDlg->isVisible());
        QCOMPARE(ReadAll(strDest), earlier);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);

        // The stop was for that job only: the next one runs to its end (once
        // it has been told to replace the earlier destination again).
        ReplaceText(Field("sourceEdit"), m_strSource);
        const size_t nBefore = answerer.Boxes().size();
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(nBefore + 2));
        QCOMPARE(answerer.Boxes().back().strText, Message(MSG_JOB_DONE));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QVERIFY(ReadAll(strDest).size() > SampleData().size());
    }

    // A job that ends while the window asks whether to stop it takes the
    // question away: there is nothing left to stop, and the job's own box is the
    // only one left. The job writes into a FIFO that the test reads: it cannot
    // end before the test, with the question up, reads what it writes.
    void questionGoesWhenTheJobEnds()
    {
        QVERIFY(WriteAll(m_strSource, QByteArray(1 << 20, 'z')));  // far more than a pipe holds
        const QString strFifo = m_dir.filePath(QStringLiteral("slow.fifo"));
        const QByteArray fifoName = QFile::encodeName(strFifo);
        QCOMPARE(mkfifo(fifoName.constData(), 0600), 0);
        // Opened before the job opens it, so that the job has its reader.
        const int nReader = open(fifoName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(nReader >= 0);
        qint64 nRead = 0;
        bool bEnded = false;  // the job closed its end
        const auto drain = [&] {
            char acBuffer[65536];
            ssize_t nChunk = 0;
            while ((nChunk = read(nReader, acBuffer, sizeof acBuffer)) > 0)
                nRead += nChunk;
            bEnded = bEnded || nChunk == 0;
        };
        const auto openQuestion = [this]() -> QMessageBox* {
            for (auto* pBox : m_pDlg->findChildren<QMessageBox*>()) {
                if (pBox->isVisible() && pBox->text() == Message(MSG_ASK_STOP))
                    return pBox;
            }
            return nullptr;
        };
        // The job can end only once the question is up.
        QTimer drainer;
        connect(&drainer, &QTimer::timeout, this, [&] {
            if (openQuestion())
                drain();
        });
        drainer.start(5);
        bool bQuestionShownWithDone = true;
        CMessageBoxAnswerer answerer([&](QMessageBox& box) {
            if (box.text() == Message(MSG_JOB_DONE))
                bQuestionShownWithDone = openQuestion() != nullptr;
        });
        answerer.SetAnswer(QMessageBox::Yes);  // the FIFO exists: Yes, write into it
        // Should the window not take its question back, the test does, and fails.
        bool bTimedOut = false;
        QTimer::singleShot(30000, this, [&] {
            if (QMessageBox* pQuestion = openQuestion()) {
                bTimedOut = true;
                pQuestion->reject();
            }
        });
        ReplaceText(Field("sourceEdit"), m_strSource);
        ReplaceText(Field("destEdit"), strFifo);
        ReplaceText(Field("passwordEdit"), QString::fromLatin1(kPassword));
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QTRY_VERIFY(m_pDlg->IsBusy());
        const size_t nBefore = answerer.Boxes().size();  // the Replace question
        answerer.LeaveOpen(QMessageBox::Question);       // from here on, the question whether to stop
        CloseWindow(QStringLiteral("escape"));           // returns once the question has gone
        QVERIFY(!bTimedOut);
        // Asked, then done, the question gone before the completion box came, and nothing stopped.
        QCOMPARE(answerer.Boxes().size(), nBefore + 2);
        QCOMPARE(answerer.Boxes()[nBefore].strText, Message(MSG_ASK_STOP));
        QCOMPARE(answerer.Boxes().back().strText, Message(MSG_JOB_DONE));
        QVERIFY(!bQuestionShownWithDone);
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QVERIFY(m_pDlg->isVisible());
        QTRY_VERIFY((drain(), bEnded));
        close(nReader);
        QVERIFY(nRead > (1 << 20));  // the data and the trailer
    }

private:
    // The three ways a person closes the window.
    void CloseWindow(const QString& strWay)
    {
        if (strWay == QLatin1String("escape"))
            QTest::keyClick(m_pDlg, Qt::Key_Escape);
        else if (strWay == QLatin1String("close"))
            QVERIFY(!m_pDlg->close());
        else
            QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "cancelButton"), Qt::LeftButton);
    }

    QLineEdit* Field(const char* pszName) const
    {
        return FindControl<QLineEdit>(*m_pDlg, pszName);
    }

    // A start while a job runs gets a worker of its own, which finds the job
    // running and ends without a word.
    void CheckSecondStartDoesNothing()
    {
        const auto workers = [this] { return m_pDlg->findChildren<QThread*>().size(); };
        QCOMPARE(workers(), qsizetype(1));
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QTRY_COMPARE(workers(), qsizetype(2));
        QTRY_COMPARE_WITH_TIMEOUT(workers(), qsizetype(1), 2000);
        QVERIFY(m_pDlg->IsBusy());
    }

    void CheckJobEndedWell(const CMessageBoxAnswerer& answerer, QStringList& titles, size_t nBoxes)
    {
        const CMessageBoxAnswerer::Box& box = answerer.Boxes().back();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.strText, Message(MSG_JOB_DONE));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QTRY_COMPARE(m_pDlg->windowTitle(), Message(MSG_TITLE));
        // The progress reached the window while the job ran, up to 100 percent.
        QVERIFY(titles.size() >= 2);
        QVERIFY2(titles[titles.size() - 2].contains(QLatin1String("100")), qPrintable(titles.join(QLatin1Char('|'))));
        titles.clear();
        QVERIFY(BarIsBlank(FindControl<QWidget>(*m_pDlg, "progressBar")));
        QCOMPARE(answerer.Boxes().size(), nBoxes);
    }

    void RunCli(const QStringList& arguments)
    {
#ifdef ZELTA_CLI_PATH
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZELTACRYPT_PASSWORD"), QString::fromLatin1(kPassword));
        cli.setProcessEnvironment(environment);
        QStringList quietArguments = arguments;
        quietArguments.insert(1, QStringLiteral("-q"));
        cli.start(QStringLiteral(ZELTA_CLI_PATH), quietArguments);
        QVERIFY(cli.waitForFinished(30000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
#else
        Q_UNUSED(arguments);
#endif
    }

    QTemporaryDir m_dir;
    QString m_strSource;
    CCryptDlg* m_pDlg = nullptr;
    std::vector<QUrl> m_opened;
    bool m_bOpenerFinds = true;
};

QTEST_MAIN(TestJobFlow)
#include "tst_job_flow.moc"
