#include "console/strategy/conversion/ui/convert_dialog.h"

#include <QTimer>
#include <fmt/format.h>

#include "console/strategy/conversion/store_conversion.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gauge.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kWhatCanBeDone =
    "A strategy that was left keeps the form of the earlier version, in which the Manager still reads it: it can be "
    "opened, printed and installed as it is. It is converted when it is saved; one that is too large must first lose "
    "enough rules to fit. One whose stored data cannot be read stays in the store unchanged.";

// Takes one strategy at each turn of the event loop, and closes itself unless the store cannot be written.
class CConvertDlg : public gui::Dialog {
public:
    CConvertDlg(ObjectStore& store, QWidget* parent)
        : Dialog("Converting Quorvane database...", {}, parent, kClose),
          conversion_(store),
          strategies_(store.ListObjects(ObjectType::Filter)),
          status_(AddBanner("database", "The firewall strategies of an earlier version are being converted.")) {
        Body().addWidget(progress_);
        timer_.callOnTimeout(this, &CConvertDlg::Step);
        timer_.start();
    }

private:
    bool OnCancel() override { return !timer_.isActive(); }

    void Step() {
        if (done_ == strategies_.size()) return Finish();
        conversion_.ConvertStrategy(strategies_[done_++].id);
        progress_->SetProgress(static_cast<uint16_t>(strategies_.size()), done_);
    }

    void Finish() {
        timer_.stop();
        if (conversion_.Commit() != Result::Ok)
            return status_->setText("Nothing has been converted. The next start of the Manager will try again.");
        if (!conversion_.Failures().empty())
            ShowError(fmt::format("These objects could not be converted and have been left as they were:\n{}\n\n{}",
                                  fmt::join(conversion_.Failures(), "\n"), kWhatCanBeDone));
        accept();
    }

    StoreConversion conversion_;
    const std::vector<ObjectEntry> strategies_;
    uint16_t done_ = 0;
    QLabel* status_;
    gui::CGauge* progress_ = new gui::CGauge;
    QTimer timer_;
};

}  // namespace

void ConvertOlderStore(ObjectStore& store, QWidget* parent) {
    const int version = store.GetStoreVersion();
    if (version == kStoreVersion20 || version == kStoreVersion21) {
        CConvertDlg(store, parent).Run();
    } else if (version > 0 && version < kStoreVersion20) {
        ShowWarning("The object store is older than version 2.0. Its firewall strategies cannot be converted.");
    }
}

}  // namespace quorvane::console
