#pragma once
// A navigation bar in navigation-pane style: the active group's items fill the top, the group
// buttons with their large pictures are stacked below. Each item is bound to an action: it shows the
// action's caption and picture, follows its enabled state and triggers it. The active group is a
// property (activeGroupIndex), so a layout store can keep it.

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ui {

class NavBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int activeGroupIndex READ activeGroupIndex WRITE setActiveGroupIndex NOTIFY activeGroupChanged)
public:
    explicit NavBar(QWidget *parent = nullptr);

    // A group at the end; returns its index.
    int addGroup(const QString &caption, const QIcon &largePicture);
    // An item at the end of a group.
    QToolButton *addItem(int group, QAction *action);

    int groupCount() const { return int(m_groups.size()); }
    QString groupCaption(int group) const;
    QList<QAction *> items(int group) const;
    QToolButton *itemButton(int group, int index) const;
    QToolButton *groupButton(int group) const;

    int activeGroupIndex() const { return m_active; }
    void setActiveGroupIndex(int group);

signals:
    void activeGroupChanged(int group);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Group {
        QString caption;
        QToolButton *button = nullptr;
        QWidget *page = nullptr;
        QVBoxLayout *items = nullptr;
        QList<QToolButton *> itemButtons;
    };
    QList<Group> m_groups;
    QLabel *m_header;
    QStackedWidget *m_pages;
    QVBoxLayout *m_buttons;
    QButtonGroup *m_exclusive;
    int m_active = -1;
};

}  // namespace ui
