#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <QObject>

#include "console/logs/database/odbc_connection.h"
#include "console/shell/object_store.h"
#include "platform/clock.h"

namespace quorvane::console {

// Moves the statistics database's file away and puts an empty one in its place. It shows its own failures, and after
// none of them is a row lost.
class StatisticsBackup : public QObject {
    Q_OBJECT

public:
    enum class Swap { Done, InUse, Failed };

    StatisticsBackup(CODBCConnection& database, ObjectStore& store, const Clock& clock = SystemClock())
        : database_(database), store_(store), clock_(clock) {}

    // None for a database on a server.
    static std::optional<std::filesystem::path> DatabaseFile();
    static void ShowFailure();

    // The console writes into the empty database when this returns. The old one reaches `target`, which it replaces,
    // a little later: that may be another disk.
    void Start(const std::filesystem::path& target);
    bool IsRunning() const { return mover_.joinable(); }

    // Backs up into the database's own folder if the days between backups have passed. A backup that failed is not
    // tried again on the same day.
    void RunIfDue();

signals:
    void DatabaseEmptied();
    // The move has ended, well or not.
    void Finished();

private:
    Swap SwapInEmptyDatabase(const std::filesystem::path& database, const std::filesystem::path& aside);
    void MoveStatisticsFilesThread(const std::filesystem::path& aside, const std::filesystem::path& target);
    void OnMoved(const std::string& problem);

    CODBCConnection& database_;
    ObjectStore& store_;
    const Clock& clock_;
    std::string last_automatic_stem_;
    std::jthread mover_;
};

}  // namespace quorvane::console
