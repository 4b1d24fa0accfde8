// Scripted stand-ins for the four system dialogs, so tests of systems can answer them without windows.
// Each Execute takes the next scripted answer: Cancel, or OK after typing into the cells named by the script.
// The answer goes through the same checks and the same change test as the real window; text that the
// window would refuse beeps (through the installed message service), is counted in Refused and ends the
// call as a Cancel would, since a script cannot go on typing. With no answer left the form cancels and
// counts the call in Unscripted.
#pragma once

#include "core/SystemDialogs.h"

#include <deque>
#include <map>

namespace tv {

class ScriptedGraphParamForm final : public TGraphParamForm {
public:
    struct Answer {
        bool Ok = true;
        std::optional<std::uint8_t> DrawType = {};  // picked from the draw-type list (refills the rows)
        std::optional<std::int32_t> WindowDim = {}; // the "3D graphics" box: 3 checked, 2 unchecked
        // Per row: the variable picked by axis name (shows its range), then typed Min, Max and Mark texts.
        std::array<std::optional<std::string>, 3> Variable = {};
        std::array<std::optional<std::string>, 3> Min = {};
        std::array<std::optional<std::string>, 3> Max = {};
        std::array<std::optional<std::string>, 3> Mark = {};
    };
    void Script(Answer answer) { answers_.push_back(std::move(answer)); }
    void AnswerCancel() { answers_.push_back(Answer{.Ok = false}); }

    // What the last call showed and was asked.
    TAxisRows Shown{};
    std::optional<TRowFault> LastFault;
    bool SelectAxes = false;
    bool EditRanges = false;
    int Calls = 0;
    int Refused = 0;
    int Unscripted = 0;

    bool Execute(std::uint8_t DrawType, std::span<const std::uint8_t> AvailDrawTypes, std::int32_t NAvail,
                 std::int32_t Dimension, std::span<TAxis*, 3> CurAxis, bool SelectAxes, bool EditRanges,
                 std::int32_t WindowDim) override;

private:
    std::deque<Answer> answers_;
};

class ScriptedInitPointForm final : public TInitPointForm {
public:
    struct Answer {
        bool Ok = true;
        std::map<std::int32_t, std::string> Typed = {}; // row 1.. -> text typed into its value cell
    };
    void Script(Answer answer) { answers_.push_back(std::move(answer)); }
    void AnswerOk(std::map<std::int32_t, std::string> typed = {}) { Script({true, std::move(typed)}); }
    void AnswerCancel() { Script({false, {}}); }

    std::vector<TRow> Shown;
    std::int32_t LastFaultRow = 0;
    int Calls = 0;
    int Refused = 0;
    int Unscripted = 0;

    bool Execute() override;

private:
    std::deque<Answer> answers_;
};

class ScriptedSystemParamForm final : public TSystemParamForm {
public:
    struct Answer {
        bool Ok = true;
        std::map<std::int32_t, std::string> Typed = {}; // parameter 1.. -> text typed into its value cell
    };
    void Script(Answer answer) { answers_.push_back(std::move(answer)); }
    void AnswerOk(std::map<std::int32_t, std::string> typed = {}) { Script({true, std::move(typed)}); }
    void AnswerCancel() { Script({false, {}}); }

    std::string ShownName;
    std::vector<std::string> ShownText;
    std::vector<TRow> Shown;
    std::int32_t LastFaultRow = 0;
    int Calls = 0;
    int Refused = 0;
    int Unscripted = 0;

    bool Execute(const std::string& Name, const std::vector<std::string>& Text,
                 std::span<const long double> Params, std::int32_t NParam) override;

private:
    std::deque<Answer> answers_;
};

class ScriptedCountParamForm final : public TCountParamForm {
public:
    struct Answer {
        bool Ok = true;
        std::map<std::int32_t, std::string> Typed = {}; // grid row 0.. -> typed text
        std::optional<std::string> Method = {};         // picked by name
        std::optional<std::string> ErrorText = {};      // typed into the error bound (while it is enabled)
    };
    void Script(Answer answer) { answers_.push_back(std::move(answer)); }
    void AnswerOk(std::map<std::int32_t, std::string> typed = {}) {
        Script({.Ok = true, .Typed = std::move(typed)});
    }
    void AnswerCancel() { Script({.Ok = false}); }

    std::vector<TCountRow> Shown;
    std::vector<std::string> ShownMethods;
    std::string ShownErrorText;
    bool ShownMethodPanel = false;
    std::optional<TCountFault> LastFault;
    int Calls = 0;
    int Refused = 0;
    int Unscripted = 0;

    bool Execute(bool ShowMethod, const std::vector<std::string>& Names,
                 const std::vector<TMethodChoice>& Methods, const std::string& Method, long double& Error,
                 const std::vector<TCountValue>& Values) override;

private:
    std::deque<Answer> answers_;
};

// Installs the four scripted forms for the life of the object and puts the previous forms back.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ScriptedGraphParamForm GraphParam;
    ScriptedInitPointForm InitPoint;
    ScriptedSystemParamForm SystemParam;
    ScriptedCountParamForm CountParam;

private:
    SystemDialogs previous_;
};

} // namespace tv
