#pragma once

#include <vector>

#include <QString>

// The chapters of docs/manual, which are built into every program with windows.
namespace quorvane::gui {

struct ManualSection {
    QString link;  // "console.md#preferences"
    QString title;
    int level;     // 1 for a chapter's title
    QString text;  // up to the next heading
};

inline constexpr char kManualContents[] = "README.md";

// The contents page, the chapters in the order in which it links to them, then any others.
const std::vector<ManualSection>& ManualSections();

// A link without an anchor names the chapter's first section. Null when there is no such section.
const ManualSection* FindManualSection(const QString& link);

// A chapter's Markdown, by file name.
QString ManualChapter(const QString& file);

// "Host address (IPv4)" gives "host-address-ipv4", as Markdown viewers have it.
QString HeadingAnchor(const QString& title);

}  // namespace quorvane::gui
