// The pictures of the main window's tool buttons and of the cross-hair cursor over plane plots, painted
// at run time so the program needs no image files.
#pragma once

#include <QCursor>
#include <QIcon>
#include <string_view>

namespace tv {

// The icon of a tool button by the button's name ("OpenSlSBtn", "DrawSBtn", ...); an empty icon for a
// name it does not know.
QIcon ToolIcon(std::string_view button);

// The cursor over plane plots: a 32 x 32 cross-hair with a circle of radius 8, hot spot (15, 15).
QCursor TargetCursor();

} // namespace tv
