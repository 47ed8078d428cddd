#pragma once

#include "console/logs/record_presenter.h"

namespace quorvane::dbtools {

// Where the browser words or pictures a record otherwise than the console does.
class BrowserPresenter : public console::RecordPresenter {
public:
    using RecordPresenter::RecordPresenter;

    std::string Content(const LogRecord& log) const override;
    std::string_view UnreadableRecordText() const override {
        return "Failed to read additional information for this entry.";
    }

protected:
    console::RecordIcon ActionIcon(uint16_t action) const override;
    console::RecordIcon TypeIcon(LogId id) const override;
    bool ShowsSource(AlertId) const override { return true; }
    bool ShowsSource(LogId id) const override { return id <= LogId::NatMapping && RecordPresenter::ShowsSource(id); }
    bool ShowsLoggedConnection(AlertId id) const override { return !console::IsAboutLimit(id); }
    std::string_view UndefinedProtocolText() const override { return "Undefined protocol and service."; }
};

}  // namespace quorvane::dbtools
