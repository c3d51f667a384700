// The toolbar's glyphs and the window icon, drawn here so they need no image files; a desktop's
// icon theme supplies its own where it has one.
#pragma once

#include <QIcon>

namespace zemtab::ui {

enum class Glyph { NewProject, ReadForm, ReadUnit, CheckTables, WriteUnit, WriteForm };

QIcon ToolIcon(Glyph glyph);
// A tank with its level: the program's icon.
QIcon AppIcon();

}  // namespace zemtab::ui
