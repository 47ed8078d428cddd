#pragma once

#include <string>
#include <vector>

#include <QLineEdit>

#include "platform/gui/dialog.h"
#include "platform/odbc/data_source.h"

namespace quorvane::dbtools {

// Asks where a database server is, since ODBC drivers bring no dialog of their own on Linux. It takes no password:
// that would lie in the list of data sources in the clear.
class ServerDialog : public gui::Dialog {
public:
    ServerDialog(const std::string& driver, QWidget* parent);

    // Those that are filled in.
    odbc::Settings Settings() const;

private:
    std::vector<std::pair<std::string, QLineEdit*>> fields_;
};

}  // namespace quorvane::dbtools
