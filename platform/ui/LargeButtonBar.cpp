/*
 * A fixed, non-floating toolbar of 32-pixel icons with text under each icon. addLargeButton builds
 * a tool button that mirrors a QAction and can show a caption of its own instead of the action's.
 */
#include "LargeButtonBar.h"

#include <QAction>
#include <QToolButton>

namespace ui {

LargeButtonBar::LargeButtonBar(const QString &title, QWidget *parent) : QToolBar(title, parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QToolButton *LargeButtonBar::addLargeButton(QAction *action, const QString &caption)
{
    auto *b = new QToolButton(this);
    b->setFocusPolicy(Qt::NoFocus);  // bar buttons take no focus: a key meant for a window never presses one
    // An action named "save" gives a button named "saveButton".
    b->setObjectName(action->objectName() + QStringLiteral("Button"));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(iconSize());
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    // Copies the action's text (unless a caption was given), icon, tooltip, enabled and visible
    // state, and runs again on each changed signal.
    auto sync = [b, action, caption] {
        b->setText(caption.isEmpty() ? action->text() : caption);
        b->setIcon(action->icon());
        b->setToolTip(action->toolTip());
        b->setEnabled(action->isEnabled());
        b->setVisible(action->isVisible());
    };
    sync();
    connect(action, &QAction::changed, b, sync);
    connect(b, &QToolButton::clicked, action, [action] { action->trigger(); });
    addWidget(b);
    return b;
}

}  // namespace ui
