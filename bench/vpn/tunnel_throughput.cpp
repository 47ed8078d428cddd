// One TCP stream between two sites: through our tunnels beside OpenVPN with a static key and AES-128-CBC. Needs root.

#include <benchmark/benchmark.h>

#include "bench/lab_measures.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/tunnel/two_sites.h"

namespace quorvane::test {
namespace {

void Measure(benchmark::State& state, const TwoSites& sites) {
    if (!Pings(sites.a.inside, sites.b.InsideAddress())) return state.SkipWithError("The tunnel did not come up");
    for (auto _ : state) {
        state.counters["Mbit/s"] = StreamMegabits(sites.a.inside, sites.b.inside, sites.b.InsideAddress());
        state.counters["ping ms"] = PingMilliseconds(sites.a.inside, sites.b.InsideAddress());
    }
}

Job StartOpenVpn(const Branch& own, const Branch& other, const std::string& key) {
    return own.gateway.Start(
        fmt::format("exec openvpn --dev tun --secret {} --cipher AES-128-CBC --remote {} --ifconfig 172.16.0.{} "
                    "172.16.0.{} --route {} 255.255.255.0",
                    key, hostadtoa(other.Address()), own.number, other.number, hostadtoa(other.Network())));
}

void OpenVpn(benchmark::State& state) {
    const TwoSites sites;
    const ScratchDir folder;
    const std::string key = Quoted((folder / "static.key").string());
    sites.wire.Must("openvpn --genkey secret " + key);
    const Job a = StartOpenVpn(sites.a, sites.b, key);
    const Job b = StartOpenVpn(sites.b, sites.a, key);
    Measure(state, sites);
}

void Tunnel(benchmark::State& state, uint16_t algorithm) {
    PartnerSites sites;
    sites.Connect(algorithm);
    Measure(state, sites);
}

BENCHMARK(OpenVpn)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Tunnel, rc4, kAlgorithmRc4)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Tunnel, rc2, kAlgorithmRc2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorvane::test

BENCHMARK_MAIN();
