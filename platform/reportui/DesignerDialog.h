#pragma once
// The report designer: the pages of a template with their bands and objects, a property panel, and
// saving to the template's file.

#include <QDialog>

class QComboBox;
class QScrollArea;

namespace report {

class DesignCanvas;
class DesignerPanel;
class Report;
enum class BandKind;
enum class ObjectKind;

class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DesignerDialog(Report &report, QWidget *parent = nullptr);

    DesignCanvas *canvas() const { return m_canvas; }
    DesignerPanel *panel() const { return m_panel; }
    bool isModified() const { return m_modified; }

    void addBand(BandKind kind);
    void removeBand();
    void addObject(ObjectKind kind);
    void removeObject();
    bool save();  // false when the file could not be written or no file was chosen
    void done(int result) override;

private:
    Report &m_report;
    DesignCanvas *m_canvas;
    DesignerPanel *m_panel;
    QComboBox *cbPage;
    bool m_modified = false;
    void setModified();
    void showPage(int index);
};

}  // namespace report
