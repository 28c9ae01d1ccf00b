/*
 * Measures a child's margins once, then, as an event filter on the parent, reapplies them to the
 * parent's rectangle at each resize.
 */
#include "Anchors.h"

#include <QEvent>
#include <QWidget>

AllSidesAnchor::AllSidesAnchor(QWidget* child, QMargins distances)
    : QObject(child), m_child(child), m_distances(distances)
{
    child->parentWidget()->installEventFilter(this);
}

void AllSidesAnchor::attach(QWidget* child)
{
    const QRect parent = child->parentWidget()->rect();
    const QRect place = child->geometry();
    // QRect edges are inclusive: a parent 637 wide ends at 636 and a child ending at 628 gets a
    // right margin of 8.
    new AllSidesAnchor(child, QMargins(place.left(), place.top(), parent.right() - place.right(),
                                       parent.bottom() - place.bottom()));
}

bool AllSidesAnchor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_child->parentWidget())
        m_child->setGeometry(m_child->parentWidget()->rect().marginsRemoved(m_distances));
    return QObject::eventFilter(watched, event);
}
