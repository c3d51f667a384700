#include "loader/report/Record.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "loader/data/Convert.h"
#include "loader/data/FormFile.h"
#include "loader/data/Lint.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/report/Vgraf.h"
#include "loader/report/VgrafPainter.h"
#include "protocol/FileStore.h"
#include "protocol/SystemReason.h"

namespace zemtab {

namespace {

// The page in points (the writer at 72 dots per inch): A4 is 595 x 842.
constexpr int kDpi = 72;
constexpr qreal kMarginX = 42;  // 15 mm
constexpr qreal kMarginTop = 28;
constexpr qreal kMarginBottom = 28;
constexpr qreal kHeaderHeight = 22;  // the header line and the space below its rule
constexpr qreal kFooterHeight = 16;
// The values pages: this many level/volume column pairs side by side.
constexpr int kColumnPairs = 4;
constexpr qreal kPairGap = 14;

// The writer's output collected in a string: the PDF engine writes in many small pieces, each of
// which a QBuffer would handle at some length.
class StringDevice final : public QIODevice {
public:
    std::string bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override {
        bytes.append(data, static_cast<std::size_t>(n));
        return n;
    }
};

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QFont fontOf(qreal points, bool bold = false) {
    QFont f = QGuiApplication::font();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

std::string madeText(std::time_t made) {
    std::tm local{};
    if (localtime_r(&made, &local) == nullptr) return "?";
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return std::string(text, n);
}

// What the pages are made of, worked out before the first is drawn, so that each knows M.
struct TablePages {
    int form;
    int valuePages;  // pages of level/volume columns after the graph page
};

class Pages {
public:
    Pages(QPdfWriter& writer, const RecordHeading& heading)
        : painter_(&writer),
          writer_(writer),
          width_(writer.width()),
          height_(writer.height()),
          source_(qs(PrintableText(heading.source))),
          made_(qs("Отчёт от " + madeText(heading.made))),
          program_(qs(PrintableText(heading.program) + " " + kLoaderVersion)) {}

    bool Active() const { return painter_.isActive(); }
    QPainter& Painter() { return painter_; }
    qreal Left() const { return kMarginX; }
    qreal Right() const { return width_ - kMarginX; }
    qreal Top() const { return kMarginTop + kHeaderHeight; }
    qreal Bottom() const { return height_ - kMarginBottom - kFooterHeight; }
    int Width() const { return width_; }

    // Ends the page before (if any) and draws the header and the footer of page `number`.
    void Begin(int number, int total) {
        if (number > 1) writer_.newPage();
        painter_.setPen(Qt::black);
        painter_.setFont(fontOf(8));
        const QRectF line(Left(), kMarginTop, Right() - Left(), 12);
        const QFontMetricsF m(painter_.font());
        // The source gives way to the other two when the line is short of room.
        const qreal room = line.width() - m.horizontalAdvance(made_) -
                           m.horizontalAdvance(program_) - 2 * m.horizontalAdvance("  ");
        painter_.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                          m.elidedText(source_, Qt::ElideMiddle, std::max<qreal>(room / 2, 40)));
        painter_.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, made_);
        painter_.drawText(line, Qt::AlignRight | Qt::AlignVCenter, program_);
        painter_.drawLine(QPointF(Left(), kMarginTop + 14), QPointF(Right(), kMarginTop + 14));
        const QRectF foot(Left(), height_ - kMarginBottom - 10, Right() - Left(), 10);
        painter_.drawText(foot, Qt::AlignHCenter | Qt::AlignVCenter,
                          QString("стр. %1 из %2").arg(number).arg(total));
    }

    void End() { painter_.end(); }

private:
    QPainter painter_;
    QPdfWriter& writer_;
    int width_;
    int height_;
    QString source_;
    QString made_;
    QString program_;
};

// The rows of level/volume pairs one values page holds.
struct ValuesLayout {
    qreal headTop, columnsTop, lineSpacing;
    int rows;

    int PerPage() const { return rows * kColumnPairs; }
};

ValuesLayout valuesLayout(const Pages& pages, QPaintDevice& device) {
    ValuesLayout l{};
    l.headTop = pages.Top();
    l.columnsTop = l.headTop + 34;
    l.lineSpacing = QFontMetricsF(fontOf(9), &device).lineSpacing();
    l.rows = std::max(1, static_cast<int>((pages.Bottom() - l.columnsTop) / l.lineSpacing));
    return l;
}

// Whole numbers right-aligned in a row of the painter's font. Fonts whose digits all have one width
// (nearly every font) give a number's width without measuring it, so the numbers of a page cost
// one text each and no layout; other fonts are measured.
class Numbers {
public:
    explicit Numbers(QPainter& p) : p_(p), m_(p.font(), p.device()) {
        digit_ = m_.horizontalAdvance(QChar('0'));
        for (char c = '1'; c <= '9'; ++c)
            tabular_ = tabular_ && m_.horizontalAdvance(QChar(c)) == digit_;
        minus_ = m_.horizontalAdvance(QChar('-'));
    }

    // The number with its right edge at edge, centred in the row of the given top and height.
    void Right(qreal edge, qreal top, qreal height, qint64 value) const {
        const QString text = QString::number(value);
        const qreal width =
            tabular_ ? (value < 0 ? minus_ + (text.size() - 1) * digit_ : text.size() * digit_)
                     : m_.horizontalAdvance(text);
        const qreal baseline = top + (height + m_.ascent() - m_.descent()) / 2;
        p_.drawText(QPointF(edge - width, baseline), text);
    }

private:
    QPainter& p_;
    QFontMetricsF m_;
    qreal digit_ = 0;
    qreal minus_ = 0;
    bool tabular_ = true;
};

QString tableName(const RecordTable& t) {
    return QString("Канал %1   %2").arg(t.channel).arg(qs(t.title));
}

void drawFirstPage(Pages& pages, const RecordTable& t, const FORMA& form) {
    QPainter& p = pages.Painter();
    const qreal left = pages.Left();
    const qreal width = pages.Right() - left;
    qreal y = pages.Top();
    p.setPen(Qt::black);
    p.setFont(fontOf(13, true));
    p.drawText(QRectF(left, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(tableName(t), Qt::ElideRight, width));
    y += 28;

    const QString none = "—";
    const std::pair<QString, QString> facts[] = {
        {"Канал", QString::number(t.channel)},
        {"Заголовок", qs(t.title)},
        {"Контроль", qs(t.mark)},
        {"Точек", t.converts ? QString::number(t.points) : none},
        {"Уровни", t.converts ? QString("0 … %1 мм").arg(t.lastLevelMm) : none},
        {"Наибольший объём", t.converts ? QString("%1 л").arg(t.largestVolume) : none},
        {"Замечаний", QString::number(t.findings)},
    };
    p.setFont(fontOf(10));
    const QFontMetricsF m(p.font());
    const qreal labelWidth = 130;
    for (const auto& [label, value] : facts) {
        p.drawText(QRectF(left, y, labelWidth, 15), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.drawText(QRectF(left + labelWidth, y, width - labelWidth, 15),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(value, Qt::ElideRight, width - labelWidth));
        y += 15;
    }
    y += 10;

    if (!t.converts) {
        p.drawText(QRectF(left, y, width, 15), Qt::AlignLeft | Qt::AlignVCenter,
                   "Таблица не преобразуется: нет графика и значений.");
        return;
    }
    // The editor's graph, drawn by the same code at the size of the rest of the page. Its own
    // frame keeps 40 units free at the left and the right for the axis labels.
    const QRect area(static_cast<int>(left) - 20, static_cast<int>(y), static_cast<int>(width) + 40,
                     static_cast<int>(pages.Bottom() - y));
    ui::PageCanvas canvas(p, area);
    ui::VGRAF graph(canvas);
    graph.LoadTable(form);
    graph.FullView();
}

void drawValuesPage(Pages& pages, const ValuesLayout& l, const RecordTable& t, const PARTAB& table,
                    int first) {
    QPainter& p = pages.Painter();
    const qreal left = pages.Left();
    const qreal width = pages.Right() - left;
    const int last = std::min(table.Points(), first + l.PerPage()) - 1;
    p.setPen(Qt::black);
    p.setFont(fontOf(10, true));
    const QString head =
        tableName(t) +
        QString("   — точки %1 … %2 из %3").arg(first + 1).arg(last + 1).arg(t.points);
    p.drawText(QRectF(left, l.headTop, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(head, Qt::ElideMiddle, width));

    const qreal pairWidth = (width - (kColumnPairs - 1) * kPairGap) / kColumnPairs;
    const qreal levelWidth = pairWidth * 0.5;
    const qreal volumeWidth = pairWidth - levelWidth;
    for (int c = 0; c < kColumnPairs; ++c) {
        const int from = first + c * l.rows;
        if (from > last) break;
        const int to = std::min(last, from + l.rows - 1);
        const qreal x = left + c * (pairWidth + kPairGap);
        p.setFont(fontOf(8, true));
        p.drawText(QRectF(x, l.columnsTop - 16, levelWidth, 12), Qt::AlignRight | Qt::AlignVCenter,
                   "Уровень, мм");
        p.drawText(QRectF(x + levelWidth, l.columnsTop - 16, volumeWidth, 12),
                   Qt::AlignRight | Qt::AlignVCenter, "Объём, л");
        p.drawLine(QPointF(x, l.columnsTop - 3), QPointF(x + pairWidth, l.columnsTop - 3));
        p.setFont(fontOf(9));
        const Numbers numbers(p);
        for (int k = from; k <= to; ++k) {
            const qreal top = l.columnsTop + (k - from) * l.lineSpacing;
            numbers.Right(x + levelWidth, top, l.lineSpacing, 10 * static_cast<qint64>(k));
            numbers.Right(x + pairWidth, top, l.lineSpacing, table.Value(k));
        }
    }
}

// The figures of every table, and in group the resampled tables they come from.
std::vector<RecordTable> recordTables(const FDATA& forms, GROUPTAB& group) {
    FDATA converted;
    converted.Assign(forms);
    BuildGroup(converted, group);
    // The check's marks on a copy of their own: building a group sets the converted flags by the
    // conversion alone, the check also by what the unit can hold.
    FDATA checked;
    checked.Assign(forms);
    CheckForms(checked);
    std::vector<RecordTable> tables;
    for (int i = 0; i < checked.Count(); ++i) {
        const FORMA& form = checked.Form(i);
        RecordTable t;
        t.channel = i + 1;
        t.title = DisplayText(form.Title());
        t.mark = CheckMark(form);
        // A "-" table cannot go into a unit: it gets no graph and no values.
        t.converts = form.Converted();
        const PARTAB& table = group.Table(i);
        t.points = table.Points();
        t.lastLevelMm = t.points > 0 ? 10 * static_cast<std::int64_t>(t.points - 1) : 0;
        for (int k = 0; k < t.points; ++k)
            t.largestVolume =
                k == 0 ? table.Value(0) : std::max<std::int64_t>(t.largestVolume, table.Value(k));
        t.findings = LintForm(form, t.channel).size();
        tables.push_back(std::move(t));
    }
    return tables;
}

}  // namespace

std::vector<RecordTable> RecordTables(const FDATA& forms) {
    GROUPTAB group;
    return recordTables(forms, group);
}

std::string RecordPdf(const FDATA& forms, const RecordHeading& heading) {
    GROUPTAB group;
    const std::vector<RecordTable> tables = recordTables(forms, group);

    StringDevice out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setResolution(kDpi);
        writer.setTitle(qs("Градуировочные таблицы: " + PrintableText(heading.source)));
        writer.setCreator(qs(PrintableText(heading.program) + " " + kLoaderVersion));

        Pages pages(writer, heading);
        if (!pages.Active()) return {};
        const ValuesLayout values = valuesLayout(pages, writer);
        std::vector<TablePages> plan;
        int total = 0;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const int points = tables[i].converts ? tables[i].points : 0;
            const int valuePages = (points + values.PerPage() - 1) / values.PerPage();
            plan.push_back({static_cast<int>(i), valuePages});
            total += 1 + valuePages;
        }
        int number = 0;
        for (const TablePages& t : plan) {
            const RecordTable& table = tables[static_cast<std::size_t>(t.form)];
            pages.Begin(++number, total);
            drawFirstPage(pages, table, forms.Form(t.form));
            for (int v = 0; v < t.valuePages; ++v) {
                pages.Begin(++number, total);
                drawValuesPage(pages, values, table, group.Table(t.form), v * values.PerPage());
            }
        }
        pages.End();
    }
    return std::move(out.bytes);
}

bool WriteRecord(const FDATA& forms, const RecordHeading& heading, const std::string& path) {
    const std::string pdf = RecordPdf(forms, heading);
    std::string reason = "the record could not be drawn";
    if (!pdf.empty()) {
        if (sork::ReplaceFile(path, pdf)) return true;
        reason = sork::SystemReason(errno);
    }
    CurrentPrompt().MessageDetailed({kCannotWrite, PrintableText(path) + ": " + reason});
    return false;
}

}  // namespace zemtab
