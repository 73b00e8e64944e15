// Picking the two files with the file dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

// What the person at the file dialog does.
struct Choice {
    QString strFile;  // empty: cancel
    // Clicked on any message box that shows while Browse's timer is running; only the tests that
    // expect the overwrite question set it.
    QMessageBox::StandardButton overwriteAnswer = QMessageBox::NoButton;
};

// Succeeds only when the file opens and every byte is written, so a short write counts as a
// failure.
bool WriteFile(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace

class TestBrowse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test starts with a shown dialog whose three fields already hold typed text, so a test
    // can check which fields a browse changed.
    void init()
    {
        // m_dir is a member of the single test object, so every test shares one folder, and
        // chosen.txt is written again before each test.
        QVERIFY(m_dir.isValid());
        QVERIFY(WriteFile(Path("chosen.txt"), "chosen"));
        m_pDlg = new CCryptDlg;
        m_pDlg->show();
        // Clicks are sent only after the window is exposed, so they reach the buttons.
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
        Field("sourceEdit")->setText(QStringLiteral("typed source"));
        Field("destEdit")->setText(QStringLiteral("typed destination"));
        QTest::keyClicks(Field("passwordEdit"), QStringLiteral("typed password"));
    }
    void cleanup()
    {
        delete m_pDlg;
        // The test object lives across all tests, so the titles and the question count are reset
        // here for the next test.
        m_titles.clear();
        m_overwriteQuestions = 0;
    }

    void openDialogSetsTheSourceAndKeepsTheRest()
    {
        Browse("sourceBrowseButton", {Path("chosen.txt")});
        QCOMPARE(Field("sourceEdit")->text(), Path("chosen.txt"));
        QCOMPARE(Field("destEdit")->text(), QStringLiteral("typed destination"));
        QCOMPARE(Field("passwordEdit")->text(), QStringLiteral("typed password"));
        // value(0) gives an empty string when no dialog was seen, so the comparison fails instead
        // of reading past the list.
        QCOMPARE(m_titles.value(0), QString::fromStdString(LoadMessage(MSG_OPEN_SOURCE)));
    }

    void cancelledDialogsChangeNothing()
    {
        // An empty Choice makes AnswerFileDialog reject each dialog.
        Browse("sourceBrowseButton", {});
        Browse("destBrowseButton", {});
        QCOMPARE(Field("sourceEdit")->text(), QStringLiteral("typed source"));
        QCOMPARE(Field("destEdit")->text(), QStringLiteral("typed destination"));
    }

    // Choosing an existing file asks first; saying yes only sets the path.
    void saveDialogAsksBeforeNamingAnExistingFile()
    {
        Browse("destBrowseButton", {Path("chosen.txt"), QMessageBox::Yes});
        QCOMPARE(m_overwriteQuestions, 1);
        QCOMPARE(Field("destEdit")->text(), Path("chosen.txt"));
        QCOMPARE(Field("sourceEdit")->text(), QStringLiteral("typed source"));
        QCOMPARE(m_titles.value(0), QString::fromStdString(LoadMessage(MSG_SAVE_DEST)));
        // Said yes, yet the file still holds its old bytes: the save dialog only names the path.
        QFile chosen(Path("chosen.txt"));
        QVERIFY(chosen.open(QIODevice::ReadOnly));
        QCOMPARE(chosen.readAll(), QByteArray("chosen"));
    }

    // The save dialog's question stands for the job: it replaces that file
    // without asking again.
    void saveDialogsAnswerStandsForTheJob()
    {
        QVERIFY(WriteFile(Path("plain"), "plain"));
        Browse("destBrowseButton", {Path("chosen.txt"), QMessageBox::Yes});
        Field("sourceEdit")->setText(Path("plain"));
        CMessageBoxAnswerer answerer;
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        QCOMPARE(answerer.Boxes().front().strText, QString::fromStdString(LoadMessage(MSG_JOB_DONE)));
        QCOMPARE(answerer.RepeatBoxes(), 1);
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QFile chosen(Path("chosen.txt"));
        QVERIFY(chosen.open(QIODevice::ReadOnly));
        QVERIFY(chosen.readAll().size() > 5);
    }

private:
    QLineEdit* Field(const char* pszName) const { return FindControl<QLineEdit>(*m_pDlg, pszName); }
    QString Path(const char* pszName) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(pszName); }

    // Presses the browse button and answers the file dialog it opens.
    void Browse(const char* pszButton, const Choice& choice)
    {
        // The modal dialog runs its own event loop inside the click below, where this timer keeps
        // firing every 10 ms; as a local it stops when Browse returns.
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, this, [&] { AnswerDialogs(choice); });
        answerer.start(10);
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, pszButton), Qt::LeftButton);
    }

    void AnswerDialogs(const Choice& choice)
    {
        QWidget* pModal = QApplication::activeModalWidget();
        // The message box is checked first because, while it asks about overwriting, it is the
        // active modal widget above the file dialog.
        if (auto* pQuestion = qobject_cast<QMessageBox*>(pModal); pQuestion && pQuestion->isVisible()) {
            ++m_overwriteQuestions;
            pQuestion->button(choice.overwriteAnswer)->click();
        } else if (auto* pFiles = qobject_cast<QFileDialog*>(pModal); pFiles && pFiles->isVisible()) {
            AnswerFileDialog(*pFiles, choice);
        }
    }

    void AnswerFileDialog(QFileDialog& files, const Choice& choice)
    {
        // A new dialog gets its title recorded and is answered at once; for the same dialog,
        // another answer is given only after 200 ms, so ticks that come while it is still handling
        // the first answer are ignored.
        if (&files != m_pAnswered) {
            m_pAnswered = &files;
            m_titles << files.windowTitle();
        } else if (!m_sinceAnswer.hasExpired(200)) {
            return;
        }
        m_sinceAnswer.start();
        if (choice.strFile.isEmpty()) {
            files.reject();
            return;
        }
        // Typed, as a person would: a selection made in the list may be
        // dropped while the dialog still reads its folder in the background.
        auto* pName = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(pName);
        pName->setText(choice.strFile);
        // Accepting may ask about overwriting; that question needs this
        // timer again, so it is asked after this call has returned.
        QFileDialog* pFiles = &files;
        QTimer::singleShot(0, pFiles, [pFiles] { static_cast<QDialog*>(pFiles)->accept(); });
    }

    QTemporaryDir m_dir;
    CCryptDlg* m_pDlg = nullptr;
    QStringList m_titles;
    int m_overwriteQuestions = 0;
    // A QPointer becomes null when its dialog is destroyed, so a dialog opened later always counts
    // as new.
    QPointer<QFileDialog> m_pAnswered;
    // Restarted at each answer; only read for a dialog already answered, so it has always been
    // started by then.
    QElapsedTimer m_sinceAnswer;
};

QTEST_MAIN(TestBrowse)
#include "tst_browse.moc"
