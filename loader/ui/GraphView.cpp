#include "loader/ui/GraphView.h"

#include <QMouseEvent>
#include <QPainter>

namespace zemtab::ui {

GraphView::GraphView(QWidget* parent) : QWidget(parent), canvas_(*this) {
    setObjectName("Image1");
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::CrossCursor);
    setToolTip("График");
    setAccessibleName("График");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

GraphView::~GraphView() = default;

VGRAF& GraphView::NewGraph() {
    graph_ = std::make_unique<VGRAF>(canvas_);
    return *graph_;
}

void GraphView::Canvas::Show() {
    VgrafPainter::Show();
    view_.setVisible(true);
}

void GraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, canvas_.Image());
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
