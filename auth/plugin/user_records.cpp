#include "auth/plugin/user_records.h"

#include <functional>

#include "common/install_directory.h"
#include "platform/files.h"
#include "protocol/record_codec.h"
#include "protocol/user_file.h"

namespace quorvane::auth {
namespace {

using UsersRecords = std::vector<AgentAuthRule*>;  // never empty

// Writes the file back if `work` passes and has changed anything.
AuthStatus WithUsersRecords(const AuthRequest& request, const std::function<AuthStatus(const UsersRecords&)>& work) {
    const UserFileLock lock(kForever);
    if (!lock) return AuthStatus::FileReadError;
    const std::optional<std::filesystem::path> path = MakeFullFileName(kUserFileName);
    const std::optional<Bytes> stored = path ? ReadFile(*path) : std::nullopt;
    if (!stored) return AuthStatus::UnknownUser;
    std::optional<UserFile> file = Decoded(DecodeUserFile, *stored);
    if (!file) return AuthStatus::FileReadError;

    UsersRecords records;
    for (AgentAuthRule& record : file->records) {
        if (record.user == request.user && record.method == request.method) records.push_back(&record);
    }
    if (records.empty()) return AuthStatus::UnknownUser;
    const std::vector<AgentAuthRule> before = file->records;
    const AuthStatus status = work(records);
    if (status != AuthStatus::Passed || file->records == before) return status;
    return ReplaceFile(*path, Encoded(EncodeUserFile, *file), FileAccess::OwnerOnly) ? status
                                                                                     : AuthStatus::FileWriteError;
}

// The answer is the position before the stored one, and there is none before the first.
bool IsDepleted(const AgentAuthRule& record) {
    return record.password_count <= 1;
}

}  // namespace

AuthStatus FindUserRecord(const AuthRequest& request) {
    return WithUsersRecords(request, [&](const UsersRecords& records) {
        for (AgentAuthRule* record : records) SetLastClient(*record, request.client);
        return AuthStatus::Passed;
    });
}

AuthStatus ReadUserRecord(const AuthRequest& request, AgentAuthRule& record) {
    return WithUsersRecords(request, [&](const UsersRecords& records) {
        record = *records.front();
        return IsDepleted(record) ? AuthStatus::PasswordsDepleted : AuthStatus::Passed;
    });
}

AuthStatus UpdateUserRecord(AuthRequest& request, const AgentAuthRule& challenged, const Md5Digest& answer) {
    std::vector<AgentAuthRule> written;
    const AuthStatus status = WithUsersRecords(request, [&](const UsersRecords& records) {
        const AgentAuthRule& first = *records.front();
        if (first.password_count != challenged.password_count || first.password_data != challenged.password_data) {
            return AuthStatus::WrongPassword;
        }
        for (AgentAuthRule* record : records) {
            record->password_count = challenged.password_count - 1;
            std::ranges::copy(answer, record->password_data.begin());
            written.push_back(*record);
        }
        return AuthStatus::Passed;
    });
    if (status == AuthStatus::Passed) request.rules = std::move(written);
    return status;
}

}  // namespace quorvane::auth
