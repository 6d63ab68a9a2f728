#pragma once
// A toolbar of large buttons: picture above caption. A button is bound to an action (its picture,
// enabled state, hint and trigger) and shows the action's caption or one of its own.

#include <QString>
#include <QToolBar>

class QAction;
class QToolButton;

namespace ui {

class LargeButtonBar : public QToolBar {
    Q_OBJECT
public:
    explicit LargeButtonBar(const QString &title, QWidget *parent = nullptr);
    // A button at the end; an empty caption shows the action's.
    QToolButton *addLargeButton(QAction *action, const QString &caption = QString());
};

}  // namespace ui
