#include "loader/data/FormFile.h"

#include <new>
#include <optional>

#include "loader/data/Prompt.h"
#include "protocol/FileStore.h"

namespace zemtab {

namespace {

constexpr const char* kUnknownForm = "Неизвестная форма!";
constexpr const char* kBrokenFile = "Файл испорчен!";
constexpr const char* kCannotWrite = "Невозможно записать файл!";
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

// A line end (LF) inside a title or a cell would split it into other lines of the file (a "#"
// after it would even open a form), so it is written as a blank. A CR alone ends no line: it is
// kept, and one before the line end survives because the reader drops only one.
std::string oneLine(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        if (c == '\n') c = ' ';
    }
    return s;
}

// printf's "%6s": right-aligned in 6 columns, longer texts whole.
std::string width6(const std::string& text) {
    std::string s = oneLine(text);
    if (s.size() < 6) s.insert(0, 6 - s.size(), ' ');
    return s;
}

void writeRows(std::string& out, const FORMA& form, int layout) {
    for (int j = 0; j < form.Rows(); ++j) {
        switch (layout) {
            case 2:
            case 3: out += kLineEnd + width6(form.Volume(j)); break;
            case 4:
                out += kLineEnd + ("| " + width6(form.Level(j))) + " " + width6(form.Volume(j));
                break;
            default:
                if (j % 10 == 0) out += std::string(kLineEnd) + "| ";
                out += " " + width6(form.Volume(j));
                break;
        }
    }
}

}  // namespace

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

void ParseFormFileText(FDATA& forms, const std::string& text, int kind) {
    forms.Clear();
    FORMA* current = nullptr;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '#') {
            current = forms.OpenForm(kind);
            if (current == nullptr) break;  // 16 forms: the rest of the file is not read
            // The writer puts one blank after "#"; it is not part of the title.
            const std::size_t from = line.size() > 1 && line[1] == ' ' ? 2 : 1;
            current->SetTitle(line.substr(from));
        } else if (current != nullptr) {
            current->ParseLine(line);
        }
    }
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
    const int kind = forms.Form(0).Kind();
    const int layout = KindInfo(kind) != nullptr ? kind : 1;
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
        CurrentPrompt().Message(kUnknownForm);
        return false;
    }
    forms.Clear();
    // Only a regular file of sane size is read: a FIFO would wait for ever, and a device or a
    // huge file would be read into memory without end.
    const std::optional<std::string> text = sork::ReadRegularFile(path);
    if (!text) {
        CurrentPrompt().Message(kBrokenFile);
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

bool WriteFormFile(const FDATA& forms, std::string& path) {
    SetExtension(path, forms.Form(0).Kind());
    // The old file stays whole until the new one is complete on disk.
    const bool ok = sork::ReplaceFile(path, FormFileText(forms));
    if (!ok) CurrentPrompt().Message(kCannotWrite);
    return ok;
}

}  // namespace zemtab
