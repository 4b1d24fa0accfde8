// A scriptable stand-in for every user-facing service (messages, beeps, help, file and colour dialogs,
// cursor), for tests that drive code which would otherwise open modal windows.
#pragma once

#include "platform/Cursor.h"
#include "platform/Dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tv {

// Installs itself as every service on construction and puts the previous ones back on destruction.
// Scripted answers are used first in, first out; when none is left the answer is the safe one: No for a
// question, cancel for a file or colour dialog (and the fact is counted in Unscripted).
class TestUi final : public MessageService,
                     public HelpService,
                     public FileDialogService,
                     public ColorDialogService,
                     public CursorService {
public:
    TestUi();
    ~TestUi() override;
    TestUi(const TestUi&) = delete;
    TestUi& operator=(const TestUi&) = delete;

    // Scripts.
    void AnswerYesNo(bool yes) { yesNo_.push_back(yes); }
    // The name the next file dialog (open or save) returns; an empty name cancels. A save dialog also
    // reports filterIndex as the chosen filter.
    void AnswerFileName(std::string fileName, int filterIndex = 1) {
        files_.push_back({std::move(fileName), filterIndex});
    }
    void AnswerColor(TColor color) { colors_.push_back(color); }
    void CancelColor() { colors_.push_back(std::nullopt); }

    // What the code under test showed and asked.
    struct FileRequest {
        FileDialogOptions Options;
        bool Save = false;
    };
    std::vector<std::string> Messages;        // texts of ShowMessage, in order
    std::vector<std::string> MessageCaptions; // their captions (the application title when none was given)
    std::vector<std::string> Questions;       // texts of AskYesNo, in order
    std::vector<FileRequest> FileRequests;
    std::vector<std::string> ColorTitles;
    std::vector<int> HelpContexts;
    std::vector<int> QuestionHelpContexts; // help contexts of the questions that offered Help
    int Beeps = 0;
    int Unscripted = 0; // questions and dialogs answered by the safe default

    // The cursor: busy nesting, how often it was made busy, where the pointer was moved.
    int BusyDepth = 0;
    int BusyCount = 0;
    std::vector<TPoint> CursorMoves;
    TPoint Cursor;

    bool NothingShown() const { return Messages.empty() && Questions.empty(); }

    void ShowMessage(const std::string& text, const std::string& caption = {}) override;
    bool AskYesNo(const std::string& text) override;
    // Asks as AskYesNo and notes the help context in QuestionHelpContexts.
    bool AskYesNoHelp(const std::string& text, int helpContext) override {
        QuestionHelpContexts.push_back(helpContext);
        return AskYesNo(text);
    }
    void Beep() override { ++Beeps; }
    void ShowHelp(int context) override { HelpContexts.push_back(context); }
    std::string OpenFileName(const FileDialogOptions& options) override;
    std::string SaveFileName(const FileDialogOptions& options, int* chosenFilterIndex = nullptr) override;
    bool ChooseColor(TColor& color, const std::string& title = {}) override;
    void BeginBusy() override;
    void EndBusy() override;
    void SetCursorPos(TPoint screen) override;
    TPoint CursorPos() const override { return Cursor; }

private:
    struct FileAnswer {
        std::string name;
        int filterIndex;
    };
    std::optional<FileAnswer> NextFile();

    std::deque<bool> yesNo_;
    std::deque<FileAnswer> files_;
    std::deque<std::optional<TColor>> colors_;

    MessageService* oldMessages_;
    HelpService* oldHelp_;
    FileDialogService* oldFiles_;
    ColorDialogService* oldColors_;
    CursorService* oldCursors_;
};

} // namespace tv
