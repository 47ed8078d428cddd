#include "dbtools/dbsetup/server_dialog.h"

#include "console/logs/database/schema.h"

namespace quorvane::dbtools {
namespace {

constexpr std::pair<const char*, const char*> kLabelsAndKeys[] = {
    {"&Server:", "Servername"}, {"&Port:", "Port"}, {"&Database:", "Database"}, {"&User name:", "Username"}};

}  // namespace

ServerDialog::ServerDialog(const std::string& driver, QWidget* parent)
    : Dialog(QString::fromStdString(driver), "databases.md#a-database-server", parent) {
    const std::string present = console::kLogDatabaseSchema.data_source;
    const bool same_driver = odbc::DataSourceSetting(present, "Driver") == driver;
    AddBanner("database", "Both data sources will lead to this database. An empty field takes the driver's default.");
    gui::Form* form = AddForm();
    for (const auto& [label, key] : kLabelsAndKeys) {
        const std::string value = same_driver ? odbc::DataSourceSetting(present, key) : "";
        fields_.emplace_back(key, form->Add(label, new QLineEdit(QString::fromStdString(value))));
    }
}

odbc::Settings ServerDialog::Settings() const {
    odbc::Settings settings;
    for (const auto& [key, field] : fields_) {
        const QString value = field->text().trimmed();
        if (!value.isEmpty()) settings.emplace_back(key, value.toStdString());
    }
    return settings;
}

}  // namespace quorvane::dbtools
