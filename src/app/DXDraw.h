#pragma once

#include <QImage>
#include <QWidget>

namespace brakkel {

// The canvas drawing surface: shows a back buffer that the frame rebuilds and presents,
// and reports mouse and focus events in surface pixels. Its back buffer always has the
// widget's size.
class DXDraw : public QWidget {
    Q_OBJECT
public:
    explicit DXDraw(QWidget* parent = nullptr);

    QImage& surface() { return surface_; }
    const QImage& surface() const { return surface_; }
    // Shows the back buffer: the frame's last step.
    void flip();
    // The last picture presented.
    const QImage& presented() const { return presented_; }

signals:
    void mouseMoved(int x, int y);
    void mousePressed(int button, int x, int y); // left 0, right 1, middle 2
    void mouseReleased(int button, int x, int y);
    void focusEntered();
    void focusLeft();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QImage surface_;
    QImage presented_;
    Qt::MouseButtons heldButtons_ = Qt::NoButton; // pressed on the surface
};

} // namespace brakkel
