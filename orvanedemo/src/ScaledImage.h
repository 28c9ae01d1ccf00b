#pragma once
#include <QImage>
#include <QWidget>

// The capture window's picture: holds the frame bitmap that the decoders draw into and paints it
// scaled to fit, aspect ratio kept, anchored at the top-left corner. UI thread only.
class ScaledImage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScaledImage)

public:
    explicit ScaledImage(QWidget* parent = nullptr);

    // The frame bitmap; call update() after drawing into it.
    QImage& picture() { return m_picture; }
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
