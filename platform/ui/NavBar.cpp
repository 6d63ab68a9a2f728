/*
 * Builds a side navigation pane: a caption label at the top, a stack with one scrollable page per
 * group, and a column of checkable group buttons below it. addGroup creates a group's button and
 * page together, so the button-group id, the position in m_groups and the stack index are the same
 * number. setActiveGroupIndex switches all three at once. Items are tool buttons whose default
 * action supplies their text, icon and enabled state. One style sheet styles the whole pane and
 * picks out the parts by object name.
 */
#include "NavBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {
// colour scheme "Blue"
const char *kStyle = R"(
ui--NavBar { background: #d6e4f5; border: 1px solid #8db2e3; }
QLabel#navHeader { color: white; font-weight: bold; padding: 4px 8px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b8fd6, stop:1 #2f62b0); }
QScrollArea, QWidget#navPage { background: #e9f1fb; border: none; }
QToolButton#navItem { border: 1px solid transparent; border-radius: 3px; padding: 3px 2px; text-align: left;
  background: transparent; color: #15428b; }
QToolButton#navItem:hover { background: #ffe7a2; border-color: #ffbd69; }
QToolButton#navItem:pressed { background: #ffc976; }
QToolButton#navItem:disabled { color: #9aa8bd; }
QToolButton#navGroup { border: none; border-top: 1px solid #8db2e3; padding: 4px 8px; font-weight: bold;
  color: #15428b; text-align: left;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:0.5 #c4ddff, stop:1 #adcff7); }
QToolButton#navGroup:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fffadc, stop:1 #ffd98a); }
QToolButton#navGroup:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffd98a, stop:1 #ffac42); }
QScrollBar:vertical { background: #e9f1fb; width: 6px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: #9dbce6; border-radius: 3px; min-height: 24px; margin: 0 1px; }
QScrollBar::handle:vertical:hover { background: #6f9bd8; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
)";
}  // namespace

NavBar::NavBar(QWidget *parent) : QWidget(parent)
{
    // Without this attribute a plain QWidget subclass does not paint the style sheet's background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("navHeader"));
    l->addWidget(m_header);
    m_pages = new QStackedWidget(this);
    l->addWidget(m_pages, 1);
    m_buttons = new QVBoxLayout;
    m_buttons->setSpacing(0);
    l->addLayout(m_buttons);
    m_exclusive = new QButtonGroup(this);
    m_exclusive->setExclusive(true);
    // A click on a group button activates the group whose id it carries.
    connect(m_exclusive, &QButtonGroup::idClicked, this, &NavBar::setActiveGroupIndex);
}

int NavBar::addGroup(const QString &caption, const QIcon &largePicture)
{
    Group g;
    g.caption = caption;
    g.button = new QToolButton(this);
    g.button->setObjectName(QStringLiteral("navGroup"));
    g.button->setText(caption);
    g.button->setIcon(largePicture);
    g.button->setIconSize(QSize(24, 24));
    g.button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.button->setCheckable(true);
    QFont bold = font();
    bold.setBold(true);
    g.button->setFont(bold);
    g.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Taken before the append, so it equals the new group's position.
    const int index = int(m_groups.size());
    m_exclusive->addButton(g.button, index);
    m_buttons->addWidget(g.button);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    g.page = new QWidget;
    g.page->setObjectName(QStringLiteral("navPage"));
    g.items = new QVBoxLayout(g.page);
    // a slim scroll bar and tight margins: the longest items fit the bar's width
    g.items->setContentsMargins(2, 4, 2, 4);
    g.items->setSpacing(1);
    // The trailing stretch packs the items at the top; addItem inserts before it.
    g.items->addStretch(1);
    scroll->setWidget(g.page);
    m_pages->addWidget(scroll);
    m_groups.append(g);
    // The first group added becomes active on its own.
    if (m_active < 0)
        setActiveGroupIndex(0);
    return index;
}

QToolButton *NavBar::addItem(int group, QAction *action)
{
    Group &g = m_groups[group];
    auto *b = new QToolButton(g.page);
    b->setObjectName(QStringLiteral("navItem"));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setAutoRaise(true);
    b->setDefaultAction(action);
    // The font is set explicitly because the style sheet stops it from reaching the children.
    b->setFont(font());
    // count() - 1 is the stretch's position, so each new item goes just above it.
    g.items->insertWidget(g.items->count() - 1, b);
    g.itemButtons.append(b);
    return b;
}

void NavBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // a style sheet stops the font from reaching the children by itself
    if (event->type() == QEvent::FontChange) {
        QFont bold = font();
        bold.setBold(true);
        m_header->setFont(bold);
        for (Group &g : m_groups) {
            g.button->setFont(bold);
            for (QToolButton *b : g.itemButtons)
                b->setFont(font());
        }
    }
}

// value() gives a default Group for an out-of-range index: an empty caption, and null buttons in
// the lookups below.
QString NavBar::groupCaption(int group) const { return m_groups.value(group).caption; }

QList<QAction *> NavBar::items(int group) const
{
    QList<QAction *> out;
    for (QToolButton *b : m_groups.value(group).itemButtons)
        out << b->defaultAction();
    return out;
}

QToolButton *NavBar::itemButton(int group, int index) const { return m_groups.value(group).itemButtons.value(index); }

QToolButton *NavBar::groupButton(int group) const { return m_groups.value(group).button; }

void NavBar::setActiveGroupIndex(int group)
{
    // An out-of-range index or the already active group is ignored, so no duplicate signal is
    // sent.
    if (group < 0 || group >= m_groups.size() || group == m_active)
        return;
    m_active = group;
    // Checking here covers calls made from code or a restored property; the exclusive group
    // unchecks the other buttons.
    m_groups[group].button->setChecked(true);
    m_pages->setCurrentIndex(group);
    m_header->setText(m_groups[group].caption);
    // The NOTIFY signal of the activeGroupIndex property.
    emit activeGroupChanged(group);
}

}  // namespace ui
