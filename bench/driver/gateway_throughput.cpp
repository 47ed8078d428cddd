// One TCP stream each way through a gateway with 1000 rules: the driver beside nftables. Needs root.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/driver/long_strategy.h"
#include "bench/lab_measures.h"
#include "tests/support/driver/running_driver.h"
#include "tests/support/lab/site.h"

namespace quorvane::test {
namespace {

constexpr int kRules = 1000;

enum class Filter { Nftables, NftablesTracking, Driver, DriverWithNat };

void LoadNftables(const Host& gateway, bool tracking) {
    std::string rules = tracking ? "ct state established accept\n" : "";
    for (int number = 1; number < kRules; ++number) rules += "ip saddr " + hostadtoa(BarredHost(number)) + " drop\n";
    gateway.Must(fmt::format(
        "nft -f - <<END\ntable ip bench {{ chain through {{ type filter hook forward priority 0\n{}accept\n}}\n}}\nEND",
        rules));
}

void Throughput(benchmark::State& state, Filter filter) {
    const ScratchDir root;
    const ScopedEnv installation("QUORVANE_ROOT", root.Path());
    const Site site;
    const bool offloads = state.range(0) != 0;
    for (const Host* host : {&site.inside, &site.gateway, &site.outside}) host->SetOffloads("eth0", offloads);
    site.gateway.SetOffloads(Site::kFilteredCard, offloads);

    std::optional<RunningDriver> driver;
    if (filter == Filter::Driver || filter == Filter::DriverWithNat) {
        site.gateway.Must(Quoted((BinDir() / "MORVI").string()) + " install " + Site::kFilteredCard);
        driver.emplace(site.gateway);
        for (const AgentRule& rule : LongStrategy(kRules)) driver->AddRule(rule);
        if (filter == Filter::DriverWithNat) driver->Load(InsideBehindOneAddress());
    } else {
        LoadNftables(site.gateway, filter == Filter::NftablesTracking);
    }

    for (auto _ : state) {
        state.counters["out Gbit/s"] = StreamMegabits(site.inside, site.outside, Site::kOutside) / 1000;
        state.counters["in Gbit/s"] = StreamMegabits(site.inside, site.outside, Site::kOutside, "--reverse") / 1000;
        state.counters["ping ms"] = PingMilliseconds(site.inside, Site::kOutside);
    }
    const FwCounters counters = driver ? driver->FirewallCounts() : FwCounters{};
    state.counters["refused"] = counters.inbound.refused + counters.outbound.refused;
}

void WithoutAndWithOffloads(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("offloads")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
}
BENCHMARK_CAPTURE(Throughput, nftables, Filter::Nftables)->Apply(WithoutAndWithOffloads);
BENCHMARK_CAPTURE(Throughput, nftables_tracking, Filter::NftablesTracking)->Apply(WithoutAndWithOffloads);
BENCHMARK_CAPTURE(Throughput, driver, Filter::Driver)->Apply(WithoutAndWithOffloads);
BENCHMARK_CAPTURE(Throughput, driver_with_nat, Filter::DriverWithNat)->Apply(WithoutAndWithOffloads);

}  // namespace
}  // namespace quorvane::test

BENCHMARK_MAIN();
