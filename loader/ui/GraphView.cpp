/*
 * Shows the picture that the graph draws into the canvas and passes the mouse on as signals in
 * whole widget pixels. The canvas has to match the widget before a graph uses it, so NewGraph and
 * resizeEvent both call fitCanvas first.
 */
#include "loader/ui/GraphView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace zemtab::ui {

GraphView::GraphView(QWidget* parent) : QWidget(parent), canvas_(*this) {
    setObjectName("Image1");
    setMinimumSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
    setToolTip("График");
    setAccessibleName("График");
    // Moves arrive with no button held too, so a receiver must look at the buttons that Moved
    // carries.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// graph_ is declared after canvas_, so it is destroyed before the canvas it was made with.
GraphView::~GraphView() = default;

VGRAF& GraphView::NewGraph() {
    fitCanvas();
    graph_ = std::make_unique<VGRAF>(canvas_);
    return *graph_;
}

void GraphView::Canvas::Show() {
    VgrafPainter::Show();
    view_.setVisible(true);
}

// The ratio counts as well as the size: the same widget at ratio 2 needs a new picture.
bool GraphView::fitCanvas() {
    const qreal ratio = devicePixelRatioF();
    if (canvas_.Width() == width() && canvas_.Height() == height() && canvas_.Ratio() == ratio)
        return false;
    canvas_.Resize(width(), height(), ratio);
    return true;
}

void GraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The graph lays its frames out for the new size and draws its window again.
    if (fitCanvas() && graph_ != nullptr) graph_->Resize();
}

void GraphView::paintEvent(QPaintEvent*) {
    // The picture has the screen's pixels, so it is drawn sharp at any scale.
    QPainter p(this);
    p.drawImage(QPoint(0, 0), canvas_.Image());
}

void GraphView::mousePressEvent(QMouseEvent* event) {
    emit Pressed(event->position().toPoint());
}

void GraphView::mouseMoveEvent(QMouseEvent* event) {
    emit Moved(event->position().toPoint(), event->buttons());
}

void GraphView::mouseReleaseEvent(QMouseEvent* event) {
    emit Released(event->position().toPoint());
}

}  // namespace zemtab::ui
