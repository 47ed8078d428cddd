#include "console/logs/statistics/statistics_backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "console/logs/database/schema.h"
#include "console/logs/statistics/backup_record.h"
#include "console/logs/statistics/taken_entries.h"
#include "console/shell/agent_keys.h"
#include "platform/files.h"
#include "platform/messages/message_box.h"
#include "platform/odbc/data_source.h"
#include "platform/queued_call.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

namespace fs = std::filesystem;

constexpr char kCaption[] = "BackUp";
constexpr char kAsideName[] = "statist.db0";
constexpr char kTemplateName[] = "statist.tmp";
// The nine days that an agent keeps and its current one, and one for clocks that differ.
constexpr std::time_t kTakenSeconds = 11 * 24 * 60 * 60;

// The oldest day that the agents may send again: that of a Manager sharing the file lately, or the day from which this
// one still collects, where it is catching up after a pause.
DateTime TakenSince(const ObjectStore& store, std::time_t now) {
    DateTime since = ToDateTime(now - kTakenSeconds);
    for (const ObjectEntry& agent : store.ListObjects(ObjectType::Agent)) {
        const std::optional<DateTime> stamps = LoadAgentStatisticsTimes(store, agent.id);
        if (stamps && DateTimeLessOrEqual(*stamps, since)) since = *stamps;
    }
    return since;
}

bool MakeTemplate(const fs::path& file) {
    odbc::Connection connection;
    return RemoveFile(file) && !connection.OpenFile(file) && !CreateTables(connection, kStatisticsDatabaseSchema);
}

// The write-ahead log goes with the last connection. While it is there, it holds rows that the file lacks.
bool IsOpenElsewhere(fs::path database) {
    return FileExists(database += "-wal");
}

// `to` is complete and on the disk, or as it was.
bool CopyWhole(const fs::path& from, const fs::path& to) {
    const fs::path partial = fs::path(to) += ".part";
    std::error_code error;
    if (fs::copy_file(from, partial, fs::copy_options::overwrite_existing, error)) {
        const UniqueFd file(open(partial.c_str(), O_RDONLY | O_CLOEXEC));
        if (file && fsync(file.Get()) == 0 && RenameFile(partial, to)) return true;
    }
    const int reason = error ? error.value() : errno;
    RemoveFile(partial);
    errno = reason;
    return false;
}

bool MoveFile(const fs::path& from, const fs::path& to) {
    return RenameFile(from, to) || (errno == EXDEV && CopyWhole(from, to) && RemoveFile(from));
}

StatisticsBackup::Swap SwapFiles(const fs::path& database, const fs::path& aside, const fs::path& empty) {
    using enum StatisticsBackup::Swap;
    if (IsOpenElsewhere(database)) return InUse;
    if (!RenameFile(database, aside)) return Failed;
    if (CopyWhole(empty, database)) return Done;
    std::ignore = RenameFile(aside, database);
    return Failed;
}

}  // namespace

std::optional<fs::path> StatisticsBackup::DatabaseFile() {
    return odbc::DataSourceFile(kStatisticsDatabaseSchema.data_source);
}

void StatisticsBackup::ShowFailure() {
    ShowError("Can't to make backup statistics.Same files not fund", kCaption);
}

void StatisticsBackup::Start(const fs::path& target) {
    if (IsRunning()) return ShowError("A backup is still being written.", kCaption);
    const std::optional<fs::path> database = DatabaseFile();
    std::error_code absent;
    if (!database || !FileExists(*database) || fs::equivalent(*database, target, absent)) return ShowFailure();

    const fs::path aside = database->parent_path() / kAsideName;
    if (FileExists(aside)) {
        return ShowError(
            fmt::format("{} holds the statistics of a backup that did not finish. Move it to a safe place first.",
                        aside.native()),
            kCaption);
    }
    switch (SwapInEmptyDatabase(*database, aside)) {
        case Swap::Done: break;
        case Swap::InUse:
            return ShowError("Another program has the statistics database open. Close it, then back up again.",
                             kCaption);
        case Swap::Failed: return ShowFailure();
    }
    mover_ = std::jthread(&StatisticsBackup::MoveStatisticsFilesThread, this, aside, target);
    emit DatabaseEmptied();
}

void StatisticsBackup::RunIfDue() {
    const std::optional<fs::path> database = DatabaseFile();
    const DateTime today = GetCurrentLocalTime(clock_);
    if (!database || IsRunning() || !CheckBackupDue(store_, today)) return;

    const std::string stem = DefaultBackupStem(today);
    if (std::exchange(last_automatic_stem_, stem) == stem) return;
    const fs::path target = BackupFileFor(database->parent_path() / stem);
    if (FileExists(target)) return ShowError(fmt::format("{} already exists.", target.native()), kCaption);
    Start(target);
}

StatisticsBackup::Swap StatisticsBackup::SwapInEmptyDatabase(const fs::path& database, const fs::path& aside) {
    const fs::path empty = store_.Path().parent_path() / kTemplateName;
    std::error_code error;
    if (!MakeTemplate(empty)) return Swap::Failed;
    // The new file is to be no more open to others than the old one.
    fs::permissions(empty, fs::status(database, error).permissions() | fs::perms::owner_write, error);

    database_.Suspend();
    const DateTime since = TakenSince(store_, clock_.Now());
    const Swap swapped = IsOpenElsewhere(database)                        ? Swap::InUse
                         : !TakeOverRecentEntries(empty, database, since) ? Swap::Failed
                                                                          : SwapFiles(database, aside, empty);
    database_.Resume();
    return swapped;
}

void StatisticsBackup::MoveStatisticsFilesThread(const fs::path& aside, const fs::path& target) {
    std::string problem;
    if (!MoveFile(aside, target)) {
        problem = fmt::format("Cannot write {}: {}.\nThe statistics are kept in {}.", target.native(), ErrorText(errno),
                              aside.native());
    }
    QueueCall(this, [this, problem] { OnMoved(problem); });
}

void StatisticsBackup::OnMoved(const std::string& problem) {
    mover_.join();
    if (problem.empty()) {
        SaveBackupTime(store_, GetCurrentLocalTime(clock_));
    } else {
        ShowError(problem, kCaption);
    }
    emit Finished();
}

}  // namespace quorvane::console
