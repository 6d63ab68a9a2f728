#pragma once
// The about box "关于": picture, name and version of the program, contact and notice lines, "确定".

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *lblTitle;    // "Quelm库管"
    QLabel *lblVersion;  // "Version:20220501"
    QLabel *lblContact;
    QLabel *lblNotice;   // the current year
    QPushButton *btnOk;  // "确定"
};
