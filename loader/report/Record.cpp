#include "loader/report/Record.h"

#include <sys/stat.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include "loader/data/Convert.h"
#include "loader/data/FormFile.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/report/RecordGraph.h"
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
// The label column of a table of facts.
constexpr qreal kLabelWidth = 130;
// A graph gets the rest of its table's page when that is at least this high, else a page of its
// own.
constexpr qreal kLeastGraph = 330;
// The graph places its figures to a quarter of a point: whole points show as steps in print.
constexpr int kGraphUnitsPerPoint = 4;
// The line a signature or a name is written on.
const char* const kSignLine = "______________________________";
const char* const kNoTables = "Градуировки объёма отсутствуют";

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

std::string timeText(std::time_t made, const char* format) {
    std::tm local{};
    if (localtime_r(&made, &local) == nullptr) return "?";
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

std::string madeText(std::time_t made) {
    return timeText(made, "%d.%m.%Y %H:%M:%S");
}

// What a page shows, kept until every page is laid out, so that each knows M.
using Draw = std::function<void(QPainter&)>;

// Lays content out from the top of a page down, starting a new page where the next piece does
// not fit.
class Flow {
public:
    Flow(qreal left, qreal right, qreal top, qreal bottom, QPaintDevice& device)
        : left_(left), right_(right), top_(top), bottom_(bottom), device_(device) {}

    qreal Left() const { return left_; }
    qreal Width() const { return right_ - left_; }
    qreal Top() const { return top_; }
    qreal Bottom() const { return bottom_; }
    qreal Room() const { return pages_.empty() ? 0 : bottom_ - y_; }
    QPaintDevice& Device() { return device_; }

    void NewPage() {
        pages_.emplace_back();
        y_ = top_;
    }
    // The top of a piece of height h: here when it fits, else on a new page (a piece taller than
    // a page goes on a page of its own).
    qreal Take(qreal h) {
        if (pages_.empty() || (y_ + h > bottom_ && y_ > top_)) NewPage();
        const qreal at = y_;
        y_ += h;
        return at;
    }
    void Skip(qreal h) { y_ = std::min(bottom_, y_ + h); }
    void Add(Draw draw) { pages_.back().push_back(std::move(draw)); }

    // The text wrapped to width in font: between words where it can, anywhere in a word too long
    // for a line, never losing a character.
    std::vector<QString> Wrapped(const QString& text, const QFont& font, qreal width) {
        std::vector<QString> lines;
        QTextLayout layout(text, font, &device_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back(text.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        return lines;
    }

    // A path wrapped after its "/" only, so that no line end reads as part of a name; a name too
    // long for a line is broken where the line ends.
    std::vector<QString> WrappedPath(const QString& path, const QFont& font, qreal width) {
        const QFontMetricsF m(font, &device_);
        std::vector<QString> lines(1);
        auto put = [&](const QString& piece) {
            if (!lines.back().isEmpty() && m.horizontalAdvance(lines.back() + piece) > width)
                lines.emplace_back();
            for (const QChar c : piece) {
                if (!lines.back().isEmpty() && m.horizontalAdvance(lines.back() + c) > width)
                    lines.emplace_back();
                lines.back() += c;
            }
        };
        QString piece;
        for (const QChar c : path) {
            piece += c;
            if (c == '/') {
                put(piece);
                piece.clear();
            }
        }
        put(piece);
        return lines;
    }

    // The lines one under the other at x, the label beside the first.
    void Paragraph(const std::vector<QString>& lines, const QFont& font, qreal x, qreal width,
                   const QString& label = {}, const QFont& labelFont = {}) {
        const qreal height = QFontMetricsF(font, &device_).lineSpacing();
        bool first = true;
        for (const QString& part : lines) {
            const qreal y = Take(height);
            if (first && !label.isEmpty()) {
                const qreal left = left_;
                Add([=](QPainter& p) {
                    p.setFont(labelFont);
                    p.drawText(QRectF(left, y, x - left, height), Qt::AlignLeft | Qt::AlignVCenter,
                               label);
                });
            }
            first = false;
            Add([=](QPainter& p) {
                p.setFont(font);
                p.drawText(QRectF(x, y, width, height),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, part);
            });
        }
        if (first) Take(height);  // an empty text keeps its line
    }
    void Paragraph(const QString& text, const QFont& font, qreal x, qreal width,
                   const QString& label = {}, const QFont& labelFont = {}) {
        Paragraph(Wrapped(text, font, width), font, x, width, label, labelFont);
    }

    // A label and its value wrapped in the value column (as a path when it is one).
    void Fact(const QString& label, const QString& value, bool path = false) {
        const QFont font = fontOf(10);
        const qreal width = Width() - kLabelWidth;
        Paragraph(path ? WrappedPath(value, font, width) : Wrapped(value, font, width), font,
                  left_ + kLabelWidth, width, label, font);
    }

    std::vector<std::vector<Draw>>& Pages() { return pages_; }

private:
    qreal left_, right_, top_, bottom_;
    QPaintDevice& device_;
    qreal y_ = 0;
    std::vector<std::vector<Draw>> pages_;
};

// The page's header line and footer.
class Frame {
public:
    Frame(qreal width, qreal height, const RecordHeading& heading)
        : width_(width),
          height_(height),
          source_(qs(PrintableText(HeaderSource(heading)))),
          made_(qs("Отчёт от " + madeText(heading.made))),
          program_(qs(PrintableText(heading.program) + " " + kLoaderVersion)) {}

    void Draw(QPainter& p, int number, int total) const {
        p.setPen(Qt::black);
        p.setFont(fontOf(8));
        const QRectF line(kMarginX, kMarginTop, width_ - 2 * kMarginX, 12);
        const QFontMetricsF m(p.font());
        // The source's file name on the left, when and by what on the right; the name gives way
        // only where it would run into them (its whole path is on the first page).
        const QString right = made_ + "   " + program_;
        const qreal room = line.width() - m.horizontalAdvance(right) - m.horizontalAdvance("    ");
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(source_, Qt::ElideMiddle, std::max<qreal>(room, 40)));
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, right);
        p.drawLine(QPointF(kMarginX, kMarginTop + 14), QPointF(width_ - kMarginX, kMarginTop + 14));
        const QRectF foot(kMarginX, height_ - kMarginBottom - 10, width_ - 2 * kMarginX, 10);
        p.drawText(foot, Qt::AlignHCenter | Qt::AlignVCenter,
                   QString("стр. %1 из %2").arg(number).arg(total));
    }

private:
    static std::string HeaderSource(const RecordHeading& heading) {
        if (heading.unit) return "блок " + heading.unit->version;
        const std::string name = std::filesystem::path(heading.source).filename().string();
        return name.empty() ? heading.source : name;
    }

    qreal width_;
    qreal height_;
    QString source_;
    QString made_;
    QString program_;
};

// The rows of level/volume pairs one values page holds.
struct ValuesLayout {
    qreal columnsTop, lineSpacing;
    int rows;

    int PerPage() const { return rows * kColumnPairs; }
};

ValuesLayout valuesLayout(const Flow& flow, QPaintDevice& device) {
    ValuesLayout l{};
    l.columnsTop = flow.Top() + 34;
    l.lineSpacing = QFontMetricsF(fontOf(9), &device).lineSpacing();
    // A line at the foot for the note on the step beyond the last measured level.
    l.rows = std::max(
        1, static_cast<int>((flow.Bottom() - l.columnsTop - l.lineSpacing) / l.lineSpacing));
    return l;
}

// Whole numbers right-aligned, the numbers of a whole page drawn as one run of glyphs: each digit
// at a whole point (digits a whole point wide, a baseline on a whole point), so that the page's
// text takes the fewest bytes the PDF engine writes for positioned glyphs. A record of 16 tables of
// 65535 points has two million numbers: drawn one text each, the page streams alone are some
// 400 MB to compress. A font without the digits' glyphs is drawn one text a number.
class Numbers {
public:
    explicit Numbers(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)), m_(font) {
        const QList<quint32> glyphs =
            raw_.isValid() ? raw_.glyphIndexesForString("0123456789-") : QList<quint32>();
        runs_ = glyphs.size() == 11 && !glyphs.contains(0);
        for (int i = 0; runs_ && i < 11; ++i) glyph_[i] = glyphs[i];
        const qreal digit = m_.horizontalAdvance(QChar('0'));
        advance_ = std::max<qreal>(1, std::round(digit));
    }

    // The number with its right edge at edge, on the row of the given top and height.
    void Right(QPainter& p, qreal edge, qreal top, qreal height, qint64 value) {
        const qreal baseline = std::round(top + (height + m_.ascent() - m_.descent()) / 2);
        if (!runs_) {
            const QString text = QString::number(value);
            p.setFont(font_);
            p.drawText(QPointF(edge - m_.horizontalAdvance(text), baseline), text);
            return;
        }
        char text[24];
        const int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        const qreal right = std::round(edge);
        for (int i = 0; i < n; ++i) {
            glyphs_.push_back(glyph_[text[i] == '-' ? 10 : text[i] - '0']);
            positions_.emplace_back(right - (n - i) * advance_, baseline);
        }
    }

    // Draws the numbers placed since the last time.
    void Draw(QPainter& p) {
        if (glyphs_.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        p.drawGlyphRun(QPointF(0, 0), run);
        glyphs_.clear();
        positions_.clear();
    }

private:
    QFont font_;
    QRawFont raw_;
    QFontMetricsF m_;
    bool runs_ = false;
    quint32 glyph_[11] = {};
    qreal advance_ = 1;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
};

std::string crcText(const TableDataCrc& crc) {
    return crc.crc ? CrcText(*crc.crc) : std::string();
}

QString levelsText(const RecordTable& t) {
    if (!t.measuredMm) return QString("0 … %1 мм").arg(t.lastLevelMm);
    return QString(
               "0 … %1 мм; %2 мм — шаг за последним измеренным уровнем, объём по "
               "продолжению последнего отрезка")
        .arg(*t.measuredMm)
        .arg(t.lastLevelMm);
}

QString findingText(const LintFinding& f) {
    const QString where =
        f.levelMm == kNoLevel ? QString("без уровня") : QString("уровень %1 мм").arg(f.levelMm);
    return where + ": " + qs(f.text);
}

QString unitText(const RecordUnit& u) {
    QString text = qs(PrintableText(u.version));
    text = text.trimmed().isEmpty() ? QString("версия не известна") : "версия " + text.trimmed();
    if (u.row) text += QString(", строка %1 таблицы версий блоков").arg(*u.row);
    text += ", порт " + qs(PrintableText(u.port));
    if (!u.device.empty() && u.device != u.port) text += " (" + qs(PrintableText(u.device)) + ")";
    return text;
}

// The first page: where the tables come from, the CRC, the list of tables and the block to sign.
void layOutSummary(Flow& flow, const RecordHeading& heading, const std::vector<RecordTable>& tables,
                   const TableDataCrc& crc) {
    flow.NewPage();
    const qreal left = flow.Left();
    const qreal width = flow.Width();
    flow.Paragraph("Градуировочные таблицы", fontOf(14, true), left, width);
    flow.Skip(8);
    if (heading.unit) {
        flow.Fact("Источник", "прочитано из блока");
        flow.Fact("Блок", unitText(*heading.unit));
    } else {
        flow.Fact("Файл", qs(PrintableText(heading.source)), true);
        if (heading.unsaved)
            flow.Fact("Изменения",
                      "таблицы изменены после чтения файла и не сохранены в нём: "
                      "отчёт — об изменённых таблицах, не о файле");
    }
    flow.Fact("Составлен", qs(madeText(heading.made)));
    flow.Fact("Таблиц", QString::number(tables.size()));
    QString crcLine;
    if (heading.unit) {
        const std::optional<std::uint32_t> read = heading.unit->crc;
        crcLine = read ? qs(CrcText(*read)) + " — данных, прочитанных из блока"
                       : QString("— (блок не передал данных таблиц)");
        if (read && crc.crc && *crc.crc != *read)
            crcLine += "; запись этих таблиц передала бы " + qs(crcText(crc));
    } else if (crc.crc) {
        crcLine = qs(crcText(crc)) + QString(heading.unsaved
                                                 ? " — как журнал записывает запись этих таблиц "
                                                   "(кодировка %1, %2 байт)"
                                                 : " — как журнал записывает запись этого файла "
                                                   "(кодировка %1, %2 байт)")
                                         .arg(crc.coding)
                                         .arg(crc.bytes);
    } else {
        crcLine = heading.unsaved ? "— (эти таблицы не могут быть записаны в блок как есть)"
                                  : "— (файл не может быть записан в блок как есть)";
    }
    flow.Fact("CRC-32 данных таблиц", crcLine);
    flow.Skip(10);

    // The tables one per row: channel, mark, points, findings, title wrapped.
    const QFont plain = fontOf(9);
    const qreal columns[] = {0, 45, 100, 145, 210};
    if (tables.empty()) {
        flow.Paragraph(kNoTables, fontOf(10), left, width);
    } else {
        const QFont bold = fontOf(9, true);
        const QString heads[] = {"Канал", "Контроль", "Точек", "Замечаний", "Заголовок"};
        const qreal headHeight = QFontMetricsF(bold, &flow.Device()).lineSpacing();
        const qreal headY = flow.Take(headHeight + 3);
        flow.Add([=](QPainter& p) {
            p.setFont(bold);
            for (int i = 0; i < 5; ++i)
                p.drawText(QRectF(left + columns[i], headY, 100, headHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, heads[i]);
            p.drawLine(QPointF(left, headY + headHeight + 1),
                       QPointF(left + width, headY + headHeight + 1));
        });
    }
    const qreal rowHeight = QFontMetricsF(plain, &flow.Device()).lineSpacing();
    for (const RecordTable& t : tables) {
        // The row's figures beside the title's first line.
        if (flow.Room() < rowHeight) flow.NewPage();
        const qreal y = flow.Take(0);
        const QString cells[] = {QString::number(t.channel), qs(t.mark).trimmed(),
                                 t.converts ? QString::number(t.points) : QString("—"),
                                 QString::number(t.findings.size())};
        flow.Add([=](QPainter& p) {
            p.setFont(plain);
            for (int i = 0; i < 4; ++i)
                p.drawText(QRectF(left + columns[i], y, 60, rowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, cells[i]);
        });
        flow.Paragraph(qs(t.title), plain, left + columns[4], width - columns[4]);
    }
    flow.Skip(24);

    // The block to sign, kept together.
    const QFont font = fontOf(10);
    const QFont small = fontOf(7);
    const qreal line = QFontMetricsF(font, &flow.Device()).lineSpacing();
    const qreal smallLine = QFontMetricsF(small, &flow.Device()).lineSpacing();
    const qreal blockHeight = 4 * (line + smallLine + 10) + line;
    if (flow.Room() < blockHeight) flow.NewPage();
    const qreal mid = left + kLabelWidth + (width - kLabelWidth) / 2;
    for (const char* who : {"Выполнил", "Проверил"}) {
        const qreal y = flow.Take(line + smallLine + 10);
        flow.Add([=](QPainter& p) {
            p.setFont(font);
            p.drawText(QRectF(left, y, kLabelWidth, line), Qt::AlignLeft | Qt::AlignBottom, who);
            p.drawText(QRectF(left + kLabelWidth, y, mid - left - kLabelWidth - 10, line),
                       Qt::AlignLeft | Qt::AlignBottom, kSignLine);
            p.drawText(QRectF(mid, y, left + width - mid, line), Qt::AlignLeft | Qt::AlignBottom,
                       kSignLine);
            p.setFont(small);
            p.drawText(QRectF(left + kLabelWidth, y + line, 120, smallLine),
                       Qt::AlignLeft | Qt::AlignTop, "(подпись)");
            p.drawText(QRectF(mid, y + line, 160, smallLine), Qt::AlignLeft | Qt::AlignTop,
                       "(фамилия, инициалы)");
        });
    }
    flow.Fact("Дата", qs(timeText(heading.made, "%d.%m.%Y")));
    flow.Skip(6);
    if (heading.unit) {
        flow.Fact("Блок", unitText(*heading.unit));
    } else {
        const qreal y = flow.Take(line + smallLine + 4);
        flow.Add([=](QPainter& p) {
            p.setFont(font);
            p.drawText(QRectF(left, y, kLabelWidth, line), Qt::AlignLeft | Qt::AlignBottom, "Блок");
            p.drawText(QRectF(left + kLabelWidth, y, width - kLabelWidth, line),
                       Qt::AlignLeft | Qt::AlignBottom, kSignLine);
            p.setFont(small);
            p.drawText(QRectF(left + kLabelWidth, y + line, 200, smallLine),
                       Qt::AlignLeft | Qt::AlignTop, "(версия, заводской номер)");
        });
    }
}

// A table's figures, its findings and its graph.
void layOutTable(Flow& flow, const RecordTable& t, const PARTAB& values) {
    flow.NewPage();
    const qreal left = flow.Left();
    const qreal width = flow.Width();
    flow.Paragraph(QString("Канал %1   %2").arg(t.channel).arg(qs(t.title)), fontOf(13, true), left,
                   width);
    flow.Skip(8);
    const QString none = "—";
    flow.Fact("Канал", QString::number(t.channel));
    flow.Fact("Заголовок", qs(t.title));
    flow.Fact("Контроль", qs(t.mark));
    flow.Fact("Точек", t.converts ? QString::number(t.points) : none);
    flow.Fact("Уровни", t.converts ? levelsText(t) : none);
    flow.Fact("Наибольший объём", t.converts ? QString("%1 л").arg(t.largestVolume) : none);
    flow.Fact("Замечаний", QString::number(t.findings.size()));
    for (const LintFinding& f : t.findings)
        flow.Paragraph(findingText(f), fontOf(9), left + kLabelWidth + 10,
                       width - kLabelWidth - 10);
    flow.Skip(10);

    if (!t.converts) {
        flow.Paragraph("Таблица не преобразуется: нет графика и значений.", fontOf(10), left,
                       width);
        return;
    }
    if (flow.Room() < kLeastGraph) flow.NewPage();
    const qreal top = flow.Take(flow.Room());
    const QRect area(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                     static_cast<int>(flow.Bottom() - top));
    const int measured = t.measuredMm ? t.points - 1 : t.points;
    flow.Add([area, &values, measured](QPainter& p) {
        PageCanvas canvas(p, area, kGraphUnitsPerPoint);
        DrawRecordGraph(canvas, values, measured);
    });
}

void drawValuesPage(QPainter& p, const Flow& flow, const ValuesLayout& l, const RecordTable& t,
                    const PARTAB& table, int first) {
    const qreal left = flow.Left();
    const qreal width = flow.Width();
    const int last = std::min(table.Points(), first + l.PerPage()) - 1;
    p.setPen(Qt::black);
    p.setFont(fontOf(10, true));
    // The title is whole on the table's first page.
    const QString head = QString("Канал %1 — точки %2 … %3 из %4")
                             .arg(t.channel)
                             .arg(first + 1)
                             .arg(last + 1)
                             .arg(t.points);
    p.drawText(QRectF(left, flow.Top(), width, 16), Qt::AlignLeft | Qt::AlignVCenter, head);

    const qreal pairWidth = (width - (kColumnPairs - 1) * kPairGap) / kColumnPairs;
    const qreal levelWidth = pairWidth * 0.5;
    const qreal volumeWidth = pairWidth - levelWidth;
    Numbers numbers(fontOf(9));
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
        for (int k = from; k <= to; ++k) {
            const qreal top = l.columnsTop + (k - from) * l.lineSpacing;
            numbers.Right(p, x + levelWidth, top, l.lineSpacing, 10 * static_cast<qint64>(k));
            numbers.Right(p, x + pairWidth, top, l.lineSpacing, table.Value(k));
        }
        if (t.measuredMm && to == t.points - 1) {
            // The point beyond the last measured level, and below the columns what it is.
            const qreal top = l.columnsTop + (to - from) * l.lineSpacing;
            p.drawText(QRectF(x + pairWidth + 1, top, kPairGap - 1, l.lineSpacing),
                       Qt::AlignLeft | Qt::AlignVCenter, "*");
            p.setFont(fontOf(8));
            p.drawText(QRectF(left, flow.Bottom() - l.lineSpacing, width, l.lineSpacing),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       QString("* %1 мм — шаг за последним измеренным уровнем %2 мм")
                           .arg(t.lastLevelMm)
                           .arg(*t.measuredMm));
        }
    }
    p.setPen(Qt::black);
    numbers.Draw(p);
}

// The last level of a form whose levels are given (kind 4), in millimetres as the conversion
// takes it; none for generated levels or a level that is no number.
std::optional<std::int64_t> measuredLevel(const FORMA& form) {
    if (form.Kind() != 4) return std::nullopt;
    std::optional<std::int64_t> highest;
    const TFormList& levels = form.LevelColumn();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto level = ParseInteger(levels.Cell(i));
        if (!level) return std::nullopt;
        highest = std::max<std::int64_t>(highest.value_or(*level / 10), *level / 10);
    }
    return highest;
}

// The figures of every table, and in group the resampled tables they come from.
std::vector<RecordTable> recordTables(const FDATA& forms, GROUPTAB& group, bool& writable) {
    FDATA converted;
    converted.Assign(forms);
    BuildGroup(converted, group);
    // The check's marks on a copy of their own: building a group sets the converted flags by the
    // conversion alone, the check also by what the unit can hold.
    FDATA checked;
    checked.Assign(forms);
    CheckForms(checked);
    writable = checked.Count() > 0;
    std::vector<RecordTable> tables;
    for (int i = 0; i < checked.Count(); ++i) {
        const FORMA& form = checked.Form(i);
        RecordTable t;
        t.channel = i + 1;
        t.title = DisplayText(form.Title());
        t.mark = CheckMark(form);
        // A "-" table cannot go into a unit: it gets no graph and no values.
        t.converts = form.Converted();
        writable = writable && t.converts;
        const PARTAB& table = group.Table(i);
        t.points = table.Points();
        t.lastLevelMm = t.points > 0 ? 10 * static_cast<std::int64_t>(t.points - 1) : 0;
        if (const auto measured = measuredLevel(form); measured && *measured < t.lastLevelMm)
            t.measuredMm = measured;
        for (int k = 0; k < t.points; ++k)
            t.largestVolume =
                k == 0 ? table.Value(0) : std::max<std::int64_t>(t.largestVolume, table.Value(k));
        t.findings = LintForm(form, t.channel);
        tables.push_back(std::move(t));
    }
    return tables;
}

}  // namespace

std::vector<RecordTable> RecordTables(const FDATA& forms) {
    GROUPTAB group;
    bool writable = false;
    return recordTables(forms, group, writable);
}

TableDataCrc RecordCrc(const FDATA& forms) {
    GROUPTAB group;
    bool writable = false;
    recordTables(forms, group, writable);
    return writable ? WrittenTableCrc(group) : TableDataCrc{};
}

std::string RecordPdf(const FDATA& forms, const RecordHeading& heading) {
    GROUPTAB group;
    bool writable = false;
    const std::vector<RecordTable> tables = recordTables(forms, group, writable);
    // The group a write sends is the one the check passes: the same tables, built the same way.
    const TableDataCrc crc = writable ? WrittenTableCrc(group) : TableDataCrc{};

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

        QPainter painter(&writer);
        if (!painter.isActive()) return {};
        Flow flow(kMarginX, writer.width() - kMarginX, kMarginTop + kHeaderHeight,
                  writer.height() - kMarginBottom - kFooterHeight, writer);
        layOutSummary(flow, heading, tables, crc);
        const ValuesLayout values = valuesLayout(flow, writer);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const RecordTable& t = tables[i];
            const PARTAB& table = group.Table(static_cast<int>(i));
            layOutTable(flow, t, table);
            if (!t.converts) continue;
            for (int first = 0; first < t.points; first += values.PerPage()) {
                flow.NewPage();
                flow.Add([&flow, &values, &t, &table, first](QPainter& p) {
                    drawValuesPage(p, flow, values, t, table, first);
                });
            }
        }

        const Frame frame(writer.width(), writer.height(), heading);
        auto& pages = flow.Pages();
        const int total = static_cast<int>(pages.size());
        for (int n = 0; n < total; ++n) {
            if (n > 0) writer.newPage();
            frame.Draw(painter, n + 1, total);
            painter.setPen(Qt::black);
            for (const Draw& draw : pages[static_cast<std::size_t>(n)]) draw(painter);
            // A page's drawings go once it is drawn: the values pages' closures hold little, the
            // rest may hold long texts.
            pages[static_cast<std::size_t>(n)] = {};
        }
        painter.end();
    }
    return std::move(out.bytes);
}

bool IsRecordName(const std::string& path) {
    if (path.size() < 5 || path[path.size() - 5] == '/') return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".pdf";
}

std::string RecordPath(const std::string& typed) {
    return typed.empty() || IsRecordName(typed) ? typed : typed + ".pdf";
}

std::string RecordOutRefusal(const std::string& out, const std::string& source) {
    if (!IsRecordName(out)) return "имя отчёта должно оканчиваться на .pdf: " + PrintableText(out);
    struct stat a {};
    struct stat b {};
    if (!source.empty() && ::stat(out.c_str(), &a) == 0 && ::stat(source.c_str(), &b) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return "отчёт не пишется поверх своего файла " + PrintableText(source);
    return {};
}

bool WriteRecord(const FDATA& forms, const RecordHeading& heading, const std::string& path) {
    const std::string pdf = RecordPdf(forms, heading);
    std::string reason = "отчёт не удалось построить";
    if (!pdf.empty()) {
        if (sork::ReplaceFile(path, pdf)) return true;
        reason = sork::SystemReason(errno);
    }
    CurrentPrompt().MessageDetailed({kCannotWrite, PrintableText(path) + ": " + reason});
    return false;
}

}  // namespace zemtab
