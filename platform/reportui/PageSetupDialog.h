#pragma once
// Paper size, orientation and margins of a report page.

#include "platform/report/Template.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace report {

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const Page &page, QWidget *parent = nullptr);
    void applyTo(Page &page) const;

private:
    QComboBox *cbPaper;
    QDoubleSpinBox *edWidth, *edHeight, *edLeft, *edRight, *edTop, *edBottom;
    QRadioButton *rbPortrait, *rbLandscape;
    void paperChanged();
};

}  // namespace report
