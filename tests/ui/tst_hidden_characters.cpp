// Paths with characters that a field cannot show as they are (a newline shows
// as a blank, U+202E turns the rest of the name around): the field keeps the
// exact path, a line under it says so and shows the path escaped, and the
// window's message boxes and its own command line show such names escaped too.
#include <QAccessible>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <utility>

#include "files/file_io.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/start_arguments.h"
#include "ui_test_support.h"

namespace {

QString HintShowing(const QString& strEscaped)
{
    return QString::fromStdString(FormatMessageArgs<MSG_PATH_HIDDEN_CHARACTERS>(strEscaped.toStdString()));
}

}  // namespace

class TestHiddenCharacters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pDlg = new CCryptDlg;
        m_pDlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
    }
    void cleanup() { delete m_pDlg; }

    void hintShowsWhatTheFieldCannot_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("escaped");  // what the hint shows; empty: no hint
        QTest::newRow("plain") << "sourceEdit"
                               << "/tmp/report.pdf"
                               << "";
        QTest::newRow("Hebrew and Arabic stay")
            << "destEdit" << QString::fromUtf8("/tmp/\u05E9\u05DC\u05D5\u05DD-\u0645\u0631\u062D\u0628\u0627.txt")
            << "";
        QTest::newRow("a backslash alone") << "sourceEdit"
                                           << "/tmp/a\\nb"
                                           << "";
        QTest::newRow("a line end") << "sourceEdit"
                                    << "/tmp/a\nb.txt"
                                    << "/tmp/a\\nb.txt";
        QTest::newRow("a right-to-left override")
            << "destEdit" << QString::fromUtf8("/tmp/invoice\u202Efdp.exe") << "/tmp/invoice\\u202Efdp.exe";
        QTest::newRow("an isolate") << "sourceEdit" << QString::fromUtf8("/tmp/\u2067x\u2069.txt")
                                    << "/tmp/\\u2067x\\u2069.txt";
        QTest::newRow("an escape sequence") << "destEdit"
                                            << "/tmp/\x1B[2Jx"
                                            << "/tmp/\\x1B[2Jx";
        QTest::newRow("a C1 control") << "sourceEdit"
                                      << "/tmp/a\xC2\x9B"
                                         "b"
                                      << "/tmp/a\\xC2\\x9Bb";
    }
    void hintShowsWhatTheFieldCannot()
    {
        QFETCH(QString, field);
        QFETCH(QString, path);
        QFETCH(QString, escaped);
        QLineEdit& edit = Field(field);

        edit.setText(path);
        QCOMPARE(edit.text(), path);
        QLabel* pHint = Hint(field);
        if (escaped.isEmpty()) {
            QVERIFY(!pHint);
            QVERIFY(edit.accessibleDescription().isEmpty());
            return;
        }
        QVERIFY(pHint && pHint->isVisible());
        QCOMPARE(pHint->text(), HintShowing(escaped));
        QCOMPARE(pHint->toolTip(), HintShowing(escaped));
        // A screen reader finds the line, and hears it on the field too.
        QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pHint);
        QVERIFY(pAccessible);
        QCOMPARE(pAccessible->role(), QAccessible::StaticText);
        QCOMPARE(pAccessible->text(QAccessible::Name), HintShowing(escaped));
        QCOMPARE(edit.accessibleDescription(), HintShowing(escaped));

        // An ordinary path again: the hint goes.
        edit.setText(QStringLiteral("/tmp/report.pdf"));
        QVERIFY(!Hint(field));
        QVERIFY(edit.accessibleDescription().isEmpty());
    }

    // The hint takes the room under its field: it covers no other control,
    // the window keeps its size, and a long path is shortened on the line
    // (in the middle) while the tooltip holds all of it.
    void hintFitsUnderItsField()
    {
        const QSize before = m_pDlg->size();
        const QString strLong = QStringLiteral("/tmp/") + QString(300, QLatin1Char('x')) + QStringLiteral("\n.txt");
        for (const auto& [pszField, pszGroup] : {std::pair{"sourceEdit", "sourceGroup"}, {"destEdit", "destGroup"}}) {
            QLineEdit& edit = Field(QLatin1String(pszField));
            edit.setText(strLong);
            QLabel* pHint = Hint(QLatin1String(pszField));
            QVERIFY(pHint && pHint->isVisible());
            QLabel& hint = *pHint;
            const QRect rect = hint.geometry();
            QVERIFY2(rect.top() > edit.geometry().bottom(), pszField);
            QVERIFY2(rect.left() >= edit.geometry().left() && rect.right() <= edit.geometry().right(), pszField);
            QVERIFY2(FindControl<QGroupBox>(*m_pDlg, pszGroup)->geometry().contains(rect), pszField);
            QVERIFY2(hint.fontMetrics().horizontalAdvance(hint.text()) <= rect.width(), pszField);
            QVERIFY2(hint.text().endsWith(QStringLiteral("x\\n.txt")), qPrintable(hint.text()));
            QCOMPARE(hint.toolTip(),
                     HintShowing(QStringLiteral("/tmp/") + QString(300, QLatin1Char('x')) + QStringLiteral("\\n.txt")));
            for (QWidget* pControl : m_pDlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (pControl == &hint || pControl == &edit || !pControl->isVisible() ||
                    !pControl->property("controlId").isValid() || qobject_cast<QGroupBox*>(pControl))
                    continue;
                QVERIFY2(!pControl->geometry().intersects(rect),
                         qPrintable(QLatin1String(pszField) + QLatin1String(" hint covers ") + pControl->objectName()));
            }
        }
        QCOMPARE(m_pDlg->size(), before);
    }

    // A refusal about such a file shows it escaped, in the message and on its
    // second line alike.
    void messageBoxesShowTheEscapedPath_data()
    {
        QTest::addColumn<QString>("source");  // under the test's folder
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("text");  // the box's text, %1 the folder
        QTest::newRow("a missing source")
            << QString::fromUtf8("invoice\u202Efdp.exe") << "out"
            << QString::fromStdString(FormatMessage(MSG_SOURCE_MISSING, "%1/invoice\\u202Efdp.exe"));
        QTest::newRow("a destination that cannot be created")
            << "plain"
            << "gone\n/out"
            << QString::fromStdString(LoadMessage(MSG_DEST_UNCREATABLE)) +
                   "\n%1/gone\\n/out: " + QString::fromStdString(SystemReason(ENOENT));
    }
    void messageBoxesShowTheEscapedPath()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("plain text") == 10);
        plain.close();
        m_pDlg->SetStartPaths(dir.filePath(source).toStdString(), dir.filePath(dest).toStdString());
        FindControl<QLineEdit>(*m_pDlg, "passwordEdit")->setText(QStringLiteral("pw"));

        CMessageBoxAnswerer answerer;
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "encryptButton"), Qt::LeftButton);
        QVERIFY(answerer.WaitForBoxes(1));
        QCOMPARE(answerer.Boxes().front().strText, text.arg(dir.path()));
        QTRY_VERIFY(!m_pDlg->IsBusy());
    }

    // The window's own command line: a wrong option is quoted escaped.
    void unknownOptionIsQuotedEscaped()
    {
        StartPaths paths;
        QString strProblem;
        QCOMPARE(
            ReadStartArguments({QStringLiteral("zeltacrypt"), QString::fromUtf8("--\x1B[2J\u202E")}, paths, strProblem),
            StartRequest::WrongUsage);
        QCOMPARE(strProblem, QString::fromStdString(FormatMessageArgs<MSG_UNKNOWN_OPTION>("--\\x1B[2J\\u202E")));
    }

private:
    QLineEdit& Field(const QString& strName) const
    {
        auto* pEdit = m_pDlg->findChild<QLineEdit*>(strName);
        Q_ASSERT(pEdit);
        return *pEdit;
    }
    // The line under the field, or null when there is none.
    QLabel* Hint(const QString& strField) const
    {
        return m_pDlg->findChild<QLabel*>(strField + QStringLiteral("Hint"));
    }

    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestHiddenCharacters)
#include "tst_hidden_characters.moc"
