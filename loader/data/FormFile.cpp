#include "loader/data/FormFile.h"

#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include "loader/data/Convert.h"
#include "loader/data/FileReason.h"
#include "loader/data/FormCell.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "protocol/FileStore.h"

namespace zemtab {

namespace {

constexpr const char* kUnknownForm = "Неизвестная форма!";
constexpr const char* kBrokenFile = "Файл испорчен!";
constexpr const char* kLineEnd = "\r\n";

// Where the extension of path begins (the last "." of its last component), or npos.
std::size_t extensionStart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string::npos;
    }
    return dot;
}

// A line end (LF) inside a title would split it into other lines of the file (a "#" after it
// would even open a form), so it is written as a blank; a cell holding one is refused before
// anything is written. A CR alone ends no line: it is
// kept, and one before the line end survives because the reader drops only one.
std::string oneLine(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == '\n') c = ' ';
    }
    return s;
}

// printf's "%6s": right-aligned in 6 columns, longer texts whole.
std::string width6(std::string_view text) {
    std::string s = oneLine(text);
    if (s.size() < 6) s.insert(0, 6 - s.size(), ' ');
    return s;
}

// The layout every form of the set is written in: form 0's kind, or kind 1's for a kind without
// one.
int layoutOf(const FDATA& forms) {
    const int kind = forms.Form(0).Kind();
    return KindInfo(kind) != nullptr ? kind : 1;
}

// "Канал 2 «t2»": form i by the channel it serves and its title.
std::string formName(const FDATA& forms, int i) {
    return "Канал " + std::to_string(i + 1) + " «" + DisplayText(forms.Form(i).Title()) + "»";
}

// Why form i of a set being read was refused: it holds more than a table of any unit.
std::string tooLong(const FDATA& forms, int i) {
    const FORMA& f = forms.Form(i);
    if (f.Generated()) {
        return formName(forms, i) + ": больше " + std::to_string(kMaxTablePoints) +
               " записей, столько не вмещает ни одна таблица БВ";
    }
    return formName(forms, i) + ": уровень от " + std::to_string(kFirstLevelBeyondTables) +
           " (мм*10), таблица БВ до него длиннее " + std::to_string(kMaxTablePoints) + " точек";
}

// The kind table's entry for kind, kind 1's for a kind without one.
const FormKind& kindOrFirst(int kind) {
    const FormKind* info = KindInfo(kind);
    return info != nullptr ? *info : *KindInfo(1);
}

// Whether the cells of a form of `kind`, read back in the layout of `layout`, still mean what they
// meant: the same levels (generated or not, in the same units) and volumes in the same units.
bool sameUnits(int kind, int layout) {
    const FormKind& a = kindOrFirst(kind);
    const FormKind& b = kindOrFirst(layout);
    return a.generatedLevels == b.generatedLevels &&
           std::string_view(a.levelCaption) == b.levelCaption &&
           std::string_view(a.volumeCaption) == b.volumeCaption;
}

// The first form too long to be read back, the first cell of the set that a read of the written
// file would not give back as it stands, or the first form whose cells would come back in other
// units (a kind-1 form in a kind-4 set would have its levels of 10 mm read as tenths of a
// millimetre), named for the operator; nothing when every form comes back as it is.
std::optional<std::string> cellNotReadingBack(const FDATA& forms) {
    const int layout = layoutOf(forms);
    for (int i = 0; i < forms.Count(); ++i) {
        const FORMA& f = forms.Form(i);
        // Records added in the editor past what a table holds: the reader would refuse the file.
        if (f.Cut() ||
            (kindOrFirst(layout).generatedLevels && f.Generated() && f.Rows() > kMaxTablePoints)) {
            return tooLong(forms, i);
        }
        for (int j = 0; j < f.Rows(); ++j) {
            for (const FormColumn column : {FormColumn::Level, FormColumn::Volume}) {
                const TFormList& cells =
                    column == FormColumn::Level ? f.LevelColumn() : f.VolumeColumn();
                const std::string_view text = cells.Cell(static_cast<std::size_t>(j));
                if (CellReadsBack(layout, column, j, text)) continue;
                return formName(forms, i) + ", запись " + std::to_string(j + 1) + ": «" +
                       DisplayText(text) + "» не прочитается из файла таким же. " +
                       CellTakes(layout, column) + ".";
            }
        }
        if (!sameUnits(f.Kind(), layout)) {
            const FormKind& own = kindOrFirst(f.Kind());
            const FormKind& read = kindOrFirst(layout);
            return formName(forms, i) + ": таблица вида " + std::to_string(own.kind) + " (" +
                   own.levelCaption + ", " + own.volumeCaption + ") в файле вида " +
                   std::to_string(read.kind) + " прочитается как " + read.levelCaption + ", " +
                   read.volumeCaption + ".";
        }
    }
    return std::nullopt;
}

void writeRows(std::string& out, const FORMA& form, int layout) {
    const TFormList& levels = form.LevelColumn();
    const TFormList& volumes = form.VolumeColumn();
    for (std::size_t j = 0; j < volumes.size(); ++j) {
        switch (layout) {
            case 2:
            case 3: out += kLineEnd + width6(volumes.Cell(j)); break;
            case 4:
                out += kLineEnd + ("| " + width6(levels.Cell(j))) + " " + width6(volumes.Cell(j));
                break;
            default:
                if (j % 10 == 0) out += std::string(kLineEnd) + "| ";
                out += " " + width6(volumes.Cell(j));
                break;
        }
    }
}

}  // namespace

DetailedText UnreadableFileMessage(const std::string& path, int error) {
    if (error != EFBIG) return {kBrokenFile, UnreadFileText(path, error)};
    return {
        PrintableText(path) + ": файл больше " + std::to_string(sork::kMaxInputFile >> 20) + " МБ",
        {}};
}

int DetectKind(const std::string& path) {
    const std::size_t dot = extensionStart(path);
    if (dot == std::string::npos) return 0;
    const std::string ext = path.substr(dot);
    for (int k = 1; k <= 4; ++k) {
        if (ext == KindInfo(k)->extension) return k;
    }
    return 0;
}

void SetExtension(std::string& path, int kind) {
    const FormKind* info = KindInfo(kind);
    if (info == nullptr) return;
    const std::size_t dot = extensionStart(path);
    if (dot != std::string::npos) path.erase(dot);
    path += info->extension;
}

bool ParseFormFileText(FDATA& forms, std::string_view text, int kind, std::string* why) {
    forms.Clear();
    FORMA* current = nullptr;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() == '#') {
            if (current != nullptr) current->Shrink();
            current = forms.OpenForm(kind);
            if (current == nullptr) break;  // 16 forms: the rest of the file is not read
            // The writer puts one blank after "#"; it is not part of the title.
            const std::size_t from = line.size() > 1 && line[1] == ' ' ? 2 : 1;
            current->SetTitle(std::string(line.substr(from)));
        } else if (current != nullptr && !current->Cut() && !current->ParseLine(line)) {
            // A form longer than any table: its rows past that are not stored, the forms beside it
            // are read on.
            current->SetCut();
            if (why != nullptr && why->empty()) *why = tooLong(forms, forms.Count() - 1);
        }
    }
    if (current != nullptr) current->Shrink();
    return true;
}

int CountFormHeaders(std::string_view text) {
    int headers = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '#') ++headers;
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return headers;
}

std::string FormFileText(const FDATA& forms) {
    const int layout = layoutOf(forms);
    std::string out;
    for (int i = 0; i < forms.Count(); ++i) {
        const FORMA& f = forms.Form(i);
        out += std::string(kLineEnd) + kLineEnd + "# " + oneLine(f.Title()) + kLineEnd;
        writeRows(out, f, layout);
    }
    return out;
}

bool ReadFormFile(FDATA& forms, const std::string& path) {
    const int kind = DetectKind(path);
    if (kind == 0) {
        CurrentPrompt().MessageDetailed({kUnknownForm, UnknownFormText(path)});
        return false;
    }
    forms.Clear();
    // Only a regular file of sane size is read: a FIFO would wait for ever, and a device or a
    // huge file would be read into memory without end.
    errno = 0;
    const std::optional<std::string> text = sork::ReadRegularFile(path);
    if (!text) {
        CurrentPrompt().MessageDetailed(UnreadableFileMessage(path, errno));
        return false;
    }
    try {
        ParseFormFileText(forms, *text, kind);
    } catch (const std::bad_alloc&) {
        // A file within the size cap can still hold more cells than memory takes.
        forms.Clear();
        CurrentPrompt().Message(kBrokenFile);
        return false;
    }
    return true;
}

std::string FormFilePath(const FDATA& forms, std::string path) {
    SetExtension(path, forms.Form(0).Kind());
    return path;
}

bool WriteFormFile(const FDATA& forms, std::string& path) {
    // A cell the file cannot carry as it stands would come back as something else (a "-5" as 5,
    // a "12 345" as two rows): nothing is written, and the cell is named.
    if (const std::optional<std::string> cell = cellNotReadingBack(forms)) {
        CurrentPrompt().MessageDetailed({kCannotWrite, *cell});
        return false;
    }
    path = FormFilePath(forms, std::move(path));
    // The old file stays whole until the new one is complete on disk.
    const bool ok = sork::ReplaceFile(path, FormFileText(forms));
    if (!ok) CurrentPrompt().Message(kCannotWrite);
    return ok;
}

}  // namespace zemtab
