#pragma once
#include <QMargins>
#include <QObject>

class QWidget;

// Keeps a child's distances to all four edges of its parent as they are now, so the child grows
// and shrinks with the parent (the form designer's "anchored on all sides"). Owned by the child.
class AllSidesAnchor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllSidesAnchor)

public:
    static void attach(QWidget* child);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AllSidesAnchor(QWidget* child, QMargins distances);

    QWidget* m_child;
    QMargins m_distances;
};
