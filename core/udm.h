#pragma once
// The data module: the client's one connection, the company record, the signed-in user and its
// rights, the operation log, numbering, rounding and the price and stock look-ups.

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "core/InstallSettings.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

// The signed-in user.
class QWidget;

class TUser {
public:
    int role_id = 0;
    QString role_name;
    int emp_id = 0;
    QString name;  // employee name used at sign-in
    bool isSuper = false;
};

class TfrmDM : public QObject {
    Q_OBJECT
public:
    // Settings from config.ini beside the program and the ZELVO_* variables.
    explicit TfrmDM(QObject *parent = nullptr);
    explicit TfrmDM(const InstallSettings &settings, QObject *parent = nullptr);
    ~TfrmDM() override;

    db::Connection FDConnection1;
    db::Dataset FDQuery1;     // scratch query of the look-ups
    db::Dataset FDRoleRight;  // the signed-in role's rows of tb_role_rights
    db::Dataset fdCompany;    // select * from tb_company
    db::Command FDCommand1;
    db::StoredProc FDStoredProc1;
    db::Dataset user_log;   // always empty; log rows are appended to it
    db::Dataset fdHeart;    // keep-alive statement
    QTimer Timer1;          // keep-alive, every 60 s
    TUser *user = nullptr;  // nullptr until the first successful sign-in

    const InstallSettings &settings() const { return m_settings; }

    bool checkUserRight(const QString &module, const QString &rightName) const;
    void writeLog(const QString &module, const QString &action);
    void execSQL(const QString &sql, const QVariantList &params = {});
    void getCompanyInfo();
    void initStoreGoods();
    // The sign-in window, modal; true when it closed with OK.
    bool doLogin();

    // val rounded to the company's decimals: flag 1 quantity, 2 price, 3 amount, else whole.
    double formatFloat(double val, int flag) const;
    // A quantity typed into a grid cell that is not 0 but shows as 0 at the company's decimals would
    // be stored as a line of 0: the cell's warning for a bad number, then db::Abort.
    void refuseVanishingQuantity(QWidget *owner, const QVariant &typed, int decimals = -1) const;
    // The next document number of the type and day, already reserved.
    QString getBillNo(int sign, const QDate &adate);
    // Default price of a new line: average cost for stock-out types (10 and above), else the
    // price of an earlier line of the goods or its in_price.
    double getPrice(int sign, int storeId, int goodsId);
    void getGoodsStore(int storeId, int goodsId, double &quantity, double &amount);
    // Code of a new child category (table: tb_goods_class or tb_customer_class).
    QString getMaxCode(int parentId, const QString &parentCode, const QString &tableName);
    // Draws the code and inserts the category row in one step, drawing again on a collision with
    // another client; returns the code, the new id is FDConnection1.lastInsertId().
    QString addCategory(const QString &tableName, int parentId, const QString &parentCode, const QVariantMap &values);

    // Connects and prepares the connection when start-up could not; throws db::Error.
    void ensureConnected();
    // Whether the start-up steps (company record, temporary tables, log dataset) are done.
    bool prepared() const { return m_prepared; }
    // Keep-alive period (tests shorten it).
    void setKeepAliveInterval(int ms) { Timer1.setInterval(ms); }

private slots:
    void Timer1Timer();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void prepareConnection();
    void reconnected();
    void connectionLost(const db::Error &e);

    InstallSettings m_settings;
    bool m_prepared = false;
    bool m_tempTables = false;
    bool m_inKeepAlive = false;
    bool m_outageShown = false;  // the box of the current outage is shown; cleared once connected again
};

extern TfrmDM *frmDM;
