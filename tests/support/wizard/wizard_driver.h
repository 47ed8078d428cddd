#pragma once

#include <functional>
#include <vector>

#include <QDialog>

namespace quorvane::test {

using PageDriver = std::function<void(QDialog&)>;

// Calls `open`, and each driver in turn with the modal dialog that comes up when the one before has closed.
void DrivePages(const std::function<void()>& open, std::vector<PageDriver> pages);

// On the wizard's first page.
void AddLocalNetwork(QDialog& page, const QString& address);
// Answers No to each question that holds one of the words.
void Deny(QDialog& page, const QStringList& words);

}  // namespace quorvane::test
