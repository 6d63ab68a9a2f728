#pragma once
// The designer's property panel: position and size as typed numbers, the text with a list of the
// registered datasets' fields, font, frame, alignment, colours, barcode and picture settings, band settings.

#include "platform/report/Template.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace report {

class DesignCanvas;
class Report;

class DesignerPanel : public QWidget {
    Q_OBJECT
public:
    DesignerPanel(Report &report, DesignCanvas *canvas, QWidget *parent = nullptr);
    void load();                             // shows the canvas's selection
    void insertField(const QString &field);  // `主表."x"` into the text at the cursor

signals:
    void changed();

private:
    Report &m_report;
    DesignCanvas *m_canvas;
    bool m_loading = false;
    int m_fillColor = clNone;

    QDoubleSpinBox *edLeft, *edTop, *edWidth, *edHeight;
    QGroupBox *grpText, *grpBand, *grpBarcode;
    QPlainTextEdit *edText;
    QListWidget *lstFields;
    QComboBox *cbFontName;
    QSpinBox *edFontHeight;
    QCheckBox *chkBold, *chkItalic, *chkUnderline, *chkStrikeOut;
    QCheckBox *chkFrameLeft, *chkFrameRight, *chkFrameTop, *chkFrameBottom;
    QComboBox *cbHAlign, *cbVAlign;
    QPushButton *btnFontColor, *btnFillColor, *btnPicture;
    QCheckBox *chkNoFill;
    QComboBox *cbBarType, *cbDataSet;
    QPlainTextEdit *edExpression;

    void changedByPanel();
    void chooseColour(bool font);
    void loadPicture();
    void fillFields();
};

}  // namespace report
