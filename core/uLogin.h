#pragma once
// The sign-in window: user name and password checked against the users of the database,
// the remembered sign-in in "login.ini" and the demonstration sign-in.

#include "uBaseForm.h"

#include "platform/db/Dataset.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class TfrmLogin : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    QComboBox *cbUserList;
    QLineEdit *edPassWord;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QCheckBox *cb;
    QPushButton *cxButton1;
    QStatusBar *dxStatusBar1;
    db::Dataset FDUser;

    QString statusText() const;

    // "login.ini" (default: in the program folder) and the key file that protects its password
    // (default: the user's private configuration folder). Empty restores the default.
    static void setFiles(const QString &iniFile, const QString &keyFile);
    static QString iniFile();
    static QString keyFile();

public slots:
    void btnOkClick();
    void btnCancelClick();
    void cxButton1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool openUsers();
    bool verifyUser(const QString &userName, const QString &password);
    void setStatus(const QString &text);

    QLabel *m_status;
    bool m_shown = false;
};
