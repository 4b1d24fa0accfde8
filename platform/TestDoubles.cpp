/*
 * Records what the code under test shows and asks, and answers its questions and dialogs from
 * queues that the test fills beforehand. An empty queue gives No or cancel and raises Unscripted,
 * so a test can tell an unexpected dialog from a scripted refusal. The constructor and destructor
 * swap the five global services, so objects that overlap must be destroyed in reverse order of
 * construction.
 */
#include "platform/TestDoubles.h"

namespace tv {

// The old services are read before the body replaces them; tv:: is needed because the member
// Messages hides the function of that name.
TestUi::TestUi()
    : oldMessages_(&tv::Messages()), oldHelp_(&tv::Help()), oldFiles_(&tv::FileDialogs()),
      oldColors_(&tv::ColorDialogs()), oldCursors_(&tv::Cursors()) {
    SetMessageService(this);
    SetHelpService(this);
    SetFileDialogService(this);
    SetColorDialogService(this);
    SetCursorService(this);
}

TestUi::~TestUi() {
    SetMessageService(oldMessages_);
    SetHelpService(oldHelp_);
    SetFileDialogService(oldFiles_);
    SetColorDialogService(oldColors_);
    SetCursorService(oldCursors_);
}

void TestUi::ShowMessage(const std::string& text, const std::string& caption) {
    Messages.push_back(text);
    MessageCaptions.push_back(caption.empty() ? ApplicationTitle() : caption);
}

bool TestUi::AskYesNo(const std::string& text) {
    Questions.push_back(text);
    if (yesNo_.empty()) {
        ++Unscripted;
        return false;
    }
    const bool yes = yesNo_.front();
    yesNo_.pop_front();
    return yes;
}

std::optional<TestUi::FileAnswer> TestUi::NextFile() {
    if (files_.empty()) {
        ++Unscripted;
        return std::nullopt;
    }
    FileAnswer answer = std::move(files_.front());
    files_.pop_front();
    return answer;
}

std::string TestUi::OpenFileName(const FileDialogOptions& options) {
    FileRequests.push_back({options, false});
    const std::optional<FileAnswer> answer = NextFile();
    return answer ? answer->name : std::string();
}

std::string TestUi::SaveFileName(const FileDialogOptions& options, int* chosenFilterIndex) {
    FileRequests.push_back({options, true});
    const std::optional<FileAnswer> answer = NextFile();
    // On cancel *chosenFilterIndex stays as the caller set it.
    if (!answer || answer->name.empty())
        return {};
    if (chosenFilterIndex)
        *chosenFilterIndex = answer->filterIndex;
    return answer->name;
}

bool TestUi::ChooseColor(TColor& color, const std::string& title) {
    ColorTitles.push_back(title);
    if (colors_.empty()) {
        ++Unscripted;
        return false;
    }
    const std::optional<TColor> answer = colors_.front();
    colors_.pop_front();
    // A scripted cancel is not counted in Unscripted, and color keeps its value.
    if (!answer)
        return false;
    color = *answer;
    return true;
}

void TestUi::BeginBusy() {
    ++BusyDepth;
    ++BusyCount;
}

void TestUi::EndBusy() {
    // An EndBusy without a BeginBusy leaves the depth at 0.
    if (BusyDepth > 0)
        --BusyDepth;
}

void TestUi::SetCursorPos(TPoint screen) {
    CursorMoves.push_back(screen);
    Cursor = screen;
}

} // namespace tv
