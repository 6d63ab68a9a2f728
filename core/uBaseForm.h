#pragma once
// Base of the client's windows but the main window and the about box: font "微软雅黑", 14 px.

#include <QDialog>

class TfrmBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseForm(QWidget *parent = nullptr);
};
