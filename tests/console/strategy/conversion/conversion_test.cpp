#include <QAbstractItemView>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "console/shell/record_lines.h"
#include "console/shell/ui/object_editor.h"
#include "console/strategy/conversion/store_conversion.h"
#include "console/strategy/conversion/ui/convert_dialog.h"
#include "console/strategy/filter.h"
#include "console/strategy/filter_properties.h"
#include "platform/address.h"
#include "platform/files.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::test {
namespace {

using namespace console;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr uint32_t kCreated = 850'000'000;
constexpr uint32_t kUpdated = 860'000'000;
constexpr ObjectId kDeleted = 900;

// The record of a strategy as version 2.0 or 2.1 wrote it.
class OldRecord {
public:
    explicit OldRecord(int version, ObjectId properties = kNoObject) : version_(version) {
        out_.TerminatedText("Ann").U16(properties).U32(kCreated).U32(kUpdated);
    }

    OldRecord& Rule(ObjectId source, ObjectId destination, ObjectId service, const std::string& comment = {}) {
        out_.U8(0).U32(source).U32(destination).U16(service).U16(0).U16(0);
        return EndRule(comment);
    }

    // From 10.1.2.3, TCP, port 1024 to port 23.
    OldRecord& PlainRule(ObjectId destination) {
        out_.U8(1 | 4).BigU32(Ipv4(10, 1, 2, 3)).U32(destination).U16(6).U16(1024).U16(23);
        return EndRule({});
    }

    Bytes Take() { return out_.Take(); }

private:
    OldRecord& EndRule(const std::string& comment) {
        out_.U32(111).U32(222).U8(0x3E).U16(kActionPass | kActionLog);
        out_.U16(comment.empty() ? 0 : comment.size() + 1).U32(0xDEADBEEF);
        if (version_ == 21) out_.U32(45);
        if (!comment.empty()) out_.TerminatedText(comment);
        return *this;
    }

    int version_;
    ByteWriter out_;
};

class ConversionTest : public ConsoleTest {
protected:
    ConversionTest() { EXPECT_EQ(store_.OpenObjectStore(), Result::Ok); }

    ObjectId AddRecord(ObjectType type, const std::string& name, const Bytes& record) {
        ObjectId id = kNoObject;
        EXPECT_EQ(store_.CreateObjectEntry(type, name, id), Result::Ok);
        EXPECT_EQ(store_.WriteObjectRecord(id, GetObjectTypeRecord(type), record), Result::Ok);
        return id;
    }
    ObjectId AddOld(const std::string& name, const Bytes& record) {
        return AddRecord(ObjectType::Filter, name, record);
    }
    void SetVersion(const std::string& version) { store_.SetSetting("VersionNumber", "Version", "VERSION_" + version); }

    Bytes RecordOf(ObjectId id) {
        Bytes record;
        EXPECT_EQ(store_.ReadObjectRecord(id, GetObjectTypeRecord(store_.GetObjectType(id)), record), Result::Ok);
        return record;
    }

    static CFilter Named(ObjectStore& store, const std::string& name) {
        return LoadObject<CFilter>(store, store.FindObjectByName(name, ObjectType::Filter)).value();
    }

    ObjectStore store_;
};

TEST_F(ConversionTest, TheConsoleStartsWithEveryStrategyConvertedUnderItsOwnName) {
    const ObjectId mail = AddHost(store_, "Mail", Ipv4(10, 0, 0, 25));
    const ObjectId smtp = AddTcpService(store_, "SMTP", 25);
    CFilterProperties properties(store_);
    properties.Settings().monitored_networks = {{.address = Ipv4(10, 0, 0, 7)}};
    ByteWriter current;
    properties.FillDataBuffer(current);
    const ByteView old_properties = current.View().first(current.Size() - HalfOpenSettings::kSize);
    const ObjectId properties_id =
        AddRecord(ObjectType::Properties, "P", Bytes(old_properties.begin(), old_properties.end()));
    AddOld("NET1", OldRecord(21, properties_id).Rule(kDeleted, mail, smtp, "first").PlainRule(mail).Take());
    AddOld("NET2", OldRecord(21).Take());
    AddOld("X", OldRecord(21).Rule(mail, kNoObject, kNoObject).Take());
    SetVersion("2.1");

    StartConsole();

    const CFilter net1 = Named(Store(), "NET1");
    EXPECT_EQ(net1.GetAuthor(), "Ann");
    EXPECT_EQ(net1.GetCreationDate(), kCreated);
    EXPECT_EQ(net1.GetPropertiesId(), properties_id);
    EXPECT_EQ(net1.GetPartnersId(), kNoObject);
    FilterRule first{{kDeleted}, {mail}, {smtp}, {111, 222, 0x3E}, kActionPass | kActionLog, "first", 45, {}};
    FilterRule plain = first;
    plain.source = {.address = Ipv4(10, 1, 2, 3)};
    plain.service = {.given = ExplicitService{6, 1024, 23}};
    plain.comment.clear();
    EXPECT_THAT(net1.Rules(), ElementsAre(first, plain));
    EXPECT_TRUE(Named(Store(), "NET2").Rules().empty());
    EXPECT_EQ(Named(Store(), "X").Rules().size(), 1u);
    EXPECT_EQ(Store().ListObjects(ObjectType::Filter).size(), 3u);
    EXPECT_EQ(Store().GetStoreVersion(), 22);

    DropConsole();
    ASSERT_EQ(store_.OpenObjectStore(), Result::Ok);
    EXPECT_EQ(RecordOf(properties_id), current.Take());
    StartConsole();
    EXPECT_THAT(Named(Store(), "NET1").Rules(), ElementsAre(first, plain));
}

TEST_F(ConversionTest, AConvertedStrategyOpensAndPrints) {
    const ObjectId mail2 = AddHost(store_, "Mail2", Ipv4(10, 0, 0, 26));
    const ObjectId mail = AddHost(store_, "Mail", Ipv4(10, 0, 0, 25));
    const ObjectId smtp = AddTcpService(store_, "SMTP", 25);
    OldRecord record(21);
    for (int i = 0; i < 18; ++i) record.Rule(mail2, mail, smtp, "comment");
    AddOld("NET1", record.PlainRule(mail).Take());
    SetVersion("2.1");
    const PdfPrinter printer;

    StartConsole();
    RunCommand("Firewall strategies", [](QDialog& list) {
        DriveDialog([&] { Click(list, "Edit"); }, [](QDialog& editor) { Click(editor, "Print"); });
    });

    ASSERT_EQ(printer.Pages().size(), 2);
    EXPECT_THAT(printer.Pages()[1].simplified().toStdString(),
                testing::AllOf(HasSubstr("10.1.2.3"), HasSubstr("Host Mail2 10.0.0.26 Host Mail 10.0.0.25")));
}

TEST_F(ConversionTest, Version20HasShorterRulesAndBlanksInItsNames) {
    AddOld("A B C", OldRecord(20).Rule(1, 2, 3, "note").Rule(4, 5, 6).Take());
    const ObjectId blank = AddOld("D E", OldRecord(20).Take());
    AddOld("D_E", OldRecord(20).Take());
    // Each is free once both are renamed, whichever comes first.
    const ObjectId first = AddOld("two blanks here", OldRecord(20).Take());
    const ObjectId second = AddOld("two_blanks here", OldRecord(20).Take());
    SetVersion("2.0");

    ConvertOlderStore(store_, nullptr);
    EXPECT_THAT(messages_.Take(),
                ElementsAre(HasSubstr("\"D E\": The name keeps its blank: \"D_E\" is the name of another strategy.")));
    EXPECT_EQ(store_.GetObjectName(first), "two_blanks here");
    EXPECT_EQ(store_.GetObjectName(second), "two_blanks_here");

    const std::vector<FilterRule> rules = Named(store_, "A_B C").Rules();
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].comment, "note");
    EXPECT_EQ(rules[1].service.object, 6);
    EXPECT_EQ(rules[1].access_minutes, 0u);
    EXPECT_EQ(store_.GetObjectName(blank), "D E");
}

// A strategy is never read in a form that it is not in: one that cannot be converted keeps its own, and says which.
class LeftAsItWas : public ConversionTest, public testing::WithParamInterface<int> {};

TEST_P(LeftAsItWas, WhatCannotBeConvertedIsReportedAndKeptInItsOwnForm) {
    const int version = GetParam();
    Bytes torn = OldRecord(version).Rule(1, 2, 3, "comment").Take();
    torn.pop_back();
    OldRecord many_rules(version);
    for (int i = 0; i < 600; ++i) many_rules.Rule(1, 2, 3);
    const Bytes huge = many_rules.Take();
    const ObjectId torn_id = AddOld("TORN", torn);
    const ObjectId huge_id = AddOld("HUGE", huge);
    AddOld("GOOD", OldRecord(version).Rule(1, 2, 3).Take());
    SetVersion(version == 20 ? "2.0" : "2.1");

    ConvertOlderStore(store_, nullptr);

    EXPECT_THAT(messages_.Take(),
                ElementsAre(testing::AllOf(HasSubstr("\"TORN\": Its stored data cannot be read."),
                                           HasSubstr("\"HUGE\": The object is too large to be stored"),
                                           HasSubstr("it can be opened, printed and installed as it is"))));
    EXPECT_EQ(store_.GetStoreVersion(), 22);
    EXPECT_EQ(RecordOf(torn_id), torn);
    EXPECT_EQ(RecordOf(huge_id), huge);
    EXPECT_EQ(store_.GetObjectVersion(huge_id), version);
    EXPECT_EQ(store_.GetObjectVersion(torn_id), version);
    EXPECT_EQ(Named(store_, "GOOD").Rules().size(), 1u);
    EXPECT_EQ(store_.GetObjectVersion(Named(store_, "GOOD").GetId()), 0);

    // Read in its own form, the large one is whole; the torn one is refused, and stays.
    const std::vector<FilterRule> rules = Named(store_, "HUGE").Rules();
    ASSERT_EQ(rules.size(), 600u);
    EXPECT_EQ(rules.back().service.object, 3);
    EXPECT_EQ(rules.back().access_minutes, version == 21 ? 45u : 0u);
    EXPECT_FALSE(LoadObject<CFilter>(store_, torn_id));
    EXPECT_EQ(RecordOf(torn_id), torn);
}

INSTANTIATE_TEST_SUITE_P(Versions, LeftAsItWas, testing::Values(20, 21));

// Loading an object whose record lines were cut off removes it, which must not befall one that the conversion left.
TEST_F(ConversionTest, ObjectsWhoseLinesWereCutOffOutliveTheConversionAndLaterLoads) {
    ByteWriter settings;
    CFilterProperties(store_).FillDataBuffer(settings);
    const ObjectId properties = AddRecord(ObjectType::Properties, "P", settings.Take());
    AddOld("GOOD", OldRecord(20, properties).Rule(1, 2, 3).Take());
    const ObjectId strategy = AddOld("CUT", OldRecord(20).Rule(1, 2, 3, "comment").Take());
    struct Cut {
        ObjectId id;
        ObjectType type;
        std::string record;
    };
    const Cut cuts[] = {{strategy, ObjectType::Filter, "FDesc0"}, {properties, ObjectType::Properties, "SAPDesc0"}};
    std::vector<std::string> lines;
    for (const Cut& cut : cuts) {
        const std::string section = MakeObjectSectionName(cut.type, cut.id);
        lines.push_back(store_.GetSetting(section, "DataStrNumb" + cut.record).value());
        store_.SetSetting(section, "BufferLen" + cut.record, "2000");  // more than its lines hold
    }
    SetVersion("2.0");

    ConvertOlderStore(store_, nullptr);
    EXPECT_THAT(messages_.Take(), ElementsAre(testing::AllOf(HasSubstr("\"CUT\": Its stored data cannot be read."),
                                                             HasSubstr("\"P\": Its stored data cannot be read."))));
    EXPECT_EQ(Named(store_, "GOOD").Rules().size(), 1u);

    EXPECT_FALSE(LoadObject<CFilter>(store_, strategy));
    EXPECT_FALSE(LoadObject<CFilterProperties>(store_, properties));
    AddHost(store_, "Later", Ipv4(10, 0, 0, 9));  // a new id looks through every strategy's rules
    for (size_t i = 0; i < std::size(cuts); ++i) {
        EXPECT_EQ(store_.GetObjectType(cuts[i].id), cuts[i].type);
        EXPECT_EQ(store_.GetObjectVersion(cuts[i].id), 20);
        EXPECT_EQ(store_.GetSetting(MakeObjectSectionName(cuts[i].type, cuts[i].id), "DataStrNumb" + cuts[i].record),
                  lines[i]);
    }
}

// A record whose lines are all there but whose length or line count is damaged is no missing record: a strategy read
// as one would come back empty, and its lines would go at its next save.
class DamagedDescription : public ConversionTest, public testing::WithParamInterface<int> {
protected:
    // The entries of an object's section as they are in the file, its form's mark aside.
    std::vector<std::string> SectionInFile(ObjectId id) {
        std::vector<std::string> entries;
        for (const IniFile::Entry& entry :
             IniFile::Load(store_.Path())->Entries(MakeObjectSectionName(ObjectType::Filter, id)))
            if (entry.key != "Version") entries.push_back(entry.key + "=" + entry.value);
        return entries;
    }
};

TEST_P(DamagedDescription, IsKeptAsItIsAndReportedByNameAtConversionAndAtEveryLoad) {
    const int version = GetParam();  // 0: a store of the current form
    const struct {
        std::string key;
        std::string value;
    } kDamages[] = {{"BufferLenFDesc0", "-5"}, {"BufferLenFDesc0", "0"},   {"BufferLenFDesc0", "1x"},
                    {"BufferLenFDesc0", "20"}, {"DataStrNumbFDesc0", "0"}, {"DataStrNumbFDesc0", "-1"},
                    {"DataStrNumbFDesc0", ""}, {"DataStrNumbFDesc0", "93"}};
    for (const auto& damage : kDamages) {
        SCOPED_TRACE(damage.key + "=" + damage.value);
        ASSERT_TRUE(RemoveFile(store_.Path()));
        ASSERT_EQ(store_.OpenObjectStore(), Result::Ok);
        OldRecord big(version == 0 ? 21 : version);
        for (int i = 0; i < 50; ++i) big.Rule(1, 2, 3, "comment");
        const ObjectId big_id = AddOld("BIG", big.Take());
        AddOld("SMALL", OldRecord(version == 0 ? 21 : version).Rule(1, 2, 3).Take());
        if (version == 0) {
            SetVersion("2.1");
            ConvertOlderStore(store_, nullptr);  // both in the current form
            ASSERT_TRUE(messages_.Empty());
        } else {
            SetVersion(version == 20 ? "2.0" : "2.1");
        }
        store_.SetSetting(MakeObjectSectionName(ObjectType::Filter, big_id), damage.key, damage.value);
        const std::vector<std::string> damaged = SectionInFile(big_id);

        ConvertOlderStore(store_, nullptr);
        if (version != 0) {
            EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("\"BIG\": Its stored data cannot be read.")));
            EXPECT_EQ(store_.GetObjectVersion(big_id), version);
        }
        for (int load = 0; load < 2; ++load) {
            CFilter strategy(store_);
            EXPECT_FALSE(LoadForEditing(strategy, big_id));
            EXPECT_THAT(messages_.Take(), ElementsAre("The stored data of object \"BIG\" cannot be read."));
        }
        EXPECT_EQ(SectionInFile(big_id), damaged);
        EXPECT_EQ(Named(store_, "SMALL").Rules().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedDescription, testing::Values(0, 20, 21));

// A kill at any moment finds the file as it was before the conversion or as it is after it: nothing is written until
// the one replacement of the whole file, and a store opened afresh from either reads every strategy in its form.
TEST_F(ConversionTest, TheFileIsWrittenOnlyOnceAndWholeAtTheEnd) {
    OldRecord big(21);
    for (int i = 0; i < 700; ++i) big.Rule(1, 2, 3, "comment");
    ByteWriter settings;
    CFilterProperties(store_).FillDataBuffer(settings);
    AddOld("BIG", big.Take());
    AddOld("SMALL", OldRecord(21, AddRecord(ObjectType::Properties, "P", settings.Take())).Rule(1, 2, 3).Take());
    SetVersion("2.1");
    const Bytes before = ReadFile(store_.Path()).value();

    StoreConversion conversion(store_);
    for (const ObjectEntry& strategy : store_.ListObjects(ObjectType::Filter)) {
        conversion.ConvertStrategy(strategy.id);
        EXPECT_EQ(ReadFile(store_.Path()), before);
    }
    ASSERT_EQ(conversion.Commit(), Result::Ok);
    const Bytes after = ReadFile(store_.Path()).value();

    for (const auto& [file, version] : {std::pair{before, 21}, std::pair{after, 22}}) {
        ASSERT_TRUE(ReplaceFile(store_.Path(), file));
        ObjectStore reopened;
        ASSERT_EQ(reopened.OpenObjectStore(), Result::Ok);
        EXPECT_EQ(reopened.GetStoreVersion(), version);
        EXPECT_EQ(Named(reopened, "BIG").Rules().size(), 700u);
        EXPECT_EQ(Named(reopened, "SMALL").Rules().back().access_minutes, 45u);
    }
}

TEST_F(ConversionTest, AStrategyTooLargeToConvertOpensAndIsConvertedOnceItFits) {
    const ObjectId mail2 = AddHost(store_, "Mail2", Ipv4(10, 0, 0, 26));
    const ObjectId mail = AddHost(store_, "Mail", Ipv4(10, 0, 0, 25));
    const ObjectId smtp = AddTcpService(store_, "SMTP", 25);
    OldRecord big(21);
    for (int i = 0; i < 700; ++i) big.Rule(mail2, mail, smtp, "comment");
    const Bytes old_big = big.Take();
    const ObjectId big_id = AddOld("BIG", old_big);
    AddOld("SMALL", OldRecord(21).Rule(mail2, mail, smtp).Take());
    SetVersion("2.1");
    constexpr int kCut = 170;  // enough to fit, comments included
    const PdfPrinter printer;

    StartConsole();
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("\"BIG\": The object is too large to be stored")));
    EXPECT_EQ(Named(Store(), "SMALL").Rules().size(), 1u);
    DropConsole();
    StartConsole();  // nothing more to say at the next start
    RunCommand("Firewall strategies", [&](QDialog& list) {
        DriveDialog([&] { Click(list, "Edit"); },
                    [&](QDialog& editor) {
                        EXPECT_EQ(Find<QAbstractItemView>(editor).model()->rowCount(), 700);
                        Click(editor, "Print");
                        Click(editor, "Save");
                        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("The object is too large")));
                        for (int i = 0; i < kCut; ++i) Click(editor, "Cut");
                        Click(editor, "Save");
                        Click(editor, "Cancel");
                    });
    });

    EXPECT_FALSE(printer.Pages().isEmpty());
    EXPECT_THAT(printer.Pages().back().simplified().toStdString(),
                HasSubstr("Host Mail2 10.0.0.26 Host Mail 10.0.0.25"));
    EXPECT_EQ(Store().GetObjectVersion(big_id), 0);
    const CFilter converted = Named(Store(), "BIG");
    EXPECT_EQ(converted.Rules().size(), 700u - kCut);
    EXPECT_EQ(converted.Rules().front().comment, "comment");
    EXPECT_EQ(converted.Rules().front().access_minutes, 45u);
}

// Past the largest record that the store writes, an older one is still read whole, and never saved in part.
TEST_F(ConversionTest, AnOlderRecordLongerThanTheStoreWritesIsReadWhole) {
    OldRecord record(21);
    for (ObjectId rule = 1; rule <= 1900; ++rule) record.Rule(1, 2, rule);
    const Bytes huge = record.Take();
    ASSERT_GT(huge.size(), kMaxRecordSize);
    const ObjectId id = AddOld("HUGE", Bytes(huge.begin(), huge.begin() + 20));
    const std::string section = MakeObjectSectionName(ObjectType::Filter, id);
    store_.Change([&] {  // the lines as version 2.1 wrote them, in one write of the file
        store_.SetSetting(section, "BufferLenFDesc0", std::to_string(huge.size()));
        store_.SetSetting(section, "DataStrNumbFDesc0", std::to_string((huge.size() + 19) / 20));
        for (size_t line = 0; line * 20 < huge.size(); ++line) {
            std::vector<unsigned> values(20);
            std::copy_n(huge.begin() + line * 20, std::min<size_t>(20, huge.size() - line * 20), values.begin());
            store_.SetSetting(section, "DataFDesc0" + std::to_string(line), fmt::to_string(fmt::join(values, ",")));
        }
        return Result::Ok;
    });
    SetVersion("2.1");

    ConvertOlderStore(store_, nullptr);
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("\"HUGE\": The object is too large to be stored")));
    EXPECT_EQ(RecordOf(id), huge);

    CFilter strategy = Named(store_, "HUGE");
    ASSERT_EQ(strategy.Rules().size(), 1900u);
    EXPECT_EQ(strategy.Rules().back().service.object, 1900);
    EXPECT_EQ(strategy.SaveObjectData(), Result::RecordTooLarge);
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("too large")));
    EXPECT_EQ(RecordOf(id), huge);
    EXPECT_EQ(store_.GetObjectVersion(id), 21);
}

TEST_F(ConversionTest, AStoreThatCannotBeWrittenIsConvertedAtTheNextStart) {
    const Bytes record = OldRecord(21).Rule(1, 2, 3).Take();
    const ObjectId id = AddOld("NET1", record);
    SetVersion("2.1");
    {
        const UnwritableStore unwritable(store_);
        DriveDialog([&] { ConvertOlderStore(store_, nullptr); },
                    [&](QDialog& dialog) {
                        ASSERT_TRUE(WaitFor([&] { return !messages_.Empty(); }));
                        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("cannot be written")));
                        EXPECT_TRUE(dialog.isVisible());
                        Screenshot(dialog, "conversion");
                        Click(dialog, "Close");
                    });
    }
    EXPECT_EQ(RecordOf(id), record);
    EXPECT_EQ(Named(store_, "NET1").Rules().back().access_minutes, 45u);  // still read in its own form

    // One saved meanwhile has the current form, which the conversion leaves as it is.
    AddOld("NET2", OldRecord(21).Rule(1, 2, 3).Take());
    CFilter saved = Named(store_, "NET2");
    saved.Rules().push_back(saved.Rules().front());
    ASSERT_EQ(saved.SaveObjectData(), Result::Ok);

    ConvertOlderStore(store_, nullptr);
    EXPECT_EQ(Named(store_, "NET1").Rules().size(), 1u);
    EXPECT_EQ(Named(store_, "NET2").Rules(), saved.Rules());
}

}  // namespace
}  // namespace quorvane::test
