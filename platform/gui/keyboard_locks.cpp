#include "platform/gui/keyboard_locks.h"

#include <QGuiApplication>
#include <QLibrary>

namespace quorvane::gui {
namespace {

constexpr const char* kLampNames[] = {"CAP", "NUM", "SCRL"};  // by bit
constexpr int kXlibVersion = 6;
constexpr unsigned kCoreKeyboard = 0x100;

// Qt has loaded the X library where it is needed, so no program has to link it.
unsigned LitLamps() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return 0;
    static const auto get_state = reinterpret_cast<int (*)(Display*, unsigned, unsigned*)>(
        QLibrary::resolve("X11", kXlibVersion, "XkbGetIndicatorState"));
    unsigned lamps = 0;
    if (get_state != nullptr) get_state(x11->display(), kCoreKeyboard, &lamps);
    return lamps;
}

}  // namespace

void KeyboardLocks::Refresh() {
    const unsigned lamps = LitLamps();
    QStringList lit;
    for (size_t bit = 0; bit < std::size(kLampNames); ++bit) {
        if ((lamps >> bit & 1) != 0) lit.append(kLampNames[bit]);
    }
    setText(lit.join("   "));
}

}  // namespace quorvane::gui
