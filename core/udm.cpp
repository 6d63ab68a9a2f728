/*
 * Holds the client's one database connection, the datasets that use it, and the services other
 * windows reach through frmDM: rights checks, the operation log, sign-in, rounding by the
 * company's settings, bill numbers, prices and category codes. On construction it opens and
 * prepares the connection and turns a database error into a warning instead of an exception.
 * Preparing loads the company row, asks the server for the session's temporary tables and opens an
 * empty log dataset. The connection's handlers rebuild the temporary tables after a reconnect and
 * warn once per outage, and a one-minute timer sends a keep-alive query.
 */
#include "udm.h"

#include "DocumentTypes.h"
#include "Numbering.h"
#include "uFunction.h"
#include "uLogin.h"
#include "platform/ui/Prompter.h"

#include <QDateTime>

TfrmDM *frmDM = nullptr;

// This constructor delegates with the settings that InstallSettings::load returns.
TfrmDM::TfrmDM(QObject *parent) : TfrmDM(InstallSettings::load(), parent) {}

TfrmDM::TfrmDM(const InstallSettings &settings, QObject *parent)
    : QObject(parent),
      FDQuery1(&FDConnection1),
      FDRoleRight(&FDConnection1),
      fdCompany(&FDConnection1),
      FDCommand1(&FDConnection1),
      FDStoredProc1(&FDConnection1),
      user_log(&FDConnection1),
      fdHeart(&FDConnection1),
      m_settings(settings)
{
    if (!frmDM)
        frmDM = this;
    FDConnection1.setReconnectHandler([this]() { reconnected(); });
    FDConnection1.setRepairHandler([this]() { FDConnection1.exec(QStringLiteral("call sp_reopen_tables()")); });
    FDConnection1.setLostHandler([this](const db::Error &e) { connectionLost(e); });
    Timer1.setInterval(60000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmDM::Timer1Timer);
    Timer1.start();
    DataModuleCreate();
}

TfrmDM::~TfrmDM()
{
    DataModuleDestroy();
    if (frmDM == this)
        frmDM = nullptr;
}

// Only db::Error is caught here; any other exception leaves the constructor.
void TfrmDM::DataModuleCreate()
{
    try {
        ensureConnected();
    } catch (const db::Error &e) {
        showWarning(nullptr, QStringLiteral("连接数据库"), e.text());
    }
}

void TfrmDM::DataModuleDestroy()
{
    Timer1.stop();
    FDRoleRight.close();
    fdCompany.close();
    user_log.close();
    fdHeart.close();
    FDQuery1.close();
    FDConnection1.close();
    // The data module owns user and deletes it last, after the datasets and the connection are
    // closed.
    delete user;
    user = nullptr;
}

void TfrmDM::ensureConnected()
{
    if (!FDConnection1.isOpen())
        FDConnection1.open(m_settings.connectOptions());
    // m_prepared is set only at the end of prepareConnection. If preparing throws, the next
    // ensureConnected, such as the one in writeLog, tries again.
    if (!m_prepared)
        prepareConnection();
}

void TfrmDM::prepareConnection()
{
    getCompanyInfo();
    // m_tempTables keeps the temporary tables from being made twice in one session.
    if (!m_tempTables) {
        initStoreGoods();
        m_tempTables = true;
    }
    user_log.close();
    // The condition 1>2 matches no row. The log table opens with its columns only, ready for
    // writeLog to append and post.
    user_log.open(QStringLiteral("select * from tb_user_log where 1>2"));
    m_prepared = true;
}

// A new session after the old one was lost: its temporary tables are made again. The datasets keep
// the rows they hold and are left alone: the statement that connected again may come from inside one
// of their own calls (the log row being posted).
void TfrmDM::reconnected()
{
    // Clearing m_outageShown lets the next outage warn again. m_tempTables stays false if
    // initStoreGoods throws.
    m_outageShown = false;
    m_tempTables = false;
    initStoreGoods();
    m_tempTables = true;
}

void TfrmDM::connectionLost(const db::Error &e)
{
    // One warning per outage; the flag is cleared again only by reconnected.
    if (m_outageShown)
        return;
    m_outageShown = true;
    showWarning(nullptr, QStringLiteral("连接数据库"),
                QStringLiteral("与数据库服务器的连接已断开，下次操作时将自动重新连接。"
                               "窗口中未保存的内容仍然保留，连接恢复后可以再次保存。\n%1")
                    .arg(e.text()));
}

void TfrmDM::getCompanyInfo()
{
    fdCompany.close();
    fdCompany.open(QStringLiteral("select * from tb_company"));
}

void TfrmDM::initStoreGoods()
{
    // made by the server with its own rights: the client's account makes no temporary table
    FDCommand1.execute(QStringLiteral("call sp_init_temp_tables()"));
}

void TfrmDM::Timer1Timer()
{
    // m_inKeepAlive keeps a second tick from starting a keep-alive while one is still running.
    if (!FDConnection1.isOpen() || m_inKeepAlive)
        return;
    m_inKeepAlive = true;
    try {
        fdHeart.close();
        fdHeart.open(QStringLiteral("select 1"));
    } catch (const std::exception &e) {
        // a lost connection has its one box per outage
        const auto *dbe = dynamic_cast<const db::Error *>(&e);
        if (!m_outageShown)
            ui::Prompter::instance().error(nullptr, QStringLiteral("错误"),
                                           dbe ? dbe->text() : QString::fromLocal8Bit(e.what()));
    }
    m_inKeepAlive = false;
}

bool TfrmDM::checkUserRight(const QString &module, const QString &rightName) const
{
    // With no user nothing is allowed, and a super user is allowed everything without reading the
    // table. An inactive dataset or a missing column denies.
    if (!user)
        return false;
    if (user->isSuper)
        return true;
    if (!FDRoleRight.active())
        return false;
    const int rows = FDRoleRight.recordCount();
    const db::Field *moduleField = FDRoleRight.findField(QStringLiteral("module"));
    const db::Field *right = FDRoleRight.findField(rightName);
    if (!moduleField || !right)
        return false;
    // The first row whose module matches decides, and a null or zero value denies. A role row with
    // can_read 1 grants reading; a module with no row is refused.
    for (int r = 0; r < rows; ++r) {
        if (FDRoleRight.valueAt(r, moduleField->index()).toString() == module) {
            const QVariant v = FDRoleRight.valueAt(r, right->index());
            return !v.isNull() && v.toLongLong() != 0;
        }
    }
    return false;
}

void TfrmDM::writeLog(const QString &module, const QString &action)
{
    if (!user_log.active())
        ensureConnected();
    user_log.append();
    // On any failure the appended row is cancelled, so the dataset does not stay in insert mode,
    // and the error is rethrown to the caller.
    try {
        user_log.setValue(QStringLiteral("a_time"), QDateTime::currentDateTime());
        user_log.setValue(QStringLiteral("module"), module);
        user_log.setValue(QStringLiteral("action"), action);
        user_log.setValue(QStringLiteral("user_name"), user ? user->name : QString());
        user_log.post();
    } catch (...) {
        user_log.cancel();
        throw;
    }
}

void TfrmDM::execSQL(const QString &sql, const QVariantList &params) { FDCommand1.execute(sql, params); }

bool TfrmDM::doLogin()
{
    TfrmLogin dlg;
    return dlg.exec() == QDialog::Accepted;
}

double TfrmDM::formatFloat(double val, int flag) const
{
    // Flags 1, 2 and 3 pick the company column that holds the number of decimals for quantities,
    // prices or amounts. Any other flag, a missing company row or a null column gives 0 decimals.
    // With flag 2 and price_size 2, the value is passed to roundDecimals with 2.
    const char *column = flag == 1 ? "quantity_size" : flag == 2 ? "price_size" : flag == 3 ? "amount_size" : nullptr;
    int decimals = 0;
    if (column && fdCompany.active() && !fdCompany.isEmpty()) {
        if (const db::Field *f = fdCompany.findField(QLatin1String(column)))
            decimals = f->isNull() ? 0 : f->asInteger();
    }
    return roundDecimals(decimals, val);
}

void TfrmDM::refuseVanishingQuantity(QWidget *owner, const QVariant &typed, int decimals) const
{
    const double v = typed.toDouble();
    // A negative decimals value means the company's quantity precision. A null or zero value, or
    // one that stays non-zero after rounding, passes. A non-zero value that rounds to zero is
    // refused with a warning and db::Abort.
    const double held = decimals < 0 ? formatFloat(v, 1) : roundDecimals(decimals, v);
    if (typed.isNull() || v == 0 || held != 0)
        return;
    showWarning(owner, QStringLiteral("错误"), QStringLiteral("“%1”不是有效的数值").arg(typed.toString()));
    throw db::Abort();
}

QString TfrmDM::getBillNo(int sign, const QDate &adate) { return numbering::reserveBillNo(FDConnection1, sign, adate); }

double TfrmDM::getPrice(int sign, int storeId, int goodsId)
{
    const doctypes::DocumentType *type = doctypes::bySign(sign);
    // Document types other than stock-in are priced at the store's average cost. Stock-in types
    // and unknown signs take a price from v_in_out_detail for the goods, then tb_goods.in_price,
    // then 0.
    if (type && type->kind != doctypes::Kind::StockIn) {
        double quantity = 0, amount = 0;
        getGoodsStore(storeId, goodsId, quantity, amount);
        // a stock at or below zero, or a residue that shows as 0, has no average price
        return formatFloat(quantity, 1) > 0 ? formatFloat(amount / quantity, 2) : 0.0;
    }
    const QVariant price = FDConnection1.scalar(
        QStringLiteral("SELECT price from v_in_out_detail where goods_id=%1").arg(goodsId));
    // An invalid QVariant means the query gave no row, so the next source is tried.
    if (price.isValid())
        return price.toDouble();
    const QVariant inPrice = FDConnection1.scalar(
        QStringLiteral("SELECT in_price from tb_goods where id=%1").arg(goodsId));
    return inPrice.isValid() ? inPrice.toDouble() : 0.0;
}

void TfrmDM::getGoodsStore(int storeId, int goodsId, double &quantity, double &amount)
{
    // two numbers of the client's own as plain text: a text call and a read of its OUT values take
    // less of the server than one prepared call that answers them (0.12 against 0.16 ms a goods)
    FDConnection1.exec(
        QStringLiteral("call sp_get_goods_store(%1,%2,@totalQuantity,@totalAmount)").arg(storeId).arg(goodsId));
    // The @ variables belong to the session, so they are read on the same connection right after
    // the call. An empty result gives 0 for both.
    const db::Result r = FDConnection1.query(QStringLiteral("select @totalQuantity,@totalAmount"));
    quantity = r.isEmpty() ? 0.0 : r.value(0, 0).toDouble();
    amount = r.isEmpty() ? 0.0 : r.value(0, 1).toDouble();
}

QString TfrmDM::getMaxCode(int parentId, const QString &parentCode, const QString &tableName)
{
    return numbering::nextClassCode(FDConnection1, parentId, parentCode, tableName);
}

QString TfrmDM::addCategory(const QString &tableName, int parentId, const QString &parentCode,
                            const QVariantMap &values)
{
    return numbering::insertCategory(FDConnection1, tableName, parentId, parentCode, values);
}
