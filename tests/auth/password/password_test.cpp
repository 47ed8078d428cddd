#include "auth/password/password.h"

#include <gmock/gmock.h>

#include "protocol/hex_text.h"
#include "tests/support/scratch.h"

namespace quorvane {
namespace {

TEST(PasswordChain, BothLibrariesComputeIt) {
    for (const char* name : {"QuorvLib.so", "QuorvDll32.so"}) {
        SCOPED_TRACE(name);
        const std::optional<SharedLibrary> library = SharedLibrary::Load(test::BinDir() / name);
        ASSERT_TRUE(library);
        PasswordGenerator* generate = library->Find<PasswordGenerator>("GenerateMD5Password");
        ASSERT_NE(generate, nullptr);
        const auto at = [&](unsigned position) { return PasswordAt(*generate, "ab12", "opensesame", position); };

        EXPECT_EQ(HexText(at(99)), "9D11B7127B885188F9EA1433268B603B");
        EXPECT_EQ(HexText(at(100)), "96C0C4D154A9F449DD7FF819374827C9");
        EXPECT_EQ(at(0), Get_Digest(AsBytes("ab12opensesame")));
        EXPECT_EQ(NextPassword(*generate, at(65535)), at(65536));
    }
}

}  // namespace
}  // namespace quorvane
