#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QObject>

namespace quorvane::console {

// The reverse-lookup thread, which finds host names for the alert, log and connection views.
class NameResolver : public QObject {
public:
    // Called on the resolver's thread with every result, to cache it unless the address is cached already. An address
    // without a name comes with its dotted form.
    using CacheName = std::function<void(uint32_t address, const std::string& name)>;
    using FindName = std::function<std::optional<std::string>(uint32_t address)>;
    // Called on the thread that made the resolver; without a name if the address has none.
    using Answer = std::function<void(const std::optional<std::string>& name)>;

    // Asks the system's name service, and blocks until it answers.
    static std::optional<std::string> FindHostName(uint32_t address);

    explicit NameResolver(CacheName cache, FindName find = FindHostName);
    // Once this has run the cache is not called again, even if a lookup is still waiting for its answer.
    ~NameResolver() override;

    // While resolving is off, requests are dropped unanswered.
    void SetEnabled(bool enabled);

    // The answer is dropped if `receiver` is gone by then. Without a receiver the name is only cached. Any thread may
    // add and test requests.
    void AddResolveRequest(uint32_t address, QObject* receiver = nullptr, Answer answer = {});
    bool IsResolveRequestPending(uint32_t address) const;

private:
    struct Shared;
    static void NameResolutionThread(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace quorvane::console
