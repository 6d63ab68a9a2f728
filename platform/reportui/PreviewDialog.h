#pragma once
// The preview window: the prepared pages one at a time, zoom, page navigation, print, PDF export and
// page setup.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace report {

class Report;
class PageView;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Report &report, QWidget *parent = nullptr);

    int pageIndex() const { return m_page; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void showPage(int index);

    void btnPrintClick();
    void btnExportClick();
    void btnPageSetupClick();

private:
    Report &m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    PageView *m_view;
    QScrollArea *m_scroll;
    QComboBox *cbZoom;
    QLineEdit *edPage;
    QLabel *lblPages;
    void refresh();
};

}  // namespace report
