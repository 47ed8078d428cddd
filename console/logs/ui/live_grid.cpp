#include "console/logs/ui/live_grid.h"

#include <QApplication>

#include "console/logs/ui/command_presets.h"
#include "platform/address.h"
#include "platform/messages/message_box.h"
#include "platform/queued_call.h"

namespace quorvane::console {
namespace {

template <typename Record>
constexpr bool kIsAlert = std::is_same_v<Record, AlertRecord>;

}  // namespace

template <typename Record>
LiveGrid<Record>::LiveGrid(GridServices& services)
    : CRecordGrid<Record>(services.database, services.presenter),
      services_(services),
      intake_(this->Table(), services.presenter, [this] { QueueCall(this, [this] { ShowArrivals(); }); }) {}

template <typename Record>
void LiveGrid<Record>::AddNewRecord(const Message& message, const std::string& agent) {
    const std::vector<Received<Record>> records = ReadRecords<Record>(message, services_.clock);
    if (kIsAlert<Record> && !records.empty()) QApplication::beep();
    intake_.Add(agent, records);
}

template <typename Record>
void LiveGrid<Record>::ShowArrivals() {
    bool added = false;
    for (Arrival& arrival : intake_.TakeArrivals()) {
        if (arrival.id != kNotStored && !arrival.earlier) ForgetIdsFrom(arrival.id);
        if (!arrival.row) continue;
        if (rows_.size() == RecordModel::kLeastRows) rows_.pop_front();
        rows_.push_back(std::move(*arrival.row));
        added = true;
    }
    if (!added) return;
    const int count = static_cast<int>(rows_.size());
    this->Model().Show(rows_, 0, count);
    this->SetCurrentCell(count - 1, this->CurrentColumn());
    this->scrollTo(this->currentIndex());
    AskForNames();
}

// After rows were deleted in the browser their IDs are given out again, and must not lead to the new records.
template <typename Record>
void LiveGrid<Record>::ForgetIdsFrom(RecordId id) {
    for (GridRow& row : rows_)
        if (row.id >= id) row.id = kNotStored;
}

template <typename Record>
void LiveGrid<Record>::AskForNames() {
    const std::set<uint32_t> wanted = UnresolvedAddresses(rows_);
    for (const uint32_t address : wanted) {
        // The resolver drops requests while it is switched off, so having asked is not enough.
        if (asked_.contains(address) && services_.resolver.IsResolveRequestPending(address)) continue;
        services_.resolver.AddResolveRequest(address, this, [this, address](const std::optional<std::string>& name) {
            this->Model().CompleteName(address, name.value_or(hostadtoa(address)));
        });
    }
    asked_ = wanted;
}

template <typename Record>
void LiveGrid<Record>::ActOnRecord() {
    const GridRow* row = this->CurrentRecord();
    if (row == nullptr) return;
    const std::optional<Stored<Record>> stored = this->Table().Select(row->id);
    if (!stored) {
        if (kIsAlert<Record>) ShowError(std::string(services_.presenter.UnreadableRecordText()));
        return;
    }
    const ObjectId agent = services_.store.FindObjectByName(stored->agent, ObjectType::Agent);
    if (agent == kNoObject) return ShowError("Agent does not exist.");
    const std::optional<CommandPreset> preset =
        PresetFor(stored->record, row->cells[GridRow::kService].text, services_.names);
    if (!preset) return ShowError("No action may be performed on this entry.");
    services_.run_commands(agent, *preset);
}

template <typename Record>
void LiveGrid<Record>::ShowHistory() {
    services_.browser.ShowHistory(LooksOf<Record>().browser_switch);
}

template class LiveGrid<AlertRecord>;
template class LiveGrid<LogRecord>;

}  // namespace quorvane::console
