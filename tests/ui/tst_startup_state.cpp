// The window as it opens: texts, settings, focus, keyboard order, pointers.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

QString Message(int nId)
{
    // The text comes as a std::string and is read as UTF-8.
    return QString::fromStdString(LoadMessage(nId));
}

// The caption each kind of control shows: text for any button, including check and radio buttons,
// title for a group, text for a label, and an empty string for anything else.
QString CaptionOf(QWidget* pControl)
{
    if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
        return pButton->text();
    if (auto* pGroup = qobject_cast<QGroupBox*>(pControl))
        return pGroup->title();
    if (auto* pLabel = qobject_cast<QLabel*>(pControl))
        return pLabel->text();
    return {};
}

}  // namespace

class TestStartupState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new dialog for each test function, deleted in cleanup, so focus and field contents
        // start fresh.
        m_pDlg = new CCryptDlg;
        m_pDlg->show();
        // Without a window manager nobody else activates it.
        m_pDlg->activateWindow();
        // Focus and keyboard tests only work once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(m_pDlg));
    }
    void cleanup() { delete m_pDlg; }

    void showsTitleAndEveryCaption()
    {
        QCOMPARE(m_pDlg->windowTitle(), Message(MSG_TITLE));
        const struct {
            const char* pszName;
            int nMessage;
        } captions[] = {
            {"sourceGroup", MSG_SOURCE_GROUP},
            {"destGroup", MSG_DEST_GROUP},
            {"keyGroup", MSG_KEY_GROUP},
            {"passwordLabel", MSG_PASSWORD_LABEL},
            {"typeLabel", MSG_TYPE_LABEL},
            {"sourceBrowseButton", MSG_BROWSE_SOURCE},
            {"destBrowseButton", MSG_BROWSE_DEST},
            {"runAfterCheck", MSG_RUN_AFTER},
            {"method0Radio", MSG_METHOD0},
            {"method1Radio", MSG_METHOD1},
            {"method2Radio", MSG_METHOD2},
            {"encryptButton", MSG_ENCRYPT},
            {"decryptButton", MSG_DECRYPT},
            {"cancelButton", MSG_CLOSE},
            {"linkButton", MSG_LINK},
            {"aboutLink", MSG_ABOUT_LINK},
        };
        for (const auto& caption : captions) {
            QWidget* pControl = FindControl<QWidget>(*m_pDlg, caption.pszName);
            QVERIFY2(pControl, caption.pszName);
            // Without this check, a missing message and an empty caption would compare equal and
            // pass.
            QVERIFY2(!Message(caption.nMessage).isEmpty(), caption.pszName);
            QCOMPARE(CaptionOf(pControl), Message(caption.nMessage));
        }
    }

    void startsWithTypeOneFirstMethodAndEmptyFields()
    {
        auto* pType = FindControl<QComboBox>(*m_pDlg, "typeCombo");
        // Fifteen entries, "Type 1" to "Type 15": entry i shows i + 1.
        QCOMPARE(pType->count(), 15);
        for (int i = 0; i < pType->count(); ++i)
            QCOMPARE(pType->itemText(i), QStringLiteral("Type %1").arg(i + 1));
        QCOMPARE(pType->currentIndex(), 0);
        QVERIFY(FindControl<QRadioButton>(*m_pDlg, "method0Radio")->isChecked());
        QVERIFY(!FindControl<QRadioButton>(*m_pDlg, "method1Radio")->isChecked());
        QVERIFY(!FindControl<QRadioButton>(*m_pDlg, "method2Radio")->isChecked());
        QVERIFY(!FindControl<QCheckBox>(*m_pDlg, "runAfterCheck")->isChecked());
        for (const char* pszField : {"sourceEdit", "destEdit", "passwordEdit"})
            QVERIFY2(FindControl<QLineEdit>(*m_pDlg, pszField)->text().isEmpty(), pszField);
        // Typing starts in the source field as soon as the window opens.
        QCOMPARE(QApplication::focusWidget(), FindControl<QWidget>(*m_pDlg, "sourceEdit"));
        QCOMPARE(FindControl<QLineEdit>(*m_pDlg, "passwordEdit")->echoMode(), QLineEdit::Password);
        // As the default button, encrypt is pressed by Enter in the dialog.
        QVERIFY(FindControl<QPushButton>(*m_pDlg, "encryptButton")->isDefault());
    }

    void controlsKeepTheirIds()
    {
        const struct {
            const char* pszName;
            int nId;
        } controls[] = {
            {"sourceEdit", 1000},       {"sourceBrowseButton", 1001}, {"destEdit", 1002},
            {"destBrowseButton", 1003}, {"passwordEdit", 1004},       {"typeCombo", 1005},
            {"runAfterCheck", 1006},    {"method0Radio", 1007},       {"method1Radio", 1008},
            {"method2Radio", 1009},     {"linkButton", 1010},         {"encryptButton", 1011},
            {"decryptButton", 1012},    {"progressBar", 1013},        {"cancelButton", 2},
            {"sourceGroup", 900},       {"destGroup", 901},           {"keyGroup", 902},
            {"passwordLabel", 903},     {"typeLabel", 904},           {"aboutLink", 1014},
        };
        for (const auto& control : controls) {
            QWidget* pControl = FindControl<QWidget>(*m_pDlg, control.pszName);
            QVERIFY2(pControl, control.pszName);
            // Each control carries its id as the controlId property, and GetDlgItem must map that
            // id back to the same widget.
            QCOMPARE(pControl->property("controlId").toInt(), control.nId);
            QCOMPARE(m_pDlg->GetDlgItem(control.nId), pControl);
        }
    }

    // A person without a mouse reaches every control in the template's order.
    void tabVisitsControlsInTemplateOrder()
    {
        // The order ends where it began: Tab from the last link wraps round to the source field.
        const char* order[] = {"sourceEdit",    "sourceBrowseButton", "destEdit",     "destBrowseButton",
                               "runAfterCheck", "passwordEdit",       "typeCombo",    "method0Radio",
                               "encryptButton", "decryptButton",      "cancelButton", "linkButton",
                               "aboutLink",     "sourceEdit"};
        for (const char* pszName : order) {
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(pszName));
            // Each Tab goes to whichever widget has focus now, so the loop follows focus as it
            // moves.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }

    // The group frames are drawn over the fields they surround; clicks must
    // still reach the fields.
    void fieldsInsideGroupFramesTakeClicks()
    {
        for (const char* pszName : {"destEdit", "passwordEdit", "sourceEdit"}) {
            QWidget* pField = FindControl<QWidget>(*m_pDlg, pszName);
            const QPoint ptInDialog = pField->geometry().center();
            // At its centre childAt must find the field itself, not the frame drawn over it; then
            // a real click must give it focus.
            QCOMPARE(m_pDlg->childAt(ptInDialog), pField);
            QTest::mouseClick(pField, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), pField);
        }
    }

    void pointerIsTheHandOverTheLinksOnly()
    {
        for (const char* pszLink : {"linkButton", "aboutLink"}) {
            const QCursor link = FindControl<QWidget>(*m_pDlg, pszLink)->cursor();
            // Both links use a 32 by 32 bitmap cursor with its hot spot at (12, 2), checked by
            // shape, hot spot and size.
            QCOMPARE(link.shape(), Qt::BitmapCursor);
            QCOMPARE(link.hotSpot(), QPoint(12, 2));
            QCOMPARE(link.pixmap().size(), QSize(32, 32));
        }
        for (const char* pszName : {"sourceEdit", "destEdit", "passwordEdit", "encryptButton", "sourceBrowseButton"})
            QCOMPARE(FindControl<QWidget>(*m_pDlg, pszName)->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m_pDlg->cursor().shape(), Qt::ArrowCursor);
    }

    void passwordFieldHoldsWhatATrailerCanRecord()
    {
        auto* pPassword = FindControl<QLineEdit>(*m_pDlg, "passwordEdit");
        // No old code page has Glagolitic letters: 255 bytes of UTF-8 are the
        // limit. 84 of them and an "a" make 253 bytes: neither another letter nor
        // a three-byte one fits any more, a one-byte character does.
        const QChar glagolitic(0x2C00);
        // 84 three-byte letters make 252 bytes, and the "a" makes 253.
        TypeText(pPassword, QString(84, glagolitic) + QLatin1Char('a'));
        QVERIFY(!QToolTip::isVisible());
        // One more three-byte letter would need 256 bytes, so it is refused and the text stays at
        // 253.
        TypeText(pPassword, QString(glagolitic));
        QCOMPARE(pPassword->text().toUtf8().size(), 253);
        // Refused where it can be seen, not dropped in silence.
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), Message(MSG_PASSWORD_TOO_LONG));
        QToolTip::hideText();
        // "b" gives 254 bytes and "c" gives 255; "d" is refused, so the text ends with "c".
        TypeText(pPassword, QStringLiteral("bcd"));
        QCOMPARE(pPassword->text().toUtf8().size(), 255);
        QVERIFY(pPassword->text().endsWith(QLatin1Char('c')));

        // A file from the old platform may record a password in its code page,
        // one byte a Cyrillic letter: 255 of them fit, though twice as long here;
        // not with a character that no code page has.
        pPassword->clear();
        // The tooltip may hide later, not at once, so this polls.
        QTRY_VERIFY(!QToolTip::isVisible());
        const QChar zhe(0x0436);
        // 255 of these two-byte letters take 510 bytes of UTF-8, yet fit, one byte each in the old
        // code page.
        TypeText(pPassword, QString(255, zhe));
        QVERIFY(!QToolTip::isVisible());
        QCOMPARE(pPassword->text().size(), 255);
        TypeText(pPassword, QString(zhe));
        QCOMPARE(pPassword->text().size(), 255);
        QVERIFY(QToolTip::isVisible());
        QToolTip::hideText();
        pPassword->clear();
        // 200 of these letters take 400 bytes of UTF-8, too many, and the Glagolitic letter is in
        // no code page, so it is refused and only the 200 letters remain.
        TypeText(pPassword, QString(200, zhe) + glagolitic);
        QCOMPARE(pPassword->text(), QString(200, zhe));
        QVERIFY(QToolTip::isVisible());

        // Pasting more than fits is refused as a whole, never cut.
        pPassword->clear();
        QToolTip::hideText();
        // 300 characters exceed either limit.
        QApplication::clipboard()->setText(QString(300, QLatin1Char('x')));
        QTRY_VERIFY(!QToolTip::isVisible());
        pPassword->paste();
        // The paste is refused as a whole: the field stays empty, not cut to 255.
        QVERIFY(pPassword->text().isEmpty());
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), Message(MSG_PASSWORD_TOO_LONG));
        // Exactly 255 one-byte characters fit, so this paste is taken whole.
        QApplication::clipboard()->setText(QString(255, QLatin1Char('x')));
        pPassword->paste();
        QCOMPARE(pPassword->text().size(), 255);
    }

    // The type list and each method say what they are, in a tooltip that wraps.
    void cipherControlsExplainThemselves()
    {
        const struct {
            const char* pszName;
            int nMessage;
        } tips[] = {
            {"typeCombo", MSG_TYPE_TOOLTIP},
            {"method0Radio", MSG_METHOD0_TOOLTIP},
            {"method1Radio", MSG_METHOD1_TOOLTIP},
            {"method2Radio", MSG_METHOD2_TOOLTIP},
        };
        for (const auto& tip : tips) {
            const QString strTip = FindControl<QWidget>(*m_pDlg, tip.pszName)->toolTip();
            // Qt word-wraps a tooltip only when it is rich text; its plain text must still equal
            // the message.
            QVERIFY2(Qt::mightBeRichText(strTip), tip.pszName);
            QCOMPARE(QTextDocumentFragment::fromHtml(strTip).toPlainText(), Message(tip.nMessage));
        }
    }

    // What the format protects, told only when asked.
    void secondLinkTellsWhatTheFormatProtects()
    {
        CMessageBoxAnswerer answerer;
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "aboutLink"), Qt::LeftButton);
        // Clicking the second link must open one box, which the answerer records.
        QVERIFY(answerer.WaitForBoxes(1));
        QCOMPARE(answerer.Boxes().front().strText, Message(MSG_ABOUT_PROTECTION));
        QCOMPARE(answerer.Boxes().front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Closing the box leaves the dialog open.
        QVERIFY(m_pDlg->isVisible());
    }

    void escapeClosesTheIdleWindow()
    {
        // Escape rejects the idle dialog, hiding it with the Rejected result.
        QTest::keyClick(m_pDlg, Qt::Key_Escape);
        QVERIFY(!m_pDlg->isVisible());
        QCOMPARE(m_pDlg->result(), int(QDialog::Rejected));
    }

    void cancelButtonClosesTheIdleWindow()
    {
        QTest::mouseClick(FindControl<QWidget>(*m_pDlg, "cancelButton"), Qt::LeftButton);
        QVERIFY(!m_pDlg->isVisible());
    }

private:
    // Created in init and deleted in cleanup.
    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestStartupState)
#include "tst_startup_state.moc"
