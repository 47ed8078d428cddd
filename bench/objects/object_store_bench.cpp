// What an administrator waits for with 2000 objects: the store opening, a list opening, and a save.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "console/shell/ui/group_editor.h"
#include "console/shell/ui/net_objects_dialog.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/scratch.h"

using namespace quorvane;
using namespace quorvane::console;

namespace {

constexpr uint32_t kGroups = 200;
constexpr uint32_t kHostsInGroup = 9;

void FillStore(ObjectStore& store) {
    store.Change([&] {
        for (uint32_t group = 0, address = 1; group < kGroups; ++group) {
            std::vector<ObjectId> hosts;
            for (; hosts.size() < kHostsInGroup; ++address)
                hosts.push_back(test::AddHost(store, fmt::format("host {}", address), address));
            test::AddGroup(store, fmt::format("group {}", group), hosts);
        }
        return Result::Ok;
    });
}

void Measure(const char* name, std::function<void()> action) {
    benchmark::RegisterBenchmark(name, [action = std::move(action)](benchmark::State& state) {
        for (auto _ : state) action();
    })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    const test::ScopedEnv no_display("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    const QApplication application(argc, argv);
    const test::ScratchDir folder;
    ObjectStore store(folder / "DVDB.INI");
    if (store.OpenObjectStore() != Result::Ok) return 1;
    FillStore(store);

    Measure("OpenStore", [&] { store.OpenObjectStore(); });
    Measure("OpenList", [&] { CNetObjectsDlg(store, nullptr).grab(); });
    const ObjectId group = store.GetFirstObjectOfType(ObjectType::Group);
    Measure("OpenGroup", [&] {
        CGroup edited = *LoadObject<CGroup>(store, group);
        GroupEditor(edited, nullptr).grab();
    });
    Measure("AddAndDeleteHost", [&] { store.RemoveObject(test::AddHost(store, "one more", 1)); });
    benchmark::RunSpecifiedBenchmarks();
}
