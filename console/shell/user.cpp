#include "console/shell/user.h"

#include <algorithm>

#include "auth/password/password.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr size_t kTextWidth = 32;
constexpr size_t kRecordSize = 166;
constexpr std::string_view kCounterSection = "UserObjectsUpdate";
constexpr std::string_view kCounterKey = "Counter";

}  // namespace

void CUser::GeneratePasswords(const std::string& challenge, const std::string& phrase, uint32_t count) {
    credentials_.method = UserCredentials::kMd5Method;
    credentials_.challenge = challenge;
    credentials_.password_count = count;
    credentials_.password = {};
    std::ranges::copy(PasswordAt(GenerateMD5Password, challenge, phrase, count), credentials_.password.begin());
}

Result CUser::ApplyChanges() {
    CopyObjectName();
    // A refused name is reported before the store is locked.
    if (CheckName()) return CBaseObject::ApplyChanges();
    return Store().Change({
        [this] { return NextUpdateCounter(); },
        [this] { return CBaseObject::ApplyChanges(); },
    });
}

void CUser::CopyObjectName() {
    if (!IsStored() || credentials_.user_name.empty()) credentials_.user_name = Trim(GetName());
}

Result CUser::NextUpdateCounter() {
    credentials_.update_counter = static_cast<uint32_t>(Store().GetNumber(kCounterSection, kCounterKey, -1)) + 1;
    return Store().SetNumber(kCounterSection, kCounterKey, credentials_.update_counter);
}

void CUser::FillDataBuffer(ByteWriter& out) const {
    const size_t start = out.Size();
    out.Text(credentials_.user_name, kTextWidth).U16(credentials_.method).U32(credentials_.update_counter);
    out.U32(credentials_.password_count).Text(credentials_.challenge, kTextWidth).Append(credentials_.password);
    out.PadTo(start + kRecordSize);
}

void CUser::DecodDataBuffer(ByteReader& in) {
    ByteReader record(in.Take(kRecordSize));
    credentials_ = {.user_name = record.Text(kTextWidth),
                    .method = record.U16(),
                    .update_counter = record.U32(),
                    .password_count = record.U32(),
                    .challenge = record.Text(kTextWidth),
                    .password = record.Array<UserCredentials::kPasswordSize>()};
}

}  // namespace quorvane::console
