#pragma once

#include <optional>
#include <string>

namespace quorvane::console {

// What logging in asks of the administrator. Each question waits for its answer, while the event loop goes on and
// may even destroy this object.
class LoginDialogs {
public:
    virtual ~LoginDialogs() = default;

    // The console has one controlling password for all agents, and only one of them at a time may ask for it.
    virtual bool IsAskingForPassword() const = 0;
    virtual std::optional<std::string> GetOrAskPassword() = 0;
    virtual void ForgetPassword() = 0;

    virtual std::optional<std::string> AskForNewKey(const std::string& agent) = 0;

    // True if the warning is wanted at the next log-in too.
    virtual bool WarnOfDefaultKey(const std::string& agent) = 0;

    // The link is gone: an open question ends without an answer.
    virtual void Dismiss() = 0;
};

}  // namespace quorvane::console
