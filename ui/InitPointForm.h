// The initial-point dialog: one row per named axis of the current draw type with the value it shows.
#pragma once

#include "core/SystemDialogs.h"
#include "ui/TvDialog.h"

namespace tv {

class TGridEditor;

class QtInitPointForm final : public TvDialog, public TInitPointForm {
    Q_OBJECT
public:
    explicit QtInitPointForm(QWidget* parent = nullptr);

    bool Execute() override;
    void SetCaptions() override;

    TGridEditor* PointGrid;

protected:
    void OkBtnClick() override;
};

} // namespace tv
