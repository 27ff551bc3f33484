#pragma once

#include <QColor>
#include <QLabel>
#include <QSlider>
#include <QWidget>

class QToolButton;

namespace brakkel {

// The design's Tag of a control (a plain number the shared handlers tell senders apart by).
int tagOf(const QObject* control);
void setTag(QObject* control, int tag);

// A track bar that shows when it has the keyboard focus: the arrow and page keys move it and
// change the level's values, so the designer must see where they go.
class FocusSlider : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An up-down control: a 16-bit position within a range, moved by its two arrow buttons.
// Setting the position from code raises nothing; clicked() runs only for the user's clicks.
class UpDown : public QWidget {
    Q_OBJECT
public:
    enum class Button { Next, Prev }; // next: right / up, prev: left / down
    UpDown(Qt::Orientation orientation, int min, int max, int position, QWidget* parent);

    int16_t position() const { return position_; }
    void setPosition(int position); // clamped to the range
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // Changing the range leaves the position as it is, as the original control did.
    void setMaximum(int max) { max_ = max; }
    void setMinimum(int min) { min_ = min; }

    // What a click on an arrow does (also used by the tests to click like a user).
    void click(Button button);

signals:
    void clicked(brakkel::UpDown::Button button);
    // Any change of the position, by a click or by code, for views that show it (the level
    // overview's current level); the design's handlers stay on clicked().
    void positionChanged(int position);

private:
    int min_, max_;
    int16_t position_;
    QToolButton* next_;
    QToolButton* prev_;
};

// A palette picture: its vertical position (Top) tells its row and whether it is selected.
class PaletteImage : public QLabel {
    Q_OBJECT
public:
    PaletteImage(int tag, int left, int top, int size, QWidget* parent);
    int top() const { return geometry().top(); }
    void setTop(int top) { move(x(), top); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A label that reports clicks (the delete-all label of the raw value editor).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A round colour shape; reports which mouse button pressed it.
class Shape : public QWidget {
    Q_OBJECT
public:
    Shape(QColor brush, QWidget* parent);
    QColor brushColor() const { return brush_; }

signals:
    void mousePressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor brush_;
};

} // namespace brakkel
