/*
 * Sets the shared 14-pixel base font, runs the creation step at most once, and keeps docked
 * windows from closing on Escape.
 */
#include "uBaseForm.h"

TfrmBaseForm::TfrmBaseForm(QWidget *parent) : QDialog(parent)
{
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(14);
    setFont(f);
}

void TfrmBaseForm::created()
{
    if (m_created)
        return;
    m_created = true;
    creationStep();
}

void TfrmBaseForm::reject()
{
    if (!isWindow())
        return;
    QDialog::reject();
}
