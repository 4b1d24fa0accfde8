// The About window: the program's icon, name, version and build, and a line about what it does.
#pragma once

#include "ui/TvDialog.h"

#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace tv {

class TAboutForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    std::string BuildText;
    std::string VersionText;

    // Splits a version "major.minor.patch.build" into the version shown ("1.2" for 1.2.0.345, "10" for
    // 10.2.0.1) and the build (the part after the last point).
    static void SplitVersion(const std::string& fileVersion, std::string& version, std::string& build);

    void SetCaptions();

    QLabel* Image;
    QLabel* Label1;
    QFrame* Bevel;
    QLabel* Label2;
    QPushButton* OkBtn;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tv
