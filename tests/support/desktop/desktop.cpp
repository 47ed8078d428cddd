#include "tests/support/desktop/desktop.h"

#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "tests/support/eventually.h"

namespace quorvane::test {
namespace {

// Its only socket is the abstract one, which belongs to the host, so every host can have the same display. Keys never
// repeat, however long a busy machine holds one down. It prints a line when it is ready.
constexpr const char* kServer =
    "exec Xvfb :77 -screen 0 1000x700x24 -nolisten tcp -nolisten unix -nolock -noreset "
    "-r -ardelay 60000 -displayfd 3 3>&1 >/dev/null 2>&1";

}  // namespace

Desktop::Desktop(Host& host) : host_(host), server_(host.Start(kServer)) {
    if (!server_.WaitForOutput("\n")) throw std::runtime_error("Xvfb did not start");
    host_.SetEnv("DISPLAY", ":77");
    host_.SetEnv("QT_QPA_PLATFORM", "xcb");
}

const Desktop& Desktop::Focus(std::string_view title) const {
    const std::string focus =
        fmt::format("xdotool search --onlyvisible --name {} windowfocus", Quoted(fmt::format("^{}$", title)));
    if (!Eventually([&] { return static_cast<bool>(host_.Run(focus)); })) {
        throw std::runtime_error(fmt::format("no window \"{}\"", title));
    }
    return *this;
}

const Desktop& Desktop::Press(std::string_view keys) const {
    host_.Must(fmt::format("xdotool key {}", keys));
    return *this;
}

const Desktop& Desktop::Type(std::string_view text) const {
    host_.Must("xdotool type -- " + Quoted(text));
    return *this;
}

const Desktop& Desktop::Screenshot(std::string_view name) const {
    if (const char* folder = std::getenv("QUORVANE_SCREENSHOTS")) {
        host_.Must("import -window root " + Quoted(fmt::format("{}/{}.png", folder, name)));
    }
    return *this;
}

}  // namespace quorvane::test
