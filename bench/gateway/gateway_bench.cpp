// A gateway with 1000 rules, of which the last passes: driver and agent beside nftables. Needs root.

#include <ctime>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/driver/long_strategy.h"
#include "bench/lab_measures.h"
#include "common/tasks.h"
#include "platform/files.h"
#include "protocol/counters_messages.h"
#include "protocol/nat_messages.h"
#include "protocol/property_messages.h"
#include "protocol/record_codec.h"
#include "protocol/rule_messages.h"
#include "tests/support/gateway/gateway.h"

namespace quorvane::test {
namespace {

constexpr int kRules = 1000;
constexpr std::chrono::seconds kIdleTime{20};

void Install(Manager& manager, Request request, const std::vector<Bytes>& bodies) {
    const Reply last = manager.AskInParts(request, bodies).back();
    if (last != Reply::Ok && last != Reply::NeedMore) throw std::runtime_error("The agent refused an installation");
}

void InstallRules(Manager& manager) {
    Install(manager, Request::LoadFwFilter, EncodeFilterMessages({"LONG"}, LongStrategy(kRules)));
    Install(manager, Request::LoadFwProperties, EncodePropertyMessages({}));
}

void InstallNat(Manager& manager) {
    const StrategyLabel label{"HIDE"};
    const NatTableImage nat = InsideBehindOneAddress();
    Install(manager, Request::LoadNatMainSettings, {EncodeNatMainMessage({label, nat.settings})});
    Install(manager, Request::LoadNatStatics, EncodeNatStaticsMessages(label, {}));
    Install(manager, Request::LoadNatDynamics, EncodeNatDynamicsMessages(label, {}));
    Install(manager, Request::LoadNatOneAddresses, EncodeNatOneAddressMessages(label, nat.single_ranges));
}

void SetOffloads(const Site& site, bool on) {
    for (const Host* host : {&site.inside, &site.gateway, &site.outside}) host->SetOffloads("eth0", on);
    site.gateway.SetOffloads(Site::kFilteredCard, on);
}

void MeasureTraffic(benchmark::State& state, const Site& site) {
    for (auto _ : state) {
        state.counters["out Mbit/s"] = StreamMegabits(site.inside, site.outside, Site::kOutside);
        state.counters["in Mbit/s"] = StreamMegabits(site.inside, site.outside, Site::kOutside, "--reverse");
        state.counters["ping ms"] = PingMilliseconds(site.inside, Site::kOutside);
    }
}

std::string ProcessFile(Job& program, std::string_view name) {
    return std::string(AsText(ReadFile(fmt::format("/proc/{}/{}", program.Child().Id(), name)).value()));
}

double PeakMegabytes(Job& program) {
    return NumberIn(ProcessFile(program, "status"), R"(VmHWM:\s+([0-9]+))") / 1024;
}

double ProcessorSeconds(Job& program) {
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(program.Child().Id(), &clock) != 0 || clock_gettime(clock, &used) != 0) {
        throw std::runtime_error("A gateway program has ended");
    }
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

void Nftables(benchmark::State& state, bool tracking) {
    const Site site;
    SetOffloads(site, state.range(0) != 0);
    std::string rules = tracking ? "ct state established accept\n" : "";
    for (int number = 1; number < kRules; ++number) rules += "ip saddr " + hostadtoa(BarredHost(number)) + " drop\n";
    site.gateway.Must(fmt::format(
        "nft -f - <<END\ntable ip bench {{ chain through {{ type filter hook forward priority 0\n{}accept\n}}\n}}\nEND",
        rules));
    MeasureTraffic(state, site);
}

void Quorvane(benchmark::State& state, bool with_nat) {
    ProtectedSite site;
    SetOffloads(site, state.range(0) != 0);
    Manager manager = site.quorvane.Commander();
    InstallRules(manager);
    if (with_nat) InstallNat(manager);
    MeasureTraffic(state, site);

    const FwCounters counts = Decoded(DecodeFwCountersReply, manager.Ask(Request::GetFwCounters).body).value().driver;
    state.counters["refused"] = counts.inbound.refused + counts.outbound.refused;
    state.counters["driver MB"] = PeakMegabytes(site.quorvane.Driver());
    state.counters["agent MB"] = PeakMegabytes(site.quorvane.Agent());
}

// From the first message to the agent's word that the rules are in force.
void Installation(benchmark::State& state) {
    const ProtectedSite site;
    Manager manager = site.quorvane.Commander();
    for (auto _ : state) InstallRules(manager);
}

void Idle(benchmark::State& state) {
    ProtectedSite site;
    Manager manager = site.quorvane.Commander();
    InstallRules(manager);
    const auto used = [&] {
        return ProcessorSeconds(site.quorvane.Driver()) + ProcessorSeconds(site.quorvane.Agent());
    };
    const double before = used();
    for (auto _ : state) ProcessSleep(kIdleTime);
    state.counters["percent"] = 100 * (used() - before) / kIdleTime.count();
}

void WithoutAndWithOffloads(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("offloads")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
}
BENCHMARK_CAPTURE(Nftables, plain, false)->Apply(WithoutAndWithOffloads);
BENCHMARK_CAPTURE(Quorvane, plain, false)->Apply(WithoutAndWithOffloads);
BENCHMARK_CAPTURE(Nftables, tracking, true)->Apply(WithoutAndWithOffloads);
BENCHMARK_CAPTURE(Quorvane, nat, true)->Apply(WithoutAndWithOffloads);
BENCHMARK(Installation)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(Idle)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvane::test

BENCHMARK_MAIN();
