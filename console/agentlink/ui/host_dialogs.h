#pragma once

#include <memory>
#include <optional>

#include <QPointer>

#include "console/agentlink/connections_container.h"
#include "console/shell/db_request.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

// The small dialogs of the connection views.
namespace quorvane::console {

class CHostEditorDlg : public gui::Dialog {
public:
    CHostEditorDlg(uint32_t address, const HostNames& names, QWidget* parent);

    std::string GetLogicalName() const { return logical_name_->Value(); }

private:
    gui::TextField* logical_name_;
};

// Notes a host that the agent has not reported yet.
class CNewUserDlg : public gui::Dialog {
public:
    CNewUserDlg(CRealTimeConnectionsContainer& hosts, QWidget* parent);

private:
    bool OnOK() override;
    void SetWaiting(bool waiting);
    void OnLookupReply(const std::optional<LookupEntry>& entry);
    bool Note(std::optional<uint32_t> address);

    QPointer<CRealTimeConnectionsContainer> hosts_;
    gui::TextField* address_;
    gui::TextField* logical_name_;
    QLabel* waiting_;
    std::unique_ptr<CDBRequest> lookup_;
};

class SuspendDialog : public gui::Dialog {
public:
    uint16_t GetMinutes() const;

protected:
    SuspendDialog(const QString& title, const QString& question, QWidget* parent);

private:
    bool OnOK() override;

    gui::NumberField* minutes_;
};

class CSuspendUserDlg : public SuspendDialog {
public:
    explicit CSuspendUserDlg(QWidget* parent)
        : SuspendDialog("Suspend the user", "Do you want to &suspend this user for", parent) {}
};

class CSuspendConnectionDlg : public SuspendDialog {
public:
    explicit CSuspendConnectionDlg(QWidget* parent)
        : SuspendDialog("Suspend connection", "Do you want to &suspend this connection for", parent) {}
};

}  // namespace quorvane::console
