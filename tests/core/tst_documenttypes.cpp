// The document types against the main window's actions: each type opens from the action whose
// caption is its title (the module name of its rights, log rows and templates), and no type or
// document action is left without the other.
#include "core/DocumentTypes.h"
#include "core/MainActions.h"

#include <QMap>
#include <QtTest>

class DocumentTypesTest : public QObject {
    Q_OBJECT
private slots:
    void eachTypeOpensFromTheActionOfItsTitle()
    {
        QMap<QString, QString> captions;  // window class -> action caption
#define X(name, caption, cls, how, glyph)                                \
    if (QString::fromLatin1(cls).startsWith(QLatin1String("TfrmBill_"))) \
        captions.insert(QString::fromLatin1(cls), QString::fromUtf8(caption));
        ZELVO_MAIN_ACTIONS(X)
#undef X
        QMap<QString, QString> titles;
        for (const doctypes::DocumentType &t : doctypes::all()) {
            QCOMPARE(doctypes::bySign(t.sign), &t);
            QCOMPARE(doctypes::byWindowClass(t.windowClass()), &t);
            titles.insert(t.windowClass(), QString::fromUtf8(t.title));
        }
        QCOMPARE(titles, captions);
    }
};

int runDocumentTypesTests(int argc, char **argv)
{
    DocumentTypesTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documenttypes.moc"
