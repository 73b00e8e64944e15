// Files dropped on the window's path fields.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

// Both path fields hold this text before a drop, so finding it afterwards shows that the drop
// changed nothing.
constexpr const char* kUntouched = "typed before";

bool WriteFile(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool MakeSymbolicLink(const QString& strTarget, const QString& strLink)
{
    // The target is stored exactly as given, so a relative target is read from the link's own
    // folder.
    return ::symlink(QFile::encodeName(strTarget).constData(), QFile::encodeName(strLink).constData()) == 0;
}

QByteArray LinkEntry(const QString& strType, const QString& strUrl)
{
    // A desktop entry whose Type and URL the rows vary: Link or Application, a file, a folder or a
    // web page.
    return QStringLiteral("[Desktop Entry]\nName=A link\nType=%1\nURL=%2\n").arg(strType, strUrl).toUtf8();
}

}  // namespace

class TestDrops : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // absolute-link points to first.txt, relative-link stores "folder/../second.txt",
    // dangling-link points to a file that was never made, folder-link to the folder, and
    // link-to-link to absolute-link. entry.desktop stores its URL fully encoded, so the space is
    // written as %20.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QDir dir(m_dir.path());
        QVERIFY(dir.mkpath(QStringLiteral("folder")));
        QVERIFY(WriteFile(Path("first.txt"), "1"));
        QVERIFY(WriteFile(Path("second.txt"), "2"));
        QVERIFY(WriteFile(Path("with space.txt"), "3"));
        QVERIFY(MakeSymbolicLink(Path("first.txt"), Path("absolute-link")));
        QVERIFY(MakeSymbolicLink(QStringLiteral("folder/../second.txt"), Path("relative-link")));
        QVERIFY(MakeSymbolicLink(Path("gone.txt"), Path("dangling-link")));
        QVERIFY(MakeSymbolicLink(Path("folder"), Path("folder-link")));
        QVERIFY(MakeSymbolicLink(Path("absolute-link"), Path("link-to-link")));
        QVERIFY(WriteFile(Path("entry.desktop"),
                          LinkEntry(QStringLiteral("Link"),
                                    QUrl::fromLocalFile(Path("with space.txt")).toString(QUrl::FullyEncoded))));
        QVERIFY(WriteFile(Path("web.desktop"),
                          LinkEntry(QStringLiteral("Link"), QStringLiteral("https://zelta-crypt.example.org/"))));
        QVERIFY(WriteFile(Path("app.desktop"),
                          LinkEntry(QStringLiteral("Application"), QUrl::fromLocalFile(Path("first.txt")).toString())));
        QVERIFY(WriteFile(Path("folder-entry.desktop"),
                          LinkEntry(QStringLiteral("Link"), QUrl::fromLocalFile(Path("folder")).toString())));
    }

    void init()
    {
        m_pDlg = new CCryptDlg;
        m_pDlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
        // A fresh dialog for each test, shown and exposed before any drag event is sent to it.
        ResetFields();
    }
    void cleanup() { delete m_pDlg; }

    // Every drag offers Copy or Move and proposes Move, as a file manager does
    // within one file system: the answer must be Copy all the same.
    void dropSetsTheFieldToTheFileItStandsFor_data()
    {
        QTest::addColumn<QStringList>("dropped");    // names in the test folder, or whole URLs
        QTest::addColumn<QString>("expected");       // a name in the test folder, or "" for no change
        QTest::addColumn<Qt::DropAction>("answer");  // what the file manager is told, at every step
        // Several items or a folder dropped on the source field make a batch of
        // this many sources; 0: the source field takes it as the destination does.
        QTest::addColumn<int>("batch");
        const Qt::DropAction copy = Qt::CopyAction;
        const Qt::DropAction refused = Qt::IgnoreAction;
        QTest::newRow("a file") << QStringList{"first.txt"} << "first.txt" << copy << 0;
        // Only the first file is taken by the destination: second.txt, the first in the list; on
        // the source field all three make a batch.
        QTest::newRow("several files: the first, or a batch on the source")
            << QStringList{"second.txt", "first.txt", "with space.txt"} << "second.txt" << copy << 3;
        // The web address is skipped and the local file after it is taken.
        QTest::newRow("the first local file after a web address")
            << QStringList{"https://zelta-crypt.example.org/a", "first.txt"} << "first.txt" << copy << 0;
        QTest::newRow("a symbolic link: the path it stores")
            << QStringList{"absolute-link"} << "first.txt" << copy << 0;
        // The expected path is the stored target joined to the link's folder and not cleaned:
        // m_dir/folder/../second.txt.
        QTest::newRow("a relative symbolic link, taken from its folder")
            << QStringList{"relative-link"} << "folder/../second.txt" << copy << 0;
        // Only one step is followed: the result is absolute-link, the path stored in link-to-link,
        // not first.txt.
        QTest::newRow("a link to a link: followed once") << QStringList{"link-to-link"} << "absolute-link" << copy << 0;
        QTest::newRow("a link entry to a file") << QStringList{"entry.desktop"} << "with space.txt" << copy << 0;
        QTest::newRow("a desktop entry that is no link: the file itself")
            << QStringList{"app.desktop"} << "app.desktop" << copy << 0;
        QTest::newRow("a link entry to a web page: the entry itself")
            << QStringList{"web.desktop"} << "web.desktop" << copy << 0;
        QTest::newRow("a folder: refused, or a batch on the source") << QStringList{"folder"} << "" << refused << 1;
        QTest::newRow("a folder before a file: refused, or a batch on the source")
            << QStringList{"folder", "first.txt"} << "" << refused << 2;
        QTest::newRow("a link to a folder: refused, or a batch on the source")
            << QStringList{"folder-link"} << "" << refused << 1;
        QTest::newRow("a link entry to a folder: refused, or a batch on the source")
            << QStringList{"folder-entry.desktop"} << "" << refused << 1;
        QTest::newRow("a link whose target is gone is refused") << QStringList{"dangling-link"} << "" << refused << 0;
        QTest::newRow("a file that does not exist is refused") << QStringList{"missing.txt"} << "" << refused << 0;
        QTest::newRow("web addresses only are refused")
            << QStringList{"https://zelta-crypt.example.org/"} << "" << refused << 0;
        // Unlike the skipped web address, a missing file or a dangling link refuses the whole
        // drop, even with an existing file among them.
        QTest::newRow("a file among missing ones")
            << QStringList{"missing.txt", "first.txt", "dangling-link"} << "" << refused << 0;
    }
    void dropSetsTheFieldToTheFileItStandsFor()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, expected);
        QFETCH(Qt::DropAction, answer);
        QFETCH(int, batch);
        QList<QUrl> urls;
        for (const QString& strName : dropped)
            urls << (strName.contains(QLatin1String("://")) ? QUrl(strName) : QUrl::fromLocalFile(Path(strName)));

        // The same drop is tried on each field in turn, both fields reset first.
        for (const char* pszTarget : {"sourceEdit", "destEdit"}) {
            ResetFields();
            auto* pTarget = FindControl<QLineEdit>(*m_pDlg, pszTarget);
            QMimeData data;
            data.setUrls(urls);
            // With Copy and Move offered and Shift held, Qt proposes Move, which the next line
            // confirms.
            const DropAnswers answers = Drop(pTarget, data, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
            QCOMPARE(answers.proposed, Qt::MoveAction);
            // A batch happens only on the source field, so the same row expects the plain answer
            // on the destination.
            const bool bBatch = batch > 0 && pTarget == FindControl<QLineEdit>(*m_pDlg, "sourceEdit");
            // The enter, move and drop answers must all be the same: Copy for a batch, otherwise
            // the row's answer.
            QCOMPARE(answers.enter, bBatch ? Qt::CopyAction : answer);
            QCOMPARE(answers.move, bBatch ? Qt::CopyAction : answer);
            QCOMPARE(answers.drop, bBatch ? Qt::CopyAction : answer);
            if (bBatch)
                QCOMPARE(pTarget->text(), QString::fromStdString(FormatMessageArgs<MSG_BATCH_SOURCE_COUNT>(batch)));
            else
                QCOMPARE(pTarget->text(), expected.isEmpty() ? QString::fromLatin1(kUntouched) : Path(expected));
            // The other field keeps its text.
            const char* pszOther = qstrcmp(pszTarget, "sourceEdit") == 0 ? "destEdit" : "sourceEdit";
            QCOMPARE(FindControl<QLineEdit>(*m_pDlg, pszOther)->text(), QString::fromLatin1(kUntouched));
        }
    }

    // Whatever the drag offers and proposes, a file is only ever taken as a copy.
    void aDropIsOnlyEverACopy_data()
    {
        QTest::addColumn<Qt::DropActions>("offered");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");  // what the user holds: the proposed action
        QTest::addColumn<Qt::DropAction>("answer");
        QTest::newRow("copy only") << Qt::DropActions(Qt::CopyAction) << Qt::KeyboardModifiers() << Qt::CopyAction;
        QTest::newRow("copy or move, move proposed")
            << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::CopyAction;
        // Alt makes Link the proposed action; the answer is still Copy, since Copy is offered.
        QTest::newRow("copy or link, link proposed")
            << (Qt::CopyAction | Qt::LinkAction) << Qt::KeyboardModifiers(Qt::AltModifier) << Qt::CopyAction;
        // Without Copy among the offered actions, the drop is refused whatever is proposed.
        QTest::newRow("move only: refused")
            << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers() << Qt::IgnoreAction;
        QTest::newRow("link only: refused")
            << Qt::DropActions(Qt::LinkAction) << Qt::KeyboardModifiers() << Qt::IgnoreAction;
    }
    void aDropIsOnlyEverACopy()
    {
        QFETCH(Qt::DropActions, offered);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(Qt::DropAction, answer);
        auto* pSource = FindControl<QLineEdit>(*m_pDlg, "sourceEdit");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path("first.txt"))});
        const DropAnswers answers = Drop(pSource, data, offered, modifiers);
        QCOMPARE(answers.enter, answer);
        QCOMPARE(answers.drop, answer);
        // A refused drop leaves the text that init's reset put in.
        QCOMPARE(pSource->text(), answer == Qt::CopyAction ? Path("first.txt") : QString::fromLatin1(kUntouched));
    }

    // The drop looks again: a file that became a folder after the drag entered
    // is refused (on the destination field: on the source field a folder makes a batch).
    void aFileThatBecameAFolderBeforeTheDropIsRefused()
    {
        // The file exists when the drag enters and is replaced by a folder of the same name before
        // the drop, so only a second check at the drop can refuse it.
        const QString strPath = Path("changing");
        QVERIFY(WriteFile(strPath, "4"));
        auto* pDest = FindControl<QLineEdit>(*m_pDlg, "destEdit");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(strPath)});
        const QPointF ptCentre = QRectF(pDest->rect()).center();
        QDragEnterEvent enter(ptCentre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pDest, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(QFile::remove(strPath));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("changing")));
        QDropEvent drop(ptCentre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pDest, &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(pDest->text(), QString::fromLatin1(kUntouched));
        // The test folder lasts for the whole test, so the folder is removed for no later test to
        // meet it.
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("changing")));
    }

    void onlyThePathFieldsTakeDrops()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path("first.txt"))});
        // No other widget, and not the dialog itself, takes drops; QVERIFY2 names the widget that
        // fails.
        for (const char* pszName : {"passwordEdit", "typeCombo", "encryptButton", "sourceGroup"})
            QVERIFY2(!FindControl<QWidget>(*m_pDlg, pszName)->acceptDrops(), pszName);
        QVERIFY(!m_pDlg->acceptDrops());
        // The same file dropped on the source field is taken, so the refusals above are not just a
        // dead dialog.
        QCOMPARE(Drop(FindControl<QWidget>(*m_pDlg, "sourceEdit"), data).drop, Qt::CopyAction);
    }

    // Dragged text is no file: the path fields neither take nor insert it.
    void draggedTextIsRefused()
    {
        auto* pSource = FindControl<QLineEdit>(*m_pDlg, "sourceEdit");
        QMimeData data;
        // Only text, no URLs, even though the text is the path of an existing file.
        data.setText(Path("first.txt"));
        const DropAnswers answers = Drop(pSource, data);
        QCOMPARE(answers.enter, Qt::IgnoreAction);
        QCOMPARE(answers.drop, Qt::IgnoreAction);
        QCOMPARE(pSource->text(), QString::fromLatin1(kUntouched));
    }

private:
    void ResetFields()
    {
        // A batch made by the row before ends as the user ends it.
        if (auto* pClear = m_pDlg->findChild<QAction*>(QStringLiteral("clearSourcesAction")); pClear->isVisible())
            pClear->trigger();
        for (const char* pszField : {"sourceEdit", "destEdit"})
            FindControl<QLineEdit>(*m_pDlg, pszField)->setText(QString::fromLatin1(kUntouched));
    }

    // Joins the name to the test folder without cleaning it, so "folder/../second.txt" stays as
    // written; the const char* overload takes the rows' literals.
    QString Path(const QString& strName) const { return m_dir.path() + QLatin1Char('/') + strName; }
    QString Path(const char* pszName) const { return Path(QString::fromUtf8(pszName)); }

    // What the field tells the drag's source at each step: the action it
    // accepts, or IgnoreAction when it refuses.
    struct DropAnswers {
        Qt::DropAction proposed = Qt::IgnoreAction;
        Qt::DropAction enter = Qt::IgnoreAction;
        Qt::DropAction move = Qt::IgnoreAction;
        Qt::DropAction drop = Qt::IgnoreAction;
    };

    static Qt::DropAction Answer(const QDropEvent& event)
    {
        // An event left unaccepted counts as IgnoreAction, whatever action it holds.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    // Drags data over pTarget and drops it there, as a file manager would.
    // The drop is sent even after a refusal, to see that it is refused too.
    static DropAnswers Drop(QWidget* pTarget, const QMimeData& data, Qt::DropActions offered = Qt::CopyAction,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Every event is sent to the centre of the target.
        const QPointF ptCentre = QRectF(pTarget->rect()).center();
        DropAnswers answers;
        QDragEnterEvent enter(ptCentre.toPoint(), offered, &data, Qt::LeftButton, modifiers);
        // The proposed action is read before sending: it is what Qt derives from the offered
        // actions and the modifiers, such as Move for Copy or Move with Shift.
        answers.proposed = enter.proposedAction();
        QApplication::sendEvent(pTarget, &enter);
        answers.enter = Answer(enter);
        // The move and the drop follow the enter with the same data, as a real drag does.
        QDragMoveEvent move(ptCentre.toPoint(), offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(pTarget, &move);
        answers.move = Answer(move);
        QDropEvent drop(ptCentre, offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(pTarget, &drop);
        answers.drop = Answer(drop);
        return answers;
    }

    QTemporaryDir m_dir;
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
