// How fast the console stores alerts, and how the browser and a report cope with a million rows.

#include <sys/resource.h>

#include <random>

#include <benchmark/benchmark.h>

#include "console/logs/database/console_databases.h"
#include "console/logs/statistics/ui/report_dialog.h"
#include "console/logs/ui/record_windows.h"
#include "dbtools/browser/ui/viewer_dialog.h"
#include "protocol/record_codec.h"
#include "tests/support/database/sample_connections.h"
#include "tests/support/database/sample_records.h"
#include "tests/support/database/test_databases.h"

namespace quorvane {
namespace {

using Span = std::chrono::duration<double, std::milli>;

constexpr int kBurst = 5000;
constexpr int32_t kManyRows = 1'000'000;

// Both hosts have a cached name, so that nothing is asked of the network.
struct Site {
    Site() {
        db.names.InsertNetName(test::kIntruder, "intruder");
        db.names.InsertNetName(test::kTarget, "mail");
    }

    test::TestDatabases databases;
    console::ConsoleDatabases db{[](const odbc::Error& error) { throw std::runtime_error(error.message); }};
    console::ObjectStore store;
};

void StoreManyAlerts(Site& site) {
    site.db.logs.Run(
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO alerts "
         "SELECT i, 'gateway', 12, 9 + i % 2, ?, ?, 1045, 23, 6, 915296709 + i, 0, 'main', 'main', i, 0 FROM n",
         {kManyRows, odbc::Integer(test::kIntruder), odbc::Integer(test::kTarget)}},
        console::OnError::Show);
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// From the agent's message to the painted row. "longest_turn_ms" is the longest that the mouse had to wait.
void StoreAndShowAlerts(benchmark::State& state) {
    Site site;
    console::NameResolver resolver([](uint32_t, const std::string&) {});
    console::GridServices services{site.db.logs, site.store, resolver, {}};
    console::CAlertView view(services);
    view.show();
    const auto& grid = *view.findChild<gui::CRowGridCtrl*>();
    // The agent numbers its alert frames.
    Message alert{{}, Encoded(EncodeAlertRecord, test::TelnetAlert())};

    int sent = 0;
    Span longest_turn{};
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i, ++sent) {
            alert.header.request_id = static_cast<uint16_t>(sent);
            view.AddNewRecord(alert, "gateway");
        }
        while (grid.model()->headerData(grid.CurrentRow(), Qt::Vertical).toInt() != sent) {
            const auto start = std::chrono::steady_clock::now();
            QApplication::processEvents();
            longest_turn = std::max<Span>(longest_turn, std::chrono::steady_clock::now() - start);
        }
    }
    state.SetItemsProcessed(sent);
    state.counters["longest_turn_ms"] = longest_turn.count();
}
BENCHMARK(StoreAndShowAlerts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void OpenBrowser(benchmark::State& state) {
    Site site;
    StoreManyAlerts(site);
    for (auto _ : state) {
        dbtools::CDbViewerDlg viewer(site.db.logs, site.store, false);
        viewer.show();
        QApplication::processEvents();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(OpenBrowser)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void JumpAnywhere(benchmark::State& state, QScrollBar& bar) {
    std::minstd_rand random;
    for (auto _ : state) {
        bar.setValue(static_cast<int>(random() % kManyRows));
        QApplication::processEvents();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

void JumpAnywhereInBrowser(benchmark::State& state) {
    Site site;
    StoreManyAlerts(site);
    dbtools::CDbViewerDlg viewer(site.db.logs, site.store, false);
    viewer.show();
    JumpAnywhere(state, *viewer.findChild<gui::CRowGridCtrl*>("Alerts")->verticalScrollBar());
}
BENCHMARK(JumpAnywhereInBrowser)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// Every row meets it, and every row has to be tested.
console::ReportCriteria ConnectionsOfTheDay() {
    return console::InitialCriteria(test::kConnectionsDay, test::kWebServer);
}

void OpenReport(benchmark::State& state) {
    Site site;
    test::StoreWebConnections(site.db.statistics, kManyRows);
    for (auto _ : state) {
        console::CConnectionsReportDlg report(site.db, ConnectionsOfTheDay());
        report.show();
        QApplication::processEvents();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(OpenReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void JumpAnywhereInReport(benchmark::State& state) {
    Site site;
    test::StoreWebConnections(site.db.statistics, kManyRows);
    console::CConnectionsReportDlg report(site.db, ConnectionsOfTheDay());
    report.show();
    JumpAnywhere(state, *report.findChild<gui::CRowGridCtrl*>()->verticalScrollBar());
}
BENCHMARK(JumpAnywhereInReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
    const quorvane::test::ScratchDir home;
    const quorvane::test::ScopedEnv own_files("QUORVANE_HOME", home.Path());
    const quorvane::test::ScopedEnv own_data_sources("ODBCINI", home / "odbc.ini");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    const QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
