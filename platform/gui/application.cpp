#include "platform/gui/application.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QProxyStyle>

#include "platform/gui/icons.h"
#include "platform/gui/message_window.h"

namespace quorvane::gui {
namespace {

// The same on every desktop, so that the manual describes what the administrator sees.
class SuiteStyle : public QProxyStyle {
public:
    SuiteStyle() : QProxyStyle("Fusion") {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        switch (hint) {
            case SH_DialogButtonBox_ButtonsHaveIcons:
            case SH_ItemView_ActivateItemOnSingleClick:
            case SH_EtchDisabledText: return false;
            case SH_DialogButtonLayout: return QDialogButtonBox::WinLayout;
            case SH_FormLayoutFieldGrowthPolicy: return QFormLayout::AllNonFixedFieldsGrow;
            default: return QProxyStyle::styleHint(hint, option, widget, data);
        }
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        switch (which) {
            case SP_MessageBoxInformation: return Icon("information");
            case SP_MessageBoxQuestion: return Icon("help");
            case SP_MessageBoxWarning: return Icon("warning");
            case SP_MessageBoxCritical: return Icon("error");
            default: return QProxyStyle::standardIcon(which, option, widget);
        }
    }
};

QPalette SuitePalette() {
    struct Shade {
        QPalette::ColorRole role;
        const char* enabled;
        const char* disabled;
    };
    static constexpr Shade kShades[] = {
        {QPalette::WindowText, "#1e293b", "#94a3b8"}, {QPalette::Text, "#1e293b", "#94a3b8"},
        {QPalette::ButtonText, "#1e293b", "#94a3b8"}, {QPalette::PlaceholderText, "#94a3b8", "#cbd5e1"},
        {QPalette::Base, "#ffffff", "#f1f3f6"},       {QPalette::AlternateBase, "#f6f8fb", "#f1f3f6"},
        {QPalette::Highlight, "#2f6fd0", "#b6c0cd"},  {QPalette::HighlightedText, "#ffffff", "#ffffff"},
        {QPalette::Link, "#1d5bbf", "#94a3b8"},       {QPalette::Dark, "#aab4c2", "#aab4c2"},
    };
    QPalette palette(QColor("#f1f3f6"), QColor("#f3f5f8"));
    for (const Shade& shade : kShades) {
        palette.setColor(shade.role, QColor(shade.enabled));
        palette.setColor(QPalette::Disabled, shade.role, QColor(shade.disabled));
    }
    return palette;
}

}  // namespace

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void SetUpApplication(const QString& name, const QString& icon) {
    QApplication::setApplicationName(name);
    QApplication::setStyle(new SuiteStyle);
    QApplication::setPalette(SuitePalette());
    QApplication::setWindowIcon(Icon(icon));
    SetMessageSink(ShowMessageWindow);
}

void BringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace quorvane::gui
