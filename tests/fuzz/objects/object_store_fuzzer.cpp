// A store file of any content is opened, and each object in it is loaded and used.

#include <fstream>

#include "console/shell/address_objects.h"
#include "console/shell/agent.h"
#include "console/shell/group.h"
#include "console/shell/service.h"
#include "console/shell/user.h"
#include "console/shell/window_layout.h"
#include "tests/support/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvane;
    using namespace quorvane::console;
    static const test::ScratchDir folder;
    ObjectStore store(folder / "DVDB.INI");
    std::ofstream(store.Path()) << AsText({data, size});
    if (store.OpenObjectStore(ObjectStore::Access::ReadOnly) != Result::Ok) return 0;

    LoadWindowLayout(store);
    store.GetStoreVersion();
    store.NewObjectId();
    constexpr ObjectId kIdsTried = 16;
    for (ObjectId id = 0; id < kIdsTried; ++id) {
        LoadAddressObject(store, id);
        LoadObject<CService>(store, id);
        LoadObject<CUser>(store, id);
        if (store.GetObjectType(id) == ObjectType::Agent) LoadObject<CAgent>(store, id);
        if (const std::optional<CGroup> group = LoadObject<CGroup>(store, id)) {
            std::vector<ObjectId> members;
            group->ExpandMembers(members);
            group->CheckMember(1);
        }
    }
    return 0;
}
