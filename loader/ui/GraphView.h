// Image1 of the table editor: shows the graph's picture, hands the mouse to the editor and owns the
// graph itself, which the editor makes anew at each opening.
#pragma once

#include <QWidget>
#include <memory>

#include "loader/report/Vgraf.h"
#include "loader/report/VgrafPainter.h"

namespace zemtab::ui {

class GraphView : public QWidget {
    Q_OBJECT

public:
    // The image's size on the Part's form: the smallest it becomes when the editor grows.
    static constexpr int kWidth = 593;
    static constexpr int kHeight = 481;

    explicit GraphView(QWidget* parent = nullptr);
    ~GraphView() override;

    // A new graph on the image (the picture stays until the graph draws).
    VGRAF& NewGraph();
    // In place of a picture the graph cannot draw: why, as text on the image and as its
    // description. The next complete picture takes its place.
    void ShowReason(const QString& reason);
    const QString& Reason() const { return reason_; }
    void DropGraph() { graph_.reset(); }
    // Only between NewGraph and DropGraph.
    VGRAF& Graph() { return *graph_; }
    bool HasGraph() const { return graph_ != nullptr; }
    const QImage& Picture() const { return canvas_.Image(); }

signals:
    void Pressed(QPoint at);
    void Moved(QPoint at, Qt::MouseButtons buttons);
    void Released(QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture anew at the widget's size and the screen's pixel ratio; true when it changed.
    bool FitCanvas();

    // The canvas tells the view when a picture is complete, which makes the image visible.
    class Canvas : public VgrafPainter {
    public:
        explicit Canvas(GraphView& view) : VgrafPainter(kWidth, kHeight), view_(view) {}
        void Show() override;

    private:
        GraphView& view_;
    };

    Canvas canvas_;
    std::unique_ptr<VGRAF> graph_;
    QString reason_;
};

}  // namespace zemtab::ui
