#include <QTest>
#include <gmock/gmock.h>

#include "console/shell/db_request.h"
#include "console/shell/name_resolver.h"
#include "platform/address.h"

namespace quorvane::console {
namespace {

using testing::ElementsAre;
using Kind = CDBRequest::Kind;

constexpr int kPatienceMs = 30000;

template <typename Key>
std::string LookUp(Kind kind, Key key) {
    std::string found;
    std::unique_ptr<CDBRequest> request;
    request = std::make_unique<CDBRequest>(kind, key, [&](const std::optional<LookupEntry>& entry) {
        request.reset();
        found = entry ? fmt::format("{} {}", entry->name, entry->number) : "nothing";
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !request; }, kPatienceMs));
    return found;
}

// Every name here is in the machine's own files, so no query leaves it.
TEST(Lookups, FindLocalEntries) {
    EXPECT_EQ(LookUp(Kind::Host, "localhost"), fmt::format("localhost {}", kLoopbackAddress));
    EXPECT_EQ(LookUp(Kind::Service, "smtp"), "smtp 25");
    EXPECT_EQ(LookUp(Kind::Service, 80u), "http 80");
    EXPECT_EQ(LookUp(Kind::Service, "no-such-service"), "nothing");
    EXPECT_EQ(LookUp(Kind::Protocol, "udp"), "udp 17");
    EXPECT_EQ(LookUp(Kind::Protocol, 6u), "tcp 6");
}

TEST(Lookups, AnAbandonedRequestIsNotAnswered) {
    for (const Kind kind : {Kind::Host, Kind::Service})
        CDBRequest(kind, "localhost", [](const std::optional<LookupEntry>&) { ADD_FAILURE(); });
    LookUp(Kind::Host, "localhost");
}

TEST(Lookups, HostTextIsAnAddressOrAName) {
    uint32_t address = 0;
    std::unique_ptr<CDBRequest> slot;
    const auto parse = [&](std::string_view text) { return ParseHostAddress(text, address, slot, [](auto&) {}); };
    EXPECT_EQ(parse("10.5"), HostText::NewAddress);
    EXPECT_EQ(parse("10.0.0.5 (mail)"), HostText::SameAddress);
    EXPECT_EQ(parse("localhost"), HostText::LookingUp);
    EXPECT_TRUE(slot);
    EXPECT_EQ(parse("  "), HostText::Empty);
    EXPECT_FALSE(slot);
    EXPECT_EQ(address, Ipv4(10, 0, 0, 5));
}

TEST(NameResolverTest, CachesEveryResultAndAnswersThoseStillThere) {
    std::vector<std::string> cached;
    std::vector<std::string> answers;
    const auto note = [&](const std::optional<std::string>& name) { answers.push_back(name.value_or("none")); };
    NameResolver resolver(
        [&](uint32_t, const std::string& name) { cached.push_back(name); },
        [](uint32_t address) { return address == 1 ? std::optional(std::string(60, 'x')) : std::nullopt; });
    QObject view;
    resolver.SetEnabled(false);
    resolver.AddResolveRequest(9, &view, note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !resolver.IsResolveRequestPending(9); }, kPatienceMs));

    resolver.SetEnabled(true);
    resolver.AddResolveRequest(3, std::make_unique<QObject>().get(), note);
    resolver.AddResolveRequest(1, &view, note);
    resolver.AddResolveRequest(2, &view, note);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, kPatienceMs));
    EXPECT_THAT(answers, ElementsAre(std::string(50, 'x'), "none"));
    EXPECT_THAT(cached, ElementsAre("0.0.0.3", std::string(50, 'x'), "0.0.0.2"));
}

}  // namespace
}  // namespace quorvane::console
