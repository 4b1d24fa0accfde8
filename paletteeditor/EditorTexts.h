// The palette editor's own texts. The editor speaks English only.
#pragma once

namespace tv::editor {

inline constexpr const char* SModified = "Modified";
inline constexpr const char* SMinColor = "Min color";
inline constexpr const char* SMaxColor = "Max color";
inline constexpr const char* SGridHint =
    "Use mouse or keyboard to navigate through colors.\nDouble click or press Enter to edit current color";
inline constexpr const char* SColorNumber = "Color # ";
inline constexpr const char* SNotPaletteFile = "The file is not valid RGB palette file";
inline constexpr const char* SNameNotSpecified = "Name not specified";

inline constexpr const char* SCaption = "Color Palette Editor";
inline constexpr const char* SVersion = "Version 0.1";
inline constexpr const char* SOpenTitle = "Open palette file";
inline constexpr const char* SSaveTitle = "Save palette file";
// A save that failed; the system's reason follows.
inline constexpr const char* SCannotSave = "Can not save palette file";
inline constexpr const char* SPaletteFilter = "Palete files (*.plt)|*.plt|All files|*.*";

} // namespace tv::editor
