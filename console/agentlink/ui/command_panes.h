#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "console/agentlink/agent_session.h"
#include "console/shell/ui/object_list_view.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// The parameters of one command of the Commands dialog. It keeps no session: that may end while a question is open.
class CCommandPane : public QWidget {
public:
    using Sender = std::function<void(AgentSession& session, CommandDone done)>;

    const QString& Caption() const { return caption_; }

    // Checks the input and asks for confirmation. Empty if the command is not to be sent.
    virtual Sender Execute() = 0;
    // Gives the strategy whose editor is to take the dialog's place, if the result calls for that.
    virtual ObjectId OnResult(const CommandResult&) { return kNoObject; }

protected:
    CCommandPane(const AgentSession& session, QString caption);

    bool ConfirmCaption() const;

    ObjectStore& store_;
    const ObjectId agent_;
    const std::string agent_name_;

private:
    const QString caption_;
};

// A command without parameters.
class PlainCommandPane : public CCommandPane {
public:
    PlainCommandPane(const AgentSession& session, QString text, Request code);

    Sender Execute() override;

private:
    const Request code_;
};

class StrategyListPane : public CCommandPane {
protected:
    StrategyListPane(const AgentSession& session, ObjectType type);

    // The selected strategy, once the administrator has agreed to `deed` it; otherwise kNoObject.
    ObjectId ConfirmedStrategy(std::string_view deed) const;

private:
    ObjectListView* list_;
};

class CStrategyPane : public StrategyListPane {
public:
    explicit CStrategyPane(const AgentSession& session) : StrategyListPane(session, ObjectType::Filter) {}

    Sender Execute() override;
    ObjectId OnResult(const CommandResult& result) override;

private:
    ObjectId strategy_ = kNoObject;
};

class CNatStrategyPane : public StrategyListPane {
public:
    explicit CNatStrategyPane(const AgentSession& session) : StrategyListPane(session, ObjectType::NatStrategy) {}

    Sender Execute() override;
};

class CKeyPane : public CCommandPane {
public:
    explicit CKeyPane(const AgentSession& session);

    Sender Execute() override;

private:
    gui::PasswordField* key_;
    gui::PasswordField* verification_;
};

}  // namespace quorvane::console
