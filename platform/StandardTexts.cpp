/*
 * Installs or removes one shared QTranslator in the application; `installed` keeps repeated calls
 * from installing it twice.
 */
#include "platform/StandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace tv {

namespace {

// Loaded once, on the first switch to Russian, and kept for later switches.
std::unique_ptr<QTranslator>& RussianQtTexts() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

bool installed = false;

} // namespace

bool UseRussianStandardTexts(bool russian) {
    std::unique_ptr<QTranslator>& translator = RussianQtTexts();
    if (!russian) {
        if (installed && translator)
            QCoreApplication::removeTranslator(translator.get());
        installed = false;
        return true;
    }
    if (installed)
        return true;
    if (!translator) {
        // Kept only after a successful load: a failed one leaves translator null, so the next
        // switch to Russian tries again.
        auto loaded = std::make_unique<QTranslator>();
        if (!loaded->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return false;
        translator = std::move(loaded);
    }
    // If Qt refuses, installed stays false and the next call tries again without loading.
    installed = QCoreApplication::installTranslator(translator.get());
    return installed;
}

bool RussianStandardTextsInUse() {
    return installed;
}

} // namespace tv
