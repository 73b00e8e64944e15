// Files made where passwords were typed in an old 8-bit code page, decrypted
// from the window with the password typed into its field as characters.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

// Gives the message table's text for an id as a QString, so it can be compared with what a message
// box showed.
QString Message(int nId)
{
    return QString::fromStdString(LoadMessage(nId));
}

// Builds a path in the vectors folder under the data directory fixed at build time; the name is
// read as Latin-1, which the plain ASCII file names of the rows keep unchanged.
QString SharedFile(const char* pszName)
{
    return QStringLiteral(ZELTA_TEST_DATA "/vectors/") + QString::fromLatin1(pszName);
}

}  // namespace

class TestCodePages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new dialog for every row, so no field, choice or busy state carries over from the row
    // before; the row stops here if ShowActive fails.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_pDlg = new CCryptDlg;
        QVERIFY(ShowActive(*m_pDlg));
    }
    void cleanup() { delete m_pDlg; }

    // Type is the combo position counted from 1 and method picks the radio "method<N>Radio": row
    // "1252" selects index 3 and clicks method2Radio. Each wrong row keeps the file of a right row
    // and changes one character of its password.
    void decryptsWithThePasswordTypedInTheField_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("right");
        QTest::newRow("1252") << "m2-type4-cp1252.enc" << 4 << 2 << QStringLiteral("Grüße") << true;
        QTest::newRow("1251") << "m0-type7-cp1251.enc" << 7 << 0 << QStringLiteral("пароль") << true;
        QTest::newRow("932") << "m1-type11-cp932.enc" << 11 << 1 << QStringLiteral("パスワード") << true;
        QTest::newRow("1252, wrong") << "m2-type4-cp1252.enc" << 4 << 2 << QStringLiteral("Grüsse") << false;
        QTest::newRow("932, wrong") << "m1-type11-cp932.enc" << 11 << 1 << QStringLiteral("パスワーズ") << false;
    }
    // The right password says "Done." and nothing more; a wrong one is named as
    // such, the type and method being the file's own, and nothing is asked.
    void decryptsWithThePasswordTypedInTheField()
    {
        QFETCH(QString, file);
        QFETCH(int, type);
        QFETCH(int, method);
        QFETCH(QString, password);
        QFETCH(bool, right);
        const QString strSource = SharedFile(file.toLatin1().constData());
        const QString strOut = m_dir.filePath(QStringLiteral("out"));
        // m_dir is created once for the whole object, so an output left by an earlier row would
        // make the existence check at the end meaningless.
        QFile::remove(strOut);  // the folder lasts for every row
        CMessageBoxAnswerer answerer;
        // Answering No means any question the job asked would be declined; the count check below
        // then fails the row, because only one box may appear.
        answerer.SetAnswer(QMessageBox::No);
        Field("sourceEdit")->setText(strSource);
        Field("destEdit")->setText(strOut);
        auto* pType = FindControl<QComboBox>(*m_pDlg, "typeCombo");
        // The index is the type minus one: type 11 selects index 10.
        pType->setCurrentIndex(type - 1);
        QTest::mouseClick(FindControl<QRadioButton>(*m_pDlg, QStringLiteral("method%1Radio").arg(method).toLatin1()),
                          Qt::LeftButton);
        Field("passwordEdit")->setFocus();
        // Keys are typed one by one rather than set, so the password goes through the field's
        // keyboard input; the comparison after it proves that every character, Cyrillic or
        // Japanese, arrived as typed.
        TypeText(Field("passwordEdit"), password);
        QCOMPARE(Field("passwordEdit")->text(), password);
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "decryptButton"), Qt::LeftButton);
        // Waits for the first box, then until the job is idle, then 50 ms more, so that a late
        // second box would still be counted.
        QVERIFY(answerer.WaitForBoxes(1));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QTest::qWait(50);
        QCOMPARE(answerer.Boxes().size(), size_t(1));
        if (right) {
            QCOMPARE(answerer.Boxes()[0].strText, Message(MSG_JOB_DONE));
            // All three files hold the same plain data, so each right row compares its output with
            // plain-100.bin.
            QVERIFY(ReadAll(strOut) == ReadAll(SharedFile("plain-100.bin")));
        } else {
            QVERIFY(answerer.Boxes()[0].strText.startsWith(Message(MSG_WRONG_PASSWORD)));
            // Only an Ok button: the wrong-password box asks nothing.
            QCOMPARE(answerer.Boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(!QFile::exists(strOut));
        }
    }

private:
    QLineEdit* Field(const char* pszName) const { return FindControl<QLineEdit>(*m_pDlg, pszName); }

    QTemporaryDir m_dir;
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestCodePages)
#include "tst_code_pages.moc"
