// Qt's own texts (the standard buttons of message boxes and dialog button boxes, the colour and file
// dialogs) in the language of the interface, from the Russian translations that Qt ships.
#pragma once

namespace tv {

// Russian: installs Qt's Russian translations of its standard texts, English: removes them. Widgets
// already shown are told of the change. Returns false when Russian is asked for and Qt's Russian
// translations are not installed; Qt's texts then stay English.
bool UseRussianStandardTexts(bool russian);

// Whether Qt's Russian texts are installed now.
bool RussianStandardTextsInUse();

} // namespace tv
