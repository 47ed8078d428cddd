#pragma once

#include "auth/password/password.h"
#include "platform/address.h"
#include "protocol/auth_messages.h"
#include "protocol/ip.h"
#include "protocol/rule_messages.h"

namespace quorvane::test {

inline Md5Digest SamplePassword(unsigned position) {
    return PasswordAt(GenerateMD5Password, "ab12", "opensesame", position);
}

// "user1", phrase "opensesame", may reach a TCP port of 10.0.0.5 for four minutes.
inline AgentAuthRule SampleUser(uint16_t port = 80, uint32_t passwords = 100) {
    AgentAuthRule record{.rule = {.source = {.high = 4},
                                  .destination = RuleAddresses::Host(Ipv4(10, 0, 0, 5)),
                                  .protocol = kProtocolTcp,
                                  .destination_ports = RulePorts::Only(port),
                                  .action = kActionPass | kActionAuthenticate | kActionAlert | kActionLog},
                         .user = "user1",
                         .method = kOneTimePasswordMethod,
                         .password_count = passwords,
                         .challenge = "ab12"};
    std::ranges::copy(SamplePassword(passwords), record.password_data.begin());
    return record;
}

}  // namespace quorvane::test
