#include "loader/ui/GraphView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace zemtab::ui {

namespace {

// A screen reader takes the graph for what it is, a picture: role image, read by its name and
// description.
QAccessibleInterface* graphAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(GraphView::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

}  // namespace

GraphView::GraphView(QWidget* parent) : QWidget(parent), canvas_(*this) {
    static const bool installed = [] {
        QAccessible::installFactory(graphAccessible);
        return true;
    }();
    (void)installed;
    setObjectName("Image1");
    setMinimumSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::CrossCursor);
    setToolTip("График");
    setAccessibleName("График");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// graph_ is declared after canvas_, so it is destroyed before the canvas it was made with.
GraphView::~GraphView() = default;

VGRAF& GraphView::NewGraph() {
    FitCanvas();
    graph_ = std::make_unique<VGRAF>(canvas_);
    return *graph_;
}

void GraphView::Canvas::Show() {
    VgrafPainter::Show();
    view_.reason_.clear();
    view_.setVisible(true);
}

void GraphView::ShowReason(const QString& reason) {
    reason_ = reason;
    setAccessibleDescription("График не построен: " + QString(reason).replace('\n', "; "));
    setVisible(true);
    update();
}

bool GraphView::FitCanvas() {
    const qreal ratio = devicePixelRatioF();
    if (canvas_.Width() == width() && canvas_.Height() == height() && canvas_.Ratio() == ratio)
        return false;
    canvas_.Resize(width(), height(), ratio);
    return true;
}

void GraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The graph lays its frames out for the new size and draws its window again.
    if (FitCanvas() && graph_ != nullptr) graph_->Resize();
}

void GraphView::paintEvent(QPaintEvent*) {
    // The picture has the screen's pixels, so it is drawn sharp at any scale.
    QPainter p(this);
    if (!reason_.isEmpty()) {
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawText(rect().adjusted(16, 16, -16, -16),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, reason_);
        return;
    }
    p.drawImage(QPoint(0, 0), canvas_.Image());
}

void GraphView::mousePressEvent(QMouseEvent* event) {
    // A text in place of the picture has no points to point at.
    if (reason_.isEmpty()) emit Pressed(event->position().toPoint());
}

void GraphView::mouseMoveEvent(QMouseEvent* event) {
    if (reason_.isEmpty()) emit Moved(event->position().toPoint(), event->buttons());
}

void GraphView::mouseReleaseEvent(QMouseEvent* event) {
    if (reason_.isEmpty()) emit Released(event->position().toPoint());
}

}  // namespace zemtab::ui
