// The log that long analyses write their results into. AddToLog splits the text into lines, prefixes them
// with the date and time when asked, and hands them to the installed sink: the log window in the program,
// or a log kept in memory until a window is installed (tests read that one).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class LogSink {
public:
    virtual ~LogSink() = default;
    // Appends the lines and makes the log visible; returns the index of the last line appended, or 0
    // when there was none.
    virtual std::int32_t AppendLines(const std::vector<std::string>& lines) = 0;
};

// The log used while no window is installed: it only keeps the lines.
class MemoryLog final : public LogSink {
public:
    std::int32_t AppendLines(const std::vector<std::string>& lines) override;
    std::vector<std::string> Lines;
};

// The text split at CR, LF and CR LF; a break at the very end starts no further line, an empty text
// has no lines.
std::vector<std::string> SplitLogLines(std::string_view text);

// "<short date> <time>: " of the current moment, in the user's date format.
std::string LogTimePrefix();

// Appends the lines of S to the log (each with LogTimePrefix() when TimeStamp is set) and shows the log.
// Returns the index of the last line appended; 0 when S is empty.
std::int32_t AddToLog(const std::string& S, bool TimeStamp);

// Installs the sink (not owned); null puts back the memory log. Returns the sink installed before.
LogSink* SetLogSink(LogSink* sink);
// The memory log (whether or not it is installed).
MemoryLog& DefaultLog();

} // namespace tv
