// What the window asks and says before and around a job, so that no typo, stray
// Enter or typed path costs a file: one row per guard, through the real fields,
// buttons and keys, each answer given as a user would.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

// The shared vector m0-type4.enc and the file it was made from.
constexpr const char* kRightPassword = "zelta-vector-0";

QString Message(int nId)
{
    return QString::fromStdString(LoadMessage(nId));
}

}  // namespace

class TestGuards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::copy(QStringLiteral(ZELTA_TEST_DATA "/vectors/plain-100.bin"), Plain()));
        QVERIFY(QFile::copy(QStringLiteral(ZELTA_TEST_DATA "/vectors/m0-type4.enc"), Encrypted()));
    }
    void init()
    {
        m_pDlg = new CCryptDlg;
        QVERIFY(ShowActive(*m_pDlg));
    }
    void cleanup() { delete m_pDlg; }

    void guardsKeepWhatTheUserDidNotMean_data()
    {
        QTest::addColumn<bool>("encryptedSource");  // else a plain file
        QTest::addColumn<QString>("dest");          // what is there: "", "file" or "dangling link"
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");  // null: repeated as typed
        QTest::addColumn<QString>("press");   // "encrypt", "decrypt" or "enter"
        QTest::addColumn<int>("answer");      // to every Yes/No question
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<bool>("written");  // else the destination is as it was, or still absent

        const QString strNull;
        const QString strNothing;
        const QString strFile = QStringLiteral("file");
        const int nYes = QMessageBox::Yes;
        const int nNo = QMessageBox::No;
        QTest::newRow("typed destination that exists, No keeps it")
            << false << strFile << "pw" << strNull << "encrypt" << nNo << QList<int>{MSG_ASK_REPLACE} << false;
        QTest::newRow("typed destination that exists, Yes replaces it")
            << false << strFile << "pw" << strNull << "encrypt" << nYes << QList<int>{MSG_ASK_REPLACE, MSG_JOB_DONE}
            << true;
        QTest::newRow("dangling link at the destination, No keeps it")
            << true << "dangling link" << kRightPassword << strNull << "decrypt" << nNo << QList<int>{MSG_ASK_REPLACE}
            << false;
        QTest::newRow("repeat differs") << false << strNothing << "pw"
                                        << "pW"
                                        << "encrypt" << nYes << QList<int>{MSG_PASSWORDS_DIFFER} << false;
        QTest::newRow("empty password, No")
            << false << strNothing << "" << strNull << "encrypt" << nNo << QList<int>{MSG_ASK_EMPTY_PASSWORD} << false;
        QTest::newRow("empty password, then the destination, Yes to both")
            << false << strFile << "" << strNull << "encrypt" << nYes
            << QList<int>{MSG_ASK_EMPTY_PASSWORD, MSG_ASK_REPLACE, MSG_JOB_DONE} << true;
        QTest::newRow("recognised source: Enter decrypts")
            << true << strNothing << kRightPassword << strNull << "enter" << nNo << QList<int>{MSG_JOB_DONE} << true;
        QTest::newRow("recognised source, wrong password: said so, nothing asked")
            << true << strNothing << "not the password" << strNull << "decrypt" << nYes
            << QList<int>{MSG_WRONG_PASSWORD} << false;
    }
    void guardsKeepWhatTheUserDidNotMean()
    {
        QFETCH(bool, encryptedSource);
        QFETCH(QString, dest);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QFETCH(QList<int>, boxes);
        QFETCH(bool, written);
        const QString strSource = encryptedSource ? Encrypted() : Plain();
        const QString strDest = m_dir.filePath(QStringLiteral("out"));
        QFile::remove(strDest);  // the folder lasts for every row
        const QByteArray earlier("the earlier file, to be kept");
        if (dest == QLatin1String("file")) {
            QFile file(strDest);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        } else if (!dest.isEmpty()) {
            QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), strDest));
        }
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::System);

        CMessageBoxAnswerer answerer;
        answerer.SetAnswer(static_cast<QMessageBox::StandardButton>(answer));
        if (!repeat.isNull())
            answerer.SetRepeatedPassword(repeat);
        ReplaceText(Field("sourceEdit"), strSource);
        ReplaceText(Field("destEdit"), strDest);
        ReplaceText(Field("passwordEdit"), password);
        // Enter presses Decrypt where the source's trailer is recognised.
        QCOMPARE(Button("decryptButton")->isDefault(), encryptedSource);
        QCOMPARE(Button("encryptButton")->isDefault(), !encryptedSource);
        if (press == QLatin1String("enter"))
            QTest::keyClick(Field("passwordEdit"), Qt::Key_Return);
        else
            QTest::mouseClick(Button(press == QLatin1String("encrypt") ? "encryptButton" : "decryptButton"),
                              Qt::LeftButton);

        QVERIFY(answerer.WaitForBoxes(static_cast<size_t>(boxes.size())));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QTest::qWait(100);  // nothing more comes
        QCOMPARE(answerer.Boxes().size(), static_cast<size_t>(boxes.size()));
        for (qsizetype i = 0; i < boxes.size(); ++i)
            CheckBox(answerer.Boxes()[static_cast<size_t>(i)], boxes[i], strSource, strDest);
        const bool bEncrypting = press == QLatin1String("encrypt");
        QCOMPARE(answerer.RepeatBoxes(), bEncrypting && !password.isEmpty() ? 1 : 0);

        if (written) {
            QVERIFY(ReadAll(strDest) != earlier);
            if (!bEncrypting)
                QCOMPARE(ReadAll(strDest), ReadAll(Plain()));
        } else {
            if (dest == QLatin1String("file"))
                QCOMPARE(ReadAll(strDest), earlier);
            QCOMPARE(QFileInfo(strDest).isSymLink(), dest == QLatin1String("dangling link"));
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::System), files);
        }
    }

    // Choosing a source fills an empty destination, or one the window filled
    // itself, with the name the command line's batch gives: the decrypt name
    // for a file with a trailer, else the encrypt name. What the user typed
    // there stays.
    void destinationIsSuggestedUntilTheUserEditsIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed") << "typed";
        QTest::newRow("dropped") << "dropped";
    }
    void destinationIsSuggestedUntilTheUserEditsIt()
    {
        QFETCH(QString, how);
        QLineEdit* pDest = Field("destEdit");
        ChooseSource(how, Plain());
        QCOMPARE(pDest->text(), Plain() + QStringLiteral(".enc"));
        ChooseSource(how, Encrypted());
        QCOMPARE(pDest->text(), m_dir.filePath(QStringLiteral("letters")));
        // The user's own word: a character added, then another source.
        pDest->setFocus();
        pDest->end(false);
        QTest::keyClick(pDest, Qt::Key_2);
        const QString strEdited = pDest->text();
        ChooseSource(how, Plain());
        QCOMPARE(pDest->text(), strEdited);
    }

    // Given at the start: a source alone gets its destination suggested; a
    // destination given with it is the user's.
    void destinationAtTheStart()
    {
        m_pDlg->SetStartPaths(Encrypted().toStdString(), {});
        QCOMPARE(Field("destEdit")->text(), Plain());
        CCryptDlg dlg;
        const QString strDest = m_dir.filePath(QStringLiteral("given"));
        dlg.SetStartPaths(Encrypted().toStdString(), strDest.toStdString());
        QCOMPARE(FindControl<QLineEdit>(dlg, "destEdit")->text(), strDest);
    }

private:
    QString Plain() const { return m_dir.filePath(QStringLiteral("letters")); }
    QString Encrypted() const { return m_dir.filePath(QStringLiteral("letters.enc")); }
    QLineEdit* Field(const char* pszName) const { return FindControl<QLineEdit>(*m_pDlg, pszName); }
    QPushButton* Button(const char* pszName) const { return FindControl<QPushButton>(*m_pDlg, pszName); }

    void ChooseSource(const QString& strHow, const QString& strPath)
    {
        QLineEdit* pSource = Field("sourceEdit");
        if (strHow == QLatin1String("typed")) {
            ReplaceText(pSource, strPath);
        } else {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(strPath)});
            const QPointF ptCentre = QRectF(pSource->rect()).center();
            QDragEnterEvent enter(ptCentre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pSource, &enter);
            QDropEvent drop(ptCentre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pSource, &drop);
        }
        QCOMPARE(pSource->text(), strPath);
    }

    // A question offers Yes and No, No the default; anything else only OK.
    static void CheckBox(const CMessageBoxAnswerer::Box& box, int nId, const QString& strSource, const QString& strDest)
    {
        QString strText = Message(nId);
        if (nId == MSG_ASK_REPLACE)
            strText = QString::fromStdString(FormatMessageArgs<MSG_ASK_REPLACE>(strDest.toStdString()));
        else if (nId == MSG_WRONG_PASSWORD)
            strText += QLatin1Char('\n') + strSource;
        QCOMPARE(box.strText, strText);
        const bool bQuestion = nId == MSG_ASK_REPLACE || nId == MSG_ASK_EMPTY_PASSWORD;
        if (bQuestion) {
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.defaultButton, QMessageBox::No);
        } else {
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
    }

    QTemporaryDir m_dir;
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestGuards)
#include "tst_guards.moc"
