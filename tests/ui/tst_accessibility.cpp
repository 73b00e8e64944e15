// What a screen reader and a person on the keyboard find in the window: each
// control's role and name in Qt's accessibility tree, a visible focus on every
// Tab stop, and an Alt key of its own for every control.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <set>

#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/buddy_group_box.h"
#include "ui/crypt_dlg.h"
#include "ui/mnemonic.h"
#include "ui_test_support.h"

namespace {

QString Message(int nId)
{
    // LoadMessage's std::string is read as UTF-8.
    return QString::fromStdString(LoadMessage(nId));
}

QAccessibleInterface* AccessibleOf(QObject* pObject)
{
    // Null when Qt has no interface for the object; one test checks it, the others use it
    // directly.
    return QAccessible::queryAccessibleInterface(pObject);
}

// The Alt key of a control: its own caption's, or that of the label or group
// title whose buddy it is.
QKeySequence AltKeyOf(const QWidget& dlg, QWidget* pControl)
{
    // A button carries its own &-marked caption, so no label is searched for it.
    if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
        return QKeySequence::mnemonic(pButton->text());
    for (auto* pLabel : dlg.findChildren<QLabel*>()) {
        if (pLabel->buddy() == pControl)
            return QKeySequence::mnemonic(pLabel->text());
    }
    // A group title counts only when it has a key; otherwise the search ends with the empty
    // sequence below.
    for (auto* pGroup : dlg.findChildren<CBuddyGroupBox*>()) {
        if (pGroup->Buddy() == pControl && !QKeySequence::mnemonic(pGroup->title()).isEmpty())
            return QKeySequence::mnemonic(pGroup->title());
    }
    return {};
}

}  // namespace

// Each private slot is one test; init and cleanup run around every one, so each test gets a new
// dialog.
class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pDlg = new CCryptDlg;
        // Records the URL and reports success, so no browser starts and tests count m_opened.
        m_pDlg->SetUrlOpener([this](const QUrl& url, const OpenResult& onResult) {
            m_opened << url;
            onResult(true);
        });
        QVERIFY(ShowActive(*m_pDlg));
    }
    void cleanup()
    {
        delete m_pDlg;
        m_opened.clear();
        // Undoes the proxy ProbeNowhere set, so the next test's network goes direct.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void everyControlHasItsRoleAndName()
    {
        const struct {
            const char* pszName;
            QAccessible::Role role;
            QString strName;  // empty: any name but an empty one
        } controls[] = {
            {"sourceGroup", QAccessible::Grouping, {}},
            {"sourceEdit", QAccessible::EditableText, WithoutMnemonic(Message(MSG_SOURCE_GROUP))},
            {"sourceBrowseButton", QAccessible::Button, WithoutMnemonic(Message(MSG_BROWSE_SOURCE))},
            {"destGroup", QAccessible::Grouping, {}},
            {"destEdit", QAccessible::EditableText, WithoutMnemonic(Message(MSG_DEST_GROUP))},
            {"destBrowseButton", QAccessible::Button, WithoutMnemonic(Message(MSG_BROWSE_DEST))},
            {"runAfterCheck", QAccessible::CheckBox, {}},
            {"keyGroup", QAccessible::Grouping, {}},
            {"passwordLabel", QAccessible::StaticText, {}},
            {"passwordEdit", QAccessible::EditableText, WithoutMnemonic(Message(MSG_PASSWORD_LABEL))},
            {"typeLabel", QAccessible::StaticText, {}},
            {"typeCombo", QAccessible::ComboBox, {}},  // on Linux named by its entry, labelled below
            {"method0Radio", QAccessible::RadioButton, {}},
            {"method1Radio", QAccessible::RadioButton, {}},
            {"method2Radio", QAccessible::RadioButton, {}},
            {"encryptButton", QAccessible::Button, {}},
            {"decryptButton", QAccessible::Button, {}},
            {"cancelButton", QAccessible::Button, {}},
            {"linkButton", QAccessible::Link, WithoutMnemonic(Message(MSG_LINK))},
            {"aboutLink", QAccessible::Link, WithoutMnemonic(Message(MSG_ABOUT_LINK))},
            {"progressBar", QAccessible::ProgressBar, Message(MSG_PROGRESS_NAME)},
        };
        // Every object name in the table; afterwards each direct child of the dialog must be among
        // them.
        std::set<QString> named;
        for (const auto& control : controls) {
            const QString strObject = QString::fromLatin1(control.pszName);
            named.insert(strObject);
            QAccessibleInterface* pInterface = AccessibleOf(FindControl<QWidget>(*m_pDlg, control.pszName));
            QVERIFY2(pInterface, control.pszName);
            QCOMPARE(pInterface->role(), control.role);
            const QString strName = pInterface->text(QAccessible::Name);
            QVERIFY2(!strName.isEmpty(), control.pszName);
            // A name with & still holds the Alt marker, which a screen reader would read aloud.
            QVERIFY2(!strName.contains(QLatin1Char('&')), qPrintable(strName));
            // An exact name is compared only where the row gives one.
            if (!control.strName.isEmpty())
                QCOMPARE(strName, control.strName);
        }
        // A list is labelled by its label, as a screen reader on Linux expects.
        const auto labels = AccessibleOf(FindControl<QWidget>(*m_pDlg, "typeCombo"))->relations(QAccessible::Label);
        // Exactly one label relation, whose name is the type label's caption without its key.
        QCOMPARE(labels.size(), qsizetype(1));
        QCOMPARE(labels.front().first->text(QAccessible::Name), WithoutMnemonic(Message(MSG_TYPE_LABEL)));
        // A control added to the window needs a row here.
        for (auto* pChild : m_pDlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(named.count(pChild->objectName()), qPrintable(pChild->objectName()));
    }

    // The padlock is decoration: nothing in the tree stands for it.
    void decorationIsNotInTheTree()
    {
        QAccessibleInterface* pDialog = AccessibleOf(m_pDlg);
        QCOMPARE(pDialog->role(), QAccessible::Dialog);
        // The dialog's name is the window title message.
        QCOMPARE(pDialog->text(QAccessible::Name), Message(MSG_TITLE));
        for (int i = 0; i < pDialog->childCount(); ++i) {
            QAccessibleInterface* pChild = pDialog->child(i);
            QVERIFY2(pChild->role() != QAccessible::Graphic, qPrintable(pChild->object()->objectName()));
        }
        // As many accessible children as direct child widgets, so nothing beyond the widgets shows
        // up in the tree.
        QCOMPARE(pDialog->childCount(), m_pDlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    }

    void progressBarTellsItsValue()
    {
        // The bar reports a range of 0 to 100 and starts at 0.
        QAccessibleInterface* pBar = AccessibleOf(FindControl<QWidget>(*m_pDlg, "progressBar"));
        QAccessibleValueInterface* pValue = pBar->valueInterface();
        QVERIFY(pValue);
        QCOMPARE(pValue->minimumValue().toInt(), 0);
        QCOMPARE(pValue->maximumValue().toInt(), 100);
        QCOMPARE(pValue->currentValue().toInt(), 0);
        m_pDlg->SetProgress(42);
        QCOMPARE(pValue->currentValue().toInt(), 42);
        // The Value text carries the percent sign, for example 42 becomes "42%".
        QCOMPARE(pBar->text(QAccessible::Value), QStringLiteral("42%"));
    }

    void linkIsPressedThroughItsAction()
    {
        // Before pressing, so the link's probe does not leave the machine.
        ProbeNowhere();
        QAccessibleInterface* pLink = AccessibleOf(FindControl<QWidget>(*m_pDlg, "linkButton"));
        QAccessibleActionInterface* pActions = pLink->actionInterface();
        QVERIFY(pActions);
        QVERIFY(pActions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Pressed through the accessibility action, as a screen reader would, not with a mouse
        // click.
        pActions->doAction(QAccessibleActionInterface::pressAction());
        // QTRY_COMPARE polls until a timeout, since the URL may be opened on a later turn of the
        // event loop.
        QTRY_COMPARE(m_opened.size(), qsizetype(1));
    }

    // The style's focus frame on the owner-drawn Tab stops, which draw nothing of their own for it.
    void ownerDrawnTabStopsShowTheFocus_data()
    {
        QTest::addColumn<QString>("before");  // the Tab stop before it
        QTest::addColumn<QString>("name");
        // Each row pairs an owner-drawn control with the Tab stop before it, so one Tab from there
        // must land on it.
        QTest::newRow("source browse button") << "sourceEdit"
                                              << "sourceBrowseButton";
        QTest::newRow("destination browse button") << "destEdit"
                                                   << "destBrowseButton";
        QTest::newRow("link") << "cancelButton"
                              << "linkButton";
        QTest::newRow("second link") << "linkButton"
                                     << "aboutLink";
    }
    void ownerDrawnTabStopsShowTheFocus()
    {
        QFETCH(QString, before);
        QFETCH(QString, name);
        QWidget* pControl = FindControl<QWidget>(*m_pDlg, name.toLatin1());
        QWidget* pBefore = FindControl<QWidget>(*m_pDlg, before.toLatin1());
        // The control is grabbed while the focus is elsewhere, as the picture to compare with.
        pBefore->setFocus();
        const QImage unfocused = pControl->grab().toImage();
        QTest::keyClick(pBefore, Qt::Key_Tab);
        QVERIFY(pControl->hasFocus());
        // A changed picture shows that something was painted for the focus.
        QVERIFY(pControl->grab().toImage() != unfocused);
    }

    // Each control that takes the focus has an Alt key, and no two share one.
    void captionsReadWithoutTheirAltKey_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("read");
        QTest::newRow("marked letter") << QStringLiteral("&Close") << QStringLiteral("Close");
        // A doubled ampersand is a literal one and reads as a single &.
        QTest::newRow("ampersand") << QStringLiteral("A && B") << QStringLiteral("A & B");
        // Where the key sits in brackets after the text, the bracket goes with the key.
        QTest::newRow("bracketed key") << QStringLiteral("源文件(&S)") << QStringLiteral("源文件");
        // A colon after the bracket stays.
        QTest::newRow("bracketed key before a colon")
            << QStringLiteral("パスワード(&P):") << QStringLiteral("パスワード:");
        // The space before the bracket goes with it as well.
        QTest::newRow("spaced bracket") << QStringLiteral("ไฟล์ต้นทาง (&S)") << QStringLiteral("ไฟล์ต้นทาง");
        // A doubled ampersand inside brackets is no key, so the brackets stay.
        QTest::newRow("ampersand in brackets") << QStringLiteral("(&&)") << QStringLiteral("(&)");
    }

    void captionsReadWithoutTheirAltKey()
    {
        QFETCH(QString, caption);
        QFETCH(QString, read);
        QCOMPARE(WithoutMnemonic(caption), read);
    }

    void everyControlHasAnAltKeyOfItsOwn()
    {
        std::set<QString> keys;
        for (auto* pControl : m_pDlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A control that never takes the focus needs no key; QLabel, for one, has NoFocus by
            // Qt's default.
            if (pControl->focusPolicy() == Qt::NoFocus)
                continue;
            const QKeySequence key = AltKeyOf(*m_pDlg, pControl);
            QVERIFY2(!key.isEmpty(), qPrintable(pControl->objectName()));
            // insert returns false for a key already taken, and the failure names the control and
            // the key.
            QVERIFY2(keys.insert(key.toString()).second,
                     qPrintable(pControl->objectName() + QLatin1Char(' ') + key.toString()));
        }
    }

    void altKeysReachTheirControl_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("field");
        QTest::newRow("source") << "sourceGroup"
                                << "sourceEdit";
        QTest::newRow("destination") << "destGroup"
                                     << "destEdit";
    }
    void altKeysReachTheirControl()
    {
        QFETCH(QString, group);
        QFETCH(QString, field);
        // The focus starts in the password field, so reaching the group's field is a real move.
        FindControl<QWidget>(*m_pDlg, "passwordEdit")->setFocus();
        // The key is the group title's; the focus must end on the field the group stands for.
        const QKeySequence key = QKeySequence::mnemonic(FindControl<QGroupBox>(*m_pDlg, group.toLatin1())->title());
        QTest::keySequence(m_pDlg, key);
        QTRY_COMPARE(QApplication::focusWidget(), FindControl<QWidget>(*m_pDlg, field.toLatin1()));
    }

    void altKeysPressTheOwnerDrawnButtons()
    {
        // The browse buttons open a file dialog, which is closed at once.
        QTimer closer;
        int nDialogs = 0;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++nDialogs;
                pDialog->reject();
            }
        });
        closer.start(10);
        for (const char* pszButton : {"sourceBrowseButton", "destBrowseButton"}) {
            // Counted per button, so each button's key must open one more dialog.
            const int nBefore = nDialogs;
            // Made active again before each key, so the key goes to this window once the file
            // dialog before it has closed.
            QVERIFY(ShowActive(*m_pDlg));
            QTest::keySequence(m_pDlg,
                               QKeySequence::mnemonic(FindControl<QAbstractButton>(*m_pDlg, pszButton)->text()));
            QTRY_COMPARE(nDialogs, nBefore + 1);
        }
        const QString strCaption = Message(MSG_BROWSE_SOURCE);
        // The tooltip gives the caption without its key and then the key in native text, for
        // example "&Browse" becomes "Browse (Alt+B)".
        QCOMPARE(FindControl<QWidget>(*m_pDlg, "sourceBrowseButton")->toolTip(),
                 QStringLiteral("%1 (%2)").arg(WithoutMnemonic(strCaption),
                                               QKeySequence::mnemonic(strCaption).toString(QKeySequence::NativeText)));

        // The link is tested again through its Alt key, with the probe sent nowhere as before.
        ProbeNowhere();
        QVERIFY(ShowActive(*m_pDlg));
        QTest::keySequence(m_pDlg, QKeySequence::mnemonic(Message(MSG_LINK)));
        QTRY_COMPARE(m_opened.size(), qsizetype(1));

        QTest::keySequence(m_pDlg, QKeySequence::mnemonic(Message(MSG_CLOSE)));
        // The Close key hides the dialog.
        QTRY_VERIFY(!m_pDlg->isVisible());
    }

private:
    // The link's probe goes to a port on the loopback where nothing listens.
    static void ProbeNowhere()
    {
        // listen picks a free port; the server closes when this function returns, so nothing
        // listens on that port afterwards.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        // An application-wide HTTP proxy on that port; cleanup resets it.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.serverPort()));
    }

    // Created in init and deleted in cleanup for every test.
    CCryptDlg* m_pDlg = nullptr;
    // The URLs the dialog asked to open, in order; cleared in cleanup.
    QList<QUrl> m_opened;
};

// The moc output is included here because the class with Q_OBJECT is declared in this file.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
