/*
 * A modal sign-in dialog. On construction it reads the users that are not deleted, with their role
 * and employee names, fills the editable list with employee names and, if asked to remember,
 * restores the saved name and password from the ini file, unprotecting the password with the key
 * file. OK checks the name against emp_name, the stop flag and the password hash, then fills
 * frmDM->user and loads that role's rights. After that it saves or clears the remember choice and
 * accepts. The demo button fills in the demo credentials from the settings and takes the same
 * path.
 */
#include "uLogin.h"

#include "InstallSettings.h"
#include "PasswordHash.h"
#include "uFunction.h"
#include "udm.h"
#include "platform/os/ProtectedSecret.h"
#include "platform/os/WindowHandover.h"
#include "platform/ui/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Empty means the default path. Only setFiles fills them.
QString g_iniFile, g_keyFile;

// del=0 leaves out deleted users. The left joins keep users that have no role or employee, with
// those names null.
const QString kUsersSql = QStringLiteral(
    "select a.*,b.role_no,b.role_name,c.emp_no,c.emp_name from tb_user a LEFT JOIN tb_role b on (a.role_id=b.id)\n"
    "left join tb_employee c on (a.emp_id=c.id)\n"
    "where a.del=0");

}  // namespace

void TfrmLogin::setFiles(const QString &iniFile, const QString &keyFile)
{
    g_iniFile = iniFile;
    g_keyFile = keyFile;
}

QString TfrmLogin::iniFile() { return g_iniFile.isEmpty() ? getAppPath() + QStringLiteral("login.ini") : g_iniFile; }

QString TfrmLogin::keyFile() { return g_keyFile.isEmpty() ? userConfigFile(QStringLiteral("login.key")) : g_keyFile; }

// FDUser is bound to the main connection only when frmDM exists.
TfrmLogin::TfrmLogin(QWidget *parent) : TfrmBaseForm(parent), FDUser(frmDM ? &frmDM->FDConnection1 : nullptr)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登陆"));
    setModal(true);
    setStyleSheet(QStringLiteral("QComboBox:focus, QLineEdit:focus { border: 1px solid red; }"));

    cbUserList = new QComboBox(this);
    cbUserList->setObjectName(QStringLiteral("cbUserList"));
    cbUserList->setEditable(true);
    cbUserList->setInsertPolicy(QComboBox::NoInsert);
    edPassWord = new QLineEdit(this);
    edPassWord->setObjectName(QStringLiteral("edPassWord"));
    edPassWord->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    cb = new QCheckBox(QStringLiteral("记住用户名与密码"), this);
    cb->setObjectName(QStringLiteral("cb"));
    cxButton1 = new QPushButton(QStringLiteral("体验一下"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setFlat(true);
    cxButton1->setAutoDefault(false);
    dxStatusBar1 = new QStatusBar(this);
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setSizeGripEnabled(false);
    m_status = new QLabel(QStringLiteral("请输入用户名与密码登录系统"), dxStatusBar1);
    dxStatusBar1->addWidget(m_status, 1);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(90, 50, 90, 10);
    grid->setVerticalSpacing(16);
    grid->addWidget(new QLabel(QStringLiteral("用户："), this), 0, 0);
    grid->addWidget(cbUserList, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
    grid->addWidget(edPassWord, 1, 1, 1, 2);
    grid->addWidget(cb, 2, 1);
    grid->addWidget(cxButton1, 2, 2, Qt::AlignRight);
    grid->addWidget(btnOk, 3, 1);
    grid->addWidget(btnCancel, 3, 2);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(grid);
    outer->addStretch(1);
    outer->addWidget(dxStatusBar1);
    setFixedSize(521, 298);

    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::btnCancelClick);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmLogin::cxButton1Click);
    // Runs last, once every widget it fills exists.
    FormCreate();
}

TfrmLogin::~TfrmLogin() = default;

QString TfrmLogin::statusText() const { return m_status->text(); }

void TfrmLogin::setStatus(const QString &text) { m_status->setText(text); }

bool TfrmLogin::openUsers()
{
    // The list is emptied before the query, so on a failure the error is shown, the list stays
    // empty and false is returned.
    cbUserList->clear();
    cbUserList->setCurrentIndex(-1);
    try {
        if (!frmDM)
            throw db::Error(QStringLiteral("数据库未连接"));
        frmDM->ensureConnected();
        FDUser.close();
        FDUser.open(kUsersSql);
    } catch (const db::Error &e) {
        ui::Prompter::instance().error(this, QStringLiteral("错误"), e.text());
        return false;
    }
    const db::Field &name = FDUser.field(QStringLiteral("emp_name"));
    for (int r = 0; r < FDUser.recordCount(); ++r)
        cbUserList->addItem(FDUser.valueAt(r, name.index()).toString());
    // No user is preselected. FormCreate may then put the remembered name into the edit text.
    cbUserList->setCurrentIndex(-1);
    cbUserList->clearEditText();
    return true;
}

void TfrmLogin::FormCreate()
{
    openUsers();
    QSettings inifile(iniFile(), QSettings::IniFormat);
    // Only a nonzero remember flag restores the name and the protected password, which is
    // unprotected with the key file.
    if (inifile.value(QStringLiteral("login/remember")).toInt() != 0) {
        os::ProtectedSecret secret(keyFile());
        cbUserList->setEditText(inifile.value(QStringLiteral("login/username")).toString());
        edPassWord->setText(secret.unprotect(inifile.value(QStringLiteral("login/password")).toString()));
        cb->setChecked(true);
    }
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    TfrmBaseForm::showEvent(event);
    // FormShow runs on the first show only, not on later re-shows.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmLogin::FormShow()
{
    // the launcher's window, when it is still there, closes
    os::sendCloseMessage(QStringLiteral("frmStart"));
}

bool TfrmLogin::verifyUser(const QString &userName, const QString &password)
{
    const db::Field &name = FDUser.field(QStringLiteral("emp_name"));
    int row = -1;
    // The first row whose emp_name matches exactly wins. The typed name is not trimmed, and null
    // names never match.
    for (int r = 0; r < FDUser.recordCount() && row < 0; ++r) {
        const QVariant v = FDUser.valueAt(r, name.index());
        if (!v.isNull() && v.toString() == userName)
            row = r;
    }
    if (row < 0)
        return false;
    const auto at = [&](const char *column) {
        return FDUser.valueAt(row, FDUser.field(QLatin1String(column)).index());
    };
    // A null is_stop counts as active.
    const QVariant stopped = at("is_stop");
    if (!stopped.isNull() && stopped.toLongLong() != 0)
        return false;
    const QVariant stored = at("password");
    // The typed password is trimmed before it is checked, so blanks at either end do not matter.
    if (!PasswordHash::verify(trimBlanks(password), stored.toString()))
        return false;
    // a password still kept in clear text is replaced by its protected form; only when no other
    // client changed it meanwhile, and a failure here does not stop the sign-in
    if (!PasswordHash::isProtected(stored.toString())) {
        try {
            // The null-safe <=> also matches a stored null, so a null password can be replaced
            // too.
            frmDM->FDConnection1.exec(QStringLiteral("update tb_user set password=? where id=? and password <=> ?"),
                                      {PasswordHash::make(trimBlanks(password)), at("id"), stored});
        } catch (const db::Error &) {
        }
    }

    // The TUser is made once and reused, and its fields are overwritten on each sign-in.
    if (!frmDM->user)
        frmDM->user = new TUser;
    TUser *u = frmDM->user;
    u->name = userName;
    u->role_id = at("role_id").toInt();
    u->emp_id = at("emp_id").toInt();
    u->role_name = at("role_name").toString();
    // Role id 1 is the only one marked as super user.
    u->isSuper = u->role_id == 1;
    try {
        frmDM->FDRoleRight.close();
        // If the rights cannot be read, the user is only told; the sign-in still succeeds.
        frmDM->FDRoleRight.open(QStringLiteral("select * from tb_role_rights where role_id=%1").arg(u->role_id));
    } catch (const db::Error &e) {
        ui::Prompter::instance().info(this, QStringLiteral("提示"), e.text());
    }
    return true;
}

void TfrmLogin::btnOkClick()
{
    const QString userName = cbUserList->currentText();
    // the users could not be read when the window opened: the database may answer now
    if (!FDUser.active()) {
        if (!openUsers())
            return;
        // openUsers cleared the edit text, so the typed name is put back before it is checked.
        cbUserList->setEditText(userName);
    }
    // A failed check only changes the status text; the dialog stays open for another try.
    if (!verifyUser(userName, edPassWord->text())) {
        setStatus(QStringLiteral("用户名与密码验证失败，请重新输入!"));
        return;
    }
    setStatus(QStringLiteral("用户验证成功!"));
    QSettings inifile(iniFile(), QSettings::IniFormat);
    if (cb->isChecked()) {
        os::ProtectedSecret secret(keyFile());
        inifile.setValue(QStringLiteral("login/username"), userName);
        // The password is stored in protected form. FormCreate reads the "1" back through toInt.
        inifile.setValue(QStringLiteral("login/password"), secret.protect(edPassWord->text()));
        inifile.setValue(QStringLiteral("login/remember"), QStringLiteral("1"));
    } else {
        // Unchecking only clears the flag. The old name and password stay in the file but are no
        // longer restored.
        inifile.setValue(QStringLiteral("login/remember"), QStringLiteral("0"));
    }
    inifile.sync();
    // Accepts only after the settings are written.
    accept();
}

void TfrmLogin::btnCancelClick() { reject(); }

void TfrmLogin::cxButton1Click()
{
    if (frmDM) {
        // Without frmDM, whatever is already typed is checked instead.
        cbUserList->setEditText(frmDM->settings().demoUser);
        edPassWord->setText(frmDM->settings().demoPassword);
    }
    btnOkClick();
}
