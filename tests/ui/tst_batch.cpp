// Several files or folders at once: a batch with one password into one
// destination folder, through the real fields, buttons and boxes.
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "base/printable_name.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/batch_result_box.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

QString Message(int nId)
{
    return QString::fromStdString(LoadMessage(nId));
}

QString CountText(int nSources)
{
    return QString::fromStdString(FormatMessageArgs<MSG_BATCH_SOURCE_COUNT>(nSources));
}

QString ResultText(int nDone, int nSkipped, int nFailed)
{
    return QString::fromStdString(FormatMessageArgs<MSG_BATCH_RESULT>(nDone, nSkipped, nFailed));
}

bool WriteFile(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Bytes that differ from file to file, large enough for the progress to move.
QByteArray Contents(int nFile)
{
    QByteArray data(300000 + 1000 * nFile, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + nFile * 13) % 251);
    return data;
}

// Drags the paths over pTarget and drops them, as a file manager would.
bool Drop(QWidget* pTarget, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& strPath : paths)
        urls << QUrl::fromLocalFile(strPath);
    data.setUrls(urls);
    const QPoint ptCentre = pTarget->rect().center();
    QDragEnterEvent enter(ptCentre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    QDropEvent drop(ptCentre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

}  // namespace

class TestBatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pDir = new QTemporaryDir;
        QVERIFY(m_pDir->isValid());
        for (const char* pszFolder : {"in", "out", "back"})
            QVERIFY(QDir(m_pDir->path()).mkpath(QString::fromLatin1(pszFolder)));
        for (int i = 0; i < 3; ++i)
            QVERIFY(WriteFile(Path(kNames[i]), Contents(i)));
        m_pDlg = new CCryptDlg;
        QVERIFY(ShowActive(*m_pDlg));
    }
    void cleanup()
    {
        delete m_pDlg;
        delete m_pDir;
    }

    // Three files chosen together in the open dialog, encrypted into a folder
    // with one password and one progress, then chosen again and decrypted.
    void threeFilesThroughTheRealButtons()
    {
        BrowseSources({Path(kNames[0]), Path(kNames[1]), Path(kNames[2])});
        QCOMPARE(Field("sourceEdit")->text(), CountText(3));
        QVERIFY(Field("sourceEdit")->isReadOnly());
        QCOMPARE(Field("destEdit")->text(), Path("in"));
        ReplaceText(Field("destEdit"), Path("out"));
        ReplaceText(Field("passwordEdit"), QStringLiteral("one for all"));

        QStringList titles;
        connect(m_pDlg, &QWidget::windowTitleChanged, this, [&](const QString& strTitle) { titles << strTitle; });
        CMessageBoxAnswerer answerer;
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QCOMPARE(answerer.RepeatBoxes(), 1);
        QCOMPARE(answerer.Boxes().size(), size_t{1});
        QCOMPARE(answerer.Boxes().front().strText, ResultText(3, 0, 0));
        QTRY_COMPARE(m_pDlg->windowTitle(), Message(MSG_TITLE));
        // One progress over all the bytes: it only grows, up to 100.
        QVERIFY(titles.contains(QString::fromStdString(FormatMessageInt(MSG_PROGRESS_TITLE, 100))));
        QVERIFY(titles.size() >= 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY(
                ReadAll(Path("out/") + QString::fromLatin1(kNames[i]).section(QLatin1Char('/'), 1) + ".enc").size() >
                Contents(i).size());

        // Encrypted files make Enter decrypt.
        const QString strOut = Path("out/");
        BrowseSources({strOut + "one.txt.enc", strOut + "two words.txt.enc", strOut + "three.txt.enc"});
        QCOMPARE(Field("destEdit")->text(), Path("out"));
        ReplaceText(Field("destEdit"), Path("back"));
        QVERIFY(FindControl<QPushButton>(*m_pDlg, "decryptButton")->isDefault());
        QTest::keyClick(Field("passwordEdit"), Qt::Key_Return);
        QVERIFY(answerer.WaitForBoxes(2));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QCOMPARE(answerer.Boxes().back().strText, ResultText(3, 0, 0));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ReadAll(Path("back/") + QString::fromLatin1(kNames[i]).section(QLatin1Char('/'), 1)), Contents(i));
    }

    // Outputs that exist already: one question for all of them.
    void oneQuestionForEveryOutputThatExists_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("done");
        QTest::newRow("No keeps them") << int(QMessageBox::No) << 1;
        QTest::newRow("Yes replaces them") << int(QMessageBox::Yes) << 3;
    }
    void oneQuestionForEveryOutputThatExists()
    {
        QFETCH(int, answer);
        QFETCH(int, done);
        QVERIFY(WriteFile(Path("out/one.txt.enc"), "kept 1"));
        QVERIFY(WriteFile(Path("out/three.txt.enc"), "kept 3"));
        m_pDlg->SetSources({Path(kNames[0]), Path(kNames[1]), Path(kNames[2])});
        ReplaceText(Field("destEdit"), Path("out"));
        ReplaceText(Field("passwordEdit"), QStringLiteral("pw"));

        CMessageBoxAnswerer answerer;
        answerer.SetAnswer(static_cast<QMessageBox::StandardButton>(answer));
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(2));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QCOMPARE(answerer.Boxes().size(), size_t{2});
        QCOMPARE(answerer.Boxes()[0].strText, QString::fromStdString(FormatMessageArgs<MSG_ASK_REPLACE_MANY>(2)));
        QCOMPARE(answerer.Boxes()[0].defaultButton, QMessageBox::No);
        const QString strResult = answerer.Boxes()[1].strText;
        QVERIFY2(strResult.startsWith(ResultText(done, 0, 3 - done)), qPrintable(strResult));
        const bool bKept = answer == QMessageBox::No;
        QCOMPARE(ReadAll(Path("out/one.txt.enc")) == "kept 1", bKept);
        QCOMPARE(ReadAll(Path("out/three.txt.enc")) == "kept 3", bKept);
        QVERIFY(ReadAll(Path("out/two words.txt.enc")).size() > Contents(1).size());
        // Each kept one is named in the result.
        QCOMPARE(strResult.contains(Path("out/one.txt.enc")), bKept);
        QCOMPARE(strResult.contains(Path("out/three.txt.enc")), bKept);
    }

    // A folder is made again in the destination with what it holds; what
    // could not be done is listed by name, escaped, and the rest is done.
    void foldersAndFailuresInTheResult()
    {
        QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("in/tree/deeper")));
        QVERIFY(WriteFile(Path("in/tree/deeper/leaf.bin"), Contents(7)));
        QVERIFY(::symlink("../one.txt", QFile::encodeName(Path("in/tree/link")).constData()) == 0);
        const QString strMissing = Path("in/gone\nname.txt");
        QVERIFY(Drop(Field("sourceEdit"), {Path("in/tree"), Path(kNames[0])}));
        QCOMPARE(Field("sourceEdit")->text(), CountText(2));
        // The list of the drop, and the missing name given as a file manager might.
        m_pDlg->SetSources({Path("in/tree"), Path(kNames[0]), strMissing});
        QVERIFY(Drop(Field("destEdit"), {Path("out")}));
        QCOMPARE(Field("destEdit")->text(), Path("out"));
        ReplaceText(Field("passwordEdit"), QStringLiteral("pw"));

        CMessageBoxAnswerer answerer;
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        const CMessageBoxAnswerer::Box& result = answerer.Boxes().back();
        QVERIFY2(result.strText.startsWith(ResultText(2, 1, 1)), qPrintable(result.strText));
        QCOMPARE(result.icon, QMessageBox::Critical);
        const QString strEscaped = QString::fromStdString(PrintableFileName(strMissing.toStdString()));
        QVERIFY2(result.strText.contains(strEscaped + QStringLiteral(": ")), qPrintable(result.strText));
        QVERIFY(!result.strText.contains(strMissing));
        QVERIFY(result.strText.contains(Path("in/tree/link")));
        QVERIFY(ReadAll(Path("out/tree/deeper/leaf.bin.enc")).size() > Contents(7).size());
        QVERIFY(ReadAll(Path("out/one.txt.enc")).size() > Contents(0).size());
    }

    // The field lists the sources for the pointer and for a screen reader; the
    // clear button makes it a single editable path again.
    void theFieldListsTheSourcesAndClears()
    {
        auto* pSource = Field("sourceEdit");
        QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("in/<b>marked</b>")));
        QVERIFY(Drop(pSource, {Path(kNames[0]), Path(kNames[1]), Path("in/<b>marked</b>")}));
        const QStringList names = {Path(kNames[0]), Path(kNames[1]), Path("in/<b>marked</b>")};
        QCOMPARE(pSource->accessibleDescription(), names.join(QLatin1Char('\n')));
        // Each name a line, none of them read as markup.
        QTextDocument tip;
        tip.setHtml(pSource->toolTip());
        QCOMPARE(tip.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')), names.join(QLatin1Char('\n')));

        QAction* pClear = pSource->findChild<QAction*>(QStringLiteral("clearSourcesAction"));
        QVERIFY(pClear && pClear->isVisible());
        QToolButton* pButton = ButtonOf(pSource, "clearSourcesAction");
        QVERIFY(pButton);
        QVERIFY(pButton->toolTip().startsWith(Message(MSG_CLEAR_SOURCES)));
        QCOMPARE(QAccessible::queryAccessibleInterface(pButton)->text(QAccessible::Name), Message(MSG_CLEAR_SOURCES));
        // The keyboard clears it too.
        pSource->setFocus();
        QTest::keyClick(pSource, Qt::Key_Backspace);
        QVERIFY(!pClear->isVisible());
        QVERIFY(!pSource->isReadOnly());
        QVERIFY(Drop(pSource, names));
        QTest::mouseClick(pButton, Qt::LeftButton);
        QVERIFY(!pClear->isVisible());
        QVERIFY(!pSource->isReadOnly());
        QCOMPARE(pSource->text(), QString());
        QCOMPARE(pSource->toolTip(), QString());
        QCOMPARE(Field("destEdit")->text(), QString());
        // A single file is today's window again: a folder dropped on the destination is refused.
        QVERIFY(Drop(pSource, {Path(kNames[2])}));
        QCOMPARE(pSource->text(), Path(kNames[2]));
        QCOMPARE(Field("destEdit")->text(), Path(kNames[2]) + QStringLiteral(".enc"));
        QVERIFY(!Drop(Field("destEdit"), {Path("out")}));
    }

    // "Open the destination when done" opens the folder once, not each file.
    void theFolderOpensOnceWhenDone()
    {
        QList<QUrl> opened;
        m_pDlg->SetUrlOpener([&opened](const QUrl& url, const OpenResult& onResult) {
            opened << url;
            onResult(true);
        });
        m_pDlg->SetSources({Path(kNames[0]), Path(kNames[1])});
        ReplaceText(Field("destEdit"), Path("out"));
        ReplaceText(Field("passwordEdit"), QStringLiteral("pw"));
        FindControl<QCheckBox>(*m_pDlg, "runAfterCheck")->setChecked(true);
        CMessageBoxAnswerer answerer;
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QTRY_COMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(Path("out"))});
        QCOMPARE(answerer.Boxes().front().strText, ResultText(2, 0, 0));
    }

    // A folder typed into the field is worked through when a start button is
    // pressed, into the folder it is in.
    void aTypedFolderIsABatchAtTheStart()
    {
        ReplaceText(Field("sourceEdit"), Path("in"));
        QVERIFY(!Field("sourceEdit")->isReadOnly());
        QCOMPARE(Field("destEdit")->text(), QString());
        ReplaceText(Field("passwordEdit"), QStringLiteral("pw"));
        CMessageBoxAnswerer answerer;
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        QTRY_VERIFY(!m_pDlg->IsBusy());
        QCOMPARE(answerer.Boxes().back().strText, ResultText(3, 0, 0));
        QCOMPARE(Field("sourceEdit")->text(), CountText(1));
        QCOMPARE(Field("destEdit")->text(), m_pDir->path());
        for (int i = 0; i < 3; ++i)
            QVERIFY(ReadAll(Path(kNames[i]) + QStringLiteral(".enc")).size() > Contents(i).size());
    }

    // A long list: its first lines in the box, all of them in its details.
    void theResultBoxKeepsALongListInItsDetails()
    {
        QStringList notDone;
        for (int i = 0; i < 30; ++i)
            notDone << QStringLiteral("/data/file %1: why").arg(i);
        QString strDetails;
        CMessageBoxAnswerer answerer([&strDetails](QMessageBox& box) { strDetails = box.detailedText(); });
        ShowBatchResultBox(m_pDlg, 5, 0, 30, notDone);
        QCOMPARE(answerer.Boxes().size(), size_t{1});
        const QString strText = answerer.Boxes().front().strText;
        QVERIFY(strText.startsWith(ResultText(5, 0, 30)));
        QVERIFY(strText.contains(notDone[11] + QLatin1Char('\n')));
        QVERIFY(!strText.contains(notDone[12]));
        QVERIFY(strText.endsWith(QString::fromStdString(FormatMessageArgs<MSG_BATCH_MORE_IN_DETAILS>(18))));
        QCOMPARE(strDetails, notDone.join(QLatin1Char('\n')));
        QCOMPARE(answerer.Boxes().front().icon, QMessageBox::Critical);
    }

    // The folder button inside the source field chooses a folder: a batch of one.
    void aFolderChosenMakesABatch()
    {
        QToolButton* pButton = ButtonOf(Field("sourceEdit"), "chooseSourceFolderAction");
        QVERIFY(pButton && pButton->isVisible());
        QCOMPARE(pButton->toolTip(), Message(MSG_CHOOSE_SOURCE_FOLDER));
        ChooseFolderWith(pButton, Path("in"));
        QCOMPARE(Field("sourceEdit")->text(), CountText(1));
        QCOMPARE(Field("sourceEdit")->accessibleDescription(), Path("in"));
        QCOMPARE(Field("destEdit")->text(), m_pDir->path());
        // In a batch the destination's button chooses a folder too.
        ChooseFolderWith(FindControl<QWidget>(*m_pDlg, "destBrowseButton"), Path("out"));
        QCOMPARE(Field("destEdit")->text(), Path("out"));
    }

private:
    // The button inside pField that stands for its action named pszAction.
    static QToolButton* ButtonOf(QLineEdit* pField, const char* pszAction)
    {
        auto* pAction = pField->findChild<QAction*>(QString::fromLatin1(pszAction));
        for (QToolButton* pTool : pField->findChildren<QToolButton*>())
            if (pAction && pTool->defaultAction() == pAction)
                return pTool;
        return nullptr;
    }

    static constexpr const char* kNames[] = {"in/one.txt", "in/two words.txt", "in/three.txt"};

    QLineEdit* Field(const char* pszName) const { return FindControl<QLineEdit>(*m_pDlg, pszName); }
    QString Path(const QString& strName) const { return m_pDir->path() + QLatin1Char('/') + strName; }
    QString Path(const char* pszName) const { return Path(QString::fromUtf8(pszName)); }

    // Presses pButton and, in the file dialog of the given mode that it opens,
    // types strNames into the name field (from strFolder, when given) as a
    // person does, then accepts.
    void TypeIntoFileDialog(QWidget* pButton, QFileDialog::FileMode mode, const QString& strFolder,
                            const QString& strNames)
    {
        bool bChosen = false;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto* pFiles = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (bChosen || !pFiles || !pFiles->isVisible())
                return;
            bChosen = true;
            QCOMPARE(pFiles->fileMode(), mode);
            if (!strFolder.isEmpty())
                pFiles->setDirectory(strFolder);
            pFiles->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(strNames);
            QTimer::singleShot(0, pFiles, [pFiles] { static_cast<QDialog*>(pFiles)->accept(); });
        });
        answerer.start(10);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QVERIFY(bChosen);
    }

    void ChooseFolderWith(QWidget* pButton, const QString& strFolder)
    {
        TypeIntoFileDialog(pButton, QFileDialog::Directory, {}, strFolder);
    }

    // Several names in the open dialog, each in quotes.
    void BrowseSources(const QStringList& paths)
    {
        QStringList quoted;
        for (const QString& strPath : paths)
            quoted << QLatin1Char('"') + QFileInfo(strPath).fileName() + QLatin1Char('"');
        TypeIntoFileDialog(FindControl<QWidget>(*m_pDlg, "sourceBrowseButton"), QFileDialog::ExistingFiles,
                           QFileInfo(paths.first()).absolutePath(), quoted.join(QLatin1Char(' ')));
    }

    QTemporaryDir* m_pDir = nullptr;
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
