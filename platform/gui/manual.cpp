#include "platform/gui/manual.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace quorvane::gui {
namespace {

constexpr char kFolder[] = ":/manual/";

QStringList ChapterFiles() {
    const QString contents = ManualChapter(kManualContents);
    QStringList files = QDir(kFolder).entryList(QDir::Files, QDir::Name);
    std::ranges::stable_sort(files, {}, [&](const QString& file) {
        return file == kManualContents ? 0 : static_cast<size_t>(contents.indexOf("(" + file));
    });
    return files;
}

std::vector<ManualSection> ReadSections() {
    std::vector<ManualSection> sections;
    for (const QString& file : ChapterFiles()) {
        QTextDocument chapter;
        chapter.setMarkdown(ManualChapter(file));
        for (QTextBlock block = chapter.begin(); block.isValid(); block = block.next()) {
            if (const int level = block.blockFormat().headingLevel(); level != 0) {
                sections.push_back({file + '#' + HeadingAnchor(block.text()), block.text(), level, {}});
            } else if (!sections.empty()) {
                sections.back().text += block.text() + '\n';
            }
        }
    }
    return sections;
}

}  // namespace

const std::vector<ManualSection>& ManualSections() {
    static const std::vector<ManualSection> sections = ReadSections();
    return sections;
}

const ManualSection* FindManualSection(const QString& link) {
    for (const ManualSection& section : ManualSections()) {
        if (section.link == link || section.link.startsWith(link + '#')) return &section;
    }
    return nullptr;
}

QString ManualChapter(const QString& file) {
    QFile chapter(kFolder + file);
    return chapter.open(QFile::ReadOnly) ? QString::fromUtf8(chapter.readAll()) : QString();
}

QString HeadingAnchor(const QString& title) {
    static const QRegularExpression kPunctuation(R"([^\w -])");
    return title.toLower().remove(kPunctuation).replace(' ', '-');
}

}  // namespace quorvane::gui
