// The type list and the method buttons follow the source the user chooses,
// however it is chosen, when its trailer records them; a plain file leaves them.
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include "ui/crypt_dlg.h"
#include "ui_test_support.h"

namespace {

// What the user had chosen before naming the source: "Type 5", method 1.
constexpr int kEarlierType = 4;
// Together with kEarlierType, the choice set before each row; rows that expect nothing to change
// compare against these two values.
constexpr int kEarlierMethod = 1;

QString Vector(const char* pszName)
{
    // The macro is a string literal, so it joins "/vectors/" at compile time;
    // Vector("missing.enc") names a file the table expects not to be there.
    return QStringLiteral(ZELTA_TEST_DATA "/vectors/") + QLatin1String(pszName);
}

}  // namespace

class TestFollowSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_pDlg = new CCryptDlg;
        m_pDlg->show();
        // Typed rows send keys to the source field, so the window must be on screen before any row
        // runs.
        QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
        Type().setCurrentIndex(kEarlierType);
        Method(kEarlierMethod).setChecked(true);
    }
    // QtTest calls init and cleanup around every data row, so each row gets a new window that
    // starts with Type 5 and method 1.
    void cleanup() { delete m_pDlg; }

    void controlsFollowTheSource_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("type");  // the type list's index afterwards
        QTest::addColumn<int>("method");
        // The type column holds the list's zero-based index: Type 15 is index 14, and Type 5 is
        // kEarlierType, 4.
        QTest::newRow("typed: method 2, Type 15") << "typed" << Vector("m2-type15.enc") << 14 << 2;
        QTest::newRow("given at the start: method 1, Type 9") << "start" << Vector("m1-type9.enc") << 8 << 1;
        QTest::newRow("dropped: method 0, Type 12") << "dropped" << Vector("m0-type12-40000.enc") << 11 << 0;
        // Expecting the values set in init means this row passes only if the controls are left as
        // they were.
        QTest::newRow("a plain file leaves them")
            << "typed" << Vector("plain-100.bin") << kEarlierType << kEarlierMethod;
        QTest::newRow("a missing file leaves them")
            << "typed" << Vector("missing.enc") << kEarlierType << kEarlierMethod;
    }
    void controlsFollowTheSource()
    {
        QFETCH(QString, how);
        QFETCH(QString, source);
        QFETCH(int, type);
        QFETCH(int, method);
        Choose(how, source);
        QCOMPARE(Source().text(), source);
        QCOMPARE(Type().currentIndex(), type);
        QVERIFY(Method(method).isChecked());
        QVERIFY2(FindControl<QLineEdit>(*m_pDlg, "passwordEdit")->text().isEmpty(),
                 "the password is never taken from the file");

        // The user may still choose otherwise, and the window loading its
        // settings into the controls again keeps that choice.
        Type().setCurrentIndex(2);
        // Saving the controls and loading them back must not undo the user's later choice of index
        // 2.
        m_pDlg->UpdateData(true);
        m_pDlg->UpdateData(false);
        QCOMPARE(Type().currentIndex(), 2);
        QVERIFY(Method(method).isChecked());
    }

private:
    QLineEdit& Source() const { return *FindControl<QLineEdit>(*m_pDlg, "sourceEdit"); }
    QComboBox& Type() const { return *FindControl<QComboBox>(*m_pDlg, "typeCombo"); }
    QRadioButton& Method(int nMethod) const
    {
        // The QByteArray from toLatin1 lives until the end of the full expression, so constData
        // stays valid for the lookup; method 2 gives "method2Radio".
        return *FindControl<QRadioButton>(*m_pDlg, QStringLiteral("method%1Radio").arg(nMethod).toLatin1().constData());
    }

    // Any strHow other than "typed" or "start", such as "dropped", takes the drop branch.
    void Choose(const QString& strHow, const QString& strPath)
    {
        if (strHow == QLatin1String("typed")) {
            Source().setFocus();
            QTest::keyClicks(&Source(), strPath);
        } else if (strHow == QLatin1String("start")) {
            // The destination is left empty, so only the source is given.
            m_pDlg->SetStartPaths(strPath.toStdString(), {});
        } else {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(strPath)});
            const QPointF ptCentre = QRectF(Source().rect()).center();
            // The enter event goes first, as in a real drag; QDragEnterEvent takes a QPoint, while
            // QDropEvent takes the QPointF.
            QDragEnterEvent enter(ptCentre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Source(), &enter);
            QDropEvent drop(ptCentre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Source(), &drop);
        }
    }

    CCryptDlg* m_pDlg = nullptr;
};

QTEST_MAIN(TestFollowSource)
#include "tst_follow_source.moc"
