#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/locks.h"
#include "platform/address.h"
#include "protocol/rule_messages.h"

// The users who may log in, each with their rules and their place in the password chain. The agent writes the file;
// the plug-in moves the chains on.
namespace quorvane {

constexpr std::string_view kUserFileName = "AUTHENT.fla";

struct UserFile {
    StrategyIdentity strategy;
    std::vector<AgentAuthRule> records;  // one for each rule, so a user may have several
};

void EncodeUserFile(ByteWriter& out, const UserFile& file);
std::optional<UserFile> DecodeUserFile(ByteReader& in);

// In a user's record the rule's source holds no addresses, but these.
Endpoint LastClient(const AgentAuthRule& record);
void SetLastClient(AgentAuthRule& record, Endpoint client);
uint32_t AccessMinutes(const AgentAuthRule& record);

// To be held for every use of the file.
class UserFileLock {
public:
    explicit UserFileLock(Milliseconds limit);

    explicit operator bool() const { return static_cast<bool>(*ownership_); }

private:
    ScopedHandle mutex_;
    std::optional<MutexOwnership> ownership_;
};

}  // namespace quorvane
