#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/lab/job.h"

namespace quorvane::test {

struct Outcome {
    int status;
    std::string output;  // both streams

    explicit operator bool() const { return status == 0; }
};

// A network namespace with its loopback up. It has no name on the machine, and it goes, with every process in it,
// when this object does or when the test dies in any way. Setting one up throws on failure.
class Host {
public:
    Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    // While this lives, the calling thread is on the host. Sockets, threads and processes that it makes meanwhile
    // stay there.
    class Visit {
    public:
        explicit Visit(const Host& host);
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;
        ~Visit();

    private:
        UniqueFd home_;
    };

    template <typename Function>
    auto In(Function&& function) const {
        const Visit visit(*this);
        return function();
    }

    // For every program started from now on.
    void SetEnv(const std::string& name, const std::string& value) { environment_.push_back(name + "=" + value); }

    // Commands are shell text. Must throws when the command fails, and gives its output.
    Outcome Run(const std::string& command) const;
    std::string Must(const std::string& command) const;
    Job Start(const std::string& command) const;
    Job Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) const;

    // Checksum and segmentation offloads of one card.
    void SetOffloads(std::string_view card, bool on) const;

    // A process on the host, by which `ip` and `nsenter` can name it.
    pid_t Anchor() const { return anchor_; }

private:
    UniqueFd janitor_;  // closing it starts the clean-up
    UniqueFd namespace_;
    pid_t anchor_ = 0;
    std::vector<std::string> environment_;
};

struct Plug {
    const Host& host;
    std::string card;
    std::string address;  // as "10.0.0.1/24"; may be empty
};

// Joins two hosts with a new card on each, and returns when frames flow.
void Cable(const Plug& a, const Plug& b);

// In single quotes, for a command.
std::string Quoted(std::string_view word);

}  // namespace quorvane::test
