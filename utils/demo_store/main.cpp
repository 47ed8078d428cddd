// Gives the demo's console a store that knows its gateway:  demo-store INSIDE_ADDRESS INTERNET_ADDRESS

#include <cstdlib>

#include <fmt/format.h>

#include "console/shell/agent.h"
#include "platform/address.h"

using namespace quorvane;
using namespace quorvane::console;

int main(int argc, char** argv) {
    const std::optional<uint32_t> address = argc == 3 ? ParseAddress(argv[1]) : std::nullopt;
    if (!address) {
        fmt::print(stderr, "usage: demo-store INSIDE_ADDRESS INTERNET_ADDRESS\n");
        return EXIT_FAILURE;
    }
    ObjectStore store;
    if (store.OpenObjectStore() != Result::Ok) return EXIT_FAILURE;
    CAgent agent(store);
    agent.SetName("gateway");
    agent.Settings().address = *address;
    agent.Settings().internet_address = argv[2];
    return agent.ApplyChanges() == Result::Ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
