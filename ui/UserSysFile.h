// The user-systems file (UserSystemsFileName, "TvSys.TVS" in the user's data folder): the list of the
// user-defined systems and one ini-style section per system with its type, category, dimension,
// equations, parameters and forcing frequency.
//
//   # Tavrel user-defined systems configuration file
//
//   [User-defined systems]
//   Count=2
//   S1=Oscillator
//   S2=Logistic
//
//   [Oscillator]
//   Type=Diff. eq.
//   Category=User systems
//   Dimension=2
//   Text1= x2
//   Text2= -p1*x1
//   NParam=1
//   P1=0.5
//   ...
//
// Every change reads the file, changes the entries concerned and writes the whole file through a
// temporary file renamed over it: a failed write leaves the file as it was, and entries this copy did not
// load (a failing entry, a duplicate name, a type this build cannot build, another copy's addition) are
// kept as they stand. A slide's [System] section carries the same keys, so a slide can add its system.
#pragma once

#include "core/IniDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

class TSystem;

// The list section's name and the file's first line.
inline constexpr std::string_view UserSystemsSection = "User-defined systems";
inline constexpr std::string_view UserSystemsComment = "# Tavrel user-defined systems configuration file";

// The file is far smaller than this even with tens of thousands of systems; a larger file (or a device, a
// pipe) is refused like an unreadable one.
inline constexpr std::uint64_t MaxUserSystemsFileBytes = std::uint64_t{256} << 20;

// The listed systems of the file: Count and the names S1..S<Count> that are present, in index order.
struct TUserSystemsList {
    std::int32_t Count = 0;
    std::vector<std::string> Names;
    std::vector<std::int32_t> Missing; // the first few indices 1..Count without an S key
    std::int64_t MissingCount = 0;     // all of them
};

// Reads the list; a missing, non-integer or negative Count raises "Error: Failed to read configuration
// file" (with the conversion's message, or the Count line).
TUserSystemsList ReadUserSystemsList(const TIniDocument& text);
// Writes Count and S1..Sn for `names`, replacing every earlier Count and S key of the list section.
void WriteUserSystemsList(TIniDocument& text, const std::vector<std::string>& names);

// One key of a system's definition, or nothing when the key is missing.
using TUserKeyReader = std::function<std::optional<std::string>(std::string_view key)>;

// Builds a new user system from its keys: type, category, dimension, equations (its formula text, not
// compiled yet), parameters, frequency and default slide. Raises an Exception whose text says what is
// wrong ("Error: Failed to read configuration file", CR LF and the detail); a dimension outside 1 to 10
// or a parameter count outside 0 to 20 is refused. The name is not set here.
std::unique_ptr<TSystem> ReadUserSystem(const TUserKeyReader& read);
// The same from a section of a file read through the ini routines ("[System]" of a slide).
std::unique_ptr<TSystem> ReadUserSystem(const std::string& fileName, const std::string& sectionLine);

// The keys a system's section of the file holds, in file order.
std::vector<std::pair<std::string, std::string>> UserSystemFileKeys(const TSystem& system);

// Registers the systems of the user-systems file (none when there is no file). An entry that cannot be
// read is left out and reported; the others are registered. An entry of a type this build cannot build
// is passed over silently. Returns the reports, one text per entry left out.
std::vector<std::string> LoadUserSystemsFile(const std::string& fileName);

// Why `name` cannot name a new user system ("" when it can): it is blank, holds a line break, or is taken,
// letter case ignored, by a system of the catalogue or by an entry of the user-systems file.
std::string UserSystemNameProblem(const std::string& name);
// The names listed in the user-systems file; none when it is missing or unreadable.
std::vector<std::string> ListedUserSystems();

// The writers. Each shows its own failure ("Error: Failed to write configuration file", ':', CR LF and
// the reason) and returns false, leaving the file as it was; true when the file holds the change.
// Catalogue user systems that the file lacks (after an earlier failed write) are added on the way.
//
// Adds the system (creating the file when missing); an entry of the same name is replaced.
bool AppendUserSystem(TSystem& system);
// Removes the entry of `except` (by its name); every other entry stays as it stands.
bool RewriteUserSystems(TSystem* except);
// Replaces the system's entry by its present definition, moved to the end of the list.
bool ReplaceUserSystem(TSystem& system);

// Asked before every write of the user-systems file: the reason why this copy may not write it now, or
// "" when it may. None installed: every write may go ahead.
using TUserSystemsWriteGuard = std::function<std::string()>;
void SetUserSystemsWriteGuard(TUserSystemsWriteGuard guard);
// Asks the guard: "" when this copy may write the file now, else the reason.
std::string UserSystemsWriteRefusal();
// Shows a failed write: "Error: Failed to write configuration file", ':', CR LF and the reason.
void ShowUserSystemsWriteFailure(const std::string& reason);

} // namespace tv
