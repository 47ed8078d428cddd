#include "agent/console/keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

namespace quorvane::agent {
namespace {

constexpr size_t kLongestLine = 48;
constexpr char kEscape = '\x1b';
constexpr char kDelete = '\x7f';  // what most terminals send for the backspace key

// Has a terminal pass on each key at once and unseen, if this process is in its foreground.
class UnechoedKeys {
public:
    explicit UnechoedKeys(int input) : input_(input) {
        termios mode{};
        if (tcgetpgrp(input) != getpgrp() || tcgetattr(input, &mode) != 0) return;
        saved_ = mode;
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        tcsetattr(input, TCSANOW, &mode);
    }
    UnechoedKeys(const UnechoedKeys&) = delete;
    UnechoedKeys& operator=(const UnechoedKeys&) = delete;
    ~UnechoedKeys() {
        if (saved_) tcsetattr(input_, TCSANOW, &*saved_);
    }

private:
    int input_;
    std::optional<termios> saved_;
};

// Touching the terminal from the background would otherwise suspend the whole agent.
void BlockJobControlSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTTIN);
    sigaddset(&signals, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

void ConsoleInputThread(int input, const Wakeup& stop, const std::function<void(std::string_view)>& execute) {
    BlockJobControlSignals();
    const UnechoedKeys mode(input);
    std::string line;
    char key = 0;
    while (WaitReadable(input, kForever, &stop) == IoResult::Done && read(input, &key, 1) == 1) {
        switch (key) {
            case '\r':
            case '\n':
                if (!line.empty()) execute(line);
                line.clear();
                break;
            case kEscape: line.clear(); break;
            case '\b':
            case kDelete:
                if (!line.empty()) line.pop_back();
                break;
            default:
                if (line.size() < kLongestLine) line += key;
        }
    }
}

}  // namespace quorvane::agent
