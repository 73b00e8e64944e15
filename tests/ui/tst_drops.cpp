// Files dropped on the window's path fields.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

constexpr const char* kUntouched = "typed before";

bool WriteFile(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool MakeSymbolicLink(const QString& strTarget, const QString& strLink)
{
    return ::symlink(QFile::encodeName(strTarget).constData(), QFile::encodeName(strLink).constData()) == 0;
}

QByteArray LinkEntry(const QString& strType, const QString& strUrl)
{
    return QStringLiteral("[Desktop Entry]\nName=A link\nType=%1\nURL=%2\n").arg(strType, strUrl).toUtf8();
}

}  // namespace

class TestDrops : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
                          LinkEntry(QStringLiteral("Link"), QUrl::fromLocalFile(Path("with space.txt")).toString(
                                                                QUrl::FullyEncoded))));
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
        ResetFields();
    }
    void cleanup() { delete m_pDlg; }

    void dropSetsTheFieldToTheFileItStandsFor_data()
    {
        QTest::addColumn<QStringList>("dropped");   // names in the test folder, or whole URLs
        QTest::addColumn<QString>("expected");      // a name in the test folder, or "" for no change
        QTest::newRow("a file") << QStringList{"first.txt"} << "first.txt";
        QTest::newRow("the first of several files")
            << QStringList{"second.txt", "first.txt", "with space.txt"} << "second.txt";
        QTest::newRow("the first local file after a web address")
            << QStringList{"https://zelta-crypt.example.org/a", "first.txt"} << "first.txt";
        QTest::newRow("a symbolic link: the path it stores") << QStringList{"absolute-link"} << "first.txt";
        QTest::newRow("a relative symbolic link, taken from its folder")
            << QStringList{"relative-link"} << "folder/../second.txt";
        QTest::newRow("a link to a link: followed once") << QStringList{"link-to-link"} << "absolute-link";
        QTest::newRow("a link entry to a file") << QStringList{"entry.desktop"} << "with space.txt";
        QTest::newRow("a desktop entry that is no link: the file itself")
            << QStringList{"app.desktop"} << "app.desktop";
        QTest::newRow("a link entry to a web page: the entry itself")
            << QStringList{"web.desktop"} << "web.desktop";
        QTest::newRow("a folder is refused") << QStringList{"folder"} << "";
        QTest::newRow("a link to a folder is refused") << QStringList{"folder-link"} << "";
        QTest::newRow("a link entry to a folder is refused") << QStringList{"folder-entry.desktop"} << "";
        QTest::newRow("a link whose target is gone is refused") << QStringList{"dangling-link"} << "";
        QTest::newRow("a file that does not exist is refused") << QStringList{"missing.txt"} << "";
        QTest::newRow("web addresses only are refused") << QStringList{"https://zelta-crypt.example.org/"} << "";
    }
    void dropSetsTheFieldToTheFileItStandsFor()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, expected);
        QList<QUrl> urls;
        for (const QString& strName : dropped)
            urls << (strName.contains(QLatin1String("://")) ? QUrl(strName) : QUrl::fromLocalFile(Path(strName)));

        for (const char* pszTarget : {"sourceEdit", "destEdit"}) {
            ResetFields();
            auto* pTarget = FindControl<QLineEdit>(*m_pDlg, pszTarget);
            QMimeData data;
            data.setUrls(urls);
            Drop(pTarget, data);
            QCOMPARE(pTarget->text(), expected.isEmpty() ? QString::fromLatin1(kUntouched) : Path(expected));
            // The other field keeps its text.
            const char* pszOther = qstrcmp(pszTarget, "sourceEdit") == 0 ? "destEdit" : "sourceEdit";
            QCOMPARE(FindControl<QLineEdit>(*m_pDlg, pszOther)->text(), QString::fromLatin1(kUntouched));
        }
    }

    void onlyThePathFieldsTakeDrops()
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path("first.txt"))});
        for (const char* pszName : {"passwordEdit", "typeCombo", "encryptButton", "sourceGroup"})
            QVERIFY2(!FindControl<QWidget>(*m_pDlg, pszName)->acceptDrops(), pszName);
        QVERIFY(!m_pDlg->acceptDrops());
        QVERIFY(Drop(FindControl<QWidget>(*m_pDlg, "sourceEdit"), data));
    }

    // Dragged text is no file: the path fields neither take nor insert it.
    void draggedTextIsRefused()
    {
        auto* pSource = FindControl<QLineEdit>(*m_pDlg, "sourceEdit");
        QMimeData data;
        data.setText(Path("first.txt"));
        QVERIFY(!Drop(pSource, data));
        QCOMPARE(pSource->text(), QString::fromLatin1(kUntouched));
    }

private:
    void ResetFields()
    {
        for (const char* pszField : {"sourceEdit", "destEdit"})
            FindControl<QLineEdit>(*m_pDlg, pszField)->setText(QString::fromLatin1(kUntouched));
    }

    QString Path(const QString& strName) const { return m_dir.path() + QLatin1Char('/') + strName; }
    QString Path(const char* pszName) const { return Path(QString::fromUtf8(pszName)); }

    // Drags data over pTarget and drops it there, as a file manager would.
    // Returns whether the field agreed to take the drag.
    static bool Drop(QWidget* pTarget, const QMimeData& data)
    {
        const QPointF ptCentre = QRectF(pTarget->rect()).center();
        QDragEnterEvent enter(ptCentre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(ptCentre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &drop);
        return true;
    }

    QTemporaryDir m_dir;
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
