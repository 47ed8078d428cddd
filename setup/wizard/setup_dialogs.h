#pragma once

#include <optional>
#include <string>

#include <QList>
#include <QString>

namespace quorvane::setup {

struct CardChoice {
    std::string name;
    QString description;
};

// The machine's cards that can be filtered.
QList<CardChoice> FilterableCards();

// Asks which card to protect. None when the user leaves the set-up.
std::optional<std::string> ChooseCard(const QList<CardChoice>& cards);

// The driver serves one dial-up adapter. Where more are bound, this offers to set the others aside; false when the
// user leaves the set-up instead.
bool SettleDialUpAdapters();

}  // namespace quorvane::setup
