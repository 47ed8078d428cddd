#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdlib>

#include <QApplication>
#include <gmock/gmock.h>

#include "platform/unique_fd.h"
#include "tests/support/scratch.h"

namespace {

// An agent's window calls its agent and the views look names up. None of that is to reach the machine's network.
void KeepToOwnLoopback() {
    if (unshare(CLONE_NEWNET) != 0) return;
    const quorvane::UniqueFd control(socket(AF_INET, SOCK_DGRAM, 0));
    ifreq loopback{.ifr_ifrn = {"lo"}, .ifr_ifru = {.ifru_flags = IFF_UP}};
    ioctl(control.Get(), SIOCSIFFLAGS, &loopback);
}

}  // namespace

int main(int argc, char** argv) {
    KeepToOwnLoopback();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleMock(&argc, argv);
    const QApplication application(argc, argv);
    quorvane::test::IsolateEveryTest();
    return RUN_ALL_TESTS();
}
