// The toolbar's glyphs and the window icon, drawn here so they need no image files; a desktop's
// icon theme supplies its own where it has one.
#pragma once

#include <QIcon>

namespace zemtab::ui {

// The main window's toolbar (16 px) and the table editor's record buttons (20 px).
enum class Glyph {
    NewProject,
    ReadForm,
    ReadUnit,
    CheckTables,
    WriteUnit,
    WriteForm,
    AppendRecord,
    InsertRecord,
    DeleteRecord
};

QIcon ToolIcon(Glyph glyph);
// The glyph's side in pixels.
int GlyphSize(Glyph glyph);
// A tank with its level: the program's icon.
QIcon AppIcon();

}  // namespace zemtab::ui
