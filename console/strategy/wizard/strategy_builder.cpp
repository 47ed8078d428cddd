#include "console/strategy/wizard/strategy_builder.h"

#include "console/shell/address_objects.h"
#include "console/shell/service.h"
#include "console/strategy/filter_properties.h"

namespace quorvane::console {
namespace {

constexpr AddressRange kEveryAddress{1, kAllOnesAddress};
constexpr std::string_view kNetworkNames[WizardAnswers::kMaxNetworks] = {"First Network", "Second Network"};

// Works within a change of the store. It goes on after a failure and keeps the first, since all is undone anyway.
class StrategyBuilder {
public:
    StrategyBuilder(CFilter& strategy, const WizardAnswers& answers) : strategy_(strategy), answers_(answers) {}

    Result Build() {
        strategy_.SetName(answers_.strategy_name);
        strategy_.SetAuthor("Wizard");
        MakeCommonObjects();

        const ObjectId first = MakeNetwork(0);
        AddRule(first, anywhere_, any_service_);
        for (const PublicServer& server : answers_.servers) AddServer(server);
        if (answers_.allows_ping) AddRule(anywhere_, first, icmp_);
        if (answers_.networks.size() > 1) {
            const ObjectId second = MakeNetwork(1);
            AddRule(second, anywhere_, any_service_);
            if (answers_.allows_ping) AddRule(anywhere_, second, icmp_);
        }

        strategy_.SetPropertiesId(Save(properties_));
        return result_;
    }

private:
    void MakeCommonObjects() {
        CRange anywhere(store_);
        anywhere.SetAddressRange(kEveryAddress);
        anywhere_ = FindOrSave(anywhere, "ANY");

        CService icmp(store_, ObjectType::ProtocolService);
        icmp.SetProtocol(kProtocolIcmp);
        icmp_ = FindOrSave(icmp, "ICMP");

        any_service_ = FindOrCreateAnyService(store_);
        if (any_service_ == kNoObject) Note(Result::NoFreeId);
    }

    // The strategy also monitors it.
    ObjectId MakeNetwork(size_t index) {
        CNetWork network = Named<CNetWork>(kNetworkNames[index]);
        network.SetNetwork(answers_.networks[index].address, answers_.networks[index].mask);
        const ObjectId id = Save(network);
        properties_.Settings().monitored_networks.push_back({id});
        return id;
    }

    // The service is made whatever the answer, for the administrator's own rules.
    void AddServer(const PublicServer& server) {
        CService service(store_, ObjectType::TcpService);
        service.SetPorts(RulePorts{}, RulePorts::Only(server.kind->port));
        const ObjectId service_id = FindOrSave(service, server.kind->service);
        if (!server.allowed) return;

        CHost host = Named<CHost>(server.name);
        host.SetAddress(ParseIpAddressText(server.address).value());
        AddRule(anywhere_, Save(host), service_id);
    }

    void AddRule(ObjectId source, ObjectId destination, ObjectId service) {
        FilterRule& rule = strategy_.Rules().emplace_back(NewRule());
        rule.source.object = source;
        rule.destination.object = destination;
        rule.service.object = service;
        rule.time = ActivityTime::Between(kFirstMinute, kLastMinute);
        rule.access_minutes = 0;
    }

    // The stored object of that name, or a new one.
    template <typename Object>
    Object Named(std::string_view name) {
        Object object(store_);
        object.SetName(std::string(name));
        // A damaged record is no obstacle: it is about to be replaced.
        if (const ObjectId id = store_.FindObjectByName(name, object.GetType()); id != kNoObject)
            object.LoadObjectData(id);
        return object;
    }

    ObjectId FindOrSave(CBaseObject& object, std::string_view name) {
        if (const ObjectId id = store_.FindObjectByName(name, object.GetType()); id != kNoObject) return id;
        object.SetName(std::string(name));
        return Save(object);
    }

    ObjectId Save(CBaseObject& object) {
        Note(object.ApplyChanges());
        return object.GetId();
    }

    void Note(Result result) {
        if (result_ == Result::Ok) result_ = result;
    }

    CFilter& strategy_;
    const WizardAnswers& answers_;
    ObjectStore& store_ = strategy_.Store();
    CFilterProperties properties_{store_};
    Result result_ = Result::Ok;
    ObjectId anywhere_ = kNoObject;
    ObjectId icmp_ = kNoObject;
    ObjectId any_service_ = kNoObject;
};

}  // namespace

std::optional<CFilter> BuildStrategy(ObjectStore& store, const WizardAnswers& answers) {
    CFilter strategy(store);
    if (store.Change([&] { return StrategyBuilder(strategy, answers).Build(); }) != Result::Ok) return std::nullopt;
    return strategy;
}

ObjectId BuildAndSaveStrategy(ObjectStore& store, const WizardAnswers& answers) {
    CFilter strategy(store);
    strategy.SetName(answers.strategy_name);
    // Before the change, so that no message waits for an answer while the store is locked.
    if (const std::optional<Refusal> refusal = strategy.CheckName()) {
        ReportRefusal(*refusal);
        return kNoObject;
    }
    const Result result = store.Change({
        [&] { return StrategyBuilder(strategy, answers).Build(); },
        [&] { return strategy.ApplyChanges(); },
    });
    return result == Result::Ok ? strategy.GetId() : kNoObject;
}

}  // namespace quorvane::console
