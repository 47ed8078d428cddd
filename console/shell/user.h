#pragma once

#include <array>

#include "console/shell/base_object.h"

namespace quorvane::console {

// What an agent needs to check a user's one-time passwords.
struct UserCredentials {
    static constexpr uint16_t kMd5Method = 1;
    static constexpr size_t kPasswordSize = 32;

    std::string user_name;
    uint16_t method = kMd5Method;
    uint32_t update_counter = 0;  // tells an agent that these replace the credentials it has
    uint32_t password_count = 10000;
    std::string challenge;
    std::array<uint8_t, kPasswordSize> password{};  // the end of the digest chain, then zeros
};

// A person who logs in through an agent. The secret phrase is never kept.
class CUser : public CBaseObject {
public:
    static constexpr size_t kMaxChallenge = 16;
    static constexpr size_t kMaxPhrase = 64;
    static constexpr uint32_t kMaxPasswords = 10000;

    explicit CUser(ObjectStore& store) : CBaseObject(store, ObjectType::User) {}

    const UserCredentials& GetCredentials() const { return credentials_; }

    // Starts a fresh chain of `count` passwords.
    void GeneratePasswords(const std::string& challenge, const std::string& phrase, uint32_t count);

    // A new user's name becomes the user name, which then stays. Every save takes the next update counter.
    Result ApplyChanges() override;

    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;

private:
    void CopyObjectName();
    Result NextUpdateCounter();

    UserCredentials credentials_;
};

}  // namespace quorvane::console
