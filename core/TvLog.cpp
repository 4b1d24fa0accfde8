/*
 * Turns a text into log lines and passes them to the sink in force. AddToLog splits the text, puts
 * the time prefix on the lines if asked, and calls the installed sink or, while none is set, the
 * in-memory log. The sink pointer and that memory log are function-local statics, created on first
 * use.
 */
#include "core/TvLog.h"

#include <QDateTime>
#include <QLocale>

namespace tv {

std::int32_t MemoryLog::AppendLines(const std::vector<std::string>& lines) {
    Lines.insert(Lines.end(), lines.begin(), lines.end());
    return lines.empty() ? 0 : static_cast<std::int32_t>(Lines.size()) - 1;
}

std::vector<std::string> SplitLogLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one break, so in "a\r\nb" the break at 1 moves start to 3; two LFs in a
        // row still give an empty line.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string LogTimePrefix() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString text = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ");
    return text.toStdString();
}

namespace {
LogSink*& Sink() {
    static LogSink* sink = nullptr;
    return sink;
}
} // namespace

MemoryLog& DefaultLog() {
    static MemoryLog log;
    return log;
}

LogSink* SetLogSink(LogSink* sink) {
    // Reports the memory log when nothing was installed, so the result is not null and can be
    // handed back later to restore the earlier state.
    LogSink* previous = Sink() ? Sink() : &DefaultLog();
    Sink() = sink;
    return previous;
}

std::int32_t AddToLog(const std::string& S, bool TimeStamp) {
    std::vector<std::string> lines = SplitLogLines(S);
    if (TimeStamp) {
        const std::string prefix = LogTimePrefix();
        for (std::string& line : lines)
            line.insert(0, prefix);
    }
    LogSink* sink = Sink() ? Sink() : &DefaultLog();
    return sink->AppendLines(lines);
}

} // namespace tv
